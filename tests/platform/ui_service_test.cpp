#include "platform/ui/ui_service.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace tq {
namespace {

TEST(ScriptedUi, RecordsMessagesAndAnswersInOrder) {
  test::ScriptedUi ui;
  // Boxes with only an OK button take an answer from the queue too, so three calls need three
  // answers; the Yes in the middle is what makes ask return true.
  ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Yes).answer(MsgAnswer::Ok);
  ui::warn(QStringLiteral("只能转化百亿以下的金额！"));
  EXPECT_TRUE(ui::ask(QStringLiteral("确定删除\"A\"吗？"), QStringLiteral("删除")));
  ui::info(QStringLiteral("保存成功！"));

  const auto msgs = ui.messages();
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_EQ(msgs[0].text, QStringLiteral("只能转化百亿以下的金额！"));
  EXPECT_EQ(msgs[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(msgs[0].buttons, MsgButtons::Ok);
  EXPECT_EQ(msgs[1].icon, MsgIcon::Question);
  EXPECT_EQ(msgs[1].buttons, MsgButtons::YesNo);
  EXPECT_EQ(msgs[1].title, QStringLiteral("删除"));
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("保存成功！"));
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Information);
}

TEST(ScriptedUi, OtherDialogsAndTheClock) {
  test::ScriptedUi ui;
  // Giving up is not reported alike everywhere: input and font dialogs return nullopt, while the
  // save dialog returns an empty string.
  ui.answerInput(QStringLiteral("secret")).answerInput(std::nullopt);
  ui.answerOpenFile(QStringLiteral("/tmp/a.P17")).answerSaveFile(QString());
  ui.answerColor(QColor(1, 2, 3)).answerFont(std::nullopt);
  UiService &s = UiService::instance();
  EXPECT_EQ(s.inputBox(QStringLiteral("输入导出密码："), QStringLiteral("导出密码"), {}, true),
            QStringLiteral("secret"));
  EXPECT_EQ(s.inputBox(QStringLiteral("名称"), {}, QStringLiteral("x"), false), std::nullopt);
  EXPECT_EQ(s.openFileName(QStringLiteral("打开"), QStringLiteral("账套文件(*.P17)|*.P17")),
            QStringLiteral("/tmp/a.P17"));
  EXPECT_EQ(s.saveFileName(QStringLiteral("保存"), QStringLiteral("*.xls|*.xls")), QString());
  EXPECT_EQ(s.chooseColor(Qt::white), QColor(1, 2, 3));
  EXPECT_EQ(s.chooseFont(QFont()), std::nullopt);

  // Dialogs of every kind share one list in call order: entries 0 and 1 are the input boxes, entry
  // 2 the open dialog.
  ASSERT_EQ(ui.shown().size(), 6u);
  EXPECT_TRUE(ui.shown()[0].masked);
  EXPECT_EQ(ui.shown()[0].title, QStringLiteral("导出密码"));
  EXPECT_EQ(ui.shown()[1].defaultText, QStringLiteral("x"));
  EXPECT_EQ(ui.shown()[2].filter, QStringLiteral("账套文件(*.P17)|*.P17"));

  ui.setToday(QDate(2017, 3, 31));
  EXPECT_EQ(ui::today(), QDate(2017, 3, 31));
  EXPECT_EQ(ui::now(), QDateTime(QDate(2017, 3, 31), QTime(0, 0)));

  // Arguments travel as a list, so one holding a space and a semicolon must arrive as a single
  // argument, not split as a shell would.
  EXPECT_TRUE(s.startProgram(QStringLiteral("gnome-calculator"), {QStringLiteral("a b;rm -rf")}));
  ASSERT_EQ(ui.startedPrograms().size(), 1u);
  EXPECT_EQ(ui.startedPrograms()[0].args, QStringList{QStringLiteral("a b;rm -rf")});
}

TEST(ScriptedUi, UnansweredAndMismatchedDialogsFailTheTest) {
  // The macro passes only if its block raises exactly one non-fatal failure containing the given
  // text.
  EXPECT_NONFATAL_FAILURE(
      {
        test::ScriptedUi ui;
        ui::warn(QStringLiteral("没有答案"));
      },
      "no scripted answer for the message box \"没有答案\"");
  // An input answer meets a message box. allowUnusedAnswers keeps anything still queued from
  // raising a second failure at the end of the block, which the macro would not accept.
  EXPECT_NONFATAL_FAILURE(
      {
        test::ScriptedUi ui;
        ui.answerInput(QStringLiteral("x"));
        ui::warn(QStringLiteral("错"));
        ui.allowUnusedAnswers();
      },
      "not for the message box");
  // The failure comes when ui is destroyed, so its scope has to close inside the macro's block.
  EXPECT_NONFATAL_FAILURE(
      {
        test::ScriptedUi ui;
        ui.answer(MsgAnswer::Ok);
      },
      "left unused");
}

TEST(ScriptedUi, InstallsAndRestores) {
  UiService &real = UiService::instance();
  {
    test::ScriptedUi outer;
    {
      test::ScriptedUi inner;
      EXPECT_EQ(&UiService::instance(), &inner);
    }
    EXPECT_EQ(&UiService::instance(), &outer);
  }
  EXPECT_EQ(&UiService::instance(), &real);
}

TEST(UiService, DocumentsAreLocalFilesOrWebAddresses) {
  // A drive letter must not be read as a scheme, and schemes match in any case. A file address
  // naming a host and a web address without one are both refused.
  struct Case {
    const char *text;
    bool ok;
  } cases[] = {
      {"/opt/tq/帮助.chm", true},
      {"帮助.chm", true},
      {"C:\\tq\\帮助.chm", true},
      {"file:///tmp/a.pdf", true},
      {"http://www.example.com/", true},
      {"HTTPS://www.example.com/a?b=1", true},
      {"", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/x", false},
      {"smb://host/share", false},
      {"mailto:a@b.c", false},
      {"file://remotehost/share/x", false},
      {"http://", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(isOpenableDocument(QString::fromUtf8(c.text)), c.ok) << c.text;

  test::ScriptedUi ui;
  EXPECT_FALSE(UiService::instance().openDocument(QStringLiteral("javascript:alert(1)")));
  EXPECT_TRUE(UiService::instance().openDocument(QStringLiteral("https://www.example.com/")));
  // The refused document is recorded as well, hence two entries for one success.
  EXPECT_EQ(ui.openedDocuments().size(), 2);
}

TEST(UiService, SystemFilterFormToQt) {
  // Label and pattern alternate between bars. Each extension is listed in both cases, the given
  // one first, the pattern in the label is replaced, and *.* becomes a bare *.
  EXPECT_EQ(toQtFileFilter(QStringLiteral("账套文件(*.P17)|*.P17")),
            QStringLiteral("账套文件 (*.P17 *.p17)"));
  EXPECT_EQ(toQtFileFilter(QStringLiteral("图片|*.jpg;*.BMP|所有文件(*.*)|*.*")),
            QStringLiteral("图片 (*.jpg *.JPG *.BMP *.bmp);;所有文件 (*)"));
}

// Every save dialog adds the extension of its filter's first entry whenever
// the chosen name does not end in it, a name with another dot in it too.
TEST(UiService, SavedFilesEndInTheirFiltersExtension) {
  test::TempFolder folder;
  const QString t17 = QStringLiteral("Quorvex2017模板文件(*.T17)|*.T17");
  const QString xls = QStringLiteral("Excel 97-2003 file (*.xls)|*.xls");
  // The .5 in HM2.5 is not the filter's extension, so .T17 is added; hm.t17 already matches
  // regardless of case. A bare T17 has no dot and still gets .xls, while *.* adds nothing.
  struct Case {
    QString filter, chosen, saved;
  } cases[] = {
      {t17, QStringLiteral("HM2.5"), QStringLiteral("HM2.5.T17")},
      {t17, QStringLiteral("HM.T17"), QStringLiteral("HM.T17")},
      {t17, QStringLiteral("hm.t17"), QStringLiteral("hm.t17")},
      {t17, QStringLiteral("HM.T17.bak"), QStringLiteral("HM.T17.bak.T17")},
      {xls, QStringLiteral("records"), QStringLiteral("records.xls")},
      {xls, QStringLiteral("T17"), QStringLiteral("T17.xls")},
      {QStringLiteral("所有文件(*.*)|*.*"), QStringLiteral("records"), QStringLiteral("records")},
  };
  test::ScriptedUi ui;
  for (const Case &c : cases) {
    ui.answerSaveFile(folder.file(c.chosen));
    EXPECT_EQ(UiService::instance().saveFilePath(QStringLiteral("保存"), c.filter, c.chosen),
              folder.file(c.saved))
        << c.chosen.toStdString();
  }
  ui.answerSaveFile(QString());
  EXPECT_EQ(UiService::instance().saveFilePath(QStringLiteral("保存"), xls), QString());
  // None of the completed names exists in the folder, so no question about replacing a file may
  // appear.
  EXPECT_TRUE(ui.messages().empty());
}

// The dialog asked about the name typed, not about the completed one: a file
// there under that name is replaced only on Yes; No opens the dialog again.
TEST(UiService, ACompletedNameThatIsTakenIsReplacedOnlyOnYes) {
  test::TempFolder folder;
  const QString taken = folder.write(QStringLiteral("records.xls"), QByteArrayLiteral("kept"));
  const QString xls = QStringLiteral("Excel 97-2003 file (*.xls)|*.xls");
  test::ScriptedUi ui;
  // Each round takes a path and then a reply: No leads to the second round, Yes ends it.
  ui.answerSaveFile(folder.file(QStringLiteral("records"))).answer(MsgAnswer::No);
  ui.answerSaveFile(folder.file(QStringLiteral("records"))).answer(MsgAnswer::Yes);
  EXPECT_EQ(UiService::instance().saveFilePath(QStringLiteral("保存"), xls, QStringLiteral("x")), taken);
  const auto shown = ui.shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[1].kind, test::ScriptedUi::Kind::Message);
  EXPECT_TRUE(shown[1].text.contains(QStringLiteral("records.xls")));
  EXPECT_EQ(shown[1].buttons, MsgButtons::YesNo);
  EXPECT_EQ(shown[2].initialPath, taken); // opened again on the completed name
  // Giving up in the reopened dialog ends the loop with an empty path.
  ui.answerSaveFile(folder.file(QStringLiteral("records"))).answer(MsgAnswer::No).answerSaveFile(QString());
  EXPECT_EQ(UiService::instance().saveFilePath(QStringLiteral("保存"), xls), QString());
}

} // namespace
} // namespace tq
