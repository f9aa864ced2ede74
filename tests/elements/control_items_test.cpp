/*
 * Checks that ControlItems passes on the events of the controls added to it as signals of its own,
 * each carrying the item that Add returned. The tests connect a Recorder to the collection, add a
 * control, raise events through it and compare the recorded lines. The number given to Add decides
 * how a control is taken: 0 as an element, 1 as a push button, and 2 as neither. That number comes
 * back from U() and as the last parameter of the mouse events, Change and CtlClick.
 */
#include "elements/control_items.h"
#include "fake_element.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tq {
namespace {

using test::FakeElement;

// Records the collection's stream as "Event(item,params...)" lines.
struct Recorder {
  // Grows in step with items: log appends one entry to both, so the entries at the same index
  // belong to the same signal.
  QStringList lines;
  QList<ControlItem *> items;
  // The handlers capture this and have no context object that would disconnect them, so no signal
  // may be emitted once the recorder is gone, and a copied recorder would receive nothing itself.
  explicit Recorder(ControlItems &c) {
    // Builds a handler for one event name. The inner lambda keeps its own copy of the pointer,
    // which stays good because the names are string literals. Floats are written in their shortest
    // form, so 30.0f gives 30 and 1.5f gives 1.5.
    auto mouse = [this](const char *n) {
      return [this, n](ControlItem *i, short &b, short &s, float &x, float &y, short &u) {
        log(i, QString("%1(%2,%3,%4,%5,%6)").arg(n).arg(b).arg(s).arg(x).arg(y).arg(u));
      };
    };
    QObject::connect(&c, &ControlItems::MouseDown, mouse("MouseDown"));
    QObject::connect(&c, &ControlItems::MouseMove, mouse("MouseMove"));
    QObject::connect(&c, &ControlItems::MouseUp, mouse("MouseUp"));
    auto plain = [this](const char *n) { return [this, n](ControlItem *i) { log(i, n); }; };
    QObject::connect(&c, &ControlItems::DropDownOpen, plain("DropDownOpen"));
    QObject::connect(&c, &ControlItems::DropDownPicClick, plain("DropDownPicClick"));
    QObject::connect(&c, &ControlItems::SaveClick, plain("SaveClick"));
    QObject::connect(&c, &ControlItems::CtlGotFocus, plain("CtlGotFocus"));
    QObject::connect(&c, &ControlItems::CtlLostFocus, plain("CtlLostFocus"));
    QObject::connect(&c, &ControlItems::DblClick, plain("DblClick"));
    QObject::connect(&c, &ControlItems::SelChange, plain("SelChange"));
    QObject::connect(&c, &ControlItems::DropDownClose, [this](ControlItem *i, int &id) {
      log(i, QString("DropDownClose(%1)").arg(id));
      id = -1; // a copy: the element's parameter stays
    });
    QObject::connect(&c, &ControlItems::CtlClick,
                     [this](ControlItem *i, short &u) { log(i, QString("CtlClick(%1)").arg(u)); });
    QObject::connect(&c, &ControlItems::Change,
                     [this](ControlItem *i, short &u) { log(i, QString("Change(%1)").arg(u)); });
  }
  void log(ControlItem *i, const QString &line) {
    items << i;
    lines << line;
  }
};

TEST(ControlItems, RoutesElementEventsByExactName) {
  QWidget window;
  ControlItems items(&window);
  Recorder rec(items);
  FakeElement e(&window);
  ControlItem *item = items.Add(&e, 0);
  EXPECT_EQ(item->Ctrl(), &e);
  EXPECT_EQ(item->CtlButton(), nullptr);
  EXPECT_EQ(item->U(), 0);

  // An element's mouse event has four arguments and the collection adds the kind as the fifth, so
  // {1, 2, 30, 45} becomes MouseDown(1,2,30,45,0). The last two rows differ from known names in
  // case alone and must be dropped.
  struct Case {
    const char *event;
    QVariantList args;
    const char *expected; // empty: dropped
  } cases[] = {
      {"MouseDown", {short(1), short(2), 30.0f, 45.0f}, "MouseDown(1,2,30,45,0)"},
      {"MouseMove", {short(0), short(0), 15.0f, 15.0f}, "MouseMove(0,0,15,15,0)"},
      {"MouseUp", {short(2), short(4), 1.5f, 2.0f}, "MouseUp(2,4,1.5,2,0)"},
      {"DropDownOpen", {}, "DropDownOpen"},
      {"DropDownPicClick", {}, "DropDownPicClick"},
      {"DropDownClose", {12}, "DropDownClose(12)"},
      {"SaveClick", {}, "SaveClick"},
      {"CtlGotFocus", {}, "CtlGotFocus"},
      {"CtlLostFocus", {}, "CtlLostFocus"},
      {"DblClick", {}, "DblClick"},
      {"Change", {}, "Change(0)"},
      {"SelChange", {}, "SelChange"},
      {"CtlClick", {}, "CtlClick(0)"},
      {"Click", {}, ""},
      {"KeyDown", {short(13), short(0)}, ""},
      {"KeyPress", {short(65)}, ""},
      {"KeyUp", {short(13), short(0)}, ""},
      {"MouseEnter", {10, 10}, ""},
      {"MouseLeave", {10, 10}, ""},
      {"Resize", {}, ""},
      {"SelectedIndexChanged", {}, ""},
      {"TextChanged", {}, ""},
      {"change", {}, ""},
      {"DROPDOWNCLOSE", {3}, ""},
  };
  for (const Case &c : cases) {
    rec.lines.clear();
    rec.items.clear();
    QVariantList args = c.args;
    e.raiseGeneric(c.event, args);
    // Tests the first character, so an empty string marks an event that must leave no line and no
    // item.
    if (*c.expected) {
      EXPECT_EQ(rec.lines, QStringList{c.expected}) << c.event;
      ASSERT_EQ(rec.items.size(), 1);
      EXPECT_EQ(rec.items[0], item);
    } else {
      EXPECT_TRUE(rec.lines.isEmpty()) << c.event;
    }
  }
  // The handler's change of ID did not reach the element's parameter list.
  QVariantList args{12};
  // Qt calls directly connected handlers in the order of connection, so this one runs after those
  // connected earlier and would see a parameter they had changed. The recorder sets its id to -1,
  // yet the list must still hold 12.
  QObject::connect(&e, &Element::ObjectEvent,
                   [&](const QString &, QVariantList &a) { EXPECT_EQ(a.value(0).toInt(), 12); });
  e.raiseGeneric("DropDownClose", args);
}

// An event raised by the element's own typed method and one from a real press must both arrive,
// not just those raised by name. The press at pixel (2,3) is reported at 15 units to the pixel,
// giving 30 and 45.
TEST(ControlItems, TypedRaisingAndRealMouseActionsReachTheStream) {
  QWidget window;
  ControlItems items(&window);
  Recorder rec(items);
  FakeElement e(&window);
  e.resize(60, 20);
  window.show();
  items.Add(&e, 0);
  e.raiseChange();
  QTest::mousePress(&e, Qt::LeftButton, Qt::NoModifier, QPoint(2, 3));
  EXPECT_EQ(rec.lines, (QStringList{"Change(0)", "MouseDown(1,0,30,45,0)"}));
}

// A button's coordinates count from its own corner, not the window's: (4,6) gives 60 and 90
// whatever its place at (10,10). Button 1 is the left one and shift 2 is Control. MouseUp has to
// come before CtlClick.
TEST(ControlItems, PushButtonsAreKindOne) {
  QWidget window;
  window.resize(200, 100);
  ControlItems items(&window);
  Recorder rec(items);
  QPushButton button("确定", &window);
  button.setGeometry(10, 10, 80, 30);
  window.show();
  ControlItem *item = items.Add(&button, 1);
  EXPECT_EQ(item->CtlButton(), &button);
  EXPECT_EQ(item->Ctrl(), nullptr);
  QTest::mouseClick(&button, Qt::LeftButton, Qt::ControlModifier, QPoint(4, 6));
  EXPECT_EQ(rec.lines, (QStringList{"MouseDown(1,2,60,90,1)", "MouseUp(1,2,60,90,1)", "CtlClick(1)"}));
}

// The last parameter follows the kind given to Add and not the event: CtlClick from an element
// carries 0, while the same event from a push button carries 1.
TEST(ControlItems, CheckMarkClickKeepsKindZero) {
  ControlItems items;
  Recorder rec(items);
  FakeElement check;
  items.Add(&check, 0);
  check.raiseGeneric("CtlClick", {});
  EXPECT_EQ(rec.lines, QStringList{"CtlClick(0)"});
}

// Adding a control again gives a second item with a stream of its own, so one DblClick is recorded
// twice, for a and then for b. The item of kind 2 keeps its number and its parent but holds no
// control, so it adds no third line.
TEST(ControlItems, SameControlTwiceRaisesTwiceAndOtherKindsRaiseNothing) {
  ControlItems items;
  Recorder rec(items);
  FakeElement e;
  ControlItem *a = items.Add(&e, 0);
  ControlItem *b = items.Add(&e, 0);
  ControlItem *none = items.Add(&e, 2);
  EXPECT_EQ(none->Ctrl(), nullptr);
  EXPECT_EQ(none->CtlButton(), nullptr);
  EXPECT_EQ(none->U(), 2);
  EXPECT_EQ(none->parentItems(), &items);
  e.raiseGeneric("DblClick", {});
  EXPECT_EQ(rec.lines, (QStringList{"DblClick", "DblClick"}));
  EXPECT_EQ(rec.items, (QList<ControlItem *>{a, b}));
}

// Items outlive their controls. Once the control is deleted the item's pointer reads as null, so
// callers must check it, and the deletion itself raises no event.
TEST(ControlItems, ItemOfADeletedControlReachesNothing) {
  ControlItems items;
  Recorder rec(items);
  auto *e = new FakeElement;
  auto *button = new QPushButton;
  ControlItem *item = items.Add(e, 0);
  ControlItem *buttonItem = items.Add(button, 1);
  delete e;
  delete button;
  EXPECT_EQ(item->Ctrl(), nullptr);
  EXPECT_EQ(buttonItem->CtlButton(), nullptr);
  EXPECT_TRUE(rec.lines.isEmpty());
}

} // namespace
} // namespace tq
