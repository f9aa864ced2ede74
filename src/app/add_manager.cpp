/*
 * Gathers the figures of the bill overview and shows them in a grid. billAccountLines reads the
 * bill accounts and, where an account's record table exists, lets countStatuses and countOverdue
 * fill the line by separate queries, so that a failure in one leaves the other's counts standing.
 * The grid functions never touch the database: setUpBillAccountGrid lays out the columns, then
 * fillBillAccountGrid replaces the rows. Both rely on the same column numbers, 0 to 7.
 */
#include "app/add_manager.h"

#include "data/names.h"
#include "elements/amount_date/date_value.h"
#include "platform/controls/sheet_view.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"

namespace tq {

namespace {

// The mark a status column holds when set. It is compared for equality, so other text in the cell
// does not count.
const QString kSet = QStringLiteral("√");

// Counts by status of one record table. Each count stands alone, so the
// account set's settings row plays no part, and a table without its status
// columns gives nothing rather than stopping the overview.
void countStatuses(db::Database &db, const QString &table, BillAccountLine &line) {
  const QString t = db::quoteName(table);
  auto count = [&](const QString &column) {
    const QString c = db::quoteName(column);
    return QStringLiteral("(SELECT COUNT(%1) FROM %2 WHERE %1 = ?)").arg(c, t);
  };
  // One statement gives all five counts, so they describe the same state of the table and fail
  // together. The five-argument arg() fills its places in a single pass: a "%1" inside a table
  // name is not taken for a place.
  const QString sql = QStringLiteral("SELECT %1, %2, %3, %4, (SELECT COUNT(*) FROM %5)")
                          .arg(count(QStringLiteral("出票")), count(QStringLiteral("报销")),
                               count(QStringLiteral("核销")), count(QStringLiteral("作废")), t);
  const std::optional<db::Rows> rows = db.select(sql, {kSet, kSet, kSet, kSet});
  if (!rows || rows->isEmpty())
    return;
  line.issued = rows->value(0, 0).toLongLong();
  line.reimbursed = rows->value(0, 1).toLongLong();
  line.writtenOff = rows->value(0, 2).toLongLong();
  line.voided = rows->value(0, 3).toLongLong();
  line.total = rows->value(0, 4).toLongLong();
  // Blank has no column of its own but is the rest: 100 rows with 40 issued, 20 reimbursed, 10
  // written off and 5 voided leave 25.
  line.blank = *line.total - *line.issued - *line.reimbursed - *line.writtenOff - *line.voided;
}

void countOverdue(db::Database &db, const QString &table, const QVariant &elementId,
                  const QVariant &reminderDays, const QDate &today, BillAccountLine &line) {
  if (elementId.isNull())
    return;
  // The account holds just the ID of its linked element; the element's name is also the name of
  // the date column in the record table.
  const QVariant element =
      db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                    .arg(db::quoteName(data::col::ElementName), db::quoteName(data::tbl::TemplateElements),
                         db::quoteName(data::col::ElementID)),
                {elementId});
  if (!element.isValid() || element.toString().isEmpty())
    return;
  // With today 2026-11-20 and 5 reminder days the limit is 2026-11-15: a bill dated the 14th
  // counts, one dated the 15th does not. An empty reminder value converts to 0, which makes today
  // the limit.
  const QDate limit = today.addDays(-reminderDays.toLongLong());
  // The day decides, read as the program reads a date anywhere: older rows
  // hold "2026/11/01" or "2026-11-1", which SQLite's date() does not read.
  const QString sql = QStringLiteral("SELECT %4 FROM %1 WHERE (%2 IS NULL OR %2 = '') AND %3 = ?")
                          .arg(db::quoteName(table), db::quoteName(QStringLiteral("作废")),
                               db::quoteName(QStringLiteral("出票")), db::quoteName(element.toString()));
  const std::optional<db::Rows> rows = db.select(sql, {kSet});
  if (!rows)
    return;
  // The query has succeeded, so no match gives 0 rather than an empty count. Text that does not
  // parse as a date is passed over.
  qint64 overdue = 0;
  for (int r = 0; r < rows->size(); ++r)
    if (const auto d = datevalue::parse(rows->value(r, 0).toString()); d && d->date() < limit)
      ++overdue;
  line.overdue = overdue;
}

} // namespace

QList<BillAccountLine> billAccountLines(db::Database &db, const QDate &today) {
  QList<BillAccountLine> out;
  const std::optional<db::Rows> accounts = db.select(
      QStringLiteral("SELECT %1, %2, %3 FROM %4")
          .arg(db::quoteName(data::col::TemplateName), db::quoteName(QStringLiteral("提醒日期")),
               db::quoteName(QStringLiteral("关联控件ID")), db::quoteName(data::tbl::BillAccounts)));
  if (!accounts)
    return out;
  for (int i = 0; i < accounts->size(); ++i) {
    BillAccountLine line;
    line.templateName = accounts->value(i, 0).toString();
    const QString table = data::tbl::QueryPrefix + line.templateName;
    // An account without its record table still gets a line, with its name and empty counts.
    if (db::hasTable(db, table)) {
      countStatuses(db, table, line);
      countOverdue(db, table, accounts->value(i, 2), accounts->value(i, 1), today, line);
    }
    out << line;
  }
  return out;
}

void setUpBillAccountGrid(SheetView &grid) {
  SheetModel &m = *grid.sheet();
  const QStringList headers = {QStringLiteral("票据模板名称"), QStringLiteral("空白票"),
                               QStringLiteral("出票"),         QStringLiteral("报销"),
                               QStringLiteral("核销"),         QStringLiteral("作废"),
                               QStringLiteral("合计"),         QStringLiteral("到期")};
  m.setColumnCount(int(headers.size()));
  for (int c = 0; c < headers.size(); ++c) {
    m.setHeaderText(c, headers[c]);
    grid.setColumnWidthTwips(c, SheetView::charWidthToTwips(c == 0 ? 24.75 : 11.58));
    if (c > 0) {
      m.setColumnType(c, SheetCellType::Number);
      m.setNumberRange(c, -99999999, 99999999, 0);
    }
  }
  m.setColumnForeColor(6, QColor(0, 128, 192));
  m.setColumnForeColor(7, QColor(255, 0, 0));
  grid.setHeaderHeightTwips(SheetView::pointsToTwips(25.2));
  grid.setDefaultRowHeightTwips(SheetView::pointsToTwips(25));
  grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  grid.setSelectionMode(QAbstractItemView::SingleSelection);
}

void fillBillAccountGrid(SheetView &grid, const QList<BillAccountLine> &lines) {
  SheetModel &m = *grid.sheet();
  m.clearRows();
  // An empty count leaves its cell unset, which keeps "unknown" apart from a real 0.
  auto put = [&m](int row, int column, const std::optional<qint64> &v) {
    if (v)
      m.setValue(row, column, double(*v));
  };
  for (const BillAccountLine &l : lines) {
    const int r = m.appendRow();
    m.setValue(r, 0, l.templateName);
    put(r, 1, l.blank);
    put(r, 2, l.issued);
    put(r, 3, l.reimbursed);
    put(r, 4, l.writtenOff);
    put(r, 5, l.voided);
    put(r, 6, l.total);
    put(r, 7, l.overdue);
  }
  grid.setDefaultRowHeightTwips(SheetView::pointsToTwips(25));
}

} // namespace tq
