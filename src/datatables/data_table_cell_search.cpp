/*
 * Searches the shown cells by their text and replaces in two phases: new values are first
 * collected with their record numbers, then written once all of them pass the length check. The
 * recordset is held by reference and must outlive the search object, while the row and field lists
 * are copies.
 */
#include "datatables/data_table_cell_search.h"

#include "datatables/data_table_store.h"
#include "platform/db/recordset.h"

namespace tq::datatables {

bool DataTableCellSearch::matches(const QString &text, const QString &findText, bool exact) {
  return exact ? text == findText : text.contains(findText, Qt::CaseSensitive);
}

QString DataTableCellSearch::text(int row, int field) const {
  return rs_.value(records_.at(row), field).toString();
}

QList<GridCell> DataTableCellSearch::find(const QString &findText, bool exact) const {
  QList<GridCell> out;
  for (int r = 0; r < records_.size(); ++r)
    for (int f : fields_)
      if (matches(text(r, f), findText, exact))
        out << GridCell{r, f};
  return out;
}

ReplaceResult DataTableCellSearch::replace(const ReplaceOptions &o) {
  ReplaceResult result;
  struct Write {
    int record;
    int field;
    QString value;
  };
  QList<Write> writes;
  const int column = o.wholeColumn && !o.column.isEmpty() ? rs_.fieldIndex(o.column) : -1;
  // A whole-column replace may target a hidden field, which is written but not marked. Without a
  // column name the cell walk below runs instead.
  if (o.wholeColumn && !o.column.isEmpty()) {
    if (column < 0)
      return result;
    if (fields_.contains(column))
      result.markedColumn = column;
    for (int r = 0; r < records_.size(); ++r) {
      writes << Write{records_.at(r), column, o.replaceText};
      if (!fields_.isEmpty())
        result.active = GridCell{r, fields_.last()};
    }
  } else {
    for (int r = 0; r < records_.size(); ++r)
      for (int f : fields_) {
        QString t = text(r, f);
        // An empty search text is contained in every cell, so it must be skipped here.
        if (!matches(t, o.findText, o.exact) || o.findText.isEmpty())
          continue;
        writes << Write{records_.at(r), f, o.exact ? o.replaceText : t.replace(o.findText, o.replaceText)};
        result.marked << GridCell{r, f};
        result.active = GridCell{r, f};
      }
  }
  // One value too long cancels everything, so the marks collected so far are cleared as well.
  for (const Write &w : writes)
    if (w.value.size() > DataTableStore::kMaxValueLength) {
      result.marked.clear();
      result.markedColumn = -1;
      result.active = GridCell{};
      result.refused = QStringLiteral("替换后列\"%1\"的内容超过%2个字符，没有替换任何内容！")
                           .arg(rs_.fieldName(w.field))
                           .arg(DataTableStore::kMaxValueLength);
      return result;
    }
  // NULL reads as empty text, so the extra test lets an empty replacement overwrite it and count
  // as a change.
  for (const Write &w : writes)
    if (rs_.value(w.record, w.field).toString() != w.value || rs_.value(w.record, w.field).isNull()) {
      rs_.setValue(w.record, w.field, w.value);
      result.changed = true;
    }
  return result;
}

} // namespace tq::datatables
