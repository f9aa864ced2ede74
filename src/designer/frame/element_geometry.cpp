/*
 * Carries an element's place between the three that hold it: the control on the canvas, its
 * CtlInfo record and its row in the batch. ElementGeometry is the common form, and the line flag
 * tells whether its last two values are a second end point or a size. Rows are found by element
 * name, either one at a time or through a prepared table.
 */
#include "designer/frame/element_geometry.h"

#include "elements/element.h"
#include "platform/db/recordset.h"
#include "platform/ui/units.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace tq::designer {

bool isLineKind(const QString &kind) {
  return kind == QStringLiteral("直线");
}

QString elementNameOf(const QString &controlName) {
  // Cuts the 5 characters of "_Name", so "Text1_Name" gives "Text1". The ending is not checked;
  // the caller must pass a control name.
  return controlName.left(controlName.size() - 5);
}

short recordPixel(double v) {
  // Rounding comes before the limit, so 32767.5 becomes 32768 and is then held at 32767. The limit
  // must precede the cast, since converting a double beyond the range of short is undefined.
  const double r = roundHalfEven(v);
  return short(
      std::clamp(r, double(std::numeric_limits<short>::min()), double(std::numeric_limits<short>::max())));
}

ElementGeometry controlGeometry(const QWidget *control, bool line, const CtlInfo &record) {
  if (!control)
    return {record.Left, record.Top, record.Width, record.Height};
  if (line)
    return {control->property("X1").toInt(), control->property("Y1").toInt(), control->property("X2").toInt(),
            control->property("Y2").toInt()};
  return {control->x(), control->y(), control->width(), control->height()};
}

void placeControl(QWidget *control, bool line, const ElementGeometry &g) {
  if (!control)
    return;
  // The ends are set as they are: the second may lie left of or above the first, so the size limit
  // for boxes must not touch them.
  if (line) {
    control->setProperty("X1", g.a);
    control->setProperty("Y1", g.b);
    control->setProperty("X2", g.c);
    control->setProperty("Y2", g.d);
    return;
  }
  const int w = std::max(0, g.c), h = std::max(0, g.d);
  if (auto *e = qobject_cast<Element *>(control))
    e->Move(g.a, g.b, w, h);
  else
    control->setGeometry(g.a, g.b, w, h);
}

int rowOfElement(const db::Recordset &rs, const QString &name) {
  const int f = rs.fieldIndex(QStringLiteral("控件名称"));
  for (int r = 0; f >= 0 && r < rs.recordCount(); ++r)
    if (rs.value(r, f).toString() == name)
      return r;
  return -1;
}

// Keeps the first row of a repeated name, matching rowOfElement. The indexes are a snapshot and go
// stale once rows are added or deleted.
QHash<QString, int> rowsOfElements(const db::Recordset &rs) {
  QHash<QString, int> rows;
  const int f = rs.fieldIndex(QStringLiteral("控件名称"));
  for (int r = 0; f >= 0 && r < rs.recordCount(); ++r)
    if (const QString name = rs.value(r, f).toString(); !rows.contains(name))
      rows.insert(name, r);
  return rows;
}

void writeRowGeometry(db::Recordset &rs, int row, const ElementGeometry &g) {
  rs.setValue(row, rs.fieldIndex(QStringLiteral("M左边距")), g.a);
  rs.setValue(row, rs.fieldIndex(QStringLiteral("M顶边距")), g.b);
  rs.setValue(row, rs.fieldIndex(QStringLiteral("M宽度")), g.c);
  rs.setValue(row, rs.fieldIndex(QStringLiteral("M高度")), g.d);
}

// A value beyond 16 bits is held at the limit, so the record can differ from g: 40000 is kept as
// 32767.
void setRecordGeometry(CtlInfo &record, const ElementGeometry &g) {
  record.Left = recordPixel(g.a);
  record.Top = recordPixel(g.b);
  record.Width = recordPixel(g.c);
  record.Height = recordPixel(g.d);
}

} // namespace tq::designer
