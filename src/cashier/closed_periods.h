#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>

namespace tq::db {
class Database;
}

namespace tq::cashier {

// The cashier's closed periods: the months from the start period (启用期间)
// up to the one before the current period (当前期间). 结账 closes a month;
// until 反结账 opens it again, no row dated in it is added, changed or
// deleted, nor ticked or unticked in the reconciliation. The periods are read
// from the account set when made, so that a command sees another user's
// closing.
class ClosedPeriods {
public:
  explicit ClosedPeriods(db::Database &db);

  // Why a row dated so may not be written: the message naming the closed
  // period it lies in, or that the current period cannot be read (then no
  // row can be vouched for); empty when the row may be written. A value that
  // is no date lies in no period.
  QString refusal(const QDate &date) const;
  QString refusal(const QVariant &dateValue) const;
  // The same for a row of the account with that code. A row dated before
  // the cashier start counts too once the account's first month is closed:
  // the closed months' reports carry it (the cash books and the monthly
  // report every earlier row, the adjustment statement and the long-
  // outstanding items every unticked one).
  QString refusal(const QVariant &dateValue, const QString &account) const;

  // Why an opening balance of an account starting on that day may not be
  // set: it counts from the account's first month (the start period at the
  // earliest) and stays once that month is closed. Empty while it is open.
  QString openingRefusal(const QDate &accountStart) const;

  // Why the account of that ID may not be enabled or disabled, nor its
  // balances, code, category or start date changed while it is enabled: the
  // first closed month whose figures it carries once enabled, through a
  // non-zero opening balance counted from a closed month, a row dated in
  // one, or a row dated before the cashier start once its first month is
  // closed. Empty when it carries none, as an account that starts in an open
  // month and has no row in a closed one.
  QString accountRefusal(qint64 accountId) const;
  // The same for an account that is not enabled: the books count its rows
  // (under its code) but not its opening balance. So it may be deleted, or
  // its code or category changed, unless a closed month has a row of it.
  QString rowsRefusal(qint64 accountId) const;

  // The message for a row of a closed period ("yyyy年MM月").
  static QString message(const QString &period);

private:
  QString unreadable() const;
  // The first month an account starting on that day counts in: its own, the
  // start period at the earliest.
  QDate firstMonth(const QDate &accountStart) const;
  // Why a row dated before the cashier start of an account first counted in
  // `first` may not be written; empty while that month is open.
  QString beforeStartRefusal(const QDate &date, const QDate &first) const;
  QString carriedRefusal(qint64 accountId, bool openingCounts) const;

  db::Database *db_;
  mutable QHash<QString, QDate> firstMonths_; // by account code
  QDate start_;
  QDate current_;
  QString currentText_;
};

} // namespace tq::cashier
