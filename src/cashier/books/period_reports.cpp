/*
 * Builds the daily and the monthly report, with one row for each enabled account that passes the
 * start-date test. For each account it fetches the rows up to the report's last day, and
 * movementOf splits them at the first day into the opening balance and the movement. setMovement
 * then writes these under the column names of the report. A failed query ends the load with false,
 * and the header spans are added only after all accounts are done.
 */
#include "cashier/account_books.h"

#include "cashier/books/book_rows.h"
#include "cashier/ledger.h"
#include "platform/db/database.h"

// The daily and monthly reports.
namespace tq::cashier {

using namespace books;

bool AccountBooks::loadDailyReport() {
  const bool cashReport = caption == QStringLiteral("现金日报表");
  const bool statement = caption == QStringLiteral("银行对账日报表");
  const QDate day = bookDate(params.BeginDate);
  // The start date is tested against the end of the month, not the report day, so an account
  // starting on 2024-03-20 is already listed in the report for 2024-03-05.
  const auto accounts = db_.select(
      QStringLiteral(
          "SELECT ID, 账户代码, 账户名称, 开户银行, 银行账号, 日记账启用期初余额, 对账单启用期初余额 "
          "FROM 账户管理 WHERE 启用='√' AND 账户类别=? AND %1 ORDER BY ID")
          .arg(kStartedBy),
      {cashReport ? QStringLiteral("现金") : QStringLiteral("银行存款"), iso(monthEnd(day))});
  if (!accounts)
    return false;
  const QDate start = startDay();
  for (const QVariantList &a : accounts->values) {
    QString where = QStringLiteral("AND %1<=?").arg(kDay);
    QVariantList args = {iso(day)};
    // Cash counts every kind of record from any earlier date. The bank reports take only their own
    // kind, and only from startDay() on; the two values are appended in the order of their
    // placeholders.
    if (!cashReport) {
      where += QStringLiteral(" AND 所属窗体=? AND %1>=?").arg(kDay);
      args << (statement ? kStatement : kBank) << iso(start);
    }
    const auto rows = fetchRows(db_, a.at(1).toString(), where, args);
    if (!rows)
      return false;
    // Nothing later than `day` was fetched, so the movement is that day alone and earlier rows go
    // to the opening. The statement's balance is negated as in loadJournal: a stored 800 opens at
    // -800.
    const Movement m = movementOf(*rows, day, statement ? -cents(a.at(6)) : cents(a.at(5)));
    Row row = newRow();
    row[0] = a.at(0).toString();
    set(row, QStringLiteral("账户代码"), a.at(1).toString());
    set(row, QStringLiteral("账户名称"), a.at(2).toString());
    set(row, QStringLiteral("开户银行"), a.at(3).toString());
    set(row, QStringLiteral("银行账号"), a.at(4).toString());
    setMovement(row,
                {QStringLiteral("上日余额"), QStringLiteral("本日借方"), QStringLiteral("本日贷方"),
                 QStringLiteral("本日余额")},
                m.opening, m.debit, m.credit, m.debits, m.credits);
    rows_ << row;
  }
  const int first = columnOf(QStringLiteral("借贷方向1")), second = columnOf(QStringLiteral("借贷方向2"));
  if (first)
    spans_ << HeaderSpan{first, 2, QStringLiteral("上日余额")};
  if (second)
    spans_ << HeaderSpan{second, 2, QStringLiteral("本日余额")};
  return true;
}

bool AccountBooks::loadMonthlyReport() {
  const QDate b = bookDate(params.BeginDate), e = bookDate(params.EndDate);
  // The range is widened to whole months: 2024-01-15 to 2024-03-10 reports 2024-01-01 to
  // 2024-03-31.
  const QDate first(b.year(), b.month(), 1);
  const QDate last = monthEnd(e);
  const auto accounts = db_.select(
      QStringLiteral("SELECT 账户代码, 账户名称, 日记账启用期初余额 FROM 账户管理 WHERE 启用='√' AND "
                     "账户代码>=? AND 账户代码<=? AND %1 ORDER BY 账户代码")
          .arg(kStartedBy),
      {params.MyAcc, params.MyAcc2, iso(last)});
  if (!accounts)
    return false;
  for (const QVariantList &a : accounts->values) {
    // Every kind but the bank statement counts, without a lower date limit, so all earlier rows
    // reach the opening. In SQL the <> also drops rows whose 所属窗体 is null.
    const auto rows =
        fetchRows(db_, a.at(0).toString(), QStringLiteral("AND 所属窗体<>'银行对账单' AND %1<=?").arg(kDay),
                  {iso(last)});
    if (!rows)
      return false;
    const Movement m = movementOf(*rows, first, cents(a.at(2)));
    Row row = newRow();
    row[0] = QStringLiteral("0");
    set(row, QStringLiteral("账户代码"), a.at(0).toString());
    set(row, QStringLiteral("账户名称"), a.at(1).toString());
    setMovement(row,
                {QStringLiteral("期初余额"), QStringLiteral("本期借方"), QStringLiteral("本期贷方"),
                 QStringLiteral("期末余额")},
                m.opening, m.debit, m.credit, m.debits, m.credits);
    rows_ << row;
  }
  const int c1 = columnOf(QStringLiteral("借贷方向1")), c2 = columnOf(QStringLiteral("借贷方向2"));
  if (c1)
    spans_ << HeaderSpan{c1, 2, QStringLiteral("期初余额")};
  if (c2)
    spans_ << HeaderSpan{c2, 2, QStringLiteral("期末余额")};
  return true;
}

} // namespace tq::cashier
