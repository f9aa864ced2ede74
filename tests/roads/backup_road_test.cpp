// The backup road: a backup, a data table made after it, the backup
// restored back over the office's own account set once the program has
// let go of it, and the program carrying on with the restored set.
#include "app/frm_login.h"
#include "app/main_frm.h"
#include "app/mdi_frm.h"
#include "data/session.h"
#include "datatables/frm_bill_data_tables.h"
#include "platform/db/database.h"
#include "roads/road_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace tq::test {
namespace {

using RoadBackup = RoadTest;

// Gives 1 when the account set holds the data table that 新增表 creates for 客户, and 0 when it does
// not. The name is the prefix 资料表_ followed by the name typed into the input.
const QString kTableCount =
    QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = '资料表_客户'");

// The order of the three restores matters. The office's set is refused while the session is on it,
// restoring to 周二.P17 moves the session away, and then the same backup can go over the office's
// set.
TEST_F(RoadBackup, ABackupRestoredOverTheOfficesSetTakesTheLaterTableAway) {
  // Answers are queued before the click because the dialogs come up while it is being handled: the
  // backup to open, the target to save to, then Ok for the message. Clearing the records first
  // leaves messageTexts() with this restore's message alone.
  const auto restore = [&](const QString &backup, const QString &target, bool loginComes) {
    ui_->clearRecords();
    ui_->answerOpenFile(backup).answerSaveFile(target).answer(MsgAnswer::Ok);
    // A restore that succeeds brings up the login window. The refused one does not, and an act
    // queued for it would stay pending and fail the count at the end.
    if (loginComes)
      atNextModal([&](QWidget *w) {
        auto *login = qobject_cast<FrmLogin *>(w);
        ASSERT_NE(login, nullptr) << w->metaObject()->className();
        QTest::mouseClick(login->BtnOK(), Qt::LeftButton);
      });
    showPage(3);
    clickPageIcon(QStringLiteral("账套恢复"), [&] { return dialogsAnswered() && told(); });
    EXPECT_EQ(pendingModalActs(), 0);
  };
  // Returns the tab captions by value. The act fills them in while the window is up, and it has to
  // click 退出 before clickTask() can go on to the return.
  const auto tablesTabs = [&] {
    QStringList tabs;
    atNextModal([&](QWidget *w) {
      auto *tables = qobject_cast<FrmBill_DataTables *>(w);
      ASSERT_NE(tables, nullptr) << w->metaObject()->className();
      // The tabs may not be there yet when the window appears, so reading them at once could miss
      // some.
      EXPECT_TRUE(settle([&] { return dataTabsBuilt(tables); }));
      for (int i = 0; i < tables->tabs()->count(); ++i)
        tabs << tables->tabs()->tabText(i);
      QAbstractButton *quit = buttonIn(tables, QStringLiteral("退出"));
      ASSERT_NE(quit, nullptr);
      QTest::mouseClick(quit, Qt::LeftButton);
    });
    clickTask(QStringLiteral("资料表"));
    EXPECT_EQ(pendingModalActs(), 0);
    return tabs;
  };

  step(QStringLiteral("log in; 账套备份 to 周一.B17"));
  ASSERT_TRUE(logIn());
  const QString office = data::Session::current().accountSetPath();
  ASSERT_EQ(office, accountSet());
  const QString backup = folder_.file(QStringLiteral("周一.B17"));
  ui_->answerSaveFile(backup).answer(MsgAnswer::Ok);
  showPage(3);
  clickPageIcon(QStringLiteral("账套备份"), [&] { return told(); });
  EXPECT_EQ(ui_->messageTexts().join('|').toStdString(), "备份成功！");
  // Fatal, because the three restores below all read this file.
  ASSERT_TRUE(QFile::exists(backup));

  step(QStringLiteral("资料表 → 新增表 客户 after the backup"));
  atNextModal([&](QWidget *w) {
    auto *tables = qobject_cast<FrmBill_DataTables *>(w);
    ASSERT_NE(tables, nullptr) << w->metaObject()->className();
    EXPECT_TRUE(settle([&] { return dataTabsBuilt(tables); }));
    ui_->answerInput(QStringLiteral("客户"));
    QTest::mouseClick(buttonIn(tables, QStringLiteral("新增表")), Qt::LeftButton);
    QTest::mouseClick(buttonIn(tables, QStringLiteral("退出")), Qt::LeftButton);
  });
  clickTask(QStringLiteral("资料表"));
  // The table must be seen here first; otherwise the count of 0 at the end would prove nothing.
  ASSERT_EQ(scalar(kTableCount).toInt(), 1);

  step(QStringLiteral("账套恢复 over the set in use is refused; the set stays open as it was"));
  restore(backup, office, false);
  EXPECT_EQ(ui_->messageTexts().join('|').toStdString(),
            "账套恢复失败！\n不能恢复到正在使用的账套文件，请另选文件名！");
  EXPECT_EQ(data::Session::current().accountSetPath(), office);
  EXPECT_EQ(scalar(kTableCount).toInt(), 1);

  step(QStringLiteral("账套恢复 into 周二.P17: the program carries on there"));
  const QString other = folder_.file(QStringLiteral("周二.P17"));
  restore(backup, other, true);
  EXPECT_EQ(ui_->messageTexts().join('|').toStdString(), "恢复成功！");
  // Fatal, because the last restore depends on the office's set being out of use.
  ASSERT_EQ(data::Session::current().accountSetPath(), other);

  step(QStringLiteral("账套恢复 over the office's set, no longer in use: 恢复成功, back on it"));
  restore(backup, office, true);
  EXPECT_EQ(ui_->messageTexts().join('|').toStdString(), "恢复成功！");
  ASSERT_TRUE(data::Session::current().isOpen());
  EXPECT_EQ(data::Session::current().accountSetPath(), office);
  // The count falls from 1 to 0 because the backup was taken before 客户 was added.
  EXPECT_EQ(scalar(kTableCount).toInt(), 0);
  ASSERT_NE(MDIFrm::existing(), nullptr);
  EXPECT_TRUE(MDIFrm::existing()->isVisible());
  EXPECT_EQ(frontWindow(), static_cast<QWidget *>(&mainPage()));

  step(QStringLiteral("资料表 on the restored set lists no 客户"));
  EXPECT_FALSE(tablesTabs().contains(QStringLiteral("客户")));
}

} // namespace
} // namespace tq::test
