#pragma once

#include "admin/tick_tree.h"

#include <QString>

namespace tq::db {
class Database;
}

namespace tq::admin {

// What a new account set copies from the open one, as the tree
// "复制当前账套数据" shows it: every node starts unticked, so that the
// untouched tree makes an empty account set.
class NewAccountSet {
public:
  // Builds the tree from the open account set: folders, their templates,
  // the data tables in the order they were made, and the fixed nodes.
  explicit NewAccountSet(db::Database &source);

  TickTree &tree() { return tree_; }
  const TickTree &tree() const { return tree_; }

  // Copies the open account set to `path` (a file the program holds is
  // never the target), removes what the tree leaves out and writes the
  // company and the start period into both periods, in one transaction.
  // When anything fails after the copy, the new file is deleted. False
  // with the reason in *error.
  bool create(const QString &path, const QString &company, const QString &startPeriod,
              const QString &password, QString *error);

private:
  bool clearAll(db::Database &db);
  bool clearByNode(db::Database &db);

  db::Database &source_;
  TickTree tree_;
};

} // namespace tq::admin
