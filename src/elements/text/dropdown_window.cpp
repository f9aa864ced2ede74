/*
 * Shows a drop-down's choices either as rows painted by hand beside a scroll bar or as a two-level
 * tree, and reports what the pointer does through signals. drawList and eraseList only record
 * state and ask for a repaint; paintEvent then reads the items again, starting at the scroll
 * position. Rows are therefore counted from the first visible one, not from the start of the list.
 * Hovering and pressing change nothing here: whoever receives the signal decides whether to call
 * drawList. setSource has to come before drawList for any rows to appear.
 */
#include "elements/text/dropdown_window.h"

#include "platform/ui/plain_text.h"
#include "platform/ui/win_color.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTreeWidget>

namespace tq {

namespace {
constexpr int kBorderColor = 14001492; // 0xD5A554
const QColor kHighlight(56, 144, 208);
constexpr int kKeyRole = Qt::UserRole;
constexpr int kIdRole = Qt::UserRole + 1;
} // namespace

// A tool-tip type window is the one kind of top-level window that neither
// the X11 window managers nor Qt's other platforms activate on show or on a
// click, and X11 places it exactly where asked.
DropDownWindow::DropDownWindow(QWidget *owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                         Qt::X11BypassWindowManagerHint) {
  setObjectName(QStringLiteral("PicCombo"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  // Qt fills the window with the palette's Window colour before paintEvent runs, so rows from an
  // earlier drawing never show through.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, fromWinColor(systemColor(COLOR_WINDOW)));
  setPalette(p);

  scroll_ = new QScrollBar(Qt::Vertical, this);
  scroll_->setObjectName(QStringLiteral("VScroll1"));
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->hide();
  // Fires for every change of value, by the user or by code, unless the bar's signals are blocked
  // as in setScrollPosition.
  connect(scroll_, &QScrollBar::valueChanged, this, [this] { emit scrolled(); });
  connect(scroll_, &QScrollBar::sliderPressed, this, [this] { emit thumbPressed(); });

  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("TreeView1"));
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setFrameShape(QFrame::NoFrame);
  tree_->setFocusPolicy(Qt::NoFocus);
  tree_->setRootIsDecorated(true);
  tree_->hide();
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { nodeClicked(item); });
}

// Keeps the pointer without copying, so the list must outlive its use by later repaints.
// itemHeight must not be 0, because rowAt divides by it. Nothing is repainted here.
void DropDownWindow::setSource(const ComboItemList *items, int itemHeight, int maxRows) {
  items_ = items;
  itemHeight_ = itemHeight;
  maxRows_ = maxRows;
}

void DropDownWindow::setTreeMode(bool tree) {
  treeMode_ = tree;
  tree_->setVisible(tree);
  // Leaving tree mode does not show the scroll bar again.
  if (tree)
    scroll_->hide();
  update();
}

int DropDownWindow::scrollPosition() const {
  return scroll_->value();
}

void DropDownWindow::setScrollPosition(int pos) {
  QSignalBlocker block(scroll_);
  // The bar clamps pos to its range, so scrollPosition may afterwards return a different value.
  scroll_->setValue(pos);
}

QRect DropDownWindow::rowRect(int row) const {
  // Both corners are inclusive, hence the -1: at height 18, row 1 covers y 20 to 37.
  return QRect(QPoint(2, 2 + itemHeight_ * row), QPoint(width() - 3, 2 + itemHeight_ * (row + 1) - 1));
}

void DropDownWindow::drawList(int row) {
  if (treeMode_)
    return;
  drawn_ = true;
  highlight_ = row;
  // The highlighted item names itself in the tool tip.
  const int index = scrollPosition() + row;
  // With row -1 the previous tool tip stays.
  if (row >= 0 && items_ && items_->contains(index))
    setPlainToolTip(this, items_->text(index));
  update();
}

void DropDownWindow::eraseList() {
  drawn_ = false;
  highlight_ = -1;
  update();
}

int DropDownWindow::rowAt(int y) const {
  // The top 2 and the bottom 4 pixels take no pointer.
  if (y < 2 || y >= height() - 4)
    return -1;
  // At height 18, y 19 gives row 0 and y 20 gives row 1. The result is not checked against the
  // number of items.
  return (y - 2) / itemHeight_;
}

void DropDownWindow::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setPen(fromWinColor(kBorderColor));
  p.setBrush(Qt::NoBrush);
  // The frame takes the window's outermost pixels, so that the rows (two
  // pixels in from the top and left, two from the bottom and right) have a
  // pixel of air on every side and the last row does not touch it.
  p.drawRect(0, 0, width() - 1, height() - 1);
  if (treeMode_ || !drawn_ || !items_ || items_->count() == 0)
    return;
  const int rows = qMin(maxRows_, items_->count());
  const int top = scrollPosition();
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  auto textRect = [&](int i) {
    return QRect(QPoint(7, 2 + itemHeight_ * i), QPoint(width() - 3, 2 + itemHeight_ * (i + 1) - 1));
  };
  p.setPen(Qt::black);
  for (int i = 0; i < rows; ++i)
    p.drawText(textRect(i), flags, items_->text(top + i));
  if (highlight_ >= 0 && highlight_ < rows) {
    // The fill covers the black text drawn above, so the row's text is drawn again in white.
    p.fillRect(rowRect(highlight_), kHighlight);
    if (items_->contains(top + highlight_)) {
      p.setPen(Qt::white);
      p.drawText(textRect(highlight_), flags, items_->text(top + highlight_));
    }
  }
}

void DropDownWindow::mouseMoveEvent(QMouseEvent *e) {
  if (treeMode_)
    return;
  const int row = rowAt(int(e->position().y()));
  if (row >= 0)
    emit rowHovered(row);
}

void DropDownWindow::mousePressEvent(QMouseEvent *e) {
  if (treeMode_ || e->button() != Qt::LeftButton)
    return;
  const int row = rowAt(int(e->position().y()));
  if (row >= 0)
    emit rowPressed(row);
}

void DropDownWindow::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  // One pixel in on each side keeps the painted frame visible around the tree.
  tree_->setGeometry(1, 1, qMax(0, width() - 2), qMax(0, height() - 2));
}

void DropDownWindow::buildTree(const QList<ComboItem> &items) {
  tree_->clear();
  for (const ComboGroup &group : comboTreeGroups(items)) {
    auto *node = new QTreeWidgetItem(tree_, QStringList{group.text});
    node->setData(0, kKeyRole, QStringLiteral("Key_") + group.text);
    // The group holds indexes into this same items list, not IDs.
    for (int i : group.items) {
      const ComboItem &item = items.at(i);
      auto *leaf = new QTreeWidgetItem(node, QStringList{item.ComboStr});
      leaf->setData(0, kKeyRole, QStringLiteral("P") + QString::number(item.ID));
      leaf->setData(0, kIdRole, item.ID);
    }
  }
}

void DropDownWindow::nodeClicked(QTreeWidgetItem *item) {
  if (!item)
    return;
  // A click on a group only ever opens it and reports nothing.
  if (item->childCount() > 0) {
    item->setExpanded(true);
    return;
  }
  emit leafClicked(item->text(0), item->data(0, kIdRole).toInt());
}

} // namespace tq
