/*
 * Keeps the data behind the property grid: categories own items and items own child items, each
 * through a unique_ptr, so a pointer handed out survives changes to its siblings. Lookups by
 * number count from 1 and give nullptr when out of range, and the indexOf methods give 0 for not
 * found. Removing items or clearing the model signals first and frees afterwards, so listeners can
 * let go of pointers that are still valid. Edits and button clicks enter through commitValue and
 * clickButton and leave as signals.
 */
#include "platform/controls/property_grid_model.h"

#include <QFont>
#include <QStringList>

#include <algorithm>

namespace tq {

namespace {

// A caption may carry this prefix and still be found without it. Its length is repeated as the 2
// in sameCaption and PropItem::name, so the three must change together.
const QString kBlanks = QStringLiteral("  ");

// A stored "  Width" is found by "  Width" and by "Width", but a stored "Width" is not found by "
// Width". Only one pair of blanks is skipped.
bool sameCaption(const QString &caption, const QString &wanted) {
  if (caption == wanted)
    return true;
  return caption.startsWith(kBlanks) && QStringView(caption).mid(2) == wanted;
}

// Twelve significant digits hide binary rounding noise, so 0.1 prints as "0.1" and 650 as "650".
QString numberText(double v) {
  return QString::number(v, 'g', 12);
}

// Strings are put in quotes so that the text "1" and the number 1 differ in the dump.
QString valueText(const QVariant &v) {
  if (!v.isValid() || v.isNull())
    return QStringLiteral("Null");
  if (v.typeId() == QMetaType::QFont) {
    const QFont f = v.value<QFont>();
    QString t = QStringLiteral("font(") + f.family() + QLatin1Char(' ') + QString::number(f.pointSizeF());
    if (f.bold())
      t += QStringLiteral(" bold");
    if (f.italic())
      t += QStringLiteral(" italic");
    if (f.underline())
      t += QStringLiteral(" underline");
    if (f.strikeOut())
      t += QStringLiteral(" strikeout");
    return t + QLatin1Char(')');
  }
  if (v.typeId() == QMetaType::QString)
    return QLatin1Char('"') + v.toString() + QLatin1Char('"');
  return v.toString();
}

// Writes the item's line first and then its children, two blanks deeper per level.
void dumpItem(const PropItem &item, int depth, QStringList &out) {
  QString line = QString(depth * 2, QLatin1Char(' ')) + item.caption + QStringLiteral(" #") +
                 QString::number(int(item.kind));
  if (item.isCheckItem()) {
    const PropButton *b = item.button(1);
    // The question mark tells a missing tick button apart from one whose icon is 0.
    line += QStringLiteral(" check=") + (b ? QString::number(b->iconIndex) : QStringLiteral("?"));
    if (!item.value.toString().isEmpty())
      line += QStringLiteral(" text=") + valueText(item.value);
  } else if (item.kind == PropKind::Picture) {
    line += item.picture.isNull()
                ? QStringLiteral(" = (none)")
                : QStringLiteral(" = picture %1x%2").arg(item.picture.width()).arg(item.picture.height());
  } else {
    line += QStringLiteral(" = ") + valueText(item.value);
    if (item.kind == PropKind::Choice)
      line += QStringLiteral(" \"") + item.displayText() + QLatin1Char('"');
  }
  // Default and NoEdit both leave the style out, so the dump does not tell them apart.
  if (item.editStyle != PropEditStyle::Default && item.editStyle != PropEditStyle::NoEdit)
    line += QStringLiteral(" style=") + QString::number(int(item.editStyle));
  if (item.spin) {
    // A missing bound is left blank: a lowest value of 0 alone prints "0..", a highest of 100
    // alone prints "..100".
    line += QStringLiteral(" spin=") + (item.spin->lowest ? numberText(*item.spin->lowest) : QString()) +
            QStringLiteral("..") + (item.spin->highest ? numberText(*item.spin->highest) : QString());
  }
  if (item.readOnly)
    line += QStringLiteral(" readonly");
  if (item.hidden)
    line += QStringLiteral(" hidden");
  if (!item.choices.empty()) {
    QStringList cs;
    for (const PropChoice &c : item.choices)
      cs << (c.value.isValid() ? c.text + QLatin1Char('=') + c.value.toString() : c.text);
    line += QStringLiteral(" {") + cs.join(QLatin1Char('|')) + QLatin1Char('}');
  }
  out << line;
  for (int i = 1; i <= item.childCount(); ++i)
    dumpItem(*item.child(i), depth + 1, out);
}

} // namespace

QString PropItem::name() const {
  return caption.startsWith(kBlanks) ? caption.mid(2) : caption;
}

// The result points into buttons itself, so do not keep it across changes to that list. If an id
// occurs twice, the first one is returned.
PropButton *PropItem::button(int id) {
  for (PropButton &b : buttons)
    if (b.id == id)
      return &b;
  return nullptr;
}

const PropButton *PropItem::button(int id) const {
  for (const PropButton &b : buttons)
    if (b.id == id)
      return &b;
  return nullptr;
}

// The text for the value cell. A Choice with a null value or without a matching choice gives an
// empty text, and colours and pictures give none because they are drawn instead.
QString PropItem::displayText() const {
  if (isCheckItem())
    return value.toString();
  if (kind == PropKind::Choice) {
    // Compared as text, so a stored "2" finds the choice of the number 2.
    const QString v = value.toString();
    for (const PropChoice &c : choices)
      if (c.value.isValid() && !value.isNull() && c.value.toString() == v)
        return c.text;
    return QString();
  }
  if (kind == PropKind::Color || kind == PropKind::Picture)
    return QString();
  return value.toString();
}

// An invalid `stored` means the choice has no value of its own, and displayText will then never
// match it.
void PropItem::addChoice(const QString &text, const QVariant &stored) {
  choices.push_back(PropChoice{text, stored});
}

// Counts from 1, so with three choices n = 3 removes the last; a number outside the list does
// nothing.
void PropItem::removeChoice(int n) {
  if (n >= 1 && n <= int(choices.size()))
    choices.erase(choices.begin() + (n - 1));
}

// The child takes over this item's category, through which clearChildren later reaches the model.
// The item keeps ownership of the returned pointer.
PropItem *PropItem::addChild(PropKind kind, const QString &caption, const QVariant &value) {
  children_.push_back(std::make_unique<PropItem>(kind, caption, value, category_, this));
  return children_.back().get();
}

void PropItem::clearChildren() {
  // All children are announced before any is freed, so listeners still see the whole set. An item
  // without a category or model has nobody to tell.
  if (PropertyGridModel *model = category_ ? category_->model() : nullptr)
    for (const auto &c : children_)
      model->aboutToRemove(c.get());
  children_.clear();
}

PropItem *PropItem::child(int n) const {
  return n >= 1 && n <= childCount() ? children_.at(size_t(n - 1)).get() : nullptr;
}

// Searches direct children only, not their children.
PropItem *PropItem::findChild(const QString &caption) const {
  for (const auto &c : children_)
    if (sameCaption(c->caption, caption))
      return c.get();
  return nullptr;
}

PropItem *PropCategory::addItem(PropKind kind, const QString &caption, const QVariant &value) {
  items_.push_back(std::make_unique<PropItem>(kind, caption, value, this, nullptr));
  return items_.back().get();
}

PropItem *PropCategory::insertItem(int position, PropKind kind, const QString &caption,
                                   const QVariant &value) {
  // Unlike item(), the position counts from 0 and names the place to insert at. With three items,
  // 0 or less puts the new one first, and 3 or more puts it last.
  const int at = std::clamp(position, 0, itemCount());
  auto it =
      items_.insert(items_.begin() + at, std::make_unique<PropItem>(kind, caption, value, this, nullptr));
  return it->get();
}

void PropCategory::removeItem(int n) {
  if (n < 1 || n > itemCount())
    return;
  // Must run before the erase, which frees the item that the listeners are given.
  if (model_)
    model_->aboutToRemove(items_[size_t(n - 1)].get());
  items_.erase(items_.begin() + (n - 1));
}

PropItem *PropCategory::item(int n) const {
  return n >= 1 && n <= itemCount() ? items_.at(size_t(n - 1)).get() : nullptr;
}

PropItem *PropCategory::findItem(const QString &caption) const {
  for (const auto &i : items_)
    if (sameCaption(i->caption, caption))
      return i.get();
  return nullptr;
}

int PropCategory::indexOf(const PropItem *item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item)
      return int(i) + 1;
  return 0;
}

PropertyGridModel::PropertyGridModel(QObject *parent) : QObject(parent) {}

PropertyGridModel::~PropertyGridModel() = default;

// The signal goes out while the items still exist, and the selection is dropped before they are
// freed so that it cannot dangle.
void PropertyGridModel::clear() {
  emit aboutToClear();
  selected_ = nullptr;
  categories_.clear();
}

// Call this while the item is still alive. The walk goes up from the selection: if a child of the
// removed item is selected, the second step reaches the item and the selection is cleared.
void PropertyGridModel::aboutToRemove(PropItem *item) {
  emit itemAboutToBeRemoved(item);
  // The selection may sit on the item or below it; its parents are alive.
  for (const PropItem *p = selected_; p; p = p->parent())
    if (p == item) {
      selected_ = nullptr;
      break;
    }
}

PropCategory *PropertyGridModel::addCategory(const QString &caption) {
  categories_.push_back(std::make_unique<PropCategory>(caption, this));
  return categories_.back().get();
}

PropCategory *PropertyGridModel::category(int n) const {
  return n >= 1 && n <= categoryCount() ? categories_.at(size_t(n - 1)).get() : nullptr;
}

// Compares the caption exactly; the leading blanks that item lookups skip count here.
PropCategory *PropertyGridModel::findCategory(const QString &caption) const {
  for (const auto &c : categories_)
    if (c->caption == caption)
      return c.get();
  return nullptr;
}

int PropertyGridModel::indexOf(const PropCategory *category) const {
  for (size_t i = 0; i < categories_.size(); ++i)
    if (categories_[i].get() == category)
      return int(i) + 1;
  return 0;
}

PropItem *PropertyGridModel::item(int category, int position) const {
  const PropCategory *c = this->category(category);
  return c ? c->item(position) : nullptr;
}

// Checks each item, then its direct children, before moving to the next item, so the first match
// in that order wins. Deeper levels are not searched.
PropItem *PropertyGridModel::findItem(const QString &caption) const {
  for (const auto &c : categories_) {
    for (int i = 1; i <= c->itemCount(); ++i) {
      PropItem *item = c->item(i);
      if (sameCaption(item->caption, caption))
        return item;
      if (PropItem *sub = item->findChild(caption))
        return sub;
    }
  }
  return nullptr;
}

// Counts one row per category plus its top-level items, whether expanded or not; child items are
// left out. Two categories with three items and none give 5.
int PropertyGridModel::rowCount() const {
  int rows = 0;
  for (const auto &c : categories_)
    rows += 1 + c->itemCount();
  return rows;
}

QString PropertyGridModel::dump() const {
  QStringList out;
  for (const auto &c : categories_) {
    // The leading sign shows whether the category is expanded (+) or collapsed (-).
    out << (c->expanded ? QStringLiteral("+") : QStringLiteral("-")) + c->caption;
    for (int i = 1; i <= c->itemCount(); ++i)
      dumpItem(*c->item(i), 0, out);
  }
  return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The value is stored before the signal, so listeners read the new one from the item. Equal values
// are not filtered out here; the delegate's setModelData does that for edits in the grid.
void PropertyGridModel::commitValue(PropItem *item, const QVariant &value) {
  if (!item || item->readOnly)
    return;
  item->value = value;
  emit valueChanged(item);
}

// Being read-only does not stop a click, and the id is passed on without being looked up in the
// item's buttons.
void PropertyGridModel::clickButton(PropItem *item, int buttonId) {
  if (!item)
    return;
  emit buttonClicked(item, buttonId);
}

} // namespace tq
