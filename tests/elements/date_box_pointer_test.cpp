#include "date_fixture.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tq {
namespace {

// Presses on the drawing area reach the field at the area's own
// coordinates, those on the frame at the field's.
TEST_F(DateFixture, MouseEventsOnTheDrawingAreaComeAtItsCoordinates) {
  for (const int border : {1, 0}) {
    fillIn(QStringLiteral("2024-06-20"));
    box->setBorderStyle(border);
    box->Refresh();
    const QPoint origin = box->surfaceRect().topLeft();
    EXPECT_EQ(origin, border ? QPoint(2, 2) : QPoint(0, 0));
    const struct {
      QPoint at;
      QPoint seen;
    } presses[] = {{origin + QPoint(30, 6), QPoint(30, 6)}, {QPoint(1, 1), QPoint(1, 1)}}; // the frame, or the area's corner without one
    for (const auto &p : presses) {
      mouseDowns.clear();
      events.clear();
      QTest::mousePress(box, Qt::RightButton, {}, p.at);
      QTest::mouseMove(box, p.at + QPoint(4, 0));
      QTest::mouseRelease(box, Qt::RightButton, {}, p.at);
      ASSERT_EQ(mouseDowns.size(), 1);
      EXPECT_EQ(mouseDowns.at(0), (QVariantList{short(2), short(0), float(p.seen.x() * 15), float(p.seen.y() * 15)}))
          << border;
      EXPECT_EQ(count("MouseUp"), 1);
    }
  }
}

// The drop button acts as a tool button does: a left click opens the
// calendar and leaves the focus where it was, raising no mouse events of the
// field; pressed and dragged off it is drawn up again and opens nothing;
// another button's press is the field's.
TEST_F(DateFixture, TheDropButtonActsAsAToolButton) {
  fillIn(QStringLiteral("2024-06-20"));
  auto *other = new QWidget(host.get());
  other->setFocusPolicy(Qt::StrongFocus);
  other->setGeometry(10, 60, 50, 20);
  other->show();
  QApplication::setActiveWindow(host.get());
  other->setFocus();
  events.clear();
  const QRect button = box->dropButtonRect();
  EXPECT_EQ(button, QRect(274, 2, 24, 26));
  QTest::mousePress(box, Qt::LeftButton, {}, button.center());
  EXPECT_TRUE(box->dropButtonDown());
  QTest::mouseRelease(box, Qt::LeftButton, {}, button.center());
  EXPECT_FALSE(box->dropButtonDown());
  EXPECT_TRUE(box->calendar()->isVisible());
  EXPECT_TRUE(other->hasFocus());
  EXPECT_TRUE(events.isEmpty()) << events.join(QLatin1Char(' ')).toStdString();
  box->calendar()->hide();

  QTest::mousePress(box, Qt::LeftButton, {}, button.center());
  QTest::mouseMove(box, QPoint(100, 10));
  EXPECT_FALSE(box->dropButtonDown());
  QTest::mouseMove(box, button.center());
  EXPECT_TRUE(box->dropButtonDown());
  QTest::mouseMove(box, QPoint(100, 10));
  QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(100, 10));
  EXPECT_FALSE(box->calendar()->isVisible());
  EXPECT_EQ(count("MouseUp"), 1); // the release the button let go of
  EXPECT_EQ(count("MouseDown"), 0);
  EXPECT_TRUE(other->hasFocus());

  QTest::mousePress(box, Qt::RightButton, {}, button.center());
  QTest::mouseRelease(box, Qt::RightButton, {}, button.center());
  ASSERT_EQ(mouseDowns.size(), 1);
  EXPECT_EQ(mouseDowns.at(0).at(2), float(button.center().x() * 15));
  EXPECT_TRUE(box->hasFocus());
  EXPECT_FALSE(box->calendar()->isVisible());

  // Tab goes from the other widget to the field itself.
  other->setFocus();
  QTest::keyClick(other, Qt::Key_Tab);
  EXPECT_TRUE(box->hasFocus());
}

// The drop button looks as a Qt tool button with a down arrow at its place
// would, at rest, held down and disabled (design mode).
TEST_F(DateFixture, TheDropButtonIsDrawnAsAToolButton) {
  auto *like = new SDateBox(host.get());
  auto *tool = new QToolButton(like);
  tool->setArrowType(Qt::DownArrow);
  tool->setFocusPolicy(Qt::NoFocus);
  like->move(10, 50);
  for (const int status : {1, 0}) {
    for (const bool held : {false, true}) {
      if (held && status == 0)
        continue;
      for (SDateBox *b : {box, like}) {
        b->setStatus(status);
        b->setDropButtonStyle(b == box ? 1 : 0);
        b->setValue(QStringLiteral("2024-06-20"));
        b->resize(300, 30);
        b->Refresh();
      }
      tool->setGeometry(box->dropButtonRect());
      tool->setEnabled(status != 0);
      host->show();
      if (held)
        QTest::mousePress(box, Qt::LeftButton, {}, box->dropButtonRect().center());
      tool->setDown(held);
      EXPECT_EQ(box->grab().toImage(), like->grab().toImage()) << status << held;
      if (held)
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(100, 10));
    }
  }
}

} // namespace
} // namespace tq
