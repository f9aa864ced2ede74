#include "elements/amount_date/check_element.h"
#include "elements/amount_date/money_element.h"
#include "elements/amount_date/money_surface.h"
#include "elements/amount_date/space_element.h"
#include "elements/property_bag.h"

#include "print_qstring.h"
#include "support/wait.h"

#include <QCursor>
#include <QFocusEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tq {
namespace {

int count(const QStringList &events, const char *name) {
  return int(events.count(QLatin1String(name)));
}

// While a cell has the caret the ring stays lit wherever the pointer is;
// leaving the element ends the edit, and the ring goes back to rest.
TEST(CellHover, TheCaretKeepsTheRingLitUntilTheFocusLeaves) {
  QStringList events;
  QWidget window;
  window.resize(400, 120);
  SMoney money(&window);
  money.setGeometry(20, 20, 330, 50);
  money.setStatus(1);
  QObject::connect(&money, &Element::ObjectEvent, [&](const QString &n, QVariantList &) { events << n; });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  QCursor::setPos(money.mapToGlobal(QPoint(40, 30)));
  QTest::mouseMove(money.drawingSurface(), QPoint(38, 28));
  EXPECT_TRUE(test::waitUntil([&] { return count(events, "MouseEnter") >= 1; }));
  QTest::mouseClick(money.drawingSurface(), Qt::LeftButton, {}, QPoint(200, 30));
  ASSERT_TRUE(money.caretBlinking());

  // The watch has looked at the pointer outside, twice, and still holds.
  QSignalSpy ticks(&money.hoverWatch(), &QTimer::timeout);
  QCursor::setPos(window.mapToGlobal(QPoint(390, 110)));
  ASSERT_TRUE(test::waitUntil([&] { return ticks.count() >= 2; }));
  EXPECT_EQ(count(events, "MouseLeave"), 0);
  EXPECT_EQ(money.hoverRingColor(), QColor(0x85, 0xE4, 0xFF));

  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(money.drawingSurface(), &out);
  EXPECT_FALSE(money.hoverWatchRunning());
  EXPECT_EQ(QColor(money.grab().toImage().pixel(0, 0)), QColor(0xD9, 0xF8, 0xFF));
}

TEST(CellHover, NoHoverFrameWhenReadOnlyOrOutsideFillInMode) {
  SSpace space;
  space.resize(200, 30);
  space.setStatus(2); // takes input, shows no hover frame
  QTest::mouseMove(space.drawingSurface(), QPoint(10, 10));
  EXPECT_FALSE(space.hoverWatchRunning());
  SCheckBox check;
  check.resize(30, 30);
  check.setStatus(1);
  check.setReadOnly(true);
  QTest::mouseMove(check.drawingSurface(), QPoint(10, 10));
  EXPECT_FALSE(check.hoverWatchRunning());
}

// Max and Min are stored under their capitalised keys; defaults are left out.
TEST(CellPersistence, PropertyBagRoundTrip) {
  SMoney money;
  money.setMaxUnit(5);
  money.setProperty("MoneySign", "$");
  money.setProperty("QuotaButton", true);
  PropertyBag bag;
  money.WriteProperties(bag);
  EXPECT_TRUE(bag.contains("Max"));
  EXPECT_FALSE(bag.contains("Min"));
  EXPECT_FALSE(bag.contains("TwoLine"));
  SMoney back;
  back.ReadProperties(bag);
  EXPECT_EQ(back.maxUnit(), 5);
  EXPECT_EQ(back.minUnit(), 11);
  EXPECT_EQ(back.MoneySign(), "$");
  EXPECT_TRUE(back.QuotaButton());

  SSpace space;
  space.setCtlStyle(SpaceIdNumber);
  space.setNumberCount(18);
  space.setProFix("零");
  PropertyBag spaceBag;
  space.WriteProperties(spaceBag);
  EXPECT_FALSE(spaceBag.contains("Max"));
  SSpace spaceBack;
  spaceBack.ReadProperties(spaceBag);
  EXPECT_EQ(spaceBack.CtlStyle(), SpaceIdNumber);
  EXPECT_EQ(spaceBack.NumberCount(), 18);
  EXPECT_EQ(spaceBack.ProFix(), "零");

  SCheckBox check;
  check.setCtlStyle("空√■");
  check.setValue("2");
  PropertyBag checkBag;
  check.WriteProperties(checkBag);
  SCheckBox checkBack;
  checkBack.ReadProperties(checkBag);
  EXPECT_EQ(checkBack.CtlStyle(), "空√■");
  EXPECT_EQ(checkBack.Value(), "2");
  EXPECT_EQ(checkBack.Text(), "■");
}

} // namespace
} // namespace tq
