/*
 * Turns the marks a user sets on a grid of columns into one SQL statement that totals the caller's
 * query, and keeps named sets of marks in 汇总方案. fill() builds the grid first, since loadScheme()
 * can only mark rows that are already there. The marks then feed BuildSummarySql(), whose result
 * ok() copies into the public result members and answer() packs for the caller. schemeNames()
 * fills the list by which saveScheme() judges whether a name is taken, so it has to run before a
 * save.
 */
#include "query/summary_logic.h"

#include "platform/db/database.h"
#include "platform/ui/ui_service.h"
#include "query/query_mode.h"

namespace tq::query {

namespace {

const QString kSum = QStringLiteral("合计");
const QString kCount = QStringLiteral("统计");

} // namespace

// The caption and the template name together are the key of a scheme: each statement on 汇总方案
// filters by both, so dialogs or templates with equal scheme names do not mix.
SummaryLogic::SummaryLogic(db::Database &db, CallerTemplate caller, const QString &caption)
    : db_(db), caption_(caption), template_(std::move(caller.name)) {}

SummaryLogic::SummaryLogic(db::Database &db, const QString &callerCaption, const QString &caption)
    : SummaryLogic(db, CallerTemplate{templateOfCaption(callerCaption)}, caption) {}

void SummaryLogic::fill(const QList<SummaryColumn> &columns, bool billManagement) {
  rows_.clear();
  // In bill management the first six columns are skipped by position, not by name. With eight
  // columns only indexes 6 and 7 are looked at, and with six or fewer the grid stays empty.
  for (int i = billManagement ? 6 : 0; i < columns.size(); ++i) {
    const SummaryColumn &c = columns.at(i);
    if (!c.hidden)
      rows_ << SummaryRow{c.name, false, QString(), c.adoType};
  }
}

void SummaryLogic::toggleGroup(int row) {
  if (row >= 0 && row < rows_.size())
    setGroup(row, !rows_.at(row).group);
}

// Marking a row first clears the mark on every row, so at most one is grouped. BuildSummarySql()
// relies on this, as it keeps a single grouping column. Clearing a mark touches this row alone.
void SummaryLogic::setGroup(int row, bool on) {
  if (row < 0 || row >= rows_.size())
    return;
  if (on)
    for (SummaryRow &r : rows_)
      r.group = false;
  rows_[row].group = on;
}

// An adoType of 5 is the one that adds "合计"; other types, and a row outside the grid, get the
// first two choices.
QStringList SummaryLogic::typeChoices(int row) const {
  QStringList out{QStringLiteral("<无>"), kCount};
  if (row >= 0 && row < rows_.size() && rows_.at(row).adoType == 5)
    out << kSum;
  return out;
}

void SummaryLogic::setType(int row, const QString &type) {
  if (row >= 0 && row < rows_.size())
    rows_[row].type = type;
}

bool SummaryLogic::moveUp(int row) {
  if (!canMoveUp(row))
    return false;
  // The order of the grid is the order of the result columns, because BuildSummarySql() walks the
  // rows from the top.
  rows_.swapItemsAt(row, row - 1);
  return true;
}

bool SummaryLogic::moveDown(int row) {
  if (!canMoveDown(row))
    return false;
  rows_.swapItemsAt(row, row + 1);
  return true;
}

// Reloads the cached list from the table. A scheme has one record per marked column, hence
// DISTINCT. If the query fails the list is left empty.
QStringList SummaryLogic::schemeNames() {
  schemes_.clear();
  const auto rows = db_.select(QStringLiteral("SELECT DISTINCT 方案名称 FROM 汇总方案 WHERE 所属窗体=? AND "
                                              "票据模板名称=? ORDER BY 方案名称"),
                               {caption_, template_});
  if (rows)
    for (int i = 0; i < rows->size(); ++i)
      schemes_ << rows->value(i, 0).toString();
  return schemes_;
}

// Matches stored records to grid rows by column name. A stored column that the grid lacks is
// passed over, and a name without records still returns true; false means that the query failed.
bool SummaryLogic::loadScheme(const QString &name) {
  const auto rows =
      db_.select(QStringLiteral("SELECT 列名, 分组, 汇总类型 FROM 汇总方案 WHERE 所属窗体=? AND "
                                "票据模板名称=? AND 方案名称=? ORDER BY ID"),
                 {caption_, template_, name});
  if (!rows)
    return false;
  for (int i = 0; i < rows->size(); ++i) {
    const QString column = rows->value(i, 0).toString();
    for (int r = 0; r < rows_.size(); ++r) {
      if (rows_.at(r).column != column)
        continue;
      // Group marks are stored as -1 or 0. Going through setGroup() also takes the mark from a row
      // grouped before, so if several records say -1, the last by ID wins.
      if (rows->value(i, 1).toInt() == -1)
        setGroup(r, true);
      else
        rows_[r].group = false;
      rows_[r].type = rows->value(i, 2).toString();
    }
  }
  return true;
}

bool SummaryLogic::saveScheme(const QString &current) {
  const std::optional<QString> answer =
      UiService::instance().inputBox(QStringLiteral("将方案保存为："), QStringLiteral("保存方案"), current);
  // A cancelled box and an empty name both end here, before anything is asked or written.
  if (!answer || answer->isEmpty())
    return false;
  const QString name = *answer;
  const bool listed = schemes_.contains(name);
  if (listed && UiService::instance().messageBox(QStringLiteral("方案\"") + name +
                                                     QStringLiteral("\"已存在，是否覆盖？"),
                                                 MsgButtons::YesNo, MsgIcon::Information) != MsgAnswer::Yes)
    return false;
  // The old rows go and the new ones come in one step: a failure half-way
  // keeps the scheme as it was.
  db::Transaction t(db_);
  // A new name skips the DELETE and starts with ok true; for a listed one the inserts run only if
  // the DELETE succeeded.
  bool ok =
      !listed ||
      db_.exec(QStringLiteral("DELETE FROM 汇总方案 WHERE 所属窗体=? AND 票据模板名称=? AND 方案名称=?"),
               {caption_, template_, name});
  for (const SummaryRow &r : rows_) {
    if (!ok)
      break;
    if (!r.group && r.type.isEmpty())
      continue;
    ok = db_.exec(
        QStringLiteral("INSERT INTO 汇总方案 (所属窗体, 票据模板名称, 方案名称, 列名, 分组, 汇总类型) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {caption_, template_, name, r.column, r.group ? -1 : 0, r.type});
  }
  // commit() is reached only when every statement succeeded.
  if (!ok || !t.commit()) {
    ui::warn(db_.lastError());
    return false;
  }
  if (!listed)
    schemes_ << name;
  ui::info(QStringLiteral("保存成功！"));
  return true;
}

bool SummaryLogic::deleteScheme(const QString &name) {
  if (name.isEmpty())
    return false;
  if (UiService::instance().messageBox(QStringLiteral("确定删除方案\"") + name + QStringLiteral("\"吗？"),
                                       MsgButtons::YesNo, MsgIcon::Information) != MsgAnswer::Yes)
    return false;
  // The list and the marks are changed only after the DELETE succeeds, so a failure leaves the
  // dialog as it was.
  if (!db_.exec(QStringLiteral("DELETE FROM 汇总方案 WHERE 所属窗体=? AND 票据模板名称=? AND 方案名称=?"),
                {caption_, template_, name})) {
    ui::warn(db_.lastError());
    return false;
  }
  schemes_.removeAll(name);
  for (SummaryRow &r : rows_) {
    r.group = false;
    r.type.clear();
  }
  return true;
}

// Wraps the source as a subquery. With 部门 grouped and 金额 summed it gives SELECT [部门],SUM([金额]) AS
// [金额_合计] FROM (source) GROUP BY [部门] UNION ALL SELECT '合计' AS [部门],SUM([金额]) AS [金额_合计] FROM
// (source). Both halves share the same items, because UNION ALL needs equal column counts.
std::optional<SummaryLogic::Summary> SummaryLogic::BuildSummarySql(const QueryParts &source,
                                                                   bool billManagement,
                                                                   const QList<qint64> &keys) const {
  // The select list is kept as items, so that the total row swaps the
  // grouping item for the 合计 label whatever else the list holds.
  QStringList items;
  QString group;
  for (const SummaryRow &r : rows_) {
    const QString c = QueryParts::quoted(r.column);
    // Only the two exact texts add an item; "<无>" counts for nothing here, just like an empty
    // type.
    if (r.type == kSum)
      items << QStringLiteral("SUM(") + c + QStringLiteral(") AS ") +
                   QueryParts::quoted(r.column + QStringLiteral("_") + kSum);
    else if (r.type == kCount)
      items << QStringLiteral("CAST(COUNT(*) AS TEXT) AS ") +
                   QueryParts::quoted(r.column + QStringLiteral("_") + kCount);
    if (r.group)
      group = r.column;
  }
  if (items.isEmpty() && group.isEmpty())
    return std::nullopt;

  QueryParts s = source.withoutOrder();
  if (billManagement)
    s = s.narrowed(QueryParts::notVoided());
  // An empty key list means no restriction, not an empty result.
  if (!keys.isEmpty())
    s = s.narrowed(QueryParts::keyCondition(keys));
  const SqlText from = s.toSql();

  Summary out;
  if (group.isEmpty()) {
    out.sum.sql = QStringLiteral("SELECT ") + items.join(QLatin1Char(',')) + QStringLiteral(" FROM (") +
                  from.sql + QLatin1Char(')');
    out.sum.params = from.params;
    return out;
  }
  const QString g = QueryParts::quoted(group);
  out.group = QStringLiteral(" GROUP BY ") + g;
  const QStringList grouped = QStringList{g} + items;
  const QStringList total = QStringList{QStringLiteral("'合计' AS ") + g} + items;
  out.sum.sql = QStringLiteral("SELECT ") + grouped.join(QLatin1Char(',')) + QStringLiteral(" FROM (") +
                from.sql + QLatin1Char(')') + out.group + QStringLiteral(" UNION ALL SELECT ") +
                total.join(QLatin1Char(','));
  out.sum.params = from.params;
  // With nothing to total the last row is the label alone; read over the
  // records it would repeat once per record.
  if (!items.isEmpty()) {
    out.sum.sql += QStringLiteral(" FROM (") + from.sql + QLatin1Char(')');
    // The source text now stands in the statement twice, so its values are bound twice in the same
    // order: two values become four.
    out.sum.params += from.params;
  }
  return out;
}

bool SummaryLogic::ok(const QueryParts &source, bool billManagement, const QList<qint64> &keys,
                      const std::optional<QueryParts> &listed, const std::optional<QueryParts> &held) {
  // Composed before any member is touched, so a refusal leaves the earlier results in place.
  const std::optional<Summary> s = BuildSummarySql(source, billManagement, keys);
  if (!s) {
    ui::warn(QStringLiteral("汇总条件为空！"));
    return false;
  }
  MySum = s->sum.sql;
  MySumParams = s->sum.params;
  MyGroup = s->group;
  // Emptied first, so that a call without `listed` or `held` does not answer with the statements
  // of an earlier call.
  sumOverListed = {};
  sumOverHeld = {};
  if (listed)
    if (const std::optional<Summary> l = BuildSummarySql(*listed, billManagement, keys))
      sumOverListed = l->sum;
  // `held` counts only together with `listed`; given alone it is ignored.
  if (listed && held)
    if (const std::optional<Summary> h = BuildSummarySql(*held, billManagement, keys))
      sumOverHeld = h->sum;
  DialogResult = true;
  return true;
}

void SummaryLogic::cancel() {
  MySum.clear();
  MySumParams.clear();
  MyGroup.clear();
  sumOverListed = {};
  sumOverHeld = {};
  DialogResult = false;
}

QVariantMap SummaryLogic::answer() const {
  return {{QStringLiteral("DialogResult"), DialogResult},
          {QStringLiteral("MySum"), MySum},
          {QStringLiteral("MyGroup"), MyGroup},
          {QStringLiteral("MySumParams"), MySumParams},
          {QStringLiteral("ListedSum"), sumOverListed.sql},
          {QStringLiteral("ListedSumParams"), sumOverListed.params},
          {QStringLiteral("HeldSum"), sumOverHeld.sql},
          {QStringLiteral("HeldSumParams"), sumOverHeld.params}};
}

} // namespace tq::query
