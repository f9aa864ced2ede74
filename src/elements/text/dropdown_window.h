#pragma once

#include "elements/text/combo_items.h"

#include <QWidget>

class QScrollBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace tq {

// The floating window of the drop-down list: an owner-drawn list with its
// scroll bar, or a two-level tree. It is a frameless top-level window that
// floats above the program's windows and never takes activation, so the
// field keeps the keyboard while the user types.
class DropDownWindow : public QWidget {
  Q_OBJECT

public:
  explicit DropDownWindow(QWidget *owner);

  QScrollBar *scrollBar() const { return scroll_; }
  QTreeWidget *tree() const { return tree_; }

  // What the list draws from; the items stay owned by the element.
  void setSource(const ComboItemList *items, int itemHeight, int maxRows);
  bool treeMode() const { return treeMode_; }
  void setTreeMode(bool tree);

  int scrollPosition() const;
  // Moves the scroll bar without reporting a scroll.
  void setScrollPosition(int pos);

  // Draws the list with one highlighted visible row (-1: none).
  void drawList(int row);
  int highlightedRow() const { return highlight_; }
  // Forgets the drawn rows (the window shows its empty face).
  void eraseList();

  // Rebuilds the tree from the items: one group per ParentStr, the items as
  // its leaves with their IDs.
  void buildTree(const QList<ComboItem> &items);

  // The visible row under a point of the window, or -1 where the list takes
  // no pointer (its top and bottom edges).
  int rowAt(int y) const;

signals:
  void rowHovered(int row);
  void rowPressed(int row);
  void leafClicked(const QString &text, int id);
  void scrolled();
  void thumbPressed();

protected:
  void paintEvent(QPaintEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

private:
  void nodeClicked(QTreeWidgetItem *item);
  QRect rowRect(int row) const;

  QScrollBar *scroll_ = nullptr;
  QTreeWidget *tree_ = nullptr;
  const ComboItemList *items_ = nullptr;
  int itemHeight_ = 18;
  int maxRows_ = 8;
  int highlight_ = -1;
  bool drawn_ = false;
  bool treeMode_ = false;
};

} // namespace tq
