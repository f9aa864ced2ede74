/*
 * Turns the choices of a book's filter dialog into the BookParams its window loads from. A caption
 * or window name is mapped to a Kind, and that Kind decides the defaults, the account list, the
 * checks and which parameters are written. open must run before accept, since it fills accounts
 * and the dates that accept reads. Problems are shown to the user on the spot, and the caller only
 * learns true or false.
 */
#include "cashier/book_filter.h"

#include "cashier/ledger.h"
#include "platform/db/database.h"
#include "platform/ui/numeric_text.h"
#include "platform/ui/ui_service.h"

#include <cmath>

namespace tq::cashier {

namespace {

// The capitals matter: loadAdjustment compares c1 with TRUE exactly.
QString flag(bool on) {
  return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

} // namespace

// The conversion to int comes last, when the number is known to be whole and between 0 and
// kMaxDays, so the cast cannot overflow or drop a fraction. A text of 2.5 stops at the
// whole-number check.
OutstandingDays OutstandingDays::read(const QString &text) {
  const std::optional<double> n = numberOf(text);
  if (!n)
    return {std::nullopt, QStringLiteral("未达天数必须为数字！")};
  if (*n < 0)
    return {std::nullopt, QStringLiteral("未达天数不能小于零！")};
  if (std::trunc(*n) != *n)
    return {std::nullopt, QStringLiteral("未达天数必须为整数！")};
  if (*n > kMaxDays)
    return {std::nullopt, QStringLiteral("未达天数不能大于%1！").arg(kMaxDays)};
  return {int(*n), {}};
}

QString BookFilter::windowName(Kind kind) {
  switch (kind) {
  case Kind::Journal:
    return QStringLiteral("Frm出纳管理_账簿过滤");
  case Kind::Daily:
    return QStringLiteral("Frm出纳管理_账表过滤");
  case Kind::Monthly:
    return QStringLiteral("Frm出纳管理_月报表过滤");
  case Kind::Adjustment:
    return QStringLiteral("Frm出纳管理_余额调节表过滤");
  case Kind::LongOutstanding:
    break;
  }
  return QStringLiteral("Frm出纳管理_长期未达账过滤");
}

std::optional<BookFilter::Kind> BookFilter::kindOfWindow(const QString &window) {
  // Searches through windowName so that the names are kept in one place. A new Kind has to be
  // added to this list too, or its window is not recognised.
  for (Kind k : {Kind::Journal, Kind::Daily, Kind::Monthly, Kind::Adjustment, Kind::LongOutstanding})
    if (windowName(k) == window)
      return k;
  return std::nullopt;
}

std::optional<BookFilter::Kind> BookFilter::kindOfBook(const QString &c) {
  if (c == QStringLiteral("现金日记账") || c == QStringLiteral("银行日记账") ||
      c == QStringLiteral("银行对账单"))
    return Kind::Journal;
  if (c == QStringLiteral("现金日报表") || c == QStringLiteral("银行存款日报表") ||
      c == QStringLiteral("银行对账日报表"))
    return Kind::Daily;
  if (c == QStringLiteral("资金月报表"))
    return Kind::Monthly;
  if (c == QStringLiteral("银行存款余额调节表"))
    return Kind::Adjustment;
  if (c == QStringLiteral("长期未达账"))
    return Kind::LongOutstanding;
  return std::nullopt;
}

BookFilter::BookFilter(db::Database &db, Kind kind, const QString &caption)
    : db_(db), kind_(kind), caption_(caption) {
  // These two keep their own caption whatever the opener gives.
  if (kind == Kind::Adjustment)
    caption_ = QStringLiteral("银行存款余额调节表");
  else if (kind == Kind::LongOutstanding)
    caption_ = QStringLiteral("长期未达账");
}

// Cuts at the first separator, so an account name may contain one itself: "1002 - A - B" gives
// 1002. An item without a separator is returned whole.
QString BookFilter::codeOf(const QString &item) {
  const int at = int(item.indexOf(QStringLiteral(" - ")));
  return at < 0 ? item : item.left(at);
}

bool BookFilter::open(const QString &currentPeriod) {
  QDate first = periodStart(currentPeriod);
  if (!first.isValid())
    first = QDate(ui::today().year(), ui::today().month(), 1);
  // Going one month on and one day back finds the month's end whatever its length: 2024-02-01
  // becomes 2024-03-01, then 2024-02-29.
  const QDate last = first.addMonths(1).addDays(-1);
  const QString fmt = QStringLiteral("yyyy-MM-dd");
  switch (kind_) {
  case Kind::Journal:
    date1 = first.toString(fmt);
    date2 = last.toString(fmt);
    break;
  case Kind::Monthly:
    date1 = date2 = currentPeriod;
    break;
  default:
    date1 = last.toString(fmt);
    break;
  }
  if (!hasAccounts())
    return true;
  QString sql = QStringLiteral("SELECT 账户代码, 账户名称 FROM 账户管理 WHERE 启用='√'");
  QString accountKind;
  QVariantList args;
  // The monthly report takes a range of accounts from both categories. Its list has to be in code
  // order because accept compares list positions, not the codes themselves.
  if (kind_ == Kind::Monthly) {
    sql += QStringLiteral(" ORDER BY 账户代码");
  } else {
    sql += QStringLiteral(" AND 账户类别=? ORDER BY ID");
    accountKind = kind_ == Kind::Journal && caption_ == QStringLiteral("现金日记账")
                      ? QStringLiteral("现金")
                      : QStringLiteral("银行存款");
    args << accountKind;
  }
  const auto rows = db_.select(sql, args);
  accounts.clear();
  if (rows)
    for (const QVariantList &v : rows->values)
      accounts << v.at(0).toString() + QStringLiteral(" - ") + v.at(1).toString();
  if (accounts.isEmpty()) {
    ui::info(noEnabledAccountMessage(db_, accountKind));
    return false;
  }
  account = 0;
  account2 = int(accounts.size()) - 1;
  return true;
}

// Works in two passes over the kind: first the checks, then the writing. Keeping them apart is
// what leaves params untouched when a check fails.
bool BookFilter::accept(BookParams &params) const {
  const QDate d1 = bookDate(date1), d2 = bookDate(date2);
  switch (kind_) {
  case Kind::Journal:
    if (d2 < d1) {
      ui::warn(QStringLiteral("终止日期不能小于起始日期！"));
      return false;
    }
    break;
  case Kind::Monthly:
    // Counts months across years so that December sorts before the next January: 2024-12 gives
    // 24300 and 2025-01 gives 24301.
    if (d2.year() * 12 + d2.month() < d1.year() * 12 + d1.month()) {
      ui::warn(QStringLiteral("终止月份不能小于起始月份！"));
      return false;
    }
    if (account2 < account) {
      ui::warn(QStringLiteral("终止账户代码不能小于起始账户代码！"));
      return false;
    }
    break;
  case Kind::LongOutstanding:
    if (const QString problem = OutstandingDays::read(days).problem; !problem.isEmpty()) {
      ui::warn(problem);
      return false;
    }
    break;
  default:
    break;
  }
  const QString item =
      hasAccounts() && account >= 0 && account < accounts.size() ? accounts.at(account) : QString();
  switch (kind_) {
  case Kind::Journal:
    params.MyAcc = codeOf(item);
    params.AccName = item;
    params.BeginDate = date1;
    params.EndDate = date2;
    params.c1 = flag(checks[0]);
    params.C2 = flag(checks[1]);
    params.C3 = flag(checks[2]);
    params.C4 = flag(checks[3]);
    break;
  case Kind::Daily:
    // The daily books have no account choice, so MyAcc keeps whatever the caller had in it.
    params.AccName.clear();
    params.BeginDate = date1;
    break;
  case Kind::Monthly:
    params.MyAcc = codeOf(item);
    params.MyAcc2 = codeOf(accounts.value(account2));
    params.AccName.clear();
    params.BeginDate = date1;
    params.EndDate = date2;
    break;
  case Kind::Adjustment:
    params.MyAcc = codeOf(item);
    params.AccName = item;
    params.BeginDate = date1;
    params.c1 = flag(checks[0]);
    break;
  case Kind::LongOutstanding:
    params.MyAcc = codeOf(item);
    params.AccName = item;
    params.BeginDate = date1;
    // For this book EndDate carries the number of days as typed, not a date; the first pass has
    // already checked it.
    params.EndDate = days;
    params.c1 = bankSide ? QStringLiteral("True") : QStringLiteral("False");
    break;
  }
  return true;
}

} // namespace tq::cashier
