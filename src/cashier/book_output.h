#pragma once
// What the cashier's grids share on their way out of the program: the
// export of a grid to a workbook the user names, and the page set-up of
// the report a grid prints as.
#include <QString>

namespace tq {
class MyPrintSet;
namespace db {
class Database;
}
namespace workbook {
class ExportTable;
}
} // namespace tq

namespace tq::cashier {

// Asks for the file (proposing `name`), writes the grid (on further sheets
// past a sheet's rows) and tells the user how it went; false when cancelled
// or failed. A grid wider than a sheet is refused before the file is asked.
bool exportSheetToFile(const workbook::ExportTable &sheet, const QString &name);

// The page set-up of the report captioned `caption`, stored with the
// account set's other page set-ups.
bool reportPageSetup(MyPrintSet &dialog, db::Database &db, const QString &caption);

} // namespace tq::cashier
