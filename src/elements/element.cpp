/*
 * Gives every element its common settings, their saving and loading, mouse events in twips, and
 * the hover ring. Setters store a value and go through markChanged, which counts changes; Move and
 * showEvent use that count to decide whether a hidden element needs laying out again. Setters here
 * do not repaint, so new settings are laid out and drawn through Refresh or a later layout and
 * paint. The hover ring is driven by a timer that polls the cursor once startHoverWatch has run,
 * and it stops itself when the cursor is gone.
 */
#include "elements/element.h"

#include "platform/ui/win_color.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QShowEvent>

namespace tq {

namespace {
// Windows colour value 0x00BBGGRR.
QColor fromWinColor(int bgr) {
  // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}
} // namespace

// Serves both as the starting value of PrtFont and as its stored default in printPlacement, so the
// two agree.
QString Element::defaultPrtFont() {
  return QStringLiteral("Bold=False,Underline=False,Strikethrough=False,Italic=False,Name=宋体,Size=9");
}

// The key is drawn once per run, so a pointer keeps its number within a run but not across runs.
// The mask keeps it to 31 bits and the final 1 makes it odd, hence positive and not zero.
// Different pointers can share a number.
qint64 Element::opaqueHandle(const void *p) {
  static const size_t key = size_t(QRandomGenerator::system()->generate64());
  return qint64(qHash(reinterpret_cast<quintptr>(p), key) & 0x7FFFFFFF) | 1;
}

Element::Element(QWidget *parent)
    : QWidget(parent), prtFont_(defaultPrtFont()), hoverTimer_(this, 10, [this] { hoverTick(); }) {
  // The system raises MouseMove without a button held as well.
  setMouseTracking(true);
}

Element::~Element() = default;

// A setter that skips this leaves the count unchanged, and an element laid out while hidden would
// then be shown with its old layout.
void Element::markChanged(const char *name) {
  ++changes_;
  // Most elements have no one listening, and a row sets dozens of
  // properties: the name is only made once something has listened.
  if (changeHeard_)
    emit PropertyChanged(QString::fromLatin1(name));
}

// Qt calls this when something connects to a signal; the flags it sets let the raising side skip
// work while no one listens.
void Element::connectNotify(const QMetaMethod &signal) {
  static const QMetaMethod changed = QMetaMethod::fromSignal(&Element::PropertyChanged);
  static const QMetaMethod event = QMetaMethod::fromSignal(&Element::ObjectEvent);
  if (signal == changed)
    changeHeard_ = true; // stays: a listener gone costs only the emit
  else if (signal == event)
    eventHeard_ = true;
  QWidget::connectNotify(signal);
}

// As in the setters below, the member is stored before the change is reported, so a listener
// reading the property back gets the new value.
void Element::setStatus(int v) {
  status_ = v;
  markChanged("Status");
}
void Element::setPrtLeft(double v) {
  prtLeft_ = v;
  markChanged("PrtLeft");
}
void Element::setPrtTop(double v) {
  prtTop_ = v;
  markChanged("PrtTop");
}
void Element::setPrtWidth(double v) {
  prtWidth_ = v;
  markChanged("PrtWidth");
}
void Element::setPrtHeight(double v) {
  prtHeight_ = v;
  markChanged("PrtHeight");
}
void Element::setPrtFont(const QString &v) {
  prtFont_ = v;
  markChanged("PrtFont");
}
void Element::setPrtFontColor(int v) {
  prtFontColor_ = v;
  markChanged("PrtFontColor");
}
void Element::setRunCode(const QString &v) {
  runCode_ = v;
  markChanged("RunCode");
}
// The TabFocus bit is also part of StrongFocus and WheelFocus, so those drop to ClickFocus too. An
// element with NoFocus stays as it is.
void Element::leaveTabChain() {
  if (focusPolicy() & Qt::TabFocus)
    setFocusPolicy(Qt::ClickFocus);
}

// setFont can also count a change through changeEvent. Counting twice does no harm, since the
// count is only compared for equality.
void Element::setElementFont(const QFont &f) {
  setFont(f);
  markChanged("Font");
}
void Element::setForeColor(int v) {
  foreColor_ = v;
  markChanged("ForeColor");
}
void Element::setBackColor(int v) {
  backColor_ = v;
  markChanged("BackColor");
}
void Element::setBorderStyle(int v) {
  borderStyle_ = v;
  markChanged("BorderStyle");
}
void Element::setLocked(bool v) {
  locked_ = v;
  markChanged("Locked");
}
void Element::setBorderColor(int v) {
  borderColor_ = v;
  markChanged("BorderColor");
}
// Sets only the element's own flag. The widget stays enabled for Qt, which goes on delivering
// mouse and key events to it.
void Element::setElementEnabled(bool v) {
  enabled_ = v;
  markChanged("Enabled");
}
void Element::setReadOnly(bool v) {
  readOnly_ = v;
  markChanged("ReadOnly");
}
void Element::setRequired(bool v) {
  required_ = v;
  markChanged("Required");
}
void Element::setPrtChrSpace(double v) {
  prtChrSpace_ = v;
  markChanged("PrtChrSpace");
}
void Element::setBackStyle(int v) {
  backStyle_ = v;
  markChanged("BackStyle");
}

// The ring is dropped first, so the repaint starts without it; if the hover watch is still running
// with the cursor inside, the next tick brings it back.
void Element::Refresh() {
  resetHoverRing();
  layOut();
  update();
}

// A visible element is laid out by the resizeEvent that setGeometry causes. A hidden one gets that
// event only when shown, so it is laid out here, and only if its size really changed; moving alone
// lays out nothing.
void Element::Move(int left, int top, int width, int height) {
  const QSize before = size();
  setGeometry(left, top, width, height);
  if (!isVisible() && size() != before) {
    resetHoverRing();
    layOut();
    // The resize Qt holds back until the element is first shown would lay
    // it out once more at the same size; showing lays it out again only when
    // a setting has changed since (showEvent).
    setAttribute(Qt::WA_PendingResizeEvent, false);
    // Taken after layOut, so changes counted during the layout do not cause another one on
    // showing.
    hiddenLayout_ = changes_;
  }
}

// WriteProperties and ReadProperties both walk this list, so its order is the order of storing and
// of setting. Each name must be one that the Qt property system knows for the element.
QList<Element::PersistedProperty> Element::persistedProperties() const {
  // The members every kind has; kinds list their own set and order.
  QList<PersistedProperty> list{
      {QStringLiteral("BackColor"), kDefaultBackColor},
      {QStringLiteral("BorderStyle"), 1},
      {QStringLiteral("Font"), containerFont()},
      {QStringLiteral("ForeColor"), kDefaultForeColor},
      {QStringLiteral("Locked"), false},
      {QStringLiteral("Status"), 0},
  };
  list.append(printPlacement());
  list.append(PersistedProperty{QStringLiteral("RunCode"), QString()});
  return list;
}

QList<Element::PersistedProperty> Element::printPlacement() {
  return {
      {QStringLiteral("PrtLeft"), 0.0},
      {QStringLiteral("PrtTop"), 0.0},
      {QStringLiteral("PrtWidth"), 0.0},
      {QStringLiteral("PrtHeight"), 0.0},
      {QStringLiteral("PrtFont"), defaultPrtFont()},
      {QStringLiteral("PrtFontColor"), 0},
  };
}

// The default goes along with the current value, and ReadProperties takes it from the same list,
// so both sides work with the same default.
void Element::WriteProperties(PropertyBag &bag) const {
  for (const PersistedProperty &p : persistedProperties())
    bag.WriteProperty(p.name, property(p.name.toLatin1().constData()), p.defaultValue);
}

void Element::ReadProperties(const PropertyBag &bag) {
  for (const PersistedProperty &p : persistedProperties())
    readStoredProperty(p.name, bag.ReadProperty(p.name, p.defaultValue));
}

// Setting by name runs the property's own setter, so loading a value counts as a change like any
// other.
void Element::readStoredProperty(const QString &name, const QVariant &value) {
  setProperty(name.toLatin1().constData(), value);
}

// Being the default for Font, this depends on the parent the element has at the time of reading or
// writing.
QFont Element::containerFont() const {
  if (const QWidget *container = parentWidget())
    return container->font();
  return QApplication::font();
}

// The bits add up: left and middle held together give 1 + 4 = 5. Other buttons contribute nothing.
short Element::buttonCode(Qt::MouseButtons buttons) {
  short code = 0;
  if (buttons & Qt::LeftButton)
    code |= 1;
  if (buttons & Qt::RightButton)
    code |= 2;
  if (buttons & Qt::MiddleButton)
    code |= 4;
  return code;
}

// Translates Qt keys to Windows virtual-key codes. Qt's values for digits and letters already
// equal those codes, so they pass through: A is 65. Keypad 5 becomes 96 + 5 = 101 and F5 becomes
// 112 + 4 = 116. A key without a case gives 0.
short Element::keyCode(const QKeyEvent *e) {
  const int k = e->key();
  if (k >= Qt::Key_0 && k <= Qt::Key_9)
    return short((e->modifiers() & Qt::KeypadModifier) ? 96 + (k - Qt::Key_0) : k);
  if (k >= Qt::Key_A && k <= Qt::Key_Z)
    return short(k);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
    return short(112 + (k - Qt::Key_F1));
  switch (k) {
  case Qt::Key_Backspace:
    return 8;
  // Qt reports Shift+Tab as Backtab, but it is the same physical key.
  case Qt::Key_Tab:
  case Qt::Key_Backtab:
    return 9;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return 13;
  case Qt::Key_Shift:
    return 16;
  case Qt::Key_Control:
    return 17;
  case Qt::Key_Alt:
    return 18;
  case Qt::Key_Pause:
    return 19;
  case Qt::Key_CapsLock:
    return 20;
  case Qt::Key_Escape:
    return 27;
  case Qt::Key_Space:
    return 32;
  case Qt::Key_PageUp:
    return 33;
  case Qt::Key_PageDown:
    return 34;
  case Qt::Key_End:
    return 35;
  case Qt::Key_Home:
    return 36;
  case Qt::Key_Left:
    return 37;
  case Qt::Key_Up:
    return 38;
  case Qt::Key_Right:
    return 39;
  case Qt::Key_Down:
    return 40;
  case Qt::Key_Insert:
    return 45;
  case Qt::Key_Delete:
    return 46;
  case Qt::Key_Asterisk:
    return 106;
  case Qt::Key_Plus:
    // The main keyboard's plus shares its key with the equals sign, hence 187 for both; the
    // keypad's plus is a key of its own.
    return (e->modifiers() & Qt::KeypadModifier) ? 107 : 187;
  case Qt::Key_Minus:
    return (e->modifiers() & Qt::KeypadModifier) ? 109 : 189;
  case Qt::Key_Semicolon:
    return 186;
  case Qt::Key_Equal:
    return 187;
  case Qt::Key_Comma:
    return 188;
  case Qt::Key_Period:
    return (e->modifiers() & Qt::KeypadModifier) ? 110 : 190;
  case Qt::Key_Slash:
    return (e->modifiers() & Qt::KeypadModifier) ? 111 : 191;
  case Qt::Key_QuoteLeft:
    return 192;
  case Qt::Key_BracketLeft:
    return 219;
  case Qt::Key_Backslash:
    return 220;
  case Qt::Key_BracketRight:
    return 221;
  case Qt::Key_Apostrophe:
    return 222;
  // A character typed with Shift comes with its own key; the code is that of
  // the key that carries it (US layout), as the keyboard reports it.
  case Qt::Key_ParenRight:
    return 48;
  case Qt::Key_Exclam:
    return 49;
  case Qt::Key_At:
    return 50;
  case Qt::Key_NumberSign:
    return 51;
  case Qt::Key_Dollar:
    return 52;
  case Qt::Key_Percent:
    return 53;
  case Qt::Key_AsciiCircum:
    return 54;
  case Qt::Key_Ampersand:
    return 55;
  case Qt::Key_ParenLeft:
    return 57;
  case Qt::Key_Colon:
    return 186;
  case Qt::Key_Less:
    return 188;
  case Qt::Key_Underscore:
    return 189;
  case Qt::Key_Greater:
    return 190;
  case Qt::Key_Question:
    return 191;
  case Qt::Key_AsciiTilde:
    return 192;
  case Qt::Key_BraceLeft:
    return 219;
  case Qt::Key_Bar:
    return 220;
  case Qt::Key_BraceRight:
    return 221;
  case Qt::Key_QuoteDbl:
    return 222;
  default:
    return 0;
  }
}

// The bits add up as in buttonCode: Ctrl and Alt give 2 + 4 = 6.
short Element::shiftCode(Qt::KeyboardModifiers modifiers) {
  short code = 0;
  if (modifiers & Qt::ShiftModifier)
    code |= 1;
  if (modifiers & Qt::ControlModifier)
    code |= 2;
  if (modifiers & Qt::AltModifier)
    code |= 4;
  return code;
}

// On a release the button is already missing from the held set, so the acting button has to be
// used for it. Positions are scaled from the element's pixels to twips.
void Element::raiseMouseEvent(MouseKind kind, const QMouseEvent *event) {
  // Down and up name the button that acted; a move names the buttons held.
  short button = buttonCode(kind == MouseKind::Move ? event->buttons() : Qt::MouseButtons(event->button()));
  short shift = shiftCode(event->modifiers());
  float x = float(event->position().x() * kTwipsPerPixel);
  float y = float(event->position().y() * kTwipsPerPixel);
  switch (kind) {
  case MouseKind::Down:
    raiseEvent(&Element::MouseDown, "MouseDown", button, shift, x, y);
    break;
  case MouseKind::Move:
    raiseEvent(&Element::MouseMove, "MouseMove", button, shift, x, y);
    break;
  case MouseKind::Up:
    raiseEvent(&Element::MouseUp, "MouseUp", button, shift, x, y);
    break;
  }
}

// The base handler is left out in all three mouse handlers, because QWidget's would ignore the
// event and so pass it on to the parent.
void Element::mousePressEvent(QMouseEvent *event) {
  raiseMouseEvent(MouseKind::Down, event);
}
void Element::mouseMoveEvent(QMouseEvent *event) {
  raiseMouseEvent(MouseKind::Move, event);
}
void Element::mouseReleaseEvent(QMouseEvent *event) {
  raiseMouseEvent(MouseKind::Up, event);
}

void Element::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // This event lays the element out itself, so the note left by Move is void and showEvent need
  // not repeat the work.
  hiddenLayout_.reset();
  resetHoverRing();
  layOut();
}

void Element::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // If Move noted 12 and a setter has since made the count 13, the layout is stale and is redone;
  // at 12 it stands. Without a note there is nothing to compare.
  if (hiddenLayout_ && *hiddenLayout_ != changes_) {
    resetHoverRing();
    layOut();
  }
  hiddenLayout_.reset();
}

void Element::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // What Qt changes under the element (its font, palette, style or enabled
  // state from its container) counts as a setting changed.
  switch (event->type()) {
  case QEvent::FontChange:
  case QEvent::PaletteChange:
  case QEvent::StyleChange:
  case QEvent::EnabledChange:
  case QEvent::LayoutDirectionChange:
    // Only the count moves; PropertyChanged is not raised for these.
    ++changes_;
    break;
  default:
    break;
  }
}

// An override has to draw the ring itself or call this, or hovering shows nothing.
void Element::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  paintHoverRing(painter);
}

void Element::startHoverWatch() {
  // The rectangle is kept in screen coordinates, as the cursor is polled in them. It is a
  // snapshot, renewed by calling this again, even while the timer runs.
  hoverRect_ = QRect(mapToGlobal(QPoint(0, 0)), size());
  if (!hoverTimer_.isActive())
    hoverTimer_.start();
}

void Element::stopHoverWatch() {
  hoverTimer_.stop();
}

void Element::resetHoverRing() {
  ring_ = Ring::None;
}

QColor Element::hoverRingColor() const {
  switch (ring_) {
  case Ring::Hover:
    return fromWinColor(kHoverRingColor);
  case Ring::Rest:
    return fromWinColor(kRestRingColor);
  case Ring::None:
    break;
  }
  // An invalid colour tells paintHoverRing to draw nothing.
  return QColor();
}

void Element::paintHoverRing(QPainter &painter) const {
  const QColor c = hoverRingColor();
  if (!c.isValid() || width() < 1 || height() < 1)
    return;
  painter.save();
  painter.setPen(QPen(c, 1));
  painter.setBrush(Qt::NoBrush);
  // The outline covers one pixel more than the rectangle's size each way, so 1 is taken off to
  // keep the right and bottom lines within the widget.
  outlineRect(painter, QRect(0, 0, width() - 1, height() - 1));
  painter.restore();
}

// Draws the same pixels as drawRect for a plain one-pixel pen, by filling four strips. Any state
// that could make the result differ, such as a brush, transparency, antialiasing or a scaled
// painter, falls back to drawRect.
void Element::outlineRect(QPainter &painter, const QRect &r) {
  const QPen pen = painter.pen();
  const QColor c = pen.color();
  const bool plain = pen.style() == Qt::SolidLine && pen.widthF() <= 1 &&
                     pen.brush().style() == Qt::SolidPattern && c.alpha() == 255 &&
                     painter.brush().style() == Qt::NoBrush && painter.opacity() == 1 &&
                     painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                     !painter.testRenderHint(QPainter::Antialiasing) &&
                     painter.deviceTransform().type() <= QTransform::TxTranslate;
  // Tiny rectangles also go to drawRect, which leaves w and h at least 2 below, so the side strips
  // never get a negative height.
  if (!plain || r.width() < 1 || r.height() < 1) {
    painter.drawRect(r);
    return;
  }
  // The pen runs through the pixels from left to left + width and from top
  // to top + height, both ends included.
  const int x = r.left(), y = r.top(), w = r.width() + 1, h = r.height() + 1;
  // For a rectangle at (0, 0) of 99 by 49, w is 100 and h is 50: the rows are at y 0 and 49, and
  // the sides run from y 1 to 48, leaving the corners to the rows.
  painter.fillRect(QRect(x, y, w, 1), c);
  painter.fillRect(QRect(x, y + h - 1, w, 1), c);
  painter.fillRect(QRect(x, y + 1, 1, h - 2), c);
  painter.fillRect(QRect(x + w - 1, y + 1, 1, h - 2), c);
}

void Element::hoverTick() {
  const QPoint pos = QCursor::pos();
  // Strictly inside the window rectangle, whose right and bottom edges lie
  // just outside the element.
  const bool inside = pos.x() > hoverRect_.left() && pos.x() < hoverRect_.left() + hoverRect_.width() &&
                      pos.y() > hoverRect_.top() && pos.y() < hoverRect_.top() + hoverRect_.height();
  int x = pos.x(), y = pos.y();
  // hoverHeld lets a kind keep the ring while the cursor is elsewhere; the watch then goes on
  // until it lets go.
  if (inside || hoverHeld()) {
    // Repaints only when the ring changes, not on each tick.
    if (borderStyle_ == 1 && ring_ != Ring::Hover) {
      ring_ = Ring::Hover;
      update();
    }
    // Called on every tick while hovering, not just the first, so an override that wants a single
    // entry must track it itself.
    hoverEntered(x, y);
    return;
  }
  // Without a border no frame was painted, so none is left behind either.
  if (borderStyle_ == 1) {
    ring_ = Ring::Rest;
    update();
  }
  hoverLeft(x, y);
  // Stopping comes last, so a watch restarted from within hoverLeft is ended here as well.
  hoverTimer_.stop();
}

} // namespace tq
