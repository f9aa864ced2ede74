/*
 * Converts dates, periods, amounts and captions between what the cashier tables store and what the
 * windows show. Periods come in two forms: the number made by accountingPeriod and shown by
 * periodText, and the yyyy年MM月 text parsed by periodStart. Only noEnabledAccountMessage touches
 * the database.
 */
#include "cashier/ledger.h"

#include "platform/db/database.h"

#include "platform/ui/number_format.h"
#include "platform/ui/numeric_text.h"

#include <QRegularExpression>

namespace tq::cashier {

double accountingPeriod(const QDate &date) {
  // The number written by "yyyy.MM": two decimals, so 2017.10 reads 2017.1.
  return date.toString(QStringLiteral("yyyy.MM")).toDouble();
}

QString periodText(const QVariant &period) {
  if (period.isNull() || !period.isValid())
    return {};
  bool ok = false;
  const double v = period.toDouble(&ok);
  return ok ? formatNumber(v, QStringLiteral("##0.00")) : period.toString();
}

QDate periodStart(const QString &periodText) {
  static const QRegularExpression form(QStringLiteral("^(\\d{4})年(\\d{2})月$"));
  const auto m = form.match(periodText.trimmed());
  if (!m.hasMatch())
    return {};
  // A month such as 13 fits the pattern but makes an invalid QDate, so isValid() is the one test
  // callers need.
  return QDate(m.captured(1).toInt(), m.captured(2).toInt(), 1);
}

QString amountText(double value) {
  return formatNumber(value, QStringLiteral("#,##0.00"));
}

std::optional<double> parseNumber(const QString &text) {
  static const QRegularExpression grouped(
      QStringLiteral("^\\s*[+-]?(\\d{1,3}(,\\d{3})+|\\d+)?(\\.\\d*)?\\s*$"));
  const QString t = text.trimmed();
  if (t.isEmpty())
    return std::nullopt;
  if (t.contains(QLatin1Char(','))) {
    // Commas must part the digits in threes: "1,234.5" goes on as 1234.5, while "12,34" is
    // refused.
    if (!grouped.match(t).hasMatch())
      return std::nullopt;
    return numericValue(QString(t).remove(QLatin1Char(',')));
  }
  return numericValue(t);
}

QString windowKeyOfCaption(const QString &entryCaption) {
  // For example, 企业期初未达账录入 first loses 录入 and then becomes 银行对账单.
  QString key = entryCaption.left(entryCaption.size() - 2);
  key.replace(QStringLiteral("企业期初未达账"), QStringLiteral("银行对账单"));
  key.replace(QStringLiteral("银行期初未达账"), QStringLiteral("银行日记账"));
  return key;
}

bool isItemListTable(const QString &name) {
  return name == QStringLiteral("凭证字") || name == QStringLiteral("结算方式");
}

QString noEnabledAccountMessage(db::Database &db, const QString &kind) {
  QString sql = QStringLiteral("SELECT COUNT(*) FROM 账户管理");
  QVariantList args;
  if (!kind.isEmpty()) {
    sql += QStringLiteral(" WHERE 账户类别=?");
    args << kind;
  }
  // Counts accounts whether enabled or not; the caller has already found no enabled one.
  if (db.scalar(sql, args).toInt() > 0)
    return QStringLiteral("已有账户尚未启用：请在账户管理中选中该账户，点击“启用”。");
  return QStringLiteral("账户为空,请在账户管理中添加账户后再操作！");
}

} // namespace tq::cashier
