#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tq::db {
class Database;
}

namespace tq::cashier {

// The working copy of an ordered item list (凭证字 or 结算方式) and the
// commands of its dialog, without a screen. Each line stands for one row;
// nothing reaches the table before save(), which writes every pending
// insertion, change and deletion in one transaction.
class ItemList {
public:
  struct Item {
    qint64 id = 0; // 0 until stored
    QString name;
    int order = 0;
    bool dirty = false;
  };

  explicit ItemList(db::Database &db) : db_(db) {}

  // Loads the table the caption names; only the two item-list tables are
  // taken (false otherwise, and nothing is read).
  bool open(const QString &table, const QString &caption);
  QString table() const { return table_; }

  QStringList lines() const;
  const std::vector<Item> &items() const { return items_; }
  int selected() const { return selected_; }
  void select(int line);

  bool upEnabled() const;
  bool downEnabled() const;
  bool deleteEnabled() const { return selected_ >= 0 && !items_.empty(); }
  bool modifyEnabled() const { return deleteEnabled(); }

  // The commands; add and rename ask through the input box.
  void add();
  void rename();
  void remove();
  void moveUp() { move(-1); }
  void moveDown() { move(1); }

  bool changed() const { return changed_; }
  // Writes the working copy in one transaction; a failure is reported and
  // leaves the working copy pending.
  bool save();

  // OK: save and close (false keeps the dialog open). Cancel and the close
  // box: the closing prompt when changed; true when the dialog may close.
  bool ok();
  bool close();
  bool ResultDlg = false;

private:
  void move(int delta);
  void renumber();

  db::Database &db_;
  QString table_;
  QString caption_;
  std::vector<Item> items_;
  std::vector<qint64> deleted_;
  int selected_ = -1;
  bool changed_ = false;
};

} // namespace tq::cashier
