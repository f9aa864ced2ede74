#pragma once

#include <QList>

namespace tq {
class SheetView;
}

namespace tq::cashier {

// Widens the grid's amount columns so that every amount in them shows whole
// on one line, never cut or wrapped; a column is never narrowed. The widths
// the user set stay as they are stored: callers keep this from being written
// back.
void showAmountsWhole(SheetView *grid, const QList<int> &columns);

} // namespace tq::cashier
