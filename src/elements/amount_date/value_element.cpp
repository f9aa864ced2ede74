#include "elements/amount_date/value_element.h"

#include "elements/part_pointer.h"
#include "platform/ui/ui_service.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace tq {

QList<Element::PersistedProperty>
ValueElement::storedSettings(std::initializer_list<PersistedProperty> own,
                             std::initializer_list<PersistedProperty> afterPrint) const {
  QList<PersistedProperty> list{
      {QStringLiteral("BackStyle"), 2},
      {QStringLiteral("BackColor"), kDefaultBackColor},
      {QStringLiteral("BorderColor"), kDefaultBorderColor},
      {QStringLiteral("BorderStyle"), 1},
      {QStringLiteral("Font"), containerFont()},
      {QStringLiteral("ForeColor"), kDefaultForeColor},
      {QStringLiteral("Enabled"), true},
      {QStringLiteral("Locked"), false},
      {QStringLiteral("ReadOnly"), false},
      {QStringLiteral("Required"), false},
  };
  list.append(QList<PersistedProperty>(own));
  list.append(printPlacement());
  list.append(QList<PersistedProperty>(afterPrint));
  return list;
}

// ---- cell elements

CellElement::CellElement(QWidget *parent) : ValueElement(parent), surface_(this) {
  // The Tab key stops here; a click gives the focus only on the surface
  // (mousePressEvent), as it did when the surface was a widget of its own.
  setFocusPolicy(Qt::TabFocus);
  surface_.onPaint = [this](QPainter &p) {
    if (width() >= 4 && height() >= 4)
      paintSurface(p);
  };
  surface_.onMousePress = [this](QMouseEvent *e) {
    raiseMouseEvent(MouseKind::Down, e);
    pointerPress(e->position().x() * kTwipsPerPixel);
  };
  surface_.onMouseMove = [this](QMouseEvent *e) {
    raiseMouseEvent(MouseKind::Move, e);
    pointerMove();
  };
  surface_.onMouseRelease = [this](QMouseEvent *e) { raiseMouseEvent(MouseKind::Up, e); };
}

CellElement::~CellElement() = default;

QColor CellElement::lineColor() const {
  return greyed() ? cellGrey() : colorFromWin(BorderColor());
}

QColor CellElement::inkColor() const {
  return greyed() ? cellGrey() : colorFromWin(ForeColor());
}

void CellElement::paintEvent(QPaintEvent *event) {
  if (width() < 4 || height() < 4)
    return;
  QPainter painter(this);
  const QRect surface = surface_.geometry();
  if (!surface.contains(event->rect())) {
    painter.save();
    paintFrame(painter);
    painter.restore();
  }
  if (surface.isEmpty() || !event->region().intersects(surface))
    return;
  // The surface is drawn last, over the frame, and only inside itself.
  painter.setClipRect(surface);
  painter.translate(surface.topLeft());
  if (surface_.onPaint)
    surface_.onPaint(painter);
}

void CellElement::paintFrame(QPainter &painter) {
  // Only the strip around the drawing surface is the element's own: the
  // surface lets the container show through where its style asks for it.
  const QRegion own = QRegion(rect()) - QRegion(surface_.geometry());
  for (const QRect &r : own)
    painter.fillRect(r, colorFromWin(BackColor()));
  if (BorderStyle() != 1)
    return;
  painter.setBrush(Qt::NoBrush);
  const bool inner = innerFrame();
  if (Enabled()) {
    painter.setPen(colorFromWin(kRestRingColor));
    outlineRect(painter, QRect(0, 0, width() - 1, height() - 1));
    if (inner) {
      painter.setPen(colorFromWin(BorderColor()));
      outlineRect(painter, QRect(1, 1, width() - 3, height() - 3));
    }
    paintHoverRing(painter);
  } else if (inner) {
    painter.setPen(cellGrey());
    outlineRect(painter, QRect(1, 1, width() - 3, height() - 3));
  }
}

void CellElement::pointerMove() {
  if (inputAllowed())
    startHoverWatch();
}

CellElement::Part CellElement::mousePart(const QMouseEvent *event) const {
  // A release taken by a dialog that opened meanwhile never came here: a
  // press with no other button down starts anew.
  if (held_ != Part::None && heldFromPress(event))
    return held_;
  return surface_.geometry().contains(event->position().toPoint()) ? Part::Surface : Part::Frame;
}

void CellElement::leaveTabChain() {
  outOfTabChain_ = true;
  setFocusPolicy(Qt::NoFocus);
}

void CellElement::mousePressEvent(QMouseEvent *event) {
  // A double click comes here as well, as a second press.
  const Part part = mousePart(event);
  held_ = part;
  if (part == Part::Frame) {
    raiseMouseEvent(MouseKind::Down, event);
    pointerPress(event->position().x() * kTwipsPerPixel);
    return;
  }
  // Qt gives the focus to a widget the user presses before the press
  // itself arrives.
  if (event->spontaneous() && (focusPolicy() != Qt::NoFocus || outOfTabChain_))
    setFocus(Qt::MouseFocusReason);
  QMouseEvent local = atPart(event, surface_.geometry().topLeft());
  if (surface_.onMousePress)
    surface_.onMousePress(&local);
}

void CellElement::mouseMoveEvent(QMouseEvent *event) {
  if (mousePart(event) == Part::Frame) {
    raiseMouseEvent(MouseKind::Move, event);
    pointerMove();
    return;
  }
  QMouseEvent local = atPart(event, surface_.geometry().topLeft());
  if (surface_.onMouseMove)
    surface_.onMouseMove(&local);
}

void CellElement::mouseReleaseEvent(QMouseEvent *event) {
  const Part part = mousePart(event);
  if (event->buttons() == Qt::NoButton)
    held_ = Part::None;
  if (part == Part::Frame) {
    raiseMouseEvent(MouseKind::Up, event);
    return;
  }
  QMouseEvent local = atPart(event, surface_.geometry().topLeft());
  if (surface_.onMouseRelease)
    surface_.onMouseRelease(&local);
}

void CellElement::keyPressEvent(QKeyEvent *event) {
  // Tab keeps moving the focus between elements; every other key is the
  // surface's, whether it uses it or not.
  if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
    QWidget::keyPressEvent(event);
    return;
  }
  if (surface_.onKey)
    surface_.onKey(event);
}

void CellElement::focusInEvent(QFocusEvent *event) {
  QWidget::focusInEvent(event);
  if (surface_.onFocusIn)
    surface_.onFocusIn();
}

void CellElement::focusOutEvent(QFocusEvent *event) {
  QWidget::focusOutEvent(event);
  // A popup of the element itself (the limit list) does not end the edit.
  if (event->reason() == Qt::PopupFocusReason)
    return;
  if (surface_.onFocusOut)
    surface_.onFocusOut();
}

void CellElement::hoverEntered(int &x, int &y) {
  raiseEvent(&CellElement::MouseEnter, "MouseEnter", x, y);
}
void CellElement::hoverLeft(int &x, int &y) {
  raiseEvent(&CellElement::MouseLeave, "MouseLeave", x, y);
}

// ---- digit cells

DigitCellElement::DigitCellElement(int maxUnit, int minUnit, QWidget *parent)
    : CellElement(parent), cursorTimer_(this, 500,
                                        [this] {
                                          caretShown_ = !caretShown_;
                                          surface_.update();
                                        }),
      max_(maxUnit), min_(minUnit) {
  surface_.onKey = [this](QKeyEvent *e) {
    keyDown(e->key());
    if (!e->text().isEmpty())
      keyPress(e->text().at(0));
  };
  surface_.onFocusIn = [this] { focusIn(); };
  surface_.onFocusOut = [this] { focusOut(); };
}

void DigitCellElement::setMaxUnit(int v) {
  max_ = v;
  orderWarningDue_ = max_ > min_;
  markChanged("Max");
}

void DigitCellElement::setMinUnit(int v) {
  min_ = v;
  orderWarningDue_ = max_ > min_;
  markChanged("Min");
}

void DigitCellElement::applyValueChange(const MoneyValueChange &change) {
  if (change.applied) {
    value_ = change.value;
    text_ = change.text;
    if (change.negative)
      negative_ = *change.negative;
  }
  redraw();
  markChanged("Value");
}

void DigitCellElement::redraw() {
  raiseEvent(&DigitCellElement::Resize, "Resize");
  update();
  surface_.update();
}

void DigitCellElement::warnOfUnitOrder() {
  if (!orderWarningDue_)
    return;
  orderWarningDue_ = false;
  ui::warn(QStringLiteral("最高位不能小于最低位！"));
}

} // namespace tq
