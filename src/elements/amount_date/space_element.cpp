/*
 * Draws a row of character cells and lets the user edit them in place, leaving the conversion
 * between value and cells to the functions of space_cells. value_ holds the real value and text_
 * the characters on show, which differ during an edit and when the value does not fit. Focus in
 * loads editable cells, keys change text_ alone, and focus out commits them through setValue,
 * which rebuilds the display. layOut must have set cellWidth_ before painting or caret placement
 * can work, since both derive their positions from it.
 */
#include "elements/amount_date/space_element.h"

#include "elements/amount_date/money_cells.h"
#include "elements/amount_date/money_surface.h"
#include "elements/element_registry.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <utility>

namespace tq {

TQ_REGISTER_ELEMENT(SSpace)

namespace {

constexpr int kTwips = Element::kTwipsPerPixel;

// In the default rounding mode halves go to the even neighbour, so 2.5 gives 2.
int nearest(double v) {
  return int(std::nearbyint(v));
}

// A rectangle given by its left, top and exclusive right and bottom.
QRect edges(int left, int top, int right, int bottom) {
  return QRect(left, top, right - left, bottom - top);
}

} // namespace

SSpace::SSpace(QWidget *parent) : DigitCellElement(5, 11, parent) {
  setBackStyle(2);
  setElementFont(containerFont());
}

// ---- properties

void SSpace::setValue(const QString &v) {
  // An amount that does not parse leaves value_ and text_ alone, yet applyValueChange still
  // redraws and marks Value as changed.
  applyValueChange(spaceValueChange(cellsInput(), v));
}

void SSpace::setFixHeight(int) {
  markChanged("FixHeight");
}

SpaceCellsInput SSpace::cellsInput() const {
  return {.ctlStyle = ctlStyle_,
          .numberCount = numberCount_,
          .max = max_,
          .min = min_,
          .proFix = proFix_,
          .seal = seal_};
}

// The second list is kept apart because storedSettings puts the print placement between the two.
QList<Element::PersistedProperty> SSpace::persistedProperties() const {
  return storedSettings(
      {
          {QStringLiteral("Text"), QString()},
          {QStringLiteral("Value"), QString()},
          {QStringLiteral("Status"), 0},
          {QStringLiteral("Max"), 5},
          {QStringLiteral("Min"), 11},
          {QStringLiteral("Negative"), false},
          {QStringLiteral("LabelWidth"), 20},
          {QStringLiteral("CtlStyle"), 0},
          {QStringLiteral("NumberCount"), 6},
          {QStringLiteral("ProFix"), QStringLiteral("×")},
          {QStringLiteral("Seal"), true},
          {QStringLiteral("ShowLabel"), true},
      },
      {
          {QStringLiteral("PrtChrSpace"), 0.0},
          {QStringLiteral("RunCode"), QString()},
      });
}

// Going through setValue would rebuild text_ from whatever settings have been read so far and
// could replace the stored cells.
void SSpace::readStoredProperty(const QString &name, const QVariant &value) {
  // A stored value comes back as it was kept, cells and all.
  if (name == QLatin1String("Value"))
    value_ = value.toString();
  else
    Element::readStoredProperty(name, value);
}

// ---- layout and drawing

void SSpace::layOut() {
  const int bs = BorderStyle();
  // With BorderStyle 1 the amount and ID kinds leave two pixels on each side, room for the outer
  // and inner outlines of paintFrame.
  if (ctlStyle_ >= SpacePostalCode)
    surface_.setGeometry(1, 1, qMax(0, width() - 2), qMax(0, height() - 2));
  else
    surface_.setGeometry(2 * bs, 2 * bs, qMax(0, width() - 4 * bs), qMax(0, height() - 4 * bs));
  const int pw = surface_.width() * kTwips;
  const int n = cellCount();
  // Widths are in twips. Code boxes first give up the n - 1 gaps and one pixel for the last
  // outline: at 15 twips per pixel, 400 pixels, 6 boxes and gaps of 20 give (6000 - 1500 - 15) / 6
  // = 747. Gaps wider than the surface make the result negative, which the paint functions and
  // pointerPress reject.
  if (n <= 0)
    cellWidth_ = 0;
  else if (ctlStyle_ >= SpacePostalCode)
    cellWidth_ = nearest(pw - (n - 1) * labelWidth_ * kTwips - kTwips) / n;
  else
    cellWidth_ = nearest(pw) / n;
  // Max and Min matter to amounts alone, and the warning appears once for each setting that leaves
  // them out of order.
  if (ctlStyle_ == SpaceAmount)
    warnOfUnitOrder();
  redraw();
}

bool SSpace::innerFrame() const {
  // The code kinds draw each cell's own box and no inner line.
  return ctlStyle_ == SpaceAmount || ctlStyle_ == SpaceIdNumber;
}

void SSpace::paintSurface(QPainter &painter) {
  if (BackStyle() == 1)
    painter.fillRect(surface_.rect(), Qt::white);
  const QColor line = lineColor();
  const QColor ink = inkColor();
  painter.setFont(font());
  if (ctlStyle_ == SpaceAmount)
    paintAmountCells(painter, line, ink);
  else if (ctlStyle_ == SpaceIdNumber)
    paintIdCells(painter, line, ink);
  else
    paintCodeCells(painter, line, ink);

  // The caret goes on last so that no cell background covers it; caretShown_ is the blink phase
  // toggled by the timer.
  if (caretPlaced_ && caretShown_)
    paintCellCaret(painter, QPoint(int(std::floor(caretLeft_ / kTwips)), height() - 14));
}

void SSpace::paintAmountCells(QPainter &painter, const QColor &line, const QColor &ink) {
  const int n = cellCount();
  if (n <= 0 || cellWidth_ <= 0)
    return;
  static const QString headers = QStringLiteral("十亿千百十万千百十元角分");
  const int cw = cellWidth_;
  const int lw = labelWidth_;
  const int b = surface_.height();
  const QColor fill = colorFromWin(BackColor());
  for (int i = 1; i <= n; ++i) {
    // Multiplying before dividing keeps the truncation from adding up: at 747 twips the third edge
    // falls at 2241 / 15 = 149 pixels, while three cells of 49 would end at 147.
    const int r = (i * cw) / kTwips;
    painter.setPen(ink);
    // The unit label takes the last lw pixels of the cell. The header string is indexed by money
    // unit, so with max 5 the first cell reads 万 and the fifth 元.
    if (showLabel_)
      painter.drawText(edges(r - lw + 1, 0, r + 1, b), Qt::AlignCenter, headers.mid(max_ + i - 1, 1));
    const int left = ((i - 1) * cw) / kTwips;
    if (BackStyle() == 2) {
      const int right = (i * cw - lw * kTwips) / kTwips;
      painter.fillRect(QRect(QPoint(left, 0), QPoint(right, b)), fill);
    }
    const QString c = text_.mid(i - 1, 1);
    if (!c.isEmpty() && c == proFix_ && proFix_ == QStringLiteral("×")) {
      // The sealing cross is drawn inside a circle, a little larger.
      QFont big = font();
      big.setPointSizeF(font().pointSizeF() * 1.2);
      painter.setFont(big);
      painter.drawText(edges(left + 2, 1, r - lw + 2, b + 1), Qt::AlignCenter, c);
      // The middle of the digit part, without the label strip: a first cell of 1200 twips with a
      // label of 20 pixels gives (1200 - 300) / 2 / 15 = 30.
      const double cx = ((2 * i - 1) * cw - lw * kTwips) / 2.0 / kTwips;
      const double cy = surface_.height() / 2.0;
      const int radius = QFontMetrics(big).horizontalAdvance(u'H');
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(QPointF(cx, cy), radius, radius);
      // The larger font must not carry over to the digits and labels of the following cells.
      painter.setFont(font());
    } else if (!c.isEmpty()) {
      painter.drawText(edges(left, 0, r - lw, b), Qt::AlignCenter, c);
    }
    paintDottedColumn(painter, r - lw + 1, b, line);
    // The last cell gets no closing line, as the row ends there.
    if (i < n)
      paintDottedColumn(painter, r - 1, b, line);
  }
}

void SSpace::paintIdCells(QPainter &painter, const QColor &line, const QColor &ink) {
  const int n = cellCount();
  if (n <= 0 || cellWidth_ <= 0)
    return;
  const int b = surface_.height();
  painter.setPen(ink);
  for (int i = 1; i <= n; ++i) {
    if (i < n)
      paintDottedColumn(painter, (i * cellWidth_) / kTwips, b, line);
    if (!text_.isEmpty())
      painter.drawText(edges(((i - 1) * cellWidth_) / kTwips, 0, (i * cellWidth_) / kTwips + 1, b),
                       Qt::AlignCenter, text_.mid(i - 1, 1));
  }
}

void SSpace::paintCodeCells(QPainter &painter, const QColor &line, const QColor &ink) {
  const int n = cellCount();
  if (n <= 0 || cellWidth_ <= 0)
    return;
  const int cw = cellWidth_;
  // Here LabelWidth is the gap between boxes, not a strip inside the cell.
  const int pitch = cw + labelWidth_ * kTwips;
  const int ph = surface_.height() * kTwips;
  const int b = surface_.height();
  for (int i = 1; i <= n; ++i) {
    const int x0 = (i - 1) * pitch;
    if (BackStyle() == 2)
      painter.fillRect(
          QRect(QPoint((x0 + 15) / kTwips, 1), QPoint((x0 + cw - 30) / kTwips, (ph - 30) / kTwips)),
          colorFromWin(BackColor()));
    // The outline follows the fill so that it stays visible, and the pen is set again for every
    // box because the text below switches it to ink.
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);
    // Both corners are on the outline: a stroked rectangle spans its size
    // plus the pen, so the size is the corners' distance.
    const int left = x0 / kTwips, right = (x0 + cw) / kTwips;
    painter.drawRect(left, 0, right - left, (ph - 15) / kTwips);
    if (!text_.isEmpty()) {
      painter.setPen(ink);
      painter.drawText(edges(nearest((x0 + 15) / 15.0), 0, nearest((x0 + 15 + cw) / 15.0), b),
                       Qt::AlignCenter, text_.mid(i - 1, 1));
    }
  }
}

// ---- caret and keys

int SSpace::caretStep() const {
  // These cells touch each other, so one step is one cell; code boxes also have the gap to cross.
  if (ctlStyle_ == SpaceAmount || ctlStyle_ == SpaceIdNumber)
    return cellWidth_;
  return cellWidth_ + labelWidth_ * kTwips;
}

// Performs no range check: callers keep the position between max_ and min_ for amounts, or 1 and
// the cell count for codes.
void SSpace::moveCaretTo(int position) {
  caretPos_ = position;
  const int cw = cellWidth_;
  if (ctlStyle_ == SpaceAmount) {
    caretLeft_ = (position - max_ + 0.5) * cw - labelWidth_ * kTwips;
  } else {
    const int k = position - 1;
    caretLeft_ = k * caretStep() + std::floor((cw - 240) / 2.0);
  }
  surface_.update();
}

void SSpace::pointerPress(double xTwips) {
  if (!takesInput())
    return;
  const int n = cellCount();
  const int step = caretStep();
  if (n > 0 && step > 0) {
    // A press in a gap belongs to the box on its left, and one beyond the row to the last cell.
    // With a step of 1047, x = 2000 gives k = 1, so a code caret lands on cell 2.
    const int k = qBound(0, int(xTwips / step), n - 1);
    moveCaretTo(ctlStyle_ == SpaceAmount ? max_ + k : k + 1);
    caretPlaced_ = true;
  }
  if (!cursorTimer_.isActive())
    cursorTimer_.start();
}

void SSpace::focusIn() {
  if (!takesInput())
    return;
  const QString edit = spaceEditText(cellsInput(), value_, text_);
  if (edit != text_ || ctlStyle_ == SpaceAmount || ctlStyle_ == SpaceIdNumber) {
    text_ = edit;
    redraw();
  }
  // What the cells showed on entry: leaving them so keeps the value whole,
  // even one the cells could not show (a code longer than the box).
  entryText_ = text_;
  entered_ = true;
  // Focus gained without a click still needs a caret, so a mouse move and press are played
  // through, events included. On a real click this runs first, and the actual press then moves the
  // caret. Postal and custom codes get their caret from a real press alone.
  if ((ctlStyle_ == SpaceAmount || ctlStyle_ == SpaceIdNumber) && !cursorTimer_.isActive()) {
    float x = 1;
    if (ctlStyle_ == SpaceAmount) {
      // Entry starts at 元 when the range has it and a lower unit, otherwise at the lowest cell.
      // The added half aims at the middle of the cell, away from rounding at its edges.
      const int k = max_ <= kMoneyUnitYuan && min_ >= 10 ? kMoneyUnitYuan - max_ : min_ - max_;
      x = float((k + 0.5) * cellWidth_);
    }
    short button = 1, shift = 0;
    float y = 1;
    raiseEvent(&Element::MouseMove, "MouseMove", button, shift, x, y);
    pointerMove();
    raiseEvent(&Element::MouseDown, "MouseDown", button, shift, x, y);
    pointerPress(x);
  }
  raiseEvent(&SSpace::CtlGotFocus, "CtlGotFocus");
}

void SSpace::focusOut() {
  if (!takesInput())
    return;
  // Cells that give no amount keep the value, and show it again, so that
  // what prints never differs from what is kept.
  const bool untouched = std::exchange(entered_, false) && text_ == entryText_;
  setValue(untouched ? value_ : spaceCommitValue(cellsInput(), text_).value_or(value_));
  stopHoverWatch();
  resetHoverRing();
  // caretPlaced_ and the position survive; hiding the blink phase and stopping the timer is what
  // removes the caret.
  caretShown_ = false;
  cursorTimer_.stop();
  redraw();
  // Raised after the commit, so a handler already sees the new value.
  raiseEvent(&SSpace::CtlLostFocus, "CtlLostFocus");
}

void SSpace::keyDown(int key) {
  if (!takesInput())
    return;
  const int n = cellCount();
  if (key == Qt::Key_Left) {
    const int first = ctlStyle_ == SpaceAmount ? max_ : 1;
    if (caretPos_ > first)
      moveCaretTo(caretPos_ - 1);
  } else if (key == Qt::Key_Right) {
    const int last = ctlStyle_ == SpaceAmount ? min_ : n;
    if (caretPos_ < last)
      moveCaretTo(caretPos_ + 1);
  } else if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
    // Both keys blank the whole row, not one cell, and leave the caret in place. Full-length
    // blanks also meet the amount branch of spaceTypeChar, which needs exactly n characters.
    text_ = QString(qMax(n, 0), u' ');
  }
  redraw();
  raiseEvent(&SSpace::Change, "Change");
}

void SSpace::keyPress(QChar c) {
  // Typing needs a caret and, like every other input, an editable box.
  if (!caretPlaced_ || !takesInput())
    return;
  bool moved = false;
  // The character goes in at the old caret before the caret steps. A refused character leaves
  // text_ as it was, but Change is raised all the same.
  text_ = spaceTypeChar(cellsInput(), text_, caretPos_, c, &moved);
  if (moved)
    moveCaretTo(caretPos_ + 1);
  redraw();
  raiseEvent(&SSpace::Change, "Change");
}

} // namespace tq
