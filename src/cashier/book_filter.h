#pragma once

#include "cashier/account_books.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace tq::db {
class Database;
}

namespace tq::cashier {

// What a 未达天数 text holds, read as typed numbers are read everywhere
// (full-width digits too): the days when it is a whole number from 0 to
// kMaxDays, otherwise none and why not, in the clerk's words.
struct OutstandingDays {
  // A hundred years of books: the cut-off day stays a date the books hold.
  static constexpr int kMaxDays = 36500;
  std::optional<int> days;
  QString problem;
  static OutstandingDays read(const QString &text);
};

// The filter dialogs of the account books without a screen: their account
// lists, defaults, checks and the values they hand to the book window.
class BookFilter {
public:
  enum class Kind { Journal, Daily, Monthly, Adjustment, LongOutstanding };

  // The dialog's window name ("Frm出纳管理_账簿过滤" ...) and back.
  static QString windowName(Kind kind);
  static std::optional<Kind> kindOfWindow(const QString &window);
  // The dialog serving a book caption; nullopt for books without one.
  static std::optional<Kind> kindOfBook(const QString &bookCaption);

  BookFilter(db::Database &db, Kind kind, const QString &caption);

  Kind kind() const { return kind_; }
  QString caption() const { return caption_; }

  // Fills the account list and the defaults for the current period
  // ("yyyy年MM月"). False (with the message) when the list is empty.
  bool open(const QString &currentPeriod);

  // The fields, as the dialog shows them.
  QStringList accounts;
  int account = 0;  // Combo1
  int account2 = 0; // Combo2 (monthly report)
  QString date1;    // the date or month fields' value texts
  QString date2;
  bool checks[4] = {true, true, true, true};
  QString days = QStringLiteral("0");
  bool bankSide = true;

  bool hasAccounts() const { return kind_ != Kind::Daily; }
  // OK: the checks in order, then the values into params. False (with the
  // message, nothing written) when a check fails.
  bool accept(BookParams &params) const;

  // The code of an item: the text before its first " - ".
  static QString codeOf(const QString &item);

private:
  db::Database &db_;
  Kind kind_;
  QString caption_;
};

} // namespace tq::cashier
