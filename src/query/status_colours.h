#pragma once

#include <QList>
#include <QString>

namespace tq::db {
class Database;
}

namespace tq::query {

// The six status colours of 状态属性 without the dialog. The rows keep the
// order of their key, and each row's place gives its meaning: blank,
// issued, reimbursed, written off, voided, due.
class StatusColours {
public:
  struct Row {
    QString name;
    qint64 colour = 0; // Windows colour value 0x00BBGGRR
  };

  explicit StatusColours(db::Database &db) : db_(db) {}

  static const QList<qint64> &defaults();
  // Reads the rows in key order.
  bool load();
  void restoreDefaults();
  void setColour(int row, qint64 colour);
  // Writes every row's colour by its name, all in one transaction.
  bool save();

  QList<Row> rows;

private:
  db::Database &db_;
};

} // namespace tq::query
