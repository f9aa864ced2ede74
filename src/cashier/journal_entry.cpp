/*
 * Holds the rows of a cashier journal window in memory, from input through checks to saving,
 * import, export and printing. load() fetches one row by ID or starts empty, and rows_ then
 * changes through edits, addRow(), removeRows() and importRows(). Each Row has its current values
 * and, once stored, the original ones, which decide what is written and whether a closed period is
 * touched. saveCommand() runs Save(), which checks the rows and sets their period, and then
 * saveBatch(), which writes them in one transaction. rowGrid_ tells whether columns_ follows the
 * field list or the stored column settings.
 */
#include "cashier/journal_entry.h"

#include "cashier/book_output.h"
#include "cashier/closed_periods.h"
#include "cashier/ledger.h"
#include "cashier/whole_amounts.h"
#include "data/import_outcome.h"
#include "platform/db/database.h"
#include "platform/db/sql_name.h"
#include "platform/ui/number_format.h"
#include "platform/ui/ui_service.h"
#include "platform/workbook/workbook_writer.h"
#include "print/preview/my_print_set.h"
#include "print/preview/preview_engine.h"
#include "print/preview/report_page_setup.h"

#include <cmath>

namespace tq::cashier {

namespace {

constexpr double kTwipsPerPixel = 15;
constexpr double kRowHeightTwips = 450;

bool isAmount(int field) {
  return field == JournalEntry::Debit || field == JournalEntry::Credit;
}

// A QVariant holding an empty string is not null, so text needs its own test. The number 0 is not
// empty here; isEntered() is what treats it as nothing entered.
bool isEmptyValue(const QVariant &v) {
  return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

bool isEntered(const QVariant &amount) {
  return !isEmptyValue(amount) && amount.toDouble() != 0;
}

// Only the first ten characters of text are read, so "2024-03-05 08:30:00" gives 2024-03-05. Text
// that does not parse gives an invalid date.
QDate dateOf(const QVariant &v) {
  if (v.typeId() == QMetaType::QDate)
    return v.toDate();
  return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

} // namespace

// The names are indexed by the field constants, and load() copies its result by position, so the
// constants, this list and the SELECT there must keep the same order.
const QStringList &JournalEntry::fieldNames() {
  static const QStringList names{
      QStringLiteral("ID"),       QStringLiteral("所属窗体"), QStringLiteral("账户代码"),
      QStringLiteral("会计期间"), QStringLiteral("序号"),     QStringLiteral("日期"),
      QStringLiteral("凭证字"),   QStringLiteral("凭证号"),   QStringLiteral("摘要"),
      QStringLiteral("结算方式"), QStringLiteral("结算号"),   QStringLiteral("借方金额"),
      QStringLiteral("贷方金额"), QStringLiteral("备注"),     QStringLiteral("制单人")};
  return names;
}

void JournalEntry::load() {
  rows_.clear();
  removed_.clear();
  modified_ = false;
  if (singleRow()) {
    const auto rs =
        db_.select(QStringLiteral("SELECT ID, 所属窗体, 账户代码, 会计期间, '1' AS 序号, 日期, 凭证字, "
                                  "凭证号, 摘要, 结算方式, 结算号, 借方金额, 贷方金额, 备注, 制单人 "
                                  "FROM 出纳凭证 WHERE ID=?"),
                   {ID.toLongLong()});
    if (rs) {
      for (const QVariantList &values : rs->values) {
        Row r;
        r.values = values;
        // Turned into a QDate so that it compares equal to the dates that edits store. The
        // original is copied afterwards; taken earlier, it would make an untouched row look
        // changed.
        if (!isEmptyValue(r.values[Date]))
          r.values[Date] = dateOf(r.values[Date]);
        r.original = r.values;
        r.stored = true;
        rows_.push_back(r);
      }
    }
    rowGrid_ = true;
  } else {
    rowGrid_ = false;
  }
  buildColumns();
}

// Without the row grid the columns are those of 列属性 in their stored order, with field -1 for a
// name that is no field. With it there is one column for each field, so grid column and field
// index are the same, and a field without a stored width gets 0, which outputColumns() leaves out.
void JournalEntry::buildColumns() {
  columns_.clear();
  QList<GridColumn> props;
  if (const auto rs = db_.select(
          QStringLiteral("SELECT 列名, 列宽 FROM 列属性 WHERE 所属窗体=? ORDER BY 排序"), {caption}))
    for (int r = 0; r < rs->size(); ++r)
      props << GridColumn{rs->value(r, 0).toString(), rs->value(r, 1).toDouble() * kTwipsPerPixel,
                          int(fieldNames().indexOf(rs->value(r, 0).toString()))};
  if (!rowGrid_) {
    columns_ = props;
    return;
  }
  for (int f = 0; f < FieldCount; ++f) {
    GridColumn c{fieldNames().at(f), 0, f};
    for (const GridColumn &p : props)
      if (p.name == c.name) {
        c.widthTwips = p.widthTwips;
        break;
      }
    columns_ << c;
  }
}

// Export, printing and editorValue() all take their text from here, so a zero amount is blank in
// each of them.
QString JournalEntry::cellText(int row, int gridColumn) const {
  const int field = columns_.at(gridColumn).field;
  if (!rowGrid_ || field < 0)
    return {};
  const QVariant v = rows_.at(row).values.at(field);
  if (isEmptyValue(v))
    return {};
  if (field == Date) {
    const QDate d = dateOf(v);
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : v.toString();
  }
  if (isAmount(field))
    return v.toDouble() == 0 ? QString() : amountText(v.toDouble());
  if (field == Period)
    return periodText(v);
  if (v.typeId() == QMetaType::Double)
    return decimalTextOf(v.toDouble());
  return v.toString();
}

int JournalEntry::alignment(int gridColumn) const {
  const QString &name = columns_.at(gridColumn).name;
  if (name == QStringLiteral("序号") || name == QStringLiteral("日期"))
    return 2;
  if (name == QStringLiteral("借方金额") || name == QStringLiteral("贷方金额"))
    return 1;
  return 0;
}

JournalEntry::Editor JournalEntry::editorFor(const QString &column) {
  if (column == QStringLiteral("日期"))
    return Editor::Date;
  if (isItemListTable(column))
    return Editor::DropDown;
  static const QStringList text{QStringLiteral("借方金额"), QStringLiteral("贷方金额"),
                                QStringLiteral("凭证号"),   QStringLiteral("结算号"),
                                QStringLiteral("摘要"),     QStringLiteral("备注")};
  return text.contains(column) ? Editor::Text : Editor::None;
}

JournalEntry::TextKind JournalEntry::textKindFor(const QString &column) {
  if (column == QStringLiteral("借方金额") || column == QStringLiteral("贷方金额"))
    return TextKind::Amount;
  if (column == QStringLiteral("凭证号") || column == QStringLiteral("结算号"))
    return TextKind::Whole;
  return TextKind::Plain;
}

// Editing starts from the shown text. An amount is parsed and formatted again without grouping, so
// 1234.5 is offered as 1234.50.
QString JournalEntry::editorValue(int row, int gridColumn) const {
  const QString text = cellText(row, gridColumn);
  if (textKindFor(columns_.at(gridColumn).name) == TextKind::Amount && !text.isEmpty())
    return formatNumber(parseNumber(text).value_or(0), QStringLiteral("###0.00"));
  return text;
}

QStringList JournalEntry::dropDownItems(const QString &column) const {
  QStringList out;
  // The column name serves as the table name in the query, so only an item-list table may get
  // there.
  if (!isItemListTable(column))
    return out;
  if (const auto rs =
          db_.select(QStringLiteral("SELECT 项目名称 FROM %1 ORDER BY 排序").arg(db::quoteName(column))))
    for (int r = 0; r < rs->size(); ++r)
      out << rs->value(r, 0).toString();
  return out;
}

// Turns typed or imported text into the value a field stores; ok must point to a bool. Blank text
// is a valid null for amounts, 凭证号 and plain text but fails for a date. Save() counts on that null
// when it tests amounts and 凭证号 with isNull().
QVariant JournalEntry::fromText(int field, const QString &text, bool *ok) const {
  *ok = true;
  if (field == Date) {
    const QDate d = QDate::fromString(text.trimmed().left(10), Qt::ISODate);
    *ok = d.isValid();
    return d;
  }
  if (isAmount(field) || field == WordNo) {
    if (text.trimmed().isEmpty())
      return QVariant();
    // 凭证号 must be whole: 12 equals its floor and is taken, 12.5 has the floor 12 and is refused.
    const auto n = parseNumber(text);
    *ok = n.has_value() && (field != WordNo || std::floor(*n) == *n);
    if (!*ok)
      return {};
    if (field == WordNo)
      return QVariant(qlonglong(*n));
    // Amounts are kept to the cent, as shown: an imported 0.30000000000000004
    // must equal a typed 0.30 in the books and in the reconciliation.
    return QVariant(parseNumber(amountText(*n)).value_or(*n));
  }
  return text.isEmpty() ? QVariant() : QVariant(text);
}

// Null and an empty string count as the same content, so leaving an empty editor does not mark the
// window modified. The slot takes the new value in either case.
bool JournalEntry::setField(int row, int field, const QVariant &value) {
  QVariant &slot = rows_[row].values[field];
  const bool same = (isEmptyValue(slot) && isEmptyValue(value)) || slot == value;
  slot = value;
  // An edit of a stored row counts as a change as well: closing asks before
  // the typed values are dropped.
  if (!same)
    modified_ = true;
  return !same;
}

void JournalEntry::dateEdited(int row, int gridColumn, const QString &value) {
  const int field = columns_.at(gridColumn).field;
  const QDate d = QDate::fromString(value.trimmed().left(10), Qt::ISODate);
  // An unreadable date is dropped and the old one stays.
  if (field != Date || !d.isValid())
    return;
  setField(row, field, d);
}

void JournalEntry::itemChosen(int row, int gridColumn, const QString &text) {
  const int field = columns_.at(gridColumn).field;
  if (field == Word || field == Method)
    setField(row, field, text);
}

// The typed value is stored before the amounts are compared, so after the warning the row holds
// both, and Save() refuses such a row too. With a debit of 100, a credit of 50 returns false while
// a credit of 0 returns true. Text that cannot be converted is dropped and the old value stays.
bool JournalEntry::finishTextEdit(int row, int gridColumn, const QString &text) {
  if (row < 0 || row >= rowCount())
    return true;
  const int field = columns_.at(gridColumn).field;
  if (field >= 0 && editorFor(columns_.at(gridColumn).name) == Editor::Text) {
    bool ok = false;
    const QVariant v = fromText(field, text, &ok);
    if (ok)
      setField(row, field, v);
  }
  const Row &r = rows_.at(row);
  if (isEntered(r.values.at(Debit)) && isEntered(r.values.at(Credit))) {
    ui::warn(QStringLiteral("只能存在一个借方或贷方金额！"));
    return false;
  }
  return true;
}

// The first row's date carries over to rows added later. Without one, the last day before the
// month the account was enabled in is used: 2024-03-15 goes to 2024-03-01 and then to 2024-02-29.
// An unknown account gives an invalid date, which addRow() stores as null.
QDate JournalEntry::openingItemsDate() const {
  if (!rows_.empty()) {
    const QDate shown = dateOf(rows_.front().values.at(Date));
    if (shown.isValid())
      return shown;
  }
  const QDate start =
      dateOf(db_.scalar(QStringLiteral("SELECT 启用日期 FROM 账户管理 WHERE 账户代码=?"), {MyAcc}));
  if (!start.isValid())
    return {};
  return QDate(start.year(), start.month(), 1).addDays(-1);
}

// Only builds the row; the caller appends it. 序号 counts on from the rows held at this moment,
// which is why importRows() numbers again before appending.
JournalEntry::Row JournalEntry::newRow() const {
  Row r;
  r.values = QVariantList(FieldCount);
  r.values[No] = qlonglong(rows_.size() + 1);
  r.values[WindowKey] = windowKeyOfCaption(caption);
  r.values[AccountCode] = MyAcc;
  r.values[Method] = QString(QLatin1String(""));
  r.values[MethodNo] = QString(QLatin1String(""));
  r.values[Maker] = userName;
  return r;
}

void JournalEntry::addRow() {
  if (singleRow())
    return;
  Row r = newRow();
  const bool openingItems =
      caption == QStringLiteral("银行期初未达账录入") || caption == QStringLiteral("企业期初未达账录入");
  const QDate date = openingItems ? openingItemsDate() : ui::today();
  r.values[Date] = date.isValid() ? QVariant(date) : QVariant();
  r.values[Word] = QString(QLatin1String(""));
  r.values[Summary] = QString(QLatin1String(""));
  r.values[Remark] = QString(QLatin1String(""));
  rows_.push_back(r);
  // The first row switches to one column per field, so indexes into columns_ taken before this no
  // longer hold.
  if (!rowGrid_) {
    rowGrid_ = true;
    buildColumns();
  }
  modified_ = true;
}

bool JournalEntry::removeRows(int downRow, int upRow) {
  if (singleRow())
    return false;
  // Rows count from 1 and may come in either order: 5 and 2 with three rows held become 2 to 3.
  // With no rows the range is 1 to 0 and both loops do nothing.
  const int from = std::max(1, std::min(downRow, upRow));
  const int to = std::min(rowCount(), std::max(downRow, upRow));
  const ClosedPeriods closed(db_);
  // The whole range is checked before a row goes, so a refusal leaves the list intact. The
  // original date and account are used, since they name the period the stored row belongs to.
  for (int r = from; r <= to; ++r)
    if (rows_[r - 1].stored)
      if (const QString why = closed.refusal(rows_[r - 1].original.at(Date),
                                             rows_[r - 1].original.at(AccountCode).toString());
          !why.isEmpty()) {
        ui::warn(why);
        return false;
      }
  // Runs backwards so that erasing does not shift the rows still to come. Stored rows wait in
  // removed_ until saveBatch() deletes them; the others just go.
  for (int r = to; r >= from; --r) {
    if (rows_[r - 1].stored)
      removed_.push_back(rows_[r - 1]);
    rows_.erase(rows_.begin() + (r - 1));
  }
  return true;
}

bool JournalEntry::cancel() {
  if (UiService::instance().messageBox(QStringLiteral("确定取消所有的输入吗？"), MsgButtons::OkCancel,
                                       MsgIcon::Information) != MsgAnswer::Ok)
    return false;
  // load() turns the row grid off unless the window holds a single row. It is restored here so
  // that the columns stay the same after cancelling.
  const bool wasRowGrid = rowGrid_;
  load();
  if (wasRowGrid && !rowGrid_) {
    rowGrid_ = true;
    buildColumns();
  }
  return true;
}

QString JournalEntry::closedRefusal(const ClosedPeriods &closed, const Row &row) const {
  // A stored row that was not edited is not refused, even when its period is closed.
  if (row.stored && row.values == row.original)
    return {};
  QString why = closed.refusal(row.values.at(Date), row.values.at(AccountCode).toString());
  // A stored row moved out of a closed period changes that period too.
  if (why.isEmpty() && row.stored)
    why = closed.refusal(row.original.at(Date), row.original.at(AccountCode).toString());
  return why;
}

bool JournalEntry::Save() {
  if (rows_.empty())
    return false;
  const ClosedPeriods closed(db_);
  // Rows removed before their period was closed stay until 反结账.
  for (const Row &r : removed_)
    if (const QString why = closed.refusal(r.original.at(Date), r.original.at(AccountCode).toString());
        !why.isEmpty()) {
      ui::warn(why);
      return false;
    }
  int n = 1;
  for (Row &r : rows_) {
    const QVariantList &v = r.values;
    QString refusal;
    // The first check that fails names the row and stops the save. Zero counts as filled in the
    // isNull() test but not in isEntered(): debit 0 with a null credit passes, and so does debit 0
    // with credit 50.
    if (isEmptyValue(v[Date]))
      refusal = QStringLiteral("行的日期为空！");
    else if (v[Debit].isNull() && v[Credit].isNull())
      refusal = QStringLiteral("行的借方金额和贷方金额全为空！");
    else if (isEntered(v[Debit]) && isEntered(v[Credit]))
      refusal = QStringLiteral("行的借方金额和贷方金额同时输入！");
    else if (!isEmptyValue(v[Word]) && v[WordNo].isNull())
      refusal = QStringLiteral("行的凭证字已存在，必须同时输入凭证号！");
    else if (!v[WordNo].isNull() && isEmptyValue(v[Word]))
      refusal = QStringLiteral("行的凭证号已存在，必须同时输入凭证字！");
    else if (const QString why = closedRefusal(closed, r); !why.isEmpty())
      refusal = QStringLiteral("行：") + why;
    if (!refusal.isEmpty()) {
      ui::warn(QStringLiteral("第") + QString::number(n) + refusal);
      return false;
    }
    // The period is derived from the date on each save, so a changed date takes the row to its new
    // period.
    r.values[Period] = accountingPeriod(dateOf(v[Date]));
    ++n;
  }
  return true;
}

bool JournalEntry::saveBatch() {
  // One transaction: a row that cannot be written undoes the whole batch and
  // everything stays pending for the next save.
  std::vector<qint64> newIds(rows_.size(), 0);
  QString failure;
  {
    // The inner block ends the transaction before a message is shown or rows_ is updated, so no
    // message box is open while it runs.
    db::Transaction tx(db_);
    bool ok = tx.isActive();
    for (const Row &r : removed_)
      ok = ok && db_.exec(QStringLiteral("DELETE FROM 出纳凭证 WHERE ID=?"), {r.values.at(RowId)});
    QStringList insertCols;
    // ID is left out for the database to assign. The loop starts at WindowKey just as
    // values.mid(WindowKey) does below, so names and bound values pair up: 15 fields give 14
    // columns and 14 placeholders.
    for (int f = WindowKey; f < FieldCount; ++f)
      insertCols << db::quoteName(fieldNames().at(f));
    const QString insertSql =
        QStringLiteral("INSERT INTO 出纳凭证 (%1) VALUES (%2)")
            .arg(insertCols.join(QStringLiteral(", ")),
                 QStringList(insertCols.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    for (std::size_t i = 0; ok && i < rows_.size(); ++i) {
      const Row &r = rows_[i];
      if (!r.stored) {
        ok = db_.exec(insertSql, r.values.mid(WindowKey));
        // Kept apart until the commit, so that after a failure the row still counts as unstored
        // and is inserted again on the next save.
        newIds[i] = db_.lastInsertId();
        continue;
      }
      QStringList sets;
      QVariantList params;
      for (int f = WindowKey; f < FieldCount; ++f) {
        if (f == No && singleRow())
          continue; // the constant 序号 of a single row is never written
        // Only fields that differ from the stored state are written, which leaves another user's
        // changes to the remaining fields alone. Nullness is compared as well, so that clearing a
        // value to null counts as a change.
        if (r.values.at(f) != r.original.at(f) || r.values.at(f).isNull() != r.original.at(f).isNull()) {
          sets << db::quoteName(fieldNames().at(f)) + QStringLiteral("=?");
          params << r.values.at(f);
        }
      }
      if (sets.isEmpty())
        continue;
      // Comes last because the placeholder of the WHERE clause follows those of SET.
      params << r.values.at(RowId);
      ok = db_.exec(QStringLiteral("UPDATE 出纳凭证 SET %1 WHERE ID=?").arg(sets.join(QStringLiteral(", "))),
                    params);
      // The window's values win over another user's changes; a row that
      // someone deleted cannot be written and keeps the batch pending.
      if (ok && db_.changes() == 0) {
        ok = false;
        failure = QStringLiteral("第%1行已被其他用户删除，无法保存。").arg(i + 1);
      }
    }
    ok = ok && tx.commit();
    if (!ok && failure.isEmpty())
      failure = db_.lastError();
  }
  if (!failure.isEmpty()) {
    ui::error(QStringLiteral("保存失败：") + failure);
    return false;
  }
  // The rows now match the table: new ones get their id, and original catches up so that the next
  // save finds no difference. Clearing removed_ keeps the deletions from being repeated.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].stored) {
      rows_[i].values[RowId] = newIds[i];
      rows_[i].stored = true;
    }
    rows_[i].original = rows_[i].values;
  }
  removed_.clear();
  return true;
}

bool JournalEntry::saveCommand() {
  if (!Save())
    return false;
  if (!saveBatch())
    return false;
  // Reset only after both steps succeed, so after a failure close() still asks.
  modified_ = false;
  ui::info(QStringLiteral("保存成功！"));
  return true;
}

bool JournalEntry::close() {
  if (!modified_)
    return true;
  switch (UiService::instance().messageBox(QStringLiteral("是否保存对数据的更改？"), MsgButtons::YesNoCancel,
                                           MsgIcon::Question)) {
  case MsgAnswer::Yes:
    // A refused or failed save keeps the window, so the rows are not lost.
    return saveCommand();
  case MsgAnswer::No:
    // The window closes and its unsaved rows go with it: nothing is left to
    // ask about when the program or another account set closes it again.
    rows_.clear();
    removed_.clear();
    modified_ = false;
    return true;
  default:
    return false;
  }
}

void JournalEntry::setColumnWidth(int gridColumn, double twips) {
  if (gridColumn < 0 || gridColumn >= columns_.size())
    return;
  // Widths are held in twips and stored in pixels, 15 to one, so 1200 is written as 80. The UPDATE
  // changes nothing for a column that has no row in 列属性.
  columns_[gridColumn].widthTwips = twips;
  for (const GridColumn &c : columns_)
    db_.exec(QStringLiteral("UPDATE 列属性 SET 列宽=? WHERE 所属窗体=? AND 列名=?"),
             {c.widthTwips / kTwipsPerPixel, caption, c.name});
}

QList<int> JournalEntry::outputColumns() const {
  QList<int> out;
  // Column 0 never goes out; in the row grid that is ID. A column of width 0 is left out too.
  // Import targets, export and printing share this choice.
  for (int c = 1; c < columns_.size(); ++c)
    if (columns_.at(c).widthTwips > 0)
      out << c;
  return out;
}

QStringList JournalEntry::importTargets() const {
  QStringList out;
  for (int c : outputColumns())
    out << columns_.at(c).name;
  return out;
}

ImportReport JournalEntry::importRows(bool overwrite, const QList<ImportRow> &rows) {
  ImportReport report;
  if (singleRow())
    return report;
  const ClosedPeriods closed(db_);
  // The rows are checked first: an overwrite removes the rows held only when
  // some row comes in to take their place.
  std::vector<std::pair<Row, bool>> taken; // the row, and whether the sheet gave its 序号
  for (const ImportRow &in : rows) {
    Row r = newRow();
    QString misfit; // the first value of the wrong type, as the report names it
    for (auto it = in.values.begin(); misfit.isEmpty() && it != in.values.end(); ++it) {
      const int field = int(fieldNames().indexOf(it.key()));
      // An unknown name gives -1 and ID gives 0, and both are skipped, so a sheet cannot set a
      // row's key. An empty cell keeps what newRow() put there.
      if (field <= RowId || it.value().isEmpty())
        continue;
      bool ok = false;
      const QVariant v = fromText(field, it.value(), &ok);
      if (ok) {
        r.values[field] = v;
        continue;
      }
      // fromText() fails only for the date, the amounts and 凭证号, so whatever is not the date asks
      // for a number.
      const QString type = field == Date ? QStringLiteral("日期类型") : QStringLiteral("数字类型");
      const int column = in.columns.value(it.key());
      misfit = column > 0
                   ? QStringLiteral("第%1行第%2列数据类型错误，表格要求类型为%3。")
                         .arg(in.sheetRow)
                         .arg(column)
                         .arg(type)
                   : QStringLiteral("第%1行数据类型错误，表格要求类型为%2。").arg(in.sheetRow).arg(type);
    }
    // A row dated in a closed month could never be saved: it is left out
    // and the report says why.
    if (misfit.isEmpty())
      if (const QString why = closed.refusal(r.values.at(Date), r.values.at(AccountCode).toString());
          !why.isEmpty())
        misfit = QStringLiteral("第%1行：").arg(in.sheetRow) + why;
    if (!misfit.isEmpty()) {
      report.lines << misfit;
      continue;
    }
    taken.emplace_back(r, !in.values.value(fieldNames().at(No)).isEmpty());
    report.lines << QStringLiteral("正在导入第") + QString::number(in.sheetRow) +
                        QStringLiteral("行    成功！");
  }
  // A stored row of a closed period stays, and so does every other: no row
  // is taken, and the report still says why each refused one was left out.
  if (overwrite && !taken.empty() && !removeRows(1, rowCount())) {
    // These rows were reported as taken before the removal was refused, so their lines are dropped
    // and the refusals remain.
    report.lines.removeIf([](const QString &line) { return line.endsWith(QStringLiteral("成功！")); });
    return report;
  }
  for (auto &[r, numbered] : taken) {
    // Numbered only after the removal. With five rows held, newRow() gave each incoming row 6; two
    // of them get 1 and 2 here when overwriting, or 6 and 7 when appending. A 序号 given by the
    // sheet stays.
    if (!numbered)
      r.values[No] = qlonglong(rows_.size() + 1);
    rows_.push_back(std::move(r));
    ++report.added;
  }
  report.done = true;
  return report;
}

void JournalEntry::importFinished(bool resultDlg, int taken, int refused) {
  // The grid is switched whatever resultDlg says. importRows() does not set modified_ itself, so
  // this call has to follow it for close() to ask about the new rows.
  if (!rowGrid_) {
    rowGrid_ = true;
    buildColumns();
  }
  if (resultDlg) {
    modified_ = true;
    data::tellImported(taken, refused);
  }
}

QList<ImportRow> JournalEntry::rowsFromSheet(const workbook::Sheet &sheet, const QMap<QString, int> &mapping,
                                             int first, int last) {
  QList<ImportRow> out;
  // first and last count from 0 and are both included; a last beyond the sheet stops at its final
  // row. Messages count from 1, so column index 2 is reported as 3.
  for (int r = first; r <= last && r < sheet.rowCount(); ++r) {
    ImportRow row;
    row.sheetRow = r + 1;
    for (auto it = mapping.begin(); it != mapping.end(); ++it) {
      row.values.insert(it.key(), sheet.text(r, it.value()));
      row.columns.insert(it.key(), it.value() + 1);
    }
    out << row;
  }
  return out;
}

workbook::ExportTable JournalEntry::exportSheet() const {
  workbook::ExportTable sheet;
  sheet.setHeaderRows(1);
  // Counted apart from c, so that columns left out make no gap in the sheet. Row 0 holds the
  // names, which puts row r at r + 1.
  int col = 0;
  for (int c : outputColumns()) {
    sheet.setColumnWidth(col, std::floor(columns_.at(c).widthTwips / 126));
    sheet.setText(0, col, columns_.at(c).name);
    for (int r = 0; r < rowCount(); ++r) {
      const QString text = cellText(r, c);
      if (!text.isEmpty())
        sheet.setText(r + 1, col, text);
    }
    ++col;
  }
  return sheet;
}

bool JournalEntry::exportToExcel() {
  if (rows_.empty())
    return false;
  return exportSheetToFile(exportSheet(), caption);
}

bool JournalEntry::pageSetup(MyPrintSet &dialog) {
  return reportPageSetup(dialog, db_, caption);
}

bool JournalEntry::drawGrid(PreviewEngine &engine, CurrentPrinter &printer) {
  if (!rowGrid_ || rows_.empty()) {
    ui::info(QStringLiteral("没发现可打印的内容！"));
    return false;
  }
  engine.Caption = PreviewEngine::kPreviewPrefix + caption;
  engine.BeginReport(caption, rowCount() + 1, float(kRowHeightTwips), QString());
  int p = 0;
  for (int c : outputColumns()) {
    double width = columns_.at(c).widthTwips;
    if (alignment(c) == 1) { // amounts print whole, as the grid shows them
      QStringList texts;
      for (int r = 0; r < rowCount(); ++r)
        texts << cellText(r, c);
      // Changes the printed width alone; columns_ keeps the width of the grid.
      width = printedWidthWhole(width, texts);
    }
    engine.DrawColHeader(columns_.at(c).name, float(width), 0);
    for (int r = 0; r < rowCount(); ++r)
      engine.DrawCell(cellText(r, c), r, p, alignment(c), 0);
    ++p;
  }
  ReportPageSetup::PrintSet(engine, printer, db_);
  return true;
}

} // namespace tq::cashier
