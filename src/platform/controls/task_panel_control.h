#pragma once

class QWidget;

namespace tq {

class TaskPanel;

// Puts a control (a search box, say) into a task-panel group as the group's
// control item, below its link items. The panel takes the widget over.
// False when the group does not exist.
bool addTaskPanelControl(TaskPanel &panel, int groupId, QWidget *control);

} // namespace tq
