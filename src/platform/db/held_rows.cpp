/*
 * Serves rows held in memory to SQLite as a virtual table. hold() checks the rows against the real
 * table's columns, puts them in ID order and enters them in a process-wide registry under a fresh
 * key. offer() makes the module known to a connection when a statement fails for want of the
 * table. When the statement runs, filter() takes the bound key, gets the rows through find() and
 * keeps a shared reference in the cursor, from which eof() and column() read. The registry holds
 * weak references, so an owner or an open cursor is what keeps rows alive.
 */
#include "platform/db/held_rows.h"

#include "platform/db/column_type.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMutex>

#include <sqlite3.h>

#include <algorithm>

namespace tq::db {

namespace {

// Declared after the data columns, so its index equals their count. hold() refuses a table that
// has a column of this name.
constexpr char kKeyColumn[] = "tq_held_key";

// Guards registry() and the counter in nextKey(). It is not recursive and ~HeldRows() takes it, so
// the last reference to a HeldRows must not be dropped while it is locked.
QMutex &registryLock() {
  static QMutex lock;
  return lock;
}

QHash<qint64, std::weak_ptr<const HeldRows>> &registry() {
  static QHash<qint64, std::weak_ptr<const HeldRows>> held;
  return held;
}

// Call with registryLock() held. Keys start at 1, so the 0 that filter() falls back to finds no
// rows.
qint64 nextKey() {
  static qint64 last = 0;
  return ++last;
}

// What a read of the file gives: whole numbers, reals, text, bytes, null.
bool storable(const QVariant &v) {
  if (!v.isValid())
    return true;
  // The exact type counts, not what it converts to: an Int is refused, because column() and the
  // sort read the variant's storage through a cast to the listed type.
  switch (v.typeId()) {
  case QMetaType::LongLong:
  case QMetaType::Double:
  case QMetaType::QString:
  case QMetaType::QByteArray:
    return true;
  default:
    return false;
  }
}

// The module's client data: connect() reads it, and SQLite frees it through the function given in
// offer().
struct Declared {
  QByteArray sql;
  int keyColumn = 0;
};

struct Table : sqlite3_vtab {
  int keyColumn = 0;
};

struct Cursor : sqlite3_vtab_cursor {
  std::shared_ptr<const HeldRows> rows;
  qint64 key = 0;
  int at = 0;
};

int connect(sqlite3 *db, void *aux, int, const char *const *, sqlite3_vtab **out, char **) {
  const auto *declared = static_cast<const Declared *>(aux);
  if (const int rc = sqlite3_declare_vtab(db, declared->sql.constData()); rc != SQLITE_OK)
    return rc;
  auto *table = new Table{};
  table->keyColumn = declared->keyColumn;
  *out = table;
  return SQLITE_OK;
}

int disconnect(sqlite3_vtab *table) {
  delete static_cast<Table *>(table);
  return SQLITE_OK;
}

// The rows are reached by their key alone: a plan without it is none.
int bestIndex(sqlite3_vtab *vtab, sqlite3_index_info *info) {
  const int keyColumn = static_cast<Table *>(vtab)->keyColumn;
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto &c = info->aConstraint[i];
    if (c.iColumn != keyColumn || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
      continue;
    // The key's value is not available in this join order. SQLITE_CONSTRAINT rejects only this
    // plan, and SQLite may try another.
    if (!c.usable)
      return SQLITE_CONSTRAINT;
    // argvIndex 1 makes the key argv[0] of filter(). With omit set SQLite need not test the
    // condition again on each row.
    info->aConstraintUsage[i].argvIndex = 1;
    info->aConstraintUsage[i].omit = 1;
    info->idxNum = 1;
    // A fixed guess: planning does not see which rows the key will pick.
    info->estimatedCost = 1000;
    info->estimatedRows = 1000;
    return SQLITE_OK;
  }
  return SQLITE_CONSTRAINT;
}

int openCursor(sqlite3_vtab *, sqlite3_vtab_cursor **out) {
  *out = new Cursor{};
  return SQLITE_OK;
}

int closeCursor(sqlite3_vtab_cursor *cursor) {
  delete static_cast<Cursor *>(cursor);
  return SQLITE_OK;
}

// May run several times on one cursor, for instance inside a join, so key, rows and position are
// all set anew.
int filter(sqlite3_vtab_cursor *cursor, int, const char *, int argc, sqlite3_value **argv) {
  auto *c = static_cast<Cursor *>(cursor);
  c->key = argc > 0 ? sqlite3_value_int64(argv[0]) : 0;
  // Rows let go of meanwhile are no rows.
  c->rows = HeldRows::find(c->key);
  c->at = 0;
  return SQLITE_OK;
}

int next(sqlite3_vtab_cursor *cursor) {
  ++static_cast<Cursor *>(cursor)->at;
  return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor *cursor) {
  const auto *c = static_cast<Cursor *>(cursor);
  return !c->rows || c->at >= c->rows->rowCount();
}

int column(sqlite3_vtab_cursor *cursor, sqlite3_context *context, int i) {
  const auto *c = static_cast<Cursor *>(cursor);
  // The index just past the data columns is the hidden key: with 2 data columns, i = 2.
  if (i >= c->rows->columnCount()) {
    sqlite3_result_int64(context, c->key);
    return SQLITE_OK;
  }
  const QVariant &v = c->rows->row(c->at).at(i);
  switch (v.typeId()) {
  case QMetaType::LongLong:
    sqlite3_result_int64(context, *static_cast<const qlonglong *>(v.constData()));
    break;
  case QMetaType::Double:
    sqlite3_result_double(context, *static_cast<const double *>(v.constData()));
    break;
  case QMetaType::QString: {
    const auto *s = static_cast<const QString *>(v.constData());
    // The length is in bytes: 5 UTF-16 units give 10. SQLITE_TRANSIENT has SQLite copy the text,
    // so the result does not depend on the rows staying alive.
    sqlite3_result_text16(context, s->utf16(), int(s->size() * 2), SQLITE_TRANSIENT);
    break;
  }
  case QMetaType::QByteArray: {
    const auto *b = static_cast<const QByteArray *>(v.constData());
    sqlite3_result_blob(context, b->constData(), int(b->size()), SQLITE_TRANSIENT);
    break;
  }
  default:
    sqlite3_result_null(context);
  }
  return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor *cursor, sqlite3_int64 *id) {
  *id = static_cast<Cursor *>(cursor)->at;
  return SQLITE_OK;
}

// Eponymous only (no xCreate): the table exists once the module is known.
const sqlite3_module &heldModule() {
  // Static because SQLite keeps the pointer for as long as the module is registered. Members left
  // null, xUpdate among them, make the table read-only.
  static const sqlite3_module module = [] {
    sqlite3_module m{};
    m.xConnect = connect;
    m.xBestIndex = bestIndex;
    m.xDisconnect = disconnect;
    m.xOpen = openCursor;
    m.xClose = closeCursor;
    m.xFilter = filter;
    m.xNext = next;
    m.xEof = eof;
    m.xColumn = column;
    m.xRowid = rowid;
    return m;
  }();
  return module;
}

} // namespace

// Every check comes before the registration at the end, so a refusal leaves nothing behind.
std::shared_ptr<HeldRows> HeldRows::hold(Database &db, const QString &table, const QStringList &columns,
                                         QList<QVariantList> rows) {
  sqlite3 *handle = db.isOpen() ? db.handle() : nullptr;
  if (!handle || columns.isEmpty())
    return nullptr;
  int id = -1;
  QString declaration = QStringLiteral("CREATE TABLE x(");
  const QByteArray tableName = table.toUtf8();
  for (int i = 0; i < columns.size(); ++i) {
    const QString &name = columns.at(i);
    if (name.compare(QLatin1String(kKeyColumn), Qt::CaseInsensitive) == 0)
      return nullptr;
    if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
      id = i;
    const char *type = nullptr;
    const char *collation = nullptr;
    if (sqlite3_table_column_metadata(handle, "main", tableName.constData(), name.toUtf8().constData(), &type,
                                      &collation, nullptr, nullptr, nullptr) != SQLITE_OK)
      return nullptr;
    const QString coll = QString::fromUtf8(collation ? collation : "BINARY").toUpper();
    if (coll != QLatin1String("BINARY") && coll != QLatin1String("NOCASE") && coll != QLatin1String("RTRIM"))
      return nullptr;
    // The plain type of the column's affinity: the table's own type text
    // is not copied into a statement.
    const QString affinity = affinityTypeName(affinityOf(QString::fromUtf8(type ? type : "")));
    declaration += quoteName(name) + (affinity.isEmpty() ? QString() : QLatin1Char(' ') + affinity) +
                   QStringLiteral(" COLLATE ") + coll + QStringLiteral(", ");
  }
  if (id < 0)
    return nullptr;
  declaration += QLatin1String(kKeyColumn) + QStringLiteral(" HIDDEN)");
  for (const QVariantList &row : rows) {
    // The size is tested first, so at(id) is in range. column() also relies on each row being as
    // wide as columns_.
    if (row.size() != columns.size() || row.at(id).typeId() != QMetaType::LongLong)
      return nullptr;
    for (const QVariant &v : row)
      if (!storable(v))
        return nullptr;
  }
  const auto byId = [id](const QVariantList &a, const QVariantList &b) {
    return *static_cast<const qlonglong *>(a.at(id).constData()) <
           *static_cast<const qlonglong *>(b.at(id).constData());
  };
  // Rows already in order skip the sort. A stable sort keeps rows of equal ID in the order they
  // came.
  if (!std::is_sorted(rows.begin(), rows.end(), byId))
    std::stable_sort(rows.begin(), rows.end(), byId);

  std::shared_ptr<HeldRows> held(new HeldRows);
  // The name stands for the declaration: one name, one set of columns.
  held->name_ =
      QStringLiteral("tq_held_") +
      QString::fromLatin1(
          QCryptographicHash::hash(declaration.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
  held->declaration_ = declaration;
  held->columns_ = columns;
  held->rows_ = std::move(rows);
  {
    const QMutexLocker locker(&registryLock());
    // The key is drawn and entered under one lock, once the rows are complete, so find() cannot
    // return a half-filled object.
    held->key_ = nextKey();
    registry().insert(held->key_, held);
  }
  return held;
}

// The weak reference has already expired here, so a find() that gets the lock first returns null.
// Removing the entry keeps the registry from growing.
HeldRows::~HeldRows() {
  const QMutexLocker locker(&registryLock());
  registry().remove(key_);
}

QString HeldRows::keyCondition() const {
  return QLatin1String(kKeyColumn) + QStringLiteral(" = ?");
}

std::shared_ptr<const HeldRows> HeldRows::find(qint64 key) {
  const QMutexLocker locker(&registryLock());
  // An unknown key yields an empty weak reference, so it gives null just as an expired one does.
  return registry().value(key).lock();
}

bool HeldRows::offer(Database &db, const QString &sql) const {
  sqlite3 *handle = db.isOpen() ? db.handle() : nullptr;
  if (!handle)
    return false;
  const QByteArray text = sql.toUtf8();
  const auto prepares = [&] {
    sqlite3_stmt *stmt = nullptr;
    const bool ok =
        sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) == SQLITE_OK;
    sqlite3_finalize(stmt);
    // Empty or comment-only SQL prepares without error but gives no statement, which counts as
    // failure.
    return ok && stmt;
  };
  if (prepares())
    return true;
  // Made known only where it is not: a module made known again would take
  // the place of one that statements of the connection may hold.
  if (!QString::fromUtf8(sqlite3_errmsg(handle)).contains(QStringLiteral("no such table: ") + name_))
    return false;
  // SQLite owns this from the call on and runs the deleter even when registration fails, so the
  // failure path must not delete it.
  auto *declared = new Declared{declaration_.toUtf8(), int(columns_.size())};
  if (sqlite3_create_module_v2(handle, name_.toUtf8().constData(), &heldModule(), declared,
                               [](void *p) { delete static_cast<Declared *>(p); }) != SQLITE_OK)
    return false;
  return prepares();
}

} // namespace tq::db
