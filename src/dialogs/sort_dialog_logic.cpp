/*
 * Moves columns between a candidate list and an ordered list of sort keys, and loads and stores
 * that order. The caller fills candidates before LoadSort, which takes the stored columns out of
 * them; the editing methods then set changed, until SaveSort replaces the stored keys. The kind
 * parsed from the caption selects the tables used, and the name selects the rows in them.
 */
#include "dialogs/sort_dialog_logic.h"

#include "dialogs/dialog_key.h"
#include "platform/db/database.h"
#include "platform/ui/ui_service.h"

namespace tq::dialogs {

SortDialogLogic::SortDialogLogic(db::Database &db, const QString &caption) : db_(db) {
  const DialogKey key = DialogKey::parse(caption);
  kind_ = key.kind;
  name_ = key.name;
}

QString SortDialogLogic::directionText(const QString &direction) {
  return direction == QStringLiteral("DESC") ? QStringLiteral("↓降") : QStringLiteral("↑升");
}

// Text other than the descending mark counts as ascending, an empty one included.
QString SortDialogLogic::directionCode(const QString &text) {
  return text == QStringLiteral("↓降") ? QStringLiteral("DESC") : QStringLiteral("ASC");
}

bool SortDialogLogic::isDataTable() const {
  return kind_ == QStringLiteral("资料表");
}

// ID order is priority order, because writeSort inserts the keys in list order. A failed read
// leaves both lists as they were, and loading does not set changed.
void SortDialogLogic::LoadSort() {
  const auto rows =
      isDataTable()
          ? db_.select(
                QStringLiteral("SELECT c.列名, s.排序 FROM 资料排序 s JOIN 资料总表 c ON c.ID = s.列名ID "
                               "WHERE s.表名 = ? ORDER BY s.ID"),
                {name_})
          : db_.select(
                QStringLiteral("SELECT m.控件名称, s.排序 FROM 查询排序 s JOIN 模板明细表 m "
                               "ON m.模板明细ID = s.控件名称ID WHERE s.票据模板名称 = ? ORDER BY s.ID"),
                {name_});
  if (!rows)
    return;
  for (int i = 0; i < rows->size(); ++i) {
    const QString column = rows->value(i, 0).toString();
    const qsizetype at = candidates.indexOf(column);
    // The column is not offered, or an earlier row has already moved it. It is skipped here, and
    // the next save drops it from the store.
    if (at < 0)
      continue;
    candidates.removeAt(at);
    chosen << SortKey{column, rows->value(i, 1).toString() == QStringLiteral("DESC") ? QStringLiteral("DESC")
                                                                                     : QStringLiteral("ASC")};
  }
}

bool SortDialogLogic::add(int candidate) {
  if (candidate < 0 || candidate >= candidates.size())
    return false;
  chosen << SortKey{candidates.takeAt(candidate), QStringLiteral("ASC")};
  changed = true;
  return true;
}

// The column goes to the end of the candidates, not back to its old place, and loses its
// direction: added again, it starts as ASC.
bool SortDialogLogic::remove(int row) {
  if (row < 0 || row >= chosen.size())
    return false;
  candidates << chosen.takeAt(row).column;
  changed = true;
  return true;
}

bool SortDialogLogic::moveUp(int row) {
  if (row <= 0 || row >= chosen.size())
    return false;
  chosen.swapItemsAt(row, row - 1);
  changed = true;
  return true;
}

bool SortDialogLogic::moveDown(int row) {
  // The last key has nothing below it: with three keys, row 2 gives 2 + 1 >= 3 and stays.
  if (row < 0 || row + 1 >= chosen.size())
    return false;
  chosen.swapItemsAt(row, row + 1);
  changed = true;
  return true;
}

void SortDialogLogic::setDirection(int row, const QString &text) {
  if (row < 0 || row >= chosen.size())
    return;
  chosen[row].direction = directionCode(text);
  changed = true;
}

bool SortDialogLogic::SaveSort() {
  QString failure;
  if (!writeSort(failure)) {
    // Told after the transaction has been rolled back; the dialog stays open.
    ui::error(QStringLiteral("保存排序失败：%1").arg(failure));
    return false;
  }
  DialogResult = true;
  changed = false;
  return true;
}

bool SortDialogLogic::writeSort(QString &failure) {
  db::Transaction t(db_);
  const bool table = isDataTable();
  // Copies the error text while the transaction is still open, before the rollback on return.
  const auto failed = [&] {
    failure = db_.lastError();
    return false;
  };
  // The old keys are deleted and the chosen ones inserted afresh, so an empty list clears the
  // stored sort. If an insert fails, the rollback brings the old keys back.
  if (!db_.exec(table ? QStringLiteral("DELETE FROM 资料排序 WHERE 表名 = ?")
                      : QStringLiteral("DELETE FROM 查询排序 WHERE 票据模板名称 = ?"),
                {name_}))
    return failed();
  for (const SortKey &k : chosen) {
    // A column that is neither a data-table column nor an element has no
    // key to store; a row without one would only confuse the readers.
    const QVariant id =
        table ? db_.scalar(QStringLiteral("SELECT ID FROM 资料总表 WHERE 表名 = ? AND 列名 = ?"),
                           {name_, k.column})
              : db_.scalar(QStringLiteral(
                               "SELECT 模板明细ID FROM 模板明细表 WHERE 票据模板名称 = ? AND 控件名称 = ?"),
                           {name_, k.column});
    if (!id.isValid() || id.isNull())
      continue;
    if (!db_.exec(
            table ? QStringLiteral("INSERT INTO 资料排序 (表名, 列名ID, 排序) VALUES (?, ?, ?)")
                  : QStringLiteral("INSERT INTO 查询排序 (票据模板名称, 控件名称ID, 排序) VALUES (?, ?, ?)"),
            {name_, id, k.direction}))
      return failed();
  }
  // failed() returns false, so a refused commit also hands its error text to SaveSort.
  return t.commit() || failed();
}

} // namespace tq::dialogs
