/*
 * Builds a dialog in which the user edits a grid of linked-query settings and keeps them as named
 * schemes. The data lives in logic_; handlers pass user actions to it, and refresh() redraws the
 * whole grid from it. Two editors, a choice box and a title line, stay hidden until a cell is
 * clicked and are then laid over it. Code that refills the scheme box blocks its signals, since a
 * change of its text loads a scheme.
 */
#include "query/frm_bill_linked_query.h"

#include "platform/ui/program_folder.h"
#include "platform/ui/window_routines.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

namespace tq::query {

namespace {

// The scheme box reads the stored names afresh whenever its list drops down,
// so that schemes saved or deleted meanwhile are listed correctly.
class SchemeBox : public QComboBox {
public:
  // While this is unset, the list opens with the items it already has.
  std::function<QStringList()> names;
  void showPopup() override {
    if (names) {
      // The calls below change the edit text, which the dialog answers by loading a scheme;
      // blocked, opening the list leaves the grid alone.
      const QSignalBlocker block(this);
      const QString text = currentText();
      clear();
      addItems(names());
      setCurrentIndex(int(findText(text)));
      // A typed text that is no stored name gives index -1, which empties the edit line, so the
      // text is put back.
      setEditText(text);
    }
    QComboBox::showPopup();
  }
};

} // namespace

// Widgets created without a parent get one when the layouts are installed on the dialog. Signals
// are connected before the scheme box is first filled, which is why that fill has to be blocked.
FrmBill_LinkedQuery::FrmBill_LinkedQuery(db::Database &db, QWidget *parent) : QDialog(parent), logic_(db) {
  setObjectName(windowName());
  setWindowTitle(QStringLiteral("多票联查"));
  SetFormIcon(this);

  auto *schemes = new SchemeBox;
  schemes->names = [this] { return logic_.schemeNames(); };
  plan_ = schemes;
  plan_->setObjectName(QStringLiteral("PlanCombo"));
  plan_->setEditable(true);
  plan_->setFixedWidth(249);
  auto *save = new QPushButton(QStringLiteral("保存方案"));
  del_ = new QPushButton(QStringLiteral("删除方案"));
  del_->setEnabled(false);
  auto *top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("联查方案：")));
  top->addWidget(plan_);
  top->addStretch();
  top->addWidget(save);
  top->addWidget(del_);

  grid_ = new QTableWidget;
  grid_->setObjectName(QStringLiteral("MSHFlexGrid1"));
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(30);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Both editors are children of the viewport because placeEditor() positions them in the
  // viewport's coordinates.
  cellBox_ = new QComboBox(grid_->viewport());
  cellBox_->setObjectName(QStringLiteral("SComboBox1"));
  cellBox_->hide();
  titleBox_ = new QLineEdit(grid_->viewport());
  titleBox_->setObjectName(QStringLiteral("STextBox1"));
  titleBox_->hide();

  auto *addRow = new QPushButton(QStringLiteral("+行"));
  auto *delRow = new QPushButton(QStringLiteral("-行"));
  auto *addCol = new QPushButton(QStringLiteral("+列"));
  auto *delCol = new QPushButton(QStringLiteral("-列"));
  up_ = new QPushButton(QStringLiteral("↑"));
  down_ = new QPushButton(QStringLiteral("↓"));
  addRow->setObjectName(QStringLiteral("BtnAddRow"));
  delRow->setObjectName(QStringLiteral("BtnDelRow"));
  addCol->setObjectName(QStringLiteral("BtnAddCol"));
  delCol->setObjectName(QStringLiteral("BtnDelCol"));
  up_->setObjectName(QStringLiteral("BtnUp"));
  down_->setObjectName(QStringLiteral("BtnDown"));
  addRow->setToolTip(QStringLiteral("增加行"));
  delRow->setToolTip(QStringLiteral("删除行"));
  addCol->setToolTip(QStringLiteral("增加列"));
  delCol->setToolTip(QStringLiteral("删除列"));
  auto *side = new QVBoxLayout;
  // Narrow, but never so narrow that "+" and "-" are cut off.
  int width = 32;
  for (QPushButton *b : {addRow, delRow, addCol, delCol, up_, down_})
    width = qMax(width, b->sizeHint().width());
  for (QPushButton *b : {addRow, delRow, addCol, delCol, up_, down_}) {
    b->setFixedSize(width, 23);
    side->addWidget(b);
  }
  side->addStretch();
  up_->setEnabled(false);
  down_->setEnabled(false);
  auto *frame = new QGroupBox(QStringLiteral("设置方案"));
  auto *inFrame = new QHBoxLayout(frame);
  inFrame->addWidget(grid_, 1);
  inFrame->addLayout(side);

  auto *clear = new QPushButton(QStringLiteral("全部清除"));
  auto *ok = new QPushButton(QStringLiteral("确  定"));
  auto *cancel = new QPushButton(QStringLiteral("取  消"));
  auto *bottom = new QHBoxLayout;
  bottom->addStretch();
  for (QPushButton *b : {clear, ok, cancel})
    bottom->addWidget(b);
  auto *line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(QStringLiteral("color: silver"));

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(frame, 1);
  layout->addWidget(line);
  layout->addLayout(bottom);
  resize(498, 342);

  connect(grid_, &QTableWidget::cellClicked, this, &FrmBill_LinkedQuery::clickCell);
  // The current cell changes on the mouse press and cellClicked comes on the release, so
  // clickCell() opens its editor after this has hidden the old one.
  connect(grid_, &QTableWidget::currentCellChanged, this, [this] { hideEditors(); });
  // activated comes from a user's pick and not from clickCell() filling the box, so opening the
  // editor writes nothing.
  connect(cellBox_, &QComboBox::activated, this, [this](int i) {
    logic_.pick(cellBox_->itemText(i));
    const int r = logic_.currentRow, c = logic_.currentColumn;
    refresh();
    grid_->setCurrentCell(r, c);
  });
  connect(titleBox_, &QLineEdit::editingFinished, this, [this] {
    // editingFinished also fires when the box loses focus, which hiding it can cause. The check
    // keeps the text of a hidden editor out of the cell recorded in logic_.
    if (titleBox_->isVisible())
      logic_.setCell(logic_.currentRow, logic_.currentColumn, titleBox_->text());
    refresh();
  });
  // Every change of the box's text loads the scheme of that name, a pick
  // from the list and each typed character alike.
  connect(plan_, &QComboBox::editTextChanged, this, [this](const QString &text) {
    del_->setEnabled(true);
    logic_.loadScheme(text);
    refresh();
  });
  connect(save, &QPushButton::clicked, this, [this] {
    if (logic_.saveScheme(plan_->currentText())) {
      // Unblocked, clear() would empty the edit text and make the handler above load a scheme
      // under an empty name. The text is read first because clear() wipes it.
      const QSignalBlocker block(plan_);
      const QString text = plan_->currentText();
      plan_->clear();
      plan_->addItems(logic_.shownSchemes);
      plan_->setEditText(text);
    }
  });
  connect(del_, &QPushButton::clicked, this, [this] {
    if (logic_.deleteScheme(plan_->currentText())) {
      const QSignalBlocker block(plan_);
      const QString text = plan_->currentText();
      plan_->clear();
      plan_->addItems(logic_.shownSchemes);
      plan_->setEditText(text);
      refresh();
    }
  });
  // Wires a button to a logic function whose result says whether to redraw; on false only the
  // editors are hidden. The function pointer is captured by value because the parameter no longer
  // exists when the click comes.
  const auto command = [this](QPushButton *b, bool (LinkedQueryLogic::*f)()) {
    connect(b, &QPushButton::clicked, this, [this, f] {
      hideEditors();
      if ((logic_.*f)()) {
        refresh();
        grid_->setCurrentCell(logic_.currentRow, logic_.currentColumn);
      }
    });
  };
  connect(addRow, &QPushButton::clicked, this, [this] {
    logic_.addRow();
    refresh();
  });
  command(delRow, &LinkedQueryLogic::deleteRow);
  command(addCol, &LinkedQueryLogic::addColumn);
  command(delCol, &LinkedQueryLogic::deleteColumn);
  command(up_, &LinkedQueryLogic::moveUp);
  command(down_, &LinkedQueryLogic::moveDown);
  connect(clear, &QPushButton::clicked, this, [this] {
    logic_.clearAll();
    // Both stay off until clickCell() sets them again for a newly clicked cell.
    up_->setEnabled(false);
    down_->setEnabled(false);
    refresh();
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    // When no query could be built the dialog stays open with its settings.
    if (logic_.BuildLinkedSql())
      accept();
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    logic_.cancel();
    reject();
  });
  // The scheme list is read afresh whenever it drops down; here once at start.
  {
    // Adding items to an empty box selects the first one; index -1 undoes that, and the block
    // keeps it from loading a scheme. The braces end the block, so later edits are heard.
    const QSignalBlocker block(plan_);
    plan_->addItems(logic_.schemeNames());
    plan_->setCurrentIndex(-1);
  }
  refresh();
}

void FrmBill_LinkedQuery::refresh() {
  // Resizing the grid can move its current cell; blocked, that does not reach the
  // currentCellChanged handler.
  const QSignalBlocker block(grid_);
  hideEditors();
  grid_->setRowCount(logic_.rowCount());
  grid_->setColumnCount(logic_.columnCount());
  grid_->setColumnWidth(0, 160);
  for (int c = 1; c < logic_.columnCount(); ++c)
    grid_->setColumnWidth(c, 120);
  for (int r = 0; r < logic_.rowCount(); ++r)
    for (int c = 0; c < logic_.columnCount(); ++c) {
      auto *item = new QTableWidgetItem(logic_.cell(r, c));
      if (c >= 1)
        item->setTextAlignment(Qt::AlignCenter);
      // The real headers are hidden, so row 0 and column 0 are tinted to serve as headers.
      if (r == 0 || c == 0)
        item->setBackground(QColor(228, 236, 247));
      if (r == 0 && c == 0) {
        item->setTextAlignment(Qt::AlignCenter);
        const QString fix = ProgramFolder::resolve(QStringLiteral("Bin/FixImage.jpg"));
        if (QFileInfo(fix).isFile())
          item->setIcon(QIcon(fix));
      }
      // The grid takes ownership of the item and deletes the one it replaces. placeEditor() relies
      // on this loop having given the clicked cell an item.
      grid_->setItem(r, c, item);
    }
}

void FrmBill_LinkedQuery::hideEditors() {
  cellBox_->hide();
  titleBox_->hide();
}

void FrmBill_LinkedQuery::placeEditor(QWidget *editor, int row, int column) {
  // The editor is slightly smaller than the cell, so the cell's edge stays visible: a rectangle
  // 100 wide and 30 high gets an editor of 98 by 28, one pixel below its top.
  const QRect cell = grid_->visualItemRect(grid_->item(row, column));
  editor->setGeometry(cell.left(), cell.top() + 1, cell.width() - 2, cell.height() - 2);
  editor->show();
  editor->setFocus();
}

void FrmBill_LinkedQuery::clickCell(int row, int column) {
  // The position is recorded first because the editors' handlers write to the cell it names.
  logic_.currentRow = row;
  logic_.currentColumn = column;
  // Rows below the titles get the choice box and row 0 gets the title line, except for the corner
  // cell, which has no editor.
  if (row >= 1) {
    const QSignalBlocker block(cellBox_);
    cellBox_->clear();
    cellBox_->addItems(logic_.choices(row, column));
    // A cell text that is not among the choices gives -1, so the box opens with nothing selected.
    cellBox_->setCurrentIndex(int(cellBox_->findText(logic_.cell(row, column))));
    placeEditor(cellBox_, row, column);
  } else if (column >= 1) {
    titleBox_->setText(logic_.cell(row, column));
    placeEditor(titleBox_, row, column);
  }
  // Row 1 is the first below the titles and cannot move up; with 4 rows, row 3 is the last and
  // cannot move down.
  up_->setEnabled(row != 1);
  down_->setEnabled(row != logic_.rowCount() - 1);
}

} // namespace tq::query
