#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace tq::db {
class Database;
}

namespace tq::cashier {

// 现金盘点: the cash journal of one cash account on one day against the
// cash counted. Reads only.
class CashCount {
public:
  struct Figures {
    double previous = 0; // balance before the day
    double debit = 0;
    double credit = 0;
    double closing = 0;
  };

  explicit CashCount(db::Database &db) : db_(db) {}

  // "code - name" of every enabled cash account, in table order.
  QStringList accounts();
  // What the clerk is told when that list is empty.
  QString noAccountMessage();
  // The code of a list entry: the text before " - ".
  static QString codeOf(const QString &entry);
  // The journal row of the sheet; nullopt when the account is gone or a
  // statement failed.
  std::optional<Figures> figures(const QString &code, const QDate &day);
  // The difference cell: counted minus closing, blank when they are equal
  // or when either text is not a number.
  static QString difference(const QString &countedText, const QString &closingText);

private:
  db::Database &db_;
};

} // namespace tq::cashier
