/*
 * Decides whether cashier data touching a closed month may be written, answering with the message
 * to show or with an empty string for yes. The constructor reads the current and start periods
 * once, and the checks compare against those two month starts, so a long-lived object goes on
 * using the old periods. Checks on one row compare its date, while checks on an account look up
 * its opening balance and its earliest rows. When a query fails, a dated row or an account is
 * refused, not let through.
 */
#include "cashier/closed_periods.h"

#include "cashier/ledger.h"
#include "platform/db/database.h"

namespace tq::cashier {

ClosedPeriods::ClosedPeriods(db::Database &db) : db_(&db) {
  const auto settings = db.select(QStringLiteral("SELECT 当前期间, 启用期间 FROM 账套设置"));
  // Without a settings row current_ stays invalid, and the checks then answer with unreadable()
  // for any valid date.
  if (!settings || settings->isEmpty())
    return;
  currentText_ = settings->value(0, 0).toString();
  current_ = periodStart(currentText_);
  start_ = periodStart(settings->value(0, 1).toString());
}

QString ClosedPeriods::refusal(const QDate &date) const {
  if (!date.isValid())
    return {};
  if (!current_.isValid())
    return unreadable();
  // Whole months are compared. With start 2024-01 and current 2024-03, 2024-02-15 becomes
  // 2024-02-01 and is refused, 2024-03-01 is open, and 2023-12-31 passes here as a row before the
  // start.
  const QDate month(date.year(), date.month(), 1);
  // Rows before the start (opening items) belong to no period that was
  // closed; whether a closed month counts them depends on their account.
  if (month >= current_ || (start_.isValid() && month < start_))
    return {};
  return message(month.toString(QStringLiteral("yyyy年MM月")));
}

QString ClosedPeriods::refusal(const QVariant &dateValue) const {
  if (dateValue.typeId() == QMetaType::QDate)
    return refusal(dateValue.toDate());
  // Only the first ten characters are parsed, so "2024-02-15 08:30:00" still gives a date. NULL or
  // other text gives an invalid date, which is not refused.
  return refusal(QDate::fromString(dateValue.toString().left(10), Qt::ISODate));
}

QString ClosedPeriods::refusal(const QVariant &dateValue, const QString &account) const {
  if (QString why = refusal(dateValue); !why.isEmpty())
    return why;
  const QDate date = dateValue.typeId() == QMetaType::QDate
                         ? dateValue.toDate()
                         : QDate::fromString(dateValue.toString().left(10), Qt::ISODate);
  if (!date.isValid() || !start_.isValid() || date >= start_)
    return {};
  // Each code is looked up once per object. An invalid date is stored for an unknown account and
  // beforeStartRefusal() lets it pass; a failed query stores nothing, so the next call asks again.
  if (!firstMonths_.contains(account)) {
    // No account of that code: no report counts the row. One made later
    // starts in the open period, and one enabled later is checked then.
    const auto rows = db_->select(
        QStringLiteral(
            "SELECT COUNT(*), MIN(IFNULL(substr(启用日期,1,10),'')) FROM 账户管理 WHERE 账户代码=?"),
        {account});
    if (!rows || rows->isEmpty())
      return message(start_.toString(QStringLiteral("yyyy年MM月"))); // nothing can be vouched for
    firstMonths_.insert(account,
                        rows->value(0, 0).toInt() == 0
                            ? QDate()
                            : firstMonth(QDate::fromString(rows->value(0, 1).toString(), Qt::ISODate)));
  }
  return beforeStartRefusal(date, firstMonths_.value(account));
}

QDate ClosedPeriods::firstMonth(const QDate &accountStart) const {
  // With the start period 2024-01, an account starting 2024-02-10 counts from 2024-02-01, and one
  // starting 2023-11-05 or without a date counts from 2024-01-01.
  QDate first = accountStart.isValid() ? QDate(accountStart.year(), accountStart.month(), 1) : start_;
  if (start_.isValid() && (!first.isValid() || first < start_))
    first = start_;
  return first;
}

QString ClosedPeriods::beforeStartRefusal(const QDate &date, const QDate &first) const {
  if (!date.isValid() || !start_.isValid() || date >= start_ || !first.isValid() || first >= current_)
    return {};
  return message(first.toString(QStringLiteral("yyyy年MM月")));
}

QString ClosedPeriods::unreadable() const {
  return QStringLiteral("出纳管理当前期间“") + currentText_ + QStringLiteral("”不是有效的期间！");
}

QString ClosedPeriods::openingRefusal(const QDate &accountStart) const {
  if (!current_.isValid())
    return unreadable();
  const QDate first = firstMonth(accountStart);
  if (!first.isValid() || first >= current_)
    return {};
  return message(first.toString(QStringLiteral("yyyy年MM月")));
}

QString ClosedPeriods::accountRefusal(qint64 accountId) const {
  return carriedRefusal(accountId, true);
}

QString ClosedPeriods::rowsRefusal(qint64 accountId) const {
  return carriedRefusal(accountId, false);
}

QString ClosedPeriods::carriedRefusal(qint64 accountId, bool openingCounts) const {
  db::Database &db = *db_;
  if (!current_.isValid())
    return unreadable();
  if (!start_.isValid() || start_ >= current_)
    return {}; // no month closed yet
  // Unreadable: nothing can be vouched for.
  const QString unsure = message(start_.toString(QStringLiteral("yyyy年MM月")));
  const auto account =
      db.select(QStringLiteral("SELECT 账户代码, 启用日期, (ROUND(IFNULL(日记账启用期初余额,0),2)<>0 OR "
                               "ROUND(IFNULL(对账单启用期初余额,0),2)<>0) FROM 账户管理 WHERE ID=?"),
                {accountId});
  if (!account)
    return unsure;
  if (account->isEmpty())
    return {};
  const QDate start = QDate::fromString(account->value(0, 1).toString().left(10), Qt::ISODate);
  // The opening balance is tested first because it needs no further query.
  if (openingCounts && account->value(0, 2).toBool())
    if (const QString why = openingRefusal(start); !why.isEmpty())
      return why;
  // One query fetches two earliest dates before the current period: one on or after the start, one
  // before it. The earliest is enough, since a single carried row refuses the change.
  const auto rows =
      db.select(QStringLiteral("SELECT MIN(CASE WHEN substr(日期,1,10)>=? THEN substr(日期,1,10) END), "
                               "MIN(CASE WHEN substr(日期,1,10)<? THEN substr(日期,1,10) END) FROM 出纳凭证 "
                               "WHERE 账户代码=? AND substr(日期,1,10)<?"),
                {start_.toString(Qt::ISODate), start_.toString(Qt::ISODate), account->value(0, 0).toString(),
                 current_.toString(Qt::ISODate)});
  if (!rows || rows->isEmpty())
    return unsure;
  // Rows before the start count from the account's first month, in the
  // reports that list enabled accounts.
  if (openingCounts)
    if (const QString why = beforeStartRefusal(QDate::fromString(rows->value(0, 1).toString(), Qt::ISODate),
                                               firstMonth(start));
        !why.isEmpty())
      return why;
  // Without a row in a closed month the value is NULL, which refusal() reads as no date and so
  // answers with an empty string.
  return refusal(rows->value(0, 0));
}

QString ClosedPeriods::message(const QString &period) {
  return period + QStringLiteral("已结账，不能再新增、修改或删除该期间的数据！");
}

} // namespace tq::cashier
