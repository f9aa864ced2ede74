/*
 * Reads one row of a data table as a list of texts and writes such a list back with an INSERT or
 * an UPDATE. The constructor fixes the column list, and reading, checking and saving all match
 * values to columns by its order. Saving runs the check first, so refused values never reach the
 * database, and it leaves the reason in error_.
 */
#include "datatables/row_editor_logic.h"

#include "data/names.h"
#include "datatables/data_table_store.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"

namespace tq::datatables {

RowEditorLogic::RowEditorLogic(db::Database &db, const QString &table) : db_(db), table_(table) {
  // An unusable name leaves columns_ empty. read() and problem() both stop on that, so no
  // statement is built from the name.
  if (!DataTableStore::isUsableTableName(table))
    return;
  DataTableStore store(db);
  // The key is left out whatever its case: it picks the row in WHERE and is not a field to edit.
  for (const DataColumn &c : store.columns(table))
    if (c.name.compare(data::col::ID, Qt::CaseInsensitive) != 0)
      columns_ << c.name;
}

RowEditorLogic::Mode RowEditorLogic::modeOfCaption(const QString &caption) {
  return caption.left(2) == QStringLiteral("新增") ? Mode::Insert : Mode::Update;
}

bool RowEditorLogic::read(qint64 id, QStringList *values) {
  values->clear();
  if (columns_.isEmpty() || id <= 0)
    return false;
  QStringList names;
  for (const QString &c : columns_)
    names << db::quoteName(c);
  const auto rows = db_.select(
      QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?")
          .arg(names.join(QStringLiteral(", ")), db::quoteName(DataTableStore::physicalName(table_))),
      {id});
  // No result is a database failure and keeps its reason; an empty result means the row is gone
  // and clears error_.
  if (!rows || rows->isEmpty()) {
    error_ = rows ? QString() : db_.lastError();
    return false;
  }
  for (int i = 0; i < columns_.size(); ++i) {
    const QVariant v = rows->value(0, i);
    *values << (v.isNull() ? QString() : v.toString());
  }
  return true;
}

QString RowEditorLogic::problem(Mode mode, qint64 id, const QStringList &values) const {
  if (columns_.isEmpty())
    return QStringLiteral("请先建立列！");
  if (mode == Mode::Update && id <= 0)
    return QStringLiteral("该行尚未保存，请先保存后再修改！");
  // A value of exactly kMaxValueLength passes.
  for (int i = 0; i < columns_.size() && i < values.size(); ++i)
    if (values.at(i).size() > DataTableStore::kMaxValueLength)
      return QStringLiteral("列【%1】的内容不能超过%2个字符！")
          .arg(columns_.at(i))
          .arg(DataTableStore::kMaxValueLength);
  return {};
}

bool RowEditorLogic::save(Mode mode, qint64 id, const QStringList &values) {
  error_ = problem(mode, id, values);
  if (!error_.isEmpty())
    return false;
  const QString table = db::quoteName(DataTableStore::physicalName(table_));
  QStringList names, marks;
  QVariantList params;
  // A list shorter than the columns is filled up: two values for three columns write "" to the
  // third.
  for (int i = 0; i < columns_.size(); ++i) {
    // An empty field is an empty text, never Null.
    params << values.value(i, QString(""));
    if (mode == Mode::Insert) {
      names << db::quoteName(columns_.at(i));
      marks << QStringLiteral("?");
    } else {
      names << db::quoteName(columns_.at(i)) + QStringLiteral(" = ?");
    }
  }
  QString sql;
  if (mode == Mode::Insert) {
    sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
  } else {
    sql = QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(table, names.join(QStringLiteral(", ")));
    // Bound last, because the ID's placeholder follows those of SET.
    params << id;
  }
  if (!db_.exec(sql, params)) {
    error_ = db_.lastError();
    return false;
  }
  // An UPDATE that matches no row still succeeds as a statement, so only the count of changed rows
  // shows that the row is gone.
  if (mode == Mode::Update && db_.changes() == 0) {
    error_ = QStringLiteral("该行已被其他用户删除，未能保存！");
    return false;
  }
  return true;
}

} // namespace tq::datatables
