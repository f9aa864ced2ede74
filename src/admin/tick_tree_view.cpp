/*
 * Draws a TickTree in a tree widget and passes clicks back to it. Item i in items_ stands for node
 * i of the tree, so a click is turned into an index, applied to the tree, and followed by a redraw
 * of all icons. The tree is held by reference: it must outlive the view, and nodes added later
 * need a rebuild().
 */
#include "admin/tick_tree_view.h"

#include <QHeaderView>
#include <QPainter>

namespace tq::admin {

namespace {

QIcon tickPicture(TickTree::Picture picture) {
  QPixmap pm(14, 14);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, picture == TickTree::Ticked);
  p.setPen(QColor(0x1c, 0x51, 0x80));
  p.setBrush(Qt::white);
  // The half-pixel offset lays the thin outline on whole pixels.
  p.drawRect(QRectF(0.5, 0.5, 13, 13));
  if (picture == TickTree::Ticked) {
    p.setPen(QPen(QColor(0x21, 0xa1, 0x21), 2));
    p.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(6, 10), QPointF(11, 4)}));
  } else if (picture == TickTree::Partly) {
    p.fillRect(QRect(3, 3, 8, 8), QColor(0x21, 0xa1, 0x21));
  }
  return QIcon(pm);
}

} // namespace

TickTreeView::TickTreeView(TickTree &tree, int rowHeight, QWidget *parent)
    : QTreeWidget(parent), tree_(tree) {
  setHeaderHidden(true);
  setIconSize(QSize(14, 14));
  setUniformRowHeights(true);
  setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(rowHeight));
  connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
    const int i = items_.indexOf(item);
    if (i >= 0)
      clickNode(i);
  });
  rebuild();
}

// clear() deletes the items, so the pointers to them must go too.
void TickTreeView::rebuild() {
  clear();
  items_.clear();
  for (int i = 0; i < tree_.size(); ++i) {
    const TickTree::Node &n = tree_.node(i);
    // The parent's item already exists, as parents precede their children.
    auto *item = n.parent >= 0 ? new QTreeWidgetItem(items_.at(n.parent)) : new QTreeWidgetItem(this);
    item->setText(0, n.text); // plain text: names come from the account set
    items_ << item;
  }
  refreshPictures();
}

void TickTreeView::clickNode(int i) {
  tree_.click(i);
  refreshPictures();
  items_.at(i)->setExpanded(true);
}

void TickTreeView::refreshPictures() {
  // The order follows the enum, which starts at 1: Partly is 3 and takes entry 2.
  const QIcon pictures[] = {tickPicture(TickTree::Ticked), tickPicture(TickTree::Unticked),
                            tickPicture(TickTree::Partly)};
  for (int i = 0; i < items_.size(); ++i)
    items_.at(i)->setIcon(0, pictures[tree_.picture(i) - 1]);
}

} // namespace tq::admin
