// The query window's commands that open other windows: sort, filter, column
// properties, summary, continuous printing, page set-up, number registration
// and the transfer into the other record table.

#include "bill/continuous/continuous_records.h"
#include "data/check_limit.h"
#include "data/names.h"
#include "data/opener.h"
#include "platform/controls/sheet_view.h"
#include "platform/db/recordset.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"
#include "print/preview/my_print_set.h"
#include "print/preview/preview_engine.h"
#include "print/preview/report_page_setup.h"
#include "query/frm_bill_query.h"
#include "query/query_grid_model.h"
#include "query/record_transfer.h"

#include <QColor>
#include <QDate>
#include <QSet>

#include <memory>

namespace tq::query {

// False comes back only when the user asked to save and the save failed. Answering No also returns
// true, but leaves dataChanged_ set and the edits unsaved, so a caller that reloads afterwards
// must accept losing them. Every command here that re-reads or hands on stored records calls this
// before it touches the database.
bool FrmBill_Query::askSaveFirst(const QString &caption) {
  if (!dataChanged_)
    return true;
  if (UiService::instance().messageBox(caption + QStringLiteral("前需保存已修改的数据,是否保存?"),
                                       MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
    return true;
  // Order matters: the focus and the Tab keystroke come before SaveBatch, so that a cell editor
  // still open can hand its text over before the pending edits are written.
  grid_->setFocus();
  SendKeyStroke(Qt::Key_Tab, false);
  if (!SaveBatch()) {
    // The reload would throw the unsaved changes away: the command stops.
    saveFailed();
    return false;
  }
  dataChanged_ = false;
  return true;
}

// Spans are inclusive at both ends, since QRect::bottom() is the last row of the block. Selecting
// rows 3 to 5 in two separate columns gives one span {3,5}. Overlapping but unequal spans such as
// {3,5} and {4,6} both stay, so callers that count single rows must remove repeats themselves.
QList<std::pair<int, int>> FrmBill_Query::rowBlocks() const {
  QList<std::pair<int, int>> out;
  for (const QRect &b : grid_->selectionBlocks()) {
    const std::pair<int, int> span{b.top(), b.bottom()};
    if (!out.contains(span))
      out << span;
  }
  return out;
}

// The keys are integers printed by QString::number, so they can stand in the SQL text without
// quoting. The leading blank lets the result be appended directly to a statement. The caller
// decides queryHasWhere, because this function never sees the query.
QString FrmBill_Query::itemSel(const QList<qint64> &keys, bool queryHasWhere) {
  if (keys.isEmpty())
    return {};
  QStringList parts;
  for (qint64 k : keys)
    parts << QStringLiteral("ID=") + QString::number(k);
  return (queryHasWhere ? QStringLiteral(" AND (") : QStringLiteral(" WHERE (")) +
         parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// The result has one entry per model column, hidden ones included, so it must be indexed by model
// column and not by position in a list of visible columns. A column with no field of that name in
// the record set gets 202, the same fallback the callers use. Without a model the list is empty.
QList<int> FrmBill_Query::columnTypes() const {
  QList<int> out;
  for (int c = 0; model_ && c < model_->columnCount(); ++c) {
    const int f = rs_.fieldIndex(model_->fieldOf(c));
    out << (f >= 0 ? rs_.fieldType(f).adoType() : 202);
  }
  return out;
}

// Serves the sort, filter and column-property dialogs, told apart by caption; any caption other
// than the first two opens the column properties. The filter answers with a map of conditions, the
// others with a plain true or false. A cancelled dialog returns before addTable, so the listing is
// read again only after an accepted one.
void FrmBill_Query::gridDialog(const QString &caption) {
  if (!askSaveFirst(caption))
    return;
  data::OpenRequest r;
  r.kind = data::OpenRequest::Kind::Dialog;
  r.parent = this;
  r.setsLoadCaption = true;
  // The dialogs keep their schemes under this window's mode and template.
  r.mode = modeText(mode_);
  r.name = template_;
  r.caption = windowTitle();
  QStringList columns;
  QVariantList types;
  const QList<int> codes = columnTypes();
  // The sort offers the element columns only: in bill management not ID,
  // the number and the four statuses.
  const int first = caption == QStringLiteral("排序") && mode_ == QueryMode::Manage ? 6 : 0;
  // columns and types grow together, so entry n of one belongs to entry n of the other even when
  // hidden columns are skipped. The type is looked up by the model column c: with column 1 hidden,
  // the second name sent is column 2 and its type is codes[2].
  for (int c = first; model_ && c < model_->columnCount(); ++c) {
    if (grid_->isColumnHidden(c))
      continue;
    columns << model_->fieldOf(c);
    types << codes.value(c, 202);
  }
  r.arguments = {{QStringLiteral("Columns"), columns}};
  if (caption == QStringLiteral("排序")) {
    r.window = QStringLiteral("Frm公共_排序");
  } else if (caption == QStringLiteral("过滤")) {
    r.window = QStringLiteral("Frm公共_过滤");
    r.arguments.insert(QStringLiteral("ColumnTypes"), types);
  } else {
    r.window = QStringLiteral("Frm公共_列属性");
    // Column widths are kept under mode and template even where there is no
    // template (a linked query: "多票联查 - ").
    r.arguments.insert(QStringLiteral("Key"), modeText(mode_) + QStringLiteral(" - ") + template_);
  }
  const data::OpenAnswer answer = data::Opener::instance().open(r);
  if (!answer)
    return;
  if (caption == QStringLiteral("过滤")) {
    const QVariantMap m = answer->toMap();
    if (!m.value(QStringLiteral("DialogResult")).toBool())
      return;
    // The dialog's conditions come as parts, so the window binds their values.
    QList<FilterCondition> conditions;
    for (const QVariant &v : m.value(QStringLiteral("Conditions")).toList()) {
      const QVariantMap c = v.toMap();
      conditions << FilterCondition{
          c.value(QStringLiteral("join")).toString(), c.value(QStringLiteral("column")).toString(),
          c.value(QStringLiteral("op")).toString(), c.value(QStringLiteral("value"))};
    }
    setFilter(conditions);
  } else if (!answer->toBool()) {
    return;
  }
  addTable();
}

// Gathers the picked records, the visible and hidden columns and the query's parts for the summary
// dialog, then passes an accepted answer to openSummaryWindow.
void FrmBill_Query::summaryCommand() {
  if (!askSaveFirst(QStringLiteral("票据汇总")))
    return;
  QList<qint64> keys;
  const QList<std::pair<int, int>> blocks = rowBlocks();
  const int idField = rs_.fieldIndex(QStringLiteral("ID"));
  // Keys are collected only when the selection has more than one distinct block, and each block
  // contributes the record of its top row. Blocks {2,2} and {7,7} give two keys; a single block
  // gives none, and itemSel then returns an empty text. sourceRow turns the shown row into a
  // record position, which the range check guards.
  if (blocks.size() > 1 && idField >= 0)
    for (const auto &[top, bottom] : blocks) {
      const int record = grid_->sourceRow(top);
      if (record >= 0 && record < rs_.recordCount())
        keys << rs_.value(record, idField).toLongLong();
    }
  if (CheckLimit(modeText(mode_) + QStringLiteral("_汇总")))
    return;
  // Cleared before the dialog opens, so a cancelled dialog leaves no summary from an earlier run
  // behind.
  MySum.clear();
  MySumParams.clear();
  QVariantList columns, keyList;
  const QList<int> types = columnTypes();
  for (int c = 0; model_ && c < model_->columnCount(); ++c)
    columns << QVariantMap{{QStringLiteral("name"), model_->fieldOf(c)},
                           {QStringLiteral("type"), types.value(c, 202)},
                           {QStringLiteral("hidden"), grid_->isColumnHidden(c)}};
  for (qint64 k : keys)
    keyList << k;
  // Taken once, before the dialog, and used for both the dialog's arguments and the new window.
  // The statement built from these parts therefore travels with the stamp that belongs to them.
  const std::optional<ListedParts> listed = listedParts();
  data::OpenRequest r;
  r.kind = data::OpenRequest::Kind::Dialog;
  r.window = QStringLiteral("Frm票据打印_票据汇总");
  r.caption = QStringLiteral("单票汇总");
  r.parent = this;
  r.arguments = {{QStringLiteral("CallerTemplate"), template_},
                 {QStringLiteral("Columns"), columns},
                 {QStringLiteral("BillManagement"), mode_ == QueryMode::Manage},
                 {QStringLiteral("Source"), QVariant::fromValue(parts_)},
                 {QStringLiteral("Listed"), listed ? QVariant::fromValue(listed->parts) : QVariant()},
                 {QStringLiteral("Held"),
                  listed && listed->heldParts ? QVariant::fromValue(*listed->heldParts) : QVariant()},
                 {QStringLiteral("Keys"), keyList},
                 {QStringLiteral("ItemSel"), itemSel(keys, lastSql_.sql.contains(QStringLiteral("WHERE")))}};
  const data::OpenAnswer answer = data::Opener::instance().open(r);
  // A dialog closed without an answer becomes an empty map, whose missing DialogResult reads as
  // false.
  const QVariantMap m = answer ? answer->toMap() : QVariantMap();
  if (m.value(QStringLiteral("DialogResult")).toBool())
    openSummaryWindow(m, listed);
}

// Gives nothing when the query has no table or when listed_ can no longer vouch for the records.
// The held rows and heldParts are optional extras: callers must test heldParts separately, even
// when a value is returned.
std::optional<FrmBill_Query::ListedParts> FrmBill_Query::listedParts() const {
  if (parts_.table.isEmpty())
    return std::nullopt;
  // Listed whole, the records are read again from the rows the listing holds.
  const auto listed = listed_.listed(db_, rs_, parts_.selectItems.isEmpty() ? parts_.table : QString());
  if (!listed)
    return std::nullopt;
  ListedParts out{parts_.narrowed(listed->condition), *listed_.stamp(), listed->held, std::nullopt};
  if (out.held) {
    QueryParts held;
    held.table = out.held->tableName();
    // The held table is narrowed by its own key, passed as a bound value beside the condition
    // text.
    held.conditions << SqlText{out.held->keyCondition(), {out.held->key()}};
    out.heldParts = held;
  }
  return out;
}

// Stores the answer in this window's own members first, then sends the same values to the new
// instance. Up to three forms of the summary travel together: the plain one, one over the listed
// records, and one over the held rows. Each later form is added only if the one before it is
// there.
void FrmBill_Query::openSummaryWindow(const QVariantMap &m, const std::optional<ListedParts> &listed) {
  MySum = m.value(QStringLiteral("MySum")).toString();
  MyGroup = m.value(QStringLiteral("MyGroup")).toString();
  MySumParams = m.value(QStringLiteral("MySumParams")).toList();
  data::OpenRequest w;
  w.kind = data::OpenRequest::Kind::Dialog;
  w.window = windowName();
  w.mode = modeText(QueryMode::SingleSummary);
  w.name = templateName();
  w.caption = QStringLiteral("单票汇总 - ") + templateName();
  w.setsLoadCaption = true;
  w.parent = window();
  w.arguments = {{QStringLiteral("newInstance"), true},
                 {QStringLiteral("MySum"), MySum},
                 {QStringLiteral("MyGroup"), MyGroup},
                 {QStringLiteral("MySumParams"), MySumParams}};
  // The summary over the listed records, while they stand as listed.
  if (const QString listedSum = m.value(QStringLiteral("ListedSum")).toString();
      !listedSum.isEmpty() && listed) {
    w.arguments.insert(QStringLiteral("ListedSum"), listedSum);
    w.arguments.insert(QStringLiteral("ListedSumParams"), m.value(QStringLiteral("ListedSumParams")));
    // The stamp goes along with the statement because the listed summary may stand in for MySum
    // only while the records are unchanged.
    w.arguments.insert(QStringLiteral("ListedStamp"), QVariant::fromValue(listed->stamp));
    if (const QString heldSum = m.value(QStringLiteral("HeldSum")).toString();
        !heldSum.isEmpty() && listed->held) {
      w.arguments.insert(QStringLiteral("HeldSum"), heldSum);
      w.arguments.insert(QStringLiteral("HeldSumParams"), m.value(QStringLiteral("HeldSumParams")));
      w.arguments.insert(QStringLiteral("HeldRows"), QVariant::fromValue(listed->held));
    }
  }
  data::Opener::instance().open(w);
}

// Sends every record of the working set to the print run, plus the positions of the selected ones
// and the current one. All positions are record positions in that set, never shown rows, so they
// stay right when the grid shows the rows in another order.
void FrmBill_Query::continuousPrint() {
  // A run prints bills: it needs the right to print them as well as the
  // mode's own right to run it.
  if (CheckLimit(modeText(mode_) + QStringLiteral("_连续套打")) ||
      data::CheckLimit(QStringLiteral("票据打印")))
    return;
  const QList<std::pair<int, int>> blocks = rowBlocks();
  if (recordCount() == 0)
    return;
  // The set drops rows that lie in several blocks, and the sort restores screen order, which a
  // QSet does not keep. Blocks {7,8}, {2,3} and {3,3} become 2, 3, 7, 8. Sorting happens before
  // the mapping to records, so the selection follows the order on screen and not that of the
  // record set.
  QSet<int> shown;
  for (const auto &[top, bottom] : blocks)
    for (int row = top; row <= bottom; ++row)
      shown.insert(row);
  QList<int> ordered = shown.values();
  std::sort(ordered.begin(), ordered.end());
  QVariantList selected;
  for (int row : ordered) {
    const int record = grid_->sourceRow(row);
    if (record >= 0 && record < rs_.recordCount())
      selected << record;
  }
  int current =
      grid_->currentIndex().isValid() ? grid_->sourceRow(grid_->currentIndex().row()) : rs_.position();
  // std::clamp needs an upper bound that is not below the lower one, so the return on an empty
  // listing has to come earlier. A position of -1 becomes 0.
  current = std::clamp(current, 0, rs_.recordCount() - 1);

  // The working set as the grid shows it: a value edited but not yet saved
  // prints as shown, and the picked positions are positions of these rows.
  // Handed over packed, as the run holds them: a long working set is not
  // held once more as a value object for every field.
  QStringList fields;
  for (int f = 0; f < rs_.fieldCount(); ++f)
    fields << rs_.fieldName(f);
  auto records = std::make_shared<bill::ContinuousRecords>();
  records->setFields(fields);
  QVariantList values(rs_.fieldCount());
  // Values are laid out in the same field order as the names given to setFields; changing one loop
  // means changing the other.
  for (int record = 0; record < rs_.recordCount(); ++record) {
    for (int f = 0; f < rs_.fieldCount(); ++f)
      values[f] = rs_.value(record, f);
    records->addRecord(values);
  }

  data::OpenRequest r;
  r.kind = data::OpenRequest::Kind::Template;
  r.window = QStringLiteral("Frm票据打印_连续套打");
  r.name = templateName();
  r.mode = modeText(mode_);
  r.caption = QStringLiteral("连续套打 - ") + templateName();
  r.setsLoadCaption = false;
  r.parent = window();
  // The selected positions are sent even for a single block, but preselectSelected is true only
  // from two distinct blocks on. One block of ten rows thus sends ten positions without asking for
  // them to be preselected.
  r.arguments = {{QStringLiteral("recordSql"), lastSql_.sql},
                 {QStringLiteral("recordBindings"), lastSql_.params},
                 {QStringLiteral("records"), QVariant::fromValue(records)},
                 {QStringLiteral("selectedRows"), selected},
                 {QStringLiteral("preselectSelected"), blocks.size() > 1},
                 {QStringLiteral("currentRow"), current}};
  data::Opener::instance().open(r);
}

void FrmBill_Query::pageSetup() {
  // The list's page set-up is the row the preview of this window reads.
  PreviewEngine engine;
  // Must be set before PageSet runs, as the engine carries the key of the set-up to edit in its
  // caption.
  engine.Caption = PreviewEngine::kPreviewPrefix + windowKey();
  MyPrintSet dialog;
  ReportPageSetup::PageSet(engine, dialog, db_);
}

void FrmBill_Query::registerNumbers() {
  if (data::CheckLimit(QStringLiteral("票据登记")))
    return;
  // The reload after registering would drop unsaved status changes unasked.
  if (!askSaveFirst(QStringLiteral("号码登记")))
    return;
  data::OpenRequest r;
  r.kind = data::OpenRequest::Kind::Dialog;
  r.window = QStringLiteral("Frm票据管理_票据登记");
  r.name = templateName();
  r.caption = QStringLiteral("票据登记 - ") + templateName();
  r.parent = this;
  const data::OpenAnswer answer = data::Opener::instance().open(r);
  // The list is read again only when the dialog reports success; after a cancel the grid and its
  // position stay as they are.
  if (answer && answer->toBool())
    addTable();
}

// Copies the records the current query describes into the template's batch or query table. The
// transfer receives the query's parts and not the record set, so edits still waiting in the grid
// are not part of what it is given; that is why the save question comes first.
void FrmBill_Query::transferRecords(bool toBatch) {
  const QString caption = toBatch ? QStringLiteral("数据转入套打表") : QStringLiteral("数据转入查询表");
  const QString target = (toBatch ? data::tbl::BatchPrefix : data::tbl::QueryPrefix) + templateName();
  // The records would only be copied into their own table beside themselves.
  if (QString::compare(target, tableName(), Qt::CaseInsensitive) == 0)
    return;
  if (!askSaveFirst(caption))
    return;
  if (!listsTable(mode_) || parts_.table.isEmpty())
    return;
  QStringList fields;
  // Starts at 1, so the first field of the record set is not among the fields to copy.
  for (int f = 1; f < rs_.fieldCount(); ++f)
    fields << rs_.fieldName(f);
  QString error;
  if (!RecordTransfer::run(db_, parts_, fields, target, &error)) {
    ui::error(error);
    return;
  }
  ui::info(caption + QStringLiteral("成功！"));
}

// The replace command's writes: each cell keeps its field's type.

std::optional<QVariant> FrmBill_Query::typedValue(int field, const QString &text) const {
  // Two kinds of empty result must be kept apart: an optional without a value means the text is
  // refused, while an optional holding a null QVariant means the field is to be emptied. Callers
  // test the optional, not the variant.
  switch (rs_.fieldKind(field)) {
  case db::ColumnKind::Number: {
    if (text.trimmed().isEmpty())
      return QVariant();
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    return ok ? std::optional<QVariant>(d) : std::nullopt;
  }
  case db::ColumnKind::Date: {
    if (text.trimmed().isEmpty())
      return QVariant();
    // Parsing only checks the date; the trimmed text itself is what gets stored. "2024-02-30" is
    // refused because no such day exists.
    const QDate d = QDate::fromString(text.trimmed(), Qt::ISODate);
    return d.isValid() ? std::optional<QVariant>(text.trimmed()) : std::nullopt;
  }
  case db::ColumnKind::YesNo: {
    // An empty text means false here, unlike numbers and dates, where it clears the field.
    const QString t = text.trimmed().toLower();
    if (t == QStringLiteral("1") || t == QStringLiteral("true") || t == QStringLiteral("-1"))
      return QVariant(true);
    if (t == QStringLiteral("0") || t == QStringLiteral("false") || t.isEmpty())
      return QVariant(false);
    return std::nullopt;
  }
  case db::ColumnKind::Binary:
    return std::nullopt;
  default:
    return QVariant(text);
  }
}

// Works in two passes: the first plans all writes and checks their types, the second carries them
// out. One refused text therefore leaves all records untouched and returns 0. The writes go to the
// record set only and wait there for SaveBatch.
int FrmBill_Query::replaceCells(const QString &find, bool exact, const QString &replacement,
                                const QString &wholeColumn) {
  if (!model_)
    return 0;
  model_->clearForeColors();
  struct Write {
    int row, column, field;
    QVariant value;
  };
  QList<Write> writes;
  QString refused;
  const auto plan = [&](int r, int c, const QString &text) {
    const int f = rs_.fieldIndex(model_->fieldOf(c));
    // Columns without a field, read-only fields and the ID are passed over silently, and do not
    // stop the replacement as an unsuitable text does. Overwriting ID would break the link between
    // a row and its stored record.
    if (f < 0 || !rs_.isUpdatable(f) ||
        rs_.fieldName(f).compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0)
      return;
    // The field keeps its type: a text it cannot hold is refused, never stored.
    const auto v = typedValue(f, text);
    if (!v) {
      // Only the first refused text is kept for the warning.
      if (refused.isEmpty())
        refused = QStringLiteral("\"") + text + QStringLiteral("\"不能写入") + model_->fieldOf(c) +
                  QStringLiteral("，替换未执行！");
      return;
    }
    writes.push_back({r, c, f, *v});
  };
  const int target = wholeColumn.isEmpty() ? -1 : model_->columnOf(wholeColumn);
  for (int r = 0; r < model_->rowCount(); ++r)
    for (int c = 0; c < model_->columnCount(); ++c) {
      if (grid_->isColumnHidden(c))
        continue;
      if (target >= 0) {
        if (c == target)
          plan(r, c, replacement);
        continue;
      }
      const QString text = model_->cellText(r, c);
      // An exact search compares the whole cell, so an empty search text finds empty cells. A
      // partial search must exclude it, since every text contains the empty string. Partial
      // matches replace each occurrence: with "12" to "9", the cell "1212" becomes "99". Both
      // comparisons are case-sensitive.
      if (exact ? text == find : (!find.isEmpty() && text.contains(find)))
        plan(r, c, exact ? replacement : QString(text).replace(find, replacement));
    }
  if (!refused.isEmpty()) {
    ui::warn(refused);
    return 0;
  }
  for (const Write &w : writes) {
    // The model row serves directly as the record position here; only setActiveCell below needs it
    // translated to a shown row.
    rs_.setValue(w.row, w.field, w.value);
    model_->setCellForeColor(w.row, w.column, QColor(255, 0, 0));
    model_->rowChanged(w.row);
  }
  if (!writes.isEmpty()) {
    grid_->setActiveCell(grid_->shownRow(writes.last().row), writes.last().column);
    // Makes askSaveFirst offer to save before the next command that reloads.
    dataChanged_ = true;
  }
  return int(writes.size());
}

} // namespace tq::query
