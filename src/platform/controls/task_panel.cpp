/*
 * Builds a scrolling column of collapsible groups and keeps tables from ids to their widgets. A
 * group has to be added before its items, because an item's button is placed in the group's body.
 * The tables hold plain pointers to widgets that Qt's parent tree owns, so both must be emptied
 * together with the widgets. Other methods look a widget up by id and leave the panel as it is
 * when the id is unknown. Clicks pass from a button through a lambda to itemClicked.
 */
#include "platform/controls/task_panel.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tq {

TaskPanel::TaskPanel(QWidget *parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("TaskPanel"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  content_ = new QWidget;
  content_->setObjectName(QStringLiteral("TaskPanelContent"));
  layout_ = new QVBoxLayout(content_);
  layout_->setContentsMargins(8, 8, 8, 8);
  layout_->setSpacing(10);
  // The stretch stays the last entry of the layout and takes the spare height, which keeps the
  // groups together at the top.
  layout_->addStretch(1);
  setWidget(content_);
}

void TaskPanel::addGroup(int id, const QString &caption, const QIcon &icon) {
  if (groups_.contains(id))
    return;
  Group g;
  g.frame = new QWidget(content_);
  // addTaskPanelControl() finds frames by this name and pairs them with groupOrder_ by creation
  // order, so both must stay in step.
  g.frame->setObjectName(QStringLiteral("TaskGroup"));
  g.frame->setAttribute(Qt::WA_StyledBackground);
  auto *frameLayout = new QVBoxLayout(g.frame);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  frameLayout->setSpacing(0);
  g.header = new QPushButton(icon, caption, g.frame);
  g.header->setObjectName(QStringLiteral("TaskGroupHeader"));
  g.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  g.header->setCheckable(true);
  g.header->setChecked(true);
  g.header->setFlat(true);
  frameLayout->addWidget(g.header);
  g.body = new QWidget(g.frame);
  g.body->setObjectName(QStringLiteral("TaskGroupBody"));
  g.body->setAttribute(Qt::WA_StyledBackground);
  g.bodyLayout = new QVBoxLayout(g.body);
  g.bodyLayout->setContentsMargins(10, 6, 10, 8);
  g.bodyLayout->setSpacing(2);
  frameLayout->addWidget(g.body);
  QWidget *body = g.body;
  // The header's checked state is the group's expanded state, and toggling it shows or hides the
  // body. The header starts checked and the body shown, so they agree.
  connect(g.header, &QPushButton::toggled, body, &QWidget::setVisible);
  // Inserts before the stretch: with two groups the count is 3, so the third goes in at index 2.
  layout_->insertWidget(layout_->count() - 1, g.frame);
  groups_.insert(id, g);
  groupOrder_.append(id);
}

void TaskPanel::addItem(int groupId, int id, const QString &caption, const QIcon &icon) {
  auto it = groups_.find(groupId);
  // Item ids are unique across the whole panel, not per group: an id already used in another group
  // is ignored too.
  if (it == groups_.end() || items_.contains(id))
    return;
  auto *button = new QPushButton(icon, caption, it->body);
  button->setObjectName(QStringLiteral("TaskItem"));
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The caption is read at the moment of the click, so a text changed through itemButton() is the
  // one reported.
  connect(button, &QPushButton::clicked, this, [this, id, button] { emit itemClicked(id, button->text()); });
  it->bodyLayout->addWidget(button);
  it->items.append(id);
  items_.insert(id, button);
}

void TaskPanel::clear() {
  // Deleting a frame deletes its header, body and item buttons as children, along with controls
  // placed in the body.
  for (const Group &g : std::as_const(groups_))
    delete g.frame;
  groups_.clear();
  groupOrder_.clear();
  items_.clear();
}

QList<int> TaskPanel::itemIds(int groupId) const {
  return groups_.value(groupId).items;
}

QAbstractButton *TaskPanel::itemButton(int id) const {
  return items_.value(id);
}

QString TaskPanel::itemCaption(int id) const {
  const QPushButton *b = items_.value(id);
  return b ? b->text() : QString();
}

void TaskPanel::setItemVisible(int id, bool visible) {
  if (QPushButton *b = items_.value(id))
    b->setVisible(visible);
}

void TaskPanel::setItemEnabled(int id, bool enabled) {
  if (QPushButton *b = items_.value(id))
    b->setEnabled(enabled);
}

void TaskPanel::setGroupVisible(int id, bool visible) {
  // The check also keeps operator[] from inserting an empty Group, whose frame would be null.
  if (groups_.contains(id))
    groups_[id].frame->setVisible(visible);
}

void TaskPanel::setGroupExpanded(int id, bool expanded) {
  if (groups_.contains(id))
    groups_[id].header->setChecked(expanded);
}

bool TaskPanel::isGroupExpanded(int id) const {
  return groups_.contains(id) && groups_[id].header->isChecked();
}

void TaskPanel::setItemCheckable(int id, bool checkable) {
  if (QPushButton *b = items_.value(id))
    b->setCheckable(checkable);
}

void TaskPanel::setItemChecked(int id, bool checked) {
  // A change made here emits toggled but not clicked, so itemClicked is not sent.
  if (QPushButton *b = items_.value(id); b && b->isCheckable())
    b->setChecked(checked);
}

bool TaskPanel::isItemChecked(int id) const {
  const QPushButton *b = items_.value(id);
  return b && b->isChecked();
}

void TaskPanel::clickItem(int id) {
  // click() does nothing on a disabled button, and it toggles a checkable one.
  if (QPushButton *b = items_.value(id))
    b->click();
}

} // namespace tq
