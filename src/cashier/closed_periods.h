#pragma once

#include <QDate>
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

  // Why the opening balances may not be set: they are the start period's
  // figures, so they stay once that month is closed. Empty when it is open.
  QString openingRefusal() const;

  // Why an account may not be enabled, disabled or deleted: the first
  // closed month whose figures it carries, through a non-zero opening
  // balance or a row dated in it. Empty when it carries none.
  QString accountRefusal(db::Database &db, const QString &accountCode) const;

  // The message for a row of a closed period ("yyyy年MM月").
  static QString message(const QString &period);

private:
  QString unreadable() const;

  QDate start_;
  QDate current_;
  QString currentText_;
};

} // namespace tq::cashier
