/*
 * Puts a grid over the rows of a JournalEntry and lays one of three shared editors, text, list or
 * date, over the current cell. A move to another cell first writes the typed text back through
 * finishCellEdit() and then places the next editor with showEditor(). List and date changes go to
 * the entry at once, while typed text waits for finishCellEdit(), so commands that need it call
 * that first. Menu and toolbar both end in dispatch(), and commands that change the rows finish
 * with reloadGrid(). editRow_ and editColumn_ name the cell being edited, with -1 as the row when
 * there is none.
 */
#include "cashier/frm_cashier_journal_entry.h"

#include "cashier/journal_grid_model.h"
#include "cashier/whole_amounts.h"
#include "data/opener.h"
#include "elements/amount_date/date_text.h"
#include "elements/amount_date/s_date_box.h"
#include "elements/text/combo_box.h"
#include "elements/text/stextbox.h"
#include "platform/controls/command_bars.h"
#include "platform/controls/sheet_view.h"
#include "platform/ui/command_icons.h"
#include "print/preview/current_printer.h"
#include "print/preview/my_print_set.h"
#include "print/preview/preview_engine.h"
#include "print/preview/report_preview.h"

#include "platform/ui/window_routines.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolBar>

#include <algorithm>

namespace tq::cashier {

namespace {

// Twips are twentieths of a point: 600 make 30 points, or 40 pixels at 96 dpi, and 450 make 30
// pixels.
constexpr int kHeaderTwips = 600;
constexpr int kRowTwips = 450;

struct Command {
  int id;
  const char16_t *caption;
  QStyle::StandardPixmap fallback; // where the program folder has no picture
};
// The captions are keys: buildCommandBars() looks the items up by them and dispatch() compares
// against them, so a changed caption must change in all three places. openFor() switches commands
// by number instead.
const Command kCommands[] = {
    {101, u"打印", QStyle::SP_FileIcon},
    {102, u"预览", QStyle::SP_FileDialogContentsView},
    {103, u"页面设置", QStyle::SP_FileDialogDetailedView},
    {104, u"页面", QStyle::SP_FileDialogDetailedView},
    {105, u"导入", QStyle::SP_ArrowDown},
    {106, u"导出", QStyle::SP_ArrowUp},
    {107, u"退出", QStyle::SP_DialogCloseButton},
    {201, u"保存", QStyle::SP_DialogSaveButton},
    {202, u"取消", QStyle::SP_DialogCancelButton},
    {203, u"新增", QStyle::SP_FileDialogNewFolder},
    {204, u"删除", QStyle::SP_TrashIcon},
};

} // namespace

FrmCashier_JournalEntry::FrmCashier_JournalEntry(db::Database &db, QWidget *parent)
    : QMainWindow(parent), entry_(db) {
  // Closing only hides the window, so the same object can be filled again with openFor().
  setAttribute(Qt::WA_DeleteOnClose, false);
  SetFormIcon(this);
  backPic_ = new QWidget(this);
  setCentralWidget(backPic_);
  grid_ = new SheetView(backPic_);
  model_ = new JournalGridModel(entry_, this);
  grid_->setSourceModel(model_);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->hide();
  text_ = new STextBox(backPic_);
  combo_ = new SComboBox(backPic_);
  date_ = new SDateBox(backPic_);
  date_->setDateStyle(datetext::kCustomStyle);
  date_->setFormatStr(QStringLiteral("yyyy-MM-dd"));
  date_->setLabelWidth(0); // no gap between the characters of the custom form
  for (Element *e :
       {static_cast<Element *>(text_), static_cast<Element *>(combo_), static_cast<Element *>(date_)}) {
    e->setStatus(1);
    e->setElementFont(grid_->font());
    e->setBackStyle(1);
    e->setBackColor(0xFFFFFF);
  }
  hideEditors();
  buildCommandBars();
  resize(900, 520);

  connect(grid_, &QAbstractItemView::pressed, this,
          [this](const QModelIndex &index) { pressedInColumn(index.column()); });
  // The order matters: finishCellEdit() still needs editRow_, editColumn_ and the text box of the
  // old cell, and showEditor() resets them all.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &current, const QModelIndex &) {
            finishCellEdit(); // the cell being left
            // The view reports the press only after the move: a click from
            // 序号 into a cell must leave whole rows before the cell's editor
            // is chosen.
            if (current.isValid() && (QApplication::mouseButtons() & Qt::LeftButton))
              pressedInColumn(current.column());
            // current.row() is the row as shown; the entry and the editors work with the source
            // row, hence the conversion.
            if (current.isValid())
              showEditor(grid_->sourceRow(current.row()), current.column());
          });
  connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int) {
    // Widths set by reloadGrid() and showAmountsWhole() arrive here as well. Without the flag they
    // would be stored in the entry as if the user had dragged the column.
    if (settingWidths_)
      return;
    finishCellEdit();
    entry_.setColumnWidth(column, grid_->columnWidthTwips(column));
  });
  // The date editor takes Left and Right for the day; Up and Down move to
  // the row above or below, as they do in the grid, however the editor got
  // the focus (a click into it too).
  date_->surface()->installEventFilter(this);
  // Each change is written straight to the entry, so a date has nothing left to finish when the
  // cell is left. A negative editRow_ means showEditor() is just loading a value, which is no
  // edit.
  connect(date_, &SDateBox::Change, this, [this] {
    if (editRow_ < 0)
      return;
    entry_.dateEdited(editRow_, editColumn_, date_->Value());
    model_->cellChanged(editRow_, editColumn_);
  });
  connect(combo_, &SComboBox::SelectedIndexChanged, this, [this] {
    if (editRow_ < 0 || !combo_->isVisible())
      return;
    entry_.itemChosen(editRow_, editColumn_, combo_->Value());
    model_->cellChanged(editRow_, editColumn_);
  });
}

FrmCashier_JournalEntry::~FrmCashier_JournalEntry() = default;

void FrmCashier_JournalEntry::buildCommandBars() {
  bars_ = new CommandBars(this);
  QHash<QString, CommandItem> items;
  for (const Command &c : kCommands) {
    const QString caption = QString::fromUtf16(c.caption);
    // The program's own pictures, as every other window shows them, never
    // the desktop theme's.
    const QIcon icon = commandIcon(caption);
    items.insert(caption,
                 CommandItem(c.id, caption, icon.isNull() ? style()->standardIcon(c.fallback) : icon));
  }
  // A caption that is not in the table gives a default-constructed item instead of an error, so
  // the spelling here has to match kCommands exactly.
  auto item = [&items](const char16_t *caption, bool group = false) {
    CommandItem i = items.value(QString::fromUtf16(caption));
    if (group)
      i.group();
    return i;
  };
  bars_->addMenu(CommandItem(1, QStringLiteral("文件(&F)"), QIcon(),
                             {item(u"打印"), item(u"预览"), item(u"页面设置", true), item(u"导入", true),
                              item(u"导出"), item(u"退出", true)}));
  bars_->addMenu(CommandItem(2, QStringLiteral("操作(&O)"), QIcon(),
                             {item(u"保存"), item(u"取消"), item(u"新增", true), item(u"删除")}));
  setMenuBar(bars_->menuBar());
  QToolBar *bar = bars_->addToolBar(QStringLiteral("系统"),
                                    {item(u"保存"), item(u"取消"), item(u"新增", true), item(u"删除"),
                                     item(u"打印", true), item(u"预览"), item(u"页面"), item(u"导入", true),
                                     item(u"导出"), item(u"退出", true)},
                                    true);
  bar->setIconSize(QSize(32, 32));
  bar->setMovable(false);
  // Takes away the user's means of hiding the toolbar through the main window's context menu.
  bar->toggleViewAction()->setEnabled(false);
  for (QAction *a : bar->actions())
    if (QWidget *w = bar->widgetForAction(a); w && !a->isSeparator())
      w->setFixedSize(68, 56);
  addToolBar(Qt::TopToolBarArea, bar);
  connect(bars_, &CommandBars::Execute, this, [this](int, const QString &caption) { dispatch(caption); });
}

void FrmCashier_JournalEntry::openFor(const QString &id, const QString &book, const QString &myAcc,
                                      const QString &userName) {
  entry_.ID = id;
  entry_.caption = book;
  entry_.MyAcc = myAcc;
  entry_.userName = userName;
  setWindowTitle(book);
  entry_.load();
  // Adding, deleting and importing are switched off for a single-row entry. dispatch() tests the
  // same condition again, because it can be called without the menu or toolbar.
  for (int idNo : {203, 204, 105})
    bars_->setEnabled(idNo, !entry_.singleRow());
  reloadGrid();
}

// Shows the entry's rows and column widths afresh. Hiding the editors also turns a later
// finishCellEdit() into a no-op, so old text cannot land in a reloaded row; callers that want to
// keep the text must finish the edit beforehand.
void FrmCashier_JournalEntry::reloadGrid() {
  hideEditors();
  model_->reload();
  settingWidths_ = true;
  for (int c = 0; c < entry_.gridColumns().size(); ++c)
    grid_->setColumnWidthTwips(c, int(entry_.gridColumns().at(c).widthTwips));
  settingWidths_ = false;
  // Comes after the stored widths, which would otherwise undo the widening. It also clears
  // settingWidths_ at its end, so it must not be called inside the loop above.
  showAmountsWhole();
  grid_->setHeaderHeightTwips(kHeaderTwips);
  grid_->setDefaultRowHeightTwips(kRowTwips);
}

// The result tells whether the caption is a known command, not whether the command succeeded: 新增
// on a single-row entry does nothing and still returns true.
bool FrmCashier_JournalEntry::dispatch(const QString &caption) {
  if (caption == QStringLiteral("打印") || caption == QStringLiteral("预览")) {
    DrawGrid(caption == QStringLiteral("打印"));
  } else if (caption == QStringLiteral("页面设置") || caption == QStringLiteral("页面")) {
    MyPrintSet dialog;
    entry_.pageSetup(dialog);
  } else if (caption == QStringLiteral("导入")) {
    if (!entry_.singleRow())
      importData();
  } else if (caption == QStringLiteral("导出")) {
    finishCellEdit();
    entry_.exportToExcel();
  } else if (caption == QStringLiteral("退出")) {
    close();
  } else if (caption == QStringLiteral("保存")) {
    finishCellEdit();
    entry_.saveCommand();
    reloadGrid();
  } else if (caption == QStringLiteral("取消")) {
    // There is no finishCellEdit() here: text still in the box is not handed to the entry, and
    // when cancel() returns true the reload hides the box and drops it.
    if (entry_.cancel())
      reloadGrid();
  } else if (caption == QStringLiteral("新增")) {
    if (entry_.singleRow())
      return true;
    finishCellEdit();
    entry_.addRow();
    reloadGrid();
  } else if (caption == QStringLiteral("删除")) {
    if (entry_.singleRow())
      return true;
    QList<int> rows = grid_->selectedSourceRows();
    if (rows.isEmpty() && grid_->currentIndex().isValid())
      rows << grid_->sourceRow(grid_->currentIndex().row());
    if (rows.isEmpty())
      return true;
    // The entry takes a first and a last row counted from 1. Selected source rows 4, 2 and 3 are
    // sorted to 2, 3, 4 and become removeRows(3, 5).
    std::sort(rows.begin(), rows.end());
    entry_.removeRows(rows.first() + 1, rows.last() + 1);
    reloadGrid();
  } else {
    return false;
  }
  return true;
}

// A mouse click can come through here twice, from the current-cell change and from the press
// signal; the second call finds the mode already set and returns. Whole-row mode allows a
// contiguous block, which is what 删除 works on.
void FrmCashier_JournalEntry::pressedInColumn(int column) {
  const bool rows = entry_.gridColumns().value(column).name == QStringLiteral("序号");
  if (rows == wholeRows_)
    return;
  wholeRows_ = rows;
  grid_->setSelectionBehavior(rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  grid_->setSelectionMode(rows ? QAbstractItemView::ContiguousSelection : QAbstractItemView::SingleSelection);
}

// The press is emitted first so that wholeRows_ is right before the move calls showEditor(). No
// mouse button is down here, so the current-cell handler would not set it.
void FrmCashier_JournalEntry::clickCell(int row, int column) {
  const QModelIndex index = grid_->model()->index(row, column);
  emit grid_->pressed(index);
  grid_->setCurrentIndex(index);
}

// isVisibleTo() asks whether the editor is shown within its parent, so the answer holds even while
// the window itself is hidden.
QWidget *FrmCashier_JournalEntry::visibleEditor() const {
  for (QWidget *w :
       {static_cast<QWidget *>(text_), static_cast<QWidget *>(combo_), static_cast<QWidget *>(date_)})
    if (w->isVisibleTo(backPic_))
      return w;
  return nullptr;
}

void FrmCashier_JournalEntry::hideEditors() {
  text_->hide();
  combo_->hide();
  date_->hide();
}

bool FrmCashier_JournalEntry::eventFilter(QObject *watched, QEvent *event) {
  if (watched == date_->surface() && event->type() == QEvent::KeyPress && date_->isVisibleTo(backPic_)) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      const QModelIndex current = grid_->currentIndex();
      // From row 3, Down gives row 4 and Up gives row 2; beyond the first or last row the sibling
      // is invalid and the cell stays. The key is swallowed in either case, so it does not reach
      // the date field.
      const QModelIndex next = current.isValid()
                                   ? current.siblingAtRow(current.row() + (key == Qt::Key_Down ? 1 : -1))
                                   : QModelIndex();
      if (next.isValid()) {
        grid_->setCurrentIndex(next);
        // setCurrentIndex() has already run showEditor(), so this asks about the new cell: the
        // focus stays in the date editor if that cell has one, and goes to the grid otherwise.
        if (date_->isVisibleTo(backPic_))
          date_->surface()->setFocus(Qt::OtherFocusReason);
        else
          grid_->setFocus(Qt::OtherFocusReason);
      }
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// Writes the text box back to its cell. It neither hides the box nor clears editRow_, so a second
// call writes the same cell again. The range test covers rows that have gone since the editor was
// placed.
void FrmCashier_JournalEntry::finishCellEdit() {
  if (editRow_ < 0 || editRow_ >= entry_.rowCount() || !text_->isVisibleTo(backPic_))
    return;
  const QString typed = text_->isEditing() ? text_->editBox()->toPlainText() : text_->Text();
  entry_.finishTextEdit(editRow_, editColumn_, typed);
  model_->cellChanged(editRow_, editColumn_);
  showAmountsWhole();
}

void FrmCashier_JournalEntry::showAmountsWhole() {
  QList<int> amounts;
  // Columns of zero width are left out, so that widening does not bring them into view.
  for (int c = 0; c < entry_.gridColumns().size(); ++c)
    if (entry_.alignment(c) == 1 && entry_.gridColumns().at(c).widthTwips > 0)
      amounts << c;
  // Widened for the amounts shown, not by the user: 列属性 keeps its width.
  settingWidths_ = true;
  // The qualifier is needed: inside the class the plain name finds this member function, which
  // takes no arguments.
  cashier::showAmountsWhole(grid_, amounts);
  settingWidths_ = false;
}

void FrmCashier_JournalEntry::showEditor(int row, int column) {
  // With the row at -1, the change handlers of the date and list editors ignore the values loaded
  // below. The row is set again only once the editor is filled, and an early return leaves it at
  // -1, meaning no cell is being edited.
  editRow_ = -1;
  text_->setText(QString());
  hideEditors();
  if (wholeRows_ || row < 0 || row >= entry_.rowCount())
    return;
  const QString name = entry_.gridColumns().at(column).name;
  QWidget *editor = nullptr;
  switch (JournalEntry::editorFor(name)) {
  case JournalEntry::Editor::None:
    return;
  case JournalEntry::Editor::Date:
    date_->setValue(entry_.cellText(row, column));
    editor = date_;
    break;
  case JournalEntry::Editor::DropDown:
    combo_->Clear();
    for (const QString &item : entry_.dropDownItems(name))
      combo_->AddItem(item, 0);
    // One list serves every row: an item picked in another row is no
    // choice of this cell's, whose list opens at its own value.
    combo_->setListIndex(-1);
    combo_->setValue(entry_.cellText(row, column));
    editor = combo_;
    break;
  case JournalEntry::Editor::Text:
    // One text box serves all text columns, so the format is chosen anew for each cell; otherwise
    // the previous cell's would remain.
    switch (JournalEntry::textKindFor(name)) {
    case JournalEntry::TextKind::Amount:
      text_->setFormatType(11);
      text_->setNumDecimal(2);
      text_->setThousands(true);
      break;
    case JournalEntry::TextKind::Whole:
      text_->setFormatType(11);
      text_->setNumDecimal(0);
      text_->setThousands(false);
      break;
    case JournalEntry::TextKind::Plain:
      text_->setFormatType(0);
      break;
    }
    text_->setValue(entry_.editorValue(row, column));
    editor = text_;
    break;
  }
  const QModelIndex index = grid_->model()->index(grid_->shownRow(row), column);
  const QRect cell = grid_->visualRect(index);
  QSize size = cell.size();
  // A date narrower than its text and the drop button would hide the day
  // under the button: the editor then reaches over the next cell.
  if (editor == date_) {
    // The room is 32 pixels. With a text 80 pixels wide the editor is at least 112: a cell of 90
    // is widened to 112, while one of 150 keeps its width.
    constexpr int buttonRoom = 26 + 6; // the field's drop button, and a gap before it
    size.setWidth(std::max(
        size.width(), date_->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + buttonRoom));
  }
  // visualRect() is relative to the grid's viewport, while the editors are children of backPic_,
  // so the corner has to be mapped across or the editor would miss its cell by the header's
  // height.
  editor->setGeometry(QRect(grid_->viewport()->mapTo(backPic_, cell.topLeft()), size));
  editRow_ = row;
  editColumn_ = column;
  editor->show();
  editor->raise();
}

void FrmCashier_JournalEntry::importData() {
  finishCellEdit();
  JournalImportSink sink;
  // Every run of the dialog counts: what came in and what was left out.
  int taken = 0;
  int refused = 0;
  // The callback holds references to local counters, so it may run only while open() is under way.
  // If one run adds 8 of 10 rows and the next 5 of 5, taken ends at 13 and refused at 2.
  sink.import = [this, &taken, &refused](bool overwrite, const QList<ImportRow> &rows) {
    const ImportReport report = entry_.importRows(overwrite, rows);
    taken += report.added;
    refused += int(rows.size()) - report.added;
    return report;
  };
  data::OpenRequest r;
  r.kind = data::OpenRequest::Kind::Dialog;
  r.window = QStringLiteral("Frm公共_导入");
  r.mode = QStringLiteral("数据录入");
  r.parent = this;
  r.arguments = {{QStringLiteral("ActForm"), QStringLiteral("数据录入")},
                 {QStringLiteral("Targets"), entry_.importTargets()},
                 {QStringLiteral("Import"), QVariant::fromValue(sink)}};
  const data::OpenAnswer answer = data::Opener::instance().open(r);
  // No answer from the dialog counts as false. The grid is reloaded either way, since rows may
  // already have come in.
  entry_.importFinished(answer && answer->toBool(), taken, refused);
  reloadGrid();
}

void FrmCashier_JournalEntry::DrawGrid(bool NowPrint) {
  finishCellEdit();
  PreviewEngine engine;
  if (!entry_.drawGrid(engine, CurrentPrinter::instance()))
    return;
  showReportPreview(engine, NowPrint, this);
}

// The 退出 command arrives here too, through close(). Typed text is stored first so that the entry
// decides with it included; when entry_.close() returns false, the window stays open and onClosed
// is not run.
void FrmCashier_JournalEntry::closeEvent(QCloseEvent *event) {
  finishCellEdit();
  if (!entry_.close()) {
    event->ignore();
    return;
  }
  reloadGrid(); // the rows that were let go of
  event->accept();
  if (onClosed)
    onClosed();
}

void FrmCashier_JournalEntry::resizeEvent(QResizeEvent *event) {
  QMainWindow::resizeEvent(event);
  // No layout manages the grid, so it has to be fitted to the back widget by hand.
  grid_->setGeometry(backPic_->rect());
}

} // namespace tq::cashier
