#include "cashier/cashier_windows.h"

#include "cashier/book_filter.h"
#include "cashier/frm_cashier_account_books.h"
#include "cashier/frm_cashier_accounts.h"
#include "cashier/frm_cashier_bank_reconciliation.h"
#include "cashier/frm_cashier_cash_count.h"
#include "cashier/frm_cashier_journal_entry.h"
#include "cashier/frm_cashier_period_closing.h"
#include "cashier/frm_cashier_reconcile_dialogs.h"
#include "cashier/frm_common_item_lists.h"
#include "cashier/ledger.h"
#include "data/opener.h"
#include "data/session.h"
#include "platform/ui/window_routines.h"

#include <QPointer>

namespace tq::cashier {

namespace {

// The values the filter dialogs hand to the shared account-book window;
// they are written before the window is first shown.
BookParams &sharedBookParams() {
  static BookParams params;
  return params;
}

QPointer<FrmCashier_AccountBooks> &sharedBooksWindow() {
  static QPointer<FrmCashier_AccountBooks> window;
  return window;
}

// The shared window on a book; the caption, when the request gives one, is
// only shown.
data::OpenAnswer openBooks(const QString &book, QWidget *parent, const QString &caption = {}) {
  QPointer<FrmCashier_AccountBooks> &window = sharedBooksWindow();
  if (!window) {
    window = new FrmCashier_AccountBooks(data::Session::current().db(), &sharedBookParams(), parent);
  }
  const bool changed = window->book() != book;
  window->setBook(book);
  if (!caption.isEmpty())
    window->setWindowTitle(caption);
  showInWorkspace(window, parent);
  if (changed)
    window->AddTable();
  return std::nullopt;
}

// The reconciliation window exists once; the filter writes into it.
QPointer<FrmCashier_BankReconciliation> &reconciliationWindow() {
  static QPointer<FrmCashier_BankReconciliation> window;
  return window;
}

ReconcileParams &reconcileParams() {
  static ReconcileParams params;
  return params;
}

} // namespace

void registerCashierWindows() {
  data::Opener &opener = data::Opener::instance();
  opener.registerWindow(QStringLiteral("Frm出纳管理_对账过滤"),
                        [](const data::OpenRequest &r) -> data::OpenAnswer {
                          FrmCashier_ReconcileFilter filter(data::Session::current().db(), r.parent);
                          if (!filter.start())
                            return QVariant(false);
                          filter.exec();
                          if (!filter.ResultDlg)
                            return QVariant(false);
                          reconcileParams() = filter.result();
                          // An open window takes the new values at once.
                          if (FrmCashier_BankReconciliation *w = reconciliationWindow()) {
                            w->params() = filter.result();
                            w->loadGrids();
                            bringToFront(w);
                          }
                          return QVariant(true);
                        });
  opener.registerWindow(QStringLiteral("Frm出纳管理_银行对账"),
                        [](const data::OpenRequest &r) -> data::OpenAnswer {
                          QPointer<FrmCashier_BankReconciliation> &w = reconciliationWindow();
                          if (!w) {
                            w = new FrmCashier_BankReconciliation(data::Session::current().db(), r.parent);
                            w->setAttribute(Qt::WA_DeleteOnClose);
                            w->params() = reconcileParams();
                            w->loadGrids();
                          }
                          showInWorkspace(w, r.parent);
                          return std::nullopt;
                        });
  opener.registerWindow(QStringLiteral("Frm出纳管理_出纳结账"),
                        [](const data::OpenRequest &r) -> data::OpenAnswer {
                          FrmCashier_PeriodClosing dialog(data::Session::current().db(), r.parent);
                          dialog.exec();
                          return std::nullopt;
                        });
  opener.registerWindow(QStringLiteral("Frm出纳管理_现金盘点"),
                        [](const data::OpenRequest &r) -> data::OpenAnswer {
                          FrmCashier_CashCount dialog(data::Session::current().db(), r.parent);
                          dialog.exec();
                          return std::nullopt;
                        });
  opener.registerWindow(QStringLiteral("Frm出纳管理_账户管理"),
                        [](const data::OpenRequest &r) -> data::OpenAnswer {
                          data::Session &s = data::Session::current();
                          const QString id = r.arguments.value(QStringLiteral("ID")).toString();
                          // New or changed by the request's mode (else by whether it names an
                          // account); the caption is only shown.
                          QString mode = r.mode;
                          if (mode.isEmpty())
                            mode = id.isEmpty() ? QStringLiteral("新增账户") : QStringLiteral("修改账户");
                          QString kind = r.arguments.value(QStringLiteral("AccItem")).toString();
                          if (kind.isEmpty())
                            kind = QStringLiteral("现金");
                          FrmCashier_Accounts dialog(s.db(), id, kind, mode, s.currentPeriod(), r.parent);
                          if (!r.caption.isEmpty())
                            dialog.setWindowTitle(r.caption);
                          dialog.exec();
                          return QVariant(dialog.ResultDlg);
                        });
  opener.registerWindow(QStringLiteral("Frm公共_基础资料"),
                        [](const data::OpenRequest &r) -> data::OpenAnswer {
                          // The table comes from the caption the main page passes: only the two
                          // item-list tables are taken.
                          if (!isItemListTable(r.mode))
                            return std::nullopt;
                          FrmCommon_ItemLists dialog(data::Session::current().db(), r.mode,
                                                     r.caption.isEmpty() ? r.mode : r.caption, r.parent);
                          if (!dialog.isOpen())
                            return std::nullopt;
                          dialog.exec();
                          return QVariant(dialog.ResultDlg());
                        });
  opener.registerWindow(
      QStringLiteral("Frm出纳管理_账表"), [](const data::OpenRequest &r) -> data::OpenAnswer {
        // The book is the request's mode; a request in the caption form alone
        // (no mode) names it by that.
        const QString book = r.mode.isEmpty() ? r.caption : r.mode;
        const QString caption = r.caption.isEmpty() ? book : r.caption;
        if (book == QStringLiteral("企业期初未达账") || book == QStringLiteral("银行期初未达账")) {
          // Each opening-items book is a window of its own on one account; the
          // shared window's account follows the last one opened.
          const QString account = r.arguments.value(QStringLiteral("MyAcc")).toString();
          sharedBookParams().MyAcc = account;
          auto *window = new FrmCashier_AccountBooks(data::Session::current().db(), nullptr, r.parent);
          window->setAttribute(Qt::WA_DeleteOnClose);
          window->params().MyAcc = account;
          window->setBook(book);
          window->setWindowTitle(caption);
          showInWorkspace(window, r.parent);
          return std::nullopt;
        }
        return openBooks(book, r.parent, caption);
      });
  for (BookFilter::Kind kind : {BookFilter::Kind::Journal, BookFilter::Kind::Daily, BookFilter::Kind::Monthly,
                                BookFilter::Kind::Adjustment, BookFilter::Kind::LongOutstanding})
    opener.registerWindow(BookFilter::windowName(kind),
                          [kind](const data::OpenRequest &r) -> data::OpenAnswer {
                            // The book is the request's mode (the caption is only shown).
                            QString book = r.mode;
                            if (kind == BookFilter::Kind::Adjustment)
                              book = QStringLiteral("银行存款余额调节表");
                            else if (kind == BookFilter::Kind::LongOutstanding)
                              book = QStringLiteral("长期未达账");
                            if (BookFilter::kindOfBook(book) != kind)
                              return QVariant(false);
                            if (!FrmCashier_AccountBooks::showFilter(book, sharedBookParams(), r.parent))
                              return QVariant(false);
                            // The journals' opener shows the book itself; the reports' opener
                            // only asks for the filter, so the book is shown from here.
                            if (kind != BookFilter::Kind::Journal)
                              openBooks(book, r.parent);
                            return QVariant(true);
                          });
  opener.registerWindow(
      QStringLiteral("Frm出纳管理_数据录入"), [](const data::OpenRequest &r) -> data::OpenAnswer {
        // One shared window, as the account books use it.
        static QPointer<FrmCashier_JournalEntry> window;
        data::Session &s = data::Session::current();
        if (!window) {
          window = new FrmCashier_JournalEntry(s.db(), r.parent);
        }
        // The entry book ("现金日记账录入", ...) is the request's mode; a request
        // in the caption form alone (no mode) names it by that.
        const QString book = r.mode.isEmpty() ? r.caption : r.mode;
        window->openFor(r.arguments.value(QStringLiteral("ID")).toString(), book,
                        r.arguments.value(QStringLiteral("MyAcc")).toString(), s.userName());
        if (!r.caption.isEmpty())
          window->setWindowTitle(r.caption);
        window->onClosed = r.arguments.value(QStringLiteral("AddTable")).value<JournalClosedHook>().run;
        showInWorkspace(window, r.parent);
        return std::nullopt;
      });
}

} // namespace tq::cashier
