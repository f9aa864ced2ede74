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

QString ClosedPeriods::openingRefusal() const {
  if (!current_.isValid())
    return unreadable();
  if (!start_.isValid() || start_ >= current_)
    return {};
  return message(start_.toString(QStringLiteral("yyyy年MM月")));
}

QString ClosedPeriods::accountRefusal(db::Database &db, const QString &accountCode) const {
  if (const QString why = openingRefusal(); why.isEmpty() || !current_.isValid())
    return why;
  const auto opening =
      db.select(QStringLiteral(
                    "SELECT COUNT(*) FROM 账户管理 WHERE 账户代码=? AND "
                    "(ROUND(IFNULL(日记账启用期初余额,0),2)<>0 OR ROUND(IFNULL(对账单启用期初余额,0),2)<>0)"),
                {accountCode});
  if (!opening || opening->isEmpty() || opening->value(0, 0).toLongLong() > 0)
    return openingRefusal();
  const auto first = db.select(QStringLiteral("SELECT MIN(substr(日期,1,10)) FROM 出纳凭证 WHERE 账户代码=? "
                                              "AND substr(日期,1,10)>=? AND substr(日期,1,10)<?"),
                               {accountCode, start_.toString(Qt::ISODate), current_.toString(Qt::ISODate)});
  if (!first || first->isEmpty())
    return openingRefusal(); // unreadable: nothing can be vouched for
  return refusal(first->value(0, 0));
}

QString ClosedPeriods::message(const QString &period) {
  return period + QStringLiteral("已结账，不能再新增、修改或删除该期间的数据！");
}

} // namespace tq::cashier
