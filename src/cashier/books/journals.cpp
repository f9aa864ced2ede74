/*
 * Builds the cash journal, the bank journal or the bank statement for one account and date range,
 * with the caption deciding which. An opening line, the voucher lines and the requested day,
 * period and year totals are first collected with their sort keys. They are then sorted and copied
 * to rows_, and a last pass works out the running balance from top to bottom. That pass needs the
 * final order, since each balance is taken from the row above.
 */
#include "cashier/account_books.h"

#include "cashier/books/book_rows.h"
#include "cashier/ledger.h"
#include "platform/db/database.h"

#include <QMap>

#include <algorithm>
#include <cmath>

// The cash and bank journals and the bank statement.
namespace tq::cashier {

using namespace books;

bool AccountBooks::loadJournal() {
  const bool cash = caption == kCash;
  const QDate begin = bookDate(params.BeginDate), end = bookDate(params.EndDate);
  const auto account = db_.select(
      QStringLiteral("SELECT 日记账启用期初余额, 对账单启用期初余额 FROM 账户管理 WHERE 账户代码=?"),
      {params.MyAcc});
  if (!account)
    return false;
  // Rows counted into the opening figure.
  QString where = QStringLiteral("AND 所属窗体=? AND %1<?").arg(kDay);
  QVariantList args = {caption, iso(begin)};
  // The cash journal reaches back without limit for its opening figure, while the other two books
  // leave out rows dated before startDay(). The value is appended after the others to match the
  // order of the placeholders.
  if (!cash) {
    where += QStringLiteral(" AND %1>=?").arg(kDay);
    args << iso(startDay());
  }
  const auto before = fetchRows(db_, params.MyAcc, where, args);
  // The rows of the range: the cash journal takes every row of the account.
  const auto inRange =
      fetchRows(db_, params.MyAcc,
                (cash ? QString() : QStringLiteral("AND 所属窗体=? ")) +
                    QStringLiteral("AND %1>=? AND %1<=?").arg(kDay),
                cash ? QVariantList{iso(begin), iso(end)} : QVariantList{caption, iso(begin), iso(end)});
  if (!before || !inRange)
    return false;

  // A grid row together with its sort keys, kept as typed values so that dates and amounts do not
  // compare as cell text. `kind` is 0 for the opening, 1 for a voucher, and 2, 3 and 4 for day,
  // period and year totals.
  struct Line {
    QDate date;
    int kind;
    QString voucher;
    double debit, credit;
    qint64 id;
    QString audit, posted;
    Row row;
  };
  QList<Line> lines;
  // Makes the lines that stand for no stored voucher. The -1 in the first cell is what the balance
  // pass looks for when it tells total rows from vouchers.
  auto line = [&](const QDate &date, int kind, const QString &summary) {
    Line l{date, kind, QString(), 0, 0, -1, QString(), QString(), newRow()};
    l.row[0] = QStringLiteral("-1");
    set(l.row, QStringLiteral("日期"), iso(date));
    set(l.row, QStringLiteral("摘要"), summary);
    return l;
  };

  if (!account->isEmpty()) {
    // The statement's balance is negated because credits increase it: a stored 500 starts at -500,
    // and a credit of 100 takes it to -600. The cell shows the amount without its sign, and 借贷方向
    // carries the side.
    double opening = cash || caption == kBank ? cents(account->value(0, 0)) : -cents(account->value(0, 1));
    for (const CashRow &r : *before)
      opening += r.debit - r.credit;
    Line l = line(begin, 0, begin.day() == 1 ? QStringLiteral("年初余额") : QStringLiteral("期初余额"));
    set(l.row, QStringLiteral("借贷方向"), directionOf(opening));
    set(l.row, QStringLiteral("余额"), isZero(opening) ? QString() : amountText(std::fabs(opening)));
    lines << l;
  }
  const bool details = params.c1 == QStringLiteral("TRUE"), days = params.C2 == QStringLiteral("TRUE"),
             periods = params.C3 == QStringLiteral("TRUE"), years = params.C4 == QStringLiteral("TRUE");
  // Both maps iterate in ascending key order. They are filled from the range's rows only, not from
  // those counted into the opening.
  QMap<QDate, std::pair<double, double>> daySums;
  QMap<int, std::pair<double, double>> periodSums;
  for (const CashRow &r : *inRange) {
    auto &d = daySums[r.date];
    d.first += r.debit;
    d.second += r.credit;
    auto &p = periodSums[r.period];
    p.first += r.debit;
    p.second += r.credit;
    // Skipping comes after the sums are updated, so totals can be shown without the voucher lines.
    if (!details)
      continue;
    Line l{r.date, 1, voucherText(r.word, r.no), r.debit, r.credit, r.id, r.audit, r.posted, newRow()};
    // Unlike voucherText, this keeps the number when the word is empty. For the statement the text
    // serves only as a sort key, since its 凭证字号 is not filled.
    if (!cash && caption == kStatement)
      l.voucher = r.word.isNull() || r.no.isNull() ? QString()
                                                   : r.word.toString() + QStringLiteral(" - ") + strOf(r.no);
    l.row[0] = QString::number(r.id);
    set(l.row, QStringLiteral("审核"), r.audit);
    set(l.row, QStringLiteral("过账"), r.posted);
    set(l.row, QStringLiteral("勾对"), r.ticked);
    set(l.row, QStringLiteral("日期"), iso(r.date));
    if (caption != kStatement)
      set(l.row, QStringLiteral("凭证字号"), l.voucher);
    set(l.row, QStringLiteral("摘要"), r.summary);
    set(l.row, QStringLiteral("结算方式"), r.method);
    set(l.row, QStringLiteral("结算号"), r.methodNo);
    set(l.row, QStringLiteral("借方金额"), amountOrEmpty(r.debit));
    set(l.row, QStringLiteral("贷方金额"), amountOrEmpty(r.credit));
    set(l.row, QStringLiteral("制单人"), r.maker);
    set(l.row, QStringLiteral("备注"), r.remark);
    lines << l;
  }
  // `keepZero` prints a zero amount instead of leaving it blank; only the year-to-date lines ask
  // for it.
  auto total = [&](const QDate &date, int kind, const QString &summary, double debit, double credit,
                   bool keepZero) {
    Line l = line(date, kind, summary);
    l.debit = debit;
    l.credit = credit;
    set(l.row, QStringLiteral("借方金额"), keepZero ? amountText(debit) : amountOrEmpty(debit));
    set(l.row, QStringLiteral("贷方金额"), keepZero ? amountText(credit) : amountOrEmpty(credit));
    lines << l;
  };
  if (days)
    for (auto it = daySums.begin(); it != daySums.end(); ++it)
      total(it.key(), 2, QStringLiteral("本日合计"), it->first, it->second, false);
  // A period total is dated on the last day of its month, even past the end of the range. With a
  // range ending on 2024-03-15, the total of 202403 sorts at 2024-03-31, below that month's
  // vouchers.
  if (periods)
    for (auto it = periodSums.begin(); it != periodSums.end(); ++it)
      total(periodEnd(it.key()), 3, QStringLiteral("本期合计"), it->first, it->second, false);
  if (years) {
    // Year to date: from January of the period's own year (a range that
    // runs into the next year starts again at its January).
    for (auto it = periodSums.begin(); it != periodSums.end(); ++it) {
      double debit = 0, credit = 0;
      // Dividing the key by 100 gives the year. With periods 202311, 202312 and 202401, the line
      // for 202312 adds the first two, while 202401 adds only itself.
      for (auto p = periodSums.begin(); p != periodSums.end(); ++p)
        if (p.key() / 100 == it.key() / 100 && p.key() <= it.key()) {
          debit += p->first;
          credit += p->second;
        }
      total(periodEnd(it.key()), 4, QStringLiteral("本年累计"), debit, credit, true);
    }
  }
  // Within a day, `kind` puts the opening first and the totals after the vouchers, day before
  // period before year. Voucher numbers compare as text, and the remaining keys settle ties so
  // that the balances come out in a repeatable order.
  std::stable_sort(lines.begin(), lines.end(), [&](const Line &a, const Line &b) {
    if (a.date != b.date)
      return a.date < b.date;
    if (a.kind != b.kind)
      return a.kind < b.kind;
    if (a.voucher != b.voucher)
      return a.voucher < b.voucher;
    if (a.debit != b.debit)
      return a.debit < b.debit;
    if (a.credit != b.credit)
      return a.credit < b.credit;
    if (a.id != b.id)
      return a.id < b.id;
    if (a.audit != b.audit)
      return a.audit < b.audit;
    return a.posted < b.posted;
  });
  for (const Line &l : lines)
    rows_ << l.row;

  // The running balance over the rows below the opening row.
  const int sumCol = columnOf(QStringLiteral("摘要")), dCol = columnOf(QStringLiteral("借方金额")),
            cCol = columnOf(QStringLiteral("贷方金额")), dirCol = columnOf(QStringLiteral("借贷方向")),
            balCol = columnOf(QStringLiteral("余额"));
  // columnOf counts from 1 and gives 0 for a column the book does not have, hence the tests before
  // use and the - 1 in each index.
  if (dirCol && balCol) {
    for (int i = 1; i < rows_.size(); ++i) {
      Row &row = rows_[i];
      const Row &above = rows_.at(i - 1);
      // Total rows (ID -1) repeat the balance above; a journal row whose own
      // 摘要 happens to read "本日合计" still moves the balance.
      const QString s = sumCol ? row.at(sumCol - 1) : QString();
      // A total row carries sums of vouchers already counted, so adding its amounts would move the
      // balance twice.
      if (row.at(0) == QStringLiteral("-1") &&
          (s == QStringLiteral("本日合计") || s == QStringLiteral("本期合计") ||
           s == QStringLiteral("本年累计"))) {
        row[dirCol - 1] = above.at(dirCol - 1);
        row[balCol - 1] = above.at(balCol - 1);
        continue;
      }
      // Amounts are read back from the cells, so the balance follows the figures shown; a blank
      // cell counts as 0.
      const double debit = dCol ? parseNumber(row.at(dCol - 1)).value_or(0) : 0;
      const double credit = cCol ? parseNumber(row.at(cCol - 1)).value_or(0) : 0;
      const double prev = parseNumber(above.at(balCol - 1)).value_or(0);
      const QString dir = above.at(dirCol - 1);
      // Restores the sign the cell above dropped: 贷 500 is read as -500, and a debit of 200 gives
      // -300, stored as 300 with its side in 借贷方向. Any other direction counts as a zero balance.
      const int sign = dir == QStringLiteral("借") ? 1 : dir == QStringLiteral("贷") ? -1 : 0;
      const double balance = prev * sign + debit - credit;
      row[dirCol - 1] = directionOf(balance);
      row[balCol - 1] = amountText(std::fabs(balance));
    }
    spans_ << HeaderSpan{dirCol, 2, QStringLiteral("余额")};
  }
  if (caption != kCash)
    redColumn_ = 2;
  return true;
}

} // namespace tq::cashier
