/*
 * Holds the status colours in memory between load and save; setColour and restoreDefaults change
 * only rows, and the database sees nothing until save.
 */
#include "query/status_colours.h"

#include "platform/db/database.h"
#include "platform/ui/ui_service.h"

namespace tq::query {

const QList<qint64> &StatusColours::defaults() {
  static const QList<qint64> d{0xFFFFFF, 0xFAF1EA, 0xDAFFFF, 0xC7EFDE, 0xD1D7DA, 0xBBCBFB};
  return d;
}

// The rows are emptied before the query, so a failed load leaves none rather than old ones.
bool StatusColours::load() {
  rows.clear();
  // The key keeps the stored order; the meaning of a row is its place.
  const auto r = db_.select(QStringLiteral("SELECT 状态名称, 状态颜色 FROM 状态属性 ORDER BY ID"));
  if (!r)
    return false;
  for (int i = 0; i < r->size(); ++i)
    rows << Row{r->value(i, 0).toString(), r->value(i, 1).toLongLong()};
  return true;
}

// Defaults go by position and stop at the shorter list: with four rows only the first four are
// used, and rows past the last default keep their colour.
void StatusColours::restoreDefaults() {
  for (int i = 0; i < rows.size() && i < defaults().size(); ++i)
    rows[i].colour = defaults().at(i);
}

void StatusColours::setColour(int row, qint64 colour) {
  if (row >= 0 && row < rows.size())
    rows[row].colour = colour;
}

// After the first failed update the remaining ones are skipped and nothing is committed. Rows are
// found by name here, not by place.
bool StatusColours::save() {
  db::Transaction t(db_);
  bool ok = true;
  for (const Row &r : rows)
    ok =
        ok && db_.exec(QStringLiteral("UPDATE 状态属性 SET 状态颜色=? WHERE 状态名称=?"), {r.colour, r.name});
  if (!ok || !t.commit()) {
    ui::warn(db_.lastError());
    return false;
  }
  return true;
}

} // namespace tq::query
