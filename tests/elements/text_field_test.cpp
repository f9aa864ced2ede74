#include "elements/element_registry.h"
#include "elements/text/stextbox.h"
#include "support/grab.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tq {
namespace {

// A window holding a text field in fill-in mode and a second widget to move
// the focus to.
struct FieldWindow {
  QWidget window;
  STextBox *field;
  QLineEdit *other;
  FieldWindow() {
    window.resize(260, 90);
    field = static_cast<STextBox *>(
        ElementRegistry::instance().create("TalvorQuorvex.STextBox", &window, "金额"));
    field->setStatus(1);
    field->Move(10, 10, 200, 26);
    other = new QLineEdit(&window);
    other->setGeometry(10, 50, 200, 24);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus(); // the field starts idle
    QApplication::processEvents();
  }
};

TEST(STextBox, AmountKeystrokeFilter) {
  STextBox box;
  box.setFormatType(1);
  struct Case {
    const char *text;
    int selStart, selLength;
    char typed;
    bool accepted;
  } cases[] = {
      {"", 0, 0, '-', false},     {"", 0, 0, '5', true},     {"5", 1, 0, '.', true},
      {"5.", 2, 0, '2', true},    {"5.2", 3, 0, '3', true},  {"5.23", 4, 0, '4', false},
      {"5", 0, 0, '-', true},     {"5.23", 2, 2, '9', true}, // typing over the decimals
      {"5.23", 0, 4, '-', false}, {"5.23", 0, 4, '7', true}, {"12", 2, 0, 'a', false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(box.acceptsKey(QChar(c.typed), c.text, c.selStart, c.selLength), c.accepted)
        << c.text << " + " << c.typed;
  // Backspace always passes under a pattern.
  EXPECT_TRUE(box.acceptsKey(QChar(8), "5.23", 4, 0));
}

TEST(STextBox, PatternsByFormatType) {
  STextBox box;
  box.setFormatType(11);
  box.setNumDecimal(0);
  EXPECT_FALSE(box.acceptsKey('.', "12", 2, 0));
  // A negative count kept by an older template is no decimals, still a filter.
  box.setNumDecimal(-5);
  EXPECT_EQ(box.keystrokePattern(), QStringLiteral("^[-]?\\d+$"));
  EXPECT_FALSE(box.acceptsKey('a', "12", 2, 0));
  EXPECT_TRUE(box.acceptsKey('5', "12", 2, 0));
  box.setNumDecimal(3);
  EXPECT_TRUE(box.acceptsKey('9', "1.23", 4, 0));
  box.setFormatType(0);
  EXPECT_TRUE(box.acceptsKey('x', "abc", 3, 0)); // no DataVail: no filter
  box.setDataVail("^\\d{0,6}$");
  EXPECT_FALSE(box.acceptsKey('7', "123456", 6, 0));
  EXPECT_TRUE(box.acceptsKey(QChar(8), "123456", 6, 0));
  box.setDataVail("([unclosed");
  EXPECT_TRUE(box.acceptsKey('z', "", 0, 0)); // a broken pattern filters nothing
  EXPECT_FALSE(box.bTest("abc", "([unclosed"));
  box.setTextStyle(1);
  EXPECT_FALSE(box.acceptsKey(QChar(13), "", 0, 0)); // Enter swallowed when fitting
}

TEST(STextBox, TypingIsFilteredInTheBox) {
  FieldWindow w;
  w.field->setFormatType(1);
  w.field->editBox()->setFocus();
  QTest::keyClicks(w.field->editBox(), "-5.239x");
  EXPECT_EQ(w.field->Text(), "5.23");
  w.field->editBox()->selectAll();
  QTest::keyClicks(w.field->editBox(), "8");
  EXPECT_EQ(w.field->Text(), "8");
}

TEST(STextBox, PunctuationWithoutAKeyCodeIsTyped) {
  // Keys such as < & ( % have no key code of their own; they are typed all
  // the same, and only a KeyDown handler that clears the code swallows a key.
  FieldWindow w;
  w.field->setFormatType(0);
  w.field->editBox()->setFocus();
  QTest::keyClicks(w.field->editBox(), "a<b>&(1%)!");
  EXPECT_EQ(w.field->Text(), "a<b>&(1%)!");
}

TEST(STextBox, FocusShowsRawValueAndLeavingFormats) {
  FieldWindow w;
  w.field->setFormatType(1);
  w.field->setValue("1005.3");
  EXPECT_EQ(w.field->Text(), QString::fromUtf8("壹仟零伍元叁角整"));
  test::grabWidget(&w.window, "stextbox_idle");

  QStringList events;
  QObject::connect(w.field, &Element::ObjectEvent, [&](const QString &n, QVariantList &) { events << n; });
  w.field->editBox()->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(w.field->Text(), "1005.3");
  EXPECT_TRUE(w.field->isEditing());
  EXPECT_EQ(w.field->editBox()->textCursor().position(), 6);
  EXPECT_TRUE(events.contains("CtlGotFocus"));
  test::grabWidget(&w.window, "stextbox_focused");

  QTest::keyClicks(w.field->editBox(), "5");
  w.other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(w.field->Value(), "1005.35");
  EXPECT_EQ(w.field->Text(), QString::fromUtf8("壹仟零伍元叁角伍分"));
  EXPECT_FALSE(w.field->isEditing());
  ASSERT_TRUE(events.contains("CtlLostFocus"));
  // Change comes from the formatting, before the focus-loss event.
  EXPECT_LT(events.lastIndexOf("Change"), events.lastIndexOf("CtlLostFocus"));
}

// What the clerk types is checked when the focus leaves, and stays checked
// until it is mended; a value the clerk did not type (a stored text, a
// script's) shows as it stands, with no word.
TEST(STextBox, OnlyTypedValuesAreRefused) {
  test::ScriptedUi ui;
  FieldWindow w;
  w.field->setFormatType(1);
  w.field->setValue("12.5元");
  EXPECT_EQ(ui.messageTexts(), QStringList());
  EXPECT_EQ(w.field->Text(), QString::fromUtf8("12.5元"));
  for (int pass = 0; pass < 2; ++pass) { // passing through asks nothing
    w.field->editBox()->setFocus();
    QApplication::processEvents();
    w.other->setFocus();
    QApplication::processEvents();
  }
  EXPECT_EQ(ui.messageTexts(), QStringList());
  EXPECT_EQ(w.field->Value(), QString::fromUtf8("12.5元"));

  w.field->setValue(QString());
  w.field->editBox()->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(w.field->editBox(), "12345678901");
  ui.answer(MsgAnswer::Ok).answer(MsgAnswer::Ok);
  w.other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(ui.messageTexts(), QStringList{QString::fromUtf8("只能转化百亿以下的金额！")});
  EXPECT_EQ(ui.lastMessage().icon, MsgIcon::Exclamation);
  EXPECT_TRUE(w.field->editBox()->hasFocus());
  EXPECT_EQ(w.field->Value(), "12345678901");
  // Left again unmended, it is told again.
  w.other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(ui.messageTexts().size(), 2);
  EXPECT_TRUE(w.field->editBox()->hasFocus());
}

// A number field checks a paste as it checks typing: a number as it is
// written goes in in the form typing gives it, anything else is refused
// with a word and the box keeps what it held.
TEST(STextBox, PasteMeetsTheTypingPattern) {
  struct Case {
    int formatType;
    const char *pasted;
    const char *inBox; // after the paste; nullptr: refused
    const char *shown; // after leaving
  } cases[] = {
      {1, "-1,005.30", "-1005.30", "负壹仟零伍元叁角整"},
      {1, "－12.5", "-12.5", "负壹拾贰元伍角整"},
      {1, "１２３", "123", "壹佰贰拾叁元整"},
      {1, "1005.3", "1005.3", "壹仟零伍元叁角整"},
      {1, "12a.345", nullptr, ""},
      {1, "12.345", nullptr, ""},
      {1, "一二三", nullptr, ""},
      {11, "a\nb", nullptr, ""},
      {11, " 1,234.5 ", "1234.5", "1,234.50"},
      {0, "a\nb", "a\nb", "a\nb"}, // a text field takes any text
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pasted);
    test::ScriptedUi ui;
    if (!c.inBox)
      ui.answer(MsgAnswer::Ok);
    FieldWindow w;
    w.field->setFormatType(c.formatType);
    auto *data = new QMimeData;
    data->setText(QString::fromUtf8(c.pasted));
    QGuiApplication::clipboard()->setMimeData(data);
    w.field->editBox()->setFocus();
    QApplication::processEvents();
    QTest::keyClick(w.field->editBox(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.field->Text(), QString::fromUtf8(c.inBox ? c.inBox : ""));
    EXPECT_EQ(ui.messageTexts().join(u'|'),
              c.inBox ? QString() : STextBox::pasteRefusedText(QString::fromUtf8(c.pasted)));
    QTest::keyClick(w.field->editBox(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(w.field->Text(), QString::fromUtf8(c.shown));
  }
}

TEST(STextBox, MaxLengthFromFormatStr) {
  STextBox box;
  box.setFormatStr("-9999999999.99");
  EXPECT_EQ(box.MaxLength(), 14);
  STextBox amount;
  amount.setFormatType(1);
  amount.setFormatStr("-9999999999.99");
  EXPECT_EQ(amount.MaxLength(), 0);
}

TEST(STextBox, PlaceholderShowsUntilFocused) {
  FieldWindow w;
  w.field->setTipText(QString::fromUtf8("请输入"));
  w.field->setValue("");
  w.field->Refresh();
  EXPECT_EQ(w.field->editBox()->toPlainText(), QString::fromUtf8("请输入"));
  EXPECT_EQ(w.field->editBox()->palette().color(QPalette::Text), QColor(220, 216, 213));
  EXPECT_EQ(w.field->Text(), "");
  w.field->setValue("12");
  w.field->editBox()->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(w.field->Text(), "12");
  EXPECT_NE(w.field->editBox()->palette().color(QPalette::Text), QColor(220, 216, 213));
}

// An empty prompted field shows its prompt whenever it lacks the focus: left
// empty, or emptied while the focus is in it (a new bill after a save).
TEST(STextBox, PromptComesBackWhenTheFocusLeavesAnEmptyField) {
  FieldWindow w;
  w.field->setTipText(QString::fromUtf8("请输入"));
  w.field->setValue("");
  w.field->Refresh();
  const auto prompted = [&] {
    return w.field->editBox()->toPlainText() == QString::fromUtf8("请输入") &&
           w.field->editBox()->palette().color(QPalette::Text) == QColor(220, 216, 213) &&
           w.field->Text().isEmpty();
  };
  ASSERT_TRUE(prompted());
  for (int pass = 0; pass < 2; ++pass) {
    w.field->editBox()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w.field->editBox()->toPlainText(), "");
    w.other->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(prompted()) << pass;
  }
  w.field->editBox()->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(w.field->editBox(), "12");
  w.field->setValue(""); // emptied while edited
  w.other->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(prompted());
  EXPECT_EQ(w.field->Value(), "");
  // A value typed keeps its place.
  w.field->editBox()->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(w.field->editBox(), "7");
  w.other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(w.field->Text(), "7");
}

// A value given before a layout (a stored record loaded, a preset) stays in
// view in the normal colour; the prompt stands in for an empty field only.
TEST(STextBox, PlaceholderNeverHidesAValue) {
  FieldWindow w;
  w.field->setTipText(QString::fromUtf8("请输入"));
  w.field->setValue("12");
  w.field->Refresh();
  w.field->Move(10, 10, 210, 30);
  EXPECT_EQ(w.field->editBox()->toPlainText(), "12");
  EXPECT_EQ(w.field->Text(), "12");
  EXPECT_NE(w.field->editBox()->palette().color(QPalette::Text), QColor(220, 216, 213));
}

TEST(STextBox, VerticalPlacementCentresTheLine) {
  FieldWindow w;
  w.field->Move(10, 10, 200, 40);
  w.field->setValue("x");
  const int boxH = w.field->editBox()->height();
  const int h = QFontMetrics(w.field->editBox()->font()).height();
  EXPECT_EQ(w.field->formattingTop(), int(std::lround((boxH - h) / 2.0)));
  w.field->setAlignVertical(1);
  w.field->Refresh();
  EXPECT_EQ(w.field->formattingTop(), boxH - h);
}

TEST(STextBox, ShrinksFontToOneLineAndGrowsBack) {
  FieldWindow w;
  QFont f = w.field->Font();
  f.setPointSizeF(9);
  w.field->setElementFont(f);
  w.field->setTextStyle(1);
  w.field->Move(10, 10, 80, 26);
  w.field->setValue(QString(40, 'W'));
  EXPECT_LT(w.field->editBox()->font().pointSizeF(), 9.0);
  w.field->setValue("W");
  EXPECT_DOUBLE_EQ(w.field->editBox()->font().pointSizeF(), 9.0);
}

TEST(STextBox, SpinStepsNumericValues) {
  FieldWindow w;
  w.field->setFormatType(11);
  w.field->setSpinButton(true);
  w.field->setValue("9");
  w.field->Refresh();
  auto *up = w.field->findChildren<QToolButton *>().value(0);
  ASSERT_NE(up, nullptr);
  up->click();
  EXPECT_EQ(w.field->Value(), "10");
  EXPECT_EQ(w.field->Text(), "10"); // shown raw after a step
}

// Most fields have neither spin buttons nor a save button: those parts are
// built when first shown, and hidden again like the others.
TEST(STextBox, SpinAndSaveButtonsAreBuiltWhenFirstShown) {
  FieldWindow w;
  EXPECT_TRUE(w.field->findChildren<QToolButton *>().isEmpty());
  EXPECT_TRUE(w.field->findChildren<QLabel *>().isEmpty());
  const auto shown = [&](auto *part) { return part && part->isVisible(); };
  w.field->setSpinButton(true);
  w.field->setSaveImage(2);
  w.field->Refresh();
  ASSERT_EQ(w.field->findChildren<QToolButton *>().size(), 2);
  ASSERT_EQ(w.field->findChildren<QLabel *>().size(), 1);
  for (QToolButton *b : w.field->findChildren<QToolButton *>())
    EXPECT_TRUE(shown(b));
  EXPECT_TRUE(shown(w.field->findChildren<QLabel *>().at(0)));
  EXPECT_LT(w.field->editBox()->width(), 200 - 10); // room left for the spin
  w.field->setSpinButton(false);
  w.field->setSaveImage(0);
  w.field->Refresh();
  for (QToolButton *b : w.field->findChildren<QToolButton *>())
    EXPECT_FALSE(shown(b));
  EXPECT_FALSE(shown(w.field->findChildren<QLabel *>().at(0)));
}

// A field out of sight (a continuous run's, a form being built) takes many
// values: its text reads at once, and the box is filled and placed when it
// shows, as if the value had come while it showed.
TEST(STextBox, AFieldOutOfSightIsFilledWhenItShows) {
  struct Case {
    int textStyle;
    int alignVertical;
    QString value;
  };
  const Case cases[] = {{0, 2, QStringLiteral("一行")},
                        {0, 1, QStringLiteral("第一行\n第二行")},
                        {1, 2, QString(40, QLatin1Char('W'))},
                        {2, 2, QString(60, QLatin1Char('W'))}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value.toStdString());
    QWidget seen, unseen;
    STextBox *fields[2];
    for (QWidget *host : {&seen, &unseen}) {
      host->resize(300, 100);
      auto *f =
          static_cast<STextBox *>(ElementRegistry::instance().create("TalvorQuorvex.STextBox", host, "甲"));
      f->setStatus(1);
      f->setTextStyle(c.textStyle);
      f->setAlignVertical(c.alignVertical);
      f->Move(10, 10, 90, 40);
      fields[host == &unseen] = f;
    }
    seen.show();
    for (STextBox *f : fields) {
      f->setValue(QStringLiteral("先前"));
      f->setValue(c.value);
    }
    EXPECT_EQ(fields[1]->Text(), c.value); // what printing and scripts read
    const auto *box = fields[1]->findChild<TextBoxEdit *>();
    EXPECT_TRUE(!box || box->toPlainText().isEmpty()); // not filled yet
    unseen.show();
    EXPECT_EQ(fields[1]->Text(), c.value);
    EXPECT_EQ(fields[1]->editBox()->toPlainText(), c.value);
    EXPECT_EQ(fields[1]->formattingTop(), fields[0]->formattingTop());
    EXPECT_EQ(fields[1]->editBox()->font(), fields[0]->editBox()->font());
    EXPECT_EQ(fields[1]->editBox()->wordWrapMode(), fields[0]->editBox()->wordWrapMode());
  }
}

TEST(STextBox, HoverWatchStopsWhenNoInputPossible) {
  FieldWindow w;
  QTest::mouseMove(w.field->editBox()->viewport(), QPoint(5, 5));
  EXPECT_TRUE(w.field->hoverWatchRunning());
  w.field->setReadOnlyProp(true);
  EXPECT_FALSE(w.field->hoverWatchRunning());
  QTest::mouseMove(w.field->editBox()->viewport(), QPoint(6, 6));
  EXPECT_FALSE(w.field->hoverWatchRunning());
}

TEST(STextBox, PasswordCharMasksAndKeepsText) {
  FieldWindow w;
  w.field->setPasswordChar("*");
  w.field->editBox()->setFocus();
  QTest::keyClicks(w.field->editBox(), "ab1");
  EXPECT_EQ(w.field->editBox()->toPlainText(), "***");
  EXPECT_EQ(w.field->Text(), "ab1");
  QTest::keyClick(w.field->editBox(), Qt::Key_Backspace);
  EXPECT_EQ(w.field->Text(), "ab");
}

// Every printable character goes in, also the ones typed with Shift, which
// have no key code of their own; a password can hold them too.
TEST(STextBox, PunctuationTypedWithShiftGoesIn) {
  const QString typed = QStringLiteral("A&b(1)!<x>@#$%^*_+{}|:\"?~");
  for (const QString &mask : {QString(), QStringLiteral("*")}) {
    FieldWindow w;
    w.field->setPasswordChar(mask);
    w.field->editBox()->setFocus();
    QTest::keyClicks(w.field->editBox(), typed);
    EXPECT_EQ(w.field->Text(), typed) << "mask " << mask.toStdString();
  }
}

// Clicks on the field's own parts while the text is edited: the border, the
// save button and the spin control must not take the typed text away.
TEST(STextBox, EditGoesOnAfterClicksOnOwnParts) {
  enum class Part { Border, SaveButton, Spin };
  for (Part part : {Part::Border, Part::SaveButton, Part::Spin}) {
    SCOPED_TRACE(int(part));
    FieldWindow w;
    w.field->setFormatType(11);
    w.field->setNumDecimal(0);
    w.field->setValue("7");
    if (part == Part::SaveButton)
      w.field->setSaveImage(1);
    if (part == Part::Spin)
      w.field->setSpinButton(true);
    w.field->Refresh();
    QStringList events;
    QObject::connect(w.field, &Element::ObjectEvent, [&](const QString &n, QVariantList &) { events << n; });
    w.field->editBox()->setFocus();
    QApplication::processEvents();
    w.field->editBox()->selectAll();
    QTest::keyClicks(w.field->editBox(), "42");
    ASSERT_EQ(w.field->Text(), "42");
    events.clear();
    switch (part) {
    case Part::Border:
      QTest::mouseClick(w.field, Qt::LeftButton, {}, QPoint(1, 13));
      EXPECT_EQ(w.field->Text(), "42");
      EXPECT_EQ(w.field->Value(), "7");
      EXPECT_TRUE(events.contains("Click"));
      break;
    case Part::SaveButton: {
      QWidget *save = nullptr;
      for (QLabel *l : w.field->findChildren<QLabel *>())
        if (l->isVisible())
          save = l;
      ASSERT_NE(save, nullptr);
      QTest::mouseClick(save, Qt::LeftButton, {}, QPoint(8, 8));
      EXPECT_EQ(w.field->Value(), "42");
      EXPECT_TRUE(events.contains("SaveClick"));
      break;
    }
    case Part::Spin: {
      auto *up = w.field->findChildren<QToolButton *>().value(0);
      ASSERT_NE(up, nullptr);
      QTest::mouseClick(up, Qt::LeftButton, {}, QPoint(3, 3));
      EXPECT_EQ(w.field->Text(), "43"); // stepped from the typed text
      break;
    }
    }
    EXPECT_TRUE(w.field->isEditing());
    EXPECT_EQ(QApplication::focusWidget(), w.field->editBox());
    EXPECT_FALSE(events.contains("CtlGotFocus")); // no second entry
  }
}

TEST(STextBox, ShiftTabCommitsAndLeaves) {
  FieldWindow w;
  w.field->editBox()->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(w.field->editBox(), "abc");
  QTest::keyClick(w.field->editBox(), Qt::Key_Backtab, Qt::ShiftModifier);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), w.other);
  EXPECT_EQ(w.field->Value(), "abc");
  EXPECT_FALSE(w.field->isEditing());
}

TEST(STextBox, ADisabledFieldTakesNoTabStop) {
  FieldWindow w;
  auto *after = new QLineEdit(&w.window); // the Tab order: field, other, after
  after->setGeometry(10, 60, 200, 24);
  after->show();
  const auto tabFrom = [](QWidget *from) {
    from->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QTest::keyClick(from, Qt::Key_Tab);
    QApplication::processEvents();
    return QApplication::focusWidget();
  };
  const auto inField = [&](QWidget *f) { return f == w.field || w.field->isAncestorOf(f); };
  w.field->setProperty("Enabled", false);
  EXPECT_EQ(tabFrom(after), w.other);
  w.field->setProperty("Enabled", true);
  EXPECT_TRUE(inField(tabFrom(after)));
  w.field->setProperty("Enabled", false); // its box is built now
  EXPECT_EQ(tabFrom(after), w.other);

  // Disabled, then taken out of the Tab order by its host (the element and
  // its parts made click-only, as a bill does): enabled again, it stays out.
  FieldWindow v;
  auto *last = new QLineEdit(&v.window);
  last->show();
  v.field->setProperty("Enabled", false);
  v.field->setProperty("TabStop", false);
  for (QWidget *part : v.field->findChildren<QWidget *>())
    if (part->focusPolicy() & Qt::TabFocus)
      part->setFocusPolicy(Qt::ClickFocus);
  v.field->setProperty("Enabled", true);
  EXPECT_EQ(tabFrom(last), v.other);
}

TEST(STextBox, ReadOnlyByNameLocksTheBox) {
  FieldWindow w;
  w.field->setValue("old");
  ASSERT_TRUE(w.field->setProperty("ReadOnly", true));
  EXPECT_TRUE(w.field->ReadOnly());
  EXPECT_TRUE(w.field->editBox()->isReadOnly());
  w.field->editBox()->setFocus();
  QTest::keyClicks(w.field->editBox(), "xyz");
  EXPECT_EQ(w.field->Text(), "old");
  w.other->setFocus();
  EXPECT_EQ(w.field->Value(), "old");
}

TEST(STextBox, TopAlignmentKeepsTheBorderInset) {
  FieldWindow w;
  w.field->Move(10, 10, 200, 40);
  w.field->setAlignVertical(0);
  w.field->setValue(QString::fromUtf8("顶端 top"));
  EXPECT_EQ(w.field->formattingTop(), 2);
  test::grabWidget(&w.window, "stextbox_top_aligned");
  w.field->setBorderStyle(0);
  w.field->Refresh();
  EXPECT_EQ(w.field->formattingTop(), 0);
}

TEST(STextBox, PasswordCharRaisesNoChange) {
  FieldWindow w;
  w.field->setText("secret");
  int changes = 0;
  QObject::connect(w.field, &Element::ObjectEvent,
                   [&](const QString &n, QVariantList &) { changes += n == QLatin1String("Change"); });
  w.field->setPasswordChar("*");
  EXPECT_EQ(w.field->editBox()->toPlainText(), "******");
  w.field->setPasswordChar("");
  EXPECT_EQ(w.field->editBox()->toPlainText(), "secret");
  EXPECT_EQ(changes, 0);
}

} // namespace
} // namespace tq
