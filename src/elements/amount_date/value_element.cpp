#include "elements/amount_date/value_element.h"

#include "elements/amount_date/money_surface.h"
#include "platform/ui/ui_service.h"

#include <QKeyEvent>
#include <QMouseEvent>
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

CellElement::CellElement(QWidget *parent) : ValueElement(parent), surface_(new CellSurface(this)) {
  surface_->onPaint = [this](QPainter &p) {
    if (width() >= 4 && height() >= 4)
      paintSurface(p);
  };
  surface_->onMousePress = [this](QMouseEvent *e) {
    raiseMouseEvent(MouseKind::Down, e);
    pointerPress(e->position().x() * kTwipsPerPixel);
  };
  surface_->onMouseMove = [this](QMouseEvent *e) {
    raiseMouseEvent(MouseKind::Move, e);
    pointerMove();
  };
  surface_->onMouseRelease = [this](QMouseEvent *e) { raiseMouseEvent(MouseKind::Up, e); };
}

CellElement::~CellElement() {
  // The focus may still leave the surface while the element is torn down.
  surface_->detach();
}

QColor CellElement::lineColor() const {
  return greyed() ? cellGrey() : colorFromWin(BorderColor());
}

QColor CellElement::inkColor() const {
  return greyed() ? cellGrey() : colorFromWin(ForeColor());
}

void CellElement::paintEvent(QPaintEvent *) {
  if (width() < 4 || height() < 4)
    return;
  QPainter painter(this);
  // Only the strip around the drawing surface is the element's own: the
  // surface lets the container show through where its style asks for it.
  const QRegion own = QRegion(rect()) - QRegion(surface_->geometry());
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

void CellElement::mousePressEvent(QMouseEvent *event) {
  raiseMouseEvent(MouseKind::Down, event);
  pointerPress(event->position().x() * kTwipsPerPixel);
}

void CellElement::mouseMoveEvent(QMouseEvent *event) {
  raiseMouseEvent(MouseKind::Move, event);
  pointerMove();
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
                                          surface_->update();
                                        }),
      max_(maxUnit), min_(minUnit) {
  surface_->onKey = [this](QKeyEvent *e) {
    keyDown(e->key());
    if (!e->text().isEmpty())
      keyPress(e->text().at(0));
  };
  surface_->onFocusIn = [this] { focusIn(); };
  surface_->onFocusOut = [this] { focusOut(); };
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
  surface_->update();
}

void DigitCellElement::warnOfUnitOrder() {
  if (!orderWarningDue_)
    return;
  orderWarningDue_ = false;
  ui::warn(QStringLiteral("最高位不能小于最低位！"));
}

} // namespace tq
