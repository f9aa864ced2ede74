#pragma once

#include <QList>
#include <QStringList>

namespace tq {
class SheetView;
}

namespace tq::cashier {

// Widens the grid's amount columns so that every amount in them shows whole
// on one line, never cut or wrapped; a column is never narrowed. The widths
// the user set stay as they are stored: callers keep this from being written
// back.
void showAmountsWhole(SheetView *grid, const QList<int> &columns);

// The same for a printed column: its width in twips, the stored one or, when
// a text would not print whole on one line in the report's normal font, as
// wide as the widest text needs. Nothing is stored.
double printedWidthWhole(double storedTwips, const QStringList &texts);

} // namespace tq::cashier
