// The settings dialog: its refusals, what it writes and what it leaves.
#include "admin/account_set_settings.h"
#include "admin/frm_admin_account_set_settings.h"
#include "admin_fixture.h"
#include "support/grab.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

using namespace tq;
using namespace tq::admin;

namespace {

using SettingsTest = test::AdminFixture;

// An empty refusal means the settings are accepted. The first case has both an empty name and an
// empty folder and expects the message about the name, which fixes the order of those two checks.
TEST_F(SettingsTest, RefusalsInOrder) {
  AccountSetSettings s;
  QString error;
  ASSERT_TRUE(s.load(db(), &error));
  s.backupFolder = folder.path();
  s.backupDays = QStringLiteral("7");
  struct Case {
    const char *company, *days, *folder, *refusal;
  };
  // A path inside the temporary folder that is never created. Both byte arrays must outlive
  // `cases`, which holds bare pointers into them.
  const QByteArray missing = folder.file(QStringLiteral("没有")).toUtf8();
  const QByteArray here = folder.path().toUtf8();
  // The range is tried on both sides of its ends: 0 and 366 are refused, 365 passes, and 1 passes
  // too, since those cases get as far as the folder's message.
  const Case cases[] = {
      {"", "7", "", "单位名称不能为空！"},
      {" ", "7", here.constData(), ""}, // one blank is a name
      {"A", "0", here.constData(), "备份计划间隔必须是1到365之间的整数！"},
      {"A", "366", here.constData(), "备份计划间隔必须是1到365之间的整数！"},
      {"A", "7天", here.constData(), "备份计划间隔必须是1到365之间的整数！"},
      {"A", "365", here.constData(), ""},
      {"A", "1", "", "备份路径错误，请检查！"},
      {"A", "1", missing.constData(), "备份路径错误，请检查！"},
  };
  for (const Case &c : cases) {
    s.company = QString::fromUtf8(c.company);
    s.backupDays = QString::fromUtf8(c.days);
    s.backupFolder = QString::fromUtf8(c.folder);
    EXPECT_EQ(s.refusal(), QString::fromUtf8(c.refusal)) << c.company << "/" << c.days << "/" << c.folder;
  }
}

TEST_F(SettingsTest, DialogSavesTheEditableColumnsOnly) {
  // Has to run before the dialog is constructed, because the dialog's fields are checked right
  // after construction. The flags use -1 for on and 0 for off.
  ASSERT_TRUE(
      db().exec(QStringLiteral("UPDATE 账套设置 SET 启用期间 = '2017年03月', 当前期间 = '2017年05月', "
                               "备份路径 = ?, 打印后自动保存票据 = 0, 退出提醒备份 = -1"),
                {folder.path()}));
  FrmAdmin_AccountSetSettings dialog;
  EXPECT_EQ(dialog.CompanyName()->text(), QStringLiteral("本单位"));
  EXPECT_EQ(dialog.LblFirst()->text(), QStringLiteral("2017年03月"));
  EXPECT_EQ(dialog.LblNow()->text(), QStringLiteral("2017年05月"));
  EXPECT_FALSE(dialog.PrtSaveNote()->isChecked());
  EXPECT_TRUE(dialog.ExitBackUp()->isChecked());
  dialog.show();
  test::grabWidget(&dialog, QStringLiteral("admin_account_set_settings"));

  // The folder browser: a cancel keeps the typed path.
  dialog.BackPath()->setText(QStringLiteral("/typed"));
  // Answers are queued before the click that uses them; an empty path stands for a cancelled
  // browser.
  ui.answerFolder(QString());
  dialog.BtnPath_Click();
  EXPECT_EQ(dialog.BackPath()->text(), QStringLiteral("/typed"));
  EXPECT_EQ(ui.shown().back().initialPath, QStringLiteral("/typed"));
  ui.answer(MsgAnswer::Ok);
  dialog.BtnOK_Click();
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("备份路径错误，请检查！"));
  // A result of 0 is QDialog's value before it is accepted, so the refusal did not accept the
  // dialog.
  EXPECT_EQ(dialog.result(), 0);

  // With a valid folder chosen, the number of days is the only thing left to refuse.
  ui.answerFolder(folder.path());
  dialog.BtnPath_Click();
  // A period typed beyond the range stays as typed and is refused, not cut
  // to another number of days.
  dialog.DayEdit()->setFocus();
  // Selecting the old number makes the keys replace it. Real key presses are needed because
  // QSpinBox::setValue() would clamp 400 to the box's maximum.
  dialog.DayEdit()->selectAll();
  QTest::keyClicks(dialog.DayEdit(), QStringLiteral("400"));
  EXPECT_EQ(dialog.DayEdit()->text(), QStringLiteral("400"));
  ui.answer(MsgAnswer::Ok);
  dialog.BtnOK_Click();
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("备份计划间隔必须是1到365之间的整数！"));
  EXPECT_EQ(dialog.result(), 0);
  // The stored period is still 7, so neither refused OK wrote the typed 400.
  EXPECT_EQ(value(QStringLiteral("SELECT 备份周期 FROM 账套设置")).toString(), QStringLiteral("7"));
  dialog.CompanyName()->setText(QStringLiteral("新公司"));
  dialog.PrtSaveNote()->setChecked(true);
  dialog.AllowMin()->setChecked(true);
  dialog.ExitBackUp()->setChecked(false);
  dialog.DayEdit()->setValue(30);
  dialog.BtnOK_Click();
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
  const auto row = db().select(QStringLiteral("SELECT * FROM 账套设置"));
  EXPECT_EQ(row->value(0, QStringLiteral("单位名称")).toString(), QStringLiteral("新公司"));
  EXPECT_EQ(row->value(0, QStringLiteral("打印后自动保存票据")).toInt(), -1);
  EXPECT_EQ(row->value(0, QStringLiteral("允许最小化到任务栏")).toInt(), -1);
  EXPECT_EQ(row->value(0, QStringLiteral("退出提醒备份")).toInt(), 0);
  EXPECT_EQ(row->value(0, QStringLiteral("备份周期")).toString(), QStringLiteral("30"));
  EXPECT_EQ(row->value(0, QStringLiteral("备份路径")).toString(), folder.path());
  // The period is only shown by the dialog, and the save must leave it as it was set above.
  EXPECT_EQ(row->value(0, QStringLiteral("当前期间")).toString(), QStringLiteral("2017年05月"));
  // The open session has to take over the new name as well, not just the table.
  EXPECT_EQ(data::Session::current().company(), QStringLiteral("新公司"));
}

} // namespace
