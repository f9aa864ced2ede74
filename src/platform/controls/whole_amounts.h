#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace tq {

class SheetView;
struct SheetColumnStyle;

// Widens the grid's amount columns so that every amount in them shows whole
// on one line, never cut or wrapped; a column is never narrowed. Every row's
// shown text is measured: for grids of a few thousand rows. The widths the
// user set stay as they are stored: callers keep this from being written
// back.
void showAmountsWhole(SheetView *grid, const QList<int> &columns);

// The same for one column, measuring only the texts given, in the grid's font.
void widenToShowWhole(SheetView *grid, int column, const QStringList &texts);

// The texts of a number column that show widest, for a column of many rows:
// the largest magnitude and the most negative value, as the style shows them
// (its digits are all of one width). valueAt gives row r's value.
QStringList widestNumberTexts(const SheetColumnStyle &style, int rows,
                              const std::function<QVariant(int)> &valueAt);

} // namespace tq
