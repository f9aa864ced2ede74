#include "designer/store/query_tables.h"

#include "data/record_column.h"

#include "platform/db/column_type.h"
#include "platform/db/database.h"
#include "platform/db/record_table_name.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>

namespace tq::designer {

namespace {

double num(const QString &v) {
  return v.trimmed().toDouble();
}

QString text(const QVariant &v) {
  return v.isNull() ? QString() : v.toString();
}

QString cell(const db::Recordset &rows, int row, const char16_t *field, bool stored = false) {
  const int f = rows.fieldIndex(QString::fromUtf16(field));
  if (f < 0)
    return {};
  return text(stored ? rows.originalValue(row, f) : rows.value(row, f));
}

// One element the tables should carry a column for.
struct Wanted {
  QString name;
  QString type;   // Jet type of the column rule
  QString stored; // the name as last saved; empty for a new element
  bool pictureModeChanged = false;
};

QString key(const QString &name) {
  return name.toCaseFolded(); // SQLite compares column names without case
}

} // namespace

QString queryColumnType(const QString &kind, const QString &mt1, const QString &mt5, const QString &mt6,
                        const QString &mt9) {
  return data::recordColumnType(kind, mt1, mt5, mt6, mt9);
}

QString queryColumnType(const db::Recordset &rows, int row) {
  return queryColumnType(cell(rows, row, u"M控件类型"), cell(rows, row, u"MT1"), cell(rows, row, u"MT5"),
                         cell(rows, row, u"MT6"), cell(rows, row, u"MT9"));
}

namespace {

bool fail(db::Database &db, QString *error, const QString &what) {
  if (error)
    *error = what + (db.lastError().isEmpty() ? QString() : QStringLiteral("：") + db.lastError());
  return false;
}

// Every stored value must read as a number before a column becomes DOUBLE;
// the rebuild would otherwise keep text in a number column.
bool fitsDouble(db::Database &db, const QString &table, const QString &column) {
  const auto rows =
      db.select(QStringLiteral("SELECT %1 FROM %2").arg(db::quoteName(column), db::quoteName(table)));
  if (!rows)
    return false;
  for (int i = 0; i < rows->size(); ++i) {
    const QVariant v = rows->value(i, 0);
    if (v.isNull() || v.toString().trimmed().isEmpty())
      continue;
    bool ok = false;
    v.toString().trimmed().toDouble(&ok);
    if (!ok)
      return false;
  }
  return true;
}

// What a save does to one table's columns.
struct TablePlan {
  QHash<QString, db::ColumnInfo> actual; // key -> the column as it stands
  QHash<QString, const Wanted *> moves;  // key of the stored name -> element
  QList<QString> drops;                  // keys of the columns that go
};

TablePlan planTable(db::Database &db, const QString &table, const QSet<QString> &droppable,
                    const QList<Wanted> &wanted) {
  TablePlan plan;
  for (const db::ColumnInfo &c : db::columns(db, table))
    plan.actual.insert(key(c.name), c);
  // Columns that move to a new name, and columns kept under their own name.
  QSet<QString> kept;
  for (const Wanted &w : wanted) {
    if (w.stored.isEmpty() || w.pictureModeChanged || !plan.actual.contains(key(w.stored)))
      continue;
    if (w.stored == w.name)
      kept.insert(key(w.name));
    else
      plan.moves.insert(key(w.stored), &w);
  }
  // Drop what no element keeps or moves: removed elements, elements that
  // left the query, and a column a new element of the same name must not
  // inherit.
  for (auto it = plan.actual.cbegin(); it != plan.actual.cend(); ++it)
    if (droppable.contains(it.key()) && !kept.contains(it.key()) && !plan.moves.contains(it.key()))
      plan.drops << it.key();
  return plan;
}

bool syncTable(db::Database &db, const QString &table, const QSet<QString> &droppable,
               const QList<Wanted> &wanted, QString *error) {
  TablePlan plan = planTable(db, table, droppable, wanted);
  QHash<QString, db::ColumnInfo> &actual = plan.actual;
  const QHash<QString, const Wanted *> &moves = plan.moves;
  for (const QString &k : plan.drops)
    if (!db::dropColumn(db, table, actual.value(k).name))
      return fail(db, error, QStringLiteral("无法删除列[%1]").arg(actual.value(k).name));
  // Renames go through temporary names, so that two elements may swap names
  // and a change of letter case alone works.
  int n = 0;
  QList<QPair<QString, const Wanted *>> parked;
  for (auto it = moves.cbegin(); it != moves.cend(); ++it) {
    const QString tmp = QStringLiteral("__tq_rename_%1").arg(n++);
    if (!db::renameColumn(db, table, actual.value(it.key()).name, tmp))
      return fail(db, error, QStringLiteral("无法重命名列[%1]").arg(it.value()->stored));
    parked.append({tmp, it.value()});
  }
  for (const auto &[tmp, w] : parked)
    if (!db::renameColumn(db, table, tmp, w->name))
      return fail(db, error, QStringLiteral("无法重命名列[%1]为[%2]").arg(w->stored, w->name));

  actual.clear();
  for (const db::ColumnInfo &c : db::columns(db, table))
    actual.insert(key(c.name), c);
  for (const Wanted &w : wanted) {
    db::ColumnType type;
    db::ColumnType::fromJet(w.type, &type);
    const auto it = actual.constFind(key(w.name));
    if (it == actual.cend()) {
      if (!db::addColumn(db, table, db::ColumnDef(w.name, type)))
        return fail(db, error, QStringLiteral("无法为控件\"%1\"增加列").arg(w.name));
      continue;
    }
    if (it->type == type)
      continue; // the same type again changes nothing
    if (type.kind() == db::ColumnKind::Number && !fitsDouble(db, table, it->name)) {
      if (error)
        *error = QStringLiteral("控件\"%1\"的已有数据不是数字，不能改为数字类型").arg(w.name);
      return false;
    }
    if (!db::changeColumnType(db, table, it->name, type))
      return fail(db, error, QStringLiteral("无法修改控件\"%1\"的列类型").arg(w.name));
  }
  return true;
}

} // namespace

namespace {

// The columns the element rows ask for; false with *error on a name that
// cannot be a column.
bool wantedColumns(const db::Recordset &rows, QList<Wanted> &wanted, QString *error) {
  QSet<QString> names;
  for (int r = 0; r < rows.recordCount(); ++r) {
    const QString type = queryColumnType(rows, r);
    if (type.isEmpty())
      continue;
    Wanted w;
    w.name = cell(rows, r, u"控件名称");
    const QString problem = db::nameProblem(w.name);
    if (!problem.isEmpty()) {
      if (error)
        *error = QStringLiteral("控件名称\"%1\"不能使用：%2").arg(w.name, problem);
      return false;
    }
    if (w.name.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0 || names.contains(key(w.name))) {
      if (error)
        *error = QStringLiteral("控件名称\"%1\"不能作为列名").arg(w.name);
      return false;
    }
    names.insert(key(w.name));
    w.type = type;
    if (rows.rowState(r) != db::Recordset::RowState::Added) {
      w.stored = cell(rows, r, u"控件名称", true);
      // A picture that changes how it stores itself starts a new column.
      w.pictureModeChanged = cell(rows, r, u"M控件类型") == u"图片" &&
                             num(cell(rows, r, u"MT5")) != num(cell(rows, r, u"MT5", true));
    }
    wanted.append(w);
  }
  return true;
}

// Only element columns are ever dropped: the batch table holds nothing
// else, while the query table also carries the bill-management columns.
QSet<QString> droppableColumns(db::Database &db, const QString &batchTable) {
  QSet<QString> droppable;
  for (const db::ColumnInfo &c : db::columns(db, batchTable))
    if (c.name.compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0)
      droppable.insert(key(c.name));
  return droppable;
}

} // namespace

bool SyncQueryTables(db::Database &db, const QString &templateName, const db::Recordset &rows,
                     QString *error) {
  const QString queryTable = QStringLiteral("票据查询_") + templateName;
  const QString batchTable = QStringLiteral("批量套打_") + templateName;
  for (const QString &prefix : {QStringLiteral("票据查询_"), QStringLiteral("批量套打_")}) {
    const QString problem = db::prefixedNameProblem(prefix, templateName);
    if (!problem.isEmpty()) {
      if (error)
        *error = problem;
      return false;
    }
  }
  QList<Wanted> wanted;
  if (!wantedColumns(rows, wanted, error))
    return false;
  QSet<QString> names;
  for (const Wanted &w : wanted)
    names.insert(key(w.name));
  // A column of the query table that the batch table lacks belongs to bill
  // management (票据号码, 出票 and the like): an element must not take it
  // over, or its values would be retyped under the bill's numbers and states.
  if (db::hasTable(db, queryTable) && db::hasTable(db, batchTable)) {
    QSet<QString> elementColumns;
    for (const db::ColumnInfo &c : db::columns(db, batchTable))
      elementColumns.insert(key(c.name));
    for (const db::ColumnInfo &c : db::columns(db, queryTable)) {
      if (elementColumns.contains(key(c.name)) || !names.contains(key(c.name)))
        continue;
      if (error)
        *error = QStringLiteral("模板中不能含有\"") + c.name + QStringLiteral("\"控件！");
      return false;
    }
  }
  // Each data element is a column of both tables, beside the query table's
  // own (its key and the bill-management columns): past the file's column
  // limit the clerk is told how many fit, before any table changes.
  {
    int own = 1;
    if (db::hasTable(db, queryTable)) {
      const QSet<QString> elementColumns = droppableColumns(db, batchTable);
      own = 0;
      for (const db::ColumnInfo &c : db::columns(db, queryTable))
        if (!elementColumns.contains(key(c.name)) && !names.contains(key(c.name)))
          ++own;
    }
    const int most = sqlite3_limit(db.handle(), SQLITE_LIMIT_COLUMN, -1) - std::max(own, 1);
    if (wanted.size() > most) {
      if (error)
        *error = QStringLiteral("一个模板最多能容纳%1个数据控件，本模板有%2个。").arg(most).arg(wanted.size());
      return false;
    }
  }
  // A template whose record table is missing (made before the tables were
  // kept, or one half-imported) gets it back with its key alone.
  for (const QString &table : {queryTable, batchTable})
    if (!db::hasTable(db, table) &&
        !db::createTable(
            db,
            db::TableDef(table, {db::ColumnDef(QStringLiteral("ID"), db::columnType(db::JetType::Counter))},
                         {QStringLiteral("ID")})))
      return fail(db, error, QStringLiteral("无法建立表[%1]").arg(table));
  const QSet<QString> droppable = droppableColumns(db, batchTable);
  return syncTable(db, queryTable, droppable, wanted, error) &&
         syncTable(db, batchTable, droppable, wanted, error);
}

QStringList DroppedColumnsWithValues(db::Database &db, const QString &templateName,
                                     const db::Recordset &rows) {
  QList<Wanted> wanted;
  if (!wantedColumns(rows, wanted, nullptr))
    return {};
  const QString queryTable = QStringLiteral("票据查询_") + templateName;
  const QString batchTable = QStringLiteral("批量套打_") + templateName;
  if (!db::hasTable(db, queryTable) || !db::hasTable(db, batchTable))
    return {};
  const QSet<QString> droppable = droppableColumns(db, batchTable);
  QStringList out;
  for (const QString &table : {queryTable, batchTable}) {
    const TablePlan plan = planTable(db, table, droppable, wanted);
    for (const QString &k : plan.drops) {
      const QString name = plan.actual.value(k).name;
      const QVariant any =
          db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NOT NULL AND CAST(%2 AS TEXT) <> '' LIMIT 1")
                        .arg(db::quoteName(table), db::quoteName(name)));
      if (any.isValid() && !out.contains(name, Qt::CaseInsensitive))
        out << name;
    }
  }
  return out;
}

} // namespace tq::designer
