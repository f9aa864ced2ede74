/*
 * Edits a grid of strings, cells_, that describes one query over several templates, keeps such
 * grids as named schemes in 多票联查, and turns the grid into one UNION ALL statement. choices()
 * supplies what a cell may hold, pick() writes it at currentRow and currentColumn, and the row and
 * column methods reshape the grid around that same position. Rows must stay equally long, because
 * columnCount() measures the first one alone. BuildLinkedSql() reads the finished grid and leaves
 * its result in MySum, MyGroup and DialogResult.
 */
#include "query/linked_query_logic.h"

#include "platform/db/database.h"
#include "platform/ui/ui_service.h"

namespace tq::query {

namespace {

const QString kHeader = QStringLiteral("票据模板名称");

QString bracketed(const QString &name) {
  return QLatin1Char('[') + name + QLatin1Char(']');
}

// MySum is plain text without bound parameters, so the template name is written into it as a
// literal. Inner quotes are doubled: a'b becomes 'a''b'.
QString textConstant(const QString &text) {
  QString t = text;
  t.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}

} // namespace

LinkedQueryLogic::LinkedQueryLogic(db::Database &db) : db_(db) {
  cells_ << QStringList{kHeader};
}

QString LinkedQueryLogic::cell(int row, int column) const {
  // Positions outside the grid read as empty text, which lets choices() and pick() test a cell
  // without checking its range first.
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
    return {};
  return cells_.at(row).at(column);
}

void LinkedQueryLogic::setCell(int row, int column, const QString &text) {
  if (row >= 0 && row < rowCount() && column >= 0 && column < columnCount())
    cells_[row][column] = text;
}

QStringList LinkedQueryLogic::choices(int row, int column) {
  QStringList out;
  std::optional<db::Rows> rows;
  if (column == 0)
    rows = db_.select(QStringLiteral("SELECT 票据模板名称 FROM 票据模板表 ORDER BY 票据模板名称 ASC"));
  else if (!cell(row, 0).isEmpty())
    rows =
        db_.select(QStringLiteral("SELECT 控件名称 FROM 模板明细表 WHERE 票据模板名称=? ORDER BY 模板明细ID"),
                   {cell(row, 0)});
  // A read that gave nothing yields the same empty list as a template without elements.
  if (rows)
    for (int i = 0; i < rows->size(); ++i)
      out << rows->value(i, 0).toString();
  return out;
}

void LinkedQueryLogic::pick(const QString &text) {
  setCell(currentRow, currentColumn, text);
  // The first template row's elements serve as default titles.
  if (currentRow == 1 && currentColumn >= 1 && cell(0, currentColumn).isEmpty())
    setCell(0, currentColumn, text);
}

void LinkedQueryLogic::addRow() {
  cells_ << QStringList(columnCount());
}

bool LinkedQueryLogic::deleteRow() {
  // Row 0 holds the titles and cannot be deleted.
  if (currentRow < 1 || currentRow >= rowCount())
    return false;
  cells_.removeAt(currentRow);
  // Deleting the last row moves the selection up. With two rows and currentRow 1, one row is left
  // and currentRow becomes min(1, 0) = 0, where a further delete is refused.
  currentRow = std::min(currentRow, rowCount() - 1);
  return true;
}

bool LinkedQueryLogic::addColumn() {
  if (rowCount() < 2)
    return false;
  // Every row must grow together: cell() checks the column against the first row only, so a
  // shorter row would be read past its end.
  for (QStringList &row : cells_)
    row << QString();
  currentColumn = columnCount() - 1;
  return true;
}

bool LinkedQueryLogic::deleteColumn() {
  if (currentColumn < 1 || currentColumn >= columnCount())
    return false;
  for (QStringList &row : cells_)
    row.removeAt(currentColumn);
  currentColumn = std::min(currentColumn, columnCount() - 1);
  return true;
}

bool LinkedQueryLogic::moveUp() {
  // Row 1 stays where it is, since moving it up would swap it with the titles.
  if (currentRow < 2 || currentRow >= rowCount())
    return false;
  cells_.swapItemsAt(currentRow, currentRow - 1);
  --currentRow;
  return true;
}

bool LinkedQueryLogic::moveDown() {
  if (currentRow < 0 || currentRow + 1 >= rowCount())
    return false;
  cells_.swapItemsAt(currentRow, currentRow + 1);
  ++currentRow;
  return true;
}

void LinkedQueryLogic::clearAll() {
  // The header text is read before the grid is replaced, as it is the one cell that survives.
  const QString header = cell(0, 0);
  cells_ = {QStringList{header}};
  currentRow = currentColumn = 0;
}

QStringList LinkedQueryLogic::schemeNames() {
  shownSchemes.clear();
  if (const auto rows =
          db_.select(QStringLiteral("SELECT DISTINCT 方案名称 FROM 多票联查 ORDER BY 方案名称 ASC")))
    for (int i = 0; i < rows->size(); ++i)
      shownSchemes << rows->value(i, 0).toString();
  return shownSchemes;
}

bool LinkedQueryLogic::loadScheme(const QString &name) {
  // Clearing comes before any check, so a failed load leaves just the header cell and not the
  // previous scheme.
  clearAll();
  if (name.isEmpty())
    return false;
  // The LEFT JOIN keeps stored cells whose element no longer exists; an inner join would drop
  // them, and possibly their template or title too.
  const auto rows = db_.select(
      QStringLiteral("SELECT s.票据模板名称, s.列名, e.控件名称 FROM 多票联查 s LEFT JOIN 模板明细表 e ON "
                     "e.模板明细ID = s.控件名称ID WHERE s.方案名称=? ORDER BY s.ID"),
      {name});
  if (!rows || rows->isEmpty())
    return false;
  const QString first = rows->value(0, 0).toString();
  QStringList templates;
  for (int i = 0; i < rows->size(); ++i) {
    const QString t = rows->value(i, 0).toString();
    // Titles come from the first template's records alone, and mid(1) keeps the header cell out of
    // the comparison. Records (A, x), (A, y), (B, x) give the titles x and y and the template rows
    // A and B.
    if (t == first && !cells_.first().mid(1).contains(rows->value(i, 1).toString())) {
      for (QStringList &row : cells_)
        row << QString();
      cells_[0].last() = rows->value(i, 1).toString();
    }
    if (!templates.contains(t))
      templates << t;
  }
  for (const QString &t : templates) {
    QStringList row(columnCount());
    row[0] = t;
    cells_ << row;
  }
  // A cell is found again by its template and its title; an element renamed
  // since shows under its new name, a deleted one leaves the cell empty.
  for (int i = 0; i < rows->size(); ++i) {
    // Template index 0 belongs in grid row 1, below the titles. The title search starts at column
    // 1, and a title the first template lacks gives -1, so its record is skipped.
    const int r = int(templates.indexOf(rows->value(i, 0).toString())) + 1;
    const int c = int(cells_.first().indexOf(rows->value(i, 1).toString(), 1));
    if (c >= 1) {
      setCell(r, c, rows->value(i, 2).toString());
      currentRow = r;
      currentColumn = c;
    }
  }
  return true;
}

bool LinkedQueryLogic::saveScheme(const QString &current) {
  // Two rows and two columns are the least that hold a stored cell, because row 0 and column 0 are
  // only labels.
  if (rowCount() < 2 || columnCount() < 2)
    return false;
  const std::optional<QString> answer =
      UiService::instance().inputBox(QStringLiteral("将方案保存为："), QStringLiteral("保存方案"), current);
  if (!answer || answer->isEmpty())
    return false;
  const QString name = *answer;
  const bool exists =
      db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 多票联查 WHERE 方案名称=?"), {name}).toInt() > 0;
  if (exists && UiService::instance().messageBox(QStringLiteral("方案\"") + name +
                                                     QStringLiteral("\"已存在，是否覆盖？"),
                                                 MsgButtons::YesNo, MsgIcon::Information) != MsgAnswer::Yes)
    return false;
  // Deleting the old scheme and inserting the new one share a transaction, so a failed insert does
  // not cost the user the scheme being overwritten.
  db::Transaction t(db_);
  bool ok = !exists || db_.exec(QStringLiteral("DELETE FROM 多票联查 WHERE 方案名称=?"), {name});
  // Each inner cell becomes one record, so a 3 by 3 grid stores four. The element is saved by its
  // ID, looked up by template and name; the lowest ID wins when a name repeats, and NULL is stored
  // when nothing matches. The first failure ends both loops through ok.
  for (int r = 1; ok && r < rowCount(); ++r)
    for (int c = 1; ok && c < columnCount(); ++c)
      ok = db_.exec(
          QStringLiteral("INSERT INTO 多票联查 (方案名称, 票据模板名称, 列名, 控件名称ID) VALUES (?, ?, ?, "
                         "(SELECT 模板明细ID FROM 模板明细表 WHERE 票据模板名称=? AND 控件名称=? "
                         "ORDER BY 模板明细ID LIMIT 1))"),
          {name, cell(r, 0), cell(0, c), cell(r, 0), cell(r, c)});
  if (!ok || !t.commit()) {
    ui::warn(db_.lastError());
    return false;
  }
  // The list is kept in step here without asking the database again; a new name goes to the end,
  // not into sorted place.
  if (!shownSchemes.contains(name))
    shownSchemes << name;
  ui::info(QStringLiteral("保存成功！"));
  return true;
}

bool LinkedQueryLogic::deleteScheme(const QString &name) {
  if (name.isEmpty())
    return false;
  if (UiService::instance().messageBox(QStringLiteral("确定删除方案\"") + name + QStringLiteral("\"吗？"),
                                       MsgButtons::OkCancel, MsgIcon::Question) != MsgAnswer::Ok)
    return false;
  if (!db_.exec(QStringLiteral("DELETE FROM 多票联查 WHERE 方案名称=?"), {name})) {
    ui::warn(db_.lastError());
    return false;
  }
  shownSchemes.removeAll(name);
  clearAll();
  return true;
}

bool LinkedQueryLogic::BuildLinkedSql() {
  // Emptied first, so that a refusal further down cannot leave an earlier statement behind. A grid
  // without template rows is refused without a message.
  MySum.clear();
  if (rowCount() < 2)
    return false;
  const QString header = cell(0, 0);
  QStringList statements;
  for (int i = 1; i < rowCount(); ++i) {
    const QString row = QString::number(i);
    const QString t = cell(i, 0);
    if (t.isEmpty()) {
      ui::warn(QStringLiteral("第") + row + QStringLiteral("行未设置票据模板名称！"));
      return false;
    }
    if (t == kHeader) {
      ui::warn(QStringLiteral("第") + row + QStringLiteral("行票据名称不能为[票据模板名称]！"));
      return false;
    }
    if (columnCount() < 2) {
      ui::warn(QStringLiteral("需设置查询列！"));
      return false;
    }
    // A name holding "]" would end its brackets early.
    const auto unbracketable = [&](const QString &name) {
      if (!name.contains(QLatin1Char(']')))
        return false;
      ui::warn(QStringLiteral("第") + row + QStringLiteral("行的名称\"") + name +
               QStringLiteral("\"不能含有\"]\"！"));
      return true;
    };
    if (unbracketable(t) || unbracketable(header))
      return false;
    // For template A with title x over element y, the row becomes SELECT 'A' AS [票据模板名称],[y] AS
    // [x] FROM [票据查询_A]. The constant tells which template a result record came from.
    QStringList items{textConstant(t) + QStringLiteral(" AS ") + bracketed(header)};
    for (int j = 1; j < columnCount(); ++j) {
      const QString e = cell(i, j);
      const QString h = cell(0, j);
      if (e.isEmpty() || h.isEmpty()) {
        ui::warn(QStringLiteral("列元素不能为空！"));
        return false;
      }
      if (unbracketable(e) || unbracketable(h))
        return false;
      items << (e == h ? bracketed(e) : bracketed(e) + QStringLiteral(" AS ") + bracketed(h));
    }
    statements << QStringLiteral("SELECT ") + items.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
                      bracketed(QStringLiteral("票据查询_") + t);
  }
  // UNION ALL matches columns by position and needs equally many in each SELECT, which the equal
  // row lengths give. It also keeps identical records, where a plain UNION would merge them.
  MySum = statements.join(QStringLiteral(" UNION ALL "));
  MyGroup = QStringLiteral("True");
  DialogResult = true;
  return true;
}

void LinkedQueryLogic::cancel() {
  MySum.clear();
  DialogResult = false;
  Cancelled = true;
}

} // namespace tq::query
