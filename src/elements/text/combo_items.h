#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tq {

// One entry of a drop-down list: the text shown and written into the field,
// the host's key (a data-table row's ID) and the group it sits under in tree
// mode. The three always travel together.
struct ComboItem {
  QString ComboStr;
  int ID = 0;
  QString ParentStr;

  bool operator==(const ComboItem &) const = default;
};

// The ordered item store of the drop-down list. Every search is a plain scan
// in list order: lists are short and rebuilt by the host at every opening.
class ComboItemList {
public:
  int count() const { return int(items_.size()); }
  const QList<ComboItem> &items() const { return items_; }
  bool contains(int index) const { return index >= 0 && index < count(); }

  void add(const QString &text, int id, const QString &parent);
  void clear() { items_.clear(); }
  // Removes one item; an index outside the list is ignored (it would
  // otherwise take the last item with it).
  void remove(int index);

  // Bounds-checked access: outside the list reads give "" and 0, writes do
  // nothing.
  QString text(int index) const;
  void setText(int index, const QString &text);
  int id(int index) const;
  void setId(int index, int id);

  // The first item at or after start whose text equals (exact) or contains
  // the searched text, case-sensitive; -1 when none. A start below 0 reads
  // as 0. An empty item never contains anything, not even the empty text.
  int find(int start, const QString &text, bool exact) const;

private:
  QList<ComboItem> items_;
};

// The lines of a fixed item list, split at every CR LF; empty lines count.
QStringList splitItemData(const QString &itemData);

// Texts in the order of a sorted list box: ascending without regard to case
// in the user's locale; equal texts keep their order.
QStringList sortedItemTexts(const QStringList &texts);

// The texts of a fixed list in the order a sort mode gives: 0 as written, 1
// ascending, 2 descending; any other mode gives no items.
QStringList itemTextsInSortMode(const QStringList &texts, int sortMode);

// One group of the two-level tree: the group text and the indexes of its
// items, in list order.
struct ComboGroup {
  QString text;
  QList<int> items;
};

// Groups the items by their ParentStr (compared case-sensitively), groups in
// the order of their first appearance.
QList<ComboGroup> comboTreeGroups(const QList<ComboItem> &items);

} // namespace tq
