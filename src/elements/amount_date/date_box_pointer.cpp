// The date field's drop button, drawn and pressed through the field, and
// how the field's mouse events reach the part they belong to.
#include "elements/amount_date/s_date_box.h"
#include "elements/part_pointer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>

namespace tq {

void SDateBox::paintDropButton(QPainter &p) const {
  // What a tool button with a down arrow and no menu gives its style.
  QStyleOptionToolButton opt;
  opt.initFrom(this);
  opt.state &= ~(QStyle::State_Enabled | QStyle::State_HasFocus | QStyle::State_MouseOver);
  if (dropButtonEnabled())
    opt.state |= QStyle::State_Enabled;
  else
    opt.palette.setCurrentColorGroup(QPalette::Disabled);
  if (buttonHovered_ && underMouse())
    opt.state |= QStyle::State_MouseOver;
  opt.rect = QRect(QPoint(0, 0), buttonRect_.size());
  const int icon = style()->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, this);
  opt.iconSize = QSize(icon, icon);
  opt.arrowType = Qt::DownArrow;
  opt.state |= buttonDown_ ? QStyle::State_Sunken : QStyle::State_Raised;
  opt.subControls = QStyle::SC_ToolButton;
  opt.activeSubControls = buttonDown_ ? QStyle::SC_ToolButton : QStyle::SC_None;
  opt.features = QStyleOptionToolButton::Arrow | QStyleOptionToolButton::PopupDelay;
  opt.toolButtonStyle = Qt::ToolButtonIconOnly;
  opt.pos = buttonRect_.topLeft();
  opt.font = font();
  p.setClipRect(buttonRect_);
  p.translate(buttonRect_.topLeft());
  // A painter on a button starts with the button's colours.
  p.setPen(opt.palette.color(QPalette::ButtonText));
  p.setBackground(opt.palette.brush(QPalette::Button));
  style()->drawComplexControl(QStyle::CC_ToolButton, &opt, &p, this);
}

void SDateBox::setButtonDown(bool down) {
  if (buttonDown_ == down)
    return;
  buttonDown_ = down;
  update(buttonRect_);
}

void SDateBox::passOn(Part part, QMouseEvent *e, void (SDateBox::*handler)(QMouseEvent *)) {
  if (part != Part::Surface) {
    (this->*handler)(e);
    return;
  }
  // The event as the drawing area sees it.
  QMouseEvent local = atPart(e, surfaceRect_.topLeft());
  (this->*handler)(&local);
}

// The button takes the left button as a tool button does: drawn down while
// the pointer is on it, clicked when released there. What it leaves (other
// buttons, a disabled button, moves not held on it) is the field's, at the
// field's own coordinates; the drawing area's events come at its own.
void SDateBox::mousePressEvent(QMouseEvent *event) {
  const Part part = partAt(event->position().toPoint());
  if (grabbed_ == Part::None || event->buttons() == event->button())
    grabbed_ = part;
  if (part == Part::Button && event->button() == Qt::LeftButton && dropButtonEnabled()) {
    buttonPressed_ = true;
    setButtonDown(true);
    return;
  }
  passOn(part, event, &SDateBox::handlePress);
}

void SDateBox::mouseMoveEvent(QMouseEvent *event) {
  const QPoint at = event->position().toPoint();
  buttonHovered_ = buttonShown_ && buttonRect_.contains(at);
  const Part part = event->buttons() != Qt::NoButton && grabbed_ != Part::None ? grabbed_ : partAt(at);
  // A tool button does not track the pointer in fill-in mode: a move over
  // it with no button held reaches nothing (the designer tracks it).
  if (part == Part::Button && event->buttons() == Qt::NoButton && Status() != 0)
    return;
  if (part == Part::Button && buttonPressed_ && (event->buttons() & Qt::LeftButton)) {
    const bool on = buttonRect_.contains(at);
    if (on != buttonDown_) {
      setButtonDown(on);
      return;
    }
    if (on)
      return;
  }
  passOn(part, event, &SDateBox::handleMove);
}

void SDateBox::mouseReleaseEvent(QMouseEvent *event) {
  const QPoint at = event->position().toPoint();
  const Part part = grabbed_ != Part::None ? grabbed_ : partAt(at);
  if (event->buttons() == Qt::NoButton)
    grabbed_ = Part::None;
  if (part == Part::Button && event->button() == Qt::LeftButton && buttonPressed_) {
    buttonPressed_ = false;
    const bool wasDown = buttonDown_;
    setButtonDown(false);
    if (wasDown && buttonRect_.contains(at)) {
      dropButtonClicked();
      return;
    }
  }
  passOn(part, event, &SDateBox::surfaceReleased);
}

void SDateBox::leaveEvent(QEvent *event) {
  ValueElement::leaveEvent(event);
  buttonHovered_ = false;
}

void SDateBox::surfacePressed(QMouseEvent *event) {
  handlePress(event);
}
void SDateBox::surfaceMoved(QMouseEvent *event) {
  handleMove(event);
}
void SDateBox::surfaceReleased(QMouseEvent *event) {
  raiseMouseEvent(MouseKind::Up, event);
}

} // namespace tq
