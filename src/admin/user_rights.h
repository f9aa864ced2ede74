#pragma once

#include "admin/tick_tree.h"

#include <QString>
#include <QStringList>

namespace tq::db {
class Database;
}

namespace tq::admin {

// The rights of one user as a tick tree: "全部权限", four groups and their
// sub-groups, 89 nodes; every leaf is a right column of 系统登录表.
class UserRights {
public:
  UserRights();

  TickTree &tree() { return tree_; }
  const TickTree &tree() const { return tree_; }

  // The column a leaf's key names: the QR-code leaf is kept in the
  // bar-code column, which older account sets already had.
  static QString columnForKey(const QString &key);
  // The right columns the tree writes, in tree order.
  QStringList columns() const;

  // Shows the user's stored rights; false (reason in *error) when the user
  // or a column is missing.
  bool load(db::Database &db, const QString &userName, QString *error);
  // Writes every leaf's right in one statement.
  bool save(db::Database &db, const QString &userName, QString *error) const;

private:
  TickTree tree_;
};

} // namespace tq::admin
