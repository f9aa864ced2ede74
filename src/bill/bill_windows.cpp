/*
 * Registers three windows with the opener, each under its window name with a callback that turns
 * an open request into an answer. An empty answer means that nothing was opened. The callbacks
 * capture nothing: they take their input from the request and, where they need a database, from
 * the session current at that moment.
 */
#include "bill/bill_windows.h"

#include "bill/continuous/continuous_print.h"
#include "bill/continuous/frm_bill_continuous_print.h"
#include "bill/frm_bill_bill_form.h"
#include "bill/links/frm_bill_association_schemes.h"
#include "data/check_limit.h"
#include "data/opener.h"
#include "data/session.h"
#include "platform/ui/ui_service.h"

namespace tq::bill {

void registerBillWindows() {
  data::Opener::instance().registerWindow(
      FrmBill_BillForm::windowName(), [](const data::OpenRequest &r) -> data::OpenAnswer {
        // The template comes with the request, never from a caption.
        const bool creatNew = r.arguments.value(QStringLiteral("CreatNew")).toBool();
        // Arguments the request leaves out read as false and an empty list, which opens an
        // ordinary bill.
        const QVariantList rsnewdata = r.arguments.value(QStringLiteral("rsnewdata")).toList();
        if (!FrmBill_BillForm::open(r.name, creatNew, r.parent, rsnewdata))
          return std::nullopt;
        return QVariant(true);
      });
  data::Opener::instance().registerWindow(FrmBill_AssociationSchemes::windowName(),
                                          [](const data::OpenRequest &r) -> data::OpenAnswer {
                                            data::Session &session = data::Session::current();
                                            if (!session.isOpen())
                                              return std::nullopt;
                                            FrmBill_AssociationSchemes dialog(session.db(), r.name, r.parent);
                                            dialog.exec();
                                            // Read after exec() has returned and while the dialog
                                            // still exists on the stack.
                                            return QVariant(dialog.DialogResult);
                                          });
  data::Opener::instance().registerWindow(
      FrmBill_ContinuousPrint::windowName(), [](const data::OpenRequest &r) -> data::OpenAnswer {
        data::Session &session = data::Session::current();
        if (!session.isOpen() || r.name.isEmpty())
          return std::nullopt;
        // Whoever opens the run, it prints bills.
        if (data::CheckLimit(QStringLiteral("票据打印")))
          return std::nullopt;
        // Built before its records are known because they are filled straight into it; an early
        // return below frees it through the unique_ptr. It keeps a reference to the session's
        // database.
        auto print = std::make_unique<ContinuousPrint>(session.db(), r.name, r.mode);
        // The query window's records: its working set as it stands, or
        // else its statement with its filter and order, only ever run as a
        // read.
        using Records = std::shared_ptr<ContinuousRecords>;
        // A missing argument, or one of another type, gives a null pointer here and falls through
        // to the next source. Ready records win over packed rows, and packed rows over the
        // statement, even when several are given.
        if (const Records records = r.arguments.value(QStringLiteral("records")).value<Records>()) {
          // Taken over whole: the window that packed them keeps no copy.
          print->records() = std::move(*records);
        } else if (r.arguments.contains(QStringLiteral("recordRows"))) {
          QList<QVariantList> rows;
          for (const QVariant &row : r.arguments.value(QStringLiteral("recordRows")).toList())
            rows << row.toList();
          print->records().setRows(r.arguments.value(QStringLiteral("recordFields")).toStringList(), rows);
        } else {
          QString reason;
          // The only source that can refuse: the reason is shown and the run window is never
          // built.
          if (!print->records().load(session.db(), r.arguments.value(QStringLiteral("recordSql")).toString(),
                                     r.arguments.value(QStringLiteral("recordBindings")).toList(), &reason)) {
            ui::warn(reason);
            return std::nullopt;
          }
        }
        QList<int> selected;
        for (const QVariant &v : r.arguments.value(QStringLiteral("selectedRows")).toList())
          selected << v.toInt();
        // The window takes over the run, and both are gone when this callback returns. exec()
        // blocks until the user closes it, so the answer true says that the window was shown, not
        // that anything was printed.
        FrmBill_ContinuousPrint window(std::move(print), selected,
                                       r.arguments.value(QStringLiteral("preselectSelected")).toBool(),
                                       r.parent);
        window.setWindowTitle(r.caption.isEmpty() ? FrmBill_ContinuousPrint::captionPrefix() + r.name
                                                  : r.caption);
        window.exec();
        return QVariant(true);
      });
}

} // namespace tq::bill
