#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tq::db {
class Database;
}

namespace tq::dialogs {

// One chosen sort column: its name and "ASC" or "DESC".
struct SortKey {
  QString column;
  QString direction;
  bool operator==(const SortKey &) const = default;
};

// The sort dialog without a screen: the candidate and chosen lists, the
// stored sort of a data table (资料排序) or of a template (查询排序), and
// the changed mark.
class SortDialogLogic {
public:
  SortDialogLogic(db::Database &db, const QString &caption);

  static QString directionText(const QString &direction); // "ASC" -> "↑升"
  static QString directionCode(const QString &text);      // "↓降" -> "DESC"

  QStringList candidates;
  QList<SortKey> chosen;
  bool changed = false;
  bool DialogResult = false;

  // Moves the stored columns that are candidates into the chosen list.
  void LoadSort();
  bool add(int candidate);
  bool remove(int row);
  bool moveUp(int row);
  bool moveDown(int row);
  void setDirection(int row, const QString &text);
  // Rewrites the store in one transaction; false (store unchanged, the
  // failure told to the user) on a database error.
  bool SaveSort();

private:
  bool writeSort(QString &failure);
  bool isDataTable() const;
  db::Database &db_;
  QString kind_;
  QString name_;
};

} // namespace tq::dialogs
