#pragma once

#include "designer/frame/element_geometry.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <optional>

namespace tq::designer {

class FrmBill_Designer;

// v rounded to a whole number (halves to even), then halved toward zero.
int divTwo(double v);

// The place an alignment or sizing caption gives a target beside the
// reference; geometries as the rows keep them (a line's ends, any other
// element's box). A box never takes a negative size, even beside a line
// drawn leftward or upward. nullopt for 两者 when one of the two is a line
// and the other is not; the caption's geometry unchanged for any caption
// that is no alignment or sizing.
std::optional<ElementGeometry> arrangedGeometry(const QString &caption, bool targetLine,
                                                const ElementGeometry &target, bool referenceLine,
                                                const ElementGeometry &reference);

// One selected element taking part in even spacing, along one axis: its
// top or left, its height or width (Y2 - Y1 or X2 - X1 for a line, which
// may be negative) and its record's index.
struct SpacingEntry {
  QString Name;
  double Pos = 0;
  double Extent = 0;
  int Index = -1;
};

// Sorts the entries by position (equal positions keep their order) and
// gives each its new position, in that order: the first stays, the last
// ends where it ended, and the gaps between neighbours are equal.
QList<double> evenSpacing(QList<SpacingEntry> &entries);

// How far the box of every selected record (locked ones too) moves across
// and down to sit in the middle of a page of that size.
QPoint centringShift(const QList<CtlInfo> &list, int count, int pageWidth, int pageHeight);

// The format commands of the designer: alignment, equal sizes, even
// spacing, centring in the template and the lock toggle. They change the
// element controls, the screen geometry (or M加锁) of the rows in the batch
// RsCtl and the element records, mark the template changed and draw the
// frames again. The print geometry is left as it is.
class ArrangeCommands {
public:
  explicit ArrangeCommands(FrmBill_Designer &window) : w_(window) {}

  // Runs the command of a format caption; any other caption only marks
  // the template changed and redraws the frames.
  void ArrangeCtls(const QString &caption);

private:
  // The command's changes; false when it changed nothing and marks nothing.
  bool arrange(const QString &caption);
  void toggleLock();
  void alignOrSize(const QString &caption);
  // False when fewer than three elements are selected (nothing happens).
  bool space(bool vertical);
  void centre(bool across);
  // The row and the record follow what the control shows now.
  void writeBack(int row, int index);

  FrmBill_Designer &w_;
};

} // namespace tq::designer
