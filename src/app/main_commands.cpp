// The main page's commands: the dispatcher its task panels, page icons and
// menus run through, the windows they open, and the bill-management
// overview they keep current.
#include "app/add_manager.h"
#include "app/frm_login.h"
#include "app/main_frm.h"
#include "app/mdi_frm.h"
#include "data/check_limit.h"
#include "data/names.h"
#include "data/opener.h"
#include "data/session.h"
#include "library/template_library.h"
#include "platform/controls/sheet_view.h"
#include "platform/controls/status_bar.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/settings.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <exception>

namespace tq {

// ---- commands --------------------------------------------------------------

bool MainFrm::runCommand(const QString &caption) {
  // The result says only whether the caption has a handler. A command that throws is reported
  // below and still counts as run, so a caller cannot read success from true.
  if (!dispatcher_.has(caption))
    return false;
  try {
    dispatcher_.dispatch(caption);
  } catch (const std::exception &e) {
    // A failed command tells the user instead of going quiet.
    ui::error(QStringLiteral("“%1”未能完成：%2").arg(caption, QString::fromUtf8(e.what())));
  } catch (...) {
    ui::error(QStringLiteral("“%1”未能完成。").arg(caption));
  }
  return true;
}

void MainFrm::guarded(const QString &right, const std::function<void()> &then) {
  // CheckLimit answers true when the command must be stopped, so the work runs only on false. An
  // empty right skips the check altogether. The work runs before this method returns, not later.
  if (!right.isEmpty() && CheckLimit(right))
    return;
  then();
}

bool MainFrm::openWindow(const QString &window, const QString &mode, const QVariantMap &arguments,
                         bool modal) {
  data::OpenRequest r;
  r.kind = data::OpenRequest::Kind::Dialog;
  r.window = window;
  r.mode = mode;
  r.arguments = arguments;
  return openRequest(r, modal);
}

bool MainFrm::openRequest(data::OpenRequest r, bool modal) {
  // The request is a copy, so the caller's own stays as it was. The insert replaces a Modal value
  // already among the arguments: the parameter decides.
  r.arguments.insert(QStringLiteral("Modal"), modal);
  // The cast gives both arms of the conditional one type. This page is the parent only while there
  // is no main window.
  r.parent = MDIFrm::existing() ? static_cast<QWidget *>(MDIFrm::existing()) : this;
  const data::OpenAnswer answer = data::Opener::instance().open(r);
  // No answer and an answer of false look the same to the caller. Commands with a second step use
  // this to stop after a filter or edit window that was not confirmed.
  return answer && answer->toBool();
}

void MainFrm::buildCommands() {
  auto on = [this](const QString &caption, std::function<void()> f) {
    dispatcher_.on(caption, std::move(f));
  };

  // Menu bar.
  on(QStringLiteral("打开账套"), [this] { openAccountSet(); });
  on(QStringLiteral("升级2013版账套"), [] {});
  on(QStringLiteral("退出"), [this] {
    if (MDIFrm *main = MDIFrm::existing())
      main->close();
    else
      close();
  });
  // Both are handed to the desktop; when it cannot open them (no file, no
  // browser) the user is told instead of seeing nothing happen.
  on(QStringLiteral("帮助手册"), [] {
    const QString help = ProgramFolder::resolve(QStringLiteral("帮助.chm"));
    if (!QFileInfo(help).isFile())
      ui::warn(QStringLiteral("找不到帮助手册：") + QDir::toNativeSeparators(help));
    else if (!UiService::instance().openDocument(help))
      ui::warn(QStringLiteral("无法打开帮助手册：没有能打开它的程序。\n") + QDir::toNativeSeparators(help));
  });
  on(QStringLiteral("Talvor官网"), [] {
    // Only a web address is handed to the desktop, whatever the setting holds.
    const QString setting = Settings::current().homePage.trimmed();
    const QUrl url(setting);
    const QString scheme = url.scheme().toLower();
    // An empty setting, or a host name written without http in front, has an empty scheme and is
    // refused here too.
    if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
      ui::warn(QStringLiteral("官网地址不是网页地址：") + setting);
    else if (!UiService::instance().openDocument(url.toString()))
      ui::warn(QStringLiteral("无法打开官网：没有能打开网页的浏览器。\n") + url.toString());
  });
  on(QStringLiteral("关于") + kProduct, [this] { openWindow(QStringLiteral("FrmAbout")); });

  // Task panel of the bill-printing page: the library runs them.
  for (const char16_t *caption :
       {u"票据查询", u"票据设计", u"批量套打", u"多票联查", u"资料表", u"新建票夹", u"删除票夹", u"重排票夹",
        u"新建票据", u"剪切票据", u"复制票据", u"粘贴票据", u"删除票据", u"重命名票夹", u"重命名票据",
        u"导入模板", u"导出模板"}) {
    // The handler runs long after this loop has ended, so it keeps its own copy of the caption.
    // library_ is looked up when the command runs, so it has to exist by then, not yet here.
    const QString c = QString::fromUtf16(caption);
    on(c, [this, c] { library_->runCommand(c); });
  }

  // Task panel of the bill-management page.
  for (const QString &caption : {QStringLiteral("新建票据账户"), QStringLiteral("修改票据账户")})
    on(caption, [this, caption] { billAccountCommand(caption); });
  // deleteBillAccount checks no right itself, so it must be reached through guarded.
  // billAccountCommand, used for the two commands above, does its own check.
  on(QStringLiteral("删除票据账户"),
     [this] { guarded(QStringLiteral("删除票据账户"), [this] { deleteBillAccount(); }); });
  on(QStringLiteral("设置状态属性"), [this] {
    guarded(QStringLiteral("设置状态属性"), [this] { openWindow(QStringLiteral("Frm票据管理_状态属性")); });
  });

  // Task panel of the cashier page.
  on(QStringLiteral("账户管理"), [this] {
    // The accounts are kept in the account books' initial data.
    guarded(QStringLiteral("账户管理"), [this] {
      openRequest(
          data::OpenRequest::forMode(QStringLiteral("Frm出纳管理_账表"), QStringLiteral("出纳初始数据")),
          false);
    });
  });
  for (const QString &caption : {QStringLiteral("凭证字"), QStringLiteral("结算方式")})
    on(caption, [this, caption] {
      // Both captions ask for the one right 基础资料 and open the same window; the caption passed as
      // the mode tells it which list is meant.
      guarded(QStringLiteral("基础资料"), [this, caption] {
        openRequest(data::OpenRequest::forMode(QStringLiteral("Frm公共_基础资料"), caption));
      });
    });
  // Each report's caption is paired with the filter window it opens. The three daily reports share
  // one window and are told apart by the caption, which is passed as the mode.
  const QList<std::pair<QString, QString>> reports = {
      {QStringLiteral("现金日报表"), QStringLiteral("Frm出纳管理_账表过滤")},
      {QStringLiteral("银行存款日报表"), QStringLiteral("Frm出纳管理_账表过滤")},
      {QStringLiteral("银行对账日报表"), QStringLiteral("Frm出纳管理_账表过滤")},
      {QStringLiteral("资金月报表"), QStringLiteral("Frm出纳管理_月报表过滤")},
      {QStringLiteral("银行存款余额调节表"), QStringLiteral("Frm出纳管理_余额调节表过滤")},
      {QStringLiteral("长期未达账"), QStringLiteral("Frm出纳管理_长期未达账过滤")}};
  for (const auto &[caption, window] : reports)
    on(caption, [this, caption, window] {
      // One right, 出纳账表, covers the whole table, so a report added to it needs no right of its
      // own.
      guarded(QStringLiteral("出纳账表"), [this, caption, window] { openWindow(window, caption); });
    });

  // Page icons of the cashier page.
  for (const QString &caption :
       {QStringLiteral("现金日记账"), QStringLiteral("银行日记账"), QStringLiteral("银行对账单")})
    on(caption, [this, caption] { guarded(caption, [this, caption] { accountBook(caption); }); });
  on(QStringLiteral("现金盘点"), [this] {
    guarded(QStringLiteral("现金盘点"), [this] { openWindow(QStringLiteral("Frm出纳管理_现金盘点")); });
  });
  on(QStringLiteral("银行对账"), [this] {
    guarded(QStringLiteral("银行对账"), [this] {
      // The reconciliation window follows only when the filter window answered true. It is opened
      // with no mode and not modal, so the main window stays usable beside it.
      if (openWindow(QStringLiteral("Frm出纳管理_对账过滤")))
        openWindow(QStringLiteral("Frm出纳管理_银行对账"), QString(), {}, false);
    });
  });
  on(QStringLiteral("出纳结账"), [this] {
    guarded(QStringLiteral("出纳结账"), [this] {
      // The window's answer is not used. The pane is set from the session either way, so when
      // nothing was closed it just shows the period the session still holds.
      openWindow(QStringLiteral("Frm出纳管理_出纳结账"));
      // Closing moves the session's period on: the status bar shows it.
      if (MDIFrm *main = MDIFrm::existing(); main && main->StatusBar())
        main->StatusBar()->setPaneText(MDIFrm::PanePeriod, data::Session::current().currentPeriod());
    });
  });

  // Page icons of the system-management page.
  on(QStringLiteral("用户管理"), [this] {
    // This command goes by the user's name instead of a right, so no right given to another user
    // opens it.
    if (data::Session::current().userName() != data::kAdministrator) {
      UiService::instance().messageBox(QStringLiteral("【用户管理】权限只限于\"系统管理员\"拥有！"),
                                       MsgButtons::Ok, MsgIcon::Exclamation);
      return;
    }
    openWindow(QStringLiteral("Frm系统管理_用户管理"));
  });
  on(QStringLiteral("修改密码"), [this] {
    // No right is asked for, since the window is given the session's own user. The name and id are
    // read when the command runs, so they are right after a switch of user as well.
    openWindow(
        QStringLiteral("Frm系统管理_用户管理_子项"), QStringLiteral("修改密码"),
        {{QStringLiteral("LblName"), QStringLiteral("旧 密 码：")},
         {QStringLiteral("PasswordChar"), QStringLiteral("*")},
         {QStringLiteral("User"), data::Session::current().userName()},
         {QStringLiteral("UserID"), data::Session::current().userId()},
         {QStringLiteral("Caption"), QStringLiteral("修改密码 - ") + data::Session::current().userName()}});
  });
  on(QStringLiteral("新建账套"),
     [this] { guarded(QStringLiteral("新建账套"), [this] { newAccountSet(); }); });
  on(QStringLiteral("账套恢复"), [this] {
    guarded(QStringLiteral("账套恢复"), [this] {
      // The other windows are closed first, and if that does not succeed nothing is restored. An
      // empty path from the restore window makes loginTo return without touching the current
      // connection.
      if (closeOtherWindows())
        loginTo(openForPath(QStringLiteral("RestoreAcc")));
    });
  });
  on(QStringLiteral("账套备份"), [this] { BackUpAcc(); });
  on(QStringLiteral("账套整理"),
     [this] { guarded(QStringLiteral("账套整理"), [this] { openWindow(QStringLiteral("CompactAcc")); }); });
  on(QStringLiteral("账套设置"), [this] {
    guarded(QStringLiteral("账套设置"), [this] {
      // A save puts the company name into the status bar at once.
      if (openWindow(QStringLiteral("Frm系统管理_账套设置")))
        if (MDIFrm *main = MDIFrm::existing())
          main->StatusBar()->setPaneText(MDIFrm::PaneCompany, data::Session::current().company());
    });
  });
  on(QStringLiteral("在线升级"), [] {
    // The lambda captures nothing, so it calls the free function; guarded would need the page.
    if (data::CheckLimit(QStringLiteral("在线升级")))
      return;
    QStringList command = Settings::current().updaterCommand();
    // This test has to come before takeFirst, which must not be called on an empty list.
    if (command.isEmpty())
      return;
    // takeFirst also removes the program from the list, so what is left is its arguments: a
    // command of three entries starts the first one with the other two.
    const QString program = ProgramFolder::resolve(command.takeFirst());
    if (!UiService::instance().startProgram(program, command))
      ui::warn(QStringLiteral("无法启动在线升级程序！"));
  });
}

void MainFrm::billAccountCommand(const QString &caption) {
  // The caption serves as the name of the right and as the window's mode, so creating and changing
  // an account are separate rights.
  guarded(caption, [this, caption] {
    data::OpenRequest r;
    r.window = QStringLiteral("Frm票据管理_票据账户");
    r.mode = caption;
    // A new account has no name to pass. A change needs one from column 0 of the active row; with
    // no active row or an empty cell the command ends without a message.
    if (caption != QStringLiteral("新建票据账户")) {
      // The account of the grid's active row.
      const int row = fpSpread1_->activeRow();
      r.name = row >= 0 ? fpSpread1_->sheet()->text(row, 0) : QString();
      if (r.name.isEmpty())
        return;
    }
    // The grid is filled again only when the window answered true, as a cancelled edit changes
    // nothing in it.
    if (openRequest(r, true))
      AddManager();
  });
}

void MainFrm::deleteBillAccount() {
  const int row = fpSpread1_->activeRow();
  const QString n = row >= 0 ? fpSpread1_->sheet()->text(row, 0) : QString();
  if (n.isEmpty())
    return;
  // Only Ok goes on; closing the question in some other way counts as a refusal.
  if (UiService::instance().messageBox(QStringLiteral("确定删除\"") + n + QStringLiteral("\"账户吗？"),
                                       MsgButtons::OkCancel, MsgIcon::Question) != MsgAnswer::Ok)
    return;
  db::Database &db = data::Session::current().db();
  // The account's row and its columns go in one transaction, because an account without its row
  // but with some columns left would be neither deleted nor usable.
  db::Transaction t(db);
  // Table and column names cannot be bound as parameters, so they are quoted; the account's name
  // is a value and is bound.
  bool ok = db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                        .arg(db::quoteName(data::tbl::BillAccounts), db::quoteName(data::col::TemplateName)),
                    {n});
  // The records stay; only the bill-management columns go.
  const QString records = data::tbl::QueryPrefix + n;
  for (const char16_t *c : {u"票据号码", u"出票", u"报销", u"核销", u"作废"}) {
    const QString column = QString::fromUtf16(c);
    // A column the table does not have is passed over and does not count as a failure. Once a step
    // has failed, ok stays false and no further column is dropped.
    bool has = false;
    for (const db::ColumnInfo &info : db::columns(db, records))
      has |= info.name == column;
    ok = ok && (!has || db::dropColumn(db, records, column));
  }
  // commit is tried only when the steps before it succeeded. In both cases of failure the user
  // gets the database's message and the grid is left as it is.
  if (!ok || !t.commit()) {
    ui::warn(db.lastError());
    return;
  }
  // Reached only after the commit, so the grid is filled from what the database now holds.
  AddManager();
}

void MainFrm::accountBook(const QString &caption) {
  // The filter window comes first, and the book opens only if it answered true. Both get the
  // caption as their mode, so they speak of the same book. The book itself is not modal.
  if (!openWindow(QStringLiteral("Frm出纳管理_账簿过滤"), caption, {{QStringLiteral("Caption"), caption}}))
    return;
  openRequest(data::OpenRequest::forMode(QStringLiteral("Frm出纳管理_账表"), caption), false);
}

void MainFrm::openAccountSet() {
  if (!closeOtherWindows())
    return;
  MDIFrm *main = MDIFrm::existing();
  // Load has to run before the window is shown, and main is tested first so that it does not run
  // without a main window. Only Shown needs the modal window: after LoggedIn the login is already
  // done.
  if (main && FrmLogin::instance().Load() == FrmLogin::LoadResult::Shown) {
    FrmLogin::instance().setAccountFixed(false);
    FrmLogin::instance().showModalOver(main);
  }
  // Also after a cancel: the main window reconnects to what it has.
  reconnectAndRedraw(true);
}

void MainFrm::newAccountSet() {
  if (!closeOtherWindows())
    return;
  // When the window gives no path, loginTo returns at once and the current account set stays as it
  // was.
  loginTo(openForPath(QStringLiteral("Frm系统管理_新建账套")));
}

QString MainFrm::openForPath(const QString &window) {
  // openRequest would reduce the answer to a bool; here the text itself is wanted, so the request
  // is built and sent directly.
  data::OpenRequest r;
  r.window = window;
  r.arguments.insert(QStringLiteral("Modal"), true);
  r.parent = MDIFrm::existing() ? static_cast<QWidget *>(MDIFrm::existing()) : this;
  const data::OpenAnswer answer = data::Opener::instance().open(r);
  // A window closed without an answer gives the empty path, which callers treat as a cancel.
  return answer ? answer->toString() : QString();
}

void MainFrm::loginTo(const QString &path) {
  if (path.isEmpty())
    return;
  // The login opens the file the caller made, not the one of Login.ini.
  if (MDIFrm *main = MDIFrm::existing(); main && FrmLogin::instance().Load() == FrmLogin::LoadResult::Shown) {
    // Setting the text opens the set it names, so it comes after Load, whose own choice it
    // replaces, and before the window is shown.
    FrmLogin::instance().setAccountText(path);
    FrmLogin::instance().setAccountFixed(false);
    FrmLogin::instance().showModalOver(main);
  }
  reconnectAndRedraw(false);
}

void MainFrm::reconnectAndRedraw(bool rebuildTabs) {
  // The order matters: the main window takes up its account set first, and the tabs and the
  // gallery are drawn from it afterwards. The gallery comes last because it shows the current
  // folder, which rebuilding the tabs may change.
  if (MDIFrm *main = MDIFrm::existing())
    main->AddAccount();
  if (rebuildTabs)
    LoadFolderTabs();
  DrawTemplateGallery(currentFolder());
}

void MainFrm::BackUpAcc() {
  // The backup checks its right itself.
  openWindow(QStringLiteral("BackUpAcc"));
}

bool MainFrm::CheckLimit(const QString &L) {
  return data::CheckLimit(L);
}

// ---- bill-management overview ------------------------------------------------

void MainFrm::AddManager() {
  data::Session &session = data::Session::current();
  // Without an open account set there is no database to ask, so the old lines are cleared rather
  // than left standing for a set that is closed.
  if (!session.isOpen()) {
    fpSpread1_->sheet()->clearRows();
    return;
  }
  // The lines are worked out afresh for today's date on each call; nothing is carried over from
  // the last fill.
  fillBillAccountGrid(*fpSpread1_, billAccountLines(session.db(), ui::today()));
}

void MainFrm::gridDoubleClicked(int row, int /*column*/) {
  if (row < 0)
    return; // the header row
  const QString name = fpSpread1_->sheet()->text(row, 0);
  data::OpenRequest r = data::OpenRequest::forTemplate(QStringLiteral("Frm票据打印_票据查询"),
                                                       QStringLiteral("票据管理"), name);
  // This assignment replaces the whole argument map, so it must stay before openRequest, which
  // adds Modal to it. The empty FilterStr opens the query with no filter text.
  r.arguments = {{QStringLiteral("FilterStr"), QString()}};
  openRequest(r, false);
}

} // namespace tq
