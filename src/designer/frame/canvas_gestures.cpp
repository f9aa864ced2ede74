/*
 * Works out which gesture a pointer position offers and what one drag step does to an element,
 * from records and settings texts alone. hitTest names the gesture as a mode text; dragRecord
 * takes such a mode and returns the new geometry, while dateSplitStep and gridBorderStep move the
 * inner borders behind "MouseSplit". Nothing is kept between calls and no record is changed here:
 * results go back to the caller. A 直线 record holds one end in Left and Top and the coordinates of
 * the other end in Width and Height, so lines take branches of their own.
 */
#include "designer/frame/canvas_gestures.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <limits>

namespace tq::designer {

namespace {

const QString kLine = QStringLiteral("直线");
const QString kRectangle = QStringLiteral("矩形");
const QString kDate = QStringLiteral("日期");
const QString kGrid = QStringLiteral("表格");

// dragRecord adds in int and asks this before it narrows to the shorts of DragChange, so -32768 to
// 32767 pass and nothing wraps.
bool fits(int v) {
  return v >= std::numeric_limits<short>::min() && v <= std::numeric_limits<short>::max();
}

// A number of a settings text as a 16-bit whole number.
std::optional<int> shortOf(const QString &text) {
  // What a text without a value means is left to the caller: dateSplitStep refuses the step, the
  // grid functions and resizeDateSplit count it as 0.
  const auto v = canvasValue(QVariant(text));
  if (!v)
    return std::nullopt;
  return int(*v);
}

// A date's label zones: after each part, LabelWidth wide, never the zone
// that would reach past the box's last LabelWidth pixels.
bool onDateLabel(const CtlInfo &c, int x, QObject *ctl) {
  if (!ctl)
    return false;
  const QString split = ctl->property("CtlSplit").toString();
  if (split.isEmpty())
    return false;
  const int lw = ctl->property("LabelWidth").toInt();
  // With Left 100, CtlSplit "60,30,30" and LabelWidth 15, the zones lie strictly between 162 and
  // 177, 207 and 222, and 252 and 267. If the box is 167 wide, x must also stay below 252, which
  // rules the third one out.
  double offset = 2;
  for (const QString &part : split.split(QLatin1Char(','))) {
    const double v = canvasValue(QVariant(part)).value_or(0);
    offset += v;
    if (c.Left + offset < x && x < c.Left + offset + lw && x < c.Left + c.Width - lw)
      return true;
    // A part of 0 or less brings no label, so the next zone is not pushed on by a label's width.
    if (v > 0)
      offset += lw;
  }
  return false;
}

// A grid's column borders: one pixel at the right edge of each column.
bool onGridBorder(const CtlInfo &c, int x, QObject *ctl) {
  if (!ctl)
    return false;
  const int cols = ctl->property("Cols").toInt();
  const QStringList items = ctl->property("ColStyle").toString().split(QLatin1Char('|'));
  int sum = 0;
  for (int col = 1; col <= cols; ++col) {
    for (const QString &item : items) {
      const int semi = item.indexOf(QLatin1Char(';'));
      const int colon = item.indexOf(QLatin1Char(':'));
      // A missing colon gives -1 and so fails the same test as a colon before the semicolon.
      if (semi < 0 || colon < semi)
        continue;
      if (item.left(semi) != QString::number(col) ||
          item.mid(semi + 1, colon - semi - 1) != QLatin1String("1"))
        continue;
      // Only items marked 1 between semicolon and colon add width, in column order whatever the
      // order of the text. "1;1:80|2;1:120|3;0:50" at Left 10 has borders at x 90 and 210.
      sum += shortOf(item.mid(colon + 1)).value_or(0);
      if (c.Left + sum == x)
        return true;
    }
  }
  return false;
}

struct Handle {
  const char *mode;
  int shape;
};

// The resize handle under the pointer: bands 4 pixels wide just outside the box.
std::optional<Handle> handleAt(const CtlInfo &c, int x, int y) {
  const int l = c.Left, t = c.Top, r = c.Left + c.Width, b = c.Top + c.Height;
  // The bands exclude the box's own edge pixels: a right edge at 300 gives 301 to 304. Corners
  // need both outer bands and sides need a middle range, so no two handles overlap.
  const bool right = r < x && x < r + 5, left = l - 5 < x && x < l, midX = l <= x && x <= r;
  const bool above = t - 5 < y && y < t, below = b < y && y < b + 5, midY = t <= y && y <= b;
  if (right && above)
    return Handle{"MouseSizeTopRight", 6};
  if (left && below)
    return Handle{"MouseSizeBottomLeft", 6};
  if (midX && above)
    return Handle{"MouseSizeTop", 7};
  if (midX && below)
    return Handle{"MouseSizeBottom", 7};
  if (left && above)
    return Handle{"MouseSizeTopLeft", 8};
  if (right && below)
    return Handle{"MouseSizeBottomRight", 8};
  if (left && midY)
    return Handle{"MouseSizeLeft", 9};
  if (right && midY)
    return Handle{"MouseSizeRight", 9};
  return std::nullopt;
}

// Whether a sloped line runs through the pointer: the first orientation
// whose box holds decides.
enum class Slope { NoBox, Hit, Miss };
Slope onSlopedLine(const CtlInfo &c, int x, int y) {
  const int x1 = c.Left, y1 = c.Top, x2 = c.Width, y2 = c.Height;
  struct Orientation {
    bool box;
    int bx, by, ox, oy;
  };
  // Each row gives the box test, then the base point the slope is measured from and the opposite
  // end. The four rows cover the four directions in which a line can be drawn.
  const Orientation table[] = {
      {x1 <= x && x <= x2 && y1 <= y && y <= y2, x1, y1, x2, y2},
      {x2 <= x && x <= x1 && y2 <= y && y <= y1, x2, y2, x1, y1},
      {x1 <= x && x <= x2 && y2 <= y && y <= y1, x2, y2, x1, y1},
      {x2 <= x && x <= x1 && y1 <= y && y <= y2, x1, y1, x2, y2},
  };
  for (const Orientation &o : table) {
    if (!o.box)
      continue;
    // Equal columns would divide by zero; hitTest has dealt with vertical lines before it comes
    // here.
    if (o.ox == o.bx || x == o.bx)
      return Slope::Miss;
    const double slope = double(o.oy - o.by) / double(o.ox - o.bx);
    // One row counts per column: on a line from (0,0) to (10,5), x 3 gives 1.5, so only y 1 hits.
    const double row = std::floor((x - o.bx) * slope + o.by);
    return row == y ? Slope::Hit : Slope::Miss;
  }
  return Slope::NoBox;
}

} // namespace

HitResult hitTest(const QList<CtlInfo> &list, int count, int x, int y, const QString &mode, int curIndex,
                  const std::function<QObject *(int)> &controlOf) {
  HitResult out;
  out.curIndex = curIndex;
  // While an element is being drawn, no record is looked at, so elements under the pointer cannot
  // take over the gesture.
  if (mode == QLatin1String("Cross")) {
    out.mode = mode;
    out.curIndex = -1;
    out.backShape = 2;
    out.frameShapeChanged = false;
    return out;
  }
  bool backHit = false; // a hit on an element sent to the back stands unless a lower one replaces it
  for (int i = std::min(count, int(list.size())) - 1; i >= 0; --i) {
    const CtlInfo &c = list.at(i);
    const bool line = c.Kind == kLine;
    const bool selected = c.SelState != -1;
    // For a line this box means nothing, since Width and Height are coordinates; the line branch
    // below comes first and never reads it.
    const bool inside = c.Left <= x && x <= c.Left + c.Width && c.Top <= y && y <= c.Top + c.Height;
    // Ends the scan whatever the record's ZOrder. Without setIndex the index stays as it stands at
    // that moment.
    auto stop = [&](const QString &m, int back, int frame, bool setIndex = true) {
      out.mode = m;
      out.backShape = back;
      out.frameShape = frame;
      if (setIndex)
        out.curIndex = i;
      return out;
    };
    QString m;
    int back = 0, frame = 0;
    if (line) {
      const int x1 = c.Left, y1 = c.Top, x2 = c.Width, y2 = c.Height;
      // Vertical lines need this test of their own, because onSlopedLine answers Miss for them.
      if (x1 == x && x2 == x && ((y1 < y && y < y2) || (y2 < y && y < y1))) {
        m = QStringLiteral("MouseDrag"), back = 5, frame = 5;
      } else if (std::abs(x - x1) <= 3 && std::abs(y - y1) <= 3) {
        return stop(QStringLiteral("MouseBegin"), 2, 2);
      } else if (std::abs(x - x2) <= 3 && std::abs(y - y2) <= 3) {
        return stop(QStringLiteral("MouseEnd"), 2, 2);
      } else {
        const Slope s = onSlopedLine(c, x, y);
        if (s != Slope::Hit)
          continue; // lines show no handles
        m = QStringLiteral("MouseDrag"), back = 5, frame = 5;
      }
    } else if (c.Kind == kRectangle && inside &&
               (y >= c.Top + c.Height - 5 || x >= c.Left + c.Width - 5 || y <= c.Top + 5 ||
                x <= c.Left + 5)) {
      // Only a band along the edges picks a rectangle, so elements inside it can still be reached.
      // With Left 100 and Width 200, x up to 105 or from 295 on is in the band.
      m = QStringLiteral("MouseDrag"), back = 5, frame = 1;
    } else if ((c.Kind == kDate || c.Kind == kGrid) && inside && selected) {
      // dragRecord has no branch for "Locked", so a drag in this mode leaves the geometry as it
      // was.
      if (c.Locked == -1)
        return stop(QStringLiteral("Locked"), 1, 1, false);
      QObject *ctl = controlOf ? controlOf(i) : nullptr;
      const bool split = c.Kind == kDate ? onDateLabel(c, x, ctl) : onGridBorder(c, x, ctl);
      if (split)
        m = QStringLiteral("MouseSplit"), back = 9, frame = 1;
      else
        m = QStringLiteral("MouseDrag"), back = 5, frame = 1;
    } else if (c.Kind != kRectangle && inside) {
      // An unselected date or grid also lands here: its inner borders can be dragged only once it
      // is selected.
      m = QStringLiteral("MouseDrag"), back = 5, frame = 1;
    } else if (selected) {
      if (const auto h = handleAt(c, x, y))
        return stop(QLatin1String(h->mode), h->shape, h->shape);
      continue;
    } else {
      continue;
    }
    out.mode = m;
    out.backShape = back;
    out.frameShape = frame;
    out.curIndex = i;
    // An element with ZOrder 1 is only a provisional hit: the scan goes on, and a hit on an
    // earlier record replaces it.
    if (c.ZOrder != 1)
      return out;
    backHit = true;
  }
  if (backHit)
    return out;
  out.mode = QStringLiteral("Arrow");
  out.backShape = out.frameShape = 1;
  out.curIndex = -1;
  return out;
}

std::optional<QString> dateSplitStep(const QString &ctlSplit, int partsText, int left, int labelWidth, int x,
                                     int dx) {
  const int first = ctlSplit.indexOf(QLatin1Char(','));
  const int last = ctlSplit.lastIndexOf(QLatin1Char(','));
  if (first < 0 || (partsText != 6 && partsText != 4))
    return std::nullopt;
  const auto w1 = shortOf(ctlSplit.left(first));
  const auto w3 = shortOf(ctlSplit.mid(last + 1));
  if (partsText == 4) {
    if (!w1 || !w3 || *w1 + dx <= 0 || *w3 - dx <= 0)
      return std::nullopt;
    return QStringLiteral("%1,%2").arg(*w1 + dx).arg(*w3 - dx);
  }
  const auto w2 = shortOf(ctlSplit.mid(first + 1, last - first - 1));
  // A single comma makes first equal last: the text then has two parts where three are needed.
  if (!w1 || !w2 || !w3 || first == last)
    return std::nullopt;
  // The two neighbours of the border trade pixels, so the sum stays the same. With "60,30,30",
  // left 100, labelWidth 15 and dx 5, x from 162 to 177 gives "65,25,30"; any other x counts as
  // the second border and gives "60,35,25".
  if (left + *w1 + 2 <= x && x <= left + *w1 + labelWidth + 2) {
    if (*w1 + dx <= 0 || *w2 - dx <= 0)
      return std::nullopt;
    return QStringLiteral("%1,%2").arg(*w1 + dx).arg(*w2 - dx) + ctlSplit.mid(last);
  }
  if (*w2 + dx <= 0 || *w3 - dx <= 0)
    return std::nullopt;
  return ctlSplit.left(first + 1) + QStringLiteral("%1,%2").arg(*w2 + dx).arg(*w3 - dx);
}

std::optional<QString> gridBorderStep(const QString &colStyle, int cols, int offset, int dx) {
  QStringList items = colStyle.split(QLatin1Char('|'));
  int sum = 0;
  for (QString &item : items) {
    const int semi = item.indexOf(QLatin1Char(';'));
    const int colon = item.indexOf(QLatin1Char(':'));
    if (semi < 0 || colon < semi || item.mid(semi + 1, colon - semi - 1) != QLatin1String("1"))
      continue;
    const int w = shortOf(item.mid(colon + 1)).value_or(0);
    // The sum runs over the widths before the step, so offset must be measured on those too.
    // "1;1:80|2;1:120|3;1:50" with cols 3, offset 80 and dx 10 becomes "1;1:90|2;1:120|3;1:40". At
    // offset 250 the last column itself is dragged, and no other column makes up for it.
    sum += w;
    int now = w;
    if (offset == sum)
      now = w + dx;
    else if (item.left(semi) == QString::number(cols))
      now = w - dx;
    else
      continue;
    // No column may be dragged to nothing: such a step changes nothing.
    if (now < 1)
      return std::nullopt;
    item = item.left(colon + 1) + QString::number(now);
  }
  return items.join(QLatin1Char('|'));
}

// Only the outer part on the moved side changes: "60,30,30" with delta 10 becomes "60,30,40" at
// the right edge and "70,30,30" at the left. A text without a comma is one number and takes delta
// on either side.
QString resizeDateSplit(const QString &ctlSplit, int delta, bool rightEdge) {
  const int first = ctlSplit.indexOf(QLatin1Char(','));
  if (first < 0)
    return QString::number(shortOf(ctlSplit).value_or(0) + delta);
  if (rightEdge) {
    const int last = ctlSplit.lastIndexOf(QLatin1Char(','));
    return ctlSplit.left(last + 1) + QString::number(shortOf(ctlSplit.mid(last + 1)).value_or(0) + delta);
  }
  return QString::number(shortOf(ctlSplit.left(first)).value_or(0) + delta) + ctlSplit.mid(first);
}

bool lassoSelects(const CtlInfo &c, int x1, int y1, int x2, int y2) {
  const bool line = c.Kind == kLine;
  const int l = c.Left, t = c.Top;
  const int r = line ? c.Width : c.Left + c.Width, b = line ? c.Height : c.Top + c.Height;
  if (c.Kind == kRectangle && l < x1 && t < y1 && x2 < r && y2 < b)
    return false; // drawn inside the frame: the rectangle stays out
  auto in = [&](int x, int y) { return x1 < x && x < x2 && y1 < y && y < y2; };
  if (in(l, t) || in(l, b) || in(r, t) || in(r, b))
    return true;
  // Two boxes can cross with no corner of either inside the other: an element from (0,40) to
  // (100,60) and a lasso from (30,10) to (50,90). This test and the next cover the two ways round.
  if (l < x1 && x2 < r && y1 < t && b < y2)
    return true;
  if (x1 < l && r < x2 && t < y1 && y2 < b)
    return true;
  // What is left is a lasso corner inside the element, first its top left, then its bottom right.
  if (l < x1 && x1 < r && t < y1 && y1 < b)
    return true;
  return l < x2 && x2 < r && t < y2 && y2 < b;
}

std::optional<DragChange> dragRecord(const CtlInfo &c, const QString &mode, int dx, int dy) {
  int l = c.Left, t = c.Top, w = c.Width, h = c.Height, grid = 0;
  if (mode == QLatin1String("MouseDrag")) {
    l += dx, t += dy;
    if (c.Kind == kLine)
      w += dx, h += dy;
  } else if (mode == QLatin1String("MouseBegin")) {
    l += dx, t += dy;
  } else if (mode == QLatin1String("MouseEnd")) {
    w += dx, h += dy;
  } else if (mode == QLatin1String("MouseSizeTop")) {
    // Moving the top or left edge takes from the size what it adds to the position, so the
    // opposite edge stays put: Top 50 and Height 30 with dy 5 give 55 and 25, with the bottom
    // still at 80. In the left and right modes grid carries the change in width.
    t += dy, h -= dy;
  } else if (mode == QLatin1String("MouseSizeBottom")) {
    h += dy;
  } else if (mode == QLatin1String("MouseSizeLeft")) {
    l += dx, w -= dx, grid = -dx;
  } else if (mode == QLatin1String("MouseSizeRight")) {
    w += dx, grid = dx;
  } else if (mode == QLatin1String("MouseSizeTopLeft")) {
    l += dx, t += dy, w -= dx, h -= dy, grid = -dx;
  } else if (mode == QLatin1String("MouseSizeTopRight")) {
    t += dy, w += dx, h -= dy, grid = dx;
  } else if (mode == QLatin1String("MouseSizeBottomLeft")) {
    l += dx, w -= dx, h += dy, grid = -dx;
  } else if (mode == QLatin1String("MouseSizeBottomRight")) {
    w += dx, h += dy, grid = dx;
  }
  // A mode with no branch above, such as "MouseSplit", arrives here with the geometry unchanged
  // and grid 0.
  if (!fits(l) || !fits(t) || !fits(w) || !fits(h))
    return std::nullopt;
  return DragChange{short(l), short(t), short(w), short(h), grid};
}

} // namespace tq::designer
