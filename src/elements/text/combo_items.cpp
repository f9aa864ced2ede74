/*
 * Keeps the entries of a drop-down list in one ordered store and derives from them the orders and
 * groups a list can be shown in. Access by index goes through contains(), so an index outside the
 * list has no effect. The free functions keep no state: they return new lists, and groups refer to
 * items by index, so they fit only the list they were made from.
 */
#include "elements/text/combo_items.h"

#include <QCollator>

#include <algorithm>

namespace tq {

void ComboItemList::add(const QString &text, int id, const QString &parent) {
  items_.append(ComboItem{text, id, parent});
}

void ComboItemList::remove(int index) {
  if (contains(index))
    items_.removeAt(index);
}

QString ComboItemList::text(int index) const {
  return contains(index) ? items_.at(index).ComboStr : QString();
}

void ComboItemList::setText(int index, const QString &text) {
  if (contains(index))
    items_[index].ComboStr = text;
}

int ComboItemList::id(int index) const {
  return contains(index) ? items_.at(index).ID : 0;
}

void ComboItemList::setId(int index, int id) {
  if (contains(index))
    items_[index].ID = id;
}

int ComboItemList::find(int start, const QString &text, bool exact) const {
  for (int i = std::max(start, 0); i < count(); ++i) {
    const QString &s = items_.at(i).ComboStr;
    // An empty search text finds the first empty item when exact, but the first non-empty one
    // otherwise.
    if (exact ? s == text : (!s.isEmpty() && s.contains(text, Qt::CaseSensitive)))
      return i;
  }
  return -1;
}

QStringList splitItemData(const QString &itemData) {
  return itemData.split(QStringLiteral("\r\n"));
}

QStringList sortedItemTexts(const QStringList &texts) {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  QStringList sorted = texts;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
  return sorted;
}

QStringList itemTextsInSortMode(const QStringList &texts, int sortMode) {
  switch (sortMode) {
  case 0:
    return texts;
  case 1:
    return sortedItemTexts(texts);
  case 2: {
    QStringList sorted = sortedItemTexts(texts);
    // Reversing also turns round texts that compare equal: "a", "A" ascending becomes "A", "a"
    // here.
    std::reverse(sorted.begin(), sorted.end());
    return sorted;
  }
  default:
    return {};
  }
}

QList<ComboGroup> comboTreeGroups(const QList<ComboItem> &items) {
  QList<ComboGroup> groups;
  for (int i = 0; i < items.size(); ++i) {
    const QString &parent = items.at(i).ParentStr;
    auto it =
        std::find_if(groups.begin(), groups.end(), [&](const ComboGroup &g) { return g.text == parent; });
    // Parents "A", "B", "A" give the groups A with items 0 and 2, and B with item 1.
    if (it == groups.end())
      groups.append(ComboGroup{parent, {i}});
    else
      it->items.append(i);
  }
  return groups;
}

} // namespace tq
