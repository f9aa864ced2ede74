#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace tq::db {
class Database;
}

// What the cashier books share: the journal kinds, how a stored date and
// amount read, and the rows of 出纳凭证 as every book reads them.
namespace tq::cashier::books {

inline const QString kCash = QStringLiteral("现金日记账");
inline const QString kBank = QStringLiteral("银行日记账");
inline const QString kStatement = QStringLiteral("银行对账单");

// Dates compare as their first ten characters, so that a stored date with
// a time of day still counts on its day.
inline const QString kDay = QStringLiteral("substr(日期,1,10)");

// An account counts in the books of a month only from its own start month
// on, so that one added after a month was closed is not in that month's
// reports: the condition on 账户管理, bound to the last day of the month.
inline const QString kStartedBy = QStringLiteral("(启用日期 IS NULL OR substr(启用日期,1,10)<=?)");

QString iso(const QDate &d);
double num(const QVariant &v);
// An amount to the cent, as the books show it: totals and balances are sums
// of what the rows show, so a stored fraction of a cent (from an import, say)
// cannot make a total or the next period's opening differ from the rows.
double cents(const QVariant &v);
bool isZero(double v);
// An amount as the books show it, empty when 0.
QString amountOrEmpty(double v);
QString dayText(const QVariant &v);
// The database's STR of a number: a leading blank unless negative.
QString strOf(const QVariant &v);
// 凭证字 " - " 凭证号, empty when either part is missing or the word is empty.
QString voucherText(const QVariant &word, const QVariant &no);
QDate monthEnd(const QDate &d);

// One row of 出纳凭证 as the books read it.
struct CashRow {
  qint64 id = 0;
  QString window;
  QDate date;
  QVariant word, no;
  QString summary, method, methodNo, maker, remark, audit, posted, ticked;
  double debit = 0, credit = 0;
  bool debitEmpty = true, creditEmpty = true;
  int period = 0; // yyyy * 100 + MM
};

// The rows of one account matching `where` (bound parameters follow the
// account code), ordered by date then ID.
std::optional<QList<CashRow>> fetchRows(db::Database &db, const QString &account, const QString &where,
                                        QVariantList params);

// An account's movement: the balance its rows before `from` bring to
// `opening`, then the debits and credits from `from` on, and how many rows
// carry each.
struct Movement {
  double opening = 0, debit = 0, credit = 0;
  int debits = 0, credits = 0;
};
Movement movementOf(const QList<CashRow> &rows, const QDate &from, double opening);

QDate periodEnd(int period);

} // namespace tq::cashier::books
