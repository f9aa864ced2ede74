#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace tq::grid {

// The cell values string: one entry "row;col:value" per cell, row by row,
// joined by "|". Values are written unquoted, so a "|" cannot travel in a
// value: a typed one is refused, and every other road to a cell (a paste, a
// script, a data-table pick) goes through storableCellValue.
inline constexpr QChar kGridValueSeparator = u'|';

struct GridValueEntry {
  int row = 0;
  int col = 0;
  QString value;
};

// Builds the string of rows x cols cells; "" when either is 0 or less.
QString buildGridValue(int rows, int cols, const std::function<QString(int, int)> &valueAt);

// Reads the entries of a string. An entry that cannot be read (no ":", no
// ";" before it, a row or column that is not a whole number) is skipped, so
// that one damaged entry costs only itself.
QList<GridValueEntry> parseGridValue(const QString &text);

// Whether a text can be a cell's value without breaking the string.
inline bool canStoreInGridValue(const QString &text) {
  return !text.contains(kGridValueSeparator);
}

// The text as a cell holds it: without "|". When that changes the text the
// clerk is told what is stored instead, once for each such value.
QString storableCellValue(const QString &text);

} // namespace tq::grid
