/*
 * Makes a new account set by copying the open one and deleting from the copy whatever the tree
 * leaves unticked. The constructor reads the source's folders, templates and data tables into the
 * tree, whose pictures are then changed from outside through tree(). create() checks its input,
 * copies the file, and clears the copy with clearAll() or clearByNode(), depending on the picture
 * of the root. The node keys link the two halves: clearByNode() finds what to delete from the
 * prefixes and fixed keys the constructor gave.
 */
#include "admin/new_account_set.h"

#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/file_use_lock.h"
#include "platform/db/held_files.h"
#include "platform/db/journal_owner.h"
#include "platform/db/schema.h"
#include "platform/db/sql_name.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tq::admin {

namespace {

using P = TickTree::Picture;

QString q(const QString &n) {
  return db::quoteName(n);
}

// A table the file does not have counts as emptied, so an absent table does not stop the clearing.
bool deleteAll(db::Database &db, const QString &table) {
  if (!db::hasTable(db, table))
    return true; // nothing to empty
  return db.exec(QStringLiteral("DELETE FROM ") + q(table));
}

// False only when the table exists and cannot be dropped.
bool dropIfThere(db::Database &db, const QString &table) {
  return !db::hasTable(db, table) || db::dropTable(db, table);
}

// The built-in user's row survives by its name, which UserAdmin refuses to rename or delete.
bool deleteOtherUsers(db::Database &db) {
  return db.exec(
      QStringLiteral("DELETE FROM %1 WHERE %2 <> ?").arg(q(data::tbl::Users), q(data::col::UserName)),
      {data::kAdministrator});
}

} // namespace

// The prefixes S_, T_ and D_ keep a folder, a template and a data table of the same name apart as
// keys; the text holds the bare name. A query that fails adds no nodes and raises no error.
NewAccountSet::NewAccountSet(db::Database &source) : source_(source) {
  TickTree &t = tree_;
  // The root has to be added first: create() reads its picture at index 0.
  const int root = t.add(QStringLiteral("全部"), QStringLiteral("全部"), -1, P::Unticked);
  const int templates = t.add(QStringLiteral("票据模板"), QStringLiteral("票据模板"), root, P::Unticked);
  if (const auto folders =
          source.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                            .arg(q(data::col::Folder), q(data::tbl::Folders), q(data::col::Order))))
    for (int i = 0; i < folders->size(); ++i) {
      const QString f = folders->value(i, 0).toString();
      t.add(QStringLiteral("S_") + f, f, templates, P::Unticked);
    }
  if (const auto rows = source.select(
          QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
              .arg(q(data::col::Folder), q(data::col::TemplateName), q(data::tbl::TemplateHeaders))))
    for (int i = 0; i < rows->size(); ++i) {
      // The file's relations keep every template in a folder; one that
      // names none would have nowhere to go and stays out of the tree.
      const int folder = t.find(QStringLiteral("S_") + rows->value(i, 0).toString());
      const QString name = rows->value(i, 1).toString();
      if (folder >= 0)
        t.add(QStringLiteral("T_") + name, name, folder, P::Unticked);
    }
  const int tables = t.add(QStringLiteral("资料表"), QStringLiteral("资料表"), root, P::Unticked);
  // The catalogue rows whose column name is ID stand for the tables. GROUP BY gives one node per
  // table even if it has several such rows, and the smallest row ID sets its place.
  if (const auto rows =
          source.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 'ID' GROUP BY %1 ORDER BY MIN(%4)")
                            .arg(q(data::col::TableName), q(data::tbl::DataTableCatalogue),
                                 q(data::col::ColumnName), q(data::col::ID))))
    for (int i = 0; i < rows->size(); ++i) {
      const QString name = rows->value(i, 0).toString();
      t.add(QStringLiteral("D_") + name, name, tables, P::Unticked);
    }
  // From here the keys are fixed words without a prefix; clearByNode() compares them whole, so a
  // key changed here must be changed there too.
  t.add(QStringLiteral("出纳管理"), QStringLiteral("出纳管理"), root, P::Unticked);
  const int admin = t.add(QStringLiteral("系统管理"), QStringLiteral("系统管理"), root, P::Unticked);
  t.add(QStringLiteral("打印方案"), QStringLiteral("打印方案"), admin, P::Unticked);
  t.add(QStringLiteral("用户"), QStringLiteral("用户"), admin, P::Unticked);
  const int other = t.add(QStringLiteral("其他"), QStringLiteral("其他"), root, P::Unticked);
  for (const char16_t *n : {u"多票联查", u"关联方案", u"过滤方案", u"数据排序"})
    t.add(QString::fromUtf16(n), QString::fromUtf16(n), other, P::Unticked);
}

// Drops the tables made for single data tables and templates, but only empties the fixed ones, so
// that the copy keeps its structure.
bool NewAccountSet::clearAll(db::Database &db) {
  for (const QString &table : db::tables(db)) {
    // The length test comes on top of the prefix: a name of four characters stays even if it
    // begins with the prefix, one of five is dropped.
    const bool dataTable = table.size() > 4 && table.startsWith(data::tbl::DataTablePrefix);
    const bool recordTable = table.size() > 5 && (table.startsWith(data::tbl::QueryPrefix) ||
                                                  table.startsWith(data::tbl::BatchPrefix));
    if ((dataTable || recordTable) && !db::dropTable(db, table))
      return false;
  }
  for (const char16_t *table :
       {u"查询排序", u"出纳凭证", u"打印方案表", u"多票联查", u"关联方案", u"过滤方案", u"结算方式",
        u"模板明细表", u"票据管理", u"票据模板表", u"票据账户", u"票据种类表", u"凭证字", u"页面设置",
        u"账户管理", u"资料总表", u"资料排序"})
    if (!deleteAll(db, QString::fromUtf16(table)))
      return false;
  return deleteOtherUsers(db);
}

// Acts on wholly unticked nodes only. A partly ticked group is passed over and its unticked
// children are met later in the loop. Group keys that match no branch, such as 其他, delete nothing
// themselves.
bool NewAccountSet::clearByNode(db::Database &db) {
  for (int i = 0; i < tree_.size(); ++i) {
    if (tree_.picture(i) != P::Unticked)
      continue;
    const QString key = tree_.node(i).key;
    const QString text = tree_.node(i).text;
    bool ok = true;
    // A folder comes before its templates in the tree, so its row goes first. A later DELETE that
    // finds no template row is still a success, and the template's own tables are dropped all the
    // same.
    if (key.startsWith(QStringLiteral("S_"))) {
      ok = db.exec(
          QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(data::tbl::Folders), q(data::col::Folder)),
          {text});
    } else if (key.startsWith(QStringLiteral("T_"))) {
      ok = db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                       .arg(q(data::tbl::TemplateHeaders), q(data::col::TemplateName)),
                   {text}) &&
           dropIfThere(db, data::tbl::QueryPrefix + text) && dropIfThere(db, data::tbl::BatchPrefix + text);
    } else if (key.startsWith(QStringLiteral("D_"))) {
      // The catalogue rows and the table they describe go together, or the copy would list a table
      // it no longer has.
      ok = db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                       .arg(q(data::tbl::DataTableCatalogue), q(data::col::TableName)),
                   {text}) &&
           dropIfThere(db, data::tbl::DataTablePrefix + text);
    } else if (key == QStringLiteral("出纳管理")) {
      ok = deleteAll(db, data::tbl::CashierAccounts) && deleteAll(db, data::tbl::CashierRows);
    } else if (key == QStringLiteral("打印方案")) {
      ok = deleteAll(db, data::tbl::PrinterSchemes);
    } else if (key == QStringLiteral("用户")) {
      ok = deleteOtherUsers(db);
    } else if (key == QStringLiteral("多票联查") || key == QStringLiteral("关联方案") ||
               key == QStringLiteral("过滤方案")) {
      // These three keys are also the names of the tables to empty.
      ok = deleteAll(db, key);
    } else if (key == QStringLiteral("数据排序")) {
      ok = deleteAll(db, data::tbl::DataTableSort) && deleteAll(db, data::tbl::QuerySort);
    }
    if (!ok)
      return false;
  }
  return true;
}

bool NewAccountSet::create(const QString &path, const QString &company, const QString &startPeriod,
                           const QString &password, QString *error) {
  // Period closing reads the period as "yyyy年MM月".
  static const QRegularExpression period(QStringLiteral("^\\d{4}年(0[1-9]|1[0-2])月$"));
  // "2024年03月" passes; "2024年3月", "2024年13月" and an empty text are refused.
  if (!period.match(startPeriod).hasMatch()) {
    *error = QStringLiteral("启用期间不能为空！");
    return false;
  }
  // Comparing absolute paths also catches the source's own file when it is given by a relative
  // path.
  if (db::HeldFiles::isHeld(path) ||
      QFileInfo(path).absoluteFilePath() == QFileInfo(source_.path()).absoluteFilePath()) {
    *error = QStringLiteral("不能覆盖正在使用的账套文件，请另选文件名！");
    return false;
  }
  // Declared at function level so that it lives through the copying, the clearing and the deletion
  // of a failed file.
  db::FileUseLock replacing;
  if (!replacing.lock(path, db::FileUseLock::Exclusive)) {
    *error = replacing.error();
    return false;
  }
  // A file put at the path since it was locked may be open in another copy.
  if (!replacing.guards(path)) {
    *error = db::FileUseLock::inUseMessage();
    return false;
  }
  if (!source_.copyTo(path, true)) {
    *error = QStringLiteral("无法创建账套文件：") + source_.lastError();
    return false;
  }
  db::Database copy;
  bool ok = copy.open(path, password);
  if (ok) {
    // The inner block ends the transaction object before copy.close() is reached. The conditions
    // below stop at the first failure, so the commit is tried only when every step before it has
    // succeeded.
    db::Transaction tx(copy);
    // An untouched tree has its root unticked and takes clearAll(). With one template ticked the
    // root is partly ticked, so clearByNode() removes just the unticked nodes.
    const int root = 0;
    // A set of its own: a journal the source left is never taken for its.
    ok = tx.isActive() && copy.exec(QStringLiteral("PRAGMA user_version = %1").arg(db::newFileIdentity())) &&
         (tree_.picture(root) == P::Unticked ? clearAll(copy) : clearByNode(copy)) &&
         copy.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?")
                       .arg(q(data::tbl::Settings), q(data::col::Company), q(data::col::StartPeriod),
                            q(data::col::CurrentPeriod)),
                   {company, startPeriod, startPeriod}) &&
         tx.commit();
  }
  // The reason is taken from the connection before it is closed, and the connection is closed
  // before the files are deleted, since an open file cannot be relied on to go away.
  if (!ok) {
    *error = QStringLiteral("新建账套失败，新文件已删除：") + copy.lastError();
    copy.close();
    // The empty suffix is the database itself, the others are SQLite's side files. A journal left
    // behind could be taken for that of a later file with the same name.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
      QFile::remove(path + QLatin1String(suffix));
    return false;
  }
  copy.close();
  return true;
}

} // namespace tq::admin
