// The property grid: its model (positions, captions, dump) and the view's
// tick buttons, choosers and editors.
#include "platform/controls/property_grid.h"
#include "platform/controls/property_grid_delegate.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/win_color.h"
#include "support/grab.h"
#include "support/scripted_ui.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tq {
namespace {

// Categories and items are counted from 1. The first category goes from 名称, a, b, c to 名称, a, b,
// 间隔, c with the insert, then to 名称, b, 间隔, c when position 2 is removed.
TEST(PropertyGridModel, ItemsByCaptionAndPosition) {
  PropertyGridModel m;
  PropCategory *show = m.addCategory(QStringLiteral("显示"));
  // The two leading blanks belong to the caption; name() gives the text without them, so "  a" is
  // read back as "a" below.
  for (const char *c : {"  名称", "  a", "  b", "  c"})
    show->addItem(PropKind::Text, QString::fromUtf8(c), QString());
  PropItem *font =
      m.addCategory(QStringLiteral("打印"))->addItem(PropKind::Font, QStringLiteral("  打印字体"), QFont());
  PropItem *width = font->addChild(PropKind::Double, QStringLiteral("  字符宽度"), 0);

  // Insert position 3 puts an item fourth; hidden items keep their place.
  PropItem *inserted = show->insertItem(3, PropKind::Double, QStringLiteral("  间隔"), 0);
  EXPECT_EQ(m.item(1, 4), inserted);
  m.item(1, 2)->hidden = true;
  EXPECT_EQ(m.item(1, 2)->name(), QStringLiteral("a"));
  // Removing position 2 drops a, hidden as it is, and b moves up into its place.
  show->removeItem(2);
  EXPECT_EQ(m.item(1, 2)->name(), QStringLiteral("b"));
  show->removeItem(99); // out of range: nothing
  EXPECT_EQ(show->itemCount(), 4);

  // The search goes down into sub-items: 字符宽度 hangs under the font item, not directly under a
  // category.
  EXPECT_EQ(m.findItem(QStringLiteral("字符宽度")), width);
  EXPECT_EQ(m.findItem(QStringLiteral("  字符宽度")), width);
  // Either the bare name or the whole caption with both blanks matches; with one blank the text is
  // neither.
  EXPECT_EQ(m.findItem(QStringLiteral(" 字符宽度")), nullptr);
  EXPECT_EQ(width->parent(), font);
  EXPECT_EQ(m.indexOf(m.findCategory(QStringLiteral("打印"))), 2);
  // There are only two categories, so a position past the last gives null.
  EXPECT_EQ(m.item(3, 1), nullptr);
  // Two categories, four items in the first and one in the second make 7; the font's sub-item is
  // not counted.
  EXPECT_EQ(m.rowCount(), 2 + 4 + 1);
}

TEST(PropertyGridModel, ChoicesShowTheirTextAndReadOnlyRefusesEdits) {
  PropertyGridModel m;
  // The value is the text "2" while the choices hold numbers, so displayText has to match across
  // the two types to find 虚线.
  PropItem *item = m.addCategory(QStringLiteral("显示"))
                       ->addItem(PropKind::Choice, QStringLiteral("  线型"), QStringLiteral("2"));
  item->addChoice(QStringLiteral("实线"), 1);
  item->addChoice(QStringLiteral("虚线"), 2);
  item->addChoice(QStringLiteral("点线"), 3);
  EXPECT_EQ(item->displayText(), QStringLiteral("虚线"));
  item->value = QVariant();
  EXPECT_EQ(item->displayText(), QString()); // Null matches no choice
  // 点线 moves up to index 1 of the vector but keeps its stored value 3, which the commits below
  // use.
  item->removeChoice(2);
  EXPECT_EQ(item->choices.size(), 2u);
  EXPECT_EQ(item->choices[1].text, QStringLiteral("点线"));

  QSignalSpy changed(&m, &PropertyGridModel::valueChanged);
  item->readOnly = true;
  // The value is Null here, so 3 would be a real change: the missing signal is due to readOnly
  // alone.
  m.commitValue(item, 3);
  EXPECT_EQ(changed.count(), 0);
  item->readOnly = false;
  m.commitValue(item, 3);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(item->displayText(), QStringLiteral("点线"));
}

// Each test gets its own grid: an expanded category of seven items, the last of them hidden, and a
// second category with one item. The pointers lead into the grid's model, so a test that removes
// items or clears the model must not use the matching pointers afterwards.
class PropertyGridView : public ::testing::Test {
protected:
  void SetUp() override {
    grid.resize(250, 320);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without the
    // icons.
    ASSERT_TRUE(grid.loadIcons(ProgramFolder::resolve(QStringLiteral("Bin\\CheckImage.bmp"))));
    PropCategory *show = grid.model().addCategory(QStringLiteral("显示"));
    // A tree view has no rectangle for rows in a collapsed branch, and ClicksReachTheOwner finds
    // the place to click from such a rectangle.
    show->expanded = true;
    name = show->addItem(PropKind::Text, QStringLiteral("  名称"), QStringLiteral("线1"));
    name->description = QStringLiteral("标识该控件的名称。");
    tick = show->addItem(PropKind::Text, QStringLiteral("  是否打印"), QString());
    tick->editStyle = PropEditStyle::NoEdit;
    // The buttons of tick and untick differ only in the last number, 1 here and 0 there.
    tick->buttons.push_back(PropButton{1, true, true, 0, 100, 1});
    untick = show->addItem(PropKind::Text, QStringLiteral("  加锁"), QString());
    untick->editStyle = PropEditStyle::NoEdit;
    untick->buttons.push_back(PropButton{1, true, true, 0, 100, 0});
    colour = show->addItem(PropKind::Color, QStringLiteral("  颜色"), qint64(winRgb(200, 30, 30)));
    type = show->addItem(PropKind::Choice, QStringLiteral("  线型"), 1);
    type->addChoice(QStringLiteral("实线"), 1);
    type->addChoice(QStringLiteral("虚线"), 2);
    code = show->addItem(PropKind::Text, QStringLiteral("  运行代码"), QStringLiteral("MsgBox 1"));
    code->editStyle = PropEditStyle::DialogText;
    // As the seventh item it sits in row 6 of the first category, the row the icon test asks
    // about.
    PropItem *hidden = show->addItem(PropKind::Text, QStringLiteral("  隐藏"), QStringLiteral("x"));
    hidden->hidden = true;
    PropCategory *misc = grid.model().addCategory(QStringLiteral("杂项"));
    misc->addItem(PropKind::Number, QStringLiteral("  TAB键顺序"), 3);
    grid.model().notifyChanged();
    grid.show();
  }

  // Declared before the grid, so it is built first and destroyed last: the scripted answers are
  // there for the grid's whole life.
  test::ScriptedUi ui;
  PropertyGrid grid;
  PropItem *name = nullptr, *tick = nullptr, *untick = nullptr, *colour = nullptr, *type = nullptr,
           *code = nullptr;
};

TEST_F(PropertyGridView, IconsAreMaskedAndShowTheTickState) {
  // Magenta is transparent; the two icons differ.
  EXPECT_EQ(grid.icon(0).toImage().pixelColor(0, 0).alpha(), 0);
  EXPECT_NE(grid.icon(0).toImage(), grid.icon(1).toImage());
  grid.selectItem(colour);
  test::grabWidget(&grid, QStringLiteral("property_grid"));
  const QImage shot = grid.grab().toImage();
  EXPECT_FALSE(shot.isNull());
  // The hidden item keeps its row in the view but is not shown.
  EXPECT_TRUE(grid.view()->isRowHidden(6, grid.view()->model()->index(0, 0)));
}

TEST_F(PropertyGridView, ClicksReachTheOwner) {
  QSignalSpy clicked(&grid.model(), &PropertyGridModel::buttonClicked);
  QSignalSpy changed(&grid.model(), &PropertyGridModel::valueChanged);
  grid.activateValue(tick);
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked[0][0].value<PropItem *>(), tick);
  EXPECT_EQ(clicked[0][1].toInt(), 1);

  // The "…" of a dialog item, at the right end of its value.
  grid.selectItem(code);
  // selectItem has made the item's row current; column 1 of that row holds the value. visualRect
  // gives viewport coordinates, so the click must go to the viewport and not to the view.
  const QRect cell = grid.view()->visualRect(grid.view()->currentIndex().siblingAtColumn(1));
  QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 8, cell.center().y()));
  ASSERT_EQ(clicked.count(), 2);
  EXPECT_EQ(clicked[1][0].value<PropItem *>(), code);
  // This item has no entry in its buttons, and its "…" is reported as 0, where the tick's button
  // gave 1.
  EXPECT_EQ(clicked[1][1].toInt(), 0);

  // Colours are asked for through the UI service and stored as 0x00BBGGRR.
  ui.answerColor(QColor(0x10, 0x20, 0x30));
  grid.activateValue(colour);
  EXPECT_EQ(colour->value.toLongLong(), 0x302010);
  // No colour stands for a cancelled dialog: the stored value stays and no change is told.
  ui.answerColor(std::nullopt);
  grid.activateValue(colour);
  EXPECT_EQ(colour->value.toLongLong(), 0x302010);
  // Only the answered colour counts; neither button click changes a value.
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(PropertyGridView, KeysReachTheOwner) {
  QSignalSpy keys(&grid, &PropertyGrid::keyDown);
  grid.activateWindow();
  grid.view()->setFocus();
  QTest::keyClick(grid.view(), Qt::Key_Delete, Qt::ShiftModifier);
  // keyClick presses Shift itself before Delete, so more than one key may be reported; the last
  // one is Delete.
  ASSERT_GE(keys.count(), 1);
  EXPECT_EQ(keys.back()[0].toInt(), int(Qt::Key_Delete));
  EXPECT_EQ(keys.back()[1].toInt(), 1);
}

TEST_F(PropertyGridView, ChoiceEditorWritesTheStoredValue) {
  grid.selectItem(type);
  EXPECT_EQ(grid.selectedItem(), type);
  EXPECT_EQ(grid.model().selectedItem(), type);
  const QModelIndex at = grid.view()->currentIndex().siblingAtColumn(1);
  grid.view()->edit(at);
  auto *combo = grid.view()->findChild<QComboBox *>();
  ASSERT_TRUE(combo);
  EXPECT_FALSE(combo->isEditable());
  EXPECT_EQ(combo->currentText(), QStringLiteral("实线"));
  combo->setCurrentIndex(1);
  // Setting the index from code does not count as the user's pick, so the editor is handed to the
  // delegate directly. The stored result is the choice's value 2, not the combo's index 1.
  grid.view()->itemDelegate()->setModelData(combo, grid.view()->model(), at);
  EXPECT_EQ(type->value.toInt(), 2);
}

// A number typed into a spin item is the number stored, or the bound it
// passes: never the digits typed before the keystroke that passed it.
TEST_F(PropertyGridView, TypedNumbersAreTakenToTheirBounds) {
  PropCategory *place = grid.model().addCategory(QStringLiteral("位置"));
  place->expanded = true;
  PropItem *left = place->addItem(PropKind::Number, QStringLiteral("  左边距"), 100);
  // Without a lower bound -20 is stored as typed.
  left->setSpin(std::nullopt, 650); // an 800 px canvas, a 150 px field
  PropItem *gap = place->addItem(PropKind::Number, QStringLiteral("  间隔"), 5);
  gap->setSpin(1, 100);
  PropItem *mm = place->addItem(PropKind::Double, QStringLiteral("  打印左边距"), 10.0);
  mm->setSpin(0, 50);
  // No setSpin here: the only limit left is the range of int.
  PropItem *open = place->addItem(PropKind::Number, QStringLiteral("  TAB"), 3);
  grid.model().notifyChanged();

  // Whole-number items round first and are bounded after: "0.4" becomes 0 and is then raised to 1.
  // Halves go away from zero, so "2.5" gives 3. Doubles keep two decimals, so "12.346" gives
  // 12.35. Text without a number, "" or ".", leaves the old value 100.
  struct Case {
    PropItem *item;
    const char *typed;
    double stored;
  } cases[] = {
      {left, "700", 650},
      {left, "99999", 650},
      {left, "650", 650},
      {left, "123", 123},
      {left, "-20", -20},
      {left, "99999999999", 650},
      {left, "", 100},
      {gap, "0", 1},
      {gap, "150", 100},
      {gap, "42", 42},
      {mm, "75.5", 50},
      {mm, "12.346", 12.35},
      {mm, "7.5", 7.5},
      {mm, "-3", 0},
      {open, "99999999999", double(INT_MAX)},
      // A fraction in a whole-number item is rounded, never its digits joined.
      {open, "3.7", 4},
      {left, "-2.6", -3},
      {gap, "0.4", 1},
      {gap, "2.5", 3},
      {left, ".", 100},
      // Full-width digits, as an input method types them.
      {mm, "１２．５", 12.5},
      {gap, "４２", 42},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.item->caption.toStdString() + " typed " + c.typed);
    // Put back at the end of the round, so each case starts from the item's first value; the cases
    // that expect 100 depend on it.
    const QVariant before = c.item->value;
    grid.selectItem(c.item);
    const QModelIndex at = grid.view()->currentIndex().siblingAtColumn(1);
    grid.view()->edit(at);
    auto *spin = grid.view()->findChild<QAbstractSpinBox *>();
    ASSERT_TRUE(spin);
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Backspace);
    // Full-width characters as an input method's keyboard hands them over.
    for (const QChar ch : QString::fromUtf8(c.typed)) {
      if (ch.unicode() < 128) {
        QTest::keyClick(spin, char(ch.unicode()));
        continue;
      }
      // There is no key code for these characters, so the event carries only the text, with key 0.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(spin, &press);
    }
    QTest::keyClick(spin, Qt::Key_Return);
    QCoreApplication::processEvents(); // Enter commits and closes the editor queued
    // processEvents alone may leave a deleteLater pending. The old editor must be gone, or
    // findChild in the next round could return it instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(grid.view()->findChild<QAbstractSpinBox *>());
    EXPECT_DOUBLE_EQ(c.item->value.toDouble(), c.stored);
    c.item->value = before;
  }
}

// Whether the view's rows are the model's items, row for row, and nothing else.
bool rowsMatchItems(PropertyGrid &grid) {
  const QAbstractItemModel *rows = grid.view()->model();
  // A std::function, since the lambda calls itself by name to go down through the sub-items.
  std::function<bool(const QModelIndex &, const PropItem *)> same = [&](const QModelIndex &row,
                                                                        const PropItem *item) {
    // Comparing the counts first means a surplus row fails too, not just a missing or wrong one.
    if (PropertyGridDelegate::itemAt(row) != item || rows->rowCount(row) != item->childCount())
      return false;
    // The model counts from 1 and Qt's rows from 0, hence i - 1 for the row.
    for (int i = 1; i <= item->childCount(); ++i)
      if (!same(rows->index(i - 1, 0, row), item->child(i)))
        return false;
    return true;
  };
  PropertyGridModel &m = grid.model();
  if (rows->rowCount() != m.categoryCount())
    return false;
  for (int c = 1; c <= m.categoryCount(); ++c) {
    // A category's own row is checked only by its number of items; the items below it are compared
    // by pointer.
    const QModelIndex head = rows->index(c - 1, 0);
    if (rows->rowCount(head) != m.category(c)->itemCount())
      return false;
    for (int i = 1; i <= m.category(c)->itemCount(); ++i)
      if (!same(rows->index(i - 1, 0, head), m.category(c)->item(i)))
        return false;
  }
  return true;
}

// Rows point at the model's items: whatever the model drops, the view and
// the selection let go of first, even while a dropped row is current.
TEST_F(PropertyGridView, RowsLeaveBeforeTheItemsTheModelDrops) {
  PropCategory *show = grid.model().category(1);
  // The order matters: clear() also drops the category that show points to, and each round begins
  // by adding to it, so emptying the model has to come last.
  const std::pair<const char *, std::function<void(PropItem *)>> drops[] = {
      {"sub-items cleared", [](PropItem *parts) { parts->clearChildren(); }},
      {"item removed with its sub-items", [&](PropItem *parts) { show->removeItem(show->indexOf(parts)); }},
      {"model emptied", [&](PropItem *) { grid.model().clear(); }},
  };
  for (const auto &[what, drop] : drops) {
    SCOPED_TRACE(what);
    // The first round leaves its item behind without sub-items, so the second round has two with
    // this caption; its drop finds the position from the pointer, not the caption.
    PropItem *parts = show->addItem(PropKind::Text, QStringLiteral("  日期间隔"), QStringLiteral("46,46,46"));
    std::vector<const PropItem *> dropped;
    for (const char *c : {"  年", "  月", "  日"})
      dropped.push_back(parts->addChild(PropKind::Double, QString::fromUtf8(c), 46));
    grid.model().notifyChanged();
    // Makes a sub-item current, so that each drop takes away the selected row.
    grid.selectItem(parts->child(2));
    ASSERT_EQ(grid.model().selectedItem(), parts->child(2));
    // Clearing the sub-items leaves their parent alive, and it may rightly be selected afterwards.
    if (std::string(what) != "sub-items cleared")
      dropped.push_back(parts);

    drop(parts);
    // Checked before any notify call: the rows must already have gone during the drop itself.
    EXPECT_TRUE(rowsMatchItems(grid));
    // What reads the rows before the owner builds them again.
    grid.model().notifyItemsChanged();
    grid.view()->viewport()->repaint();
    // These pointers may lead to destroyed items, so they are only compared, never followed.
    for (const PropItem *gone : dropped) {
      EXPECT_NE(grid.selectedItem(), gone);
      EXPECT_NE(grid.model().selectedItem(), gone);
    }
    grid.model().notifyChanged();
    EXPECT_TRUE(rowsMatchItems(grid));
  }
}

} // namespace
} // namespace tq
