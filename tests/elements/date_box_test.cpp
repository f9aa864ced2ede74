/*
 * Checks the date field SDateBox and its pop-up DateCalendar: text and settings, the layout pass,
 * keys, mouse, spin, focus, and the ways the calendar opens, steps, picks and closes. DateFixture
 * supplies the field, its host window and the recorded events, and fillIn brings the field out of
 * design mode with a value and a drop button style. The current time is fixed at 2024-03-15
 * 10:20:30, which is why that moment turns up wherever the field takes today. Most settings show
 * their effect after Refresh, so the tests call it before looking at the result. Timer handlers
 * such as clockTick, hoverTick and leaveTick are mostly called directly, so few tests wait for
 * real time.
 */
#include "date_fixture.h"
#include "elements/element_registry.h"
#include "platform/ui/win_color.h"
#include "support/grab.h"
#include "support/scripted_ui.h"
#include "support/wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace tq {
namespace {

TEST_F(DateFixture, NewFieldHasTheDefaultsAndIsCreatedByName) {
  EXPECT_EQ(box->Value(), QString());
  EXPECT_EQ(box->Text(), QString());
  EXPECT_EQ(box->property("DateStyle").toInt(), 2);
  EXPECT_EQ(box->property("LabelWidth").toInt(), 20);
  EXPECT_TRUE(box->property("ShowLabel").toBool());
  EXPECT_EQ(box->property("DropButtonStyle").toInt(), 1);
  EXPECT_EQ(box->property("BackStyle").toInt(), 2);
  EXPECT_EQ(box->property("BorderStyle").toInt(), 1);
  EXPECT_EQ(box->property("BorderColor").toInt(), 14001492);
  EXPECT_EQ(box->property("CtlSplit").toString(), QStringLiteral("60,60,60"));
  EXPECT_EQ(box->property("PrtChrSpace").toString(), QStringLiteral("60,60,60"));
  EXPECT_EQ(box->property("FormatStr").toString(), QStringLiteral("yyyy年MM月dd日"));
  EXPECT_EQ(box->property("DateType").toString(), QStringLiteral("＿年＿月＿日"));
  EXPECT_FALSE(box->calendar()->isVisible());
  EXPECT_FALSE(box->clockRunning());

  // The smart pointer owns the element although the host is its parent: deleting a child widget
  // takes it off its parent's list, so it is not deleted twice.
  std::unique_ptr<Element> made(ElementRegistry::instance().create(QStringLiteral("TalvorQuorvex.SDateBox"),
                                                                   host.get(), QStringLiteral("日期1_Name")));
  ASSERT_NE(qobject_cast<SDateBox *>(made.get()), nullptr);
  EXPECT_EQ(made->objectName(), QStringLiteral("日期1_Name"));

  // Stored settings: an empty set gives the defaults, a changed value comes back.
  PropertyBag bag;
  box->setPrtChrSpace(QStringLiteral("20,10,10"));
  box->setDateStyle(6);
  box->WriteProperties(bag);
  // CtlSplit still has its default and is therefore not written; the reading side has to fill it
  // in. PrtChrSpace and DateStyle were changed, so they must survive the round trip.
  EXPECT_FALSE(bag.contains(QStringLiteral("CtlSplit")));
  SDateBox other(host.get());
  other.ReadProperties(bag);
  EXPECT_EQ(other.PrtChrSpace(), QStringLiteral("20,10,10"));
  EXPECT_EQ(other.DateStyle(), 6);
}

// Assigning the same value again is not skipped: two equal assignments raise two Change events.
// The counts start from zero after fillIn.
TEST_F(DateFixture, ValueRebuildsTextAndRaisesChangeEveryTime) {
  fillIn(QString());
  box->setValue(QStringLiteral("2024-03-15"));
  box->setValue(QStringLiteral("2024-03-15"));
  EXPECT_EQ(count("Change"), 2);
  EXPECT_EQ(box->Text(), QStringLiteral("2024年03月15日"));
  // Text can be overwritten without touching Value, but the overwriting does not last: the next
  // layout pass builds Text from Value again.
  box->setText(QStringLiteral("x"));
  EXPECT_EQ(box->Text(), QStringLiteral("x"));
  box->Refresh();
  EXPECT_EQ(box->Text(), QStringLiteral("2024年03月15日"));
  EXPECT_EQ(count("Change"), 3); // the layout pass draws, and drawing raises Change

  // Style 20 writes the date by FormatStr. The input may use slashes, single digits and a time:
  // 2024/3/5 8:07:06 comes out as 2024-03-05.
  box->setDateStyle(20);
  box->setFormatStr(QStringLiteral("yyyy-MM-dd"));
  box->setValue(QStringLiteral("2024/3/5 8:07:06"));
  EXPECT_EQ(box->Text(), QStringLiteral("2024-03-05"));
  box->setDateStyle(0);
  box->setValue(QStringLiteral("no date"));
  EXPECT_EQ(box->Text(), QStringLiteral("no date")); // shown as it is stored, not as an empty field
  // Only assignments of Value redraw; other settings wait for the layout pass.
  box->setValue(QStringLiteral("2024-01-10"));
  // Style 0 writes the parts in formal Chinese numerals, so day 10 reads 零壹拾. With the labels off,
  // commas stand between the parts in place of 年, 月 and 日.
  box->setShowLabel(false);
  EXPECT_EQ(box->Text(), QStringLiteral("贰零贰肆年零壹月零壹拾日"));
  box->Refresh();
  EXPECT_EQ(box->Text(), QStringLiteral("贰零贰肆,零壹,零壹拾"));
}

// The numeral methods write their result back into the argument as well as returning it, so a
// caller's variable changes from 20 to 零贰拾. Input that is no number gives a false result and
// leaves the variable as it was.
TEST_F(DateFixture, NumeralMethodsByName) {
  box->setDateStyle(0);
  QVariant r;
  QVariant day = QStringLiteral("20");
  EXPECT_EQ(box->NumToDay(day).toString(), QStringLiteral("零贰拾"));
  EXPECT_EQ(day.toString(), QStringLiteral("零贰拾"));
  // The assertion covers just the lookup and call by name; the variant that comes back is invalid
  // even though the call succeeds.
  ASSERT_TRUE(QMetaObject::invokeMethod(box, "NumToYear", Q_RETURN_ARG(QVariant, r), Q_ARG(QString, "24")));
  EXPECT_FALSE(r.isValid());
  QString m = QStringLiteral("10");
  EXPECT_EQ(box->numToMonthInPlace(m), QStringLiteral("零壹拾"));
  EXPECT_EQ(m, QStringLiteral("零壹拾"));
  QString bad = QStringLiteral("abc");
  EXPECT_FALSE(box->numToDayInPlace(bad));
  EXPECT_EQ(bad, QStringLiteral("abc"));
}

// Until fillIn runs the field is in design mode, where the layout pass replaces the stored value
// with the current time, disables the button and refuses focus. At run time the value is kept,
// unless SystemTime is set, in which case Refresh overwrites it in the same way.
TEST_F(DateFixture, LayoutPassInDesignModeAndWithSystemTime) {
  box->setValue(QStringLiteral("2000-01-01"));
  box->resize(300, 30);
  box->Refresh();
  EXPECT_EQ(box->Value(), QStringLiteral("2024-03-15 10:20:30"));
  EXPECT_FALSE(box->dropButtonEnabled());
  EXPECT_EQ(box->surface()->focusPolicy(), Qt::NoFocus);

  fillIn(QStringLiteral("2000-01-01"));
  EXPECT_EQ(box->Value(), QStringLiteral("2000-01-01"));
  EXPECT_TRUE(box->dropButtonEnabled());
  box->setSystemTime(true);
  box->Refresh();
  EXPECT_EQ(box->Value(), QStringLiteral("2024-03-15 10:20:30"));
}

// UpdateTime takes effect at the next Refresh, not when it is set. One tick adds a second to the
// stored value and not the time of day, so 2024-12-31 23:59:59 carries over into the new year. An
// empty value stays empty.
TEST_F(DateFixture, ClockRunsAfterTheLayoutPassAndAdvancesByOneSecond) {
  fillIn(QStringLiteral("2024-12-31 23:59:59"));
  box->setUpdateTime(true);
  EXPECT_FALSE(box->clockRunning());
  box->Refresh();
  EXPECT_TRUE(box->clockRunning());
  events.clear();
  box->clockTick();
  EXPECT_EQ(box->Value(), QStringLiteral("2025-01-01 00:00:00"));
  EXPECT_EQ(count("Change"), 1);
  box->setValue(QString());
  box->clockTick();
  EXPECT_EQ(box->Value(), QString());
  box->setUpdateTime(false);
  box->Refresh();
  EXPECT_FALSE(box->clockRunning());
}

TEST_F(DateFixture, DrawsDottedSeparatorsAtTheCellEdges) {
  fillIn(QStringLiteral("2024-03-15"));
  box->setBackStyle(1);
  // Windows colours keep red in the lowest byte, so 0x0000FF is red here and would be blue in the
  // usual web order.
  box->setBorderColor(0x0000FF); // red, easy to tell from the text
  box->Refresh();
  const QImage img = surfaceImage();
  const QColor red(255, 0, 0);
  // With cells of 60 and labels of 20, one part with its label takes 80 pixels. The cells end at
  // 59, 139 and 219, and the label lines stand at 78, 158 and 238, which is 60 + 20 - 2 and then
  // 80 further each time. Rows 0 and 10 carry a dot and row 11 is a gap.
  for (int x : {59, 78, 139, 158, 219, 238}) {
    EXPECT_EQ(img.pixelColor(x, 0), red) << x;
    EXPECT_EQ(img.pixelColor(x, 10), red) << x;
    EXPECT_NE(img.pixelColor(x, 11), red) << x;
  }
  for (int x : {60, 77, 100, 240})
    EXPECT_NE(img.pixelColor(x, 10), red) << x;
  // The chosen part is highlighted only with the spin.
  fillIn(QStringLiteral("2024-03-15"), 2, 2);
  // Pixel 100 lies in the month cell, which spans 80 to 139. The highlight is therefore looked for
  // at 81, and pixel 20 in the year cell must stay plain.
  pressSurface(100);
  const QColor selected = fromWinColor(SDateBox::kSelectedBack);
  EXPECT_EQ(surfaceImage().pixelColor(81, 1), selected);
  EXPECT_NE(surfaceImage().pixelColor(20, 1), selected);
  box->setDropButtonStyle(1);
  box->Refresh();
  EXPECT_NE(surfaceImage().pixelColor(81, 1), selected);
}

// A disabled field draws its separators in the disabled colour even when BorderColor is set, and
// shows no outer ring. The key and the spin handler are driven directly here, so the handlers
// themselves must refuse the input.
TEST_F(DateFixture, DisabledFieldIsGreyAndTakesNoInput) {
  fillIn(QStringLiteral("2024-03-15"), 2, 2);
  box->setElementEnabled(false);
  box->setBorderColor(0x0000FF);
  box->Refresh();
  EXPECT_FALSE(box->outerRingColor().isValid());
  EXPECT_EQ(box->surface()->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(surfaceImage().pixelColor(59, 0), fromWinColor(SDateBox::kDisabledColor));
  QTest::keyClick(box->surface(), Qt::Key_Right);
  box->spinPressed(1);
  EXPECT_EQ(box->Value(), QStringLiteral("2024-03-15"));
}

TEST_F(DateFixture, ArrowAndClearingKeys) {
  fillIn(QStringLiteral("2024-03-01 08:00:00"));
  box->surface()->setFocus();
  events.clear();
  // Left goes back one day and keeps the time of day. 2024 is a leap year, so the day before 1
  // March is 29 February.
  QTest::keyClick(box->surface(), Qt::Key_Left);
  EXPECT_EQ(box->Value(), QStringLiteral("2024-02-29 08:00:00"));
  // The numbers of Change events are part of what is checked: two for an arrow, one for a key that
  // does nothing else here, four for Delete. A change in how often the field redraws will show up
  // in these counts.
  EXPECT_EQ(count("Change"), 2);
  QTest::keyClick(box->surface(), Qt::Key_Right);
  EXPECT_EQ(box->Value(), QStringLiteral("2024-03-01 08:00:00"));

  events.clear();
  QTest::keyClick(box->surface(), Qt::Key_A);
  EXPECT_EQ(count("Change"), 1);
  EXPECT_EQ(count("KeyDown"), 0); // keys of the drawing area are the field's own

  events.clear();
  QTest::keyClick(box->surface(), Qt::Key_Delete);
  EXPECT_EQ(box->Value(), QString());
  EXPECT_EQ(count("Change"), 4);
  box->setValue(QStringLiteral("2024-03-01"));
  QTest::keyClick(box->surface(), Qt::Key_Backspace);
  EXPECT_EQ(box->Value(), QString());

  // An arrow on no date takes today with the current time.
  box->setValue(QStringLiteral("garbage"));
  QTest::keyClick(box->surface(), Qt::Key_Right);
  // The arrow only fills in the current moment and does not step as well; otherwise Right would
  // give the 16th.
  EXPECT_EQ(box->Value(), QStringLiteral("2024-03-15 10:20:30"));

  box->setReadOnly(true);
  QTest::keyClick(box->surface(), Qt::Key_Right);
  EXPECT_EQ(box->Value(), QStringLiteral("2024-03-15 10:20:30"));
}

// A press that hits a part selects it and raises no MouseDown, while a press elsewhere raises one
// and selects nothing. With the default widths 60 to 79 is the year's label, 80 to 139 the month
// and 160 to 219 the day, so 70, 100 and 170 give no part, the month and the day.
TEST_F(DateFixture, PressChoosesAPartForTheSpin) {
  fillIn(QStringLiteral("2024-12-15 10:00:00"), 2, 2);
  pressSurface(70);
  EXPECT_EQ(box->activePart(), QString());
  EXPECT_EQ(mouseDowns.size(), 1);
  pressSurface(100);
  EXPECT_EQ(box->activePart(), QStringLiteral("m"));
  EXPECT_EQ(mouseDowns.size(), 1); // a hit raises no MouseDown
  EXPECT_GE(count("Change"), 1);
  // The first button steps up. The month wraps inside its year: December goes to January 2024, not
  // 2025, and a step down returns to December 2024.
  QTest::mouseClick(box->spin()->findChildren<QToolButton *>().at(0), Qt::LeftButton);
  EXPECT_EQ(box->Value(), QStringLiteral("2024-01-15 10:00:00"));
  box->spinPressed(-1);
  EXPECT_EQ(box->Value(), QStringLiteral("2024-12-15 10:00:00"));
  pressSurface(170);
  box->spinPressed(-1);
  EXPECT_EQ(box->Value(), QStringLiteral("2024-12-14 10:00:00"));

  // Month and day styles: the first cell is the month.
  box->setDateStyle(4);
  pressSurface(10);
  EXPECT_EQ(box->activePart(), QStringLiteral("m"));
  // The custom style: the fifth character of "yyyy-MM-dd" is a hit that keeps the part.
  box->setDateStyle(20);
  box->setFormatStr(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  box->setLabelWidth(0);
  const QFontMetrics fm(box->font());
  // Adds up the widths of the characters in "2024-", so x - 1 falls on the last pixel of the
  // hyphen. The part stays m because m was chosen before; a press at 1 then lands on the year and
  // changes it.
  int x = 0;
  for (const QChar c : QStringLiteral("2024-"))
    x += fm.horizontalAdvance(c);
  mouseDowns.clear();
  pressSurface(x - 1);
  EXPECT_EQ(box->activePart(), QStringLiteral("m"));
  EXPECT_EQ(mouseDowns.size(), 0);
  pressSurface(1);
  EXPECT_EQ(box->activePart(), QStringLiteral("yyyy"));
}

// Fields of other splits lay their cells out each by its own, whichever
// was read last.
TEST_F(DateFixture, EachFieldLaysItsCellsOutByItsOwnSplit) {
  // Owned by the host window, as are the other fields the tests create with a parent, so it needs
  // no delete.
  auto *narrow = new SDateBox(host.get());
  narrow->setCtlSplit(QStringLiteral("20,20,20"));
  for (SDateBox *b : {box, narrow}) {
    b->setStatus(1);
    b->setDropButtonStyle(2);
    b->setValue(QStringLiteral("2024-12-15"));
    b->resize(300, 30);
    b->Refresh();
  }
  narrow->move(10, 50);
  host->show();
  const auto partAt = [](SDateBox *b, int x) {
    QTest::mouseClick(b, Qt::LeftButton, {}, b->surfaceRect().topLeft() + QPoint(x, 5));
    return b->activePart();
  };
  // The two fields take turns twice so that layout data left over from one would show in the
  // other. Pixel 100 is in the month cell when cells are 60 wide, but with cells of 20 the month
  // starts at 40 and the same pixel belongs to the day.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(partAt(box, 100), QStringLiteral("m")) << round;
    EXPECT_EQ(partAt(narrow, 100), QStringLiteral("d")) << round;
  }
  // The new widths must count for the next press without a Refresh in between; pixel 50 was in the
  // year cell and is now in the month cell.
  box->setCtlSplit(QStringLiteral("20,20,20"));
  EXPECT_EQ(partAt(box, 50), QStringLiteral("m"));
}

TEST_F(DateFixture, SpinStartsFromNowAndStepsTheYearFirst) {
  fillIn(QString(), 2, 2);
  // With no value and no part chosen, the spin starts from the current moment, chooses the year
  // and steps it at once, so the result is 2025 and not 2024.
  box->spinPressed(1);
  EXPECT_EQ(box->activePart(), QStringLiteral("yyyy"));
  EXPECT_EQ(box->Value(), QStringLiteral("2025-03-15 10:20:30"));
  // Adding a year to 29 February gives 28 February when the new year has no such day. At year 9999
  // a step up is ignored, and the value does not wrap or become empty.
  box->setValue(QStringLiteral("2024-02-29 23:00:00"));
  box->spinPressed(1);
  EXPECT_EQ(box->Value(), QStringLiteral("2025-02-28 23:00:00"));
  box->setValue(QStringLiteral("9999-05-01 00:00:00"));
  box->spinPressed(1);
  EXPECT_EQ(box->Value(), QStringLiteral("9999-05-01 00:00:00"));

  // Read-only: nothing changes, mouse events still come.
  box->setReadOnly(true);
  pressSurface(100);
  box->spinPressed(1);
  EXPECT_EQ(box->activePart(), QStringLiteral("yyyy"));
  EXPECT_EQ(box->Value(), QStringLiteral("9999-05-01 00:00:00"));
  EXPECT_EQ(mouseDowns.size(), 1);
}

TEST_F(DateFixture, FocusRaisesAMoveFirstAndKeepsTheFrameLit) {
  fillIn(QStringLiteral("2024-03-15"));
  QApplication::setActiveWindow(host.get());
  // The focus has to be away first, or setFocus would change nothing and raise no events. The
  // records are cleared after this so that index 0 is the first event of the focus change.
  box->surface()->clearFocus();
  events.clear();
  mouseMoves.clear();
  box->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(box->surface()->hasFocus());
  ASSERT_GE(events.size(), 2);
  EXPECT_EQ(events.at(0), QStringLiteral("MouseMove"));
  // This move does not come from the pointer: button 1 and position 1,1 are fixed values, not
  // pixels times 15.
  EXPECT_EQ(mouseMoves.at(0), (QVariantList{short(1), short(0), 1.0f, 1.0f}));
  EXPECT_EQ(events.at(1), QStringLiteral("CtlGotFocus"));
  EXPECT_TRUE(box->hasFocusFlag());
  EXPECT_TRUE(box->hoverTimerRunning());
  // The position given is far outside the field, so the ring can stay lit here just because the
  // field has the focus. After the focus is lost, the same tick puts the ring back to rest and
  // stops the timer.
  box->hoverTick(QPoint(-100, -100));
  EXPECT_EQ(box->outerRingColor(), fromWinColor(Element::kHoverRingColor));

  box->surface()->clearFocus();
  EXPECT_EQ(count("CtlLostFocus"), 1);
  EXPECT_FALSE(box->hasFocusFlag());
  box->hoverTick(QPoint(-100, -100));
  EXPECT_EQ(box->outerRingColor(), fromWinColor(Element::kRestRingColor));
  EXPECT_FALSE(box->hoverTimerRunning());
}

TEST_F(DateFixture, HoverWatchEndsWhenTheFieldTakesNoInput) {
  fillIn(QStringLiteral("2024-03-15"));
  QTest::mouseMove(box->surface(), QPoint(20, 5));
  QMouseEvent move(QEvent::MouseMove, QPointF(20, 5), box->surface()->mapToGlobal(QPointF(20, 5)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  // The handler is called with a hand-made move, so the start of the timer does not depend on
  // whether the platform delivered the pointer move above.
  box->surfaceMoved(&move);
  ASSERT_TRUE(box->hoverTimerRunning());
  const QPoint inside = box->mapToGlobal(QPoint(20, 10));
  box->hoverTick(inside);
  EXPECT_TRUE(box->hoverTimerRunning());
  EXPECT_EQ(box->outerRingColor(), fromWinColor(Element::kHoverRingColor));
  // The pointer is still inside, so it is the read-only state and not a leaving pointer that ends
  // the watch at the next tick.
  box->setReadOnly(true);
  box->hoverTick(inside);
  EXPECT_FALSE(box->hoverTimerRunning());
}

TEST_F(DateFixture, CalendarGridOfTheShownMonth) {
  fillIn(QStringLiteral("2024-06-20 09:00:00"));
  box->OpenDate();
  DateCalendar *cal = box->calendar();
  ASSERT_TRUE(cal->isVisible());
  EXPECT_TRUE(box->leaveWatchRunning());
  EXPECT_EQ(cal->yearCaption()->text(), QStringLiteral("2024年"));
  EXPECT_EQ(cal->monthCaption()->text(), QStringLiteral("06月"));
  EXPECT_EQ(cal->markedDay(), 20);
  // June 2024 starts on a Saturday.
  EXPECT_EQ(cal->dayCell(1)->pos(), QPoint(DateCalendar::px(3000), DateCalendar::px(810)));
  // The columns start with Sunday and are 480 units wide: Saturday is the seventh, at 120 + 6 *
  // 480 = 3000. Day 2 wraps to the first column, one row of 280 lower, at 810 + 280 = 1090.
  EXPECT_EQ(cal->dayCell(2)->pos(), QPoint(DateCalendar::px(120), DateCalendar::px(1090)));
  EXPECT_FALSE(cal->dayCell(31)->isEnabled());
  EXPECT_FALSE(cal->todayMark()->isVisible());
  EXPECT_EQ(cal->todayCaption()->text(), QStringLiteral("今天:2024-03-15"));
  // The pop-up opens at the field's bottom-left corner.
  EXPECT_EQ(cal->pos(), box->mapToGlobal(QPoint(0, box->height())));

  // Day 0 shows a month without marking a day, so markedDay is 0 afterwards.
  box->MoveDateCap(2024, 4, 0);
  EXPECT_FALSE(cal->dayCell(31)->isEnabled());
  EXPECT_TRUE(cal->dayCell(30)->isEnabled());
  // "30" is drawn in the weekday colour (a dark blue), the disabled "31"
  // greyed: none of its pixels is blue.
  const auto inWeekdayColour = [](QWidget *cell) {
    const QImage shot = cell->grab().toImage();
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        // Adds one for a pixel whose blue exceeds both red and green by more than 40. Greys have
        // nearly equal channels and do not count.
        n += c.blue() - std::max(c.red(), c.green()) > 40;
      }
    return n;
  };
  EXPECT_GT(inWeekdayColour(cal->dayCell(30)), 0);
  EXPECT_EQ(inWeekdayColour(cal->dayCell(31)), 0);
  test::grabWidget(cal, "calendar_april");
  EXPECT_EQ(cal->markedDay(), 0);
  EXPECT_EQ(box->MoveDateCap(2024, 3, 5), QDate(2024, 3, 5));
  EXPECT_TRUE(cal->todayMark()->isVisible());
  EXPECT_EQ(cal->todayMark()->pos(),
            cal->dayCell(15)->pos() - QPoint(DateCalendar::px(5), DateCalendar::px(5)));
  // With day 0 there is no date to return, and the result is 1899-12-30, the zero of OLE
  // Automation dates. Callers must not take it for a chosen day.
  EXPECT_EQ(box->MoveDateCap(2024, 3, 0), QDate(1899, 12, 30));
}

TEST_F(DateFixture, CalendarStepsByMonthOrYearAndMarksThePickedDay) {
  fillIn(QStringLiteral("2024-01-10"));
  box->OpenDate();
  DateCalendar *cal = box->calendar();
  // Going back from January has to change the year too. The mark belongs to the stored date, so it
  // is gone in December 2023 and returns with January 2024.
  QTest::mouseClick(cal->previousButton(), Qt::LeftButton);
  EXPECT_EQ(cal->yearCaption()->text(), QStringLiteral("2023年"));
  EXPECT_EQ(cal->monthCaption()->text(), QStringLiteral("12月"));
  EXPECT_EQ(cal->markedDay(), 0);
  QTest::mouseClick(cal->nextButton(), Qt::LeftButton);
  EXPECT_EQ(cal->monthCaption()->text(), QStringLiteral("01月"));
  EXPECT_EQ(cal->markedDay(), 10); // back on the picked month
  // Clicking the year caption makes the step buttons move by whole years with the month kept;
  // clicking the month caption returns to months.
  QTest::mouseClick(cal->yearCaption(), Qt::LeftButton);
  EXPECT_TRUE(cal->yearMode());
  QTest::mouseClick(cal->previousButton(), Qt::LeftButton);
  EXPECT_EQ(cal->yearCaption()->text(), QStringLiteral("2023年"));
  EXPECT_EQ(cal->monthCaption()->text(), QStringLiteral("01月"));
  // The double-click event has to count as a press, so that together with the release it steps one
  // year, from 2023 to 2024. If it were ignored, every second click of a fast series would be
  // lost.
  QTest::mouseDClick(cal->nextButton(), Qt::LeftButton);
  QTest::mouseRelease(cal->nextButton(), Qt::LeftButton);
  EXPECT_EQ(cal->yearCaption()->text(), QStringLiteral("2024年")); // the double click's second press
  QTest::mouseClick(cal->monthCaption(), Qt::LeftButton);
  EXPECT_FALSE(cal->yearMode());
  // Year 1 is the lower limit: stepping back from its January stays in year 1. Browsing has not
  // touched the field's value, as the last check shows.
  box->MoveDateCap(1, 1, 0);
  QTest::mouseClick(cal->previousButton(), Qt::LeftButton);
  EXPECT_EQ(cal->yearCaption()->text(), QStringLiteral("1年"));
  EXPECT_EQ(box->Value(), QStringLiteral("2024-01-10"));
}

// Escape closes the pop-up wherever the focus is, keeps the value, and goes
// no further; once the pop-up is closed the key passes on as usual.
TEST_F(DateFixture, EscapeClosesTheCalendarAndKeepsTheValue) {
  fillIn(QStringLiteral("2024-01-10"));
  auto *other = new QWidget(host.get());
  other->setFocusPolicy(Qt::StrongFocus);
  int passed = 0;
  // Counts the Escape presses that get as far as the other widget and lets them through by
  // returning false.
  struct Counter : QObject {
    int *n;
    explicit Counter(int *n) : n(n) {}
    bool eventFilter(QObject *, QEvent *e) override {
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
        ++*n;
      return false;
    }
  } counter(&passed);
  other->installEventFilter(&counter);
  for (QWidget *target : {static_cast<QWidget *>(box), other}) {
    box->OpenDate();
    DateCalendar *cal = box->calendar();
    ASSERT_TRUE(cal->isVisible());
    // Leaves the calendar on another month with a day held down, so that Escape has something to
    // discard. The value must come through unchanged.
    QTest::mouseClick(cal->previousButton(), Qt::LeftButton);
    QTest::mousePress(cal->dayCell(3), Qt::LeftButton); // a day pressed, not yet picked
    QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_FALSE(cal->isVisible()) << target->metaObject()->className();
    EXPECT_FALSE(box->leaveWatchRunning());
    EXPECT_EQ(box->Value(), QStringLiteral("2024-01-10"));
  }
  EXPECT_EQ(passed, 0);
  QTest::keyClick(other, Qt::Key_Escape);
  EXPECT_EQ(passed, 1);
}

TEST_F(DateFixture, HeldStepButtonRepeatsEvery150ms) {
  fillIn(QStringLiteral("2024-01-10"));
  box->OpenDate();
  DateCalendar *cal = box->calendar();
  QTest::mousePress(cal->nextButton(), Qt::LeftButton);
  EXPECT_EQ(cal->repeatTimer().interval(), 150);
  EXPECT_TRUE(cal->repeatTimer().isActive());
  QElapsedTimer held;
  held.start();
  // The calendar opens on January, so the shown month minus 1 is the number of steps taken. The
  // press itself does not step; the timer does.
  ASSERT_TRUE(test::waitUntil([&] { return cal->shownMonth() - 1 >= 4; }));
  // Four repeats never come sooner than four intervals (a coarse timer may
  // fire up to 5 % early).
  EXPECT_GE(held.elapsed(), 4 * 150 * 95 / 100);
  // Another repeat may fire between this reading and the release, which adds a step of its own.
  // That is why the final count may be one or two above this number.
  const int repeated = cal->shownMonth() - 1;
  QTest::mouseRelease(cal->nextButton(), Qt::LeftButton);
  EXPECT_FALSE(cal->repeatTimer().isActive());
  // Released over the button, it steps once more, as a click does.
  const int steps = cal->shownMonth() - 1;
  EXPECT_GE(steps, repeated + 1);
  EXPECT_LE(steps, repeated + 2);
}

TEST_F(DateFixture, PickingTodayAndClearing) {
  fillIn(QStringLiteral("2024-06-20 09:00:00"));
  box->OpenDate();
  DateCalendar *cal = box->calendar();
  // A press on a day does not pick it; the release does. Until then Value keeps the old date,
  // although one Change has already been raised.
  QTest::mousePress(cal->dayCell(3), Qt::LeftButton);
  EXPECT_EQ(count("Change"), 1);
  EXPECT_EQ(box->Value(), QStringLiteral("2024-06-20 09:00:00"));
  QTest::mouseMove(cal->dayCell(3));
  // A move with no button held, sent straight to the cell, makes the caption at the bottom
  // describe that day. 3 June 2024 is a Monday.
  QMouseEvent over(QEvent::MouseMove, QPointF(2, 2), QPointF(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(cal->dayCell(3), &over);
  EXPECT_EQ(cal->todayCaption()->text(), QStringLiteral("2024年-06月-3 星期一"));
  QTest::mouseRelease(cal->dayCell(3), Qt::LeftButton);
  // The date comes from the picked cell but the time from the clock, so the old 09:00:00 is
  // replaced by 10:20:30.
  EXPECT_EQ(box->Value(), QStringLiteral("2024-06-03 10:20:30"));
  EXPECT_FALSE(cal->isVisible());
  EXPECT_FALSE(box->leaveWatchRunning());
  EXPECT_EQ(box->Text(), QStringLiteral("2024年06月03日"));

  box->OpenDate();
  EXPECT_EQ(cal->markedDay(), 3);
  QTest::mouseClick(cal->todayCaption(), Qt::LeftButton);
  EXPECT_EQ(box->Value(), QStringLiteral("2024-03-15 10:20:30"));
  EXPECT_FALSE(cal->isVisible());

  box->OpenDate();
  events.clear();
  QTest::mouseClick(cal->clearButton(), Qt::LeftButton);
  EXPECT_EQ(box->Value(), QString());
  EXPECT_FALSE(cal->isVisible());
  EXPECT_EQ(count("Change"), 2);
  // No date: the calendar opens on today's month with today marked.
  box->OpenDate();
  EXPECT_EQ(cal->monthCaption()->text(), QStringLiteral("03月"));
  EXPECT_EQ(cal->markedDay(), 15);
  EXPECT_TRUE(cal->todayMark()->isVisible());
}

TEST_F(DateFixture, DropButtonOpensAndClosesTheCalendar) {
  fillIn(QStringLiteral("2024-06-20"));
  clickDropButton();
  EXPECT_TRUE(box->calendar()->isVisible());
  // The press on the button also lies outside the pop-up. If that closed the calendar first, the
  // click would open it again, so the second click is checked to leave it closed.
  clickDropButton();
  EXPECT_FALSE(box->calendar()->isVisible());
  box->setReadOnly(true);
  clickDropButton();
  EXPECT_FALSE(box->calendar()->isVisible());
  // Without a button a press on the field opens it, and MouseDown still comes.
  fillIn(QStringLiteral("2024-06-20"), 2, 0);
  box->setReadOnly(false);
  pressSurface(20);
  EXPECT_TRUE(box->calendar()->isVisible());
  EXPECT_EQ(mouseDowns.size(), 1);
}

// A form of many date fields builds no calendar pop-up until one opens;
// keys, Escape and clearing work the same before it exists.
TEST_F(DateFixture, TheCalendarIsBuiltTheFirstTimeItOpens) {
  fillIn(QStringLiteral("2024-06-20"));
  // Counts the child objects because calendar() gives a usable pop-up even on a new field, so
  // asking it would not show whether one had been built.
  const auto calendars = [&] { return box->findChildren<DateCalendar *>().size(); };
  EXPECT_EQ(calendars(), 0);
  QTest::keyClick(box->surface(), Qt::Key_Right);
  // Compares just the date, the first ten characters, as the time of day does not matter here.
  EXPECT_EQ(box->Value().left(10), QStringLiteral("2024-06-21"));
  QTest::keyClick(box->surface(), Qt::Key_Escape);
  QTest::keyClick(box->surface(), Qt::Key_Delete);
  EXPECT_EQ(box->Value(), QString());
  EXPECT_EQ(calendars(), 0);
  clickDropButton();
  EXPECT_EQ(calendars(), 1);
  EXPECT_TRUE(box->calendar()->isVisible());
  clickDropButton();
  clickDropButton();
  EXPECT_EQ(calendars(), 1); // built once
  EXPECT_TRUE(box->calendar()->isVisible());
}

// Likewise the up-down spin: built when a field first shows it, hidden again
// when the field changes to another button.
TEST_F(DateFixture, TheSpinIsBuiltTheFirstTimeItShows) {
  // Finds the spin by its object name, so the test sees whether it exists without making the field
  // build it. Changing the button style hides the spin but keeps the object.
  const auto spins = [&] { return box->findChildren<QWidget *>(QStringLiteral("UpDown1")); };
  fillIn(QStringLiteral("2024-06-20"), 2, 1);
  EXPECT_TRUE(spins().isEmpty());
  box->setDropButtonStyle(2);
  box->Refresh();
  ASSERT_EQ(spins().size(), 1);
  EXPECT_TRUE(spins().at(0)->isVisible());
  EXPECT_EQ(spins().at(0)->findChildren<QToolButton *>().size(), 2);
  box->setDropButtonStyle(0);
  box->Refresh();
  EXPECT_FALSE(spins().at(0)->isVisible());
  EXPECT_FALSE(box->dropButtonShown());
}

TEST_F(DateFixture, PressOutsideClosesTheCalendar) {
  fillIn(QStringLiteral("2024-06-20"));
  QWidget elsewhere;
  // Covers the screen from (500,400) to (599,499), so the point (590,490) used below is outside
  // both the field and the pop-up.
  elsewhere.setGeometry(500, 400, 100, 100);
  elsewhere.show();
  box->OpenDate();
  DateCalendar *cal = box->calendar();
  // Presses on the field and on the pop-up keep it; a right press anywhere too.
  QTest::mousePress(cal->dayCell(5), Qt::LeftButton);
  QTest::mouseRelease(cal, Qt::LeftButton, {}, QPoint(3, 3));
  box->OpenDate();
  QTest::mousePress(cal, Qt::LeftButton, {}, QPoint(100, 10));
  QTest::mouseRelease(cal, Qt::LeftButton, {}, QPoint(100, 10));
  EXPECT_TRUE(cal->isVisible());
  QTest::mousePress(&elsewhere, Qt::RightButton);
  QTest::mouseRelease(&elsewhere, Qt::RightButton);
  EXPECT_TRUE(cal->isVisible());
  QTest::mousePress(&elsewhere, Qt::LeftButton);
  QTest::mouseRelease(&elsewhere, Qt::LeftButton);
  EXPECT_FALSE(cal->isVisible());
  EXPECT_FALSE(box->leaveWatchRunning());
  // The timer's own check, with the button state as read from the system.
  box->OpenDate();
  // The same outside position is tried with the button up and then down: resting the pointer
  // elsewhere keeps the calendar open, and a press there closes it.
  box->leaveTick(QPoint(590, 490), false);
  EXPECT_TRUE(cal->isVisible());
  box->leaveTick(QPoint(590, 490), true);
  EXPECT_FALSE(cal->isVisible());
}

TEST_F(DateFixture, CalendarNearTheScreenEdgesOpensAboveOrMovesLeft) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Leaves too little room below and to the right of the field for the calendar. It then ends at
  // the field's top edge, and its right side stops 36 pixels short of the screen's right edge.
  host->move(screen.right() - 150, screen.bottom() - 80);
  fillIn(QStringLiteral("2024-06-20"));
  box->resize(100, 30);
  box->OpenDate();
  DateCalendar *cal = box->calendar();
  EXPECT_TRUE(box->openedAbove());
  EXPECT_EQ(cal->y() + cal->height(), box->mapToGlobal(QPoint(0, 0)).y());
  EXPECT_EQ(cal->x() + cal->width(), screen.left() + screen.width() - 36);
  // A press on the pop-up, wherever it went, keeps it open.
  box->leaveTick(cal->mapToGlobal(QPoint(5, 100)), true);
  EXPECT_TRUE(cal->isVisible());
}

TEST_F(DateFixture, Pictures) {
  host->resize(330, 300);
  QPalette paper = host->palette();
  paper.setColor(QPalette::Window, QColor(0xf4, 0xf0, 0xe6));
  host->setPalette(paper);
  host->setAutoFillBackground(true);
  // One row of the picture. The split gives a width for each part shown: three for a date, six for
  // style 5 with its time, and none for style 20, which is laid out by its format.
  struct Look {
    int style;
    int button;
    const char *split;
    const char *value;
  } looks[] = {
      {0, 1, "80,40,50", "2024-01-10"}, {6, 1, "70,40,60", "2024-03-21"},
      {2, 2, "60,60,60", "2024-03-15"}, {5, 0, "40,30,30,30,30,30", "2024-03-05 08:07:06"},
      {20, 2, "", "2024-03-15"},
  };
  QList<SDateBox *> boxes;
  int y = 10;
  for (const Look &l : looks) {
    auto *b = new SDateBox(host.get());
    b->setStatus(1);
    b->setDateStyle(l.style);
    b->setDropButtonStyle(l.button);
    b->setCtlSplit(QString::fromLatin1(l.split));
    b->setLabelWidth(l.style == 20 ? 1 : 20);
    b->setValue(QString::fromLatin1(l.value));
    b->setGeometry(10, y, 310, 28);
    // Fields are 28 high with a gap of 8, so the five rows start at 10, 46, 82, 118 and 154, and
    // the fixture's own field follows at 190.
    y += 36;
    boxes << b;
  }
  box->setGeometry(10, y, 310, 28); // design mode
  host->show();
  boxes[2]->surface()->setFocus();
  // Chooses a part in both fields with a spin, so that the picture shows the highlight in fixed
  // cells and in the custom format.
  for (const auto &[b, x] : {std::pair{boxes[2], 100}, std::pair{boxes[4], 50}})
    QTest::mousePress(b, Qt::LeftButton, {}, b->surfaceRect().topLeft() + QPoint(x, 5));
  EXPECT_EQ(boxes[4]->activePart(), QStringLiteral("m"));
  boxes[2]->hoverTick(QPoint(-1, -1));
  test::grabWidget(host.get(), QStringLiteral("date_fields"));
  boxes[0]->OpenDate();
  test::grabWidget(boxes[0]->calendar(), QStringLiteral("date_calendar"));
  boxes[0]->calendar()->hide();
  boxes[2]->OpenDate(); // the current month, with today's mark
  test::grabWidget(boxes[2]->calendar(), QStringLiteral("date_calendar_today"));
  boxes[2]->calendar()->hide();
  // A chosen weekend day is drawn in a red that reads on the chosen blue;
  // the other weekend days keep their pale red.
  boxes[2]->setValue(QStringLiteral("2024-03-16"));
  boxes[2]->OpenDate();
  DateCalendar *cal = boxes[2]->calendar();
  // 16 March 2024 is a Saturday and the 17th a Sunday, so the pair compares a chosen weekend day
  // with one that is not chosen.
  EXPECT_EQ(cal->markedDay(), 16);
  EXPECT_EQ(cal->dayCell(16)->palette().color(QPalette::WindowText), QColor(0xC0, 0, 0));
  EXPECT_EQ(cal->dayCell(17)->palette().color(QPalette::WindowText), QColor(0xFF, 0x80, 0x80));
  test::grabWidget(cal, QStringLiteral("date_calendar_weekend_chosen"));
  cal->hide();
}

} // namespace
} // namespace tq
