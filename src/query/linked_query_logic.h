#pragma once

#include "query/query_builder.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tq::db {
class Database;
}

namespace tq::query {

// The linked-query dialog without its screen. The grid holds the whole
// definition: cell (0, 0) the header "票据模板名称", row 0 the titles of the
// query columns, column 0 the template of each row, and every other cell
// the element of that row's template that feeds that column.
class LinkedQueryLogic {
public:
  explicit LinkedQueryLogic(db::Database &db);

  int rowCount() const { return int(cells_.size()); }
  int columnCount() const { return cells_.isEmpty() ? 0 : int(cells_.first().size()); }
  QString cell(int row, int column) const;
  void setCell(int row, int column, const QString &text);
  int currentRow = 0;
  int currentColumn = 0;

  // The choices of a cell's list: every template for column 0, else the
  // elements of the row's template.
  QStringList choices(int row, int column);
  // A pick from the list into the current cell; a pick in the first template
  // row fills its column's empty title.
  void pick(const QString &text);

  void addRow();
  bool deleteRow();
  bool addColumn();
  bool deleteColumn();
  bool moveUp();
  bool moveDown();
  void clearAll();

  QStringList schemeNames();
  // Fills the grid from a stored scheme (clears it first); false when none.
  bool loadScheme(const QString &name);
  // Asks for a name and stores the grid cell by cell in one transaction.
  bool saveScheme(const QString &current);
  bool deleteScheme(const QString &name);

  // OK: builds the UNION ALL of one SELECT per template row. Refusals show
  // their message and leave DialogResult false.
  bool BuildLinkedSql();
  void cancel();

  bool DialogResult = false;
  bool Cancelled = false; // 取消 empties the query window's MySum; the close box does not
  QString MySum;
  QString MyGroup;
  QStringList shownSchemes;

private:
  db::Database &db_;
  QList<QStringList> cells_;
};

} // namespace tq::query
