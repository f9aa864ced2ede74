/*
 * Fills the grid either with one row per account of the category, including its opening
 * unreconciled sums and adjusted balances, or with the single opening entries of one account. Both
 * loads take the account's 启用日期, cut to its day, as the limit and count only entries dated
 * strictly before it. Rows are built with newRow and set, then appended to rows_. A failed account
 * or entry query ends the load with false.
 */
#include "cashier/account_books.h"

#include "cashier/books/book_rows.h"
#include "cashier/ledger.h"
#include "platform/db/database.h"

// The account list of 出纳初始数据 and the opening unreconciled items.
namespace tq::cashier {

using namespace books;

bool AccountBooks::loadInitialData() {
  const auto accounts = db_.select(
      QStringLiteral(
          "SELECT ID, 账户代码, 账户名称, 币别, 开户银行, 银行账号, 日记账启用期初余额, 对账单启用期初余额, "
          "启用日期, 启用 FROM 账户管理 WHERE 账户类别=? ORDER BY ID"),
      {category});
  if (!accounts)
    return false;
  for (const QVariantList &a : accounts->values) {
    Row row = newRow();
    row[0] = a.at(0).toString();
    const QString code = a.at(1).toString();
    // An account with no start date matches no entries in the query below, so its four opening
    // items stay at 0.
    const QString start = dayText(a.at(8));
    // Opening items: the account's rows before its own start date.
    const auto sums = db_.select(
        QStringLiteral(
            "SELECT 所属窗体, SUM(借方金额), SUM(贷方金额) FROM 出纳凭证 WHERE 账户代码=? AND %1<? "
            "AND 所属窗体 IN ('银行日记账','银行对账单') GROUP BY 所属窗体")
            .arg(kDay),
        {code, start});
    if (!sums)
      return false;
    // Reset for each account, because the grouped query returns no line for a kind that has no
    // entries.
    double bankIn = 0, bankOut = 0, entIn = 0, entOut = 0;
    for (const QVariantList &s : sums->values) {
      // The statement is kept from the bank's side, so its credit is money received and its debit
      // money paid out. The journal is the other way round, which is why the two branches read the
      // sums in opposite order.
      if (s.at(0).toString() == kStatement) {
        bankIn = num(s.at(2));
        bankOut = num(s.at(1));
      } else {
        entIn = num(s.at(1));
        entOut = num(s.at(2));
      }
    }
    // Each side is adjusted by the items only the other side has. With a journal of 1000, a
    // statement of 1200, and statement entries of 300 credit and 100 debit, the journal becomes
    // 1000 + 300 - 100 = 1200 and both agree. enableAccount refuses a bank account whose two
    // adjusted figures differ by half a cent or more. A null balance shows blank but counts as 0
    // here.
    const double journal = cents(a.at(6)), statement = cents(a.at(7));
    set(row, QStringLiteral("账户代码"), code);
    set(row, QStringLiteral("账户名称"), a.at(2).toString());
    set(row, QStringLiteral("币别"), a.at(3).toString());
    set(row, QStringLiteral("开户银行"), a.at(4).toString());
    set(row, QStringLiteral("银行账号"), a.at(5).toString());
    set(row, QStringLiteral("日记账启用期初余额"), a.at(6).isNull() ? QString() : amountText(journal));
    set(row, QStringLiteral("对账单启用期初余额"), a.at(7).isNull() ? QString() : amountText(statement));
    set(row, QStringLiteral("银收企未收"), amountOrEmpty(bankIn));
    set(row, QStringLiteral("银付企未付"), amountOrEmpty(bankOut));
    set(row, QStringLiteral("企收银未收"), amountOrEmpty(entIn));
    set(row, QStringLiteral("企付银未付"), amountOrEmpty(entOut));
    set(row, QStringLiteral("日记账调整后余额"), amountText(journal + bankIn - bankOut));
    set(row, QStringLiteral("对账单调整后余额"), amountText(statement + entIn - entOut));
    set(row, QStringLiteral("启用日期"), start);
    set(row, QStringLiteral("启用"), a.at(9).toString());
    rows_ << row;
  }
  redColumn_ = 16;
  return true;
}

bool AccountBooks::loadOpeningItems() {
  // One caption selects the bank journal's entries; with any other caption the statement's entries
  // are read.
  const bool bank = caption == QStringLiteral("银行期初未达账");
  const QString start =
      dayText(db_.scalar(QStringLiteral("SELECT 启用日期 FROM 账户管理 WHERE 账户代码=?"), {params.MyAcc}));
  // Uses the same strict limit as the sums in loadInitialData, so an entry dated on the start day
  // itself is not an opening item. Debit and credit are shown as stored, without the swap made
  // there.
  const auto rows = fetchRows(db_, params.MyAcc, QStringLiteral("AND 所属窗体=? AND %1<?").arg(kDay),
                              {bank ? kBank : kStatement, start});
  if (!rows)
    return false;
  for (const CashRow &r : *rows) {
    Row row = newRow();
    row[0] = QString::number(r.id);
    set(row, QStringLiteral("审核"), r.audit);
    set(row, QStringLiteral("过账"), r.posted);
    set(row, QStringLiteral("日期"), iso(r.date));
    set(row, QStringLiteral("凭证字号"), voucherText(r.word, r.no));
    set(row, QStringLiteral("摘要"), r.summary);
    set(row, QStringLiteral("结算方式"), r.method);
    set(row, QStringLiteral("结算号"), r.methodNo);
    set(row, QStringLiteral("借方"), amountOrEmpty(r.debit));
    set(row, QStringLiteral("贷方"), amountOrEmpty(r.credit));
    set(row, QStringLiteral("制单人"), r.maker);
    set(row, QStringLiteral("勾对"), r.ticked);
    rows_ << row;
  }
  redColumn_ = 2;
  return true;
}

} // namespace tq::cashier
