/*
 * Exercises a drop-down list's text entry, look and stored properties in a real window, through
 * the shared fixture that records raised events by name. Typed text is at first only shown in the
 * box; it becomes the element's value when the focus leaves, while a pick from the list writes the
 * value at once. Tests clear the recorded events just before the step they judge. The fixture
 * leaves out hover, move and resize events, so tests about those connect a recorder of their own.
 */
#include "combo_fixture.h"

#include "elements/property_bag.h"
#include "platform/ui/win_color.h"
#include "support/wait.h"

#include <QWindow>

namespace tq::test {
namespace {

using ComboInput = ComboFixture;

TEST_F(ComboInput, EnteringRaisesMoveDownAndGotFocusBeforeTheBoxTakesIt) {
  QList<std::pair<QString, QPointF>> mouse;
  // Arguments 2 and 3 carry the pointer position. Focus that comes by the keyboard still reports a
  // move and a press, both at (1, 1).
  QObject::connect(combo, &Element::ObjectEvent, [&](const QString &name, QVariantList &args) {
    if (name == "MouseMove" || name == "MouseDown")
      mouse.append({name, QPointF(args.at(2).toFloat(), args.at(3).toFloat())});
  });
  bool boxHandledAtGotFocus = true;
  // Samples the flag while CtlGotFocus is being raised: it must still be false there and turn true
  // only afterwards.
  QObject::connect(combo, &SComboBox::CtlGotFocus, [&] { boxHandledAtGotFocus = combo->hasFocusFlag(); });
  combo->setValue("kept");
  events.clear();
  combo->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  ASSERT_GE(mouse.size(), 2);
  EXPECT_EQ(mouse.at(0), std::make_pair(QString("MouseMove"), QPointF(1, 1)));
  EXPECT_EQ(mouse.at(1), std::make_pair(QString("MouseDown"), QPointF(1, 1)));
  EXPECT_EQ(events.first(), "MouseDown");
  EXPECT_TRUE(events.contains("CtlGotFocus"));
  EXPECT_FALSE(boxHandledAtGotFocus);
  EXPECT_TRUE(box()->hasFocus());
  EXPECT_TRUE(combo->hasFocusFlag());
  EXPECT_EQ(box()->palette().color(QPalette::Base), QColor(Qt::white)); // FocusColor
}

// The caret stands at the end on entry, so "a" becomes "abc". A changed text adds Change and a
// second TextChanged to what leaving raises anyway.
TEST_F(ComboInput, LeavingCommitsTheTypedText) {
  combo->setValue("a");
  focusBox();
  QTest::keyClicks(box(), "bc");
  EXPECT_EQ(combo->Value(), "a"); // typing shows; leaving commits
  events.clear();
  leave();
  EXPECT_EQ(events, (QStringList{"TextChanged", "Change", "TextChanged", "CtlLostFocus"}));
  EXPECT_EQ(combo->Value(), "abc");
  EXPECT_FALSE(combo->hasFocusFlag());

  // Unchanged text: no Change.
  focusBox();
  events.clear();
  leave();
  EXPECT_EQ(events, (QStringList{"TextChanged", "CtlLostFocus"}));
  EXPECT_FALSE(events.contains("Click"));
}

TEST_F(ComboInput, TypingOpensTheListForTheHostToFilter) {
  QStringList source{"apple", "apricot", "banana"};
  // The handler filters by Text(), what is typed so far, since Value() does not change until the
  // focus leaves. "a" matches all three names and "ap" two; an empty text is contained in every
  // name, so all three return.
  QObject::connect(combo, &SComboBox::DropDownOpen, [&] {
    combo->Clear();
    for (const QString &s : source)
      if (s.contains(combo->Text()))
        combo->AddItem(s);
  });
  focusBox();
  QTest::keyClicks(box(), "a");
  EXPECT_EQ(events.count("DropDownOpen"), 1);
  EXPECT_TRUE(combo->dropDownOpen());
  EXPECT_TRUE(box()->hasFocus()); // the list does not take the keyboard
  QTest::keyClicks(box(), "p");
  EXPECT_EQ(events.count("DropDownOpen"), 2);
  EXPECT_EQ(combo->ListCount(), 2);
  // Emptying the text refills the open list.
  QTest::keyClick(box(), Qt::Key_Backspace);
  QTest::keyClick(box(), Qt::Key_Backspace);
  EXPECT_EQ(events.count("DropDownOpen"), 4);
  EXPECT_EQ(combo->ListCount(), 3);

  // A pick writes its text without opening the list again.
  combo->setListIndex(-1);
  events.clear();
  pressRow(2);
  EXPECT_EQ(combo->Value(), "banana");
  EXPECT_FALSE(events.contains("DropDownOpen"));
  EXPECT_FALSE(combo->dropDownOpen());

  // Deleting the last character while the list is closed opens nothing.
  focusBox();
  box()->setPlainText("x");
  events.clear();
  // setPlainText leaves the caret at the start, where Backspace would delete nothing and the check
  // below would prove nothing.
  box()->moveCursor(QTextCursor::End);
  QTest::keyClick(box(), Qt::Key_Backspace);
  EXPECT_FALSE(events.contains("DropDownOpen"));
}

// Choosing an index from code writes the item's text, here "two" from the second line of ItemData.
// pickGuard must be down again afterwards, and the next typed character must still raise
// DropDownOpen.
TEST_F(ComboInput, PresetChoiceStillLetsTypingFilter) {
  combo->setDataStyle(1);
  combo->setItemData("one\r\ntwo");
  combo->setListIndex(1);
  EXPECT_EQ(combo->Value(), "two");
  EXPECT_FALSE(combo->pickGuard());
  focusBox();
  events.clear();
  QTest::keyClicks(box(), "o");
  EXPECT_TRUE(events.contains("DropDownOpen"));
}

TEST_F(ComboInput, ListOnlyStyle) {
  combo->setComboStyle(1);
  fill(3);
  combo->setListIndex(1);
  focusBox();
  EXPECT_TRUE(combo->ReadOnly());
  QTest::keyClicks(box(), "zz");
  EXPECT_EQ(box()->text(), "Item 1"); // nothing can be typed
  QTest::mouseClick(box()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(combo->dropDownOpen());
  pressRow(0);
  EXPECT_EQ(combo->Value(), "Item 0");

  focusBox();
  QList<short> keys;
  QObject::connect(combo, &SComboBox::KeyDown, [&](short &code, short &) { keys << code; });
  // Delete empties the shown text although typing is refused. As with typed text, the value
  // follows only when the focus leaves.
  QTest::keyClick(box(), Qt::Key_Delete);
  EXPECT_EQ(keys, QList<short>{46});
  EXPECT_EQ(box()->text(), "");
  events.clear();
  leave();
  EXPECT_EQ(combo->Value(), "");
  EXPECT_TRUE(events.contains("Change"));
}

TEST_F(ComboInput, EnterAndKeyPressHandlers) {
  focusBox();
  QTest::keyClicks(box(), "a");
  QTest::keyClick(box(), Qt::Key_Return);
  QTest::keyClicks(box(), "b");
  EXPECT_EQ(box()->text(), "a\nb"); // TextStyle 0 keeps line breaks

  combo->setTextStyle(1);
  box()->clear();
  QList<short> typed;
  // The handler gets the character by reference, and what it leaves there is what goes in: x
  // arrives as y, and q, set to 0, is dropped. Return reaches it as 0 in this style and adds no
  // line break, so "ay" is left.
  QObject::connect(combo, &SComboBox::KeyPress, [&](short &k) {
    typed << k;
    if (k == 'x')
      k = 'y'; // a handler may put another character in place
    else if (k == 'q')
      k = 0; // or drop it
  });
  QTest::keyClicks(box(), "a");
  QTest::keyClick(box(), Qt::Key_Return);
  QTest::keyClicks(box(), "xq");
  EXPECT_EQ(box()->text(), "ay");
  EXPECT_EQ(typed, (QList<short>{'a', 0, 'x', 'q'}));
}

TEST_F(ComboInput, ShrinkToOneLine) {
  combo->setTextStyle(1);
  combo->Move(10, 10, 120, 24);
  combo->setValue("A rather long text that wraps");
  // The fixture's font is 9 points, so a size of 8.25, for example, is three steps down. Quarter
  // points are exact in binary, which lets the remainder be compared with zero.
  const double size = box()->font().pointSizeF();
  EXPECT_LT(size, 9.0);
  EXPECT_EQ(box()->lineCount(box()->font(), 1000), 1);
  // Steps of a quarter point from the base size, and no step further.
  EXPECT_DOUBLE_EQ(std::fmod(9.0 - size, 0.25), 0.0);
  // A second box of the same geometry and left margin, one step larger, must wrap. That proves the
  // size found is the largest step that fits, not merely one that does.
  QFont bigger = box()->font();
  bigger.setPointSizeF(size + 0.25);
  ComboTextBox probe;
  probe.setFont(bigger);
  probe.setGeometry(box()->geometry());
  probe.setFormatRect(box()->formatLeft(), 0);
  probe.setPlainText(box()->text());
  EXPECT_GT(probe.lineCount(probe.font(), 1000), 1);
  // A short text grows back.
  combo->setValue("ok");
  EXPECT_DOUBLE_EQ(box()->font().pointSizeF(), 9.0);
}

TEST_F(ComboInput, VerticalPlacement) {
  combo->Move(10, 10, 200, 60);
  const int h = QFontMetrics(combo->font()).height();
  // The box loses two pixels at the top and two at the bottom, which leaves 56.
  const int boxHeight = 60 - 4;
  // 0 is top, 1 bottom and 2 centre. With a text height of 15, bottom gives 41 and centre 20.5,
  // which nearbyint takes to the even 20 by default, where std::round would give 21.
  struct Case {
    int align, top;
  } cases[] = {{0, 2}, {1, boxHeight - h}, {2, int(std::nearbyint((boxHeight - h) / 2.0))}};
  for (const Case &c : cases) {
    combo->setAlignVertical(c.align);
    combo->setValue("x");
    EXPECT_EQ(box()->formatTop(), c.top) << c.align;
  }
}

TEST_F(ComboInput, Placeholder) {
  // The box holds the prompt as its text while Text() stays empty, so only the colour tells a
  // prompt from a value in the box.
  combo->setTipText("请选择");
  combo->Refresh();
  EXPECT_EQ(box()->text(), "请选择");
  EXPECT_EQ(box()->textColor(), QColor(220, 216, 213));
  EXPECT_EQ(combo->Text(), "");
  // A value written over the prompt (a group fill, a script) takes its
  // place, and a later layout keeps it in view: it shows and prints.
  combo->setValue("chosen");
  combo->Refresh();
  EXPECT_EQ(box()->text(), "chosen");
  EXPECT_NE(box()->textColor(), QColor(220, 216, 213));
  EXPECT_EQ(combo->Text(), "chosen");
  EXPECT_EQ(combo->Value(), "chosen");
  focusBox(); // the value for editing
  EXPECT_EQ(box()->text(), "chosen");
  EXPECT_NE(box()->textColor(), QColor(220, 216, 213));
}

// A form of many lists builds no save parts for those without a save setting.
TEST_F(ComboInput, SavePartsAreBuiltWhenASaveSettingFirstAsks) {
  // Counts the built parts by object name, hidden ones included. Going from setting 2 to 1 hides
  // the mark but does not delete it, so the count rises to 2.
  const auto parts = [&] {
    return combo->findChildren<QWidget *>(QStringLiteral("SavePic")).size() +
           combo->findChildren<QWidget *>(QStringLiteral("SaveImage2")).size();
  };
  combo->Refresh();
  EXPECT_EQ(parts(), 0);
  combo->setSaveImage(2);
  EXPECT_EQ(parts(), 1);
  EXPECT_TRUE(combo->saveMark()->isVisible());
  combo->setSaveImage(1);
  EXPECT_EQ(parts(), 2);
  EXPECT_FALSE(combo->saveMark()->isVisible());
  EXPECT_TRUE(combo->saveButton()->isVisible());
}

TEST_F(ComboInput, LayoutLooks) {
  combo->Refresh();
  EXPECT_EQ(combo->outerRingColor(), fromWinColor(0xFFF8D9));
  EXPECT_EQ(combo->innerBorderColor(), fromWinColor(14001492));
  // The field is 200 by 24. The strip starts at x 178, and the box, 176 wide from x 2, ends right
  // where it begins.
  EXPECT_EQ(combo->stripRect(), QRect(200 - 2 - 20, 2, 20, 20));
  EXPECT_EQ(box()->geometry(), QRect(2, 2, 200 - 20 - 4, 20));

  // With this focus colour the outer ring is absent, which an invalid colour reports; the inner
  // border stays. White is put back for the checks that follow.
  combo->setFocusColor(0xE0FFFF);
  combo->Refresh();
  EXPECT_FALSE(combo->outerRingColor().isValid());
  EXPECT_EQ(combo->innerBorderColor(), fromWinColor(14001492));
  combo->setFocusColor(0xFFFFFF);

  // The save button takes 16 pixels from the box and sits between box and strip, from x 162 to
  // 177. The mark of setting 2 lies over the strip's top right corner, so the box keeps its full
  // width. Both settings lay out at once, without a Refresh.
  combo->setSaveImage(1);
  EXPECT_EQ(box()->width(), 200 - 20 - 4 - 16);
  EXPECT_TRUE(combo->saveButton()->isVisible());
  EXPECT_EQ(combo->saveButton()->geometry().right() + 1, combo->stripRect().x());
  combo->setSaveImage(2);
  EXPECT_EQ(box()->width(), 200 - 20 - 4);
  EXPECT_FALSE(combo->saveButton()->isVisible());
  EXPECT_TRUE(combo->saveMark()->isVisible());
  EXPECT_EQ(combo->saveMark()->geometry(), QRect(combo->stripRect().x() + 13, combo->stripRect().y(), 7, 8));
  combo->setSaveImage(0);

  combo->setElementEnabled(false);
  combo->Refresh();
  EXPECT_EQ(combo->innerBorderColor(), QColor(201, 199, 186));
  // Its drop button opens nothing and keeps its look.
  QStringList raised;
  // Declared after the list it protects, so it is destroyed first and ends the connection before
  // raised goes away.
  QObject guard;
  QObject::connect(combo, &Element::ObjectEvent, &guard,
                   [&](const QString &name, QVariantList &) { raised << name; });
  pressButton();
  EXPECT_EQ(raised, QStringList{"MouseDown"});
  EXPECT_EQ(combo->buttonLook(), SComboBox::ButtonLook::Normal);
}

TEST_F(ComboInput, DesignModeShowsNoTextAndOnlyRaisesMouseEvents) {
  combo->setStatus(0);
  combo->setValue("hidden");
  combo->Refresh();
  EXPECT_FALSE(box()->isVisible());
  // The drop button shows its arrow.
  const QImage strip = combo->grab(combo->stripRect()).toImage();
  // The arrow picture is 16 pixels square, 3 from the strip's left and centred in its height. In a
  // strip 20 high this reads pixel (11, 10), the picture's middle.
  EXPECT_EQ(strip.pixelColor(3 + 8, (strip.height() - 16) / 2 + 8), QColor(0x1F, 0x3A, 0x5F));
  QStringList all;
  QObject::connect(combo, &Element::ObjectEvent, [&](const QString &name, QVariantList &) { all << name; });
  pressButton();
  QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  // pressButton only presses, hence the first MouseDown without a MouseUp; the click on the field
  // gives the other pair.
  EXPECT_EQ(all, (QStringList{"MouseDown", "MouseDown", "MouseUp"}));
  EXPECT_FALSE(combo->dropDownOpen());
}

// The drop button through the window, as Qt delivers the pointer: its press
// keeps the pointer until released, reported in the button's own coordinates
// even off it; a double click on it is no double click of the list; a
// picker's pointing hand shows over the button only.
TEST_F(ComboInput, TheDropButtonKeepsThePointerFromItsPress) {
  // Events sent to the window let Qt choose the widget and hold the pointer for it; sent to a
  // widget, they would skip that.
  QWindow *w = host->windowHandle();
  const QRect strip = combo->stripRect().translated(combo->pos());
  QPoint down, up;
  QObject guard;
  QObject::connect(combo, &Element::ObjectEvent, &guard, [&](const QString &name, QVariantList &a) {
    // Positions arrive at 15 to the pixel, so 150 is pixel 10. This runs before the name is
    // checked, and value() gives an empty variant where an event has fewer arguments, while at()
    // would assert.
    const QPoint at(qRound(a.value(2).toFloat() / 15), qRound(a.value(3).toFloat() / 15));
    if (name == QLatin1String("MouseDown"))
      down = at;
    else if (name == QLatin1String("MouseUp"))
      up = at;
  });
  QTest::mousePress(w, Qt::LeftButton, {}, strip.center());
  QTest::mouseMove(w, QPoint(5, 70));
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(5, 70));
  EXPECT_EQ(down, strip.center() - strip.topLeft());
  // The strip starts at (188, 12) in the window, so the release is reported at (-183, 58),
  // negative because it is left of the button.
  EXPECT_EQ(up, QPoint(5, 70) - strip.topLeft());

  events.clear();
  QTest::mouseDClick(w, Qt::LeftButton, {}, strip.center());
  EXPECT_FALSE(events.contains("DblClick"));
  // The point (1, 1) is outside both the strip and the text box, which starts at (2, 2), so the
  // element itself gets the double click.
  QTest::mouseDClick(w, Qt::LeftButton, {}, combo->pos() + QPoint(1, 1));
  EXPECT_TRUE(events.contains("DblClick"));

  const auto cursorAt = [&](QPoint p) {
    QTest::mouseMove(w, p);
    QWidget *under = host->childAt(p);
    // A widget without a cursor of its own shows its parent's, so the search climbs to the first
    // one that set a cursor.
    while (under && !under->testAttribute(Qt::WA_SetCursor))
      under = under->parentWidget();
    return under ? under->cursor().shape() : Qt::ArrowCursor;
  };
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  combo->setDropDownPic(picture);
  EXPECT_EQ(cursorAt(strip.center()), Qt::PointingHandCursor);
  EXPECT_EQ(cursorAt(combo->pos() + QPoint(1, 1)), Qt::ArrowCursor);
  // Coming back from the field's corner must bring the hand back, not only the first entry.
  EXPECT_EQ(cursorAt(strip.center() + QPoint(2, 0)), Qt::PointingHandCursor);
}

TEST_F(ComboInput, TinyElementOnlyRaisesResize) {
  QStringList all;
  QObject::connect(combo, &Element::ObjectEvent, [&](const QString &name, QVariantList &) { all << name; });
  combo->Move(10, 10, 3, 3);
  EXPECT_EQ(all, QStringList{"Resize"});
}

TEST_F(ComboInput, SaveButtonClick) {
  combo->setSaveImage(1);
  events.clear();
  QTest::mouseClick(combo->saveButton(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
  EXPECT_EQ(events, QStringList{"SaveClick"});
}

TEST_F(ComboInput, HoverFrameFollowsThePointerAndTheFocus) {
  QTest::mouseMove(combo, QPoint(50, 10));
  EXPECT_EQ(combo->buttonLook(), SComboBox::ButtonLook::Hot);
  // The hover watch runs on a timer: a loaded machine runs it late.
  const auto ringBecomes = [&](std::int64_t win) {
    return test::waitUntil([&] { return combo->outerRingColor() == fromWinColor(win); }, 3000);
  };
  QCursor::setPos(combo->mapToGlobal(QPoint(50, 10)));
  EXPECT_TRUE(ringBecomes(0xFFE485));
  // This point is outside the field and the cursor stays there, so the hot ring checked last can
  // come only from the focus.
  QCursor::setPos(host->mapToGlobal(QPoint(300, 70)));
  EXPECT_TRUE(ringBecomes(0xFFF8D9));
  EXPECT_EQ(combo->buttonLook(), SComboBox::ButtonLook::Normal);
  // The focus keeps the frame hot wherever the pointer is.
  focusBox();
  EXPECT_TRUE(ringBecomes(0xFFE485));
}

TEST_F(ComboInput, PropertyBagRoundTrip) {
  // A list with nothing set must write no keys at all: properties at their defaults are left out
  // of the bag.
  SComboBox fresh(host.get());
  PropertyBag empty;
  fresh.WriteProperties(empty);
  EXPECT_TRUE(empty.isEmpty()) << empty.keys().join(",").toStdString();

  combo->setValue("ABC");
  combo->setItemData("x\r\ny");
  combo->setSortMode(2);
  combo->setListIndex(3);
  combo->setComboStyle(1);
  combo->setTipText("tip");
  combo->setID_Click("9");
  QImage pic(16, 16, QImage::Format_ARGB32);
  pic.fill(Qt::green);
  combo->setDropDownPic(pic);
  PropertyBag bag;
  combo->WriteProperties(bag);
  // Going through bytes tests the stored form as well as the bag in memory.
  const PropertyBag restoredBag = PropertyBag::fromBytes(bag.toBytes());

  QWidget other;
  // Declared after its parent, so it is destroyed first; the other way round the parent would
  // delete an object on the stack.
  SComboBox restored(&other);
  // With this style items come from ItemData, so the zero ListCount below shows that reading the
  // bag does not build them.
  restored.setDataStyle(1);
  restored.ReadProperties(restoredBag);
  EXPECT_EQ(restored.Value(), "ABC");
  EXPECT_EQ(restored.Text(), ""); // the shown text is not stored
  EXPECT_EQ(restored.textBox()->text(), "tip");
  EXPECT_EQ(restored.ListIndex(), 3);
  EXPECT_EQ(restored.ListCount(), 0); // nor are the items rebuilt
  EXPECT_EQ(restored.SortMode(), 2);
  EXPECT_EQ(restored.ItemData(), "x\r\ny");
  EXPECT_EQ(restored.ComboStyle(), 1);
  EXPECT_EQ(restored.TipText(), "tip");
  EXPECT_EQ(restored.ID_Click(), "9");
  EXPECT_EQ(restored.DropDownPic().pixelColor(3, 3), QColor(Qt::green));
  // These three were not set on the saved list, so the restored one must show its defaults.
  EXPECT_EQ(restored.BorderStyle(), 1);
  EXPECT_EQ(restored.AlignVertical(), 2);
  EXPECT_TRUE(restored.AutoFilter());
}

} // namespace
} // namespace tq::test
