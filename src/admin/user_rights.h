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

  // Shows the stored rights of the row `userId`, which the caller read as
  // `userName`; false (reason in *error) when the row was deleted or renamed
  // meanwhile or a column is missing. Without an ID: the row bearing the name.
  bool load(db::Database &db, qint64 userId, const QString &userName, QString *error);
  bool load(db::Database &db, const QString &userName, QString *error);
  // Writes every leaf's right in one statement, to the row loaded and only
  // while it still bears the name: a name may meanwhile belong to another.
  bool save(db::Database &db, const QString &userName, QString *error) const;
  // The row loaded; 0 before a load succeeded.
  qint64 userId() const { return userId_; }

private:
  TickTree tree_;
  qint64 userId_ = 0;
};

} // namespace tq::admin
