/*
 * Holds the rights of one user as a tick tree and moves them between the tree and the user's row.
 * The constructor lays out the tree, in which each node without children stands for one column of
 * the users table. load() reads those columns into the pictures and remembers the user's ID;
 * save() writes the pictures back to that ID. A successful load() therefore has to come before
 * save().
 */
#include "admin/user_rights.h"

#include "admin/user_admin.h"
#include "data/account_set_schema.h"
#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"

#include <QSet>

namespace tq::admin {

namespace {

using P = TickTree::Picture;

// The key is the prefix plus the text, while the text alone is shown: 修改 under 票据查询 has the key
// 票据查询_修改. This keeps equal texts in different groups apart; with an empty prefix, key and text
// are the same.
void leaves(TickTree &t, int parent, const QString &prefix, std::initializer_list<const char16_t *> texts) {
  for (const char16_t *text : texts) {
    const QString s = QString::fromUtf16(text);
    t.add(prefix + s, s, parent, P::Ticked);
  }
}

} // namespace

// A node counts as a right simply because it has no children. Giving a leaf a child turns it into
// a group, whose column load() no longer reads.
UserRights::UserRights() {
  TickTree &t = tree_;
  const int root = t.add(QStringLiteral("全部权限"), QStringLiteral("全部权限"), -1, P::Ticked);

  // The R keeps the group's key different from that of the leaf 票据打印 just below it.
  const int print = t.add(QStringLiteral("R票据打印"), QStringLiteral("票据打印"), root, P::Ticked);
  t.add(QStringLiteral("票据打印"), QStringLiteral("票据打印"), print, P::Ticked);
  const int query = t.add(QStringLiteral("票据查询"), QStringLiteral("票据查询"), print, P::Ticked);
  leaves(t, query, QStringLiteral("票据查询_"), {u"修改", u"删除", u"导入", u"导出", u"汇总", u"连续套打"});
  const int design = t.add(QStringLiteral("票据设计"), QStringLiteral("票据设计"), print, P::Ticked);
  leaves(t, design, QStringLiteral("票据设计_"),
         {u"模板属性", u"模板公式", u"模板代码", u"智能定位", u"新增", u"删除", u"直线", u"矩形", u"按钮",
          u"标签", u"编辑框", u"日期", u"下拉框", u"金额明细", u"间隔框", u"检查框", u"二维码", u"图片",
          u"表格"});
  const int batch = t.add(QStringLiteral("批量套打"), QStringLiteral("批量套打"), print, P::Ticked);
  leaves(t, batch, QStringLiteral("批量套打_"),
         {u"新增", u"修改", u"删除", u"导入", u"导出", u"汇总", u"连续套打"});
  t.add(QStringLiteral("多票联查"), QStringLiteral("多票联查"), print, P::Ticked);
  const int tables = t.add(QStringLiteral("资料表"), QStringLiteral("资料表"), print, P::Ticked);
  leaves(t, tables, QStringLiteral("资料表_"),
         {u"新增表", u"修改表", u"删除表", u"新增列", u"修改列", u"删除列", u"新增行", u"修改行", u"删除行",
          u"导入", u"导出", u"数据优化", u"保护"});
  leaves(t, print, QString(),
         {u"新建票夹", u"删除票夹", u"导入模板", u"导出模板", u"新建票据", u"剪切票据", u"复制票据",
          u"粘贴票据", u"删除票据", u"重命名", u"模板搜索"});

  const int mgmt = t.add(QStringLiteral("R票据管理"), QStringLiteral("票据管理"), root, P::Ticked);
  leaves(t, mgmt, QString(),
         {u"票据登记", u"领用票据", u"报销票据", u"核销票据", u"作废票据", u"新建票据账户", u"修改票据账户",
          u"删除票据账户", u"设置状态属性"});
  const int cashier = t.add(QStringLiteral("R出纳管理"), QStringLiteral("出纳管理"), root, P::Ticked);
  leaves(t, cashier, QString(),
         {u"现金日记账", u"银行日记账", u"银行对账单", u"现金盘点", u"银行对账", u"出纳结账", u"账户管理",
          u"基础资料", u"出纳账表"});
  const int admin = t.add(QStringLiteral("R系统管理"), QStringLiteral("系统管理"), root, P::Ticked);
  leaves(t, admin, QString(), {u"新建账套", u"账套备份", u"账套恢复", u"账套整理", u"账套设置", u"在线升级"});
}

// The tree and the table use different words for one right: the key 票据设计_二维码 belongs to the column
// 票据设计_条形码. Reading and writing both have to go through here.
QString UserRights::columnForKey(const QString &key) {
  return QString(key).replace(QStringLiteral("二维码"), QStringLiteral("条形码"));
}

// Lists the leaves in tree order; load() depends on that order to match values to nodes.
QStringList UserRights::columns() const {
  QStringList out;
  for (int i = 0; i < tree_.size(); ++i)
    if (tree_.isLeaf(i))
      out << columnForKey(tree_.node(i).key);
  return out;
}

// Finds the ID for the name, then loads by both.
bool UserRights::load(db::Database &db, const QString &userName, QString *error) {
  const QVariant id = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                    .arg(db::quoteName(data::col::ID), db::quoteName(data::tbl::Users),
                                         db::quoteName(data::col::UserName)),
                                {userName});
  if (!id.isValid() || id.isNull()) {
    *error = QStringLiteral("用户\"%1\"不存在！").arg(userName);
    return false;
  }
  return load(db, id.toLongLong(), userName, error);
}

bool UserRights::load(db::Database &db, qint64 userId, const QString &userName, QString *error) {
  // Cleared first, so that after a failed load save() cannot write to the user loaded before.
  userId_ = 0;
  QStringList cols;
  for (const QString &c : columns())
    cols << db::quoteName(c);
  const auto rows = db.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
                                  .arg(cols.join(QLatin1Char(',')), db::quoteName(data::tbl::Users),
                                       db::quoteName(data::col::ID), db::quoteName(data::col::UserName)),
                              {userId, userName});
  if (!rows) {
    *error = db.lastError();
    return false;
  }
  if (rows->isEmpty()) {
    *error = UserAdmin(db).rowRefusal(userId, userName);
    return false;
  }
  userId_ = userId;
  int column = 0;
  for (int i = 0; i < tree_.size(); ++i) {
    if (!tree_.isLeaf(i))
      continue;
    // The counter moves on for leaves only, in step with columns(). Node 2, the first leaf, takes
    // value 0; node 3 is a group and is skipped; node 4 takes value 1.
    const QVariant v = rows->value(0, column++);
    // Only 0 denies, as the rights check reads it.
    tree_.setPicture(i, !v.isNull() && v.toInt() == 0 ? TickTree::Unticked : TickTree::Ticked);
    // Until the last leaf of a group is read, the group's picture still rests partly on old
    // pictures; that last leaf sets it right.
    tree_.updateAncestors(i);
  }
  return true;
}

// Builds one UPDATE for all rights. Names and values are added in pairs, because the placeholders
// are filled by position.
bool UserRights::save(db::Database &db, const QString &userName, QString *error) const {
  QStringList sets;
  QVariantList values;
  QSet<QString> guardColumns; // right columns the commands check that no leaf writes
  for (const data::RightColumn &r : data::rightColumns())
    if (!r.editorWritten)
      guardColumns.insert(r.name);
  for (int i = 0; i < tree_.size(); ++i) {
    if (tree_.isLeaf(i)) {
      sets << db::quoteName(columnForKey(tree_.node(i).key)) + QStringLiteral(" = ?");
      // A granted right is stored as -1 and a denied one as 0; load() takes null and any number
      // other than 0 as granted.
      values << (tree_.picture(i) == TickTree::Ticked ? -1 : 0);
    } else if (guardColumns.contains(tree_.node(i).key)) {
      // A group whose name is also the right its command checks (票据设计,
      // 票据查询, 资料表): unticked as a whole, the command is refused too;
      // otherwise the command opens and the leaves decide what it may do.
      sets << db::quoteName(tree_.node(i).key) + QStringLiteral(" = ?");
      // A partly ticked group counts as granted: with only 票据查询_导出 ticked, the column 票据查询 still
      // gets -1.
      values << (tree_.picture(i) == TickTree::Unticked ? 0 : -1);
    }
  }
  // These two fill the WHERE clause and so must follow the column values.
  values << userId_ << userName;
  if (!db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? AND %4 = ?")
                   .arg(db::quoteName(data::tbl::Users), sets.join(QLatin1Char(',')),
                        db::quoteName(data::col::ID), db::quoteName(data::col::UserName)),
               values)) {
    *error = db.lastError();
    return false;
  }
  // No row bears this ID and name any more. A userId_ of 0 means that no load succeeded, so there
  // is no row to ask about.
  if (db.changes() == 0) {
    *error = userId_ > 0 ? UserAdmin(db).rowRefusal(userId_, userName)
                         : QStringLiteral("用户\"%1\"不存在！").arg(userName);
    return false;
  }
  return true;
}

} // namespace tq::admin
