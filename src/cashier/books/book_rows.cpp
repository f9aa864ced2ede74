/*
 * Reads the rows of one account from 出纳凭证 into CashRow values and supplies the date, amount and
 * voucher formatting the books share. fetchRows passes each stored day through dayText and each
 * amount through cents, so later sums work on the figures that are shown. movementOf then splits
 * such a list at a date into an opening balance and the movement after it. The functions keep no
 * state between calls.
 */
#include "cashier/books/book_rows.h"

#include "cashier/ledger.h"
#include "platform/db/database.h"

#include <cmath>

namespace tq::cashier::books {

QString iso(const QDate &d) {
  return d.toString(Qt::ISODate);
}

double num(const QVariant &v) {
  return v.isNull() ? 0.0 : v.toDouble();
}

// Rounds by formatting with amountText and parsing the text back, so the result is the number the
// shown text stands for. Null and text that does not parse both give 0.
double cents(const QVariant &v) {
  return v.isNull() ? 0.0 : parseNumber(amountText(v.toDouble())).value_or(0.0);
}

bool isZero(double v) {
  // The limit is half a cent: 0.004 and -0.004 count as zero, 0.005 does not.
  return std::fabs(v) < 0.005;
}

QString amountOrEmpty(double v) {
  return isZero(v) ? QString() : amountText(v);
}

QString dayText(const QVariant &v) {
  return v.isNull() ? QString() : v.toString().left(10);
}

QString strOf(const QVariant &v) {
  const qint64 n = v.toLongLong();
  return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
}

QString voucherText(const QVariant &word, const QVariant &no) {
  if (word.isNull() || no.isNull() || word.toString().isEmpty())
    return {};
  return word.toString() + QStringLiteral(" - ") + strOf(no);
}

QDate monthEnd(const QDate &d) {
  // Stepping back a day from the first of the next month copes with every month length: 2024-02-10
  // gives 2024-02-01, then 2024-03-01, then 2024-02-29.
  return QDate(d.year(), d.month(), 1).addMonths(1).addDays(-1);
}

namespace {

const char *kRowColumns = "ID, 所属窗体, 日期, 凭证字, 凭证号, 摘要, 结算方式, 结算号, 借方金额, 贷方金额, "
                          "制单人, 备注, 审核, 过账, 勾对, 会计期间";

} // namespace

std::optional<QList<CashRow>> fetchRows(db::Database &db, const QString &account, const QString &where,
                                        QVariantList params) {
  // The account code fills the first placeholder of the statement, so it has to stand ahead of the
  // caller's values. `params` is a copy, so the caller's list is unchanged.
  params.prepend(account);
  // `where` is spliced into the SQL as it stands: it must be empty or begin with AND, with its
  // placeholders in the order of `params`.
  const auto rows = db.select(QStringLiteral("SELECT %1 FROM 出纳凭证 WHERE 账户代码=? %2 ORDER BY %3, ID")
                                  .arg(QString::fromUtf8(kRowColumns), where, kDay),
                              params);
  if (!rows)
    return std::nullopt;
  QList<CashRow> out;
  for (const QVariantList &v : rows->values) {
    CashRow r;
    r.id = v.at(0).toLongLong();
    r.window = v.at(1).toString();
    r.date = QDate::fromString(dayText(v.at(2)), Qt::ISODate);
    r.word = v.at(3);
    r.no = v.at(4);
    r.summary = v.at(5).toString();
    r.method = v.at(6).toString();
    r.methodNo = v.at(7).toString();
    r.debit = cents(v.at(8));
    r.credit = cents(v.at(9));
    r.debitEmpty = isZero(r.debit);
    r.creditEmpty = isZero(r.credit);
    r.maker = v.at(10).toString();
    r.remark = v.at(11).toString();
    r.audit = v.at(12).toString();
    r.posted = v.at(13).toString();
    r.ticked = v.at(14).toString();
    // The row's 会计期间 (yyyy.MM); its date's month where it has none.
    if (!v.at(15).isNull()) {
      const double p = v.at(15).toDouble();
      // 2024.03 gives year 2024, and the remaining 0.03 times 100 rounds to 3, so the period is
      // 202403. The small addend and the rounding absorb binary fractions that fall just short.
      const int year = int(std::floor(p + 1e-9));
      r.period = year * 100 + int(std::lround((p - year) * 100));
    } else if (r.date.isValid()) {
      r.period = r.date.year() * 100 + r.date.month();
    }
    out << r;
  }
  return out;
}

Movement movementOf(const QList<CashRow> &rows, const QDate &from, double opening) {
  Movement m;
  m.opening = opening;
  for (const CashRow &r : rows) {
    if (r.date < from) {
      // An earlier row only moves the opening: 100 with an earlier debit of 50 opens at 150, and
      // that row is in neither the totals nor the counts.
      m.opening += r.debit - r.credit;
      continue;
    }
    m.debit += r.debit;
    m.credit += r.credit;
    m.debits += r.debitEmpty ? 0 : 1;
    m.credits += r.creditEmpty ? 0 : 1;
  }
  return m;
}

QDate periodEnd(int period) {
  return monthEnd(QDate(period / 100, period % 100, 1));
}

} // namespace tq::cashier::books
