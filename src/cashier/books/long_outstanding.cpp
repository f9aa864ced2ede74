#include "cashier/account_books.h"
#include "cashier/book_filter.h"

#include "cashier/books/book_rows.h"
#include "cashier/ledger.h"
#include "platform/db/database.h"

// The long-outstanding items.
namespace tq::cashier {

using namespace books;

bool AccountBooks::loadLongOutstanding() {
  const QDate day = bookDate(params.BeginDate);
  // Read as the filter read it; the filter refused any other text.
  const QDate cutOff = day.addDays(-OutstandingDays::read(params.EndDate).days.value_or(0));
  // Before the account's start month none of its items is outstanding yet.
  const QVariant later =
      db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 账户管理 WHERE 账户代码=? AND NOT %1").arg(kStartedBy),
                 {params.MyAcc, iso(monthEnd(day))});
  if (!later.isValid())
    return false;
  if (later.toInt() > 0)
    return true;
  const auto rows = fetchRows(
      db_, params.MyAcc, QStringLiteral("AND 所属窗体=? AND (勾对 IS NULL OR 勾对='') AND %1<?").arg(kDay),
      {params.c1 == QStringLiteral("True") ? kBank : kStatement, iso(cutOff)});
  if (!rows)
    return false;
  for (const CashRow &r : *rows) {
    Row row = newRow();
    row[0] = QStringLiteral("0");
    set(row, QStringLiteral("日期"), iso(r.date));
    set(row, QStringLiteral("摘要"), r.summary);
    set(row, QStringLiteral("结算方式"), r.method);
    set(row, QStringLiteral("结算号"), r.methodNo);
    set(row, QStringLiteral("借方"), amountOrEmpty(r.debit));
    set(row, QStringLiteral("贷方"), amountOrEmpty(r.credit));
    set(row, QStringLiteral("制单人"), r.maker);
    rows_ << row;
  }
  return true;
}

} // namespace tq::cashier
