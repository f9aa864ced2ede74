#include "elements/element_registry.h"
#include "elements/text/combo_box.h"
#include "elements/text/combo_items.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace tq {
namespace {

QStringList texts(const SComboBox &c) {
  QStringList out;
  for (int i = 0; i < c.ListCount(); ++i)
    out << c.List(i);
  return out;
}

TEST(ComboItems, NewElementState) {
  SComboBox c;
  EXPECT_EQ(c.ListIndex(), 0);
  EXPECT_EQ(c.ID_Click(), "-1");
  EXPECT_EQ(c.ListCount(), 0);
  EXPECT_TRUE(c.AutoFilter());
  EXPECT_EQ(c.ItemHeight(), 18);
  EXPECT_EQ(c.MaxDropDownItems(), 8);
}

TEST(ComboItems, FindItem) {
  SComboBox c;
  for (const char *s : {"AB", "", "abc", "b", "ab"})
    c.AddItem(s);
  struct Case {
    int start;
    const char *text;
    bool exact;
    int found;
  } cases[] = {
      {0, "ab", true, 4},   // exact is case-sensitive
      {0, "b", false, 2},   // containment finds abc first
      {0, "B", false, 0},   //
      {3, "b", false, 3},   // from the start given
      {0, "", false, 0},    // the empty text is in every non-empty text
      {1, "", false, 2},    // but not in an empty one
      {1, "", true, 1},     //
      {5, "ab", false, -1}, // a start past the end
      {-3, "AB", true, 0},  // a start below 0 reads as 0
      {0, "zz", false, -1},
  };
  for (const Case &k : cases)
    EXPECT_EQ(c.FindItem(k.start, k.text, k.exact), k.found) << k.start << " " << k.text << " " << k.exact;
}

TEST(ComboItems, RemoveItemAndBoundsChecks) {
  SComboBox c;
  c.AddItem("A", 1);
  c.AddItem("B", 2);
  c.AddItem("C", 3);
  c.RemoveItem(1);
  ASSERT_EQ(c.ListCount(), 2);
  EXPECT_EQ(c.List(1), "C");
  EXPECT_EQ(c.ListID(1), 3);
  // Indexes outside the list touch nothing.
  for (int bad : {2, -1, 99})
    c.RemoveItem(bad);
  EXPECT_EQ(texts(c), (QStringList{"A", "C"}));
  EXPECT_EQ(c.List(5), "");
  EXPECT_EQ(c.ListID(-1), 0);
  c.setList(7, "x");
  c.setListID(7, 5);
  EXPECT_EQ(texts(c), (QStringList{"A", "C"}));
  c.setListID(0, 11);
  EXPECT_EQ(c.ListID(0), 11);
  // A ListIndex outside the list is kept but writes nothing.
  c.setValue("kept");
  c.setListIndex(9);
  EXPECT_EQ(c.ListIndex(), 9);
  EXPECT_EQ(c.Value(), "kept");
  SComboBox empty;
  empty.RemoveItem(0);
  EXPECT_EQ(empty.ListCount(), 0);
}

TEST(ComboItems, ListIndexWritesTheValueButNotTheId) {
  SComboBox c;
  c.AddItem("A", 1);
  c.AddItem("B", 2);
  c.setListIndex(1);
  EXPECT_EQ(c.Value(), "B");
  EXPECT_EQ(c.ID_Click(), "-1");
  c.setListIndex(-1);
  EXPECT_EQ(c.Value(), "B");
  c.Clear();
  EXPECT_EQ(c.ListIndex(), -1);
  EXPECT_EQ(c.Value(), "B");
}

TEST(ComboItems, FixedListFromItemData) {
  struct Case {
    int sortMode;
    const char *data;
    QStringList items;
  } cases[] = {
      {0, "A\r\nB\r\n", {"A", "B", ""}},
      {0, "b\r\na\r\nc", {"b", "a", "c"}},
      {1, "b\r\na\r\nc", {"a", "b", "c"}},
      {2, "b\r\na\r\nc", {"c", "b", "a"}},
      {1, "b\r\nA\r\na\r\nB", {"A", "a", "b", "B"}}, // case does not count; equal texts keep their order
      {5, "b\r\na", {}},
  };
  for (const Case &k : cases) {
    SComboBox c;
    c.setDataStyle(1);
    c.setSortMode(k.sortMode);
    c.setItemData(k.data);
    EXPECT_EQ(texts(c), k.items) << k.sortMode << " " << k.data;
    for (int i = 0; i < c.ListCount(); ++i)
      EXPECT_EQ(c.ListID(i), 0);
  }
}

TEST(ComboItems, DataStyleAfterItemDataBuildsNothingUntilReassigned) {
  SComboBox c;
  c.setItemData("x\r\ny");
  c.setDataStyle(1);
  EXPECT_EQ(c.ListCount(), 0);
  c.setSortMode(0);
  EXPECT_EQ(c.ListCount(), 2);
  // An empty ItemData keeps the items there.
  c.setItemData("");
  EXPECT_EQ(c.ListCount(), 2);
}

TEST(ComboItems, ReSort) {
  SComboBox host;
  host.setSortMode(1);
  host.AddItem("b", 2);
  host.AddItem("a", 1);
  host.ReSort(); // a host-filled list stays as it is
  EXPECT_EQ(texts(host), (QStringList{"b", "a"}));
  EXPECT_EQ(host.ListID(0), 2);

  SComboBox fixed;
  fixed.setDataStyle(1);
  fixed.setItemData("q\r\nc\r\na\r\nb");
  fixed.Clear();
  fixed.AddItem("c", 3, "G"); // the subset a host kept after filtering
  fixed.AddItem("a", 1, "G");
  fixed.setSortMode(0); // rebuilds from ItemData: as written
  fixed.Clear();
  fixed.AddItem("c", 3, "G");
  fixed.AddItem("a", 1, "G");
  fixed.ReSort(); // SortMode 0 changes nothing
  EXPECT_EQ(texts(fixed), (QStringList{"c", "a"}));
  EXPECT_EQ(fixed.ListID(0), 3);
  fixed.setSortMode(2);
  fixed.Clear();
  fixed.AddItem("a", 1, "G");
  fixed.AddItem("c", 3, "G");
  fixed.ReSort();
  EXPECT_EQ(texts(fixed), (QStringList{"c", "a"}));
  EXPECT_EQ(fixed.ListID(0), 0);
  EXPECT_EQ(fixed.items().items().at(0).ParentStr, "");
}

TEST(ComboItems, TreeGroupsInOrderOfFirstAppearance) {
  const QList<ComboItem> items{{"x", 1, "G1"}, {"y", 2, "G2"}, {"z", 3, "G1"}, {"G1", 4, "x"}};
  const QList<ComboGroup> groups = comboTreeGroups(items);
  ASSERT_EQ(groups.size(), 3);
  EXPECT_EQ(groups[0].text, "G1");
  EXPECT_EQ(groups[0].items, (QList<int>{0, 2}));
  EXPECT_EQ(groups[1].text, "G2");
  EXPECT_EQ(groups[1].items, QList<int>{1});
  // A leaf's text never serves as a group: "x" gets a group of its own.
  EXPECT_EQ(groups[2].text, "x");
  EXPECT_EQ(groups[2].items, QList<int>{3});
}

TEST(ComboItems, RegisteredByClassName) {
  QWidget container;
  Element *e = ElementRegistry::instance().create("TalvorQuorvex.SComboBox", &container, "Box_Name");
  ASSERT_NE(e, nullptr);
  EXPECT_NE(qobject_cast<SComboBox *>(e), nullptr);
  EXPECT_TRUE(e->setProperty("ItemData", "a\r\nb"));
  EXPECT_EQ(e->property("ListCount").toInt(), 0);
}

} // namespace
} // namespace tq
