/*
 * Builds the statement that reconciles a bank account's journal with the bank's statement up to a
 * chosen day. One pass over the vouchers accumulates both balances and collects the unticked rows
 * as outstanding items. Four summary rows are then written, and if details were asked for, the
 * items are inserted between them. The item lists hold pointers into the fetched rows, so those
 * rows must stay unchanged until the end.
 */
#include "cashier/account_books.h"

#include "cashier/books/book_rows.h"
#include "cashier/ledger.h"
#include "platform/db/database.h"

// The balance-adjustment statement.
namespace tq::cashier {

using namespace books;

bool AccountBooks::loadAdjustment() {
  const QDate day = bookDate(params.BeginDate);
  const QDate start = startDay();
  const auto account = db_.select(
      QStringLiteral("SELECT 日记账启用期初余额, 对账单启用期初余额, %1 FROM 账户管理 WHERE 账户代码=?")
          .arg(kStartedBy),
      {iso(monthEnd(day)), params.MyAcc});
  auto rows = fetchRows(db_, params.MyAcc,
                        QStringLiteral("AND 所属窗体 IN ('银行日记账','银行对账单') AND %1<=?").arg(kDay),
                        {iso(day)});
  if (!account || !rows)
    return false;
  // Before the account's start month it has no figure, not even its items.
  const bool started = account->isEmpty() || account->value(0, 2).toBool();
  if (!started)
    rows->clear();
  // An account code that is not found counts as started with zero openings, so its vouchers are
  // still shown.
  const double journalOpening = started && !account->isEmpty() ? cents(account->value(0, 0)) : 0;
  const double statementOpening = started && !account->isEmpty() ? cents(account->value(0, 1)) : 0;
  // Both balances in the company's terms: the statement's is the bank's
  // view turned round, signed, so that an overdrawn account reads negative
  // and the adjusted balances stay comparable.
  double journal = journalOpening, bank = statementOpening;
  double entAdd = 0, entDeduct = 0, bankAdd = 0, bankDeduct = 0;
  QList<const CashRow *> entAdds, entDeducts, bankAdds, bankDeducts;
  for (const CashRow &r : *rows) {
    const bool isJournal = r.window == kBank;
    // Rows before the cashier start do not move the balances, which begin from the opening
    // figures. They still go on to the tick check, so an old unticked item remains outstanding.
    if (r.date >= start) {
      if (isJournal)
        journal += r.debit - r.credit;
      else
        bank += r.credit - r.debit;
    }
    if (!r.ticked.isEmpty())
      continue;
    // An unticked journal row is something the bank has yet to record, so it corrects the bank's
    // side; an unticked statement row corrects the company's.
    if (isJournal) {
      bankAdd += r.debit;
      bankDeduct += r.credit;
      if (!r.debitEmpty)
        bankAdds << &r;
      if (!r.creditEmpty)
        bankDeducts << &r;
    } else {
      entAdd += r.credit;
      entDeduct += r.debit;
      if (!r.creditEmpty)
        entAdds << &r;
      if (!r.debitEmpty)
        entDeducts << &r;
    }
  }
  auto summary = [&](const QString &ent, double entAmount, const QString &bankItem, double bankAmount) {
    Row row = newRow();
    row[0] = QStringLiteral("0");
    set(row, QStringLiteral("企业项目"), ent);
    set(row, QStringLiteral("企业金额"), amountText(entAmount));
    set(row, QStringLiteral("银行项目"), bankItem);
    set(row, QStringLiteral("银行金额"), amountText(bankAmount));
    rows_ << row;
  };
  const QString entAddRow = QStringLiteral("加：银行已收企业未收"),
                entDeductRow = QStringLiteral("减：银行已付企业未付");
  const QString bankAddRow = QStringLiteral("加：企业已收银行未收"),
                bankDeductRow = QStringLiteral("减：企业已付银行未付");
  // The adjusted balances meet when the outstanding items explain the whole gap. With a journal of
  // 1000, a bank balance of 1150, 200 received only by the bank and 50 only in the journal, both
  // come to 1200.
  summary(QStringLiteral("银行日记账余额"), journal, QStringLiteral("银行对账单余额"), bank);
  summary(entAddRow, entAdd, bankAddRow, bankAdd);
  summary(entDeductRow, entDeduct, bankDeductRow, bankDeduct);
  summary(QStringLiteral("日记账调整后余额"), journal + entAdd - entDeduct,
          QStringLiteral("对账单调整后余额"), bank + bankAdd - bankDeduct);

  headerRows_ = 2;
  spans_ << HeaderSpan{2, 5, QStringLiteral("企业未达账")} << HeaderSpan{7, 6, QStringLiteral("银行未达账")};
  summaryColumn_ = 2;
  if (params.c1 != QStringLiteral("TRUE") || columnCount() < 12)
    return true;

  // Columns are counted from 1 here, while at() counts from 0, so column 7 is the at(6) used
  // below. Total rows are looked up by text because each insertion shifts them.
  auto find = [&](int col, const QString &text) {
    for (int i = 0; i < rows_.size(); ++i)
      if (rows_.at(i).at(col - 1) == text)
        return i;
    return -1;
  };
  auto fillEnterprise = [&](Row &row, const CashRow &r, double amount) {
    set(row, QStringLiteral("企业项目"), r.summary);
    set(row, QStringLiteral("企业日期"), iso(r.date));
    set(row, QStringLiteral("企业结算方式"), r.method);
    set(row, QStringLiteral("企业结算号"), r.methodNo);
    set(row, QStringLiteral("企业金额"), amountText(amount));
  };
  auto fillBank = [&](Row &row, const CashRow &r, double amount) {
    set(row, QStringLiteral("银行项目"), r.summary);
    set(row, QStringLiteral("银行日期"), iso(r.date));
    set(row, QStringLiteral("银行凭证字号"), voucherText(r.word, r.no));
    set(row, QStringLiteral("银行结算方式"), r.method);
    set(row, QStringLiteral("银行结算号"), r.methodNo);
    set(row, QStringLiteral("银行金额"), amountText(amount));
  };
  // Enterprise items go just above their total row; bank items fill the
  // rows beside them first and get rows of their own above their total.
  for (const CashRow *r : entAdds) {
    Row row = newRow();
    fillEnterprise(row, *r, r->credit);
    rows_.insert(find(2, entAddRow), row);
  }
  // Starts just under the balance row. With two enterprise items and three bank items, rows 1 and
  // 2 are shared; at row 3 the total is reached, so a blank row is inserted there and the total
  // moves to 4.
  int at = 1;
  for (const CashRow *r : bankAdds) {
    if (rows_.at(at).at(6) == bankAddRow)
      rows_.insert(at, newRow());
    fillBank(rows_[at], *r, r->debit);
    ++at;
  }
  for (const CashRow *r : entDeducts) {
    Row row = newRow();
    fillEnterprise(row, *r, r->debit);
    rows_.insert(find(2, entDeductRow), row);
  }
  // The deductions begin right under the additions' total, whose position is known only now that
  // the rows above it are in place.
  at = find(7, bankAddRow) + 1;
  for (const CashRow *r : bankDeducts) {
    if (rows_.at(at).at(6) == bankDeductRow)
      rows_.insert(at, newRow());
    fillBank(rows_[at], *r, r->credit);
    ++at;
  }
  return true;
}

} // namespace tq::cashier
