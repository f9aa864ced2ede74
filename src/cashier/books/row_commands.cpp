#include "cashier/account_books.h"

#include "cashier/books/book_rows.h"
#include "cashier/closed_periods.h"
#include "cashier/ledger.h"
#include "platform/db/database.h"
#include "platform/ui/ui_service.h"

#include <cmath>
#include <optional>
#include <utility>

// The commands on a book's rows: deleting, enabling accounts, the audit
// and posting marks.
namespace tq::cashier {

using namespace books;

namespace {

const QString kTick = QStringLiteral("√");
const QString kAccounts = QStringLiteral("出纳初始数据");

QString quoted(const QString &code) {
  return QLatin1Char('"') + code + QLatin1Char('"');
}

bool askOk(const QString &text) {
  return UiService::instance().messageBox(text, MsgButtons::OkCancel, MsgIcon::Question) == MsgAnswer::Ok;
}

// The column and value a mark command writes.
std::optional<std::pair<QString, QString>> markOf(const QString &command) {
  if (command == QStringLiteral("审核"))
    return std::make_pair(QStringLiteral("审核"), kTick);
  if (command == QStringLiteral("过账"))
    return std::make_pair(QStringLiteral("过账"), kTick);
  if (command == QStringLiteral("反审核"))
    return std::make_pair(QStringLiteral("审核"), QString());
  if (command == QStringLiteral("反过账"))
    return std::make_pair(QStringLiteral("过账"), QString());
  return std::nullopt;
}

// Why the account of that ID may not be enabled or disabled (or, when
// `deleting`, deleted): the closed month whose figures it carries. Its stored
// code decides, not the one the grid was read with.
QString closedAccountRefusal(db::Database &db, qint64 id, bool deleting = false) {
  const ClosedPeriods closed(db);
  // Only an account that is not enabled is deleted: its opening balance
  // counts in no book, its rows would stay without an account.
  return deleting ? closed.rowsRefusal(id) : closed.accountRefusal(id);
}

bool refusedInAClosedPeriod(db::Database &db, qint64 id, bool deleting = false) {
  const QString why = closedAccountRefusal(db, id, deleting);
  if (!why.isEmpty())
    ui::warn(why);
  return !why.isEmpty();
}

} // namespace

QString AccountBooks::accountCode(int row) const {
  return text(row, 2).remove(QLatin1Char(' '));
}

bool AccountBooks::mayChange(int row, bool forDelete) {
  if (row < 0 || row >= rowCount())
    return false;
  if (caption == kAccounts) {
    if (text(row, columnOf(QStringLiteral("启用"))) == kTick) {
      // An account with figures in a closed month cannot be disabled to be
      // changed; its editor takes what moves no figure (name, bank, number).
      if (!forDelete && !closedAccountRefusal(db_, rowId(row)).isEmpty())
        return true;
      ui::warn(forDelete ? QStringLiteral("账户已启用，不能删除！")
                         : QStringLiteral("账户已启用，不能修改！"));
      return false;
    }
    return true;
  }
  if (rowId(row) <= 0)
    return false;
  if (text(row, 2) == kTick) {
    ui::warn(forDelete ? QStringLiteral("凭证已审核，不能删除！") : QStringLiteral("凭证已审核，不能修改！"));
    return false;
  }
  // The stored date decides, not the one the grid was read with.
  const auto stored =
      db_.select(QStringLiteral("SELECT 日期, 账户代码 FROM 出纳凭证 WHERE ID=?"), {rowId(row)});
  if (!stored) {
    ui::warn(db_.lastError()); // what cannot be read cannot be vouched for
    return false;
  }
  const QString closed = !stored->isEmpty()
                             ? ClosedPeriods(db_).refusal(stored->value(0, 0), stored->value(0, 1).toString())
                             : QString();
  if (!closed.isEmpty()) {
    ui::warn(closed);
    return false;
  }
  return true;
}

bool AccountBooks::deleteRow(int row) {
  if (!mayChange(row, true))
    return false;
  const qint64 id = rowId(row);
  if (caption == kAccounts) {
    if (refusedInAClosedPeriod(db_, id, true))
      return false;
    if (!askOk(QStringLiteral("确定删除账户代码为") + quoted(accountCode(row)) +
               QStringLiteral("的账户吗？")))
      return false;
    // The statement holds the guard too: an account enabled meanwhile stays.
    if (!db_.exec(QStringLiteral("DELETE FROM 账户管理 WHERE ID=? AND IFNULL(启用,'')<>'√'"), {id})) {
      ui::error(QStringLiteral("删除失败：") + db_.lastError());
      return false;
    }
    return true;
  }
  if (!askOk(QStringLiteral("确定删除该记录吗？")))
    return false;
  // An audited row is never deleted, whatever the grid showed.
  if (!db_.exec(QStringLiteral("DELETE FROM 出纳凭证 WHERE ID=? AND IFNULL(审核,'')<>'√'"), {id})) {
    ui::error(QStringLiteral("删除失败：") + db_.lastError());
    return false;
  }
  // Audited since the book was read (or in the statement, whose grid shows
  // no 审核): the row stays, and the user is told so.
  if (db_.changes() == 0 &&
      db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 出纳凭证 WHERE ID=?"), {id}).toInt() > 0) {
    ui::warn(QStringLiteral("凭证已审核，不能删除！"));
    return false;
  }
  return true;
}

bool AccountBooks::enableAccount(int row) {
  if (caption != kAccounts || row < 0 || row >= rowCount())
    return false;
  const int enabled = columnOf(QStringLiteral("启用"));
  const QString code = accountCode(row);
  if (text(row, enabled) == kTick) {
    ui::info(QStringLiteral("账户代码") + quoted(code) + QStringLiteral("已启用！"));
    return false;
  }
  if (category == QStringLiteral("银行存款")) {
    const auto journal = parseNumber(text(row, columnOf(QStringLiteral("日记账调整后余额"))));
    const auto statement = parseNumber(text(row, columnOf(QStringLiteral("对账单调整后余额"))));
    if (journal && statement && std::fabs(*journal - *statement) >= 0.005) {
      ui::warn(QStringLiteral("日记账和对账单调整后余额不平衡，不能启用！"));
      return false;
    }
  }
  // The reports count enabled accounts only: enabling one adds its figures
  // to the closed months.
  if (refusedInAClosedPeriod(db_, rowId(row)))
    return false;
  if (!db_.exec(QStringLiteral("UPDATE 账户管理 SET 启用='√' WHERE ID=?"), {rowId(row)})) {
    ui::error(QStringLiteral("启用失败：") + db_.lastError());
    return false;
  }
  rows_[row][enabled - 1] = kTick;
  ui::info(QStringLiteral("启用成功！"));
  return true;
}

bool AccountBooks::disableAccount(int row) {
  if (caption != kAccounts || row < 0 || row >= rowCount())
    return false;
  const int enabled = columnOf(QStringLiteral("启用"));
  const QString code = accountCode(row);
  if (text(row, enabled).isEmpty()) {
    ui::info(QStringLiteral("账户代码") + quoted(code) + QStringLiteral("尚未启用！"));
    return false;
  }
  if (refusedInAClosedPeriod(db_, rowId(row)))
    return false;
  if (!askOk(QStringLiteral("确定停用账户代码") + quoted(code) + QStringLiteral("吗？")))
    return false;
  if (!db_.exec(QStringLiteral("UPDATE 账户管理 SET 启用='' WHERE ID=?"), {rowId(row)})) {
    ui::error(QStringLiteral("停用失败：") + db_.lastError());
    return false;
  }
  rows_[row][enabled - 1].clear();
  ui::info(QStringLiteral("停用成功！"));
  return true;
}

bool AccountBooks::markRow(int row, const QString &command) {
  const auto mark = markOf(command);
  if (!mark || row < 0 || row >= rowCount() || rowId(row) <= 0)
    return false;
  // The column name comes from the fixed table above, never from input.
  if (!db_.exec(QStringLiteral("UPDATE 出纳凭证 SET %1=? WHERE ID=?").arg(mark->first),
                {mark->second, rowId(row)}))
    return false;
  if (caption == kCash || caption == kBank)
    if (const int c = columnOf(mark->first))
      rows_[row][c - 1] = mark->second;
  return true;
}

bool AccountBooks::markAll(const QString &command) {
  if (!markOf(command))
    return false;
  // All rows shown or none.
  db::Transaction tx(db_);
  if (!tx.isActive())
    return false;
  const QList<Row> before = rows_;
  for (int r = 0; r < rowCount(); ++r) {
    if (rowId(r) <= 0)
      continue;
    if (!markRow(r, command)) {
      rows_ = before;
      ui::error(QStringLiteral("操作失败：") + db_.lastError());
      return false;
    }
  }
  if (!tx.commit()) {
    rows_ = before;
    ui::error(QStringLiteral("操作失败：") + db_.lastError());
    return false;
  }
  return true;
}

} // namespace tq::cashier
