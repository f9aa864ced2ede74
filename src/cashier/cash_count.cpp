/*
 * Supplies the figures for counting the cash of an account on a given day. accounts lists the
 * enabled cash accounts as "code - name" entries, and codeOf takes the code back out of such an
 * entry for figures to look up. figures returns the previous balance, the day's debit and credit,
 * and the closing balance. difference compares a counted amount with a closing one, both given as
 * text.
 */
#include "cashier/cash_count.h"

#include "cashier/ledger.h"
#include "platform/db/database.h"

#include <cmath>

namespace tq::cashier {

QStringList CashCount::accounts() {
  QStringList out;
  const auto rows = db_.select(QStringLiteral(
      "SELECT 账户代码, 账户名称 FROM 账户管理 WHERE 账户类别 = '现金' AND 启用 = '√' ORDER BY ID"));
  // A failed query gives the same empty list as having no enabled cash account.
  if (!rows)
    return out;
  for (int r = 0; r < rows->size(); ++r)
    out << rows->value(r, 0).toString() + QStringLiteral(" - ") + rows->value(r, 1).toString();
  return out;
}

QString CashCount::noAccountMessage() {
  return noEnabledAccountMessage(db_, QStringLiteral("现金"));
}

QString CashCount::codeOf(const QString &entry) {
  // The first separator splits the entry, so a name may contain " - " but a code may not. Text
  // without a separator is returned whole as the code.
  const int at = entry.indexOf(QStringLiteral(" - "));
  return at < 0 ? entry : entry.left(at);
}

std::optional<CashCount::Figures> CashCount::figures(const QString &code, const QDate &day) {
  // Every row of the account counts, whatever record it belongs to; rows
  // before the day make the previous balance on top of the adjusted balance.
  const QString d = day.toString(Qt::ISODate);
  // The day is bound four times, for the debit and credit before it and then on it, with the code
  // last. Each SUM is wrapped in IFNULL because a sum over no rows is null and would turn the
  // whole previous balance into null.
  const auto rows = db_.select(QStringLiteral("SELECT IFNULL(a.日记账调整后余额, 0) + "
                                              "  IFNULL((SELECT SUM(借方金额) FROM 出纳凭证 WHERE 账户代码 = "
                                              "a.账户代码 AND substr(日期, 1, 10) < ?), 0) - "
                                              "  IFNULL((SELECT SUM(贷方金额) FROM 出纳凭证 WHERE 账户代码 = "
                                              "a.账户代码 AND substr(日期, 1, 10) < ?), 0), "
                                              "IFNULL((SELECT SUM(借方金额) FROM 出纳凭证 WHERE 账户代码 = "
                                              "a.账户代码 AND substr(日期, 1, 10) = ?), 0), "
                                              "IFNULL((SELECT SUM(贷方金额) FROM 出纳凭证 WHERE 账户代码 = "
                                              "a.账户代码 AND substr(日期, 1, 10) = ?), 0) "
                                              "FROM 账户管理 a WHERE a.账户代码 = ?"),
                               {d, d, d, d, code});
  if (!rows || rows->isEmpty())
    return std::nullopt;
  Figures f;
  f.previous = rows->value(0, 0).toDouble();
  f.debit = rows->value(0, 1).toDouble();
  f.credit = rows->value(0, 2).toDouble();
  // A previous balance of 1000 with 200 debit and 50 credit closes at 1150.
  f.closing = f.debit - f.credit + f.previous;
  return f;
}

QString CashCount::difference(const QString &countedText, const QString &closingText) {
  if (countedText == closingText)
    return {};
  const auto counted = parseNumber(countedText);
  const auto closing = parseNumber(closingText);
  if (!counted || !closing)
    return {};
  // Rounded to the cent before the zero test, since subtracting doubles leaves remainders: 1000.30
  // - 1000.10 comes out slightly off 0.20. A positive result means more was counted than the
  // closing figure.
  const double diff = std::round((*counted - *closing) * 100) / 100;
  if (diff == 0)
    return {};
  return amountText(diff);
}

} // namespace tq::cashier
