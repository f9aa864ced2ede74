#pragma once

#include "designer/frame/element_records.h"

#include <QHash>
#include <QString>

class QWidget;

namespace tq::db {
class Recordset;
}

namespace tq::designer {

// An element's place in canvas pixels as its row keeps it: Left, Top,
// Width, Height, or for a 直线 its ends X1, Y1, X2, Y2 in the order drawn.
struct ElementGeometry {
  int a = 0, b = 0, c = 0, d = 0;
  bool operator==(const ElementGeometry &) const = default;
};

bool isLineKind(const QString &kind);

// The element's 控件名称 of a control name (控件名称 + "_Name").
QString elementNameOf(const QString &controlName);

// A pixel value for a 16-bit record field: halves rounded to even, held
// within 16 bits.
short recordPixel(double v);

// What the control shows: a line's end points, any other control's box.
// The record's values stand in when there is no control.
ElementGeometry controlGeometry(const QWidget *control, bool line, const CtlInfo &record);
// Puts a control where the geometry says; a box never takes a negative size.
void placeControl(QWidget *control, bool line, const ElementGeometry &g);

// The first row whose 控件名称 is the name, -1 when none.
int rowOfElement(const db::Recordset &rs, const QString &name);
// The first row of every 控件名称, for callers that look up many names.
QHash<QString, int> rowsOfElements(const db::Recordset &rs);
// M左边距, M顶边距, M宽度, M高度 of a row.
void writeRowGeometry(db::Recordset &rs, int row, const ElementGeometry &g);
// The record's four geometry fields, rounded.
void setRecordGeometry(CtlInfo &record, const ElementGeometry &g);

} // namespace tq::designer
