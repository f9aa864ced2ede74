#include "platform/controls/task_panel_control.h"

#include "platform/controls/task_panel.h"

#include <QLayout>

namespace tq {

bool addTaskPanelControl(TaskPanel &panel, int groupId, QWidget *control) {
  const int position = int(panel.groupIds().indexOf(groupId));
  if (position < 0 || !control || !panel.widget())
    return false;
  // Groups are the panel content's "TaskGroup" children in the order they
  // were added; each holds its items in a "TaskGroupBody".
  const QList<QWidget *> frames =
      panel.widget()->findChildren<QWidget *>(QStringLiteral("TaskGroup"), Qt::FindDirectChildrenOnly);
  if (position >= frames.size())
    return false;
  QWidget *body = frames.at(position)->findChild<QWidget *>(QStringLiteral("TaskGroupBody"));
  if (!body || !body->layout())
    return false;
  control->setParent(body);
  body->layout()->addWidget(control);
  control->show();
  return true;
}

} // namespace tq
