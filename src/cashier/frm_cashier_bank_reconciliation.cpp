/*
 * Shows the bank statement and the bank journal in two grids and passes marks and toolbar commands
 * to a Reconciliation, which does the matching. Commands that change matches or the filter end in
 * loadGrids, which reads both sides again and refills the grids. Geometry takes another path: a
 * resize or confirmed settings lead to arrange, which places the boxes and then fits the columns.
 * Both paths set widths from code, so filling_ marks that time and keeps the header's resize
 * signal from storing them as the clerk's choice.
 */
#include "cashier/frm_cashier_bank_reconciliation.h"

#include "cashier/frm_cashier_reconcile_dialogs.h"
#include "cashier/whole_amounts.h"
#include "platform/controls/sheet_view.h"
#include "platform/db/database.h"
#include "platform/ui/command_icons.h"
#include "platform/ui/ui_service.h"

#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QStyle>
#include <QToolBar>

#include <algorithm>

namespace tq::cashier {

namespace {
// Fifteen twips count as one pixel and the remainder is dropped: 1315 twips give 87.
int px(int twips) {
  return twips / 15;
}

// Takes `need` pixels from the columns that can give, each in proportion to
// what it has above its floor; never more than they have together.
void shrink(QList<int> &widths, const QList<int> &floors, const QList<bool> &gives, int need) {
  // Example: widths 120 and 80 with floors of 60 have 60 and 20 to spare, together 80. A need of
  // 40 takes 60 * 40 / 80 = 30 from the first column and the remaining 10 from the second.
  qint64 spare = 0;
  for (int c = 0; c < widths.size(); ++c)
    if (gives[c])
      spare += std::max(0, widths[c] - floors[c]);
  // A need above the spare is cut down to it, so no column falls below its floor. The return below
  // also covers a spare of 0, which would otherwise be the divisor in the loop.
  const qint64 cut = std::min<qint64>(need, spare);
  if (cut <= 0)
    return;
  qint64 before = 0, taken = 0;
  for (int c = 0; c < widths.size(); ++c) {
    if (!gives[c])
      continue;
    before += std::max(0, widths[c] - floors[c]);
    // The share is worked out for the running total, and each column gives the difference. Three
    // columns with 1 to spare and a cut of 2 reach 0, 1 and 2, so they give 0, 1 and 1; rounded
    // one by one, each would give 0.
    const qint64 upTo = before * cut / spare; // rounding gathered, not lost
    widths[c] -= int(upTo - taken);
    taken = upTo;
  }
}
} // namespace

FrmCashier_BankReconciliation::FrmCashier_BankReconciliation(db::Database &db, QWidget *parent)
    : QMainWindow(parent), db_(db), logic_(db) {
  setWindowTitle(QStringLiteral("银行对账"));
  toolBar_ = addToolBar(QStringLiteral("系统"));
  toolBar_->setMovable(false);
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolBar_->setIconSize(QSize(32, 32));
  for (const QString &c :
       {QStringLiteral("自动"), QStringLiteral("手工"), QStringLiteral("取消"), QStringLiteral("全消"),
        QStringLiteral("过滤"), QStringLiteral("设置"), QStringLiteral("退出")}) {
    if (c == QStringLiteral("取消") || c == QStringLiteral("过滤") || c == QStringLiteral("设置") ||
        c == QStringLiteral("退出"))
      toolBar_->addSeparator();
    // The caption is captured by value, since the list it comes from is gone by the time the
    // button is clicked.
    QAction *a = toolBar_->addAction(commandIcon(c), c, this, [this, c] { runCommand(c); });
    actions_.insert(c, a);
    if (QWidget *button = toolBar_->widgetForAction(a))
      button->setFixedSize(68, 56);
  }
  auto *central = new QWidget(this);
  setCentralWidget(central);
  const QString titles[2] = {QStringLiteral("银行对账单"), QStringLiteral("银行日记账")};
  for (int k = 0; k < 2; ++k) {
    boxes_[k] = new QGroupBox(titles[k], central);
    grids_[k] = new SheetView(boxes_[k]);
    grids_[k]->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grids_[k]->verticalHeader()->hide();
    grids_[k]->installEventFilter(this);
    const auto kind = Reconciliation::GridKind(k);
    connect(grids_[k], &SheetView::sheetDoubleClicked, this, [this, kind](int row, int) {
      if (row >= 0)
        toggleMark(kind, row);
    });
    // The signal comes for widths set by code as well as for drags, hence the test of filling_.
    // The logic counts columns from 1 and the grid from 0, so grid column 3 is stored as column 4.
    connect(grids_[k]->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this, kind](int column, int, int) {
              if (!filling_)
                logic_.setColumnWidth(kind, column + 1, grids_[kind]->columnWidthTwips(column));
            });
  }
  resize(1000, 600);
}

void FrmCashier_BankReconciliation::loadGrids() {
  logic_.load();
  fillGrid(Reconciliation::Statement);
  fillGrid(Reconciliation::Journal);
}

void FrmCashier_BankReconciliation::fillGrid(Reconciliation::GridKind kind) {
  // Stays set until the columns are fitted, because setting and fitting the widths both fire
  // sectionResized.
  filling_ = true;
  SheetView *view = grids_[kind];
  SheetModel *m = view->sheet();
  const Reconciliation::Grid &g = logic_.grid(kind);
  view->hide();
  m->clearRows();
  m->setColumnCount(int(g.columns.size()));
  for (int c = 0; c < g.columns.size(); ++c) {
    const auto &col = g.columns.at(c);
    m->setColumnType(c, SheetCellType::Text);
    m->setHeaderText(c, col.name);
    Qt::Alignment a = Qt::AlignVCenter;
    if (col.type == QStringLiteral("日期") || col.type == QStringLiteral("是/否"))
      a |= Qt::AlignHCenter;
    else if (col.type == QStringLiteral("实数") || col.type == QStringLiteral("整数"))
      a |= Qt::AlignRight;
    else
      a |= Qt::AlignLeft;
    m->setColumnAlignment(c, a);
    m->setColumnForeColor(c, c == 1 ? QColor(255, 0, 0) : QColor());
    // Column 0 is hidden whatever its shown flag says, but its values are still put into the model
    // below.
    view->setColumnHidden(c, c == 0 || !col.shown);
    if (c > 0 && col.shown)
      view->setColumnWidthTwips(c, int(col.widthTwips));
  }
  m->setRowCount(int(g.rows.size()));
  for (int r = 0; r < g.rows.size(); ++r)
    for (int c = 0; c < g.rows.at(r).size(); ++c)
      m->setValue(r, c, g.rows.at(r).at(c));
  fitColumns(kind);
  view->show();
  filling_ = false;
}

// The amounts are what matching compares: they show whole, and where a grid
// is too narrow for its columns up to the last amount, the text columns
// before it give up width on screen, never below their header, so that the
// amounts stand without scrolling. The stored widths stay; a width the clerk
// drags is stored.
void FrmCashier_BankReconciliation::fitColumns(Reconciliation::GridKind kind) {
  SheetView *view = grids_[kind];
  const Reconciliation::Grid &g = logic_.grid(kind);
  const int n = int(g.columns.size());
  // Finds the last visible amount column, the right edge of what should fit. Without one there is
  // nothing to fit and the widths stay as they are.
  int last = -1;
  for (int c = 1; c < n; ++c)
    if (g.columns.at(c).shown && g.columns.at(c).type == QStringLiteral("实数"))
      last = c;
  if (last < 0)
    return;
  // fillGrid calls this with the flag already set, arrange with it clear. The old value is put
  // back at the end, so each caller finds the flag as it left it.
  const bool wasFilling = filling_;
  filling_ = true;
  const QFontMetrics header = view->horizontalHeader()->fontMetrics();
  const int margin = 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view) + 4;
  QList<int> amounts;
  // Starts again from the stored widths each time. Otherwise repeated resizing would shrink
  // columns already shrunk, and a window made wider would not give the width back.
  for (int c = 1; c < n; ++c) {
    const auto &col = g.columns.at(c);
    if (col.shown)
      view->setColumnWidthTwips(c, int(col.widthTwips));
    if (col.type == QStringLiteral("实数"))
      amounts << c;
  }
  // Must come before the widths are read below, so that the sum counts the amount columns as they
  // will stand.
  showAmountsWhole(view, amounts);
  QList<int> widths, floors;
  QList<bool> gives;
  int used = 0;
  for (int c = 0; c < n; ++c) {
    const auto &col = g.columns.at(c);
    const bool shown = c > 0 && col.shown;
    const int w = shown ? view->columnWidth(c) : 0;
    widths << w;
    // A column already narrower than its header takes its own width as the floor: at 40 pixels
    // with a header needing 55 the floor is 40, so it has nothing to give and is not widened
    // either.
    floors << std::min(w, header.horizontalAdvance(col.name) + margin);
    // Only visible text columns left of the last amount give up width; narrowing a column after it
    // would not bring the amounts into view.
    gives << (shown && c < last && col.type == QStringLiteral("文本"));
    if (shown && c <= last)
      used += w;
  }
  // Room as if the rows needed the vertical scroll bar.
  const int room = view->width() - 2 * view->frameWidth() -
                   view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view) -
                   (view->verticalHeader()->isVisible() ? view->verticalHeader()->width() : 0);
  // With 700 pixels used and room for 640, the text columns give 60 together. If they have less to
  // spare they stop at their floors, and the amounts still do not all fit.
  if (used > room) {
    shrink(widths, floors, gives, used - room);
    for (int c = 0; c < n; ++c)
      if (gives[c])
        view->setColumnWidth(c, widths[c]);
  }
  filling_ = wasFilling;
}

// The row counts as shown and is translated to the model's row first, which is the one the logic
// is given. Only the mark's cell is refreshed: column 2 for the logic is column 1 in the model.
void FrmCashier_BankReconciliation::toggleMark(Reconciliation::GridKind kind, int row) {
  const int source = grids_[kind]->sourceRow(row);
  logic_.toggleMark(kind, source);
  grids_[kind]->sheet()->setValue(source, 1, logic_.text(kind, source, 2));
}

void FrmCashier_BankReconciliation::arrange() {
  const bool side = ReconcileSettings::read(db_).sideBySide;
  // The table of positions counts from the window's inner top; the toolbar
  // stands in the first 1315 twips.
  const QWidget *central = centralWidget();
  // The layout is worked out in twips, so the window's pixels are multiplied by 15 here and
  // divided again by px(). When there is no layout for this size, the boxes keep their places.
  const int W = width() * 15, H = height() * 15;
  const auto r = Reconciliation::layout(W, H, side);
  if (!r)
    return;
  // The boxes are children of the central widget, so its offset in the window is taken off: with
  // an offset of 87, a box at 1500 twips (100 pixels) lands at 13. The grids lie inside their
  // boxes and need no shift.
  const int shift = central->y();
  for (int k = 0; k < 2; ++k) {
    const QRect b = r->at(k);
    boxes_[k]->setGeometry(px(b.x()), px(b.y()) - shift, px(b.width()), px(b.height()));
    const QRect g = r->at(2 + k);
    grids_[k]->setGeometry(px(g.x()), px(g.y()), px(g.width()), px(g.height()));
    fitColumns(Reconciliation::GridKind(k));
  }
}

void FrmCashier_BankReconciliation::runCommand(const QString &caption) {
  if (caption == QStringLiteral("自动")) {
    QString closed;
    if (!logic_.autoMatch(&closed))
      ui::error(QStringLiteral("自动对账失败：") + db_.lastError());
    else if (!closed.isEmpty())
      ui::warn(closed);
    loadGrids();
  } else if (caption == QStringLiteral("手工")) {
    // The mismatch is tested before the question, so the clerk is not asked to confirm a matching
    // that cannot be done. Nothing has changed yet, so the grids are not read again.
    const QString mismatch = logic_.manualMismatch();
    if (!mismatch.isEmpty()) {
      ui::warn(mismatch);
      return;
    }
    if (UiService::instance().messageBox(QStringLiteral("确定进行手工对账吗？"), MsgButtons::OkCancel,
                                         MsgIcon::Question) != MsgAnswer::Ok)
      return;
    QString refusal;
    // A failure with an empty refusal is reported as a database error, one with a text is shown to
    // the clerk as a warning. The cancel commands below follow the same rule, and all of them
    // reload the grids afterwards, even on failure.
    if (!logic_.tickMarked(&refusal)) {
      if (refusal.isEmpty())
        ui::error(QStringLiteral("手工对账失败：") + db_.lastError());
      else
        ui::warn(refusal);
    }
    loadGrids();
  } else if (caption == QStringLiteral("取消")) {
    if (UiService::instance().messageBox(QStringLiteral("确定取消所选已勾对的记录？"), MsgButtons::OkCancel,
                                         MsgIcon::Question) != MsgAnswer::Ok)
      return;
    QString refusal;
    if (!logic_.untickMarked(&refusal))
      refusal.isEmpty() ? ui::error(QStringLiteral("取消勾对失败：") + db_.lastError()) : ui::warn(refusal);
    loadGrids();
  } else if (caption == QStringLiteral("全消")) {
    if (UiService::instance().messageBox(QStringLiteral("确定取消当前所有已勾对的记录？"),
                                         MsgButtons::OkCancel, MsgIcon::Question) != MsgAnswer::Ok)
      return;
    QString refusal;
    if (!logic_.untickAll(&refusal))
      refusal.isEmpty() ? ui::error(QStringLiteral("取消勾对失败：") + db_.lastError()) : ui::warn(refusal);
    loadGrids();
  } else if (caption == QStringLiteral("过滤")) {
    // The parameters are replaced only after a confirmed dialog; when start() fails or the clerk
    // cancels, the grids keep the filter they had.
    FrmCashier_ReconcileFilter filter(db_, this);
    if (!filter.start())
      return;
    filter.exec();
    if (!filter.ResultDlg)
      return;
    logic_.params = filter.result();
    loadGrids();
  } else if (caption == QStringLiteral("设置")) {
    FrmCashier_ReconcileSettings settings(db_, this);
    settings.exec();
    // arrange() reads the stored arrangement itself, so the new setting takes effect without
    // loading the rows again.
    if (settings.ResultDlg)
      arrange();
  } else if (caption == QStringLiteral("退出")) {
    close();
  }
}

void FrmCashier_BankReconciliation::resizeEvent(QResizeEvent *event) {
  QMainWindow::resizeEvent(event);
  arrange();
}

// Colours the title of the box whose grid took the focus and clears the other. Only FocusIn is
// looked at, so the last grid used stays marked while the focus is elsewhere, such as in a dialog.
bool FrmCashier_BankReconciliation::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::FocusIn) {
    const bool statement = watched == grids_[0];
    if (statement || watched == grids_[1]) {
      boxes_[0]->setStyleSheet(statement ? QStringLiteral("QGroupBox { color: red; }") : QString());
      boxes_[1]->setStyleSheet(statement ? QString() : QStringLiteral("QGroupBox { color: red; }"));
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

} // namespace tq::cashier
