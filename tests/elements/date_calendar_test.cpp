// The calendar pop-up stands alone: it tells whoever holds it what was
// pressed, picked or cleared, and knows no date field.
#include "elements/amount_date/date_calendar.h"
#include "support/scripted_ui.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tq {
namespace {

TEST(DateCalendarTest, TellsItsHolderWhatThePopUpDoes) {
  test::ScriptedUi ui;
  ui.setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)));
  QWidget holder;
  DateCalendar cal(&holder);
  cal.MoveDateCap(2024, 6, 20);
  cal.show();
  QSignalSpy pressed(&cal, &DateCalendar::dayPressed), picked(&cal, &DateCalendar::picked),
      cleared(&cal, &DateCalendar::cleared), moved(&cal, &DateCalendar::mouseMovedOver);

  QTest::mousePress(cal.dayCell(3), Qt::LeftButton);
  EXPECT_EQ(pressed.count(), 1);
  EXPECT_EQ(picked.count(), 0); // pressed, not yet picked
  QTest::mouseRelease(cal.dayCell(3), Qt::LeftButton);
  ASSERT_EQ(picked.count(), 1);
  EXPECT_EQ(picked.at(0).at(0).toDate(), QDate(2024, 6, 3));
  EXPECT_EQ(cal.PickedDate(), QDate(2024, 6, 3));

  cal.todayClicked();
  ASSERT_EQ(picked.count(), 2);
  EXPECT_EQ(picked.at(1).at(0).toDate(), QDate(2024, 3, 15));

  QTest::mouseClick(cal.clearButton(), Qt::LeftButton);
  EXPECT_EQ(cleared.count(), 1);
  QTest::mouseMove(&cal, QPoint(3, 3));
  EXPECT_GE(moved.count(), 1);
  EXPECT_EQ(picked.count(), 2);
}

} // namespace
} // namespace tq
