// The masked box keeps every character that comes in, by a key, an input
// method or a paste, pairs of halves (emoji) included, and shows each as one
// mask character; what it cannot keep it refuses with a word.
#include "elements/element_registry.h"
#include "elements/text/stextbox.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <functional>

namespace tq {
namespace {

// size() counts 2 for it and toUcs4() counts 1; the length and mask checks below depend on that
// difference.
const QString kFace = QStringLiteral("😀"); // one character, two halves in a QString

// A window with one masked field, ready for typing. The mask is set before the box gets the focus,
// so nothing typed is ever entered unmasked.
struct MaskedWindow {
  QWidget window;
  STextBox *field;
  MaskedWindow() {
    window.resize(260, 60);
    field = static_cast<STextBox *>(
        ElementRegistry::instance().create("TalvorQuorvex.STextBox", &window, "密码"));
    field->setStatus(1);
    field->Move(10, 10, 200, 26);
    field->setPasswordChar(QStringLiteral("*"));
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    box()->setFocus();
    QApplication::processEvents();
  }
  // Asked for at each use, so no test keeps a pointer to the box across a change of the field's
  // settings.
  QPlainTextEdit *box() const { return field->editBox(); }
  // The key code is 0 and the text alone says what was typed, which lets one press carry both
  // halves of an emoji, or just one of them.
  void key(const QString &text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(box(), &press);
  }
  // replaceFrom is relative to the caret: -1 with a length of 1 replaces the character before it.
  void commit(const QString &text, int replaceFrom = 0, int replaceLength = 0) {
    QInputMethodEvent e;
    e.setCommitString(text, replaceFrom, replaceLength);
    QApplication::sendEvent(box(), &e);
  }
  // The cursor attribute puts the caret at the end of the composed text. Each call replaces the
  // text composed before it.
  void compose(const QString &preedit) {
    QInputMethodEvent e(preedit, {{QInputMethodEvent::Cursor, int(preedit.size()), 1, {}}});
    QApplication::sendEvent(box(), &e);
  }
  // Positions count in what the box shows, one mask per character, not in the QString halves of
  // the real text.
  void caretAt(int pos) {
    QTextCursor c = box()->textCursor();
    c.setPosition(pos);
    box()->setTextCursor(c);
  }
  // Qt keeps composed text in the block's layout and not in the document, so toPlainText() would
  // not show it.
  QString preeditShown() const { return box()->textCursor().block().layout()->preeditAreaText(); }
};

void setClipboardText(const QString &text) {
  auto *data = new QMimeData;
  data->setText(text);
  QApplication::clipboard()->setMimeData(data);
}

// Each way in, from "ab" with the caret between the two letters.
TEST(MaskedTextBox, EveryWayInKeepsTheTextAndShowsOnlyMasks) {
  struct Case {
    const char *how;
    std::function<void(MaskedWindow &)> enter;
    QString text;
  };
  const QList<Case> cases{
      {"a key giving a pair of halves", [](MaskedWindow &w) { w.key(kFace); }, "a" + kFace + "b"},
      {"an input method's Chinese", [](MaskedWindow &w) { w.commit(QStringLiteral("密码")); },
       QStringLiteral("a密码b")},
      {"an input method's letters", [](MaskedWindow &w) { w.commit(QStringLiteral("xy")); },
       QStringLiteral("axyb")},
      {"an input method replacing the letter before the caret",
       [](MaskedWindow &w) { w.commit(QStringLiteral("码"), -1, 1); }, QStringLiteral("码b")},
      {"a commit over an emoji before the caret",
       [](MaskedWindow &w) {
         w.key(kFace);
         // The emoji shows as one mask, so a length of 1 covers it, though it takes two places in
         // the field's text. Both halves must go: a😀b becomes azb, with no stray half left.
         w.commit(QStringLiteral("z"), -1, 1);
       },
       QStringLiteral("azb")},
      {"a paste",
       [](MaskedWindow &w) {
         setClipboardText("p" + kFace);
         QTest::keyClick(w.box(), Qt::Key_V, Qt::ControlModifier);
       },
       "ap" + kFace + "b"},
      {"Backspace after an emoji takes it whole",
       [](MaskedWindow &w) {
         w.key(kFace);
         QTest::keyClick(w.box(), Qt::Key_Backspace);
       },
       QStringLiteral("ab")},
      {"the box's own Delete", [](MaskedWindow &w) { QTest::keyClick(w.box(), Qt::Key_Delete); },
       QStringLiteral("a")},
  };
  for (const Case &c : cases) {
    MaskedWindow w;
    QTest::keyClicks(w.box(), "ab");
    w.caretAt(1);
    c.enter(w);
    EXPECT_EQ(w.field->Text(), c.text) << c.how;
    // The masks are counted by whole characters: a😀b has a size() of 4 but must show three masks.
    EXPECT_EQ(w.box()->toPlainText(), QString(c.text.toUcs4().size(), QLatin1Char('*'))) << c.how;
  }
}

// A read-only masked box takes nothing, by any way in, as a plain one.
TEST(MaskedTextBox, AReadOnlyBoxTakesNothing) {
  MaskedWindow w;
  QTest::keyClicks(w.box(), "ab");
  // Set after typing, so the field has text that Backspace could take away.
  w.field->setProperty("ReadOnly", true);
  w.box()->setFocus();
  QTest::keyClicks(w.box(), "c");
  QTest::keyClick(w.box(), Qt::Key_Backspace);
  w.commit(QStringLiteral("密码"));
  setClipboardText(QStringLiteral("p"));
  QTest::keyClick(w.box(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(w.field->Text(), QStringLiteral("ab"));
  EXPECT_EQ(w.box()->toPlainText(), QStringLiteral("**"));
}

// What is being composed shows as masks; the commit then goes in whole.
TEST(MaskedTextBox, TextBeingComposedShowsMasked) {
  MaskedWindow w;
  QTest::keyClicks(w.box(), "pq");
  w.compose(QStringLiteral("mi"));
  EXPECT_EQ(w.preeditShown(), QStringLiteral("**"));
  // Four masks, not six: the new composition takes the place of the first.
  w.compose(QStringLiteral("mima"));
  EXPECT_EQ(w.preeditShown(), QStringLiteral("****"));
  // Composed text is not part of the value until it is committed.
  EXPECT_EQ(w.field->Text(), QStringLiteral("pq"));
  w.commit(QStringLiteral("密码"));
  EXPECT_TRUE(w.preeditShown().isEmpty());
  EXPECT_EQ(w.field->Text(), QStringLiteral("pq密码"));
  EXPECT_EQ(w.box()->toPlainText(), QStringLiteral("****"));
  // The clerk goes on typing after the commit.
  w.key(kFace);
  QTest::keyClicks(w.box(), "9");
  EXPECT_EQ(w.field->Text(), "pq密码" + kFace + "9");
}

TEST(MaskedTextBox, WhatCannotBeKeptIsRefusedWithAWord) {
  struct Case {
    const char *how;
    std::function<void(MaskedWindow &)> enter;
  };
  // Each entry would lose something if it were let in: a line break that a one-line password has
  // no place for, or a half that is no character alone.
  const QList<Case> cases{
      {"a paste of two lines",
       [](MaskedWindow &w) {
         setClipboardText(QStringLiteral("pass\nword"));
         QTest::keyClick(w.box(), Qt::Key_V, Qt::ControlModifier);
       }},
      {"half a character", [](MaskedWindow &w) { w.key(kFace.left(1)); }},
      {"a commit with a line break", [](MaskedWindow &w) { w.commit(QStringLiteral("密\n码")); }},
  };
  for (const Case &c : cases) {
    // A new script for each case, so the count of messages below belongs to this case alone.
    test::ScriptedUi ui;
    MaskedWindow w;
    QTest::keyClicks(w.box(), "ab");
    ui.answer(MsgAnswer::Ok);
    c.enter(w);
    ASSERT_EQ(ui.messages().size(), 1u) << c.how;
    EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation) << c.how;
    // Nothing of the refused text may stay, not even the part before the line break.
    EXPECT_EQ(w.field->Text(), QStringLiteral("ab")) << c.how;
    EXPECT_EQ(w.box()->toPlainText(), QStringLiteral("**")) << c.how;
  }
}

// The length limit counts the text, not its mask.
TEST(MaskedTextBox, APasteBeyondTheLengthIsRefusedWithAWord) {
  test::ScriptedUi ui;
  MaskedWindow w;
  w.field->setMaxLength(4);
  QTest::keyClicks(w.box(), "ab");
  // The limit counts QString units: "ab" and two emoji make 2 + 4 = 6, over the limit of 4,
  // although they would show as just four masks. With one emoji it is 2 + 2 = 4, which fits
  // exactly.
  setClipboardText(kFace + kFace);
  ui.answer(MsgAnswer::Ok);
  QTest::keyClick(w.box(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(w.field->Text(), QStringLiteral("ab"));
  setClipboardText(kFace);
  QTest::keyClick(w.box(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(w.field->Text(), "ab" + kFace);
}

// A paste meets the field's pattern as typing does, and the word that
// refuses it never shows what was pasted.
TEST(MaskedTextBox, APasteAgainstThePatternIsRefusedWithoutShowingIt) {
  test::ScriptedUi ui;
  MaskedWindow w;
  w.field->setProperty("DataVail", QStringLiteral("^[0-9]*$"));
  QTest::keyClicks(w.box(), "12");
  setClipboardText(QStringLiteral("secret"));
  // One answer is queued for the one refusal; the paste of digits further down is expected to go
  // in without a message.
  ui.answer(MsgAnswer::Ok);
  QTest::keyClick(w.box(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(ui.messages().size(), 1u);
  // The whole message is compared, so a wording that quotes the pasted text would fail here.
  EXPECT_EQ(ui.lastMessage().text, QStringLiteral("粘贴的内容不符合此处的要求，未放进密码框。"));
  EXPECT_EQ(w.field->Text(), QStringLiteral("12"));
  setClipboardText(QStringLiteral("34"));
  QTest::keyClick(w.box(), Qt::Key_V, Qt::ControlModifier);
  // The refused paste leaves the field usable: the digits that follow join the 12 typed before it.
  EXPECT_EQ(w.field->Text(), QStringLiteral("1234"));
}

} // namespace
} // namespace tq
