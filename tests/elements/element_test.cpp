/*
 * Checks what all elements have in common through FakeElement, which counts layouts, enters and
 * leaves and raises events on request. The tests go from named properties to the moments a layout
 * happens, then to how events reach typed and generic handlers, and last to the mouse, the hover
 * frame and the drawing of frames. A setter keeps and reports a value, while Refresh, a change of
 * size or a later show lays the element out. The hover tests move the real cursor and wait for a
 * timer, so they need a shown window.
 */
#include "elements/element.h"
#include "elements/element_registry.h"
#include "fake_element.h"
#include "support/grab.h"
#include "support/wait.h"

#include <QCursor>
#include <QFont>
#include <QImage>
#include <QMetaProperty>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace tq {
namespace {

using test::FakeElement;

TEST(Element, SharedMembersAreNamedPropertiesWithTheirDefaults) {
  QWidget container;
  FakeElement e(&container);
  struct Case {
    const char *name;
    // The literal 0x80000012 is above INT_MAX and therefore unsigned in C++; the cast makes the
    // expected colour a negative int.
    QVariant expected;
  } cases[] = {
      {"Status", 0},
      {"PrtLeft", 0.0},
      {"PrtTop", 0.0},
      {"PrtWidth", 0.0},
      {"PrtHeight", 0.0},
      {"PrtFont", "Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=9"},
      {"PrtFontColor", 0},
      {"RunCode", ""},
      {"ForeColor", int(0x80000012)},
      {"BackColor", 0xFFFFFF},
      {"BorderStyle", 1},
      {"Locked", false},
      {"BorderColor", 14001492},
      {"Enabled", true},
  };
  for (const Case &c : cases) {
    // Checked separately because property() returns an invalid QVariant for an unknown name, which
    // would look like a wrong default.
    EXPECT_GE(e.metaObject()->indexOfProperty(c.name), 0) << c.name;
    EXPECT_EQ(e.property(c.name), c.expected) << c.name;
  }
  // The font comes from the container, as is usual for a child widget in Qt.
  EXPECT_EQ(e.property("Font").value<QFont>(), container.font());
  // Refresh is reachable by name.
  EXPECT_TRUE(QMetaObject::invokeMethod(&e, "Refresh"));
  // One in total, so neither construction nor the property reads before it caused a layout.
  EXPECT_EQ(e.layouts, 1);
}

TEST(Element, SettersKeepTheValueAndReportTheProperty) {
  FakeElement e;
  QStringList changed;
  QObject::connect(&e, &Element::PropertyChanged, [&](const QString &n) { changed << n; });
  e.setProperty("PrtLeft", 12.5);
  e.setProperty("PrtFontColor", 255);
  e.setProperty("BorderColor", 0x123456);
  e.setProperty("Value", "1005.30");
  // Comparing the whole list proves one report for each set, in the order of setting.
  EXPECT_EQ(changed, (QStringList{"PrtLeft", "PrtFontColor", "BorderColor", "Value"}));
  EXPECT_EQ(e.PrtLeft(), 12.5);
  EXPECT_EQ(e.property("BorderColor").toInt(), 0x123456);
  // A setter does not lay out; Refresh and a resize do.
  EXPECT_EQ(e.layouts, 0);
  // Hosts size elements on hidden canvases too.
  e.Move(5, 5, 50, 20);
  EXPECT_EQ(e.layouts, 1);
  EXPECT_EQ(e.geometry(), QRect(5, 5, 50, 20));
}

// Each case lays the element out once through Move, makes one change while it is hidden and then
// counts what show() adds. A needless layout fails the first case, a forgotten one the others.
TEST(Element, AHiddenElementIsLaidOutAgainWhenShownOnlyIfSomethingChanged) {
  struct Case {
    const char *what;
    std::function<void(QWidget &, FakeElement &)> meanwhile;
    int layoutsWhenShown;
  } cases[] = {
      {"nothing", [](QWidget &, FakeElement &) {}, 0},
      {"a setting", [](QWidget &, FakeElement &e) { e.setProperty("BackColor", 0x0000FF); }, 1},
      {"the container's font",
       [](QWidget &c, FakeElement &) {
         QFont f = c.font();
         f.setPointSize(f.pointSize() + 3);
         c.setFont(f);
       },
       1},
      {"its size", [](QWidget &, FakeElement &e) { e.resize(80, 30); }, 1},
  };
  for (const Case &c : cases) {
    QWidget container;
    container.resize(200, 100);
    FakeElement e(&container);
    e.Move(5, 5, 50, 20);
    ASSERT_EQ(e.layouts, 1) << c.what; // laid out at its size while hidden
    c.meanwhile(container, e);
    // Taken after the change, so a layout made by the change itself while hidden stays out of the
    // count.
    const int before = e.layouts;
    container.show();
    EXPECT_EQ(e.layouts - before, c.layoutsWhenShown) << c.what;
    // Once shown, a resize lays it out as ever.
    e.Move(5, 5, 60, 20);
    // The Move to a width of 60 is a real change in each case, from 50 or, after the resize, from
    // 80, so it adds exactly one layout.
    EXPECT_EQ(e.layouts - before, c.layoutsWhenShown + 1) << c.what;
  }
}

// KeyCode goes in as 13, the generic handler makes it 9, and the typed handler already sees 9 when
// it sets Shift. These are two different signals, so the order comes from how the event is raised
// and not from the order of connecting. Both changes end up in the caller's variables.
TEST(Element, EventsGoByReferenceToTypedAndGenericHandlers) {
  FakeElement e;
  QStringList seen;
  QObject::connect(&e, &Element::ObjectEvent, [&](const QString &name, QVariantList &args) {
    // The argument count is appended to the name, giving KeyDown2 for an event with two parameters
    // and Change0 for one with none.
    seen << name + QString::number(args.size());
    if (name == "KeyDown")
      args[0] = 9; // a generic handler changes KeyCode
  });
  QObject::connect(&e, &FakeElement::KeyDown, [&](short &key, short &shift) {
    EXPECT_EQ(key, 9);
    shift = 1; // and a typed handler changes Shift
  });
  short key = 13, shift = 0;
  e.raiseKeyDown(key, shift);
  EXPECT_EQ(key, 9);
  EXPECT_EQ(shift, 1);
  e.raiseChange();
  EXPECT_EQ(seen, (QStringList{"KeyDown2", "Change0"}));
}

// With no generic listener the typed handlers still get the event and its
// parameters by reference; one connected later hears the next.
TEST(Element, TypedHandlersHearEventsWithoutAGenericListener) {
  FakeElement e;
  int changes = 0;
  QObject::connect(&e, &FakeElement::KeyDown, [](short &key, short &) { key = 27; });
  QObject::connect(&e, &FakeElement::Change, [&] { ++changes; });
  short key = 13, shift = 0;
  e.raiseKeyDown(key, shift);
  EXPECT_EQ(key, 27);
  e.raiseChange();
  EXPECT_EQ(changes, 1);
  QStringList seen;
  QObject::connect(&e, &Element::ObjectEvent, [&](const QString &name, QVariantList &) { seen << name; });
  e.raiseChange();
  // One entry only: the Change raised before connecting is not replayed, while the typed counter
  // goes on to 2.
  EXPECT_EQ(seen, QStringList{"Change"});
  EXPECT_EQ(changes, 2);
}

// At 15 twips to the pixel, the press at (4, 2) reports 60 and 30 and the release at (10, 3)
// reports 150 and 45. The first number is the button, 1 for left and 2 for right, and the second
// is 1 while the Shift key is held.
TEST(Element, MouseActionsRaiseMouseEventsInTwipsInEitherMode) {
  FakeElement e;
  e.resize(100, 40);
  e.show();
  QStringList seen;
  QObject::connect(&e, &Element::ObjectEvent, [&](const QString &name, QVariantList &args) {
    // The filter guards the indexing that follows, since an event such as Change has no arguments
    // to take.
    if (name.startsWith("Mouse"))
      seen << QString("%1 %2 %3 %4 %5")
                  .arg(name)
                  .arg(args[0].toInt())
                  .arg(args[1].toInt())
                  .arg(args[2].toFloat())
                  .arg(args[3].toFloat());
  });
  QTest::mousePress(&e, Qt::LeftButton, Qt::ShiftModifier, QPoint(4, 2));
  QTest::mouseRelease(&e, Qt::RightButton, Qt::NoModifier, QPoint(10, 3));
  EXPECT_EQ(seen, (QStringList{"MouseDown 1 1 60 30", "MouseUp 2 0 150 45"}));
  // Design mode: no hover watch.
  QTest::mouseMove(&e, QPoint(20, 20));
  // The status is still its default 0 here; the hover tests set it to 1 first.
  EXPECT_FALSE(e.hoverWatchRunning());
}

// Follows one hover from entering to leaving with status 1, checking at both ends the colour the
// element names and the pixels it paints.
TEST(Element, HoverFramePaintsTheRingAndRaisesEnterAndLeave) {
  QWidget window;
  window.resize(300, 200);
  FakeElement e(&window);
  e.setGeometry(50, 50, 120, 40);
  e.setStatus(1);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  const QPoint inside = e.mapToGlobal(QPoint(30, 20));
  // The cursor is put in place first. The synthetic move is then delivered at once, so the start
  // of the watch can be checked without waiting.
  QCursor::setPos(inside);
  QTest::mouseMove(&e, QPoint(30, 20));
  ASSERT_TRUE(e.hoverWatchRunning());
  EXPECT_TRUE(test::waitUntil([&] { return e.enters >= 1; }));
  EXPECT_EQ(e.hoverRingColor(), QColor(0x85, 0xE4, 0xFF)); // 0xFFE485 as BGR
  QImage shot = e.grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(0, 0)), QColor(0x85, 0xE4, 0xFF));
  // The last pixel of a 120 by 40 element is (119, 39), so the ring is checked at two opposite
  // corners.
  EXPECT_EQ(QColor(shot.pixel(119, 39)), QColor(0x85, 0xE4, 0xFF));
  test::grabWidget(&window, "element_hover");

  const int entersBefore = e.enters;
  EXPECT_TRUE(test::waitUntil([&] { return e.enters > entersBefore; })); // raised at every tick while inside

  // The point is in the element's coordinates, 80 pixels past its right edge. In the window that
  // is x 250 of 300, so the cursor leaves the element but not the window.
  QCursor::setPos(e.mapToGlobal(QPoint(200, 20)));
  EXPECT_TRUE(test::waitUntil([&] { return e.leaves >= 1; }));
  // Leaving also ends the watch, so it is raised once, whereas entering repeats.
  EXPECT_EQ(e.leaves, 1);
  EXPECT_FALSE(e.hoverWatchRunning());
  EXPECT_EQ(e.hoverRingColor(), QColor(0xD9, 0xF8, 0xFF)); // 0xFFF8D9 at rest
  // A new grab is needed, since at rest the ring is not removed but painted in its own colour.
  shot = e.grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(0, 0)), QColor(0xD9, 0xF8, 0xFF));
}

// Enter and leave do not depend on the border, only the ring does. An invalid colour is how
// hoverRingColor says that there is none, during the hover and after it.
TEST(Element, HoverWithoutBorderPaintsNoRing) {
  FakeElement e;
  e.resize(80, 30);
  e.setStatus(1);
  e.setBorderStyle(0);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  QCursor::setPos(e.mapToGlobal(QPoint(10, 10)));
  QTest::mouseMove(&e, QPoint(10, 10));
  // The hover watch runs on a timer: a loaded machine runs it late.
  EXPECT_TRUE(test::waitUntil([&] { return e.enters >= 1; }));
  EXPECT_FALSE(e.hoverRingColor().isValid());
  // Here the element is itself the top-level window, so a point 20 pixels left of it is outside
  // both.
  QCursor::setPos(e.mapToGlobal(QPoint(-20, 10)));
  EXPECT_TRUE(test::waitUntil([&] { return e.leaves >= 1; }));
  EXPECT_EQ(e.leaves, 1);
  EXPECT_FALSE(e.hoverRingColor().isValid());
}

} // namespace
} // namespace tq

namespace tq {
namespace {

// The using declaration makes outlineRect public in this subclass, so the test can call it without
// an instance.
struct Outliner : test::FakeElement {
  using Element::outlineRect;
};

// An element's frame is the frame a one-pixel pen strokes, pixel for pixel:
// thin and wide, shifted, and where the painter scales.
TEST(Element, FramesArePixelForPixelWhatThePenStrokes) {
  struct Case {
    QRect r;
    QPoint shift;
    qreal scale;
  };
  // A stroked rectangle is one pixel wider and higher than its size: 139 by 23 covers 140 by 24
  // pixels. This is why sizes of one and zero are in the table, where an outline made of four
  // lines could easily overlap or go missing.
  const std::vector<Case> cases = {
      {QRect(0, 0, 139, 23), {}, 1},  {QRect(1, 1, 137, 21), {}, 1}, {QRect(3, 2, 1, 1), {5, 7}, 1},
      {QRect(2, 2, 0, 6), {}, 1},     {QRect(2, 2, 6, 0), {}, 1},    {QRect(4, 3, 20, 9), {1, 2}, 1},
      {QRect(1, 1, 17, 9), {}, 1.25}, {QRect(0, 0, 19, 9), {}, 2},
  };
  for (const Case &c : cases) {
    // Both ways use the same setup on a fresh image and differ just in the drawing call, so a
    // differing pixel comes from outlineRect.
    const auto drawn = [&](bool outlined) {
      QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
      image.fill(QColor(250, 240, 200));
      QPainter p(&image);
      // Translating before scaling keeps the shift in image pixels, whatever the scale.
      p.translate(c.shift);
      p.scale(c.scale, c.scale);
      p.setPen(QColor(0x54, 0xA5, 0xD5));
      if (outlined)
        Outliner::outlineRect(p, c.r);
      else
        p.drawRect(c.r);
      return image;
    };
    EXPECT_EQ(drawn(true), drawn(false))
        << c.r.x() << "," << c.r.y() << " " << c.r.width() << "x" << c.r.height() << " at " << c.scale;
  }
}

} // namespace
} // namespace tq
