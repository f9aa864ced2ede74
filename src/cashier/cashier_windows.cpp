#include "cashier/cashier_windows.h"

#include "cashier/frm_cashier_accounts.h"
#include "cashier/frm_cashier_journal_entry.h"
#include "cashier/frm_common_item_lists.h"
#include "cashier/ledger.h"
#include "data/opener.h"
#include "data/session.h"

#include <QPointer>

namespace tq::cashier {

void registerCashierWindows() {
  data::Opener &opener = data::Opener::instance();
  opener.registerWindow(QStringLiteral("Frm出纳管理_账户管理"),
                        [](const data::OpenRequest &r) -> data::OpenAnswer {
                          data::Session &s = data::Session::current();
                          const QString id = r.arguments.value(QStringLiteral("ID")).toString();
                          QString caption = r.caption;
                          if (caption.isEmpty())
                            caption = id.isEmpty() ? QStringLiteral("新增账户") : QStringLiteral("修改账户");
                          QString kind = r.arguments.value(QStringLiteral("AccItem")).toString();
                          if (kind.isEmpty())
                            kind = QStringLiteral("现金");
                          FrmCashier_Accounts dialog(s.db(), id, kind, caption, s.currentPeriod(), r.parent);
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
      QStringLiteral("Frm出纳管理_数据录入"), [](const data::OpenRequest &r) -> data::OpenAnswer {
        // One shared window, as the account books use it.
        static QPointer<FrmCashier_JournalEntry> window;
        data::Session &s = data::Session::current();
        if (!window) {
          window = new FrmCashier_JournalEntry(s.db(), r.parent);
          window->setWindowFlag(Qt::Window);
        }
        window->openFor(r.arguments.value(QStringLiteral("ID")).toString(), r.caption,
                        r.arguments.value(QStringLiteral("MyAcc")).toString(), s.userName());
        window->onClosed = r.arguments.value(QStringLiteral("AddTable")).value<JournalClosedHook>().run;
    window->show();
        window->activateWindow();
        return std::nullopt;
      });
}

} // namespace tq::cashier
