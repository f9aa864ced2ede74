#pragma once

#include "elements/row_values.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace tq {
class ControlItems;
}
namespace tq::db {
class Recordset;
}

namespace tq::designer {

// What building one element's control from its row gave.
struct LoadedControl {
  QWidget *control = nullptr; // nullptr for a kind outside the thirteen
  QFont font;                 // the row's screen font (CtlFont)
  // Settings of the row that could not be given to the control (column
  // names); the control keeps its own default for each.
  QStringList badSettings;
};

// Builds the control of the recordset's current row inside the canvas,
// named 控件名称 + "_Name": an element of the row's kind, a line, a
// rectangle or a push button, with what the canvas shows of the row. Every
// kind but lines and rectangles joins items (push buttons as kind 1). The
// control stays in design mode; the recordset is neither moved nor written.
// A setting that does not convert never stops the build.
LoadedControl LoadCtl(const db::Recordset &rs, QWidget *backPic, ControlItems &items);

// The date element's button of a row's MT10, read as every reader of
// element rows reads it.
using rowvalue::dateButtonStyle;

// The widths of a date's parts (CtlSplit, a comma list); a part that is no
// number counts as 0.
QList<int> ctlSplitWidths(const QString &ctlSplit);

} // namespace tq::designer
