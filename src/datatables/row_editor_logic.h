#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tq::db {
class Database;
}

namespace tq::datatables {

// What the row editor does without a screen: the fields of a table, the
// place of each field row, reading a row and writing it back with one
// statement straight into the table (values bound, names quoted).
class RowEditorLogic {
public:
  enum class Mode { Insert, Update };

  RowEditorLogic(db::Database &db, const QString &table);

  // The mode a caption asks for: "新增..." inserts, anything else updates.
  static Mode modeOfCaption(const QString &caption);

  // Field rows, counted from 1, in twips inside the scrolling panel.
  static int labelTopTwips(int row) { return -125 + 500 * row; }
  static int fieldTopTwips(int row) { return -250 + 500 * row; }
  // The label of a column and the column a label names.
  static QString labelOf(const QString &column) { return column + QStringLiteral("："); }
  static QString columnOfLabel(const QString &label) { return label.left(label.size() - 1); }

  QString table() const { return table_; }
  // The data columns in 排序 order, hidden ones included.
  const QStringList &columns() const { return columns_; }

  // The row's values in column order ("" for Null); false when it cannot be
  // read or no longer exists.
  bool read(qint64 id, QStringList *values);

  // Why the values cannot be written, or "" when they can. Refuses a table
  // without columns, an update of a row not yet saved (no ID) and a value
  // longer than a column holds.
  QString problem(Mode mode, qint64 id, const QStringList &values) const;
  // Writes the values; false (reason in lastError()) when refused or when
  // the statement fails.
  bool save(Mode mode, qint64 id, const QStringList &values);
  QString lastError() const { return error_; }

private:
  db::Database &db_;
  QString table_;
  QStringList columns_;
  QString error_;
};

} // namespace tq::datatables
