#pragma once

#include <QString>
#include <QStringList>

namespace tq::db {
class Database;
}

namespace tq::datatables {

// The names the reorder dialog puts in order: the bill folders (mode
// "重排票夹") or the data tables (any other mode), read in their stored
// order and written back as positions 0 … n−1.
class ReorderList {
public:
  ReorderList(db::Database &db, const QString &mode);

  bool foldersMode() const { return folders_; }
  // Reads the names in their stored order; nothing is selected then.
  bool load();
  const QStringList &names() const { return names_; }
  int selected() const { return selected_; }
  void select(int index);
  bool canMoveUp() const { return selected_ > 0; }
  bool canMoveDown() const { return selected_ >= 0 && selected_ < names_.size() - 1; }
  // Moves the selected name one place; it stays selected.
  void moveUp();
  void moveDown();
  bool changed() const { return changed_; }

  // Writes every name's position in one transaction and fills the results;
  // false (nothing written, reason in lastError()) when it fails.
  bool save();
  bool DialogResult = false;
  // Folder mode: the selected folder's name (empty without one); table mode:
  // the selected position ("-1" without one).
  QString ResultItem;
  QString lastError() const { return error_; }

private:
  void move(int by);

  db::Database &db_;
  bool folders_;
  QStringList names_;
  int selected_ = -1;
  bool changed_ = false;
  QString error_;
};

} // namespace tq::datatables
