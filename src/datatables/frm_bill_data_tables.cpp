#include "datatables/frm_bill_data_tables.h"

#include "data/check_limit.h"
#include "data/names.h"
#include "data/opener.h"
#include "datatables/data_table_layout.h"
#include "datatables/data_table_operations.h"
#include "datatables/data_table_store.h"
#include "datatables/frm_bill_data_table_row_editor.h"
#include "datatables/frm_bill_reorder_folders.h"
#include "platform/controls/sheet_view.h"
#include "platform/db/database.h"
#include "platform/db/recordset_model.h"
#include "platform/ui/command_icons.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"
#include "platform/workbook/export_table.h"
#include "platform/workbook/workbook_writer.h"
#include "print/preview/current_printer.h"
#include "print/preview/my_print_set.h"
#include "print/preview/preview_engine.h"
#include "print/preview/report_page_setup.h"
#include "print/preview/report_preview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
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

// The grid's rows with the red marks of find and replace laid over them:
// single cells by record and field, or one whole column.
class MarkedCells : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QSet<quint64> cells;
  int column = -1;

  static quint64 key(int record, int field) { return (quint64(quint32(record)) << 32) | quint32(field); }
  bool isMarked(int record, int field) const { return field == column || cells.contains(key(record, field)); }
  QVariant data(const QModelIndex &index, int role) const override {
    if (role == Qt::ForegroundRole && index.isValid())
      return isMarked(index.row(), index.column()) ? QColor(255, 0, 0) : QColor(0, 0, 0);
    return QIdentityProxyModel::data(index, role);
  }
  void repaint() {
    if (rowCount() > 0 && columnCount() > 0)
      emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
  }
};

namespace {

constexpr int kMenuId = 501;
constexpr int kProtectId = 303;
constexpr int kClassId = 304;
constexpr int kEditModeId = 305;
constexpr int kBandHeight = 85;
const QColor kHoverColor(193, 225, 248);

const QString kSaveQuestionTail = QStringLiteral("前需保存已修改的数据,是否保存?");

// Our own pictures for the commands, drawn from the style's set.
QIcon commandIcon(int id) {
  QStyle *s = QApplication::style();
  switch (id) {
  case 102:
    return s->standardIcon(QStyle::SP_DialogSaveButton);
  case 201:
    return s->standardIcon(QStyle::SP_DialogCancelButton);
  case 128:
    return s->standardIcon(QStyle::SP_FileDialogContentsView);
  case 203:
    return s->standardIcon(QStyle::SP_FileDialogNewFolder);
  case 208:
    return s->standardIcon(QStyle::SP_FileDialogDetailedView);
  case 204:
    return s->standardIcon(QStyle::SP_TrashIcon);
  case 205:
    return s->standardIcon(QStyle::SP_ArrowRight);
  case 209:
    return s->standardIcon(QStyle::SP_FileDialogInfoView);
  case 206:
    return s->standardIcon(QStyle::SP_DialogDiscardButton);
  case 127:
    return s->standardIcon(QStyle::SP_ArrowDown);
  case 117:
    return s->standardIcon(QStyle::SP_DialogNoButton);
  case 301:
    return s->standardIcon(QStyle::SP_FileLinkIcon);
  case 302:
    return s->standardIcon(QStyle::SP_DialogApplyButton);
  case 119:
    return s->standardIcon(QStyle::SP_DialogOpenButton);
  case 118:
    return s->standardIcon(QStyle::SP_DriveFDIcon);
  case 112:
    return s->standardIcon(QStyle::SP_TitleBarShadeButton);
  case 120:
    return s->standardIcon(QStyle::SP_FileDialogListView);
  case 121:
    return s->standardIcon(QStyle::SP_FileDialogDetailedView);
  case kProtectId:
    return s->standardIcon(QStyle::SP_MessageBoxWarning);
  case kClassId:
    return s->standardIcon(QStyle::SP_DirIcon);
  case kEditModeId:
    return s->standardIcon(QStyle::SP_FileIcon);
  case 113:
    return s->standardIcon(QStyle::SP_DialogCloseButton);
  default:
    return {};
  }
}

int twipsToPx(int twips) {
  return qRound(twips / 15.0);
}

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
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setMouseTracking(true);
  grid_->viewport()->setMouseTracking(true);
  grid_->viewport()->installEventFilter(this);
  grid_->hide();
  connect(grid_, &SheetView::sheetDoubleClicked, this, &FrmBill_DataTables::onDoubleClick);
  connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int logical, int, int) { onColumnWidthChanged(logical); });
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          &FrmBill_DataTables::onHeaderClicked);
  connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    const int top = grid_->rowAt(0);
    FirstVisibleRow = top >= 0 ? top + 1 : 1;
  });
  connect(tabs_, &QTabBar::currentChanged, this, &FrmBill_DataTables::onTabChanged);
  // Typing in a cell marks the data as changed before the cell is left.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
    if (!now || !grid_ || !grid_->isAncestorOf(now) || now->property("tqWatched").toBool())
      return;
    const QMetaObject *mo = now->metaObject();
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

void FrmBill_DataTables::BuildCommandBars() {
  bars_ = new CommandBars(band_);
  QFont f = font();
  f.setPointSize(9);
  band_->setFont(f);
  auto menuItem = [](const QString &caption, bool group = false) {
    CommandItem i(caption == QStringLiteral("保护") ? kProtectId : kMenuId, caption);
    if (group)
      i.group();
    return i;
  };
  bars_->addMenu(
      CommandItem(0, QStringLiteral("文件(&F)"), {},
                  {menuItem(QStringLiteral("打印")), menuItem(QStringLiteral("预览")),
                   menuItem(QStringLiteral("页面设置"), true), menuItem(QStringLiteral("导入"), true),
                   menuItem(QStringLiteral("导出")), menuItem(QStringLiteral("退出"), true)}));
  bars_->addMenu(CommandItem(0, QStringLiteral("编辑(&E)"), {},
                             {menuItem(QStringLiteral("保存")), menuItem(QStringLiteral("取消")),
                              menuItem(QStringLiteral("查找"), true), menuItem(QStringLiteral("替换")),
                              menuItem(QStringLiteral("排序"), true), menuItem(QStringLiteral("过滤")),
                              menuItem(QStringLiteral("列属性"), true), menuItem(QStringLiteral("行高")),
                              menuItem(QStringLiteral("数据优化"), true), menuItem(QStringLiteral("保护"))}));
  bars_->addMenu(CommandItem(0, QStringLiteral("操作(&O)"), {},
                             {menuItem(QStringLiteral("新增表")), menuItem(QStringLiteral("修改表")),
                              menuItem(QStringLiteral("删除表")), menuItem(QStringLiteral("复制表"), true),
                              menuItem(QStringLiteral("重排表")), menuItem(QStringLiteral("新增列"), true),
                              menuItem(QStringLiteral("修改列")), menuItem(QStringLiteral("删除列")),
                              menuItem(QStringLiteral("新增行"), true), menuItem(QStringLiteral("删除行")),
                              menuItem(QStringLiteral("复制行")), menuItem(QStringLiteral("粘贴行"))}));

  struct Button {
    const char16_t *caption;
    int id;
    bool group;
  };
  const Button buttons[] = {
      {u"保存", 102, false},       {u"取消", 201, false},      {u"替换", 128, true},
      {u"新增表", 203, true},      {u"修改表", 208, false},    {u"删除表", 204, false},
      {u"新增列", 205, true},      {u"修改列", 209, false},    {u"删除列", 206, false},
      {u"新增行", 127, true},      {u"删除行", 117, false},    {u"复制行", 301, false},
      {u"粘贴行", 302, false},     {u"导入", 119, true},       {u"导出", 118, false},
      {u"排序", 112, true},        {u"过滤", 120, false},      {u"列属性", 121, false},
      {u"保护", kProtectId, true}, {u"分类", kClassId, false}, {u"编辑模式", kEditModeId, false},
      {u"退出", 113, true}};
  QList<CommandItem> items;
  for (const Button &b : buttons) {
    const QString caption = QString::fromUtf16(b.caption);
    QIcon icon = tq::commandIcon(caption);
    if (icon.isNull())
      icon = commandIcon(b.id);
    CommandItem i(b.id, caption, icon);
    if (b.group)
      i.group();
    if (b.id == kClassId || b.id == kEditModeId)
      i.check();
    items << i;
  }
  toolBar_ = bars_->addToolBar(QStringLiteral("系统"), items, true);
  toolBar_->setParent(band_);
  toolBar_->setIconSize(QSize(32, 32));
  toolBar_->setMovable(false);
  for (QAction *a : toolBar_->actions())
    if (QWidget *w = toolBar_->widgetForAction(a))
      if (!a->isSeparator())
        w->setFixedSize(64, 56);
  bars_->menuBar()->setParent(band_);

  connect(bars_, &CommandBars::Execute, this, [this](int, const QString &caption) { execute(caption); });

  dispatcher_.on(QStringLiteral("保存"), [this] {
    if (currentTable().isEmpty())
      return;
    commitEdit();
    // Success is reported only for a save that wrote everything.
    if (!SaveBatch())
      return;
    ui::info(QStringLiteral("保存成功！"));
    if (treeShown_ && tree_->topLevelItemCount() > 0)
      FillClassTree(tree_->topLevelItem(0)->text(0));
    DataModified = false;
  });
  dispatcher_.on(QStringLiteral("取消"), [this] {
    if (currentTable().isEmpty())
      return;
    grid_->hide();
    records_.reload();
    // The changes are being thrown away: the reload must not offer to save them.
    DataModified = false;
    onTabChanged(tabs_->currentIndex());
    if (QAction *paste = CommandBars::itemAt(toolBar_, 13))
      paste->setEnabled(false);
    DataModified = false;
    grid_->show();
  });
  dispatcher_.on(QStringLiteral("退出"), [this] { close(); });
  dispatcher_.on(QStringLiteral("打印"), [this] { DrawGrid(true); });
  dispatcher_.on(QStringLiteral("预览"), [this] { DrawGrid(false); });
  dispatcher_.on(QStringLiteral("页面设置"), [this] { pageSetup(); });
  dispatcher_.on(QStringLiteral("导入"), [this] {
    if (!CheckLimit(QStringLiteral("导入")))
      ImportData();
  });
  dispatcher_.on(QStringLiteral("导出"), [this] {
    if (!CheckLimit(QStringLiteral("导出")))
      ExportToExcel();
  });
  dispatcher_.on(QStringLiteral("查找"), [this] { openSearchDialog(false); });
  dispatcher_.on(QStringLiteral("替换"), [this] { openSearchDialog(true); });
  for (const QString &caption : {QStringLiteral("排序"), QStringLiteral("过滤"), QStringLiteral("列属性")})
    dispatcher_.on(caption, [this, caption] { openSortOrFilter(caption); });
  dispatcher_.on(QStringLiteral("数据优化"), [this] {
    if (CheckLimit(QStringLiteral("数据优化")) || currentTable().isEmpty() ||
        records_.recordset().fieldCount() <= 1)
      return;
    if (DataModified)
      ui::info(QStringLiteral("数据优化需先保存后才能执行！"));
  });
  dispatcher_.on(QStringLiteral("保护"), [this] { protectTable(); });
  dispatcher_.on(QStringLiteral("新增表"), [this] { NewTable(); });
  dispatcher_.on(QStringLiteral("修改表"), [this] { RenameTable(); });
  dispatcher_.on(QStringLiteral("删除表"), [this] { DeleteTable(); });
  dispatcher_.on(QStringLiteral("复制表"), [this] { CopyTable(); });
  dispatcher_.on(QStringLiteral("重排表"), [this] { runReorder(); });
  dispatcher_.on(QStringLiteral("新增列"), [this] { NewColumn(); });
  dispatcher_.on(QStringLiteral("修改列"), [this] { RenameColumn(); });
  dispatcher_.on(QStringLiteral("删除列"), [this] { DeleteColumn(); });
  dispatcher_.on(QStringLiteral("复制行"), [this] { CopyRows(); });
  dispatcher_.on(QStringLiteral("粘贴行"), [this] { PasteRows(); });
  dispatcher_.on(QStringLiteral("行高"), [this] { SetRowHeight(); });
  dispatcher_.on(QStringLiteral("新增行"), [this] { AddRow(); });
  dispatcher_.on(QStringLiteral("删除行"), [this] { RemoveRows(); });
  dispatcher_.on(QStringLiteral("编辑模式"), [] {}); // the button's pressed state is the mode
  dispatcher_.on(QStringLiteral("分类"), [this] {
    treeShown_ = !treeShown_;
    grid_->hide();
    tree_->setVisible(treeShown_);
    placeControls();
    grid_->setVisible(tabs_->count() > 0);
  });
}

void FrmBill_DataTables::markModified() {
  DataModified = true;
}

void FrmBill_DataTables::execute(const QString &caption) {
  dispatcher_.dispatch(caption);
}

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
    for (QAction *a : menu->actions())
      if (!a->isSeparator())
        a->setEnabled(!RowNoEdit || (m != 2 && !menuOff.contains(a->text())));
  }
  for (int i = 1; i <= 22; ++i)
    if (QAction *a = CommandBars::itemAt(toolBar_, i))
      a->setEnabled(i == 13 ? false : (i > 15 || !RowNoEdit));
  setEditMode(false);
  tabs_->setFocusPolicy(RowNoEdit ? Qt::NoFocus : Qt::TabFocus);
}

bool FrmBill_DataTables::CheckLimit(const QString &L) {
  return data::CheckLimit(data::tbl::DataTablePrefix + L, L);
}

bool FrmBill_DataTables::editMode() const {
  QAction *a = CommandBars::itemAt(toolBar_, 21);
  return a && a->isChecked();
}

void FrmBill_DataTables::setEditMode(bool on) {
  if (QAction *a = CommandBars::itemAt(toolBar_, 21))
    a->setChecked(on);
}

void FrmBill_DataTables::setClassButton(bool pressedAndEnabled) {
  if (QAction *a = CommandBars::itemAt(toolBar_, 20)) {
    a->setChecked(pressedAndEnabled);
    a->setEnabled(pressedAndEnabled);
  }
}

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
      if (!tabsBuilt_)
        LoadTableTabs();
    });
}

void FrmBill_DataTables::LoadTableTabs() {
  tabsBuilt_ = true;
  {
    const QSignalBlocker block(tabs_);
    while (tabs_->count() > 0)
      tabs_->removeTab(0);
    for (const datatables::DataTableEntry &t : datatables::DataTableStore(db_).tables()) {
      const int i = tabs_->addTab(t.isProtected ? commandIcon(kProtectId) : QIcon(), t.name);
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
  onTabChanged(tabs_->currentIndex());
  grid_->show();
}

bool FrmBill_DataTables::eventFilter(QObject *watched, QEvent *event) {
  // While picking, the wheel may not turn to another table either.
  if (watched == tabs_ && event->type() == QEvent::Wheel && RowNoEdit)
    return true;
  if (watched == tabs_ && event->type() == QEvent::MouseButtonPress) {
    const auto *me = static_cast<QMouseEvent *>(event);
    const int index = tabs_->tabAt(me->position().toPoint());
    if (index >= 0 && index != tabs_->currentIndex() && !mayClickTab(index))
      return true;
  }
  if (grid_ && watched == grid_->viewport()) {
    if (event->type() == QEvent::MouseMove) {
      const auto *me = static_cast<QMouseEvent *>(event);
      onMouseMoveTwips((qRound(me->position().y()) + grid_->horizontalHeader()->height()) * 15);
    } else if (event->type() == QEvent::Leave) {
      if (hoverRow_ != 0) {
        hoverRow_ = 0;
        grid_->viewport()->update();
      }
    } else if (event->type() == QEvent::Paint && hoverRow_ > 0) {
      // The highlight goes under the cells, which draw no background.
      const int y = grid_->rowViewportPosition(hoverRow_ - 1);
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
  grid_->setFocus();
}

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

void FrmBill_DataTables::onTabChanged(int index) {
  if (index < 0 || switching_)
    return;
  switching_ = true;
  if (!askSaveFirst(tabs_->tabText(index))) {
    // The changes could not be saved: they stay, and so does their table.
    const QSignalBlocker block(tabs_);
    for (int i = 0; i < tabs_->count(); ++i)
      if (tabs_->tabText(i) == records_.table())
        tabs_->setCurrentIndex(i);
    switching_ = false;
    return;
  }
  records_.setFilterText(QString());
  const QString table = tabs_->tabText(index);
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
  if (!records_.load(currentTable())) {
    ui::error(QStringLiteral("资料表【%1】无法读取：%2").arg(currentTable(), records_.lastError()));
    rebindGrid();
    grid_->hide();
    return;
  }
  rebindGrid();
}

void FrmBill_DataTables::rebindGrid() {
  grid_->hide();
  // The red marks carry over to the new binding; a reload clears them first.
  auto *marked = new MarkedCells(this);
  if (marked_) {
    marked->cells = marked_->cells;
    marked->column = marked_->column;
  }
  auto *model = new db::RecordsetModel(&records_.recordset(), marked);
  marked->setSourceModel(model);
  grid_->setSourceModel(marked);
  delete marked_;
  marked_ = marked;
  model_ = model;
  grid_->clearRowFilter();
  if (classFilterValue_) {
    const int field = records_.recordset().fieldIndex(classFilterColumn_);
    const QString value = *classFilterValue_;
    grid_->setRowFilter([this, field, value](int row) {
      if (field < 0)
        return true;
      const QVariant v = records_.recordset().value(row, field);
      return !v.isNull() && v.toString().compare(value, Qt::CaseInsensitive) == 0;
    });
  }
  connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &tl) {
    if (tl.isValid())
      onCellChanged(grid_->shownRow(tl.row()), tl.column());
  });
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
  laying_ = true;
  const QList<datatables::DataColumn> &cols = records_.columns();
  for (int i = 0; i < cols.size(); ++i) {
    grid_->setColumnHidden(i, !cols.at(i).shown);
    SheetColumnStyle style;
    style.multiLine = true;
    style.alignment = int(Qt::AlignLeft | Qt::AlignVCenter);
    grid_->setColumnStyle(i, style);
    if (cols.at(i).shown)
      grid_->setColumnWidthTwips(i, cols.at(i).width * 15);
  }
  if (const auto h = datatables::DataTableStore(db_).rowHeight())
    rowHeightTwips_ = qRound(*h * 15);
  grid_->setDefaultRowHeightTwips(rowHeightTwips_);
  laying_ = false;
}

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

void FrmBill_DataTables::placeControls() {
  const int w = width();
  const int h = height();
  band_->setGeometry(0, 0, w, kBandHeight);
  QMenuBar *mb = bars_->menuBar();
  const int mbh = mb->sizeHint().height();
  mb->setGeometry(0, 0, w, mbh);
  toolBar_->setGeometry(0, mbh, w, kBandHeight - mbh);
  const datatables::DataTableLayout l = datatables::DataTableLayout::compute(w, h, treeShown_);
  if (!l.valid)
    return;
  const bool wasShown = grid_->isVisible();
  grid_->hide();
  tabControl_->setGeometry(l.tabControl);
  const int tabH = tabs_->sizeHint().height();
  tabs_->setGeometry(0, 0, l.tabControl.width(), tabH);
  page_->setGeometry(0, tabH, l.tabControl.width(), l.tabControl.height() - tabH);
  if (treeShown_)
    tree_->setGeometry(twipsRect(l.tree));
  grid_->setGeometry(twipsRect(l.grid));
  grid_->setVisible(wasShown || tabs_->count() > 0);
}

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

QStringList FrmBill_DataTables::columnTexts(int column) const {
  QStringList out;
  const QAbstractItemModel *m = grid_->model();
  for (int r = 0; r < grid_->shownRowCount(); ++r)
    out << m->index(r, column).data(Qt::DisplayRole).toString();
  return out;
}

void FrmBill_DataTables::onCellChanged(int row, int column) {
  const QList<datatables::DataColumn> &cols = records_.columns();
  if (column > 0 && column < cols.size() && row >= 0) {
    const QString header = cols.at(column).name;
    if (datatables::DataTableStore(db_).isUniqueColumn(currentTable(), header)) {
      const QStringList texts = columnTexts(column);
      const int found = datatables::DataTableRecords::findDuplicate(texts, row);
      if (found >= 0) {
        ui::warn(datatables::DataTableRecords::duplicateMessage(header, texts.at(row), found + 1));
        grid_->setActiveCell(row, column);
      }
    }
  }
  DataModified = true;
}

void FrmBill_DataTables::onDoubleClick(int row, int column) {
  Q_UNUSED(row);
  Q_UNUSED(column);
  if (tabs_->count() == 0)
    return;
  const int shown = grid_->activeRow();
  const int record = shown >= 0 ? grid_->sourceRow(shown) : -1;
  if (editMode()) {
    if (CheckLimit(QStringLiteral("修改行")))
      return;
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
  if (laying_ || column < 0 || column >= records_.columns().size() || grid_->isColumnHidden(column))
    return;
  datatables::DataTableStore(db_).storeColumnWidth(currentTable(), records_.columns().at(column).name,
                                                   grid_->columnWidthTwips(column) / 15);
}

void FrmBill_DataTables::onHeaderClicked(int column) {
  if (marks_.contains(column))
    marks_.remove(column);
  else
    marks_.insert(column);
}

void FrmBill_DataTables::onMouseMoveTwips(int yTwips) {
  if (!records_.recordset().isOpen())
    return;
  const int row =
      datatables::hoverRowAt(yTwips, grid_->horizontalHeader()->height() * 15, rowHeightTwips_ - 15,
                             grid_->shownRowCount(), FirstVisibleRow, rowEditing_);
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
  bool ok = false;
  const double pixels = answer->trimmed().toDouble(&ok);
  // Only a height a row can have is taken; anything else changes nothing.
  if (!ok || !(pixels > 0) || pixels * 15 > 409 * 20)
    return;
  if (!datatables::DataTableStore(db_).storeRowHeight(pixels)) {
    ui::error(QStringLiteral("行高未能保存：") + db_.lastError());
    return;
  }
  rowHeightTwips_ = qRound(pixels * 15);
  grid_->setDefaultRowHeightTwips(rowHeightTwips_);
}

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
  if (records_.recordset().fieldCount() <= 1) {
    ui::info(QStringLiteral("请先建立列！"));
    return;
  }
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
    records_.addRecord();
    model_->refresh();
    InitGridColumns(currentTable());
  }
  grid_->show();
  DataModified = true;
}

void FrmBill_DataTables::RemoveRows() {
  if (CheckLimit(QStringLiteral("删除行")))
    return;
  if (tabs_->count() == 0) {
    ui::info(QStringLiteral("请先建立表！"));
    return;
  }
  QList<int> rows = grid_->selectedSourceRows();
  if (rows.isEmpty())
    return;
  // Every selected row goes, from the last up, so that the others keep
  // their places while it runs.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  for (int r : rows)
    model_->deleteRow(r);
  DataModified = true;
}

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
  marked_->column = -1;
  marked_->repaint();
}

void FrmBill_DataTables::selectTab(int index) {
  if (index < 0 || index >= tabs_->count())
    return;
  if (tabs_->currentIndex() == index)
    onTabChanged(index);
  else
    tabs_->setCurrentIndex(index);
  grid_->show();
}

void FrmBill_DataTables::reloadAfterStructure() {
  selectTab(tabs_->currentIndex());
}

int FrmBill_DataTables::selectionTop() const {
  const QList<QRect> blocks = grid_->selectionBlocks();
  if (blocks.isEmpty())
    return -1;
  int top = blocks.first().top();
  for (const QRect &b : blocks)
    top = std::min(top, b.top());
  return top;
}

// ---- table and column operations ----

namespace {

QString existsMessage(const QString &name) {
  return QStringLiteral("表名\"%1\"已存在，请重新命名！").arg(name);
}

} // namespace

void FrmBill_DataTables::NewTable() {
  if (CheckLimit(QStringLiteral("新增表")))
    return;
  if (!askSaveFirst(currentTable()))
    return;
  const QString name = UiService::instance()
                           .inputBox(QStringLiteral("新增表名称："), QString(), QString())
                           .value_or(QString());
  if (name.isEmpty())
    return;
  datatables::DataTableOperations ops(db_);
  if (ops.tableExists(name)) {
    ui::warn(existsMessage(name));
    return;
  }
  if (!ops.createTable(name, tabs_->count())) {
    ui::warn(QStringLiteral("新增表失败：") + ops.lastError());
    return;
  }
  const int i = tabs_->addTab(name);
  tabs_->setTabData(i, false);
  selectTab(i);
}

void FrmBill_DataTables::RenameTable() {
  if (CheckLimit(QStringLiteral("修改表")) || tabs_->count() == 0)
    return;
  const int index = tabs_->currentIndex();
  const QString old = currentTable();
  if (tabs_->tabData(index).toBool()) {
    ui::warn(QStringLiteral("表\"%1\"已设置了保护,请在操作菜单中点击去掉表的保护属性后再修改！").arg(old));
    return;
  }
  if (!askSaveFirst(old))
    return;
  const QString name =
      UiService::instance().inputBox(QStringLiteral("修改表名称："), QString(), old).value_or(QString());
  if (name.isEmpty() || name == old)
    return;
  datatables::DataTableOperations ops(db_);
  if (ops.tableExists(name)) {
    ui::warn(existsMessage(name));
    return;
  }
  if (!ops.renameTable(old, name)) {
    ui::warn(QStringLiteral("修改表失败：") + ops.lastError());
    return;
  }
  {
    const QSignalBlocker block(tabs_);
    tabs_->setTabText(index, name);
  }
  // The rows are read again under the new name, so that later saves reach
  // the renamed table; edits left unsaved come along.
  grid_->hide();
  if (!records_.loadRenamed(name))
    ui::error(QStringLiteral("资料表【%1】无法读取：%2").arg(name, records_.lastError()));
  marks_.clear();
  rebindGrid();
}

void FrmBill_DataTables::CopyTable() {
  if (CheckLimit(QStringLiteral("新增表")) || tabs_->count() == 0)
    return;
  const QString name = UiService::instance()
                           .inputBox(QStringLiteral("复制表名称："), QString(), QString())
                           .value_or(QString());
  if (name.isEmpty())
    return;
  const QString from = currentTable();
  if (!askSaveFirst(from))
    return;
  datatables::DataTableOperations ops(db_);
  if (ops.tableExists(name)) {
    ui::warn(existsMessage(name));
    return;
  }
  const bool withRows =
      UiService::instance().messageBox(QStringLiteral("是否复制表内数据？"), MsgButtons::YesNo,
                                       MsgIcon::Question) == MsgAnswer::Yes;
  if (!ops.copyTable(from, name, withRows, tabs_->count())) {
    ui::warn(QStringLiteral("复制表失败：") + ops.lastError());
    return;
  }
  const bool isProtected = tabs_->tabData(tabs_->currentIndex()).toBool();
  const int i = tabs_->addTab(isProtected ? commandIcon(kProtectId) : QIcon(), name);
  tabs_->setTabData(i, isProtected);
  selectTab(i);
  ui::info(QStringLiteral("复制表成功！"));
}

void FrmBill_DataTables::DeleteTable() {
  if (CheckLimit(QStringLiteral("删除表")) || tabs_->count() == 0)
    return;
  const int index = tabs_->currentIndex();
  const QString name = currentTable();
  if (tabs_->tabData(index).toBool()) {
    ui::warn(QStringLiteral("表\"%1\"已设置了保护,请在操作菜单中点击去掉表的保护属性后再删除！").arg(name));
    return;
  }
  if (UiService::instance().messageBox(QStringLiteral("确定删除表\"%1\"及所含数据吗？").arg(name),
                                       MsgButtons::OkCancel, MsgIcon::Information) != MsgAnswer::Ok)
    return;
  datatables::DataTableOperations ops(db_);
  if (!ops.deleteTable(name)) {
    ui::warn(QStringLiteral("删除表失败：") + ops.lastError());
    return;
  }
  // Unsaved changes of the dropped table have nowhere to go.
  DataModified = false;
  records_.clear();
  {
    const QSignalBlocker block(tabs_);
    tabs_->removeTab(index);
  }
  if (tabs_->count() == 0) {
    rebindGrid();
    grid_->hide();
    tree_->hide();
    treeShown_ = false;
    setClassButton(false);
    return;
  }
  selectTab(std::min(index, int(tabs_->count()) - 1));
}

void FrmBill_DataTables::NewColumn() {
  if (CheckLimit(QStringLiteral("新增列")) || !needTable())
    return;
  if (!askSaveFirst(currentTable()))
    return;
  const QString name = UiService::instance()
                           .inputBox(QStringLiteral("新增列名称："), QStringLiteral("新增列"), QString())
                           .value_or(QString());
  if (name.isEmpty())
    return;
  const db::Recordset &rs = records_.recordset();
  for (int f = 0; f < rs.fieldCount(); ++f)
    if (rs.fieldName(f).compare(name, Qt::CaseInsensitive) == 0) {
      ui::warn(QStringLiteral("列\"%1\"已存在！").arg(rs.fieldName(f)));
      return;
    }
  datatables::DataTableOperations ops(db_);
  if (!ops.addColumn(currentTable(), name)) {
    ui::warn(QStringLiteral("新增列失败：") + ops.lastError());
    return;
  }
  reloadAfterStructure();
}

void FrmBill_DataTables::RenameColumn() {
  if (CheckLimit(QStringLiteral("修改列")) || !needTable())
    return;
  if (!askSaveFirst(currentTable()))
    return;
  const db::Recordset &rs = records_.recordset();
  if (rs.fieldCount() == 0 || marks_.isEmpty())
    return;
  const int field = *std::min_element(marks_.begin(), marks_.end());
  if (field < 0 || field >= rs.fieldCount())
    return;
  const QString old = rs.fieldName(field);
  datatables::DataTableOperations ops(db_);
  if (ops.isColumnProtected(currentTable(), old)) {
    ui::warn(QStringLiteral("列\"%1\"已设置了保护,请在列属性中去掉保护后再修改！").arg(old));
    marks_.remove(field);
    return;
  }
  const QString name = UiService::instance()
                           .inputBox(QStringLiteral("修改列名称："), QStringLiteral("修改列"), old)
                           .value_or(QString());
  if (name.isEmpty() || name.compare(old, Qt::CaseInsensitive) == 0)
    return;
  for (int f = 0; f < rs.fieldCount(); ++f)
    if (f != field && rs.fieldName(f).compare(name, Qt::CaseInsensitive) == 0) {
      ui::warn(QStringLiteral("列\"%1\"已存在！").arg(rs.fieldName(f)));
      return;
    }
  if (!ops.renameColumn(currentTable(), old, name)) {
    ui::warn(QStringLiteral("修改列失败：") + ops.lastError());
    return;
  }
  reloadAfterStructure();
}

void FrmBill_DataTables::DeleteColumn() {
  if (CheckLimit(QStringLiteral("删除列")) || !needTable())
    return;
  if (!askSaveFirst(currentTable()))
    return;
  const db::Recordset &rs = records_.recordset();
  QList<int> fields(marks_.begin(), marks_.end());
  std::sort(fields.begin(), fields.end());
  datatables::DataTableOperations ops(db_);
  // Every marked column's protection is tested before any is dropped, so a
  // refusal leaves the table whole.
  QStringList names;
  for (int f : fields) {
    if (f <= 0 || f >= rs.fieldCount())
      continue;
    const QString name = rs.fieldName(f);
    if (ops.isColumnProtected(currentTable(), name)) {
      ui::warn(QStringLiteral("列\"%1\"已设置了保护,请在列属性中去掉保护后再删除！").arg(name));
      marks_.remove(f);
      return;
    }
    names << name;
  }
  if (!names.isEmpty() && !ops.dropColumns(currentTable(), names)) {
    ui::warn(QStringLiteral("删除列失败：") + ops.lastError());
    return;
  }
  reloadAfterStructure();
}

void FrmBill_DataTables::protectTable() {
  if (CheckLimit(QStringLiteral("保护")) || tabs_->count() == 0)
    return;
  const int index = tabs_->currentIndex();
  const bool on = !tabs_->tabData(index).toBool();
  datatables::DataTableOperations ops(db_);
  if (!ops.setProtected(currentTable(), on)) {
    ui::warn(QStringLiteral("保护未能保存：") + ops.lastError());
    return;
  }
  tabs_->setTabData(index, on);
  tabs_->setTabIcon(index, on ? commandIcon(kProtectId) : QIcon());
}

void FrmBill_DataTables::runReorder() {
  FrmBill_ReorderFolders dialog(db_, QStringLiteral("重排资料表"), this);
  dialog.exec();
  if (!dialog.DialogResult() || dialog.ResultItem().isEmpty())
    return;
  // The tab at the selected name's new place; without a selection the
  // table shown before stays shown.
  const int position = dialog.ResultItem().toInt();
  const QList<datatables::DataTableEntry> tables = datatables::DataTableStore(db_).tables();
  const QString keep = SelTab;
  SelTab = position >= 0 && position < tables.size() ? tables.at(position).name : currentTable();
  LoadTableTabs();
  SelTab = keep;
}

// ---- dialogs of the grid ----

void FrmBill_DataTables::pageSetup() {
  if (tabs_->count() == 0)
    return;
  PreviewEngine engine;
  engine.Caption = PreviewEngine::kPreviewPrefix + datatables::DataTableOperations::windowKey(currentTable());
  MyPrintSet dialog;
  ReportPageSetup::PageSet(engine, dialog, db_);
}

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
  r.caption = datatables::DataTableOperations::windowKey(currentTable());
  r.arguments.insert(QStringLiteral("Key"), r.caption);
  r.setsLoadCaption = caption != QStringLiteral("排序");
  r.parent = this;
  r.arguments.insert(QStringLiteral("Columns"), shownHeaders());
  const data::OpenAnswer answer = data::Opener::instance().open(r);
  if (!answer)
    return;
  if (caption == QStringLiteral("过滤")) {
    const QVariantMap m = answer->toMap();
    if (!m.value(QStringLiteral("DialogResult")).toBool())
      return;
    const QString sql = m.value(QStringLiteral("SqlResult")).toString();
    records_.setFilterText(sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + sql);
    LoadTableData();
    return;
  }
  if (!answer->toBool())
    return;
  if (caption == QStringLiteral("列属性")) {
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

// ---- find, replace and row copy ----

void FrmBill_DataTables::openSearchDialog(bool replace) {
  if (replace && CheckLimit(QStringLiteral("修改行")))
    return;
  if (tabs_->count() == 0)
    return;
  clearMarks();
  data::OpenRequest r;
  r.kind = data::OpenRequest::Kind::Dialog;
  r.window = QStringLiteral("Frm公共_替换");
  r.caption = replace ? QStringLiteral("替换") : QStringLiteral("查找");
  r.mode = r.caption;
  r.parent = this;
  if (replace)
    r.arguments = {{QStringLiteral("Columns"), shownHeaders()}};
  const data::OpenAnswer answer = data::Opener::instance().open(r);
  if (!answer)
    return;
  const QVariantMap m = answer->toMap();
  if (!m.value(QStringLiteral("DialogResult")).toBool())
    return;
  const QString findText = m.value(QStringLiteral("FindTxt")).toString();
  const bool exact = m.value(QStringLiteral("MatchStr")).toBool();
  if (!replace) {
    FindCells(findText, exact);
    return;
  }
  datatables::ReplaceOptions o;
  o.findText = findText;
  o.exact = exact;
  o.replaceText = m.value(QStringLiteral("ReplaceTxt")).toString();
  o.column = m.value(QStringLiteral("ColStr")).toString();
  o.wholeColumn = m.value(QStringLiteral("ColReplace")).toBool();
  ReplaceCells(o);
}

void FrmBill_DataTables::FindCells(const QString &findText, bool exact) {
  clearMarks();
  if (!marked_)
    return;
  const QList<int> records = shownRecords();
  const datatables::DataTableCellSearch search(records_.recordset(), records, shownFields());
  const QList<datatables::GridCell> found = search.find(findText, exact);
  for (const datatables::GridCell &c : found)
    marked_->cells.insert(MarkedCells::key(records.at(c.row), c.field));
  marked_->repaint();
  if (!found.isEmpty())
    grid_->setActiveCell(found.last().row, found.last().field);
}

void FrmBill_DataTables::ReplaceCells(const datatables::ReplaceOptions &options) {
  clearMarks();
  if (!marked_)
    return;
  const QList<int> records = shownRecords();
  datatables::DataTableCellSearch search(records_.recordset(), records, shownFields());
  const datatables::ReplaceResult result = search.replace(options);
  if (!result.refused.isEmpty()) {
    ui::warn(result.refused);
    return;
  }
  for (const datatables::GridCell &c : result.marked)
    marked_->cells.insert(MarkedCells::key(records.at(c.row), c.field));
  marked_->column = result.markedColumn;
  // The new values wait for 保存 like any edit.
  if (result.changed)
    DataModified = true;
  model_->refresh();
  InitGridColumns(currentTable());
  if (result.active.row >= 0)
    grid_->setActiveCell(result.active.row, result.active.field);
}

void FrmBill_DataTables::CopyRows() {
  if (tabs_->count() == 0)
    return;
  QAction *paste = CommandBars::itemAt(toolBar_, 13);
  const QList<QRect> blocks = grid_->selectionBlocks();
  if (blocks.isEmpty()) {
    if (paste)
      paste->setEnabled(false);
    return;
  }
  const int first = blocks.first().top();
  const int last = blocks.first().bottom();
  CopyFirstRow = QString::number(first + 1);
  CopyLastRow = QString::number(last + 1);
  // The texts are taken now: a paste writes what was copied, whatever the
  // rows hold by then.
  copied_.clear();
  const db::Recordset &rs = records_.recordset();
  const QAbstractItemModel *m = grid_->model();
  for (int r = first; r <= last && r < grid_->shownRowCount(); ++r) {
    QMap<QString, QString> row;
    for (int f = 1; f < rs.fieldCount(); ++f)
      row.insert(rs.fieldName(f), m->index(r, f).data(Qt::DisplayRole).toString());
    copied_ << row;
  }
  if (paste)
    paste->setEnabled(true);
}

void FrmBill_DataTables::PasteRows() {
  if (CheckLimit(QStringLiteral("新增行")) || tabs_->count() == 0)
    return;
  const int start = selectionTop();
  if (start < 0 || copied_.isEmpty())
    return;
  grid_->hide();
  db::Recordset &rs = records_.recordset();
  const QList<int> records = shownRecords();
  for (int k = 0; k < copied_.size(); ++k) {
    const int record = start + k < records.size() ? records.at(start + k) : records_.addRecord();
    // The key is never pasted: each row keeps its own ID.
    for (auto it = copied_.at(k).begin(); it != copied_.at(k).end(); ++it) {
      const int f = rs.fieldIndex(it.key());
      if (f > 0)
        rs.setValue(record, f, it.value());
    }
  }
  model_->refresh();
  InitGridColumns(currentTable());
  grid_->show();
  DataModified = true;
}

// ---- rows in and out ----

void FrmBill_DataTables::ImportData() {
  if (!needTable() || records_.recordset().fieldCount() < 2)
    return;
  data::OpenRequest r;
  r.kind = data::OpenRequest::Kind::Dialog;
  r.window = QStringLiteral("Frm公共_导入");
  r.mode = QStringLiteral("资料表");
  r.parent = this;
  QStringList columns = shownHeaders();
  columns.removeAll(QStringLiteral("ID"));
  r.arguments = {
      {QStringLiteral("ActForm"), QStringLiteral("资料表")},
      {QStringLiteral("Columns"), columns},
      {QStringLiteral("Recordset"), QVariant::fromValue(reinterpret_cast<quintptr>(&records_.recordset()))}};
  const data::OpenAnswer answer = data::Opener::instance().open(r);
  const QVariantMap m = answer ? answer->toMap() : QVariantMap();
  const QString created = m.value(QStringLiteral("CreatNew")).toString();
  if (!created.isEmpty()) {
    const int i = tabs_->addTab(created);
    tabs_->setTabData(i, false);
    selectTab(i);
    return;
  }
  if (m.value(QStringLiteral("ResultDlg"), answer ? answer->toBool() : false).toBool())
    DataModified = true;
  model_->refresh();
  InitGridColumns(currentTable());
  grid_->show();
}

void FrmBill_DataTables::ExportToExcel() {
  if (!needTable())
    return;
  workbook::ExportTable table;
  table.setHeaderRows(1);
  const QAbstractItemModel *m = grid_->model();
  int k = 0;
  for (int f : shownFields()) {
    table.setText(0, k, records_.recordset().fieldName(f));
    // Twips to the sheet's characters, the remainder dropped.
    table.setColumnWidth(k, double(qRound(double(grid_->columnWidthTwips(f))) / 126));
    for (int r = 0; r < grid_->shownRowCount(); ++r) {
      const QString text = m->index(r, f).data(Qt::DisplayRole).toString();
      if (!text.isEmpty())
        table.setText(r + 1, k, text);
    }
    ++k;
  }
  // A table a workbook cannot hold is refused before a file is asked for.
  workbook::Workbook book;
  if (const workbook::Error e = table.toWorkbook(book)) {
    ui::error(QStringLiteral("导出失败：") + e.message);
    return;
  }
  // A table name may hold a "/", which a file name cannot.
  QString suggested = windowTitle() + QStringLiteral(" - ") + currentTable();
  suggested.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
  const QString path = UiService::instance().saveFileName(
      QStringLiteral("保存"), QStringLiteral("Excel 97-2003 file (*.xls)|*.xls"), suggested);
  if (path.isEmpty())
    return;
  if (const workbook::Error e = workbook::WorkbookWriter::write(book, path)) {
    ui::error(QStringLiteral("导出\"") + path + QStringLiteral("\"失败：") + e.message);
    return;
  }
  ui::info(QStringLiteral("导出\"") + path + QStringLiteral("\"成功！"));
}

void FrmBill_DataTables::DrawGrid(bool NowPrint) {
  if (tabs_->count() == 0 || grid_->shownRowCount() == 0) {
    ui::info(QStringLiteral("没发现可打印的内容！"));
    return;
  }
  const QString key = datatables::DataTableOperations::windowKey(currentTable());
  PreviewEngine engine;
  engine.Caption = PreviewEngine::kPreviewPrefix + key;
  const int rows = grid_->shownRowCount();
  engine.BeginReport(key, rows, float(rowHeightTwips_), QString());
  const QAbstractItemModel *m = grid_->model();
  const QList<datatables::DataColumn> &cols = records_.columns();
  // Every column but the key is printed, hidden ones at their stored width.
  for (int f = 1; f < records_.recordset().fieldCount(); ++f) {
    const int width =
        grid_->isColumnHidden(f) && f < cols.size() ? cols.at(f).width * 15 : grid_->columnWidthTwips(f);
    engine.DrawColHeader(records_.recordset().fieldName(f), float(width), 0);
    for (int r = 0; r < rows; ++r)
      engine.DrawCell(m->index(r, f).data(Qt::DisplayRole).toString(), r, f - 1, 0, 0);
  }
  ReportPageSetup::PrintSet(engine, CurrentPrinter::instance(), db_);
  showReportPreview(engine, NowPrint, this);
}

} // namespace tq
