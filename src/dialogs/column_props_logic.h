#pragma once

#include <QList>
#include <QString>

namespace tq::db {
class Database;
}

namespace tq::dialogs {

// One listed column of the column-properties grid.
struct ColumnPropRow {
  enum class Source { CashierColumn, DataColumn, Element, Status };
  Source source = Source::DataColumn;
  QString name;
  bool unique = false;
  bool protect = false;
  bool shown = false;
  QString width; // as the grid shows it ("1,200")
  bool classify = false;
};

// The column-properties dialog without a screen: which store the key
// chooses, the listed rows, the edits and the save.
class ColumnPropsLogic {
public:
  enum class Store { Cashier, DataTable, Query, BillManagement, None };
  enum Column { No, Name, Unique, Protect, Shown, Width, Classify };

  ColumnPropsLogic(db::Database &db, const QString &key);

  static QString formatWidth(const QString &text); // "1200" -> "1,200"

  Store store() const { return store_; }
  bool columnShown(Column column) const;

  QList<ColumnPropRow> rows;
  bool changed = false;
  bool DialogResult = false;

  void LoadColumnProps();
  // A double-click on a flag cell: toggles it; 分类 is held by one row at most.
  void toggle(int row, Column column);
  bool moveUp(int row);
  bool moveDown(int row);
  // Writes every row back in one transaction; false with a message when a
  // width is empty or negative, or on a database error.
  bool SaveColumnProps();

private:
  void listElements(const QString &recordTable);
  db::Database &db_;
  QString key_;
  QString name_;
  QString mode_;
  Store store_ = Store::None;
};

} // namespace tq::dialogs
