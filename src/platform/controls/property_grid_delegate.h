#pragma once

#include <QStyledItemDelegate>

namespace tq {

class PropItem;
class PropertyGrid;

// Draws and edits the value column of the property grid by item kind: line
// edit, spin box, choice list (editable or pick-only), multi-line text, text
// with a "…" button, colour swatch, font, picture thumbnail and tick button.
class PropertyGridDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  explicit PropertyGridDelegate(PropertyGrid *grid);

  static constexpr int ItemRole = Qt::UserRole + 1;
  static PropItem *itemAt(const QModelIndex &index);

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const override;

protected:
  // Ctrl+Enter accepts a list of lines, whose plain Enter starts a new line.
  bool eventFilter(QObject *editor, QEvent *event) override;
  bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
  PropertyGrid *grid_;
};

} // namespace tq
