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
    return QStringLiteral("出纳管理当前期间“") + currentText_ + QStringLiteral("”不是有效的期间！");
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

QString ClosedPeriods::message(const QString &period) {
  return period + QStringLiteral("已结账，不能再新增、修改或删除该期间的数据！");
}

} // namespace tq::cashier
