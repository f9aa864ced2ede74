#pragma once

#include "elements/sframe.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace tq::db {
class Recordset;
}

namespace tq::designer {

// The designer's record of one element beside its control: what the mouse
// gestures hit-test and move and the selection overlay draws. Geometry is
// canvas pixels; a 直线 holds its ends X1, Y1, X2, Y2 in Left, Top, Width,
// Height, in the order drawn.
struct CtlInfo {
  QString Name;        // 控件名称 + "_Name"
  QString Kind;        // M控件类型
  short SelState = -1; // -1 not selected, 0 current of the selection, 1 selected with it
  short Locked = 0;    // -1 locked
  short Left = 0, Top = 0, Width = 0, Height = 0;
  short IsLine = 0;
  short ZOrder = -1; // -1 none, 0 front, 1 back
};

// The records CtlList with their count CtlCount. The list always holds at
// least one slot; records 0 to CtlCount - 1 are valid.
class ElementRecords {
public:
  ElementRecords() { reset(); }

  QList<CtlInfo> CtlList;
  int CtlCount = 0;

  void reset();
  // Writes the record at index CtlCount, growing the list when needed; the
  // caller raises CtlCount.
  void SetCtlInfo(const QString &Name, const QString &Kind, short SelState, short Locked, short Left,
                  short Top, short Width, short Height, short IsLine, short ZOrder);
  // The record of a recordset row (the row's 控件名称, kind, lock, geometry
  // and ZOrder). A value that is no number counts as 0 and is named in
  // *bad (column names).
  static CtlInfo fromRow(const db::Recordset &rs, int row, QStringList *bad = nullptr);

  // Every valid record deselected.
  void deselectAll();
  // One frame per valid record, in order, as the selection overlay takes them.
  QList<SFrame::FrameItem> frames() const;
  // How many valid records are selected, and the name of the last of them.
  int selectedCount(QString *lastName = nullptr) const;
  // The index of the valid record of this control name, -1 when none.
  int indexOf(const QString &name) const;
};

// A grid's column settings with its last column's width entry (code 1 of
// column `cols`) widened by delta pixels; every other entry unchanged and
// in its order. A width that is no number counts as 0.
QString widenLastColumn(const QString &colStyle, int cols, double delta);

// A canvas pixel value of a stored number: 16-bit, halves rounded to even.
// nullopt when the value is no number (Null, text) or does not fit.
std::optional<short> canvasValue(const QVariant &v);

} // namespace tq::designer
