#include "query/frm_bill_query.h"

#include "data/check_limit.h"
#include "data/kept_columns.h"
#include "data/names.h"
#include "data/opener.h"
#include "data/session.h"
#include "platform/controls/command_bars.h"
#include "platform/controls/sheet_cell_delegate.h"
#include "platform/controls/sheet_view.h"
#include "platform/controls/whole_amounts.h"
#include "platform/db/database.h"
#include "platform/ui/listing_progress.h"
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
#include "query/kept_template_reads.h"
#include "query/listing_release.h"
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
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

namespace tq::query {

namespace {

constexpr int kTwips = 15;
// A listing this long is freed on a worker rather than on the clerk's path.
constexpr int kFreeAsideRows = 1000;

QList<QPointer<FrmBill_Query>> &shared() {
  static QList<QPointer<FrmBill_Query>> windows;
  return windows;
}

QIcon nodeIcon(int picture) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor c = picture == 1   ? QColor(0xd9, 0xa4, 0x41)
                   : picture == 3 ? QColor(0x5b, 0x8d, 0xd6)
                                  : QColor(0x2e, 0x9e, 0x5b);
  p.setBrush(c);
  p.setPen(c.darker(150));
  if (picture == 1)
    p.drawRect(QRectF(1.5, 3.5, 13, 10));
  else
    p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
  return QIcon(pm);
}

} // namespace

FrmBill_Query *FrmBill_Query::open(QueryMode mode, const QString &templateName, const QString &caption,
                                   QWidget *parent, bool newInstance) {
  if (!data::Session::current().isOpen())
    return nullptr;
  FrmBill_Query *w = nullptr;
  if (!newInstance) {
    for (const auto &p : shared())
      if (p)
        w = p;
  }
  if (w && (w->mode_ != mode || w->template_ != templateName)) {
    // The shared window takes another mode or template as a new instance; unsaved
    // edits the user keeps (Cancel) keep the old one up instead.
    QWidget *frame = w->parentWidget() ? w->parentWidget() : w;
    if (!frame->close())
      return w;
    w = nullptr;
  }
  if (!w) {
    data::QueryWindowState *before = data::QueryWindowState::current();
    w = new FrmBill_Query(mode, templateName, caption, data::Session::current().db(), nullptr);
    if (!newInstance)
      shared() << w;
    else // a summary window is not the one the bill form follows
      data::QueryWindowState::setCurrent(before);
    QMdiArea *area = nullptr;
    if (auto *main = qobject_cast<QMainWindow *>(parent))
      area = main->findChild<QMdiArea *>();
    if (area) {
      const QScopedValueRollback<bool> opening(w->opening_, true);
      QMdiSubWindow *sub = addMaximized(area, w, [area, w](QMdiSubWindow *made) {
        made->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(area, &QMdiArea::subWindowActivated, w, [w, made](QMdiSubWindow *active) {
          if (active == made)
            w->refreshOnActivation();
        });
      });
      // A window opened as a modal dialog closes (a summary) must stay in
      // front: the main window, activated again, gives the focus back to
      // the widget it last held, and that widget's sub-window comes up.
      area->setActiveSubWindow(sub);
      w->setFocus();
      return w;
    }
    w->resize(1000, 700);
  }
  const QScopedValueRollback<bool> opening(w->opening_, true);
  bringToFront(w);
  return w;
}

FrmBill_Query::FrmBill_Query(QueryMode mode, const QString &templateName, db::Database &db, QWidget *parent)
    : FrmBill_Query(mode, templateName, data::templateCaption(modeText(mode), templateName), db, parent) {}

FrmBill_Query::FrmBill_Query(const QString &caption, db::Database &db, QWidget *parent)
    : FrmBill_Query(queryModeOf(caption), templateOfCaption(caption), caption, db, parent) {}

FrmBill_Query::FrmBill_Query(QueryMode mode, const QString &name, const QString &caption, db::Database &db,
                             QWidget *parent)
    : QWidget(parent), db_(db), mode_(mode), template_(name) {
  setObjectName(windowName());
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(caption);
  data::setWindowTemplate(this, templateName());

  // Older account sets lack the classification column; add it once.
  QueryBuilder::ensureClassificationColumn(db_);
  SetFormIcon(this);

  commandBars_ = new CommandBars(this);
  bars_ = std::make_unique<QueryCommandBars>(commandBars_);
  bars_->build(mode_);
  toolbar_ = bars_->toolbar();
  commands_ = std::make_unique<CommandDispatcher>();
  registerCommands();
  connect(commandBars_, &CommandBars::Execute, this,
          [this](int, const QString &caption) { execute(caption); });

  // Only a listing of a record table is classified in a tree.
  if (listsTable(mode_)) {
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TreeView1"));
    tree_->setHeaderHidden(true);
    tree_->setFixedWidth(4455 / kTwips);
    tree_->hide();
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
      if (!item->parent())
        chooseTreeNode(0);
      else
        chooseTreeNode(item->parent()->indexOfChild(item) + 1);
    });
  }

  grid_ = new SheetView(this);
  grid_->setObjectName(QStringLiteral("fpSpread1"));
  // A double-click opens the row's bill (or, in batch printing, edits the
  // cell itself): it never also starts an edit of its own.
  grid_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  connect(grid_, &QAbstractItemView::clicked, this,
          [this](const QModelIndex &i) { clickCell(grid_->sourceRow(i.row()) + 1, i.column() + 1); });
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { clickCell(0, column + 1); });
  grid_->viewport()->setMouseTracking(true);
  grid_->viewport()->installEventFilter(this);
  connect(grid_, &SheetView::sheetDoubleClicked, this, [this](int row, int column) {
    if (row >= 0)
      doubleClickCell(grid_->sourceRow(row) + 1, column + 1);
  });
  connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
    if (!layingOut_)
      storeColumnWidth(column + 1);
  });
  connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { topShownRow_ = grid_->rowAt(0) + 1; });

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(commandBars_->menuBar());
  layout->addWidget(toolbar_);
  auto *body = new QHBoxLayout;
  body->setContentsMargins(4, 4, 4, 4);
  body->setSpacing(3);
  if (tree_)
    body->addWidget(tree_);
  body->addWidget(grid_, 1);
  layout->addLayout(body, 1);

  data::QueryWindowState::setCurrent(this);
}

FrmBill_Query::~FrmBill_Query() {
  data::QueryWindowState::clear(this);
  // The grid's model reads the record set, a member that goes before the
  // child widgets do.
  grid_->setSourceModel(nullptr);
  delete model_;
  model_ = nullptr;
}

void FrmBill_Query::registerCommands() {
  commands_->on(QStringLiteral("退出"), [this] {
    // In the main window the frame closes, and with it this window; closing
    // only this window would leave an empty frame behind.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
      sub->close();
    else
      close();
  });
  commands_->on(QStringLiteral("保存"), [this] {
    grid_->setFocus();
    SendKeyStroke(Qt::Key_Tab, false);
    if (!hasPendingEdits()) {
      // Nothing to write: no save is claimed.
      dataChanged_ = false;
      return;
    }
    if (!SaveBatch()) {
      saveFailed();
      return;
    }
    ui::info(QStringLiteral("保存成功！"));
    if (mode_ == QueryMode::Manage)
      data::Opener::billOverviewChanged();
    dataChanged_ = false;
  });
  commands_->on(QStringLiteral("取消"), [this] {
    rs_.cancelBatch();
    addTable();
    dataChanged_ = false;
  });
  commands_->on(QStringLiteral("复制行"), [this] {
    QList<int> rows = grid_->selectedSourceRows();
    QAction *paste = bars_->button(17);
    if (rows.isEmpty() || !model_) {
      if (paste)
        paste->setEnabled(false);
      return;
    }
    std::sort(rows.begin(), rows.end());
    // The rows are taken as values now, so later edits, sorts or reloads
    // cannot change what a paste writes.
    copiedRows_.clear();
    for (int r = rows.first(); r <= rows.last(); ++r) {
      QVariantList values;
      for (int c = 0; c < model_->columnCount(); ++c) {
        const int f = rs_.fieldIndex(model_->fieldOf(c));
        values << (f >= 0 ? rs_.value(r, f) : QVariant());
      }
      copiedRows_ << values;
    }
    if (paste)
      paste->setEnabled(true);
  });
  commands_->on(QStringLiteral("粘贴行"), [this] {
    const QList<int> rows = grid_->selectedSourceRows();
    if (rows.isEmpty() || copiedRows_.isEmpty())
      return;
    pasteRows(*std::min_element(rows.begin(), rows.end()) + 1);
  });
  commands_->on(QStringLiteral("行高"), [this] { SetRowHeight(); });
  commands_->on(QStringLiteral("冻结列"), [this] { SetFrozenCols(); });
  commands_->on(QStringLiteral("删除行"), [this] {
    if (!CheckLimit(mode().left(4) + QStringLiteral("_删除")))
      DeleteSelectedRows();
  });
  commands_->on(QStringLiteral("新增行"), [this] {
    if (!CheckLimit(QStringLiteral("批量套打_新增")))
      AddBlankRow();
  });
  commands_->on(QStringLiteral("导出"), [this] {
    if (!CheckLimit(mode().left(4) + QStringLiteral("_导出")))
      ExportToExcel();
  });
  commands_->on(QStringLiteral("打印"), [this] { DrawGrid(true); });
  commands_->on(QStringLiteral("预览"), [this] { DrawGrid(false); });
  commands_->on(QStringLiteral("查找"), [this] { searchDialog(false); });
  commands_->on(QStringLiteral("替换"), [this] { searchDialog(true); });
  commands_->on(QStringLiteral("导入"), [this] {
    if (!CheckLimit(mode().left(4) + QStringLiteral("_导入")))
      ImportData();
  });
  commands_->on(QStringLiteral("计算器"), [] {
    const QStringList command = Settings::current().calculatorCommand();
    if (command.isEmpty() || !UiService::instance().startProgram(command.first(), command.mid(1)))
      ui::warn(calculatorNotStartedText(command));
  });
  for (const QString &c : {QStringLiteral("排序"), QStringLiteral("过滤"), QStringLiteral("列属性")})
    commands_->on(c, [this, c] { gridDialog(c); });
  commands_->on(QStringLiteral("票据汇总"), [this] { summaryCommand(); });
  commands_->on(QStringLiteral("连续套打"), [this] { continuousPrint(); });
  commands_->on(QStringLiteral("页面"), [this] { pageSetup(); });
  commands_->on(QStringLiteral("号码登记"), [this] { registerNumbers(); });
  commands_->on(QStringLiteral("数据转入套打表"), [this] { transferRecords(true); });
  commands_->on(QStringLiteral("数据转入查询表"), [this] { transferRecords(false); });
  for (const QString &s : BillStatus::fields()) {
    commands_->on(s, [this, s] { statusCommand(s); });
    const QString undo = QStringLiteral("反") + s;
    commands_->on(undo, [this, undo] { statusCommand(undo); });
  }
}

bool FrmBill_Query::execute(const QString &caption) {
  if (commands_->dispatch(caption))
    return true;
  // Commands of other windows open through the opener once they exist.
  ui::info(QStringLiteral("该功能尚未提供"));
  return false;
}

QString FrmBill_Query::templateName() const {
  return showsSum(mode_) && mode_ != QueryMode::SingleSummary ? QString() : template_;
}

QString FrmBill_Query::windowKey() const {
  return data::templateCaption(modeText(mode_), template_);
}

QString FrmBill_Query::tableName() const {
  if (!listsTable(mode_))
    return QString();
  return QueryBuilder::tableFor(mode_, templateName());
}

int FrmBill_Query::recordCount() const {
  return rs_.isOpen() ? rs_.recordCount() : 0;
}

void FrmBill_Query::setMyRow(int row) {
  const int count = recordCount();
  // A remembered row past the end of a narrower list stands on the last record.
  myRow_ = count == 0 ? 0 : std::clamp(row, 0, count);
  if (myRow_ > 0) {
    rs_.setPosition(myRow_ - 1);
    placingRow_ = true;
    grid_->setRowSelection(false);
    grid_->selectRow(grid_->shownRow(myRow_ - 1));
    placingRow_ = false;
  }
}

QStringList FrmBill_Query::columnHeaders() const {
  QStringList out;
  if (model_)
    for (int c = 0; c < model_->columnCount(); ++c)
      out << model_->fieldOf(c);
  return out;
}

QVariant FrmBill_Query::currentValue(const QString &field) const {
  if (!rs_.isOpen() || rs_.bof() || rs_.eof())
    return {};
  const int f = rs_.fieldIndex(field);
  if (f < 0)
    return {};
  const QVariant v = rs_.value(rs_.position(), f);
  return v.isNull() ? QVariant() : v;
}

qint64 FrmBill_Query::currentRecordId() const {
  return currentValue(QStringLiteral("ID")).toLongLong();
}

void FrmBill_Query::setRowMode() {
  grid_->setRowSelection(false);
}

void FrmBill_Query::setFilter(const QList<FilterCondition> &conditions) {
  filter_ = conditions;
}

void FrmBill_Query::addTable() {
  // Reading, sorting and filtering a large table takes its time: it shows
  // its progress and may be cancelled, and the time limit meant for the
  // file's own SQL does not cut it off. Meanwhile its dialog's events run:
  // an activation then asks for the list being made.
  if (listing_)
    return;
  listing_ = true;
  const auto done = qScopeGuard([this] { listing_ = false; });
  ListingProgress progress(this);
  const db::LongRead read(db_, [&progress] { return progress.tick(); });
  // The grid is frozen, not hidden, while its rows are read and bound:
  // hidden and shown again, it took its window's frame and ground along
  // into the next paint.
  grid_->setUpdatesEnabled(false);
  const auto thaw = qScopeGuard([this] { grid_->setUpdatesEnabled(true); });
  topShownRow_ = 1;
  error_.clear();
  const QString t = templateName();
  if (listsTable(mode_)) {
    prepareQuery();
    const QString table = QueryBuilder::tableFor(mode_, t);
    const QStringList columns = data::keptColumnNames(db_, table);
    SqlText filter;
    if (!filter_.isEmpty()) {
      const auto f = QueryBuilder::filterCondition(filter_, columns, &error_);
      if (!f) {
        // A filter naming a column that is gone lists nothing rather than failing.
        ui::warn(error_);
        return;
      }
      filter = *f;
    }
    if (mode_ == QueryMode::Manage) {
      const QStringList elems = QueryBuilder::elementColumns(db_, t, data::tbl::BatchPrefix + t);
      QStringList listed;
      const QStringList queryColumns = data::keptColumnNames(db_, data::tbl::QueryPrefix + t);
      for (const QString &e : elems)
        if (queryColumns.contains(e))
          listed << e;
      parts_ = QueryBuilder::managementParts(t, listed, filter, orderStr_);
      bind(parts_.toSql());
    } else {
      parts_ = QueryBuilder::tableParts(mode_, t, filter, treeFilter_, orderStr_);
      bind(parts_.toSql());
      if (myRow_ > 0)
        setMyRow(myRow_);
    }
  } else if (showsSum(mode_) && !MySum.isEmpty()) {
    parts_ = QueryParts();
    parts_.handed = SqlText{MySum, MySumParams};
    bind(parts_.handed, listedSum_.standing(db_));
    listedSum_.read();
  }
}

void FrmBill_Query::prepareQuery() {
  const kept::TemplateReads reads = kept::templateReads(db_, templateName());
  const QStringList &classes = reads.classification;
  tree_->setVisible(!classes.isEmpty());
  // A node chosen on a column that no longer classifies (列属性 moved the
  // classification) filters no more: the grid follows the tree it shows.
  if (classes.isEmpty() || classes.first() != treeFilterColumn_)
    treeFilter_ = {};
  if (!classes.isEmpty())
    fillClassTree(classes.first());
  orderStr_ = QueryBuilder::orderClause(reads.sortRows);
}

void FrmBill_Query::fillClassTree(const QString &column) {
  if (tree_->isHidden())
    return;
  tree_->clear();
  auto *root = new QTreeWidgetItem(tree_, {column});
  root->setData(0, Qt::UserRole, QStringLiteral("Parent"));
  root->setIcon(0, nodeIcon(1));
  const QString table = QueryBuilder::tableFor(mode_, templateName());
  for (const QVariant &v : QueryBuilder::distinctValues(db_, table, column)) {
    auto *node = new QTreeWidgetItem(root, {sheetPlainText(v)});
    node->setData(0, Qt::UserRole, QStringLiteral("R") + v.toString());
    node->setData(0, Qt::UserRole + 1, v);
    node->setIcon(0, nodeIcon(3));
  }
  root->setExpanded(true);
}

void FrmBill_Query::chooseTreeNode(int position) {
  QTreeWidgetItem *root = tree_ ? tree_->topLevelItem(0) : nullptr;
  if (!root)
    return;
  QTreeWidgetItem *node = position > 0 ? root->child(position - 1) : root;
  treeFilter_ = {};
  treeFilterColumn_ = root->text(0);
  if (node && node != root) {
    const QStringList columns = data::keptColumnNames(db_, QueryBuilder::tableFor(mode_, templateName()));
    if (auto c = QueryBuilder::treeCondition(root->text(0), node->data(0, Qt::UserRole + 1), columns))
      treeFilter_ = *c;
  }
  addTable();
  if (QTreeWidgetItem *again = tree_->topLevelItem(0)) {
    QTreeWidgetItem *n = position > 0 ? again->child(position - 1) : again;
    tree_->setCurrentItem(n ? n : again);
  }
}

void FrmBill_Query::bind(const SqlText &sql, const SqlText *run) {
  lastSql_ = sql;
  // The grid keeps its model, emptied until the new listing's columns are
  // bound: one reset of the grid and its headers, where a model made anew
  // was detached and attached, each time a reset of its own.
  if (model_)
    model_->beginRebind();
  // Freeing a listing of a hundred thousand rows took longer than reading
  // the few the next one keeps: the old rows (plain values, no Qt objects)
  // are kept until the new listing is read and shown, and freed aside
  // (listing_release.h). Freed while it was read, the worker and the
  // reading took turns at the allocator, and the read of a few thousand
  // rows after a million took twice its time.
  std::unique_ptr<db::Recordset> old;
  if (rs_.recordCount() > kFreeAsideRows)
    old = std::make_unique<db::Recordset>(std::move(rs_));
  rs_.close();
  // A listing of a record table is kept for a summary of the same records.
  const bool ofTable = !parts_.table.isEmpty();
  if (ofTable)
    listed_.beforeRead(db_);
  else
    listed_.forget();
  const SqlText &read = run ? *run : sql;
  ran_ = read.sql;
  const bool opened = rs_.open(db_, read.sql, read.params);
  if (ofTable)
    listed_.afterRead(db_, opened);
  listing_release::later(std::move(old));
  if (!opened) {
    if (model_) {
      model_->bindFields({});
      grid_->setSourceModel(nullptr);
      delete model_;
      model_ = nullptr;
    }
    error_ = rs_.lastError();
    ui::warn(QStringLiteral("记录未能列出：") + error_); // an empty grid would say there are none
    return;
  }
  hoverRow_ = 0;
  if (!model_)
    makeModel();
  initGridColumns();
}

void FrmBill_Query::makeModel() {
  model_ = new QueryGridModel(&rs_, this);
  connect(model_, &QueryGridModel::edited, this, [this](int row) {
    dataChanged_ = true;
    if (!inFormula_)
      RunTemplateFormula(row + 1);
  });
  // The record set's current record follows the grid's active row. Leaving
  // the row ends the bill form's row mode and row editing: whole rows are
  // selected again, several with Ctrl and Shift. The click that leaves it
  // has already chosen its selection, so it stays an ordinary click.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, model_,
          [this](const QModelIndex &current) {
            if (!current.isValid())
              return;
            rs_.setPosition(grid_->sourceRow(current.row()));
            if (!placingRow_)
              grid_->setRowSelection(true);
          });
}

void FrmBill_Query::initGridColumns() {
  // Widths set here come from the template; only the user's drags are stored.
  layingOut_ = true;
  const auto done = qScopeGuard([this] { layingOut_ = false; });
  const GridLayout layout = GridLayoutBuilder::build(db_, mode_, templateName(), rs_, !MyGroup.isEmpty());
  QStringList fields;
  for (const GridColumn &c : layout.columns)
    fields << c.field;
  model_->bindFields(fields);
  // Shown once its columns are bound: shown before, the grid would be
  // reset and laid out once more by the binding.
  grid_->setSourceModel(model_);
  grid_->layOutColumns([&] {
    for (int i = 0; i < layout.columns.size(); ++i) {
      const GridColumn &c = layout.columns.at(i);
      grid_->setColumnHidden(i, c.hidden);
      grid_->setColumnWidthTwips(i, (c.widthPx >= 0 ? c.widthPx : 120) * kTwips);
      if (c.type.set)
        grid_->setColumnStyle(i, c.type.style);
      if (c.type.set && c.type.style.kind == SheetCellKind::Number && !c.hidden)
        if (const int f = rs_.fieldIndex(c.field); f >= 0)
          // Amounts show whole, the widest found by value: measuring every
          // row's text would take long in a grid of a million records.
          widenToShowWhole(grid_, i, widestNumberTexts(c.type.style, rs_.recordCount(), [&](int r) {
                             return rs_.value(r, f);
                           }));
      model_->setLocked(i, c.locked);
      if (c.type.pictures == PictureSource::Path) {
        const int f = rs_.fieldIndex(c.field);
        for (int r = 0; r < rs_.recordCount(); ++r) {
          const QVariant v = rs_.value(r, f);
          if (v.isNull())
            continue;
          QFile file(v.toString());
          if (file.open(QIODevice::ReadOnly))
            model_->setCellPicture(r, i, file.readAll());
        }
      }
    }
  });
  if (layout.rowHeightPx > 0)
    grid_->setDefaultRowHeightTwips(layout.rowHeightPx * kTwips);
  grid_->setFrozenColumns(std::min<int>(layout.frozen, int(layout.columns.size())));
  if (mode_ == QueryMode::Batch)
    formulaStr_ = layout.formula;
  if (mode_ == QueryMode::Manage) {
    for (int i = 0; i < layout.statusColours.size() && i < 6; ++i)
      statusColor_[i + 1] = layout.statusColours.at(i);
    addressedRow_ = -1;
    ShowBillStatus();
  }
  if (rs_.recordCount() > 0)
    rs_.moveFirst();
}

QStringList FrmBill_Query::statusTexts(int row) const {
  QStringList out;
  for (int c = 3; c <= 6; ++c)
    out << (model_ ? model_->cellText(row - 1, c - 1) : QString());
  return out;
}

void FrmBill_Query::ShowBillStatus() {
  if (mode_ != QueryMode::Manage || !model_)
    return;
  if (addressedRow_ >= 1) {
    const int active =
        grid_->currentIndex().isValid() ? grid_->sourceRow(grid_->currentIndex().row()) + 1 : addressedRow_;
    const int first = BillStatus::firstStatus(statusTexts(active));
    const QStringList bar = BillStatus::toolbarEnabled(first);
    const QStringList menu = BillStatus::menuEnabled(first);
    for (int p = 2; p <= 5; ++p)
      bars_->button(p)->setEnabled(bar.contains(bars_->button(p)->text()));
    for (int p = 2; p <= 9; ++p)
      bars_->menuItem(4, p)->setEnabled(menu.contains(bars_->menuItem(4, p)->text()));
  }
  for (int r = 1; r <= model_->rowCount(); ++r) {
    model_->setRowColor(r - 1, fromWinColor(statusColor_[BillStatus::colourEntry(statusTexts(r))]));
    addressedRow_ = r;
  }
}

void FrmBill_Query::clickCell(int row, int column) {
  addressedRow_ = row;
  if (row >= 1 && row <= recordCount()) {
    rs_.setPosition(row - 1);
    if (grid_->sourceRow(grid_->activeRow()) != row - 1)
      grid_->setActiveCell(grid_->shownRow(row - 1), std::max(column - 1, 0));
  }
  ShowBillStatus();
}

void FrmBill_Query::storeColumnWidth(int column) {
  if (!model_ || column < 1 || column > model_->columnCount())
    return;
  const double width = grid_->columnWidthTwips(column - 1) / double(kTwips);
  const QString name = model_->fieldOf(column - 1);
  if (mode_ == QueryMode::Manage && column <= 6)
    db_.exec(QStringLiteral("UPDATE 票据管理属性 SET 列宽=? WHERE 控件名称=?"), {width, name});
  else if (mode_ == QueryMode::Query || mode_ == QueryMode::Batch)
    db_.exec(QStringLiteral("UPDATE 模板明细表 SET 列宽=? WHERE 票据模板名称=? AND 控件名称=?"),
             {width, templateName(), name});
}

void FrmBill_Query::doubleClickCell(int row, int column) {
  if (recordCount() == 0 || row < 1 || row > recordCount())
    return;
  if (mode_ == QueryMode::Query || mode_ == QueryMode::Manage) {
    if (CheckLimit(QStringLiteral("票据查询_修改")))
      return;
    for (QWidget *w : QApplication::allWidgets())
      if (w->objectName() == QStringLiteral("Frm票据打印_票据打印") && w->isVisible()) {
        ui::info(QStringLiteral("已存在票据打印,请从主界面直接进入票据查询后操作!"));
        return;
      }
    rs_.setPosition(row - 1);
    myRow_ = row;
    data::OpenRequest r = data::OpenRequest::forTemplate(QStringLiteral("Frm票据打印_票据打印"),
                                                         QStringLiteral("票据打印"), templateName());
    r.parent = window();
    data::Opener::instance().open(r);
    return;
  }
  if (mode_ != QueryMode::Batch || CheckLimit(QStringLiteral("批量套打_修改")))
    return;
  const int f = column >= 1 && model_ ? rs_.fieldIndex(model_->fieldOf(column - 1)) : -1;
  if (f >= 0 && rs_.fieldKind(f) == db::ColumnKind::Binary) {
    const QString path = UiService::instance().openFileName(
        QString(), QStringLiteral("图像文件(*.bmp;*.ico;*.jpg;*.png;*.gif)|*.bmp;*.ico;*.jpg;*.png;*.gif"));
    // The dialog gives no name on cancel, which ends the double-click.
    if (path.isEmpty())
      return;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
      const QByteArray bytes = file.readAll();
      rs_.setValue(row - 1, f, bytes);
      model_->setCellPicture(row - 1, column - 1, bytes);
      dataChanged_ = true;
    }
  }
  rs_.setPosition(row - 1);
  const QModelIndex i = grid_->model()->index(grid_->shownRow(row - 1), std::max(column - 1, 0));
  grid_->setCurrentIndex(i);
  grid_->edit(i);
}

int FrmBill_Query::hoverAt(int y) {
  if (mode_ == QueryMode::Manage || !model_ || recordCount() == 0)
    return 0;
  const int shown = y < 0 ? -1 : grid_->rowAt(y);
  // Over no row, or while a row is being edited (an open cell editor has
  // the focus inside the grid): no highlight.
  QWidget *focus = QApplication::focusWidget();
  const bool editing = focus && focus != grid_ && grid_->isAncestorOf(focus);
  const int row = shown < 0 || editing ? 0 : grid_->sourceRow(shown) + 1;
  if (row == hoverRow_)
    return row; // still over the highlighted row
  if (hoverRow_ > 0)
    model_->setRowColor(hoverRow_ - 1, QColor());
  hoverRow_ = row;
  if (row > 0)
    model_->setRowColor(row - 1, hoverColor());
  return row;
}

bool FrmBill_Query::eventFilter(QObject *watched, QEvent *event) {
  if (grid_ && watched == grid_->viewport()) {
    if (event->type() == QEvent::MouseMove)
      hoverAt(static_cast<QMouseEvent *>(event)->position().toPoint().y());
    else if (event->type() == QEvent::Leave)
      hoverAt(-1);
  }
  return QWidget::eventFilter(watched, event);
}

void FrmBill_Query::closeEvent(QCloseEvent *event) {
  if (dataChanged_) {
    const MsgAnswer a = UiService::instance().messageBox(QStringLiteral("是否保存对数据的更改？"),
                                                         MsgButtons::YesNoCancel, MsgIcon::Question);
    if (a == MsgAnswer::Cancel) {
      event->ignore();
      return;
    }
    if (a == MsgAnswer::Yes) {
      grid_->setFocus();
      SendKeyStroke(Qt::Key_Tab, false);
      if (!SaveBatch()) {
        // The changes stay, and so does the window, for the user to decide.
        saveFailed();
        event->ignore();
        return;
      }
    }
    dataChanged_ = false;
  }
  data::QueryWindowState::clear(this);
  event->accept();
}

bool FrmBill_Query::event(QEvent *e) {
  if (e->type() == QEvent::WindowActivate && !parentWidget())
    refreshOnActivation();
  return QWidget::event(e);
}

bool FrmBill_Query::hasPendingEdits() const {
  return dataChanged_ || (rs_.isOpen() && rs_.hasPendingChanges());
}

void FrmBill_Query::refreshOnActivation() {
  // Querying again would drop the edits not saved yet: they stay, and the
  // list is refreshed on an activation once they are saved or cancelled.
  // The activation that opening the window brings lists nothing: whoever
  // opens it lists it once it has its summary, filter or mode.
  if (!opening_ && !hasPendingEdits())
    addTable();
}

} // namespace tq::query
