#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tq::db {
class Recordset;
}

namespace tq::datatables {

// A cell of the grid: its shown row and its field (the grid's column).
struct GridCell {
  int row = -1;
  int field = -1;
  bool operator==(const GridCell &) const = default;
};

// What the replace dialog answers.
struct ReplaceOptions {
  QString findText;
  QString replaceText;
  QString column;           // the column of a whole-column replace
  bool exact = false;       // 精确匹配: the whole cell, letter case counting
  bool wholeColumn = false; // 全列替换
};

// The outcome of a replace: the cells it marked (in walk order, the last one
// the active cell), the column it marked whole, and whether anything changed.
struct ReplaceResult {
  QList<GridCell> marked;
  int markedColumn = -1;
  GridCell active; // the cell the walk leaves active; row -1 when none
  bool changed = false;
  QString refused; // why nothing was replaced; empty when it ran
};

// Find and replace over the rows a grid shows: row by row, within a row
// field by field, the hidden fields left out; letter case always counts.
class DataTableCellSearch {
public:
  // `records` maps each shown row to its record; `fields` lists the shown
  // fields in grid order.
  DataTableCellSearch(db::Recordset &rs, const QList<int> &records, const QList<int> &fields)
      : rs_(rs), records_(records), fields_(fields) {}

  static bool matches(const QString &text, const QString &findText, bool exact);

  QList<GridCell> find(const QString &findText, bool exact) const;
  // Writes the new values into the recordset (pending until saved). A value
  // that would grow past a data column's 255 characters refuses the whole
  // replace before anything is written.
  ReplaceResult replace(const ReplaceOptions &options);

private:
  QString text(int row, int field) const;

  db::Recordset &rs_;
  QList<int> records_;
  QList<int> fields_;
};

} // namespace tq::datatables
