#include "elements/text/combo_box.h"

#include "elements/part_pointer.h"
#include "elements/text/combo_parts.h"
#include "elements/text/dropdown_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>

namespace tq {

namespace {

// A mouse event of the text box's inner surface, in the text box's own
// coordinates (the events report positions of the part under the pointer).
QMouseEvent inTextBoxCoordinates(const QMouseEvent *e, const QWidget *viewport) {
  return QMouseEvent(e->type(), e->position() + QPointF(viewport->pos()), e->globalPosition(), e->button(),
                     e->buttons(), e->modifiers());
}

} // namespace

// ---- focus -----------------------------------------------------------------------

void SComboBox::focusInEvent(QFocusEvent *e) {
  Element::focusInEvent(e);
  if (!entered_)
    enterElement();
  if (Status() == 1 && box()->isVisible() && box()->isEnabled())
    textBox()->setFocus(e->reason());
}

void SComboBox::hideEvent(QHideEvent *e) {
  Element::hideEvent(e);
  // The floating list must not outlive its field on screen.
  if (dropDownOpen()) {
    timerFrame_.stop();
    closeWindow();
  }
}

void SComboBox::enterElement() {
  entered_ = true;
  // Only the list the clerk is in watches where the focus goes: a form of
  // many lists keeps no watch for each of them.
  if (!focusWatch_)
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, &SComboBox::focusMoved);
  if (!fillIn())
    return;
  short button = 1, shift = 0;
  float x = 1, y = 1;
  raiseEvent(&Element::MouseMove, "MouseMove", button, shift, x, y);
  surfaceMove();
  button = 1, shift = 0, x = 1, y = 1;
  raiseEvent(&Element::MouseDown, "MouseDown", button, shift, x, y);
  raiseEvent(&SComboBox::CtlGotFocus, "CtlGotFocus");
}

void SComboBox::textBoxFocusIn() {
  if (Status() == 0 || !Enabled())
    return;
  // The focus may come straight to the text box (a click, the Tab key).
  if (!entered_)
    enterElement();
  clearTipText();
  text1_->setBackColor(winColor(focusColor_));
  if (comboStyle_ == 1) {
    text1_->setCaretShown(false);
    text1_->viewport()->setCursor(Qt::ArrowCursor);
    text1_->setReadOnly(true);
  } else {
    text1_->setCaretShown(true);
    text1_->viewport()->setCursor(Qt::IBeamCursor);
    setText(value_);
    shownValue_ = text1_->text();
    text1_->moveCursor(QTextCursor::End);
  }
  hasFocus_ = true;
}

void SComboBox::textBoxFocusOut() {
  if (Status() == 0 || !Enabled() || !text1_)
    return;
  text1_->setBackColor(winColor(BackColor()));
  if (const QString entered = enteredValue(); value_ != entered) {
    // Committing the text is no typing: it must not open the list.
    const bool guard = pickGuard_;
    pickGuard_ = true;
    setValue(entered);
    pickGuard_ = guard;
    raiseEvent(&SComboBox::Change, "Change");
  }
}

void SComboBox::focusMoved(QWidget *, QWidget *now) {
  // Leaving the program (now is none) is no focus change of the element.
  if (!entered_ || !now || now == this || isAncestorOf(now) || (window_ && window_->isAncestorOf(now)))
    return;
  leaveElement();
}

void SComboBox::leaveElement() {
  entered_ = false;
  disconnect(focusWatch_);
  focusWatch_ = {};
  hasFocus_ = false;
  if (!fillIn())
    return;
  clearTipText();
  setValue(enteredValue());
  raiseEvent(&SComboBox::CtlLostFocus, "CtlLostFocus");
}

// ---- keys and mouse -----------------------------------------------------------------

void SComboBox::raiseKeyDown(QKeyEvent *e) {
  short code = keyCode(e), shift = shiftCode(e->modifiers());
  raiseEvent(&SComboBox::KeyDown, "KeyDown", code, shift);
}

void SComboBox::raiseKeyPress(QKeyEvent *e) {
  if (e->text().size() != 1 || e->key() == Qt::Key_Delete)
    return;
  short ascii = short(e->text().at(0).unicode());
  raiseEvent(&SComboBox::KeyPress, "KeyPress", ascii);
}

void SComboBox::raiseKeyUp(QKeyEvent *e) {
  short code = keyCode(e), shift = shiftCode(e->modifiers());
  raiseEvent(&SComboBox::KeyUp, "KeyUp", code, shift);
}

void SComboBox::keyPressEvent(QKeyEvent *e) {
  // Keys the text box passed on were raised there already; they go on to
  // the window (its default and cancel buttons).
  if (QApplication::focusWidget() != this) {
    e->ignore();
    return;
  }
  raiseKeyDown(e);
  raiseKeyPress(e);
}

void SComboBox::keyReleaseEvent(QKeyEvent *e) {
  if (QApplication::focusWidget() != this) {
    e->ignore();
    return;
  }
  raiseKeyUp(e);
}

void SComboBox::surfaceMove() {
  if (!fillIn())
    return;
  if (!timerFrame_.isActive())
    timerFrame_.start();
  PicMove();
}

bool SComboBox::onStrip(const QMouseEvent *e) const {
  return heldFromPress(e) ? stripHeld_ : strip_.contains(e->position().toPoint());
}

void SComboBox::mousePressEvent(QMouseEvent *e) {
  stripHeld_ = onStrip(e);
  if (!stripHeld_) {
    Element::mousePressEvent(e);
    return;
  }
  QMouseEvent local = atPart(e, strip_.topLeft());
  stripPress(&local);
}

void SComboBox::mouseMoveEvent(QMouseEvent *e) {
  const bool strip = onStrip(e);
  // The pointing hand is the strip's own: the rest of the element keeps
  // the arrow.
  if (stripHand_ && e->buttons() == Qt::NoButton) {
    if (strip)
      setCursor(Qt::PointingHandCursor);
    else
      unsetCursor();
  }
  if (strip) {
    QMouseEvent local = atPart(e, strip_.topLeft());
    stripMove(&local, nullptr);
    return;
  }
  Element::mouseMoveEvent(e);
  surfaceMove();
}

void SComboBox::mouseReleaseEvent(QMouseEvent *e) {
  const bool strip = onStrip(e);
  if (e->buttons() == Qt::NoButton)
    stripHeld_ = false;
  if (!strip) {
    Element::mouseReleaseEvent(e);
    return;
  }
  QMouseEvent local = atPart(e, strip_.topLeft());
  raiseMouseEvent(MouseKind::Up, &local);
}

void SComboBox::mouseDoubleClickEvent(QMouseEvent *e) {
  // The drop button takes a double click as nothing more than its press.
  if (onStrip(e))
    return;
  raiseEvent(&SComboBox::DblClick, "DblClick");
}

void SComboBox::stripPress(QMouseEvent *e) {
  if (hasPicture()) {
    // A picker button: the host shows its own chooser.
    clearTipText();
    raiseEvent(&SComboBox::DropDownPicClick, "DropDownPicClick");
    return;
  }
  if (fillIn()) {
    if (dropDownOpen()) {
      PicMoveUp();
      timerFrame_.stop();
      closeWindow();
    } else {
      PicDown();
      OpenCombo();
    }
  }
  raiseMouseEvent(MouseKind::Down, e);
}

void SComboBox::stripMove(QMouseEvent *e, QWidget *part) {
  if (Status() == 1 && hasPicture()) {
    if (part) {
      part->setCursor(Qt::PointingHandCursor);
    } else {
      stripHand_ = true;
      setCursor(Qt::PointingHandCursor);
    }
    return;
  }
  raiseMouseEvent(MouseKind::Move, e);
  surfaceMove();
}

bool SComboBox::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();

  // The watch for a press outside the element and its open list.
  if (leaveWatch_) {
    if (type == QEvent::MouseButtonPress) {
      const auto *me = static_cast<QMouseEvent *>(event);
      if (me->button() == Qt::LeftButton)
        outsidePress(me->globalPosition().toPoint());
    } else if (type == QEvent::ApplicationDeactivate) {
      outsidePress(QPoint(INT_MIN / 2, INT_MIN / 2));
    } else if (type == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
               dropDownOpen() && watched->isWidgetType() &&
               static_cast<QWidget *>(watched)->window() == window()) {
      // Escape closes the open list only, wherever the focus is in the
      // window (a click on the drop button leaves it where it was); it must
      // not go on to the window, whose cancel would close it as well.
      PicMoveUp();
      timerFrame_.stop();
      closeWindow();
      return true;
    }
  }

  if (text1_ && watched == text1_) {
    if (type == QEvent::KeyPress && listOnlyKey(static_cast<QKeyEvent *>(event)))
      return true;
    if (type == QEvent::FocusIn)
      textBoxFocusIn();
    else if (type == QEvent::FocusOut)
      textBoxFocusOut();
  } else if (text1_ && watched == text1_->viewport()) {
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
      const auto *me = static_cast<QMouseEvent *>(event);
      const QMouseEvent local = inTextBoxCoordinates(me, text1_->viewport());
      if (type == QEvent::MouseButtonPress) {
        raiseMouseEvent(MouseKind::Down, &local);
      } else if (type == QEvent::MouseMove) {
        // Back from the list's keyboard target to typing.
        if (comboStyle_ == 0 && hasFocus_ && !text1_->hasFocus())
          text1_->setFocus(Qt::MouseFocusReason);
        text1_->viewport()->setCursor(comboStyle_ == 1 ? Qt::ArrowCursor : Qt::IBeamCursor);
        raiseMouseEvent(MouseKind::Move, &local);
        surfaceMove();
      } else {
        raiseMouseEvent(MouseKind::Up, &local);
        if (me->button() == Qt::LeftButton && Status() == 1 && comboStyle_ == 1 && !hasPicture())
          OpenCombo();
      }
    }
  } else if ((saveMark_ && watched == saveMark_) || (savePic_ && watched == savePic_)) {
    auto *part = static_cast<QWidget *>(watched);
    const bool asStrip = watched != savePic_ || Status() == 0;
    if (type == QEvent::MouseButtonPress) {
      if (asStrip)
        stripPress(static_cast<QMouseEvent *>(event));
      return true;
    }
    if (type == QEvent::MouseMove) {
      if (asStrip)
        stripMove(static_cast<QMouseEvent *>(event), part);
      else
        part->setCursor(Status() == 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
      return true;
    }
    if (type == QEvent::MouseButtonRelease) {
      auto *me = static_cast<QMouseEvent *>(event);
      if (asStrip) {
        raiseMouseEvent(MouseKind::Up, me);
      } else if (Status() == 1 && me->button() == Qt::LeftButton &&
                 part->rect().contains(me->position().toPoint())) {
        raiseEvent(&SComboBox::SaveClick, "SaveClick");
      }
      return true;
    }
    if (type == QEvent::MouseButtonDblClick)
      return true;
  } else if (watched == combo1_) {
    if (type == QEvent::KeyPress) {
      if (!listOnlyKey(static_cast<QKeyEvent *>(event)))
        listKeyDown(static_cast<QKeyEvent *>(event));
      return true;
    }
  }
  return Element::eventFilter(watched, event);
}

} // namespace tq
