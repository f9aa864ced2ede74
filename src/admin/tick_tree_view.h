#pragma once

#include "admin/tick_tree.h"

#include <QTreeWidget>

namespace tq::admin {

// Shows a TickTree with its three tick pictures; a click on a node (not on
// its expand button) clicks it in the tree and expands it.
class TickTreeView : public QTreeWidget {
  Q_OBJECT

public:
  TickTreeView(TickTree &tree, int rowHeight, QWidget *parent = nullptr);

  // Rebuilds the items from the tree (all collapsed).
  void rebuild();
  // Clicks node i as the user does.
  void clickNode(int i);
  QTreeWidgetItem *itemOf(int i) const { return items_.value(i); }

private:
  void refreshPictures();
  TickTree &tree_;
  QList<QTreeWidgetItem *> items_;
};

} // namespace tq::admin
