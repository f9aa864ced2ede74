// The work the query window commands on its records: bill statuses, saving,
// the template formula, row operations, rights, export, the printed list,
// find and replace, import and pasting rows.
#include "query/frm_bill_query.h"

#include "data/check_limit.h"
#include "data/find_replace_request.h"
#include "data/import_outcome.h"
#include "data/names.h"
#include "data/opener.h"
#include "data/session.h"
#include "data/template_stamp.h"
#include "platform/controls/command_bars.h"
#include "platform/controls/sheet_cell_delegate.h"
#include "platform/controls/sheet_view.h"
#include "platform/db/database.h"
#include "platform/ui/settings.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/win_color.h"
#include "platform/ui/window_routines.h"
#include "platform/vbscript/engine.h"
#include "platform/vbscript/script_literal.h"
#include "platform/workbook/export_table.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/workbook_writer.h"
#include "print/preview/current_printer.h"
#include "print/preview/preview_engine.h"
#include "print/preview/report_page_setup.h"
#include "print/preview/report_preview.h"
#include "query/bill_status.h"
#include "query/grid_layout.h"
#include "query/query_command_bars.h"
#include "query/query_grid_model.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>
#include <vector>

namespace tq::query {

namespace {
constexpr int kTwips = 15;

// What the grid shows in a cell ("1,234,000.50", "√" for a tick), not the
// stored value; a number without a format in full, as on the screen.
QString shownCellText(const SheetView &grid, int row, int column) {
  const SheetColumnStyle *style = grid.columnStyle(column);
  const QModelIndex index = grid.model()->index(grid.shownRow(row), column);
  if (style && style->kind == SheetCellKind::Check) {
    QString text = index.data(Qt::DisplayRole).toString();
    text.replace(QLatin1Char('1'), QStringLiteral("√"));
    text.remove(QLatin1Char('0'));
    return text;
  }
  // The text the grid draws for the cell, by the grid's own delegate.
  if (const auto *cells = qobject_cast<const SheetCellDelegate *>(grid.itemDelegate()))
    return cells->shownText(index);
  return style ? sheetCellText(*style, index.data(Qt::EditRole))
               : sheetPlainText(index.data(Qt::DisplayRole));
}
} // namespace

void FrmBill_Query::statusCommand(const QString &caption) {
  if (data::CheckLimit(BillStatus::rightOf(caption)))
    return;
  if (recordCount() == 0 || rs_.bof() || rs_.eof())
    return;
  const int row = rs_.position();
  QStringList texts = statusTexts(row + 1);
  // The enabling keeps a bill on its path; the command checks it again so
  // that no other way in can skip a step.
  if (!BillStatus::apply(caption, texts))
    return;
  // A status that does not hold is the empty text, never Null.
  const QString none(0, QChar());
  for (int i = 0; i < 4; ++i) {
    const int field = rs_.fieldIndex(BillStatus::fields().at(i));
    if (field >= 0)
      rs_.setValue(row, field, texts.at(i).isEmpty() ? none : texts.at(i));
  }
  model_->rowChanged(row);
  addressedRow_ = row + 1;
  ShowBillStatus();
  dataChanged_ = true;
}

bool FrmBill_Query::SaveBatch() {
  if (!rs_.isOpen())
    return true;
  // One transaction; a row another user changed meanwhile fails the whole
  // save and keeps every pending change, rather than overwriting theirs.
  return rs_.updateBatch();
}

void FrmBill_Query::saveFailed() {
  QStringList gone;
  if (rs_.isOpen() && !rs_.baseTable().isEmpty()) {
    QStringList written;
    for (int f = 0; f < rs_.fieldCount(); ++f)
      if (rs_.isUpdatable(f))
        written << rs_.fieldName(f);
    gone = data::goneNames(written, QueryBuilder::tableColumns(db_, rs_.baseTable()));
  }
  // Saving again would fail the same way: reading the rows again is the way
  // on, and it should not cost the edits that are not in the way.
  QString reason;
  if (!gone.isEmpty())
    reason = QStringLiteral("模板已被其他用户修改，列%1已不存在。").arg(data::listedNames(gone));
  else if (rs_.conflictCount() > 0)
    reason = rs_.lastError();
  if (reason.isEmpty()) {
    ui::error(QStringLiteral("保存失败：") + rs_.lastError());
    return;
  }
  if (UiService::instance().messageBox(QStringLiteral("保存失败：") + reason +
                                           QStringLiteral("\n是否重新读取数据？其他未保存的修改将保留。"),
                                       MsgButtons::YesNo, MsgIcon::Exclamation) == MsgAnswer::Yes)
    reloadKeepingEdits();
}

bool FrmBill_Query::reloadKeepingEdits() {
  const int id = rs_.fieldIndex(data::col::ID);
  if (id < 0)
    return false;
  struct Cell {
    QString field;
    QVariant value;
    QVariant original; // as read before the edit
  };
  struct Edit {
    QVariant key; // invalid for an added row
    QList<Cell> cells;
  };
  QList<Edit> edits;
  for (int r = 0; r < rs_.recordCount(); ++r) {
    if (rs_.rowState(r) == db::Recordset::RowState::Unchanged)
      continue;
    const bool added = rs_.rowState(r) == db::Recordset::RowState::Added;
    Edit e{added ? QVariant() : rs_.originalValue(r, id), {}};
    for (int f = 0; f < rs_.fieldCount(); ++f)
      if (f != id && rs_.isUpdatable(f) &&
          (added ? !rs_.value(r, f).isNull() : rs_.value(r, f) != rs_.originalValue(r, f)))
        e.cells << Cell{rs_.fieldName(f), rs_.value(r, f), rs_.originalValue(r, f)};
    edits << e;
  }
  const QVariantList deleted = rs_.deletedValues(id);
  rs_.cancelBatch();
  addTable();
  if (!rs_.isOpen())
    return false;
  auto rowOf = [this, id](const QVariant &key) {
    for (int r = 0; r < rs_.recordCount(); ++r)
      if (rs_.value(r, id) == key)
        return r;
    return -1;
  };
  bool pending = false;
  for (const Edit &e : edits) {
    const int row = e.key.isValid() ? rowOf(e.key) : rs_.addRow();
    if (row < 0)
      continue; // deleted meanwhile
    for (const Cell &c : e.cells) {
      const int f = rs_.fieldIndex(c.field);
      // A cell someone else changed meanwhile shows their value now.
      if (f < 0 || (e.key.isValid() && rs_.value(row, f) != c.original))
        continue;
      pending |= rs_.setValue(row, f, c.value);
    }
  }
  for (const QVariant &key : deleted)
    if (const int row = rowOf(key); row >= 0) {
      rs_.deleteRow(row);
      pending = true;
    }
  if (model_)
    model_->refresh();
  dataChanged_ = pending || rs_.hasPendingChanges();
  return true;
}

namespace {

// A record value as a VBScript expression of its field's type; nullopt for
// the types the formula does not see.
std::optional<QString> scriptValue(db::ColumnKind kind, const QVariant &v) {
  switch (kind) {
  case db::ColumnKind::Number: {
    bool ok = false;
    const double d = v.isNull() ? 0 : v.toDouble(&ok);
    return ok ? QLocale::c().toString(d, 'g', 15) : QStringLiteral("Null");
  }
  case db::ColumnKind::Date: {
    QDateTime t = v.toDateTime();
    if (!t.isValid())
      t = QDateTime(QDate::fromString(v.toString(), Qt::ISODate), QTime(0, 0));
    if (v.isNull() || !t.isValid())
      return QStringLiteral("Null");
    return QStringLiteral("CDate(") +
           vbscript::stringLiteral(t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) + QLatin1Char(')');
  }
  case db::ColumnKind::Text:
  case db::ColumnKind::LongText:
    return v.isNull() ? QStringLiteral("Null") : vbscript::stringLiteral(v.toString());
  default:
    return std::nullopt;
  }
}

} // namespace

void FrmBill_Query::RunTemplateFormula(int row) {
  if (!model_ || row < 1 || row > rs_.recordCount())
    return;
  QString user = data::Session::current().userName();
  user.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  QString formula = formulaStr_;
  formula.replace(QStringLiteral("&[操作员]"), user);
  // Values enter as literals built from the record, never as pasted text,
  // so a quote or line break in the data cannot add a statement.
  QString code;
  int lines = 0;
  for (int c = 1; c < model_->columnCount(); ++c) {
    const int f = rs_.fieldIndex(model_->fieldOf(c));
    if (f < 0)
      continue;
    const auto literal = scriptValue(rs_.fieldKind(f), rs_.value(row - 1, f));
    if (!literal)
      continue;
    code += QLatin1Char('[') + rs_.fieldName(f) + QStringLiteral("]=") + *literal + QLatin1Char('\n');
    ++lines;
  }
  if (!script_)
    script_ = std::make_unique<vbscript::Engine>();
  const auto fail = [&] {
    const vbscript::ScriptError &e = script_->error();
    ui::warn(vbscript::formulaErrorText(e.line - lines, e.description));
  };
  if (!script_->addCode(code + formula)) {
    fail();
    return;
  }
  inFormula_ = true;
  for (int c = 1; c < model_->columnCount(); ++c) {
    if (grid_->isColumnHidden(c))
      continue;
    const int f = rs_.fieldIndex(model_->fieldOf(c));
    if (f < 0 || rs_.fieldKind(f) == db::ColumnKind::Binary)
      continue;
    vbscript::Value v;
    if (!script_->eval(QLatin1Char('[') + rs_.fieldName(f) + QLatin1Char(']'), &v)) {
      inFormula_ = false;
      model_->rowChanged(row - 1);
      fail();
      return;
    }
    QVariant result = v.isNull() ? QVariant() : v.toVariant();
    // Dates go back in the text form the record tables keep.
    if (rs_.fieldKind(f) == db::ColumnKind::Date && result.typeId() == QMetaType::QDateTime) {
      const QDateTime t = result.toDateTime();
      result = t.time() == QTime(0, 0) ? t.toString(QStringLiteral("yyyy-MM-dd"))
                                       : t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // Computed columns are locked against typing, not against the formula;
    // an unchanged value is left alone.
    const QVariant before = rs_.value(row - 1, f);
    if (before.isNull() != result.isNull() || before.toString() != result.toString())
      rs_.setValue(row - 1, f, result);
  }
  inFormula_ = false;
  model_->rowChanged(row - 1);
  dataChanged_ = true;
}

void FrmBill_Query::SetRowHeight() {
  const int current = int(std::lround(grid_->rowHeightTwips(0) > 0
                                          ? grid_->rowHeightTwips(0)
                                          : grid_->verticalHeader()->defaultSectionSize() * kTwips)) /
                      kTwips;
  const auto answer =
      UiService::instance().inputBox(QStringLiteral("行高："), QString(), QString::number(current));
  if (!answer)
    return;
  bool ok = false;
  const double h = answer->trimmed().toDouble(&ok);
  // Heights the grid cannot show are refused like a non-number.
  if (!ok || h <= 0 || h > 1000)
    return;
  grid_->setDefaultRowHeightTwips(int(std::lround(h * kTwips)));
  db_.exec(QStringLiteral("UPDATE 票据模板表 SET 行高=? WHERE 票据模板名称=?"), {h, templateName()});
}

void FrmBill_Query::DeleteSelectedRows() {
  if (!model_)
    return;
  // Blocks may overlap and span most of a large listing: each shown row is
  // taken once, and the records go in one pass.
  QList<int> rows;
  const int shown = grid_->shownRowCount();
  std::vector<bool> taken(size_t(std::max(shown, 0)));
  for (const QRect &b : grid_->selectionBlocks())
    for (int r = std::max(b.top(), 0); r <= b.bottom() && r < shown; ++r)
      if (!taken[size_t(r)]) {
        taken[size_t(r)] = true;
        rows << grid_->sourceRow(r);
      }
  if (rows.isEmpty())
    rows = grid_->selectedSourceRows();
  if (rows.isEmpty() || rs_.recordCount() == 0)
    return;
  model_->deleteRecords(rows);
  dataChanged_ = true;
}

void FrmBill_Query::AddBlankRow() {
  if (!model_ || model_->columnCount() == 0 || rs_.fieldCount() < 2)
    return;
  const int r = rs_.addRow();
  rs_.setValue(r, 1, QVariant());
  initGridColumns();
  // The new row is the last one, often below the rows in view: make it the
  // grid's current row and bring it into view, so the user sees what was
  // added. A frozen column does not scroll, so the first shown column after
  // the frozen ones is taken where there is one, and one the user may type
  // into before one he may not.
  const int row = grid_->shownRow(r);
  const auto rank = [&](int c) {
    if (grid_->isColumnHidden(c))
      return 0;
    const bool editable = grid_->model()->index(row, c).flags().testFlag(Qt::ItemIsEditable);
    return 1 + (editable ? 2 : 0) + (c >= grid_->frozenColumns() ? 1 : 0);
  };
  int column = 0;
  for (int c = 1; c < model_->columnCount(); ++c)
    if (rank(c) > rank(column))
      column = c;
  const QModelIndex added = grid_->model()->index(row, column);
  grid_->setCurrentIndex(added);
  static_cast<QAbstractItemView *>(grid_)->scrollTo(added);
  // What the clerk types next goes into the new row, as in the data tables.
  grid_->setFocus(Qt::OtherFocusReason);
  rs_.setPosition(r);
  dataChanged_ = true;
}

void FrmBill_Query::SetFrozenCols() {
  const QVariant stored =
      db_.scalar(QStringLiteral("SELECT 冻结列 FROM 票据模板表 WHERE 票据模板名称=?"), {templateName()});
  const auto answer =
      UiService::instance().inputBox(QStringLiteral("冻结列："), QString(), stored.toString());
  if (!answer)
    return;
  bool ok = false;
  const int n = answer->trimmed().toInt(&ok);
  if (!ok || n < 0)
    return;
  grid_->setFrozenColumns(n + (mode_ == QueryMode::Manage ? 6 : 1));
  db_.exec(QStringLiteral("UPDATE 票据模板表 SET 冻结列=? WHERE 票据模板名称=?"), {n, templateName()});
}

QString FrmBill_Query::rightShown(const QString &right) {
  QString r = right;
  r.replace(QStringLiteral("票据管理"), QStringLiteral("票据查询"));
  r.replace(QStringLiteral("多票联查_导出"), QStringLiteral("多票联查"));
  return r;
}

QString FrmBill_Query::rightColumn(const QString &right) {
  QString r = rightShown(right);
  r.replace(QStringLiteral("单票汇总_导出"), QStringLiteral("票据查询_汇总"));
  return r;
}

bool FrmBill_Query::CheckLimit(const QString &right) const {
  // Names that map to no right column are refused by the check itself.
  return data::CheckLimit(rightColumn(right), rightShown(right));
}

void FrmBill_Query::ExportToExcel() {
  if (!model_)
    return;
  workbook::ExportTable table;
  table.setHeaderRows(1);
  int k = 0;
  for (int c = 0; c < model_->columnCount(); ++c) {
    if (grid_->isColumnHidden(c))
      continue;
    table.setText(0, k, model_->fieldOf(c));
    // The cells as the list shows and prints them.
    for (int r = 0; r < model_->rowCount(); ++r)
      table.setText(r + 1, k, shownCellText(*grid_, r, c));
    table.setColumnWidth(k, grid_->columnWidthTwips(c) / 126);
    ++k;
  }
  // A list a workbook cannot hold is refused before a file is asked for.
  workbook::Workbook book;
  if (const workbook::Error e = table.toWorkbook(book)) {
    ui::error(QStringLiteral("导出失败：") + e.message);
    return;
  }
  const QString path = UiService::instance().saveFilePath(
      QStringLiteral("保存"), QStringLiteral("Excel 97-2003 file (*.xls)|*.xls"), fileNameFor(windowTitle()));
  if (path.isEmpty())
    return;
  const workbook::Error e = workbook::WorkbookWriter::write(book, path);
  if (e.code != workbook::Error::Code::None) {
    ui::error(QStringLiteral("导出\"") + path + QStringLiteral("\"失败：") + e.message);
    return;
  }
  ui::info(QStringLiteral("导出\"") + path + QStringLiteral("\"成功！"));
}

void FrmBill_Query::DrawGrid(bool NowPrint) {
  if (!model_ || model_->rowCount() == 0) {
    ui::info(QStringLiteral("没发现可打印的内容！"));
    return;
  }
  const int first = model_->columnCount() > 0 && grid_->isColumnHidden(0) ? 1 : 0;
  PreviewEngine &engine = PreviewEngine::instance();
  engine.Caption = PreviewEngine::kPreviewPrefix + windowKey();
  const int rows = model_->rowCount();
  const int rowHeight = grid_->rowHeightTwips(0);
  engine.BeginReport(windowTitle(), rows, float(rowHeight), QString());
  engine.GridHeaderStr = windowTitle();
  for (int c = first; c < model_->columnCount(); ++c) {
    engine.DrawColHeader(model_->fieldOf(c), float(grid_->columnWidthTwips(c)), 0);
    const SheetColumnStyle *style = grid_->columnStyle(c);
    int align = 0;
    if (style && style->kind == SheetCellKind::Number)
      align = 1;
    if (style && (style->alignment & Qt::AlignHCenter))
      align = 2;
    else if (style && (style->alignment & Qt::AlignRight))
      align = 1;
    for (int r = 0; r < rows; ++r)
      engine.DrawCell(shownCellText(*grid_, r, c), r, c - first, align, 0);
  }
  ReportPageSetup::PrintSet(engine, CurrentPrinter::instance(), db_);
  showReportPreview(engine, NowPrint, this);
}

QStringList FrmBill_Query::shownFields() const {
  QStringList fields;
  for (int c = 0; model_ && c < model_->columnCount(); ++c)
    if (!grid_->isColumnHidden(c))
      fields << model_->fieldOf(c);
  return fields;
}

void FrmBill_Query::searchDialog(bool replace) {
  // The marks of an earlier search go even when the dialog is cancelled.
  if (model_)
    model_->clearForeColors();
  const std::optional<data::FindReplaceAnswer> a =
      data::askFindReplace(this, replace, replace ? shownFields() : QStringList());
  if (!a || !model_)
    return;
  if (!replace)
    findCells(a->findText, a->exact);
  else
    replaceCells(a->findText, a->exact, a->replaceText, a->wholeColumn ? a->column : QString());
}

void FrmBill_Query::ImportData() {
  if (!model_ || rs_.fieldCount() < 2)
    return;
  const QStringList columns = shownFields();
  data::OpenRequest r;
  r.kind = data::OpenRequest::Kind::Dialog;
  r.window = QStringLiteral("Frm公共_导入");
  r.mode = QStringLiteral("票据查询");
  r.parent = this;
  r.arguments = {{QStringLiteral("ActForm"), QStringLiteral("票据查询")},
                 {QStringLiteral("Columns"), columns},
                 {QStringLiteral("Recordset"), QVariant::fromValue(reinterpret_cast<quintptr>(&rs_))}};
  grid_->hide();
  const data::OpenAnswer answer = data::Opener::instance().open(r);
  const QVariantMap m = answer ? answer->toMap() : QVariantMap();
  if (m.value(QStringLiteral("ResultDlg"), answer ? answer->toBool() : false).toBool()) {
    dataChanged_ = true;
    data::tellImported(m.value(QStringLiteral("Taken"), 1).toInt(), m.value(QStringLiteral("Refused")).toInt());
  }
  model_->refresh();
  initGridColumns();
  grid_->show();
}

bool FrmBill_Query::cellMatches(const QString &cell, const QString &text, bool exact) {
  return exact ? cell == text : cell.contains(text, Qt::CaseSensitive);
}

int FrmBill_Query::findCells(const QString &text, bool exact) {
  if (!model_)
    return 0;
  model_->clearForeColors();
  int found = 0;
  for (int r = 0; r < model_->rowCount(); ++r)
    for (int c = 0; c < model_->columnCount(); ++c) {
      if (grid_->isColumnHidden(c) || !cellMatches(model_->cellText(r, c), text, exact))
        continue;
      model_->setCellForeColor(r, c, QColor(255, 0, 0));
      grid_->setActiveCell(grid_->shownRow(r), c);
      ++found;
    }
  return found;
}

void FrmBill_Query::pasteRows(int target) {
  if (!model_ || copiedRows_.isEmpty() || target < 1)
    return;
  for (int k = 0; k < copiedRows_.size(); ++k) {
    int r = target - 1 + k;
    if (r >= rs_.recordCount()) {
      r = rs_.addRow();
      rs_.setValue(r, 1, QVariant());
    }
    const QVariantList &values = copiedRows_.at(k);
    // The key column is never copied.
    for (int c = 1; c < model_->columnCount() && c < values.size(); ++c) {
      const int f = rs_.fieldIndex(model_->fieldOf(c));
      if (f >= 0 && rs_.isUpdatable(f))
        rs_.setValue(r, f, values.at(c));
    }
  }
  model_->refresh();
  dataChanged_ = true;
}

} // namespace tq::query
