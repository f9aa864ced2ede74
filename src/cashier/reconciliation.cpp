/*
 * Reconciles one account's bank statement rows with its bank journal rows over a date range and
 * stores the result in 勾对. load() fills two text grids, toggleMark() sets a "*" in memory only,
 * and tickMarked() or untickMarked() turn the marked rows into stored changes. autoMatch() works
 * from the table and ignores the grids. These three write through setTick(), which checks closed
 * periods first; untickAll() does its own check and a single update. No write refreshes the grids,
 * so load() has to run again to show it.
 */
#include "cashier/reconciliation.h"

#include "cashier/account_books.h"
#include "cashier/closed_periods.h"
#include "cashier/ledger.h"
#include "platform/db/database.h"

#include <QHash>

#include <cmath>
#include <optional>

namespace tq::cashier {

namespace {

const QString kStatementRows = QStringLiteral("银行对账单");
const QString kJournalRows = QStringLiteral("银行日记账");

double num(const QString &text) {
  // The empty cell that stands for NULL or 0 counts as 0 in the totals.
  return parseNumber(text).value_or(0.0);
}

QString dayText(const QVariant &v) {
  return v.isNull() ? QString() : v.toString().left(10);
}

// An amount cell: empty for NULL and for 0.
QString amountCell(const QVariant &v) {
  if (v.isNull() || v.toDouble() == 0)
    return {};
  return amountText(v.toDouble());
}

QString voucherText(const QVariant &word, const QVariant &no) {
  if (word.isNull() || no.isNull() || word.toString().isEmpty())
    return {};
  const qint64 n = no.toLongLong();
  // A number that is not negative gets a space where the minus sign would stand: 记 with 12 gives
  // "记 -  12", with -3 "记 - -3".
  return word.toString() + QStringLiteral(" - ") +
         (n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n));
}

bool yes(const QVariant &v) {
  return !v.isNull() && v.toInt() != 0;
}

} // namespace

ReconcileSettings ReconcileSettings::read(db::Database &db) {
  ReconcileSettings s;
  const auto rows = db.select(QStringLiteral(
      "SELECT 日期相同, 摘要相同, 结算方式相同, 结算号相同, 左右排列, 上下排列 FROM 对账设置"));
  if (!rows || rows->isEmpty())
    return s;
  s.sameDate = yes(rows->value(0, 0));
  s.sameSummary = yes(rows->value(0, 1));
  s.sameMethod = yes(rows->value(0, 2));
  s.sameMethodNo = yes(rows->value(0, 3));
  s.sideBySide = yes(rows->value(0, 4));
  s.stacked = yes(rows->value(0, 5));
  return s;
}

bool ReconcileSettings::write(db::Database &db) const {
  // True is stored as -1; yes() takes any nonzero number as true when reading it back.
  auto b = [](bool v) { return v ? -1 : 0; };
  return db.exec(
      QStringLiteral("UPDATE 对账设置 SET 日期相同=?, 摘要相同=?, 结算方式相同=?, 结算号相同=?, 左右排列=?, "
                     "上下排列=?"),
      {b(sameDate), b(sameSummary), b(sameMethod), b(sameMethodNo), b(sideBySide), b(stacked)});
}

// Positions count from 1 so that 0 can mean "not found"; subtract 1 before indexing a row with the
// result.
int Reconciliation::Grid::columnOf(const QString &name) const {
  for (int i = 0; i < columns.size(); ++i)
    if (columns.at(i).name == name)
      return i + 1;
  return 0;
}

// ISO text sorts in date order, so the range checks here and in SQL can compare plain strings.
QString Reconciliation::beginIso() const {
  return bookDate(params.BeginDate).toString(Qt::ISODate);
}

QString Reconciliation::endIso() const {
  return bookDate(params.EndDate).toString(Qt::ISODate);
}

bool Reconciliation::load() {
  return loadGrid(Statement) && loadGrid(Journal);
}

bool Reconciliation::loadGrid(GridKind kind) {
  Grid &g = grids_[kind];
  // Emptied before the queries run, so a failed load leaves no rows of an earlier period or
  // account behind.
  g = Grid();
  g.key = (kind == Statement ? kStatementRows : kJournalRows) + QStringLiteral(" - 银行对账");
  // The ID is put in front of the configured columns with width 0, so it is at index 0 of each
  // row, where markedIds() reads it.
  g.columns << Column{QStringLiteral("ID"), 0, false, QString()};
  const auto layout = db_.select(
      QStringLiteral("SELECT 列名, 列宽, 显示, 数据类型 FROM 列属性 WHERE 所属窗体=? ORDER BY 排序 ASC"),
      {g.key});
  if (!layout)
    return false;
  // Stored widths are scaled by 15, so 80 becomes 1200; setColumnWidth() divides by the same 15.
  for (const QVariantList &v : layout->values)
    g.columns << Column{v.at(0).toString(), v.at(1).toDouble() * 15, v.at(2).toInt() != 0,
                        v.at(3).toString()};

  // Cutting the date to ten characters keeps rows with a time on the last day: "2017-10-31
  // 08:00:00" compares as "2017-10-31".
  QString sql = QStringLiteral(
      "SELECT ID, 勾对, 日期, 凭证字, 凭证号, 摘要, 结算方式, 结算号, 借方金额, 贷方金额, 制单人 "
      "FROM 出纳凭证 WHERE 所属窗体=? AND 账户代码=? AND substr(日期,1,10) BETWEEN ? AND ?");
  // Unticked means NULL here, which is why unticking writes NULL and not an empty string.
  if (params.c1 != QStringLiteral("TRUE"))
    sql += QStringLiteral(" AND 勾对 IS NULL");
  sql += QStringLiteral(" ORDER BY substr(日期,1,10), ID");
  const auto rows = db_.select(
      sql, {kind == Statement ? kStatementRows : kJournalRows, params.MyAcc, beginIso(), endIso()});
  if (!rows)
    return false;
  for (const QVariantList &v : rows->values) {
    QHash<QString, QString> field = {
        {QStringLiteral("勾对"), v.at(1).toString()},
        {QStringLiteral("日期"), dayText(v.at(2))},
        {QStringLiteral("凭证字号"), voucherText(v.at(3), v.at(4))},
        {QStringLiteral("摘要"), v.at(5).toString()},
        {QStringLiteral("结算方式"), v.at(6).toString()},
        {QStringLiteral("结算号"), v.at(7).toString()},
        {QStringLiteral("借方金额"), amountCell(v.at(8))},
        {QStringLiteral("贷方金额"), amountCell(v.at(9))},
        {QStringLiteral("制单人"), v.at(10).toString()},
    };
    QStringList row;
    row << QString::number(v.at(0).toLongLong());
    // Cells follow the configured column order. An unknown column name yields an empty cell, so a
    // row still has as many cells as there are columns.
    for (int c = 1; c < g.columns.size(); ++c)
      row << field.value(g.columns.at(c).name);
    g.rows << row;
  }
  return true;
}

QString Reconciliation::text(GridKind kind, int row, int column) const {
  const Grid &g = grids_[kind];
  // Rows count from 0 but columns from 1, column 1 being the ID.
  if (row < 0 || row >= g.rows.size() || column < 1 || column > g.rows.at(row).size())
    return {};
  return g.rows.at(row).at(column - 1);
}

void Reconciliation::toggleMark(GridKind kind, int row) {
  Grid &g = grids_[kind];
  if (row < 0 || row >= g.rows.size() || g.rows.at(row).size() < 2)
    return;
  QString &mark = g.rows[row][1];
  // A loaded "√" is cleared by the first toggle and becomes "*" only with the second; markedIds()
  // takes "*" alone.
  mark = mark.isEmpty() ? QStringLiteral("*") : QString();
}

QList<qint64> Reconciliation::markedIds(GridKind kind) const {
  QList<qint64> ids;
  for (const QStringList &r : grids_[kind].rows)
    if (r.size() > 1 && r.at(1) == QStringLiteral("*"))
      ids << r.at(0).toLongLong();
  return ids;
}

bool Reconciliation::setTick(const QList<qint64> &ids, bool ticked, QString *refusal) {
  // All rows of one command or none: a half-ticked pair would unbalance the
  // adjustment statement.
  db::Transaction tx(db_);
  if (!tx.isActive())
    return false;
  const ClosedPeriods closed(db_);
  // All rows are checked before the first one is written. A row deleted meanwhile gives no reason
  // to refuse, and its update then changes nothing.
  for (qint64 id : ids) {
    const auto row = db_.select(QStringLiteral("SELECT 日期, 账户代码 FROM 出纳凭证 WHERE ID=?"), {id});
    // What cannot be read cannot be vouched for.
    const QString why = !row             ? db_.lastError()
                        : row->isEmpty() ? QString()
                                         : closed.refusal(row->value(0, 0), row->value(0, 1).toString());
    // The failed read is tested separately, so it stops the command even if the error text is
    // empty.
    if (!why.isEmpty() || !row) {
      if (refusal)
        *refusal = why;
      return false;
    }
  }
  for (qint64 id : ids) {
    const bool ok = ticked ? db_.exec(QStringLiteral("UPDATE 出纳凭证 SET 勾对='√' WHERE ID=?"), {id})
                           : db_.exec(QStringLiteral("UPDATE 出纳凭证 SET 勾对=NULL WHERE ID=?"), {id});
    if (!ok)
      return false;
  }
  return tx.commit();
}

bool Reconciliation::autoMatch(QString *closedPeriod) {
  const ReconcileSettings s = ReconcileSettings::read(db_);
  struct Row {
    qint64 id;
    bool journal;
    QString day, summary, method, methodNo;
    QVariant rawSummary, rawMethod, rawMethodNo;
    QVariant debit, credit;
    bool ticked;
  };
  // Loaded without a date limit, because a partner may lie outside the range being reconciled.
  const auto rows = db_.select(
      QStringLiteral(
          "SELECT ID, 所属窗体, substr(日期,1,10), 摘要, 结算方式, 结算号, 借方金额, 贷方金额, 勾对 "
          "FROM 出纳凭证 WHERE 账户代码=? AND 所属窗体 IN ('银行日记账', '银行对账单')"),
      {params.MyAcc});
  if (!rows)
    return false;
  QList<Row> all;
  for (const QVariantList &v : rows->values)
    all << Row{v.at(0).toLongLong(),
               v.at(1).toString() == kJournalRows,
               v.at(2).toString(),
               v.at(3).toString(),
               v.at(4).toString(),
               v.at(5).toString(),
               v.at(3),
               v.at(4),
               v.at(5),
               v.at(6),
               v.at(7),
               !v.at(8).isNull()};
  // NULL and 0 never match; otherwise unrelated rows would pair up through their blank debit and
  // credit sides.
  auto sameAmount = [](const QVariant &a, const QVariant &b) {
    return !a.isNull() && !b.isNull() && a.toDouble() != 0 && a.toDouble() == b.toDouble();
  };
  // Two NULLs do not count as equal, so a row without a summary is left out when equal summaries
  // are required.
  auto equalText = [](const QVariant &a, const QVariant &b) {
    return !a.isNull() && !b.isNull() && a.toString() == b.toString();
  };
  const QString begin = beginIso(), end = endIso();
  const bool withTicked = params.c1 == QStringLiteral("TRUE");
  const ClosedPeriods closed(db_);
  QList<qint64> selected;
  for (const Row &r : all) {
    // The range and the tick state filter only the row being judged. Rows outside the range or
    // already ticked still count as candidates for it.
    if (r.day < begin || r.day > end || (!withTicked && r.ticked))
      continue;
    // Each row is judged on its own candidates only: a row with one partner
    // is ticked even when that partner has others.
    const Row *partner = nullptr;
    int candidates = 0;
    for (const Row &p : all) {
      if (p.journal == r.journal)
        continue;
      // The books mirror each other: a debit of 500 in one is looked for as a credit of 500 in the
      // other.
      if (sameAmount(r.debit, p.credit) || sameAmount(r.credit, p.debit)) {
        ++candidates;
        partner = &p;
      }
    }
    // The conditions below can reject the one candidate but never choose among several. With two
    // journal rows of 500, a statement row of 500 is skipped even if just one of them has its
    // date.
    if (candidates != 1)
      continue;
    if (s.sameDate && r.day != partner->day)
      continue;
    if (s.sameSummary && !equalText(r.rawSummary, partner->rawSummary))
      continue;
    if (s.sameMethod && !equalText(r.rawMethod, partner->rawMethod))
      continue;
    if (s.sameMethodNo && !equalText(r.rawMethodNo, partner->rawMethodNo))
      continue;
    // Both rows of a pair or neither: a pair reaching into a closed period
    // stays unticked on both sides.
    QString why = closed.refusal(r.day, params.MyAcc);
    if (why.isEmpty())
      why = closed.refusal(partner->day, params.MyAcc);
    if (!why.isEmpty()) {
      // Only the first reason is kept, so the caller must pass an empty string; matching goes on
      // with the remaining rows.
      if (closedPeriod && closedPeriod->isEmpty())
        *closedPeriod = why;
      continue;
    }
    // The partner is not added here; it is ticked only if its own turn in the loop selects it.
    selected << r.id;
  }
  // Periods are checked again inside setTick(), and a refusal there drops the whole selection.
  // With nothing selected the result is still true if the transaction succeeds.
  return setTick(selected, true, nullptr);
}

QString Reconciliation::manualMismatch() const {
  auto total = [this](GridKind kind, const QString &name) {
    const Grid &g = grids_[kind];
    const int c = g.columnOf(name);
    double sum = 0;
    for (const QStringList &r : g.rows)
      if (r.size() > 1 && r.at(1) == QStringLiteral("*") && c > 0)
        sum += num(r.value(c - 1));
    // Rounded to two decimals so that the totals can be compared exactly: 0.1 + 0.2 gives
    // 0.30000000000000004 before and 0.3 after.
    return std::round(sum * 100) / 100;
  };
  const double sd = total(Statement, QStringLiteral("借方金额")),
               sc = total(Statement, QStringLiteral("贷方金额"));
  const double jd = total(Journal, QStringLiteral("借方金额")),
               jc = total(Journal, QStringLiteral("贷方金额"));
  // Compared crosswise, statement debit with journal credit and the reverse. With no marks all
  // totals are 0 and no mismatch is reported.
  if (jc != sd)
    return QStringLiteral("银行对账单的借方金额为：") + amountText(sd) +
           QStringLiteral("，银行日记账的贷方金额为：") + amountText(jc) + QStringLiteral("，两者不相等！");
  if (jd != sc)
    return QStringLiteral("银行对账单的贷方金额为：") + amountText(sc) +
           QStringLiteral("，银行日记账的借方金额为：") + amountText(jd) + QStringLiteral("，两者不相等！");
  return {};
}

bool Reconciliation::tickMarked(QString *refusal) {
  // Only the IDs come from the grids; the amounts are read again below, since the grids may be
  // older than the table.
  const QList<qint64> statement = markedIds(Statement), journal = markedIds(Journal);
  db::Transaction tx(db_);
  if (!tx.isActive())
    return false;
  // The stored amounts of the marked rows, read under the write lock.
  struct Totals {
    double debit = 0, credit = 0;
    int found = 0;
  };
  auto stored = [this](const QList<qint64> &ids, const QString &window) -> std::optional<Totals> {
    Totals t;
    for (qint64 id : ids) {
      const auto row = db_.select(QStringLiteral("SELECT 借方金额, 贷方金额 FROM 出纳凭证 "
                                                 "WHERE ID=? AND 所属窗体=? AND 账户代码=?"),
                                  {id, window, params.MyAcc});
      if (!row)
        return std::nullopt;
      // A row that is gone is no error at this point; it leaves the found count below the number
      // of marked rows, which refuses the command further down.
      if (row->isEmpty())
        continue;
      ++t.found;
      t.debit += row->value(0, 0).toDouble();
      t.credit += row->value(0, 1).toDouble();
    }
    t.debit = std::round(t.debit * 100) / 100;
    t.credit = std::round(t.credit * 100) / 100;
    return t;
  };
  const auto s = stored(statement, QStringLiteral("银行对账单"));
  const auto j = stored(journal, QStringLiteral("银行日记账"));
  if (!s || !j)
    return false;
  if (s->found != statement.size() || j->found != journal.size() || s->debit != j->credit ||
      s->credit != j->debit) {
    if (refusal)
      *refusal = QStringLiteral("所选记录已被其他用户修改或删除，勾对的金额不再相等，请重新对账！");
    return false;
  }
  // setTick() opens and commits a transaction of its own within this one, so this relies on
  // db::Transaction nesting, and the outer commit is still needed.
  if (!setTick(statement + journal, true, refusal))
    return false;
  return tx.commit();
}

bool Reconciliation::untickMarked(QString *refusal) {
  return setTick(markedIds(Statement) + markedIds(Journal), false, refusal);
}

bool Reconciliation::untickAll(QString *refusal) {
  // Only rows that carry a tick are checked, so an unticked row in a closed period does not block
  // the command. The update then covers both books, whatever the grids show.
  const auto ticked =
      db_.select(QStringLiteral("SELECT 日期 FROM 出纳凭证 WHERE 账户代码=? AND IFNULL(勾对,'')<>'' "
                                "AND substr(日期,1,10) BETWEEN ? AND ?"),
                 {params.MyAcc, beginIso(), endIso()});
  if (!ticked)
    return false;
  const ClosedPeriods closed(db_);
  for (const QVariantList &v : ticked->values)
    if (const QString why = closed.refusal(v.at(0), params.MyAcc); !why.isEmpty()) {
      if (refusal)
        *refusal = why;
      return false;
    }
  return db_.exec(
      QStringLiteral("UPDATE 出纳凭证 SET 勾对=NULL WHERE 账户代码=? AND substr(日期,1,10) BETWEEN ? AND ?"),
      {params.MyAcc, beginIso(), endIso()});
}

bool Reconciliation::setColumnWidth(GridKind kind, int gridColumn, double twips) {
  const Grid &g = grids_[kind];
  // Column 1 is the ID added by loadGrid(), which has no stored width.
  if (gridColumn < 2 || gridColumn > g.columns.size())
    return false;
  return db_.exec(QStringLiteral("UPDATE 列属性 SET 列宽=? WHERE 所属窗体=? AND 列名=?"),
                  {twips / 15.0, g.key, g.columns.at(gridColumn - 1).name});
}

std::optional<QList<QRect>> Reconciliation::layout(int W, int H, bool sideBySide) {
  QList<QRect> r;
  if (sideBySide) {
    // Two large areas come first, then a smaller one for each in the same order. W = 10300 and H =
    // 5380 give half = 5000: areas of 5000 x 4000 at x = 90 and 5240, and smaller ones of 4880 x
    // 3745.
    const int half = (W - 300) / 2;
    r << QRect(90, 1315, half, H - 1380) << QRect(half + 240, 1315, half, H - 1380)
      << QRect(60, 210, half - 120, H - 1635) << QRect(60, 210, half - 120, H - 1635);
  } else {
    r << QRect(60, 1315, W - 120, (H - 1380) / 2) << QRect(60, (H - 1380) / 2 + 1395, W - 120, (H - 1560) / 2)
      << QRect(60, 210, W - 225, (H - 1380) / 2 - 270) << QRect(60, 210, W - 225, (H - 1560) / 2 - 270);
  }
  // A window too small for any of the four gives no layout at all: side by side, W = 540 makes
  // half 120 and the smaller width 0.
  for (const QRect &q : r)
    if (q.width() <= 0 || q.height() <= 0)
      return std::nullopt;
  return r;
}

} // namespace tq::cashier
