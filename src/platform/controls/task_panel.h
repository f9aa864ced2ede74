#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QScrollArea>
#include <QString>

class QAbstractButton;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tq {

// A task panel: groups with a caption, each holding link items with an id,
// a caption and an icon. A group's caption collapses and expands it. A click
// on an item is reported with its id and caption.
class TaskPanel : public QScrollArea {
  Q_OBJECT

public:
  explicit TaskPanel(QWidget *parent = nullptr);

  void addGroup(int id, const QString &caption, const QIcon &icon = QIcon());
  // Appends an item to a group; nothing happens for an unknown group.
  void addItem(int groupId, int id, const QString &caption, const QIcon &icon = QIcon());
  void clear();

  QList<int> groupIds() const { return groupOrder_; }
  QList<int> itemIds(int groupId) const;
  QString itemCaption(int id) const;
  QAbstractButton *itemButton(int id) const;

  void setItemVisible(int id, bool visible);
  void setItemEnabled(int id, bool enabled);
  void setGroupVisible(int id, bool visible);
  void setGroupExpanded(int id, bool expanded);
  bool isGroupExpanded(int id) const;

  // Ticked items (a tool box showing the tool in use): a checkable item
  // stays pressed once clicked until unticked.
  void setItemCheckable(int id, bool checkable);
  void setItemChecked(int id, bool checked);
  bool isItemChecked(int id) const;

  // Runs an item as a click on it would.
  void clickItem(int id);

signals:
  void itemClicked(int id, const QString &caption);

private:
  struct Group {
    QWidget *frame = nullptr;
    QPushButton *header = nullptr;
    QWidget *body = nullptr;
    QVBoxLayout *bodyLayout = nullptr;
    QList<int> items;
  };
  QWidget *content_;
  QVBoxLayout *layout_;
  QHash<int, Group> groups_;
  QList<int> groupOrder_;
  QHash<int, QPushButton *> items_;
};

} // namespace tq
