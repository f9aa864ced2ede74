#pragma once

#include "designer/frame/element_records.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace tq::designer {

// What the hover hit test decided for the pointer: the gesture a left press
// would start (MouseMode), the element concerned and the pointer shapes of
// the canvas and of the selection overlay (1 arrow, 2 cross, 5 move, 6 NE-SW,
// 7 N-S, 8 NW-SE, 9 W-E).
struct HitResult {
  QString mode;
  int curIndex = -1;
  int backShape = 1;
  int frameShape = 1;
  bool frameShapeChanged = true; // "Cross" leaves the overlay's shape alone
};

// The hover hit test over records 0 to count - 1 at canvas pixel (x, y),
// later records first. controlOf gives an element's control (read for a
// date's CtlSplit and LabelWidth, a grid's Cols and ColStyle); curIndex is
// kept where a locked date or grid stops the scan.
HitResult hitTest(const QList<CtlInfo> &list, int count, int x, int y, const QString &mode, int curIndex,
                  const std::function<QObject *(int)> &controlOf);

// One drag step on a date's split widths with the pointer at x (widths
// before the step) moving by dx. partsText is the length of its DateType
// text (6: three parts, 4: two). nullopt when the text stays as it is (a
// part would be 0 pixels or narrower, or the type is neither).
std::optional<QString> dateSplitStep(const QString &ctlSplit, int partsText, int left, int labelWidth, int x,
                                     int dx);

// One drag step on a grid's column settings: the column whose right border
// lies at offset pixels from the grid's left edge widens by dx and the last
// column gives or takes the difference. Refused (nullopt) when the dragged
// or the last column would be narrower than 1 pixel.
std::optional<QString> gridBorderStep(const QString &colStyle, int cols, int offset, int dx);

// A date's split widths after its box widened by delta at the right edge
// (the last part grows) or at the left edge (the first part grows).
QString resizeDateSplit(const QString &ctlSplit, int delta, bool rightEdge);

// Whether a lasso (x1 <= x2, y1 <= y2) selects the record.
bool lassoSelects(const CtlInfo &c, int x1, int y1, int x2, int y2);

// The record's geometry after one drag step in a mode, with the width
// change a grid's last column takes; nullopt when a sum leaves 16 bits.
struct DragChange {
  short left, top, width, height;
  int gridDelta = 0;
};
std::optional<DragChange> dragRecord(const CtlInfo &c, const QString &mode, int dx, int dy);

} // namespace tq::designer
