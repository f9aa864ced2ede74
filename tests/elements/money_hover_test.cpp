#include "cell_surface_input.h"
#include "elements/amount_date/check_element.h"
#include "elements/amount_date/money_element.h"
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
  QTest::mouseMove(&money, test::onSurface(money, QPoint(38, 28)));
  EXPECT_TRUE(test::waitUntil([&] { return count(events, "MouseEnter") >= 1; }));
  test::clickSurface(money, QPoint(200, 30));
  ASSERT_TRUE(money.caretBlinking());

  // The watch has looked at the pointer outside, twice, and still holds.
  QSignalSpy ticks(&money.hoverWatch(), &QTimer::timeout);
  QCursor::setPos(window.mapToGlobal(QPoint(390, 110)));
  ASSERT_TRUE(test::waitUntil([&] { return ticks.count() >= 2; }));
  EXPECT_EQ(count(events, "MouseLeave"), 0);
  EXPECT_EQ(money.hoverRingColor(), QColor(0x85, 0xE4, 0xFF));

  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(&money, &out);
  EXPECT_FALSE(money.hoverWatchRunning());
  EXPECT_EQ(QColor(money.grab().toImage().pixel(0, 0)), QColor(0xD9, 0xF8, 0xFF));
}

TEST(CellHover, NoHoverFrameWhenReadOnlyOrOutsideFillInMode) {
  SSpace space;
  space.resize(200, 30);
  space.setStatus(2); // takes input, shows no hover frame
  QTest::mouseMove(&space, test::onSurface(space, QPoint(10, 10)));
  EXPECT_FALSE(space.hoverWatchRunning());
  SCheckBox check;
  check.resize(30, 30);
  check.setStatus(1);
  check.setReadOnly(true);
  QTest::mouseMove(&check, test::onSurface(check, QPoint(10, 10)));
  EXPECT_FALSE(check.hoverWatchRunning());
}

// The clerk's pointer on an amount, through the window as Qt delivers it: a
// press on the cells takes the focus and keeps the pointer until released,
// in the cells' own coordinates even outside them; a press on the frame
// around them takes no focus and reports the element's coordinates.
TEST(CellPointer, ThePressOnTheCellsTakesTheFocusAndHoldsThePointer) {
  struct Case {
    const char *name;
    QPoint press, release; // in the window
    bool focused;
    QPoint down, up; // reported, in pixels
  } cases[] = {
      {"cells", {122, 52}, {122, 52}, true, {100, 30}, {100, 30}},
      {"cells, let go outside", {122, 52}, {10, 100}, true, {100, 30}, {-12, 78}},
      {"frame", {21, 21}, {21, 21}, false, {1, 1}, {1, 1}},
      {"frame, let go on the cells", {21, 21}, {122, 52}, false, {1, 1}, {102, 32}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    QWidget window;
    window.resize(400, 120);
    SMoney money(&window);
    money.setGeometry(20, 20, 330, 50);
    money.setStatus(1);
    QPoint down, up;
    QObject::connect(&money, &Element::ObjectEvent, [&](const QString &n, QVariantList &a) {
      const QPoint at(qRound(a.value(2).toFloat() / 15), qRound(a.value(3).toFloat() / 15));
      if (n == QLatin1String("MouseDown"))
        down = at;
      else if (n == QLatin1String("MouseUp"))
        up = at;
    });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.setFocus();
    ASSERT_FALSE(money.hasFocus());
    ASSERT_EQ(money.surfaceRect().topLeft(), QPoint(2, 2));

    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, k.press);
    EXPECT_EQ(money.hasFocus(), k.focused);
    QTest::mouseMove(window.windowHandle(), k.release);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, k.release);
    EXPECT_EQ(down, k.down);
    EXPECT_EQ(up, k.up);
  }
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
