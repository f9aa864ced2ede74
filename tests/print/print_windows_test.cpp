/*
 * Drives the print windows much as a user would: controls are found by object name, clicked or
 * typed into, and then the controls, result values and database rows are read back. Messages are
 * met by a scripted user interface, so a test queues its reply before the action that raises the
 * message and reads the recorded text afterwards. The settings tests also need printers and a
 * database, which a shared fixture sets up in a fixed order. The offset rules are tested on the
 * plain object with ticks called by hand, then through the window that adds buttons and a timer.
 */
#include "data/opener.h"
#include "print/preview/current_printer.h"
#include "print/print_windows.h"
#include "print/settings/frm_custom_paper.h"
#include "print/settings/frm_print_offset.h"
#include "print/settings/frm_print_settings.h"
#include "support/account_set_fixture.h"
#include "support/grab.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tq {
namespace {

TEST(PrintWindows, AreRegisteredWithTheOpener) {
  // The test registers the windows itself, so it does not depend on another test having run first.
  // Each name is streamed into the failure text to tell which one is missing.
  registerPrintWindows();
  for (const QString &name : {QStringLiteral("Frm票据打印_打印设置"), QStringLiteral("Frm票据打印_预览移动"),
                              QStringLiteral("FrmCustomPaper"), QStringLiteral("FrmPreview")})
    EXPECT_TRUE(data::Opener::instance().isRegistered(name)) << name.toStdString();
}

// Members are built in declaration order, and here that order matters: install() uses ui and
// folder, and the printers have to be there before CurrentPrinter is built. Destruction runs
// backwards, so printer goes first and ui last.
class PrintSettingsWindow : public ::testing::Test {
protected:
  bool install() {
    ui.addPdfPrinter(QStringLiteral("Office"), folder.file(QStringLiteral("office.pdf")));
    ui.addPdfPrinter(QStringLiteral("EPSON LQ-630K ESC/P2"), folder.file(QStringLiteral("lq.pdf")), false);
    return true;
  }
  test::ScriptedUi ui;
  test::TempFolder folder;
  // This member exists for its side effect: its initializer places the install() call between two
  // other members. Moved below printer, it would add the printers after CurrentPrinter was built.
  bool installed = install();
  test::AccountSetFixture set;
  CurrentPrinter printer;
};

TEST_F(PrintSettingsWindow, ShowsTheSchemeAndHandsTheControlsToTheSettings) {
  ASSERT_TRUE(set.db().exec(QStringLiteral("INSERT INTO 票据模板表 (票据模板名称) VALUES ('转账支票')")));
  FrmPrintSettings window(set.db(), printer, QStringLiteral("页面设置 - 转账支票"));
  window.activate();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("页面设置 - 转账支票"));
  auto *paper = window.findChild<QComboBox *>(QStringLiteral("CmbPaper"));
  EXPECT_EQ(paper->currentText(), QStringLiteral("A4"));
  EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("TxtTop"))->text(), QStringLiteral("14"));
  EXPECT_FALSE(window.findChild<QLineEdit *>(QStringLiteral("TxtTop"))->isEnabled());
  test::grabWidget(&window, QStringLiteral("print_settings"));

  // The top offset was disabled a moment ago; ticking this box is what unlocks it together with
  // the adjust button.
  window.findChild<QCheckBox *>(QStringLiteral("SCheckBox_Adjust"))->click();
  EXPECT_TRUE(window.findChild<QPushButton *>(QStringLiteral("BtnAdjust"))->isEnabled());
  EXPECT_TRUE(window.findChild<QLineEdit *>(QStringLiteral("TxtTop"))->isEnabled());
  auto *direction = window.findChild<QComboBox *>(QStringLiteral("CmbPath"));
  direction->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so the
  // signal is sent by hand to reach the window's handler.
  emit direction->activated(1);
  EXPECT_FALSE(window.findChild<QGroupBox *>(QStringLiteral("GroupBox5"))->isEnabled());
  EXPECT_TRUE(window.findChild<QComboBox *>(QStringLiteral("CmbPlace"))->isEnabled());
  window.findChild<QToolButton *>(QStringLiteral("BtnRight"))->click();
  EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("MoveRight"))->text(), QStringLiteral("1"));
  test::grabWidget(&window, QStringLiteral("print_settings_side_feed"));

  window.findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_TRUE(window.settings().DialogResult);
  // Accepting must also reach the database: the row marked as default with -1 has to hold the
  // direction chosen above.
  EXPECT_EQ(set.db().scalar(QStringLiteral("SELECT 进纸方向 FROM 打印方案表 WHERE 默认 = -1")),
            QStringLiteral("侧向"));
}

// A count of copies typed below one is refused with a word, never printed
// as the digits alone.
TEST_F(PrintSettingsWindow, ANegativeCountOfCopiesIsRefused) {
  ASSERT_TRUE(set.db().exec(QStringLiteral("INSERT INTO 票据模板表 (票据模板名称) VALUES ('转账支票')")));
  FrmPrintSettings window(set.db(), printer, QStringLiteral("页面设置 - 转账支票"));
  window.activate();
  window.show();
  auto *copies = window.findChild<QSpinBox *>(QStringLiteral("TxtCopy"));
  ASSERT_NE(copies, nullptr);
  copies->setFocus();
  copies->selectAll();
  // The old value is selected, so the typing replaces it. The minus sign must survive input: if
  // the box dropped it, 3 would be left, a valid count, and nothing would be refused.
  QTest::keyClicks(copies, QStringLiteral("-3"));
  ui.answer(MsgAnswer::Ok);
  window.findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("份数必须是大于0的整数！"));
  EXPECT_FALSE(window.settings().DialogResult);
  // A refused OK must leave no half-saved scheme behind, so the table is still empty here.
  EXPECT_EQ(set.db().scalar(QStringLiteral("SELECT COUNT(*) FROM 打印方案表")).toInt(), 0);
  copies->selectAll();
  QTest::keyClicks(copies, QStringLiteral("2"));
  // The same window is corrected and accepted, which shows that a refusal leaves it usable. No
  // reply is queued because no message is expected this time.
  window.findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
  EXPECT_TRUE(window.settings().DialogResult);
  EXPECT_EQ(set.db().scalar(QStringLiteral("SELECT 份数 FROM 打印方案表 WHERE 默认 = -1")).toInt(), 2);
}

// Without a printer, showing the window tells so in a message box while the
// window is being shown; on X11 the window then came up at the bare default
// size, its controls cut off. It is sized to its controls before it shows.
TEST(PrintSettingsWithoutPrinter, TheWindowIsSizedToItsControls) {
  test::ScriptedUi ui;
  test::AccountSetFixture set;
  CurrentPrinter printer;
  FrmPrintSettings window(set.db(), printer, QStringLiteral("页面设置 - 转账支票"));
  EXPECT_EQ(window.size(), window.sizeHint());
  ui.answer(MsgAnswer::Ok);
  window.show();
  EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("没有安装打印机，请先安装打印机。")});
  EXPECT_EQ(window.size(), window.sizeHint());
  EXPECT_FALSE(window.findChild<QPushButton *>(QStringLiteral("BtnOK"))->isEnabled());
  test::grabWidget(&window, QStringLiteral("print_settings_no_printer"));
}

TEST(PrintOffsetDialog, NudgesByHalfMillimetresPerTickWhileHeldAndKeepsTheCallersValuesOnCancel) {
  PrintOffset offset;
  offset.TopValue = 3;
  offset.LeftValue = 4;
  offset.Activate();
  // Ten ticks of 0.5 downwards take 3 to 3 + 10 * 0.5 = 8. Had the second press taken over, the
  // result would be -2; had the tick after release counted, 8.5.
  offset.press(PrintOffset::Down);
  offset.press(PrintOffset::Up); // the running nudge keeps its direction
  for (int i = 0; i < 10; ++i)   // one second
    offset.tick();
  offset.release();
  offset.tick();
  EXPECT_EQ(offset.topText, QStringLiteral("8"));
  const struct {
    int direction;
    QString top, left;
  } cases[] = {{PrintOffset::Up, QStringLiteral("7.5"), QStringLiteral("4")},
               {PrintOffset::Right, QStringLiteral("8"), QStringLiteral("4.5")},
               {PrintOffset::Left, QStringLiteral("8"), QStringLiteral("3.5")}};
  // Each case starts again from 8 and 4 and takes one tick, so one axis moves by 0.5 and the other
  // must stay put.
  for (const auto &c : cases) {
    offset.topText = QStringLiteral("8");
    offset.leftText = QStringLiteral("4");
    offset.press(c.direction);
    offset.tick();
    offset.release();
    EXPECT_EQ(offset.topText, c.top);
    EXPECT_EQ(offset.leftText, c.left);
  }
  // The edit text has moved away from 3 by now, yet cancelling must not copy it into TopValue.
  offset.cancel();
  EXPECT_FALSE(offset.ResultDlg);
  EXPECT_EQ(offset.TopValue, 3);

  test::ScriptedUi ui;
  // Text that is not a number makes ok() return false after a message, with the caller's value
  // untouched.
  offset.topText = QStringLiteral("abc");
  ui.answer(MsgAnswer::Ok);
  EXPECT_FALSE(offset.ok());
  EXPECT_EQ(offset.TopValue, 3);
  offset.topText = QStringLiteral("2.5");
  EXPECT_TRUE(offset.ok());
  EXPECT_TRUE(offset.ResultDlg);
  EXPECT_EQ(offset.TopValue, 2.5);
  // The left text was not set again after the loop, whose last case nudged it from 4 to 3.5, and
  // cancel() did not reset it.
  EXPECT_EQ(offset.LeftValue, 3.5);
}

TEST(PrintOffsetDialog, WindowRunsTheTimerOnlyWhileAButtonIsHeld) {
  FrmPrintOffset window;
  window.offset().TopValue = 12;
  window.offset().LeftValue = 30.5;
  window.activate();
  auto *down = window.findChild<QToolButton *>(QStringLiteral("Move1_2"));
  emit down->pressed();
  EXPECT_TRUE(window.timer()->isActive());
  emit down->released(); // shorter than a tick: nothing moved
  EXPECT_FALSE(window.timer()->isActive());
  EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("TopEdit"))->text(), QStringLiteral("12"));
  // The ticks are called directly, so the test need not wait for the timer: two of them move 12 to
  // 13.
  emit down->pressed();
  window.tick();
  window.tick();
  emit down->released();
  EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("TopEdit"))->text(), QStringLiteral("13"));
  window.findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
  EXPECT_EQ(window.offset().TopValue, 13);
  test::grabWidget(&window, QStringLiteral("print_offset"));
}

TEST(CustomPaperWindow, Picture) {
  FrmCustomPaper window;
  test::grabWidget(&window, QStringLiteral("custom_paper"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("自定义打印机纸张设置(单位：mm)"));
}

} // namespace
} // namespace tq
