/*
 * Runs the data-table window: one tab per table, a grid of its rows and, for tables with a
 * classification column, a tree that narrows them. A tab change goes through onTabChanged(), which
 * offers to save, loads records_ and binds the grid anew by rebindGrid(). Edits gather in the
 * recordset and raise DataModified until SaveBatch() writes them. Rows are numbered in two ways,
 * by place in the grid and by record, and sourceRow() and shownRow() convert between them.
 * RowNoEdit turns the window into a picker that answers through ResultDlg. Load() must run before
 * the window is shown.
 */
#include "datatables/frm_bill_data_tables.h"

#include "data/check_limit.h"
#include "data/names.h"
#include "data/opener.h"
#include "datatables/data_table_layout.h"
#include "datatables/data_table_operations.h"
#include "datatables/data_table_store.h"
#include "datatables/data_tables_command_bars.h"
#include "datatables/frm_bill_data_table_row_editor.h"
#include "datatables/marked_cells.h"
#include "platform/controls/sheet_view.h"
#include "platform/db/database.h"
#include "platform/db/recordset_model.h"
#include "platform/ui/listing_progress.h"
#include "platform/ui/numeric_text.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

namespace tq {

namespace {

// Height in pixels shared by the menu bar and the toolbar below it.
constexpr int kBandHeight = 85;
const QColor kHoverColor(193, 225, 248);

// Follows the name of what is about to happen, as in 排序前需保存….
const QString kSaveQuestionTail = QStringLiteral("前需保存已修改的数据,是否保存?");

int twipsToPx(int twips) {
  return qRound(twips / 15.0);
}

// Width and height are converted by themselves rather than from the corners, so a control's size
// does not vary with its position.
QRect twipsRect(const QRect &r) {
  return QRect(twipsToPx(r.left()), twipsToPx(r.top()), twipsToPx(r.width()), twipsToPx(r.height()));
}

} // namespace

FrmBill_DataTables::FrmBill_DataTables(db::Database &db, QWidget *parent)
    : QDialog(parent), db_(db), records_(db) {
  setObjectName(QStringLiteral("Frm票据打印_资料表"));
  setWindowTitle(QStringLiteral("资料表"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowMinimizeButtonHint);
  resize(918, 589);

  band_ = new QWidget(this);
  tabControl_ = new QWidget(this);
  tabControl_->setObjectName(QStringLiteral("TabControl1"));
  tabs_ = new QTabBar(tabControl_);
  tabs_->setExpanding(false);
  tabs_->setDrawBase(true);
  // Lets eventFilter() stop clicks and wheel turns on the tabs before the tab bar acts on them.
  tabs_->installEventFilter(this);
  page_ = new QWidget(tabControl_);
  page_->setAutoFillBackground(true);

  tree_ = new QTreeWidget(page_);
  tree_->setObjectName(QStringLiteral("TreeView1"));
  tree_->setHeaderHidden(true);
  tree_->setIconSize(QSize(16, 16));
  tree_->setStyleSheet(QStringLiteral("QTreeView::item { height: 32px; }"));
  tree_->hide();
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { onTreeClicked(item); });

  grid_ = new SheetView(page_);
  grid_->setObjectName(QStringLiteral("fpSpread1"));
  grid_->setRowSelection(true);
  // Cells stay closed to typing until setRowEditing(true).
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Without tracking, mouse moves arrive only while a button is held, and the row under the
  // pointer could not be highlighted.
  grid_->setMouseTracking(true);
  grid_->viewport()->setMouseTracking(true);
  grid_->viewport()->installEventFilter(this);
  grid_->hide();
  connect(grid_, &SheetView::sheetDoubleClicked, this, &FrmBill_DataTables::onDoubleClick);
  connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int logical, int, int) { onColumnWidthChanged(logical); });
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          &FrmBill_DataTables::onHeaderClicked);
  // FirstVisibleRow counts from 1. An empty grid gives -1 from rowAt() and falls back to 1.
  connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    const int top = grid_->rowAt(0);
    FirstVisibleRow = top >= 0 ? top + 1 : 1;
  });
  connect(tabs_, &QTabBar::currentChanged, this, &FrmBill_DataTables::onTabChanged);
  // Typing in a cell marks the data as changed before the cell is left.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
    // The cell editors come and go with the editing, so they are caught as they gain the focus.
    // The property keeps an editor that is focused twice from being connected twice.
    if (!now || !grid_ || !grid_->isAncestorOf(now) || now->property("tqWatched").toBool())
      return;
    const QMetaObject *mo = now->metaObject();
    // The kind of editor is known only at run time, so the signal is looked up by name. A
    // multi-line editor has textChanged(), a line edit textEdited(QString), which stays silent
    // when the program sets the text. An editor with neither is left alone.
    const char *signal = mo->indexOfSignal("textChanged()") >= 0         ? SIGNAL(textChanged())
                         : mo->indexOfSignal("textEdited(QString)") >= 0 ? SIGNAL(textEdited(QString))
                                                                         : nullptr;
    if (!signal)
      return;
    now->setProperty("tqWatched", true);
    connect(now, signal, this, SLOT(markModified()));
  });

  BuildCommandBars();
}

// grid_ becomes null before the grid is deleted, and both eventFilter() and the focus handler test
// it, so events sent during the deletion find no grid to work on.
FrmBill_DataTables::~FrmBill_DataTables() {
  // The grid reads the rows through the recordset, which goes before the
  // dialog's children do. The dialog still filters the grid's events and
  // listens to its parts: it lets go of them first, so nothing of the dialog
  // runs on a half-destroyed grid.
  SheetView *grid = std::exchange(grid_, nullptr);
  grid->viewport()->removeEventFilter(this);
  grid->horizontalHeader()->disconnect(this);
  grid->verticalScrollBar()->disconnect(this);
  grid->disconnect(this);
  delete grid;
}

void FrmBill_DataTables::markModified() {
  DataModified = true;
}

void FrmBill_DataTables::execute(const QString &caption) {
  dispatcher_.dispatch(caption);
}

// Prepares the commands for editing or picking. RowNoEdit must be set before this call; SelTab is
// read later, when the tabs are built.
void FrmBill_DataTables::Load() {
  ResultDlg = 0;
  FirstVisibleRow = 1;
  tabsBuilt_ = false;
  datatables::DataTableStore(db_).ensureClassificationColumn();
  SetFormIcon(this);
  // Picking a row leaves the data as it is: only viewing commands stay.
  const QStringList menuOff{QStringLiteral("导入"),     QStringLiteral("导出"), QStringLiteral("保存"),
                            QStringLiteral("取消"),     QStringLiteral("查找"), QStringLiteral("替换"),
                            QStringLiteral("数据优化"), QStringLiteral("保护")};
  const QList<QAction *> menus = bars_->menuBar()->actions();
  for (int m = 0; m < menus.size(); ++m) {
    QMenu *menu = menus.at(m)->menu();
    if (!menu)
      continue;
    // While picking, the whole third menu, 操作, goes off, along with the entries listed above.
    for (QAction *a : menu->actions())
      if (!a->isSeparator())
        a->setEnabled(!RowNoEdit || (m != 2 && !menuOff.contains(a->text())));
  }
  // Places count from 1 along the toolbar. 粘贴行, at 13, starts disabled in both modes; places 1 to
  // 15 are off while picking, and those from 16 on stay enabled.
  for (int i = 1; i <= 22; ++i)
    if (QAction *a = CommandBars::itemAt(toolBar_, i))
      a->setEnabled(i == 13 ? false : (i > 15 || !RowNoEdit));
  setEditMode(false);
  // Without focus the tabs cannot be turned with the arrow keys while a row is being picked.
  tabs_->setFocusPolicy(RowNoEdit ? Qt::NoFocus : Qt::TabFocus);
}

// True means the command is refused and the caller must stop. The command's name serves both as
// the end of the key and as the second argument.
bool FrmBill_DataTables::CheckLimit(const QString &L) {
  return data::CheckLimit(data::tbl::DataTablePrefix + L, L);
}

// The button is the only place the mode is kept; without the button the mode counts as off.
bool FrmBill_DataTables::editMode() const {
  QAction *a = CommandBars::itemAt(toolBar_, 21);
  return a && a->isChecked();
}

void FrmBill_DataTables::setEditMode(bool on) {
  if (QAction *a = CommandBars::itemAt(toolBar_, 21))
    a->setChecked(on);
}

// One flag for both states: a table without classes has the button released and disabled.
void FrmBill_DataTables::setClassButton(bool pressedAndEnabled) {
  if (QAction *a = CommandBars::itemAt(toolBar_, 20)) {
    a->setChecked(pressedAndEnabled);
    a->setEnabled(pressedAndEnabled);
  }
}

// Empty when there are no tabs, which several commands use as their test for having a table.
QString FrmBill_DataTables::currentTable() const {
  return tabs_->count() > 0 ? tabs_->tabText(tabs_->currentIndex()) : QString();
}

void FrmBill_DataTables::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  placeControls();
  // The tabs are built once the window is up, so that the first table is
  // laid out in the window's final size.
  if (!tabsBuilt_)
    QTimer::singleShot(1, this, [this] {
      // Tested again because a window can be shown more than once, or the tabs built by another
      // call, before the timer fires.
      if (!tabsBuilt_)
        LoadTableTabs();
    });
}

// Rebuilds the tabs from the stored list and opens the one named by SelTab, or the first if no tab
// has that name.
void FrmBill_DataTables::LoadTableTabs() {
  tabsBuilt_ = true;
  {
    // With signals on, removing, adding and selecting tabs would each set off loading a table. The
    // block holds them back, and the one load follows below.
    const QSignalBlocker block(tabs_);
    while (tabs_->count() > 0)
      tabs_->removeTab(0);
    for (const datatables::DataTableEntry &t : datatables::DataTableStore(db_).tables()) {
      const int i = tabs_->addTab(t.isProtected ? datatables::protectedTableIcon() : QIcon(), t.name);
      tabs_->setTabData(i, t.isProtected);
    }
    int selected = 0;
    if (!SelTab.isEmpty())
      for (int i = 0; i < tabs_->count(); ++i)
        if (tabs_->tabText(i) == SelTab) { // letter case counts
          selected = i;
          break;
        }
    if (tabs_->count() > 0)
      tabs_->setCurrentIndex(selected);
  }
  if (tabs_->count() == 0) {
    records_.clear();
    grid_->hide();
    tree_->hide();
    return;
  }
  // Called by hand, since the selection above was made with signals blocked.
  onTabChanged(tabs_->currentIndex());
  grid_->show();
}

// Answering true swallows the event. The filter serves the tab bar, which must not switch while
// picking, and the grid's viewport, where it follows the pointer and paints the highlight.
bool FrmBill_DataTables::eventFilter(QObject *watched, QEvent *event) {
  // While picking, the wheel may not turn to another table either.
  if (watched == tabs_ && event->type() == QEvent::Wheel && RowNoEdit)
    return true;
  if (watched == tabs_ && event->type() == QEvent::MouseButtonPress) {
    const auto *me = static_cast<QMouseEvent *>(event);
    const int index = tabs_->tabAt(me->position().toPoint());
    // The press is stopped before the tab bar sees it, so no change of table has to be undone. A
    // press on the current tab passes.
    if (index >= 0 && index != tabs_->currentIndex() && !mayClickTab(index))
      return true;
  }
  if (grid_ && watched == grid_->viewport()) {
    if (event->type() == QEvent::MouseMove) {
      const auto *me = static_cast<QMouseEvent *>(event);
      // The position is relative to the viewport, which begins below the header, so the header's
      // height is added. At y 10 under a header of 25 pixels this gives 35 * 15 = 525 twips.
      onMouseMoveTwips((qRound(me->position().y()) + grid_->horizontalHeader()->height()) * 15);
    } else if (event->type() == QEvent::Leave) {
      // hoverRow_ counts from 1, and 0 stands for no row.
      if (hoverRow_ != 0) {
        hoverRow_ = 0;
        grid_->viewport()->update();
      }
    } else if (event->type() == QEvent::Paint && hoverRow_ > 0) {
      // The highlight goes under the cells, which draw no background.
      const int y = grid_->rowViewportPosition(hoverRow_ - 1);
      // Also true for a row partly scrolled off the top: at y -10 with height 30 its lower 20
      // pixels are still painted.
      if (y >= 0 || y + grid_->rowHeight(hoverRow_ - 1) > 0) {
        QPainter p(grid_->viewport());
        p.fillRect(QRect(0, y, grid_->viewport()->width(), grid_->rowHeight(hoverRow_ - 1)), kHoverColor);
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool FrmBill_DataTables::mayClickTab(int index) {
  Q_UNUSED(index);
  if (!RowNoEdit)
    return true;
  ui::warn(QStringLiteral("选择数据不能处理其他表！"));
  return false;
}

void FrmBill_DataTables::commitEdit() {
  // The Tab key makes a cell being edited commit its text.
  SendKeyStroke(9, false);
  // Puts the focus back in the grid, as the Tab key may have moved it on.
  grid_->setFocus();
}

// True lets the caller go on: nothing was changed, the user declined to save, or the save
// succeeded. False comes only from a save that failed, and the caller must then leave the table as
// it is.
bool FrmBill_DataTables::askSaveFirst(const QString &prefix) {
  if (!DataModified)
    return true;
  if (UiService::instance().messageBox(prefix + kSaveQuestionTail, MsgButtons::YesNo, MsgIcon::Question) !=
      MsgAnswer::Yes)
    return true;
  commitEdit();
  if (!SaveBatch())
    return false;
  DataModified = false;
  return true;
}

// Loads the table of the given tab. switching_ keeps a second change, arriving while the question
// or the loading is still running, from starting another load.
void FrmBill_DataTables::onTabChanged(int index) {
  if (index < 0 || switching_)
    return;
  switching_ = true;
  // The tab bar already shows the new tab here, but records_ still holds the old table, so a save
  // writes to the old one.
  if (!askSaveFirst(tabs_->tabText(index))) {
    // The changes could not be saved: they stay, and so does their table.
    const QSignalBlocker block(tabs_);
    for (int i = 0; i < tabs_->count(); ++i)
      if (tabs_->tabText(i) == records_.table())
        tabs_->setCurrentIndex(i);
    switching_ = false;
    return;
  }
  // The filter was written for the previous table's columns and must go before the new table is
  // loaded.
  records_.setFilterText(QString());
  const QString table = tabs_->tabText(index);
  // Whether the table has classification columns decides if the tree shows; the first of them
  // fills it.
  const QStringList classes = datatables::DataTableStore(db_).classificationColumns(table);
  treeShown_ = !classes.isEmpty();
  tree_->setVisible(treeShown_);
  placeControls();
  setClassButton(treeShown_);
  // The table to load is the tab's; the tree reads from it.
  LoadTableData();
  if (treeShown_)
    FillClassTree(classes.first());
  switching_ = false;
}

// Reads the current table and clears what belonged to the rows shown before: class choice, header
// marks, highlight, row editing and red cells. The filter text in records_ is kept, which is how
// openSortOrFilter() applies a new filter.
void FrmBill_DataTables::LoadTableData() {
  grid_->hide();
  classFilterValue_.reset();
  marks_.clear();
  hoverRow_ = 0;
  setRowEditing(false);
  if (marked_) {
    marked_->cells.clear();
    marked_->column = -1;
  }
  // A large table, sorted or filtered, takes its time: it shows its
  // progress and may be cancelled, and the time limit meant for the file's
  // own SQL does not cut it off.
  ListingProgress progress(this);
  // A named object, so that it lasts until the load is over. It is declared after progress, which
  // its callback uses, and therefore goes first.
  const db::LongRead read(db_, [&progress] { return progress.tick(); });
  // A failed or cancelled read still binds the grid anew, so that it does not go on with the old
  // model. rebindGrid() shows the grid again, hence the second hide().
  if (!records_.load(currentTable())) {
    ui::error(QStringLiteral("资料表【%1】无法读取：%2").arg(currentTable(), records_.lastError()));
    rebindGrid();
    grid_->hide();
    return;
  }
  rebindGrid();
}

// Builds a fresh chain of models: RecordsetModel over the records, MarkedCells over that, and the
// grid on top. It must follow whatever replaces the recordset's rows, such as a reload, and it
// also applies or removes the class filter.
void FrmBill_DataTables::rebindGrid() {
  grid_->hide();
  // The red marks carry over to the new binding; a reload clears them first.
  auto *marked = new MarkedCells(this);
  // A pointer to the window's own set, so a header marked later shows after a mere repaint.
  marked->headers = &marks_;
  if (marked_) {
    marked->cells = marked_->cells;
    marked->column = marked_->column;
  }
  auto *model = new db::RecordsetModel(&records_.recordset(), marked);
  marked->setSourceModel(model);
  grid_->setSourceModel(marked);
  // The old chain is deleted only after the grid has taken the new one, so the grid never points
  // to a deleted model.
  delete marked_;
  marked_ = marked;
  model_ = model;
  grid_->clearRowFilter();
  if (classFilterValue_) {
    const int field = records_.recordset().fieldIndex(classFilterColumn_);
    const QString value = *classFilterValue_;
    // The filter outlives this call and so holds copies of the field number and the value. A
    // missing column lets all rows through, an empty (null) cell never matches, and letter case is
    // ignored.
    grid_->setRowFilter([this, field, value](int row) {
      if (field < 0)
        return true;
      const QVariant v = records_.recordset().value(row, field);
      return !v.isNull() && v.toString().compare(value, Qt::CaseInsensitive) == 0;
    });
  }
  // The model reports record rows, while onCellChanged() expects the row as shown. Only the top
  // left cell of a changed range is looked at.
  connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &tl) {
    if (tl.isValid())
      onCellChanged(grid_->shownRow(tl.row()), tl.column());
  });
  // Connected on each binding, because a Qt view takes a new selection model along with a new
  // model.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &now, const QModelIndex &before) {
            if (now.row() != before.row())
              setRowEditing(false); // leaving the row ends row editing
          });
  InitGridColumns(currentTable());
  grid_->setVisible(tabs_->count() > 0);
}

void FrmBill_DataTables::InitGridColumns(const QString &table) {
  Q_UNUSED(table);
  // Setting widths fires the header's resize signal; the flag keeps onColumnWidthChanged() from
  // storing them as if the user had dragged a column.
  laying_ = true;
  const QList<datatables::DataColumn> &cols = records_.columns();
  for (int i = 0; i < cols.size(); ++i) {
    grid_->setColumnHidden(i, !cols.at(i).shown);
    SheetColumnStyle style;
    style.multiLine = true;
    style.editsLines = true;
    style.alignment = int(Qt::AlignLeft | Qt::AlignVCenter);
    grid_->setColumnStyle(i, style);
    // Widths are stored in pixels and set in twips: 80 becomes 1200. onColumnWidthChanged()
    // divides by 15 on the way back.
    if (cols.at(i).shown)
      grid_->setColumnWidthTwips(i, cols.at(i).width * 15);
  }
  // If no height is stored, the current one stays in force.
  if (const auto h = datatables::DataTableStore(db_).rowHeight())
    rowHeightTwips_ = qRound(*h * 15);
  grid_->setDefaultRowHeightTwips(rowHeightTwips_);
  laying_ = false;
}

// Makes the column the root and its distinct values the children. onTreeClicked() reads the
// filter's column and value back from these very texts, so they must stay unadorned.
void FrmBill_DataTables::FillClassTree(const QString &column) {
  if (!treeShown_)
    return;
  tree_->clear();
  QStyle *s = style();
  auto *root = new QTreeWidgetItem(QStringList{column});
  root->setData(0, Qt::UserRole, QStringLiteral("Parent"));
  root->setIcon(0, s->standardIcon(QStyle::SP_DirOpenIcon));
  tree_->addTopLevelItem(root);
  for (const QString &v : datatables::DataTableStore(db_).distinctValues(currentTable(), column)) {
    auto *item = new QTreeWidgetItem(root, QStringList{v});
    item->setData(0, Qt::UserRole, QStringLiteral("R") + v);
    QIcon icon(s->standardIcon(QStyle::SP_FileIcon));
    icon.addPixmap(s->standardPixmap(QStyle::SP_DialogApplyButton), QIcon::Selected);
    item->setIcon(0, icon);
  }
  root->setExpanded(true);
}

// A value narrows the grid to its rows; the root, which has no parent, shows all rows again.
void FrmBill_DataTables::onTreeClicked(QTreeWidgetItem *item) {
  if (!item)
    return;
  // The restriction works on the rows already loaded; nothing is read again.
  if (item->parent()) {
    classFilterColumn_ = item->parent()->text(0);
    classFilterValue_ = item->text(0);
  } else {
    classFilterValue_.reset();
  }
  rebindGrid();
}

void FrmBill_DataTables::resizeEvent(QResizeEvent *event) {
  QDialog::resizeEvent(event);
  placeControls();
}

// Places everything for the current window size and must run again whenever treeShown_ changes.
// The layout gives the tab control in pixels, but the tree and the grid in twips, hence
// twipsRect().
void FrmBill_DataTables::placeControls() {
  const int w = width();
  const int h = height();
  band_->setGeometry(0, 0, w, kBandHeight);
  QMenuBar *mb = bars_->menuBar();
  const int mbh = mb->sizeHint().height();
  mb->setGeometry(0, 0, w, mbh);
  toolBar_->setGeometry(0, mbh, w, kBandHeight - mbh);
  const datatables::DataTableLayout l = datatables::DataTableLayout::compute(w, h, treeShown_);
  // Without a usable layout, the controls below the band keep their last places.
  if (!l.valid)
    return;
  const bool wasShown = grid_->isVisible();
  grid_->hide();
  tabControl_->setGeometry(l.tabControl);
  const int tabH = tabs_->sizeHint().height();
  tabs_->setGeometry(0, 0, l.tabControl.width(), tabH);
  // The page starts below the tab bar, and the tree and the grid are placed within it.
  page_->setGeometry(0, tabH, l.tabControl.width(), l.tabControl.height() - tabH);
  if (treeShown_)
    tree_->setGeometry(twipsRect(l.tree));
  grid_->setGeometry(twipsRect(l.grid));
  grid_->setVisible(wasShown || tabs_->count() > 0);
}

// Opens or closes the cells to typing. The highlight is dropped while editing, and
// onMouseMoveTwips() passes the flag on to hoverRowAt().
void FrmBill_DataTables::setRowEditing(bool on) {
  rowEditing_ = on;
  grid_->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                  QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                            : QAbstractItemView::NoEditTriggers);
  if (on && hoverRow_) {
    hoverRow_ = 0;
    grid_->viewport()->update();
  }
}

// The texts of the rows now shown, indexed by shown row.
QStringList FrmBill_DataTables::columnTexts(int column) const {
  QStringList out;
  const QAbstractItemModel *m = grid_->model();
  for (int r = 0; r < grid_->shownRowCount(); ++r)
    out << m->index(r, column).data(Qt::DisplayRole).toString();
  return out;
}

// Takes a shown row, or -1 when the changed record is not in view, in which case the uniqueness
// test is skipped. Column 0 is not tested either. A duplicate brings a warning and returns to the
// cell, but the value stays and still counts as a change.
void FrmBill_DataTables::onCellChanged(int row, int column) {
  const QList<datatables::DataColumn> &cols = records_.columns();
  if (column > 0 && column < cols.size() && row >= 0) {
    const QString header = cols.at(column).name;
    if (datatables::DataTableStore(db_).isUniqueColumn(currentTable(), header)) {
      const QStringList texts = columnTexts(column);
      const int found = datatables::DataTableRecords::findDuplicate(texts, row);
      if (found >= 0) {
        // Rows count from 0 here and from 1 in the message, so a match in row 4 is reported as row
        // 5.
        ui::warn(datatables::DataTableRecords::duplicateMessage(header, texts.at(row), found + 1));
        grid_->setActiveCell(row, column);
      }
    }
  }
  DataModified = true;
}

// The modes are tried in order: edit mode opens the row in the editor, picking answers its ID and
// closes, and otherwise the cells are opened for typing.
void FrmBill_DataTables::onDoubleClick(int row, int column) {
  Q_UNUSED(row);
  Q_UNUSED(column);
  if (tabs_->count() == 0)
    return;
  const int shown = grid_->activeRow();
  // From here on the row is a record number, or -1 if no row is active; idAt() needs the record,
  // not the place in the grid.
  const int record = shown >= 0 ? grid_->sourceRow(shown) : -1;
  if (editMode()) {
    if (CheckLimit(QStringLiteral("修改行")))
      return;
    // Made before the checks below because its field count tells whether the table has any
    // columns.
    FrmBill_DataTableRowEditor editor(db_, currentTable(), datatables::RowEditorLogic::Mode::Update,
                                      QStringLiteral("修改 - ") + currentTable(), records_.idAt(record),
                                      this);
    // A row not yet saved has no ID to change.
    const QString refused = editor.fieldCount() == 0 ? QStringLiteral("请先建立列！")
                            : records_.idAt(record) <= 0 ? QStringLiteral("该行尚未保存，请先保存后再修改！")
                                                         : QString();
    if (!refused.isEmpty()) {
      ui::info(refused);
      return;
    }
    editor.exec();
    // The editor wrote the row to the database itself, so the records are read again to show it.
    if (editor.DialogResult) {
      records_.reload();
      rebindGrid();
    }
    return;
  }
  if (RowNoEdit) {
    if (record < 0)
      return;
    ResultDlg = records_.idAt(record);
    accept();
    return;
  }
  if (CheckLimit(QStringLiteral("修改行")))
    return;
  setRowEditing(true);
}

void FrmBill_DataTables::onColumnWidthChanged(int column) {
  // Ignores widths set by InitGridColumns() and hidden columns, so that what gets stored is a
  // width the user gave to a shown column.
  if (laying_ || column < 0 || column >= records_.columns().size() || grid_->isColumnHidden(column))
    return;
  datatables::DataTableStore(db_).storeColumnWidth(currentTable(), records_.columns().at(column).name,
                                                   grid_->columnWidthTwips(column) / 15);
}

// A second click on the same header takes its mark away again.
void FrmBill_DataTables::onHeaderClicked(int column) {
  if (marks_.contains(column))
    marks_.remove(column);
  else
    marks_.insert(column);
  repaintColumnMarks();
}

void FrmBill_DataTables::repaintColumnMarks() {
  if (marked_)
    marked_->repaintHeaders();
}

void FrmBill_DataTables::onMouseMoveTwips(int yTwips) {
  if (!records_.recordset().isOpen())
    return;
  const int row =
      datatables::hoverRowAt(yTwips, grid_->horizontalHeader()->height() * 15, rowHeightTwips_ - 15,
                             grid_->shownRowCount(), FirstVisibleRow, rowEditing_);
  // Moves within one row repaint nothing.
  if (row != hoverRow_) {
    hoverRow_ = row;
    grid_->viewport()->update();
  }
}

void FrmBill_DataTables::SetRowHeight() {
  const int current = qRound(double(rowHeightTwips_)) / 15;
  const std::optional<QString> answer =
      UiService::instance().inputBox(QStringLiteral("行高："), QString(), QString::number(current));
  if (!answer)
    return;
  // Text that is not a number becomes 0 and is turned down below. The upper limit is 409 * 20 =
  // 8180 twips: 545 pixels make 8175 and pass, 546 make 8190 and do not.
  const double pixels = numberOf(*answer).value_or(0);
  // Only a height a row can have is taken; anything else changes nothing.
  if (!(pixels > 0) || pixels * 15 > 409 * 20)
    return;
  // Stored before it is applied, so a failed store leaves the grid at its old height, in step with
  // what is stored.
  if (!datatables::DataTableStore(db_).storeRowHeight(pixels)) {
    ui::error(QStringLiteral("行高未能保存：") + db_.lastError());
    return;
  }
  rowHeightTwips_ = qRound(pixels * 15);
  grid_->setDefaultRowHeightTwips(rowHeightTwips_);
}

// Shows the error itself, so callers need only stop on false. It leaves DataModified alone:
// clearing the flag after a success is up to the caller. The model is refreshed either way.
bool FrmBill_DataTables::SaveBatch() {
  const bool ok = records_.saveBatch();
  if (model_)
    model_->refresh();
  if (!ok)
    ui::error(QStringLiteral("保存失败，没有数据被写入：") + records_.lastError());
  return ok;
}

void FrmBill_DataTables::AddRow() {
  if (CheckLimit(QStringLiteral("新增行")))
    return;
  if (tabs_->count() == 0) {
    ui::info(QStringLiteral("请先建立表！"));
    return;
  }
  // Field 0 does not count as a column of the user's, so one field means there is nothing to fill
  // in.
  if (records_.recordset().fieldCount() <= 1) {
    ui::info(QStringLiteral("请先建立列！"));
    return;
  }
  // The Tab key commits a cell still being edited before the new row takes over.
  SendKeyStroke(9, false);
  if (editMode()) {
    FrmBill_DataTableRowEditor editor(db_, currentTable(), datatables::RowEditorLogic::Mode::Insert,
                                      QStringLiteral("新增 - ") + currentTable(), 0, this);
    editor.exec();
    if (!editor.DialogResult)
      return;
    records_.reload();
    rebindGrid();
  } else {
    // Outside edit mode the row is added to the recordset and waits for 保存.
    records_.addRecord();
    model_->refresh();
    InitGridColumns(currentTable());
  }
  grid_->show();
  DataModified = true;
  if (!editMode())
    startEditingNewRow();
}

// Relies on the new record being the last one. If the class filter hides it, shownRow() finds no
// row and no editing starts.
void FrmBill_DataTables::startEditingNewRow() {
  // The new row is the current one, in editing, with the focus in the grid:
  // what the clerk types next goes into its first cell.
  const int row = grid_->shownRow(records_.recordset().recordCount() - 1);
  const QList<int> fields = shownFields();
  // The first shown field from 1 on; field 0 is passed over even when it is shown.
  const auto first = std::find_if(fields.begin(), fields.end(), [](int f) { return f >= 1; });
  if (row < 0 || first == fields.end())
    return;
  grid_->setActiveCell(row, *first);
  // Comes after setActiveCell(), because moving to another row switches row editing off.
  setRowEditing(true);
  grid_->setFocus(Qt::OtherFocusReason);
  grid_->viewport()->update(); // the new row shows now, not at the next repaint
}

void FrmBill_DataTables::RemoveRows() {
  if (CheckLimit(QStringLiteral("删除行")))
    return;
  if (tabs_->count() == 0) {
    ui::info(QStringLiteral("请先建立表！"));
    return;
  }
  // These are record numbers, as deleteRow() expects, and not places in the grid.
  QList<int> rows = grid_->selectedSourceRows();
  if (rows.isEmpty())
    return;
  // Every selected row goes, from the last up, so that the others keep
  // their places while it runs.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  for (int r : rows)
    model_->deleteRow(r);
  // Makes closing the window or changing the table ask about saving the deletions.
  DataModified = true;
}

// Decides whether the window may go. No lets it close without writing, while Cancel, or closing
// the question, keeps it open.
bool FrmBill_DataTables::mayClose() {
  if (!DataModified)
    return true;
  switch (UiService::instance().messageBox(QStringLiteral("是否保存对数据的更改？"), MsgButtons::YesNoCancel,
                                           MsgIcon::Question)) {
  case MsgAnswer::Yes:
    commitEdit();
    // A save that failed keeps the window and its changes.
    if (!SaveBatch())
      return false;
    DataModified = false;
    return true;
  case MsgAnswer::No:
    return true;
  default:
    return false;
  }
}

// Esc, the title bar's close button and 退出 all end here, since QDialog turns a close into
// reject(). Picking a row calls accept() and asks nothing.
void FrmBill_DataTables::reject() {
  if (!mayClose())
    return;
  QDialog::reject();
}

// ---- helpers shared by the commands below ----

bool FrmBill_DataTables::needTable() {
  if (tabs_->count() > 0)
    return true;
  ui::info(QStringLiteral("请先建立表！"));
  return false;
}

// In the order of shownFields(), so a position here matches one there.
QStringList FrmBill_DataTables::shownHeaders() const {
  QStringList out;
  for (int f : shownFields())
    out << records_.recordset().fieldName(f);
  return out;
}

QList<int> FrmBill_DataTables::shownFields() const {
  QList<int> out;
  for (int f = 0; f < records_.recordset().fieldCount(); ++f)
    if (!grid_->isColumnHidden(f))
      out << f;
  return out;
}

// The index is the place in the grid, the value the record: with rows filtered out, place 1 may
// hold record 7.
QList<int> FrmBill_DataTables::shownRecords() const {
  QList<int> out;
  for (int r = 0; r < grid_->shownRowCount(); ++r)
    out << grid_->sourceRow(r);
  return out;
}

bool FrmBill_DataTables::isMarked(int record, int field) const {
  return marked_ && marked_->isMarked(record, field);
}

void FrmBill_DataTables::clearMarks() {
  if (!marked_)
    return;
  marked_->cells.clear();
  // -1 stands for no marked column.
  marked_->column = -1;
  marked_->repaint();
}

void FrmBill_DataTables::selectTab(int index) {
  if (index < 0 || index >= tabs_->count())
    return;
  // Selecting the tab that is already current sends no signal, so the load is started directly;
  // otherwise the signal starts it.
  if (tabs_->currentIndex() == index)
    onTabChanged(index);
  else
    tabs_->setCurrentIndex(index);
  grid_->show();
}

// Reads the current table anew through selectTab(), which includes the question about unsaved
// changes.
void FrmBill_DataTables::reloadAfterStructure() {
  selectTab(tabs_->currentIndex());
}

// The topmost row over all selected blocks, which need not come in order, or -1 without a
// selection.
int FrmBill_DataTables::selectionTop() const {
  const QList<QRect> blocks = grid_->selectionBlocks();
  if (blocks.isEmpty())
    return -1;
  int top = blocks.first().top();
  for (const QRect &b : blocks)
    top = std::min(top, b.top());
  return top;
}

// Opens the dialog for sorting, filtering or column properties and loads the table again if it was
// confirmed. Unsaved changes are offered for saving first, because the reload replaces the rows.
void FrmBill_DataTables::openSortOrFilter(const QString &caption) {
  if (tabs_->count() == 0)
    return;
  if (!askSaveFirst(caption))
    return;
  data::OpenRequest r;
  r.kind = data::OpenRequest::Kind::Dialog;
  r.window = caption == QStringLiteral("排序")   ? QStringLiteral("Frm公共_排序")
             : caption == QStringLiteral("过滤") ? QStringLiteral("Frm公共_过滤")
                                                 : QStringLiteral("Frm公共_列属性");
  // The same key goes in the caption and in the Key argument, so the dialog is told which table it
  // works for.
  r.caption = datatables::DataTableOperations::windowKey(currentTable());
  r.arguments.insert(QStringLiteral("Key"), r.caption);
  r.setsLoadCaption = caption != QStringLiteral("排序");
  r.parent = this;
  r.arguments.insert(QStringLiteral("Columns"), shownHeaders());
  const data::OpenAnswer answer = data::Opener::instance().open(r);
  if (!answer)
    return;
  // The filter dialog answers with a map, holding its result and the condition; the other two
  // answer with a plain yes or no.
  if (caption == QStringLiteral("过滤")) {
    const QVariantMap m = answer->toMap();
    if (!m.value(QStringLiteral("DialogResult")).toBool())
      return;
    const QString sql = m.value(QStringLiteral("SqlResult")).toString();
    // The dialog gives the bare condition, and WHERE is put before it here. An empty condition
    // removes the filter, so all rows return.
    records_.setFilterText(sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + sql);
    LoadTableData();
    return;
  }
  if (!answer->toBool())
    return;
  if (caption == QStringLiteral("列属性")) {
    // The dialog may have changed which columns classify the table, so the tree is worked out
    // afresh, as on a tab change.
    const QStringList classes = datatables::DataTableStore(db_).classificationColumns(currentTable());
    treeShown_ = !classes.isEmpty();
    tree_->setVisible(treeShown_);
    placeControls();
    setClassButton(treeShown_);
    if (treeShown_)
      FillClassTree(classes.first());
  }
  LoadTableData();
}

} // namespace tq
