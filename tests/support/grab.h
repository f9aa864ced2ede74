#pragma once

#include <QString>

class QWidget;

namespace tq::test {

// Grabs a widget to NAME.png in the folder named by TQ_GRAB_DIR when that
// variable is set, so that a person can look at every window a test builds.
// Returns the file written, or an empty text.
QString grabWidget(QWidget *widget, const QString &name);

} // namespace tq::test
