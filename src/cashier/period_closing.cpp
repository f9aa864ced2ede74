#include "cashier/period_closing.h"

#include "cashier/ledger.h"
#include "platform/db/database.h"

namespace tq::cashier {

namespace {

QString failed(db::Database &db) {
  return QStringLiteral("结账失败：") + db.lastError();
}

// Another user closed (or reopened) a period since the window read it.
PeriodClosing::Result moved(const QString &stored) {
  PeriodClosing::Result result;
  result.message =
      QStringLiteral("出纳管理当前期间已被其他用户改为“") + stored + QStringLiteral("”，请核对后重新操作！");
  result.newPeriod = stored;
  return result;
}

} // namespace

PeriodClosing::Result PeriodClosing::run(Operation operation, const QString &expectedPeriod) {
  Result result;
  // A period that is no longer the one shown is refused before the backup:
  // nothing is made for a closing that cannot happen.
  if (!expectedPeriod.isEmpty()) {
    const QVariant stored = db_.scalar(QStringLiteral("SELECT 当前期间 FROM 账套设置"));
    if (!stored.isValid()) {
      result.message = failed(db_);
      return result;
    }
    if (stored.toString() != expectedPeriod)
      return moved(stored.toString());
  }
  const QVariant backup = db_.scalar(QStringLiteral("SELECT 结账前备份 FROM 账套设置"));
  if (backup.isValid() && !backup.isNull() && backup.toInt() != 0 && backUp)
    backUp();

  // The check and the write are one transaction, so that no row can turn up
  // unposted between them.
  db::Transaction tx(db_);
  if (!tx.isActive()) {
    result.message = failed(db_);
    return result;
  }
  const auto settings = db_.select(QStringLiteral("SELECT 当前期间, 启用期间 FROM 账套设置"));
  if (!settings || settings->isEmpty()) {
    result.message = failed(db_);
    return result;
  }
  const QString currentText = settings->value(0, 0).toString();
  // Checked again: the backup's dialog may have been open a long time.
  if (!expectedPeriod.isEmpty() && currentText != expectedPeriod)
    return moved(currentText);
  const QDate current = periodStart(currentText);
  if (!current.isValid()) {
    result.message = QStringLiteral("出纳管理当前期间“") + currentText + QStringLiteral("”不是有效的期间！");
    return result;
  }

  QDate next;
  QString message;
  if (operation == Operation::Close) {
    const QVariant unposted = db_.scalar(
        QStringLiteral("SELECT COUNT(*) FROM 出纳凭证 WHERE 过账 = '' AND 所属窗体 <> '银行对账单' AND "
                       "会计期间 = ?"),
        {accountingPeriod(current)});
    if (!unposted.isValid()) {
      result.message = failed(db_);
      return result;
    }
    if (unposted.toLongLong() > 0) {
      result.message = QStringLiteral("本期有未过账凭证，不能结账！");
      result.refused = true;
      return result;
    }
    next = current.addMonths(1);
    message = QStringLiteral("结账成功！\n%1已结账，当前期间为%2。")
                  .arg(currentText, next.toString(QStringLiteral("yyyy年MM月")));
  } else {
    const QString startText = settings->value(0, 1).toString();
    const QDate start = periodStart(startText);
    if (!start.isValid()) {
      result.message = QStringLiteral("出纳管理启用期间“") + startText + QStringLiteral("”不是有效的期间！");
      return result;
    }
    next = current.addMonths(-1);
    if (next < start) {
      result.message = QStringLiteral("出纳管理当前期间不能小于启用期间！");
      result.refused = true;
      return result;
    }
    message = QStringLiteral("反结账成功！");
  }

  const QString nextText = next.toString(QStringLiteral("yyyy年MM月"));
  if (!db_.exec(QStringLiteral("UPDATE 账套设置 SET 当前期间 = ?"), {nextText}) || !tx.commit()) {
    result.message = failed(db_);
    return result;
  }
  result.done = true;
  result.message = message;
  result.newPeriod = nextText;
  return result;
}

} // namespace tq::cashier
