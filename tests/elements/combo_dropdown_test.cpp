#include "combo_fixture.h"
#include "elements/text/dropdown_window.h"

#include "platform/ui/program_folder.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QScrollBar>
#include <QTreeWidget>

namespace tq::test {
namespace {

using DropDown = ComboFixture;

TEST_F(DropDown, ListOpensScrolledToTheChosenItem) {
  struct Case {
    int count, listIndex, scroll, row, height;
  } cases[] = {
      {20, 15, 12, 3, 148},                   // beyond the scroll range: scrolled to its end
      {20, 5, 5, 0, 148},                     // the chosen item on top
      {20, -1, 0, 0, 148},                    // nothing chosen: the first row lit
      {3, -1, 0, -1, 58},                     // short list, nothing chosen: no row lit
      {3, 2, 0, 2, 58},     {3, 7, 0, 0, 58}, // an index left from a longer list
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " items, ListIndex " << c.listIndex);
    combo->setValue(QString()); // no item holds the field's value
    fill(c.count);
    combo->setListIndex(c.listIndex);
    combo->OpenCombo();
    ASSERT_TRUE(combo->dropDownOpen());
    EXPECT_EQ(window()->scrollPosition(), c.scroll);
    EXPECT_EQ(window()->highlightedRow(), c.row);
    EXPECT_EQ(window()->height(), c.height);
    EXPECT_EQ(combo->OpenFormHeight(), c.height);
    EXPECT_EQ(window()->scrollBar()->isVisible(), c.count > 8);
    // Under the field, as wide as the field.
    EXPECT_EQ(window()->geometry(), QRect(combo->mapToGlobal(QPoint(0, 24)), QSize(200, c.height)));
    EXPECT_EQ(combo->ForWard(), 0);
    pressButton(); // closes it again
    EXPECT_FALSE(combo->dropDownOpen());
  }
}

// A value written by a host (a record loaded, a grid's cell shown) is where
// the list opens, whatever item was picked last; an unlisted one leaves the
// list where the last pick puts it.
TEST_F(DropDown, ListOpensAtTheFieldsValue) {
  struct Case {
    const char *value;
    int scroll, row;
  } cases[] = {
      {"Item 2", 2, 0}, {"Item 5", 5, 0}, {"Item 15", 12, 3}, {"Item 12", 12, 0}, {"Item", 3, 0},
  };
  fill(20);
  combo->setListIndex(3); // picked earlier
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    combo->setValue(QString::fromUtf8(c.value));
    combo->OpenCombo();
    ASSERT_TRUE(combo->dropDownOpen());
    EXPECT_EQ(window()->scrollPosition(), c.scroll);
    EXPECT_EQ(window()->scrollBar()->value(), c.scroll); // the thumb shows it
    EXPECT_EQ(window()->highlightedRow(), c.row);
    pressButton();
    ASSERT_FALSE(combo->dropDownOpen());
  }
  // A short list lights the value's row.
  fill(4);
  combo->setValue(QStringLiteral("Item 2"));
  combo->OpenCombo();
  EXPECT_EQ(window()->highlightedRow(), 2);
  pressButton();
  EXPECT_EQ(combo->ListIndex(), 3);
}

// A form of many lists builds no list pop-up until one opens; clearing and
// resizing a list before then need none either.
TEST_F(DropDown, TheListPopUpIsBuiltTheFirstTimeItOpens) {
  const auto popUps = [&] { return combo->findChildren<DropDownWindow *>().size(); };
  fill(12);
  combo->Clear();
  combo->resize(260, 24);
  EXPECT_EQ(popUps(), 0);
  fill(12);
  combo->OpenCombo();
  EXPECT_EQ(popUps(), 1);
  ASSERT_TRUE(combo->dropDownOpen());
  EXPECT_EQ(window()->scrollBar()->geometry().left(), 260 - 19); // placed for the field's width
  pressButton();
  combo->OpenCombo();
  EXPECT_EQ(popUps(), 1); // built once
}

TEST_F(DropDown, EmptyListRaisesOpenButShowsNothing) {
  combo->OpenCombo();
  EXPECT_EQ(events, QStringList{"DropDownOpen"});
  EXPECT_FALSE(combo->dropDownOpen());
  EXPECT_EQ(combo->OpenFormHeight(), 0);
}

TEST_F(DropDown, HostFillsTheListOnOpen) {
  QObject::connect(combo, &SComboBox::DropDownOpen, [this] { fill(4); });
  pressButton();
  EXPECT_TRUE(combo->dropDownOpen());
  EXPECT_EQ(combo->buttonLook(), SComboBox::ButtonLook::Pressed);
  EXPECT_EQ(events, (QStringList{"DropDownOpen", "MouseDown"}));
}

TEST_F(DropDown, PickRaisesItsEventsInOrder) {
  fill(20);
  combo->setListIndex(-1);
  int closedWith = 0;
  QString valueAtSelect, idAtSelect;
  QObject::connect(combo, &SComboBox::SelectedIndexChanged, [&] {
    valueAtSelect = combo->Value();
    idAtSelect = combo->ID_Click();
  });
  QObject::connect(combo, &SComboBox::DropDownClose, [&](int &id) { closedWith = id; });
  QString valueAtChange = QStringLiteral("unset");
  QObject::connect(combo, &SComboBox::Change, [&] { valueAtChange = combo->Value(); });
  combo->setValue(QStringLiteral("old"));
  combo->OpenCombo();
  window()->scrollBar()->setValue(4);
  events.clear();
  pressRow(2);

  EXPECT_EQ(events,
            (QStringList{"Change", "TextChanged", "TextChanged", "SelectedIndexChanged", "DropDownClose"}));
  EXPECT_EQ(valueAtChange, "old"); // Change comes before the value changes
  EXPECT_EQ(combo->ListIndex(), 6);
  EXPECT_EQ(combo->Value(), "Item 6");
  EXPECT_EQ(box()->text(), "Item 6");
  EXPECT_EQ(valueAtSelect, "Item 6");
  EXPECT_EQ(idAtSelect, "106");
  EXPECT_EQ(closedWith, 106);
  EXPECT_FALSE(combo->dropDownOpen());
}

TEST_F(DropDown, PickingTheChosenRowAgainRaisesNoChange) {
  fill(3);
  combo->setListIndex(1);
  combo->OpenCombo();
  events.clear();
  pressRow(1);
  EXPECT_EQ(events, (QStringList{"TextChanged", "SelectedIndexChanged", "DropDownClose"}));
  EXPECT_EQ(combo->ID_Click(), "101");
}

TEST_F(DropDown, StaleListIndexAfterClearStillCounts) {
  fill(5);
  combo->setListIndex(2);
  fill(3); // Clear keeps ListIndex
  EXPECT_EQ(combo->ListIndex(), 2);
  combo->OpenCombo();
  events.clear();
  pressRow(2);
  EXPECT_FALSE(events.contains("Change"));
}

TEST_F(DropDown, PressBelowTheLastItemPicksNothing) {
  fill(20);
  combo->setListIndex(0);
  combo->OpenCombo();
  // A row index past the list, as a stale scroll position could give.
  window()->scrollBar()->setRange(0, 30);
  window()->scrollBar()->setValue(30);
  events.clear();
  pressRow(0);
  EXPECT_TRUE(events.isEmpty());
  EXPECT_TRUE(combo->dropDownOpen());
}

TEST_F(DropDown, HoverLightsTheRowAndArrowKeysScroll) {
  fill(20);
  combo->setListIndex(0);
  combo->OpenCombo();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), host.get()); // the list never takes activation
  QTest::mouseMove(window(), QPoint(20, 2 + 18 * 4 + 5));
  EXPECT_EQ(combo->hoverRow(), 4);
  EXPECT_EQ(window()->highlightedRow(), 4);
  EXPECT_TRUE(combo->listKeyTarget()->hasFocus());
  QList<short> keys;
  QObject::connect(combo, &SComboBox::KeyDown, [&](short &code, short &) { keys << code; });
  QTest::keyClick(combo->listKeyTarget(), Qt::Key_Down);
  QTest::keyClick(combo->listKeyTarget(), Qt::Key_Down);
  QTest::keyClick(combo->listKeyTarget(), Qt::Key_Up);
  EXPECT_EQ(window()->scrollPosition(), 1);
  EXPECT_EQ(window()->highlightedRow(), 4);
  EXPECT_EQ(keys, (QList<short>{40, 40, 38}));
  // No key picks an item.
  QTest::keyClick(combo->listKeyTarget(), Qt::Key_Return);
  EXPECT_TRUE(combo->dropDownOpen());
}

TEST_F(DropDown, OutsidePressClosesTheList) {
  fill(5);
  host->move(140, 130); // the field moved since it was last hovered
  QApplication::processEvents();
  pressButton();
  // A press on the list itself or on the field keeps it open.
  QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 1));
  QTest::mousePress(combo, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(combo->dropDownOpen());
  QStringList all;
  QObject::connect(combo, &Element::ObjectEvent, [&](const QString &name, QVariantList &) { all << name; });
  QTest::mousePress(host.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 70));
  EXPECT_FALSE(combo->dropDownOpen());
  EXPECT_TRUE(all.contains("MouseLeave"));
  EXPECT_EQ(combo->buttonLook(), SComboBox::ButtonLook::Normal);
}

TEST_F(DropDown, HidingTheWindowHidesTheList) {
  fill(3);
  combo->OpenCombo();
  host->hide();
  EXPECT_FALSE(window()->isVisible());
}

TEST_F(DropDown, OpensUpwardNearTheBottomOfTheScreen) {
  const QRect avail = host->screen()->availableGeometry();
  build(QPoint(100, avail.bottom() - 80));
  fill(5);
  combo->OpenCombo();
  ASSERT_TRUE(combo->dropDownOpen());
  EXPECT_EQ(combo->ForWard(), 1);
  const QPoint top = combo->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(window()->geometry(), QRect(top.x(), top.y() - 94, 200, 94));

  // A press on the window above the field keeps it; one above the window
  // closes it.
  QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 1));
  EXPECT_TRUE(combo->dropDownOpen());
  QWidget above;
  above.setGeometry(top.x(), top.y() - 140, 200, 30);
  above.show();
  QTest::mousePress(&above, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
  EXPECT_FALSE(combo->dropDownOpen());
}

TEST_F(DropDown, TreeGroupsExpandAndLeavesPick) {
  combo->setViewStyle(1);
  combo->AddItem("x", 1, "G1");
  combo->AddItem("y", 2, "G2");
  combo->AddItem("z", 42, "G1");
  combo->OpenCombo();
  ASSERT_TRUE(combo->dropDownOpen());
  QTreeWidget *tree = window()->tree();
  EXPECT_EQ(window()->height(), 18 * 8 + 4); // the tree keeps its full height
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem *g1 = tree->topLevelItem(0);
  EXPECT_EQ(g1->text(0), "G1");
  ASSERT_EQ(g1->childCount(), 2);
  EXPECT_EQ(g1->child(1)->data(0, Qt::UserRole).toString(), "P42");
  EXPECT_EQ(tree->topLevelItem(1)->child(0)->data(0, Qt::UserRole).toString(), "P2");

  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(g1).center());
  EXPECT_TRUE(g1->isExpanded());
  EXPECT_TRUE(combo->dropDownOpen());
  EXPECT_TRUE(events.endsWith("DropDownOpen"));

  int closedWith = 0;
  QObject::connect(combo, &SComboBox::DropDownClose, [&](int &id) { closedWith = id; });
  combo->setListIndex(-1);
  events.clear();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                    tree->visualItemRect(g1->child(1)).center());
  EXPECT_EQ(events.first(), "Change");
  EXPECT_EQ(events.mid(events.size() - 2), (QStringList{"SelectedIndexChanged", "DropDownClose"}));
  EXPECT_EQ(combo->Value(), "z");
  EXPECT_EQ(combo->ID_Click(), "42");
  EXPECT_EQ(closedWith, 42);
  EXPECT_EQ(combo->ListIndex(), -1); // a tree pick leaves ListIndex alone
  EXPECT_FALSE(combo->dropDownOpen());
}

TEST_F(DropDown, SameIdsInTreeModeStayApart) {
  combo->setViewStyle(1);
  combo->AddItem("a", 7, "G");
  combo->AddItem("b", 7, "G");
  combo->OpenCombo();
  QTreeWidget *tree = window()->tree();
  QTreeWidgetItem *g = tree->topLevelItem(0);
  ASSERT_EQ(g->childCount(), 2);
  g->setExpanded(true);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                    tree->visualItemRect(g->child(1)).center());
  EXPECT_EQ(combo->Value(), "b");
  EXPECT_EQ(combo->ID_Click(), "7");
}

TEST_F(DropDown, PickerButtonOnlyRaisesItsClick) {
  QImage pic(16, 16, QImage::Format_ARGB32);
  pic.fill(Qt::red);
  combo->setDropDownPic(pic);
  fill(3);
  for (int status : {1, 0}) {
    combo->setStatus(status);
    combo->Refresh();
    events.clear();
    pressButton();
    EXPECT_EQ(events, QStringList{"DropDownPicClick"});
    EXPECT_FALSE(combo->dropDownOpen());
  }
  // Neither a click on the text in list-only style nor typing opens it.
  combo->setStatus(1);
  combo->Refresh();
  combo->setComboStyle(1);
  focusBox();
  QTest::mouseClick(box()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  combo->setComboStyle(0);
  leave();
  focusBox();
  QTest::keyClicks(box(), "ab");
  EXPECT_FALSE(events.contains("DropDownOpen"));
}

TEST_F(DropDown, EmptyPictureShowsTheShippedArrow) {
  TempFolder dir;
  QDir().mkpath(dir.file("bin"));
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::blue);
  ASSERT_TRUE(icon.save(dir.file("bin/dropdown.ico"), "ICO"));
  ProgramFolder::setPath(dir.path());
  combo->setDropDownPic(QImage());
  ProgramFolder::setPath(QString());
  const QImage strip = combo->grab(combo->stripRect()).toImage();
  EXPECT_EQ(strip.pixelColor(3 + 8, (strip.height() - 16) / 2 + 8), QColor(Qt::blue));
  // The empty picture keeps the button a drop button.
  fill(2);
  pressButton();
  EXPECT_TRUE(combo->dropDownOpen());
}

} // namespace
} // namespace tq::test
