/*
 * Loads, recalculates and saves one row of 账户管理 held as text fields. activate fills the fields by
 * ID and keeps a copy in read_; journalLeft and statementLeft both go through recalc, which pairs
 * an opening balance with the sums of vouchers dated before the cashier start. save validates,
 * recalculates, asks closedRefusal whether closed months block the change, checks the code for
 * duplicates, then inserts or calls updateChanged. The update compares the fields with read_, so
 * activate has to run first for it to write only what was edited.
 */
#include "cashier/account_editor.h"

#include "cashier/closed_periods.h"
#include "cashier/ledger.h"
#include "data/names.h"
#include "platform/db/database.h"
#include "platform/ui/ui_service.h"

#include <QDate>

#include <cmath>

namespace tq::cashier {

// One query gathers all four sums: a CASE without ELSE yields NULL for the other window's rows,
// SUM skips NULLs, and IFNULL turns a sum over nothing into 0. The start day itself is excluded:
// with a start of 2024-01-01, a row of 2023-12-31 counts and one of 2024-01-01 does not. Without a
// valid start period the sums stay 0.
OpeningSums openingSums(db::Database &db, const QString &accountCode) {
  OpeningSums s;
  const QDate start = periodStart(db.scalar(QStringLiteral("SELECT 启用期间 FROM 账套设置")).toString());
  if (!start.isValid())
    return s;
  const auto rows = db.select(
      QStringLiteral("SELECT "
                     "IFNULL(SUM(CASE WHEN 所属窗体='银行对账单' THEN 贷方金额 END),0) AS 银收企未收, "
                     "IFNULL(SUM(CASE WHEN 所属窗体='银行对账单' THEN 借方金额 END),0) AS 银付企未付, "
                     "IFNULL(SUM(CASE WHEN 所属窗体='银行日记账' THEN 借方金额 END),0) AS 企收银未收, "
                     "IFNULL(SUM(CASE WHEN 所属窗体='银行日记账' THEN 贷方金额 END),0) AS 企付银未付 "
                     "FROM 出纳凭证 WHERE 账户代码=? AND 日期<?"),
      {accountCode, start.toString(Qt::ISODate)});
  if (!rows || rows->isEmpty())
    return s;
  s.bankReceived = rows->value(0, 0).toDouble();
  s.bankPaid = rows->value(0, 1).toDouble();
  s.bookReceived = rows->value(0, 2).toDouble();
  s.bookPaid = rows->value(0, 3).toDouble();
  return s;
}

const QStringList &AccountEditor::currencies() {
  static const QStringList list{QStringLiteral("人民币"), QStringLiteral("美元"), QStringLiteral("港币"),
                                QStringLiteral("欧元"), QStringLiteral("日元")};
  return list;
}

void AccountEditor::activate(const QString &currentPeriod) {
  if (!ID.isEmpty()) {
    const auto rows =
        db_.select(QStringLiteral("SELECT 账户类别, 账户代码, 账户名称, 币别, 开户银行, 银行账号, "
                                  "日记账启用期初余额, 对账单启用期初余额, 启用日期 "
                                  "FROM 账户管理 WHERE ID=?"),
                   {ID.toLongLong()});
    if (rows && !rows->isEmpty()) {
      AccName = rows->value(0, 2).toString();
      AccItem = rows->value(0, 0).toString();
      AccNo = rows->value(0, 1).toString();
      StartDate = rows->value(0, 8).toString().left(10);
      const QString currency = rows->value(0, 3).toString();
      // A currency outside the list becomes blank here. The snapshot below takes the same blank,
      // so the stored name stays untouched unless the clerk picks another.
      Currency = currencies().contains(currency) ? currency : QString();
      if (!rows->value(0, 4).isNull())
        K1 = rows->value(0, 4).toString();
      if (!rows->value(0, 5).isNull())
        K2 = rows->value(0, 5).toString();
      R1 = rows->value(0, 6).toString();
      // AccItem and AccNo have to be filled by now: isBank reads the first, and recalc looks up
      // the opening sums by the second.
      if (isBank()) {
        D1 = rows->value(0, 7).toString();
        statementLeft();
      }
      journalLeft();
      // Taken after the recalculation, so R1 and D1 are copied in their reformatted form and the
      // reformatting repeated in save is not mistaken for an edit.
      read_ = Read{AccName, AccNo, AccItem, StartDate, Currency, K1, K2, R1, D1};
    }
  } else {
    const QDate start = periodStart(currentPeriod);
    if (start.isValid())
      StartDate = start.toString(QStringLiteral("yyyy-MM-dd"));
  }
}

// Each side is corrected by the items found on the other: the journal adds what the bank received
// and subtracts what it paid, and the statement does the same with the journal's sums. With a
// journal opening of 1000, bankReceived 200 and bankPaid 50, adjusted becomes 1150. The string
// parameters are the caller's fields, changed in place.
void AccountEditor::recalc(QString &opening, QString &plus, QString &minus, QString &adjusted, bool journal) {
  const auto value = parseNumber(opening);
  if (!value)
    return;
  opening = amountText(*value);
  if (isBank()) {
    const OpeningSums s = openingSums(db_, AccNo);
    plus = amountText(journal ? s.bankReceived : s.bookReceived);
    minus = amountText(journal ? s.bankPaid : s.bookPaid);
  }
  const double p = parseNumber(plus).value_or(0);
  const double m = parseNumber(minus).value_or(0);
  adjusted = amountText(*value + p - m);
}

void AccountEditor::journalLeft() {
  recalc(R1, R2, R3, R4, true);
}

void AccountEditor::statementLeft() {
  recalc(D1, D2, D3, D4, false);
}

QString AccountEditor::closedRefusal(double journalOpening, double statementOpening, bool &figuresClosed) {
  figuresClosed = false;
  const ClosedPeriods closed(db_);
  // Amounts are compared as whole cents, so 0.1 + 0.2 equals 0.3 here: both round to 30.
  const auto cents = [](const QVariant &v) { return std::llround(v.toDouble() * 100); };
  const auto dayOf = [](const QVariant &v) { return QDate::fromString(v.toString().left(10), Qt::ISODate); };
  const QDate start = dayOf(StartDate);
  // A new account has no stored figures to protect, so it can be refused only for a non-zero
  // opening balance.
  if (ID.isEmpty())
    return cents(journalOpening) == 0 && cents(statementOpening) == 0 ? QString()
                                                                      : closed.openingRefusal(start);
  const auto rows = db_.select(
      QStringLiteral("SELECT 账户代码, 账户类别, 日记账启用期初余额, 对账单启用期初余额, 启用日期, "
                     "IFNULL(启用,'')='√' FROM 账户管理 WHERE ID=?"),
      {ID.toLongLong()});
  if (!rows || rows->isEmpty())
    return {};
  const QString storedCode = rows->value(0, 0).toString();
  const QString storedCategory = rows->value(0, 1).toString();
  // A cash account has no statement; what its statement column holds counts nowhere.
  const bool statementCounts = isBank() || storedCategory == QStringLiteral("银行存款");
  const bool balancesMoved = cents(journalOpening) != cents(rows->value(0, 2)) ||
                             (statementCounts && cents(statementOpening) != cents(rows->value(0, 3)));
  const bool startMoved = start != dayOf(rows->value(0, 4));
  // The books count an account's opening balance only while it is enabled.
  const QString stored = rows->value(0, 5).toBool() ? closed.accountRefusal(ID.toLongLong())
                                                    : closed.rowsRefusal(ID.toLongLong());
  // Set before the early return below because save needs it even when nothing here moved: it then
  // leaves the adjusted balances alone.
  figuresClosed = !stored.isEmpty();
  if (!balancesMoved && !startMoved && AccNo == storedCode && AccItem == storedCategory)
    return {};
  // The stored figures stay in their closed months, and balances entered
  // do not go into one.
  if (figuresClosed)
    return stored;
  // With no stored figure closed, an account whose balances are all zero may change its start date
  // freely, and a changed code or category alone passes too.
  const bool hasBalance = cents(journalOpening) != 0 || (statementCounts && cents(statementOpening) != 0);
  return (balancesMoved || startMoved) && hasBalance ? closed.openingRefusal(start) : QString();
}

bool AccountEditor::updateChanged(const QVariantList &values, bool adjusted) {
  const Read now{AccName, AccNo, AccItem, StartDate, Currency, K1, K2, R1, D1};
  const Read was = read_.value_or(Read{});
  // Compares values, not spelling: 5 and 5.00 are the same, while a blank and 0 differ because
  // only one of them is empty.
  const auto sameNumber = [](const QString &a, const QString &b) {
    return a.trimmed().isEmpty() == b.trimmed().isEmpty() && parseNumber(a) == parseNumber(b);
  };
  const auto dayOf = [](const QString &t) { return QDate::fromString(t.left(10), Qt::ISODate); };
  // values, changed and columns run in parallel: index 6 is the journal opening balance, 7 the
  // statement's, 8 and 9 the adjusted ones. A column added to one needs the same place in the
  // others and in the INSERT in save. Without a snapshot every entered field counts as changed.
  const bool changed[] = {
      !read_ || now.AccItem != was.AccItem,
      !read_ || now.AccNo != was.AccNo,
      !read_ || now.AccName != was.AccName,
      !read_ || now.Currency != was.Currency,
      !read_ || now.K1 != was.K1,
      !read_ || now.K2 != was.K2,
      !read_ || !sameNumber(now.R1, was.R1),
      !read_ || !sameNumber(now.D1, was.D1),
      // Computed afresh from the opening items as they stand.
      adjusted,
      adjusted,
      !read_ || dayOf(now.StartDate) != dayOf(was.StartDate),
  };
  static const char *const columns[] = {"账户类别",
                                        "账户代码",
                                        "账户名称",
                                        "币别",
                                        "开户银行",
                                        "银行账号",
                                        "日记账启用期初余额",
                                        "对账单启用期初余额",
                                        "日记账调整后余额",
                                        "对账单调整后余额",
                                        "启用日期"};
  QStringList sets;
  QVariantList params;
  for (int i = 0; i < values.size(); ++i) {
    if (!changed[i])
      continue;
    // An adjusted balance is its opening balance and the opening items: where
    // this clerk left the opening balance as read, it follows the stored one
    // (another copy may have changed it meanwhile), not the one read here.
    const int opening = i == 8 ? 6 : i == 9 && isBank() ? 7 : -1;
    if (opening >= 0 && !changed[opening]) {
      // Passes the difference, not the total. If the clerk read 1000 with an adjusted 1150, the
      // parameter is 150; should the stored opening balance be 1200 by now, the adjusted one
      // becomes 1350.
      sets << QStringLiteral("%1=ROUND(IFNULL(%2,0)+?,2)")
                  .arg(QString::fromUtf8(columns[i]), QString::fromUtf8(columns[opening]));
      params << values.at(i).toDouble() - values.at(opening).toDouble();
      continue;
    }
    sets << QString::fromUtf8(columns[i]) + QStringLiteral("=?");
    params << values.at(i);
  }
  if (sets.isEmpty())
    return true; // an untouched account is not written
  params << ID.toLongLong();
  return db_.exec(QStringLiteral("UPDATE 账户管理 SET %1 WHERE ID=?").arg(sets.join(QStringLiteral(", "))),
                  params);
}

bool AccountEditor::save() {
  auto refuse = [](const QString &text) {
    ui::warn(text);
    return false;
  };
  if (AccName.isEmpty())
    return refuse(QStringLiteral("账户名称为空！"));
  if (!parseNumber(AccNo))
    return refuse(QStringLiteral("账户代码为非数字类型！"));
  // recalc silently ignores a text that is not a number, so the refusal has to come before
  // journalLeft. The value is read again afterwards, so that the figure stored is the reformatted
  // one.
  auto journalOpening = parseNumber(R1);
  if (!journalOpening)
    return refuse(QStringLiteral("日记账启用期初余额为非数字类型！"));
  // A statement opening balance that is not a number would be stored as
  // something else; it is refused like the journal's.
  std::optional<double> statementOpening = 0.0;
  if (!D1.trimmed().isEmpty())
    statementOpening = parseNumber(D1);
  if (!statementOpening)
    return refuse(QStringLiteral("对账单启用期初余额为非数字类型！"));
  // The balances as they would read after leaving their fields (OK by the
  // Enter key leaves none), so the adjusted balances stored follow them.
  journalLeft();
  journalOpening = parseNumber(R1);
  if (!D1.trimmed().isEmpty()) {
    statementLeft();
    statementOpening = parseNumber(D1);
  }

  bool figuresClosed = false;
  if (const QString why = closedRefusal(*journalOpening, *statementOpening, figuresClosed); !why.isEmpty())
    return refuse(why);

  QString countSql = QStringLiteral("SELECT COUNT(*) FROM 账户管理 WHERE 账户代码=?");
  QVariantList countParams{AccNo};
  // An existing account must not collide with itself, so its own row is left out of the count.
  if (!ID.isEmpty()) {
    countSql += QStringLiteral(" AND ID<>?");
    countParams << ID.toLongLong();
  }
  if (db_.scalar(countSql, countParams).toLongLong() > 0) {
    UiService::instance().messageBox(QStringLiteral("账户代码\"%1\"已存在！").arg(AccNo), MsgButtons::Ok,
                                     MsgIcon::None);
    return false;
  }

  const QVariantList values{AccItem,
                            AccNo,
                            AccName,
                            Currency,
                            K1,
                            K2,
                            *journalOpening,
                            *statementOpening,
                            parseNumber(R4).value_or(*journalOpening),
                            parseNumber(D4).value_or(0),
                            StartDate};
  bool ok;
  // The caption picks between INSERT and UPDATE, while closedRefusal and the duplicate check go by
  // ID. The opener has to keep the two in agreement: an empty ID goes with the new-account
  // caption.
  if (caption == QStringLiteral("新增账户")) {
    ok = db_.exec(
        QStringLiteral("INSERT INTO 账户管理 (账户类别, 账户代码, 账户名称, 币别, 开户银行, 银行账号, "
                       "日记账启用期初余额, 对账单启用期初余额, 日记账调整后余额, 对账单调整后余额, "
                       "启用日期) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
        values);
  } else {
    // Only what the clerk changed, so that what another copy wrote into the
    // other columns meanwhile stays. With closed figures the opening
    // balances, code, category and start date are as stored (checked above),
    // and the adjusted balances the closed months had stay too.
    ok = updateChanged(values, !figuresClosed);
  }
  if (!ok) {
    ui::error(QStringLiteral("保存账户失败：") + db_.lastError());
    return false;
  }
  return true;
}

} // namespace tq::cashier
