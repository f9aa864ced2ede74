#include "cashier/closed_periods.h"

#include "cashier/ledger.h"
#include "platform/db/database.h"

namespace tq::cashier {

ClosedPeriods::ClosedPeriods(db::Database &db) {
  const auto settings = db.select(QStringLiteral("SELECT 当前期间, 启用期间 FROM 账套设置"));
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
  const QDate month(date.year(), date.month(), 1);
  // Rows before the start (opening items) belong to no period that was closed.
  if (month >= current_ || (start_.isValid() && month < start_))
    return {};
  return message(month.toString(QStringLiteral("yyyy年MM月")));
}

QString ClosedPeriods::refusal(const QVariant &dateValue) const {
  if (dateValue.typeId() == QMetaType::QDate)
    return refusal(dateValue.toDate());
  return refusal(QDate::fromString(dateValue.toString().left(10), Qt::ISODate));
}

QString ClosedPeriods::unreadable() const {
  return QStringLiteral("出纳管理当前期间“") + currentText_ + QStringLiteral("”不是有效的期间！");
}

QString ClosedPeriods::openingRefusal(const QDate &accountStart) const {
  if (!current_.isValid())
    return unreadable();
  QDate first = accountStart.isValid() ? QDate(accountStart.year(), accountStart.month(), 1) : start_;
  if (start_.isValid() && (!first.isValid() || first < start_))
    first = start_;
  if (!first.isValid() || first >= current_)
    return {};
  return message(first.toString(QStringLiteral("yyyy年MM月")));
}

QString ClosedPeriods::accountRefusal(db::Database &db, qint64 accountId) const {
  return carriedRefusal(db, accountId, true);
}

QString ClosedPeriods::rowsRefusal(db::Database &db, qint64 accountId) const {
  return carriedRefusal(db, accountId, false);
}

QString ClosedPeriods::carriedRefusal(db::Database &db, qint64 accountId, bool openingCounts) const {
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
  if (openingCounts && account->value(0, 2).toBool()) {
    const QDate start = QDate::fromString(account->value(0, 1).toString().left(10), Qt::ISODate);
    if (const QString why = openingRefusal(start); !why.isEmpty())
      return why;
  }
  const auto first = db.select(
      QStringLiteral("SELECT MIN(substr(日期,1,10)) FROM 出纳凭证 WHERE 账户代码=? "
                     "AND substr(日期,1,10)>=? AND substr(日期,1,10)<?"),
      {account->value(0, 0).toString(), start_.toString(Qt::ISODate), current_.toString(Qt::ISODate)});
  if (!first || first->isEmpty())
    return unsure;
  return refusal(first->value(0, 0));
}

QString ClosedPeriods::message(const QString &period) {
  return period + QStringLiteral("已结账，不能再新增、修改或删除该期间的数据！");
}

} // namespace tq::cashier
