#pragma once
// What the cashier's grids share on their way out of the program: the
// export of one sheet to a workbook the user names, and the page set-up of
// the report a grid prints as.
#include <QString>

namespace tq {
class MyPrintSet;
namespace db {
class Database;
}
namespace workbook {
class Sheet;
}
} // namespace tq

namespace tq::cashier {

// Asks for the file (proposing `name`), writes the sheet and tells the user
// how it went; false when cancelled or failed.
bool exportSheetToFile(const workbook::Sheet &sheet, const QString &name);

// The page set-up of the report captioned `caption`, stored with the
// account set's other page set-ups.
bool reportPageSetup(MyPrintSet &dialog, db::Database &db, const QString &caption);

} // namespace tq::cashier
