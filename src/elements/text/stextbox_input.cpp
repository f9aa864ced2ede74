#include "elements/text/stextbox.h"

#include "elements/text/text_layout.h"
#include "elements/text/value_formatter.h"
#include "platform/ui/guarded_paste.h"
#include "platform/ui/numeric_text.h"
#include "platform/ui/ui_service.h"
#include "platform/vbscript/regexp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include <utility>

namespace tq {

namespace {

// The shortest decimal form of a number: 13.5, 10, -0.25.
QString shortestDecimal(double v) {
  QString s = QString::number(v, 'f', 10);
  if (s.contains(QLatin1Char('.'))) {
    while (s.endsWith(QLatin1Char('0')))
      s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
      s.chop(1);
  }
  if (s == QLatin1String("-0"))
    s = QStringLiteral("0");
  return s;
}

bool isWithin(const QWidget *w, const QWidget *ancestor) {
  for (; w; w = w->parentWidget())
    if (w == ancestor)
      return true;
  return false;
}

} // namespace

// ---- input ----

bool STextBox::canTakeInput() const {
  return Status() == 1 && Enabled() && !ReadOnly();
}

void STextBox::maybeStartHover() {
  if (canTakeInput())
    startHoverWatch();
  else
    stopHoverWatch();
}

void STextBox::mousePressEvent(QMouseEvent *event) {
  if (!forwarding_ && forwardToBox(event))
    return;
  Element::mousePressEvent(event);
  raiseEvent(&STextBox::Click, "Click");
}

void STextBox::mouseMoveEvent(QMouseEvent *event) {
  if (!forwarding_ && forwardToBox(event))
    return;
  Element::mouseMoveEvent(event);
  maybeStartHover();
}

void STextBox::mouseReleaseEvent(QMouseEvent *event) {
  if (!forwarding_ && forwardToBox(event))
    return;
  Element::mouseReleaseEvent(event);
}

// While the edit box is not built, the mouse finds the element where it would
// find the box. A press there builds the box, gives it the focus as a click
// would have, and hands it the press; the moves and the release of that press
// follow it. Whatever the box passes on comes back here as it would from the
// box. Moves over the idle box are reported as the box reports them.
bool STextBox::forwardToBox(QMouseEvent *event) {
  const QPoint pos = event->position().toPoint();
  const bool press =
      event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  const bool entering = press && std::exchange(mouseEntryPending_, false);
  const auto send = [&](QWidget *to) {
    QMouseEvent copy(event->type(), to->mapFrom(this, event->position()), event->scenePosition(),
                     event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                     event->pointingDevice());
    copy.setTimestamp(event->timestamp());
    const QPointer<STextBox> self(this); // a handler may close the form
    forwarding_ = true;
    QApplication::sendEvent(to, &copy);
    if (self)
      forwarding_ = false;
    return bool(self);
  };
  if (pressForwarded_ && text1_) {
    if (send(text1_->viewport()) && event->type() == QEvent::MouseButtonRelease &&
        event->buttons() == Qt::NoButton)
      pressForwarded_ = false;
    return true;
  }
  pressForwarded_ = false;
  const bool inBox = !text1_ && boxShown_ && boxEnabled_ && isEnabled() && boxRect_.contains(pos);
  if (event->type() == QEvent::MouseMove) {
    const bool inText = inBox && boxViewport().contains(pos);
    if (inText)
      setCursor(Qt::IBeamCursor);
    else if (!text1_ && testAttribute(Qt::WA_SetCursor))
      unsetCursor();
    if (!inText)
      return false;
    const QMouseEvent local(event->type(), event->position() - boxViewport().topLeft(),
                            event->scenePosition(), event->globalPosition(), event->button(),
                            event->buttons(), event->modifiers(), event->pointingDevice());
    raiseMouseEvent(MouseKind::Move, &local);
    maybeStartHover();
    return true;
  }
  if (!press)
    return false;
  if (!inBox) {
    if (entering)
      enterFocus();
    return false;
  }
  TextBoxEdit *box = buildEditBox();
  if (event->spontaneous() && (box->focusPolicy() & Qt::ClickFocus) && !box->hasFocus())
    box->setFocus(Qt::MouseFocusReason);
  QWidget *viewport = box->viewport();
  if (!viewport->rect().contains(viewport->mapFrom(this, pos)))
    return false; // above the text the box passes presses on to the element
  pressForwarded_ = true;
  send(viewport);
  return true;
}

void STextBox::wheelEvent(QWheelEvent *event) {
  // Text taller than the idle box scrolls in the box, as it would had the
  // box been built; otherwise the wheel goes on to the form.
  const QPoint pos = event->position().toPoint();
  if (!text1_ && boxShown_ && boxEnabled_ && isEnabled() && boxViewport().contains(pos) && idleText_ &&
      idleText_->height() > boxViewport().height()) {
    QWidget *viewport = buildEditBox()->viewport();
    QWheelEvent copy(viewport->mapFrom(this, event->position()), event->globalPosition(), event->pixelDelta(),
                     event->angleDelta(), event->buttons(), event->modifiers(), event->phase(),
                     event->inverted(), event->source(), event->pointingDevice());
    QApplication::sendEvent(viewport, &copy);
    event->setAccepted(copy.isAccepted());
    return;
  }
  Element::wheelEvent(event);
}

void STextBox::dragEnterEvent(QDragEnterEvent *event) {
  // A text dragged over the idle box: the box is built and takes the drag
  // from the next move on.
  if (!text1_ && boxShown_ && boxEnabled_ && !boxReadOnly_ && boxRect_.contains(event->position().toPoint()))
    buildEditBox();
  event->ignore();
}

QString STextBox::keystrokePattern() const {
  switch (formatType_) {
  case 0:
  case 10:
  case 12:
    return dataVail_;
  case 1:
  case 2:
  case 3:
  case 4:
  case 5:
  case 9:
    return QStringLiteral("^[-]?\\d+(?:\\.\\d{0,2})?$");
  case 11: {
    // A negative count kept by an older template means no decimals.
    QString p = QStringLiteral("^[-]?\\d+(?:\\.\\d{0,") + QString::number(qMax(0, numDecimal_)) +
                QStringLiteral("})?$");
    p.remove(QStringLiteral("(?:\\.\\d{0,0})?"));
    return p;
  }
  default:
    return QString();
  }
}

bool STextBox::acceptsKey(QChar c, const QString &text, int selStart, int selLength) const {
  if (textStyle_ != 0 && c == QChar(13))
    return false;
  const QString pattern = keystrokePattern();
  if (pattern.isEmpty())
    return true;
  if (c == QChar(8))
    return true;
  if (!vbscript::RegExp(pattern).isValid())
    return true; // a pattern that does not compile filters nothing
  // The typed character replaces the selection.
  const QString candidate = text.left(selStart) + c + text.mid(selStart + selLength);
  return bTest(candidate, pattern);
}

void STextBox::pasteWhole() {
  // The text goes in whole or not at all: a filter working key by key would
  // drop signs and separators without a word and change an amount.
  std::optional<QString> pasted = pastedText(text1_);
  if (!pasted)
    return;
  if (textStyle_ != 0)
    pasted->replace(QLatin1Char('\n'), QLatin1Char(' ')); // one line, as Enter is refused
  QTextCursor cur = text1_->textCursor();
  const int start = cur.selectionStart();
  const int selected = cur.selectionEnd() - start;
  const QString current = Text();
  const QString pattern = keystrokePattern();
  if (!pattern.isEmpty() && vbscript::RegExp(pattern).isValid()) {
    // A number field takes a number as it is written ("－12.5", "1,234.50")
    // in the form its typing gives; the result meets the typing's pattern.
    if (isNumberFormat(formatType_))
      if (const std::optional<QString> plain = plainNumber(*pasted))
        pasted = *plain;
    if (!bTest(current.left(start) + *pasted + current.mid(start + selected), pattern)) {
      UiService::instance().messageBox(pasteRefusedText(*pasted), MsgButtons::Ok, MsgIcon::Exclamation);
      return;
    }
  }
  // A paste that does not fit the length is refused whole: cutting it short
  // would change the text pasted.
  if (maxLength_ > 0 && current.size() - selected + pasted->size() > maxLength_) {
    UiService::instance().messageBox(pasteTooLongText(maxLength_), MsgButtons::Ok, MsgIcon::Exclamation);
    return;
  }
  // One step of undo of its own: Ctrl+Z takes the paste back whole and keeps
  // what was typed before it.
  cur.beginEditBlock();
  cur.insertText(*pasted);
  cur.endEditBlock();
  text1_->setTextCursor(cur);
}

void STextBox::editKeyPress(QKeyEvent *event) {
  const short pressed = keyCode(event);
  short code = pressed;
  short shift = shiftCode(event->modifiers());
  raiseEvent(&STextBox::KeyDown, "KeyDown", code, shift);
  // Keys without a code of their own (< & ( and the like) start at 0; only
  // a handler that clears a code swallows the key.
  if (pressed != 0 && code == 0)
    return;
  if (masked()) {
    maskedKeyPress(event);
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    pasteWhole();
    return;
  }
  QString typed = event->text();
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    typed = QString(QChar(13));
  else if (event->key() == Qt::Key_Backspace)
    typed = QString(QChar(8));
  else if (!typed.isEmpty() && (!typed.at(0).isPrint() || (event->modifiers() & Qt::ControlModifier)))
    typed.clear(); // a command key (Ctrl+Z and the like) types nothing: the box's own handling has it
  if (!typed.isEmpty() && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab &&
      event->key() != Qt::Key_Delete && event->key() != Qt::Key_Escape) {
    QTextCursor cur = text1_->textCursor();
    const int start = cur.selectionStart();
    const int len = cur.selectionEnd() - cur.selectionStart();
    const QString current = Text();
    // A number field reads a full-width digit, point or sign as its
    // ASCII form, as it reads a paste.
    const QString folded =
        isNumberFormat(formatType_) && passwordChar_.isEmpty() ? halfWidthNumber(typed) : typed;
    if (!acceptsKey(folded.at(0), current, start, len))
      return;
    if (typed.at(0) != QChar(8) && typed.at(0) != QChar(13) && maxLength_ > 0 &&
        current.size() - len + 1 > maxLength_)
      return;
    if (typed.at(0) == QChar(13)) {
      text1_->insertPlainText(QStringLiteral("\n"));
      return;
    }
    if (folded != typed) {
      cur.insertText(folded); // the ASCII form an input method's full-width key stands for
      text1_->setTextCursor(cur);
      return;
    }
  }
  text1_->baseKeyPress(event);
}

void STextBox::raiseFocusMouse() {
  short button = 1, shift = 0;
  float x = 1, y = 1;
  raiseEvent(&Element::MouseMove, "MouseMove", button, shift, x, y);
  maybeStartHover();
  raiseEvent(&Element::MouseDown, "MouseDown", button, shift, x, y);
}

void STextBox::focusInEvent(QFocusEvent *event) {
  Element::focusInEvent(event);
  if (Status() != 1 || !Enabled())
    return;
  if (!text1_ && boxShown_ && boxEnabled_) {
    // Where the box, had it been built, would have taken this focus itself,
    // it takes it now: a Shift+Tab lands on it, and a click is settled by
    // its press (into the box or on the border).
    if (event->reason() == Qt::BacktabFocusReason) {
      buildEditBox()->setFocus(Qt::BacktabFocusReason);
      return;
    }
    if (event->reason() == Qt::MouseFocusReason) {
      mouseEntryPending_ = true;
      // A focus given as by a click without a press that follows.
      QTimer::singleShot(0, this, [this] {
        if (std::exchange(mouseEntryPending_, false) && hasFocus())
          enterFocus();
      });
      return;
    }
  }
  enterFocus();
}

void STextBox::enterFocus() {
  const auto boxTakesFocus = [this] {
    if (!boxShown_ || !boxEnabled_ || !isVisible())
      return false;
    return buildEditBox()->isVisible();
  };
  if (focused_) {
    // A click on the border, the save button or the spin control while the
    // text is edited: the edit goes on in the box.
    if (boxTakesFocus())
      text1_->setFocus(Qt::OtherFocusReason);
    return;
  }
  raiseFocusMouse();
  raiseEvent(&STextBox::CtlGotFocus, "CtlGotFocus");
  if (boxTakesFocus())
    text1_->setFocus(Qt::OtherFocusReason);
}

void STextBox::editFocusIn() {
  if (!Enabled() || Status() == 0 || ReadOnly())
    return;
  if (focused_) {
    setEditColors(focusColor_, ForeColor()); // back from the element's own parts
    return;
  }
  if (!tipText_.isEmpty())
    setEditColors(-1, ForeColor());
  setEditColors(focusColor_, ForeColor());
  raiseFocusMouse();
  showEntry();
  QTextCursor c = text1_->textCursor();
  c.movePosition(QTextCursor::End);
  text1_->setTextCursor(c);
  focused_ = true;
  raiseEvent(&STextBox::CtlGotFocus, "CtlGotFocus");
}

void STextBox::showEntry() {
  setText(value_ == QLatin1String("0") && zeroStyle_ ? QString() : value_);
  // The box may not hold a value as it is (a CR LF line break becomes one
  // break): what it shows is the entry a later edit is told from.
  entryText_ = Text();
}

QString STextBox::enteredValue() const {
  // Passing through changes nothing: a 0 shown as an empty box stays 0,
  // and a stored text keeps its every character.
  const QString text = Text();
  return focused_ && text == entryText_ ? value_ : text;
}

void STextBox::editFocusOut(QWidget *newFocus) {
  if (!tipText_.isEmpty() && showingTip_)
    setValue(QString());
  setEditColors(BackColor(), ForeColor());
  if (!isWithin(newFocus, this))
    leaveElement();
}

void STextBox::focusOutEvent(QFocusEvent *event) {
  Element::focusOutEvent(event);
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
    return;
  // The element held the focus for a moment during an edit (a click on its
  // border) and the focus now goes elsewhere.
  if (focused_ && !isWithin(QApplication::focusWidget(), this))
    leaveElement();
}

bool STextBox::leaveBackwards() {
  QWidget *w = this;
  for (w = w->previousInFocusChain(); w && w != this; w = w->previousInFocusChain()) {
    if (isWithin(w, this) || w->window() != window())
      continue;
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy()) {
      w->setFocus(Qt::BacktabFocusReason);
      return true;
    }
  }
  return false;
}

void STextBox::leaveElement() {
  if (Status() == 1 && (focused_ || !ReadOnly())) {
    committing_ = true;
    // Only what the clerk typed is checked; a value passing through as it
    // came (a stored text, a preset) shows as it is. A refused entry stays
    // checked until it is mended.
    clerkEntry_ = entryRefused_ || !focused_ || Text() != entryText_;
    setValue(enteredValue());
    clerkEntry_ = false;
    committing_ = false;
  }
  focused_ = false;
  // An empty prompted field shows its prompt again once the focus is gone.
  showTipWhenEmpty();
  update();
  raiseEvent(&STextBox::CtlLostFocus, "CtlLostFocus");
}

void STextBox::enterValue(const QString &v) {
  setText(v);
  // A field that shows a number takes only what reads as one, as its keys
  // let only digits in; full-width digits read as the digits they show.
  static const QList<int> numberKinds{1, 2, 3, 4, 5, 9, 11, 12};
  if (!v.isEmpty() && numberKinds.contains(formatType_) && !numberOf(v)) {
    // Kept as it came, in view, for the clerk to correct.
    value_ = v;
    markChanged("Value");
    UiService::instance().messageBox(QStringLiteral("必须输入数字类型！"), MsgButtons::Ok,
                                     MsgIcon::Information);
    if (Status() == 1 && boxShown_ && isVisible() && boxEnabled_ && isEnabled())
      buildEditBox()->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Checked as the clerk's typing is: a value its format refuses is told.
  committing_ = true;
  clerkEntry_ = true;
  setValue(v);
  clerkEntry_ = false;
  committing_ = false;
}

void STextBox::spin(int delta) {
  // While the text is edited the step starts from what the box holds.
  const std::optional<double> v = numericValue(focused_ ? Text() : value_);
  if (!v)
    return;
  setValue(shortestDecimal(*v + delta));
  setText(value_);
}

bool STextBox::eventFilter(QObject *watched, QEvent *event) {
  if (savePic_ && watched == savePic_) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
      raiseMouseEvent(MouseKind::Down, static_cast<QMouseEvent *>(event));
      return true;
    case QEvent::MouseMove:
      raiseMouseEvent(MouseKind::Move, static_cast<QMouseEvent *>(event));
      return true;
    case QEvent::MouseButtonRelease:
      raiseMouseEvent(MouseKind::Up, static_cast<QMouseEvent *>(event));
      if (saveImage_ == 1)
        saveClicked();
      return true;
    default:
      break;
    }
  }
  return Element::eventFilter(watched, event);
}

void STextBox::saveClicked() {
  if (Status() != 1)
    return;
  if (const QString v = enteredValue(); v != value_) {
    clerkEntry_ = true;
    setValue(v);
    clerkEntry_ = false;
    raiseEvent(&STextBox::Change, "Change");
  }
  raiseEvent(&STextBox::SaveClick, "SaveClick");
}

} // namespace tq
