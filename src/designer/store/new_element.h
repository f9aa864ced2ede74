#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace tq::db {
class Recordset;
}

namespace tq::designer {

// The first of kind + 0, 1, 2, ... that no element uses.
QString newElementName(const QString &kind, const QStringList &usedNames);
// The widths of a new date's parts for its width in pixels: the year takes
// the remainder; every part at least 1.
QString newDateSplit(int width);
// The column text of a new grid: three edit columns sharing the width, the
// last one pixel less; every column at least 1 wide.
QString newGridColumns(int width);

// The size, in canvas pixels, an element of the kind takes when it is placed
// with a click that draws nothing: one the clerk sees and can pick, in the
// proportions of its kind. A line gets its length across.
QSize newElementSize(const QString &kind);

// What a placement is given: the gesture already normalised.
struct NewElement {
  QString templateName;
  QString name;
  QString kind;
  int left = 0, top = 0, width = 0, height = 0; // for a line: X1, Y1, X2, Y2
  int tab = 0;                                  // next TAB of the saved rows
  int order = 0;                                // next 排序 of the saved rows
};

// Appends the new element's row with the defaults of its kind to the batch
// (left current). False, with the row removed again, when a value does not
// fit its column.
bool addNewElementRow(db::Recordset &rows, const NewElement &e, QString *error = nullptr);

} // namespace tq::designer
