#pragma once

#include "platform/controls/property_grid_model.h"

#include <QPixmap>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace tq {

// The property grid: categories with their items in two columns (caption,
// value) over a description pane. It shows a PropertyGridModel and reports
// edits through the model's valueChanged and buttonClicked signals; colours
// and fonts are asked for through the UI service. Check items show the tick
// icons (icon 0 empty box, icon 1 ticked box).
class PropertyGrid : public QWidget {
  Q_OBJECT

public:
  explicit PropertyGrid(QWidget *parent = nullptr);
  ~PropertyGrid() override;

  PropertyGridModel &model() { return *model_; }

  // Loads a bitmap of icons side by side, each as wide as it is high, with
  // `mask` as the transparent colour. False when the file cannot be read.
  bool loadIcons(const QString &path, QColor mask = QColor(255, 0, 255));
  QPixmap icon(int index) const;

  // The grid's own measures the designer's layout code reads, in pixels.
  int descriptionHeight() const;
  // The share of the width the caption column takes, from 0 to 1.
  double captionShare() const;

  // The item under the cursor row of the view, nullptr for none or a category.
  PropItem *selectedItem() const;
  // Makes an item the current row (tests, key handling).
  void selectItem(PropItem *item);

  QTreeView *view() const { return view_; }

  // Click on an item's value as a user would: a check item's tick button,
  // a colour or font item's chooser, or starts editing the value.
  void activateValue(PropItem *item);

signals:
  // A key pressed while the grid has the focus (key code as Qt::Key, shift state).
  void keyDown(int key, int shift);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void rebuild();
  void syncStates();
  void dropRows(const PropItem *item);
  void addRows(QStandardItem *parent, PropItem *item);
  void showDescription();

  PropertyGridModel *model_;
  QStandardItemModel *rows_;
  QTreeView *view_;
  QLabel *description_;
  QScrollArea *descriptionPane_; // scrolls a description too long for it
  QPixmap icons_[2];
};

} // namespace tq
