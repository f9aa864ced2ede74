// The dispatch of an edited property item and what every family of items
// shares: finding the element row again, writing it in the batch, the
// element's properties by name and the exit.
#include "designer/property_grid/property_edit.h"

#include "data/names.h"
#include "elements/element.h"
#include "platform/db/recordset.h"
#include "platform/ui/font_text.h"
#include "platform/ui/ui_service.h"

#include <QWidget>

namespace tq::designer {

PropertyEditHost::~PropertyEditHost() = default;

PropertyEdit::PropertyEdit(PropertyGridModel &grid, db::Recordset &rows, PropertyEditHost &host,
                           PropertyBuilder *builder)
    : grid_(grid), rows_(rows), host_(host), builder_(builder) {}

void PropertyEdit::bind(int row) {
  key_ = QVariant();
  name_.clear();
  row_ = -1;
  if (row < 0 || row >= rows_.recordCount())
    return;
  const int id = rows_.fieldIndex(data::col::ElementID);
  if (id >= 0 && !rows_.value(row, id).isNull())
    key_ = rows_.value(row, id);
  name_ = rows_.value(row, rows_.fieldIndex(data::col::ElementName)).toString();
  row_ = row;
}

int PropertyEdit::elementRow() const {
  // Rows move when others are added or removed: the bound row is checked,
  // then looked for by its key, or by its name while it has no key yet.
  auto matches = [&](int r) {
    if (r < 0 || r >= rows_.recordCount())
      return false;
    if (key_.isValid())
      return rows_.value(r, rows_.fieldIndex(data::col::ElementID)) == key_;
    return rows_.value(r, rows_.fieldIndex(data::col::ElementName)).toString() == name_;
  };
  if (matches(row_))
    return row_;
  row_ = -1;
  if (name_.isEmpty() && !key_.isValid())
    return -1;
  for (int r = 0; r < rows_.recordCount(); ++r)
    if (matches(r))
      return row_ = r;
  return -1;
}

// ---- row and element access ---------------------------------------------------

QVariant PropertyEdit::col(const QString &column) const {
  const int r = elementRow();
  const int f = rows_.fieldIndex(column);
  return r < 0 || f < 0 ? QVariant() : rows_.value(r, f);
}

int PropertyEdit::number(const QString &column) const {
  bool ok = false;
  const double d = col(column).toString().trimmed().toDouble(&ok);
  return ok ? int(d) : 0;
}

void PropertyEdit::write(const QString &column, const QVariant &value) {
  const int r = elementRow();
  const int f = rows_.fieldIndex(column);
  if (r < 0 || f < 0 || !rows_.setValue(r, f, value)) {
    if (failure_.isEmpty())
      failure_ = f < 0 ? column : rows_.lastError();
  }
}

void PropertyEdit::setProp(const char *name, const QVariant &value) {
  if (QWidget *w = host_.currentElement())
    w->setProperty(name, value);
}

QVariant PropertyEdit::prop(const char *name) const {
  QWidget *w = host_.currentElement();
  return w ? w->property(name) : QVariant();
}

void PropertyEdit::refreshElement() {
  QWidget *w = host_.currentElement();
  if (!w)
    return;
  if (auto *e = qobject_cast<Element *>(w))
    e->Refresh();
  else if (w->metaObject()->indexOfMethod("Refresh()") >= 0)
    QMetaObject::invokeMethod(w, "Refresh");
  else
    w->update();
}

int PropertyEdit::checkValue(const PropItem *item) {
  const PropButton *b = item ? item->button(1) : nullptr;
  return b ? b->iconIndex : 0;
}

void PropertyEdit::setCheckValue(PropItem *item, int value) {
  if (PropButton *b = item ? item->button(1) : nullptr)
    b->iconIndex = value;
}

void PropertyEdit::refuse(const QString &message, PropItem *select) {
  ui::warn(message);
  if (select)
    grid_.requestSelect(select);
}

// ---- dispatch ------------------------------------------------------------------

void PropertyEdit::PropertyGrid1_ValueChanged(PropItem *item) {
  if (!item || elementRow() < 0)
    return;
  // The builder's indent comes off: every pair of blanks goes.
  const QString caption = QString(item->caption).replace(QStringLiteral("  "), QString());
  failure_.clear();
  lastFailed_ = false;
  const Done done = dispatch(caption, item);
  changedItems();
  if (!failure_.isEmpty()) {
    // A setting the row cannot hold abandons the edit; what was set stays.
    ui::error(QStringLiteral("无法保存\"%1\"的设置：%2").arg(caption, failure_));
    failure_.clear();
    lastFailed_ = true;
    return;
  }
  if (done == Done::NoExit)
    return;
  if (kind() != QStringLiteral("按钮"))
    refreshElement();
  host_.markModified();
}

PropertyEdit::Done PropertyEdit::dispatch(const QString &caption, PropItem *item) {
  // The captions of the families never overlap, so their order is free.
  for (auto family :
       {&PropertyEdit::editName, &PropertyEdit::editGrid, &PropertyEdit::editCodePicture,
        &PropertyEdit::editAmount, &PropertyEdit::editText, &PropertyEdit::editDate,
        &PropertyEdit::editAppearance, &PropertyEdit::editPosition, &PropertyEdit::editScriptItem,
        &PropertyEdit::editPrint, &PropertyEdit::editDataLink, &PropertyEdit::editBehaviour}) {
    const Done d = (this->*family)(caption, item);
    if (d != Done::NotMine)
      return d;
  }
  return Done::Exit;
}

void PropertyEdit::PropertyGrid1_ItemNotified() {
  host_.hideNudgePanel();
}

QString PropertyEdit::listLines(const QString &typed) {
  QString lines = typed;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// ---- font texts -------------------------------------------------------------------

QString PropertyEdit::screenFontText(const QFont &font) {
  return FontText::fromFont(font).toScreenText();
}

QString PropertyEdit::printFontText(const QFont &font, double width, double height, double colSpace,
                                    double rowSpace) {
  FontText f = FontText::fromFont(font);
  f.hasPrintFields = true;
  f.width = width;
  f.height = height;
  f.colSpace = colSpace;
  f.rowSpace = rowSpace;
  return f.toPrintText();
}

} // namespace tq::designer
