/*
 * Registers with the opener a function for each window of the query module, which turns an
 * OpenRequest into a window and its outcome into an OpenAnswer. The query window is obtained from
 * FrmBill_Query::open, given its statement and told to list. The others are dialogs that live on
 * the stack, run modally over the session's database and answer once closed. A linked query takes
 * two requests: its dialog leaves the statement in a shared hand-over, and a later query window
 * request in that mode picks it up.
 */
#include "query/query_windows.h"

#include "data/opener.h"
#include "data/session.h"
#include "query/frm_bill_linked_query.h"
#include "query/frm_bill_mgmt_bill_accounts.h"
#include "query/frm_bill_mgmt_number_registration.h"
#include "query/frm_bill_mgmt_status_colours.h"
#include "query/frm_bill_query.h"
#include "query/frm_bill_summary.h"

namespace tq::query {

namespace {

// What the linked-query dialog leaves for the shared query window, which the
// main page shows right after it with the caption "多票联查".
struct LinkedHandOver {
  QString MySum;
  QString MyGroup;
};

// One instance for the whole process, because the dialog that fills it is gone by the time the
// query window reads it. It keeps its texts after being read, so opening the linked query again
// finds the same statement.
LinkedHandOver &linkedHandOver() {
  static LinkedHandOver h;
  return h;
}

// Null while no session is open; the dialog openers below then answer nullopt without building a
// dialog. It is asked anew on each request, so no opener holds on to the database of an earlier
// session.
db::Database *sessionDb() {
  data::Session &session = data::Session::current();
  return session.isOpen() ? &session.db() : nullptr;
}

// Unpacks the loosely typed argument map into the summary dialog's input. A missing argument
// doesn't fail: it reads as an empty text, an empty list, 0 or false, and a missing Source as
// QueryParts with neither table nor handed statement.
SummaryInput summaryInput(const data::OpenRequest &r) {
  SummaryInput in;
  const QVariantMap &a = r.arguments;
  in.callerTemplate = a.value(QStringLiteral("CallerTemplate")).toString();
  for (const QVariant &v : a.value(QStringLiteral("Columns")).toList()) {
    const QVariantMap c = v.toMap();
    in.columns << SummaryColumn{c.value(QStringLiteral("name")).toString(),
                                c.value(QStringLiteral("type")).toInt(),
                                c.value(QStringLiteral("hidden")).toBool()};
  }
  in.billManagement = a.value(QStringLiteral("BillManagement")).toBool();
  in.source = a.value(QStringLiteral("Source")).value<QueryParts>();
  // Listed and Held are assigned only when the argument really carries QueryParts; otherwise the
  // field keeps the state SummaryInput gave it, so absent can be told from present.
  if (const QVariant listed = a.value(QStringLiteral("Listed")); listed.canConvert<QueryParts>())
    in.listed = listed.value<QueryParts>();
  if (const QVariant held = a.value(QStringLiteral("Held")); held.canConvert<QueryParts>())
    in.held = held.value<QueryParts>();
  for (const QVariant &k : a.value(QStringLiteral("Keys")).toList())
    in.keys << k.toLongLong();
  in.ItemSel = a.value(QStringLiteral("ItemSel")).toString();
  return in;
}

} // namespace

void registerQueryWindows() {
  data::Opener &opener = data::Opener::instance();
  opener.registerWindow(FrmBill_Query::windowName(), [](const data::OpenRequest &r) -> data::OpenAnswer {
    // The mode and template come from the request; the caption is only shown.
    const QueryMode mode = queryModeNamed(r.mode);
    // A request without a caption gets one composed from its mode and name.
    const QString caption = !r.caption.isEmpty() ? r.caption : data::templateCaption(r.mode, r.name);
    const bool newInstance = r.arguments.value(QStringLiteral("newInstance")).toBool();
    FrmBill_Query *w = FrmBill_Query::open(mode, r.name, caption, r.parent, newInstance);
    if (!w)
      return std::nullopt;
    // Reads an argument as text; a key that is absent gives an empty string. It captures the
    // request by reference and is used only within this call.
    const auto text = [&](const char *key) { return r.arguments.value(QString::fromLatin1(key)).toString(); };
    // The presence of MySum decides, not its content: a caller that passes the statement itself
    // takes precedence over the linked hand-over, even in linked-query mode.
    if (r.arguments.contains(QStringLiteral("MySum"))) {
      w->MySum = text("MySum");
      w->MyGroup = text("MyGroup");
      w->MySumParams = r.arguments.value(QStringLiteral("MySumParams")).toList();
      w->MostFiledset = text("MostFiledset");
      w->MyFiledSet = text("MyFiledSet");
      // The listed and held statements go to the window only together with a content stamp.
      // Without one, setListedSum is not called. A request with a stamp but no HeldRows passes a
      // null pointer for them.
      if (const QVariant stamp = r.arguments.value(QStringLiteral("ListedStamp"));
          stamp.canConvert<db::ContentStamp>())
        w->setListedSum(ListedStatement(
            SqlText{text("ListedSum"), r.arguments.value(QStringLiteral("ListedSumParams")).toList()},
            stamp.value<db::ContentStamp>(),
            SqlText{text("HeldSum"), r.arguments.value(QStringLiteral("HeldSumParams")).toList()},
            r.arguments.value(QStringLiteral("HeldRows")).value<std::shared_ptr<db::HeldRows>>()));
    } else if (mode == QueryMode::LinkedQuery) {
      // Reached when the linked query is opened without a statement in the request, so the one
      // left by the dialog is used.
      w->MySum = linkedHandOver().MySum;
      w->MyGroup = linkedHandOver().MyGroup;
      // The hand-over carries no bound values. Values left in the window by an earlier statement
      // would not belong to this one, so they are dropped.
      w->MySumParams.clear();
    }
    // Brought up again with edits not saved yet, the window keeps them and
    // its list as it stands.
    if (!w->hasPendingEdits()) {
      // The statement fields above are set before this point because addTable does the listing;
      // the filter is emptied first so that it starts unfiltered.
      w->setFilter({});
      w->addTable();
    }
    return QVariant(true);
  });

  opener.registerWindow(FrmBill_Summary::windowName(), [](const data::OpenRequest &r) -> data::OpenAnswer {
    db::Database *db = sessionDb();
    if (!db)
      return std::nullopt;
    FrmBill_Summary dialog(*db, summaryInput(r), r.parent);
    dialog.exec();
    // The answer is read from the dialog's logic after exec returns, while the dialog still
    // exists.
    return QVariant(dialog.logic().answer());
  });

  opener.registerWindow(FrmBill_LinkedQuery::windowName(),
                        [](const data::OpenRequest &r) -> data::OpenAnswer {
                          db::Database *db = sessionDb();
                          if (!db)
                            return std::nullopt;
                          FrmBill_LinkedQuery dialog(*db, r.parent);
                          dialog.exec();
                          const LinkedQueryLogic &l = dialog.logic();
                          // Accepting replaces both texts. Cancelling empties only the statement.
                          // If neither flag is set, the hand-over stays as the previous run left
                          // it.
                          if (l.DialogResult)
                            linkedHandOver() = {l.MySum, l.MyGroup};
                          else if (l.Cancelled)
                            linkedHandOver().MySum.clear();
                          return QVariant(l.DialogResult);
                        });

  opener.registerWindow(FrmBillMgmt_BillAccounts::windowName(),
                        [](const data::OpenRequest &r) -> data::OpenAnswer {
                          db::Database *db = sessionDb();
                          if (!db)
                            return std::nullopt;
                          // The mode says whether it creates; the caption is only shown.
                          FrmBillMgmt_BillAccounts dialog(*db, r.mode, r.name, r.parent);
                          // An empty caption leaves the title the dialog chose for itself.
                          if (!r.caption.isEmpty())
                            dialog.setWindowTitle(r.caption);
                          dialog.exec();
                          return QVariant(dialog.ResultDlg());
                        });

  opener.registerWindow(
      FrmBillMgmt_NumberRegistration::windowName(), [](const data::OpenRequest &r) -> data::OpenAnswer {
        db::Database *db = sessionDb();
        if (!db)
          return std::nullopt;
        // The template is the request's name; the caption is only shown.
        const QString caption = r.caption.isEmpty() ? QStringLiteral("票据登记 - ") + r.name : r.caption;
        FrmBillMgmt_NumberRegistration dialog(*db, r.name, caption, r.parent);
        dialog.exec();
        return QVariant(dialog.DialogResult());
      });

  opener.registerWindow(FrmBillMgmt_StatusColours::windowName(),
                        [](const data::OpenRequest &r) -> data::OpenAnswer {
                          db::Database *db = sessionDb();
                          if (!db)
                            return std::nullopt;
                          FrmBillMgmt_StatusColours dialog(*db, r.parent);
                          // Unlike the dialogs above, this one has no result of its own to report:
                          // true means it was accepted, false that it was closed in another way.
                          return QVariant(dialog.exec() == QDialog::Accepted);
                        });
}

} // namespace tq::query
