#include "combo_fixture.h"

#include <QTextCursor>

#include <functional>
#include <vector>

namespace tq::test {
namespace {

// The list fixture's window with a line edit made first, which takes the
// focus as the window comes up: the list stays idle until used.
class ComboIdle : public ComboFixture {
protected:
  void SetUp() override { build(QPoint(100, 100), true); }
};

// Until the focus, the pointer or a host needs it, a list has no text box:
// a stand-in draws its text exactly as the box does.
TEST_F(ComboIdle, TheTextLooksTheSameBeforeAndAfterTheBoxIsBuilt) {
  using Setup = std::function<void(SComboBox *)>;
  const QString twoLines = QStringLiteral("一段较长的文字会折到第二行去 with words");
  const std::vector<std::pair<const char *, Setup>> cases = {
      {"short", [](SComboBox *c) { c->setValue("Item 1"); }},
      {"wrapped, bottom",
       [&](SComboBox *c) {
         c->Move(10, 10, 200, 40);
         c->setAlignVertical(1);
         c->setValue(twoLines);
       }},
      {"right, top",
       [](SComboBox *c) {
         c->setAlignHorizontal(1);
         c->setAlignVertical(0);
         c->setValue("right");
       }},
      {"centred",
       [](SComboBox *c) {
         c->setAlignHorizontal(2);
         c->setValue("centre");
       }},
      {"shrunk to one line",
       [&](SComboBox *c) {
         c->setTextStyle(1);
         c->setValue(twoLines);
       }},
      {"colours",
       [](SComboBox *c) {
         c->setBackColor(0x80FFFF);
         c->setForeColor(0x0000C0);
         c->setValue("colours");
       }},
      {"disabled",
       [](SComboBox *c) {
         c->setValue("disabled");
         c->setElementEnabled(false);
       }},
      {"prompt", [](SComboBox *c) { c->setTipText("请选择"); }},
      {"save button",
       [](SComboBox *c) {
         c->setSaveImage(1);
         c->setValue("Item 2");
       }},
  };
  for (const auto &[name, setup] : cases) {
    build(QPoint(100, 100), true);
    setup(combo);
    combo->Refresh();
    QApplication::processEvents();
    ASSERT_FALSE(combo->textBoxBuilt()) << name;
    const QImage idle = combo->grab().toImage();
    ComboTextBox *built = combo->textBox();
    QApplication::processEvents();
    EXPECT_TRUE(built->isVisible()) << name;
    EXPECT_EQ(combo->grab().toImage(), idle) << name;
  }
}

TEST_F(ComboIdle, TheBoxIsBuiltOnceWhenNeededAndKeepsWhatTheListWasGiven) {
  combo->setValue("kept");
  combo->setMaxLength(3);
  combo->setAlignHorizontal(1);
  EXPECT_EQ(combo->Text(), "kept");
  EXPECT_EQ(combo->SelText(), "");
  EXPECT_TRUE(combo->findChildren<ComboTextBox *>().isEmpty());
  ComboTextBox *built = combo->textBox();
  EXPECT_EQ(combo->findChildren<ComboTextBox *>().size(), 1);
  EXPECT_EQ(combo->textBox(), built);
  EXPECT_EQ(built->text(), "kept");
  EXPECT_EQ(built->maxLength(), 3);
  EXPECT_EQ(built->alignment(), Qt::AlignRight);
  EXPECT_EQ(built->font(), combo->font());
  EXPECT_EQ(built->objectName(), "Text1");
  // The box goes on from there: the element's members write through to it.
  combo->setValue("next");
  EXPECT_EQ(built->text(), "next");
  EXPECT_EQ(combo->Text(), "next");
}

// The Tab key, a click and the first click of a drop-down-only list reach an
// idle list as they reach a built one: the same events, focus and caret.
TEST_F(ComboIdle, TabAndClicksFindAnIdleListAsABuiltOne) {
  struct Seen {
    QStringList events;
    QStringList pointer; // with where the element reports the pointer
    int caret = -1;
    bool open = false;
    QStringList tabs;
    bool operator==(const Seen &) const = default;
  };
  auto focusName = [this] {
    QWidget *f = QApplication::focusWidget();
    return f == other                    ? QString("other")
           : f == first                  ? QString("first")
           : f && combo->isAncestorOf(f) ? QString("combo")
                                         : QString("elsewhere");
  };
  auto run = [&](bool builtFirst, int comboStyle) {
    build(QPoint(100, 100), true);
    combo->setComboStyle(comboStyle);
    fill(3);
    combo->setValue("abcdef");
    if (builtFirst)
      combo->textBox();
    QApplication::processEvents();
    EXPECT_EQ(combo->textBoxBuilt(), builtFirst);
    Seen seen;
    QObject::connect(combo, &Element::ObjectEvent, [&](const QString &name, QVariantList &args) {
      if (name.startsWith("Mouse") && args.size() >= 4)
        seen.pointer << QStringLiteral("%1 %2,%3").arg(name, args.at(2).toString(), args.at(3).toString());
    });
    // A click at the text's middle, given through the window as the pointer gives it.
    const QPoint at = combo->mapTo(host.get(), QPoint(30, 12));
    QTest::mouseMove(host->windowHandle(), QPoint(300, 70)); // away from the list first
    QApplication::processEvents();
    seen.pointer.clear();
    events.clear();
    QTest::mouseClick(host->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
    seen.events = events;
    seen.caret = combo->textBox()->textCursor().position();
    seen.open = combo->dropDownOpen();
    if (seen.open)
      QTest::keyClick(combo->textBox(), Qt::Key_Escape);
    other->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    return seen;
  };
  auto tabs = [&](bool builtFirst) {
    build(QPoint(100, 100), true);
    if (builtFirst)
      combo->textBox();
    QStringList seen;
    other->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 3; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QApplication::processEvents();
      seen << focusName();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QApplication::processEvents();
    seen << focusName();
    return seen;
  };
  for (int style : {0, 1}) {
    const Seen idle = run(false, style), built = run(true, style);
    EXPECT_EQ(idle.events, built.events) << style;
    EXPECT_EQ(idle.pointer, built.pointer) << style;
    EXPECT_EQ(idle.caret, built.caret) << style;
    EXPECT_EQ(idle.open, built.open) << style;
    EXPECT_TRUE(idle.events.contains("CtlGotFocus")) << style;
  }
  const QStringList idleTabs = tabs(false);
  EXPECT_EQ(idleTabs, (QStringList{"first", "combo", "other", "combo"}));
  EXPECT_EQ(tabs(true), idleTabs);
}

} // namespace
} // namespace tq::test
