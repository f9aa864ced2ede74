#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace tq {

namespace db {
class Database;
}
class SheetView;

// One line of the bill-management overview: a bill account's registered
// bills by status. A count the account set cannot give (no record table, a
// missing status or date column, no linked date element) is empty.
struct BillAccountLine {
  QString templateName;
  std::optional<qint64> blank, issued, reimbursed, writtenOff, voided, total;
  // Issued, not voided bills dated before today minus the reminder days.
  std::optional<qint64> overdue;
};

// The lines of every bill account, in the order 票据账户 gives them.
QList<BillAccountLine> billAccountLines(db::Database &db, const QDate &today);

// Sets up the overview grid's eight columns (headers, widths, types and
// colours) and its row heights.
void setUpBillAccountGrid(SheetView &grid);
// Replaces the grid's rows with the lines.
void fillBillAccountGrid(SheetView &grid, const QList<BillAccountLine> &lines);

} // namespace tq
