#include "elements/text/combo_parts.h"

#include "elements/text/text_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>

namespace tq {

namespace {

void setRoleColor(QWidget *w, QPalette::ColorRole role, const QColor &c) {
  QPalette p = w->palette();
  p.setColor(role, c);
  w->setPalette(p);
}

// The box's own document setting as a new box has it: the stand-ins draw
// with it so that their text lies exactly where the box would lay it.
const QTextOption &newBoxTextOption() {
  static const QTextOption option = ComboTextBox().document()->defaultTextOption();
  return option;
}

// The one document the stand-ins draw their texts with, one after another.
QTextDocument &standInDocument() {
  // The application object owns the document; the QPointer turns null when that object goes, so a
  // later call makes a new document instead of using a dead one.
  static QPointer<QTextDocument> doc;
  if (!doc) {
    doc = new QTextDocument(qApp);
    doc->setDocumentMargin(0);
    doc->setUndoRedoEnabled(false);
  }
  return *doc;
}

} // namespace

ComboTextBox::ComboTextBox(QWidget *parent) : QTextEdit(parent) {
  // With neither frame nor document margin the text has the full width inside the format
  // rectangle, which is the width lineCount() measures with.
  setFrameShape(QFrame::NoFrame);
  setAcceptRichText(false);
  setTabChangesFocus(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  document()->setDocumentMargin(0);
}

QColor ComboTextBox::textColor() const {
  return palette().color(QPalette::Text);
}

void ComboTextBox::setTextColor(const QColor &c) {
  setRoleColor(this, QPalette::Text, c);
}

void ComboTextBox::setBackColor(const QColor &c) {
  setRoleColor(this, QPalette::Base, c);
}

Qt::Alignment ComboTextBox::alignment() const {
  return document()->defaultTextOption().alignment();
}

void ComboTextBox::setAlignment(Qt::Alignment a) {
  // The alignment goes into the document's default option and so holds for the whole text;
  // QTextEdit's own setAlignment() would change only the current paragraph.
  QTextOption option = document()->defaultTextOption();
  option.setAlignment(a);
  document()->setDefaultTextOption(option);
}

void ComboTextBox::setFormatRect(int left, int top) {
  formatLeft_ = left;
  formatTop_ = top;
  // Only the left and top edges move in; the text area still reaches the right and bottom edges of
  // the box.
  setViewportMargins(left, top, 0, 0);
}

// The font is passed in so that a caller can try several sizes without setting each one on the
// box.
int ComboTextBox::lineCount(const QFont &font, int limit) const {
  if (oneLine())
    return 1;
  // Measured here rather than read from the edit's own layout, which Qt
  // holds back while the box is hidden.
  return countWrappedLines(toPlainText(), font, qMax(1, width() - formatLeft_), limit);
}

void ComboTextBox::setWrapModeFor(const QString &text) {
  const QTextOption::WrapMode mode = wrapModeFor(text);
  if (wordWrapMode() != mode)
    setWordWrapMode(mode);
}

void ComboTextBox::setWrappedText(const QString &text) {
  // The box relayouts its whole text when the mode changes: break anywhere
  // before a long run comes in, and go back to words only once it is gone.
  const QTextOption::WrapMode mode = wrapModeFor(text);
  if (mode == QTextOption::WrapAnywhere && wordWrapMode() != mode)
    setWordWrapMode(mode);
  setPlainText(text);
  if (wordWrapMode() != mode)
    setWordWrapMode(mode);
  if (oneLine())
    moveCursor(QTextCursor::End);
}

void ComboTextBox::setOneLine(bool on) {
  setLineWrapMode(on ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
  if (on)
    moveCursor(QTextCursor::End);
}

void ComboTextBox::setCaretShown(bool shown) {
  setCursorWidth(shown ? 1 : 0);
}

// Selected text counts as free, since an insertion replaces it: with a limit of 10, 8 characters
// and 3 of them selected, 5 more fit. A limit of 0 or less means none. The result is negative when
// the text is already longer than the limit.
int ComboTextBox::roomLeft() const {
  if (maxLength_ <= 0)
    return INT_MAX;
  const int selected = int(textCursor().selectedText().size());
  return maxLength_ - (int(toPlainText().size()) - selected);
}

// Goes in whole or not at all, in place of the selection.
void ComboTextBox::insertTyped(const QString &s) {
  if (isReadOnly() || roomLeft() < s.size())
    return;
  textCursor().insertText(s);
}

// Every key goes to onKeyDown first; a key that makes a character is then offered to onKeyPress,
// which can let it pass, swallow it by setting 0, or replace it. Only a key that passes and has
// room reaches QTextEdit.
void ComboTextBox::keyPressEvent(QKeyEvent *e) {
  if (onKeyDown)
    onKeyDown(e);
  const QString typed = e->text();
  // Return, Backspace and Escape count as characters beside the printable ones; Delete and keys
  // that give no text or more than one code unit skip onKeyPress.
  const bool isChar = typed.size() == 1 && e->key() != Qt::Key_Delete &&
                      (typed.at(0).isPrint() || typed.at(0) == QLatin1Char('\r') ||
                       typed.at(0) == QLatin1Char('\b') || typed.at(0) == QChar(27));
  if (isChar) {
    const ushort original = typed.at(0).unicode();
    // Codes above 32767 reach the handler as negative numbers, 39321 as -26215; the cast back to
    // ushort below restores them before the comparison.
    short ascii = short(original);
    if (onKeyPress)
      onKeyPress(ascii);
    if (ascii == 0) {
      e->accept();
      return;
    }
    if (ushort(ascii) != original) {
      // The handler put another character in place of the typed one.
      const QChar c{ushort(ascii)};
      // If the handler turns "a" (97) into 65, "A" is inserted here and QTextEdit never sees the
      // key. A replacement that is neither a carriage return nor printable inserts nothing, yet
      // the key is used up.
      if (c == QLatin1Char('\r'))
        insertTyped(QStringLiteral("\n"));
      else if (c.isPrint())
        insertTyped(QString(c));
      e->accept();
      return;
    }
    // Only printable characters are held back, so Backspace still works in a full box.
    if (typed.at(0).isPrint() && roomLeft() <= 0) {
      e->accept();
      return;
    }
  }
  QTextEdit::keyPressEvent(e);
}

void ComboTextBox::keyReleaseEvent(QKeyEvent *e) {
  if (onKeyUp)
    onKeyUp(e);
  QTextEdit::keyReleaseEvent(e);
}

// Pasted and dropped text is cut to the room left, unlike typed characters: with a limit of 10 and
// 8 characters present, "abcde" goes in as "ab".
void ComboTextBox::insertFromMimeData(const QMimeData *source) {
  if (!source || !source->hasText() || isReadOnly())
    return;
  QString s = source->text();
  const int room = roomLeft();
  if (room < s.size())
    s.truncate(qMax(0, room));
  textCursor().insertText(s);
}

// ---- the stand-in ------------------------------------------------------------

ComboIdleBox::ComboIdleBox(QWidget *parent)
    : QWidget(parent), alignment_(newBoxTextOption().alignment()), wrapMode_(newBoxTextOption().wrapMode()) {
  // As the box takes them: the focus from a click and the Tab key, the
  // pointer's moves, dropped text; the pointer's events end here, since the
  // box they are handed to passes them on to the element itself.
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, moves would arrive only while a button is down, and mere hovering would not
  // reach the box.
  setMouseTracking(true);
  setAcceptDrops(true);
  setAttribute(Qt::WA_NoMousePropagation);
  setCursor(Qt::IBeamCursor);
}

void ComboIdleBox::setWrappedText(const QString &text) {
  text_ = text;
  wrapMode_ = wrapModeFor(text);
  update();
  // Called last, so that the listener already finds the new text and wrap mode; it is called even
  // when the text is the same as before.
  if (onContentsChanged)
    onContentsChanged();
}

QColor ComboIdleBox::textColor() const {
  return drawingPalette().color(QPalette::Text);
}

// The colours are kept, not put into the stand-in's palette: setting a
// palette is dear, and only the stand-in's own drawing uses them.
void ComboIdleBox::setTextColor(const QColor &c) {
  // A colour not yet set differs from any given one, so the first call always takes effect.
  if (textColor_ == c)
    return;
  textColor_ = c;
  update();
}

void ComboIdleBox::setBackColor(const QColor &c) {
  if (backColor_ == c)
    return;
  backColor_ = c;
  update();
}

// A colour that was never set falls back to the widget's own palette.
QPalette ComboIdleBox::drawingPalette() const {
  QPalette pal = palette();
  if (textColor_)
    pal.setColor(QPalette::Text, *textColor_);
  if (backColor_)
    pal.setColor(QPalette::Base, *backColor_);
  return pal;
}

void ComboIdleBox::setBoxFont(const QFont &f) {
  boxFont_ = f;
  setFont(f);
}

void ComboIdleBox::setAlignment(Qt::Alignment a) {
  alignment_ = a;
  update();
}

void ComboIdleBox::setFormatRect(int left, int top) {
  formatLeft_ = left;
  formatTop_ = top;
  update();
}

// Same measure and same width as the box uses, so a size fitted here still fits when the box takes
// over.
int ComboIdleBox::lineCount(const QFont &font, int limit) const {
  if (oneLine_)
    return 1;
  return countWrappedLines(text_, font, qMax(1, width() - formatLeft_), limit);
}

void ComboIdleBox::setWrapModeFor(const QString &text) {
  wrapMode_ = wrapModeFor(text);
}

void ComboIdleBox::setOneLine(bool on) {
  oneLine_ = on;
  update();
}

// A format rectangle that starts beyond the widget's edges gives an empty view, and paintEvent()
// then draws nothing.
QRect ComboIdleBox::viewportRect() const {
  // Where the box's text area lies: inside it by the format rectangle.
  return QRect(formatLeft_, formatTop_, qMax(0, width() - formatLeft_), qMax(0, height() - formatTop_));
}

void ComboIdleBox::paintEvent(QPaintEvent *e) {
  const QRect view = viewportRect();
  if (retired_ || view.isEmpty())
    return;
  QPainter p(this);
  const QPalette pal = drawingPalette();
  // Only the view is filled; in the margin left of and above it the parent's painting shows
  // through.
  p.fillRect(view, pal.brush(QPalette::Base));
  if (text_.isEmpty())
    return;

  QTextDocument &doc = standInDocument();
  QAbstractTextDocumentLayout *layout = doc.documentLayout();
  layout->setPaintDevice(this);
  layout->setProperty("cursorWidth", style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
  doc.setDefaultFont(font());
  QTextOption option = newBoxTextOption();
  option.setAlignment(alignment_);
  option.setWrapMode(oneLine_ ? QTextOption::NoWrap : wrapMode_);
  doc.setDefaultTextOption(option);
  // The width decides where lines break; the height of -1 leaves the text on one page without end.
  doc.setPageSize(QSizeF(view.width(), -1));
  doc.setPlainText(oneLine_ ? QFontMetrics(font()).elidedText(text_, Qt::ElideLeft, view.width()) : text_);

  p.setClipRect(view);
  p.translate(view.topLeft());
  // The event's area, moved into the text's coordinates: with the view at (3, 5), an area of 50 x
  // 20 at (0, 0) becomes 47 x 15 at (0, 0), if the view is that large.
  const QRect clip = e->rect().translated(-view.topLeft()) & QRect(QPoint(0, 0), view.size());
  p.setClipRect(clip, Qt::IntersectClip);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = pal;
  context.clip = clip;
  layout->draw(&p, context);
  layout->setPaintDevice(nullptr);
}

void ComboIdleBox::focusInEvent(QFocusEvent *e) {
  QWidget::focusInEvent(e);
  if (QWidget *box = onNeeded ? onNeeded() : nullptr)
    box->setFocus(e->reason());
  hideWhenDone();
}

bool ComboIdleBox::event(QEvent *e) {
  switch (e->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseMove:
  case QEvent::Wheel:
  case QEvent::ContextMenu:
  case QEvent::DragEnter:
  case QEvent::DragMove:
  case QEvent::DragLeave:
  case QEvent::Drop:
    // The event is handed to the box and counts as handled, so QWidget does not act on it a second
    // time. With no box to be had, it takes the usual way.
    if (QWidget *box = onNeeded ? onNeeded() : nullptr) {
      forward(box, e);
      hideWhenDone();
      return true;
    }
    break;
  default:
    break;
  }
  return QWidget::event(e);
}

void ComboIdleBox::forward(QWidget *box, QEvent *e) {
  // The stand-in lies where the box lies: its positions are the box's.
  const auto partAt = [box](const QPoint &pos) {
    // The editor's text area is a child widget that takes the pointer's events itself, so they go
    // to the innermost part under the pointer.
    QWidget *part = box->childAt(pos);
    return part ? part : box;
  };
  switch (e->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseMove: {
    auto *me = static_cast<QMouseEvent *>(e);
    // A press keeps its part until the buttons are let go, as a grab would.
    QWidget *target = pressTarget_ ? pressTarget_.data() : partAt(me->position().toPoint());
    if (e->type() == QEvent::MouseButtonPress)
      pressTarget_ = target;
    // Local positions are relative to the receiver, so a new event is built with the position
    // mapped to the target; scene and global positions stay as they are.
    QMouseEvent copy(me->type(), target->mapFrom(box, me->position()), me->scenePosition(),
                     me->globalPosition(), me->button(), me->buttons(), me->modifiers(),
                     me->pointingDevice());
    copy.setTimestamp(me->timestamp());
    QCoreApplication::sendEvent(target, &copy);
    e->setAccepted(copy.isAccepted());
    // On a release, buttons() no longer includes the button let go: with left and right down,
    // releasing the left one keeps the target until the right one follows.
    if (e->type() == QEvent::MouseButtonRelease && me->buttons() == Qt::NoButton)
      pressTarget_ = nullptr;
    break;
  }
  case QEvent::Wheel: {
    auto *we = static_cast<QWheelEvent *>(e);
    QWidget *target = partAt(we->position().toPoint());
    QWheelEvent copy(target->mapFrom(box, we->position()), we->globalPosition(), we->pixelDelta(),
                     we->angleDelta(), we->buttons(), we->modifiers(), we->phase(), we->inverted(),
                     we->source(), we->pointingDevice());
    QCoreApplication::sendEvent(target, &copy);
    e->setAccepted(copy.isAccepted());
    break;
  }
  case QEvent::ContextMenu: {
    auto *ce = static_cast<QContextMenuEvent *>(e);
    QWidget *target = partAt(ce->pos());
    QContextMenuEvent copy(ce->reason(), target->mapFrom(box, ce->pos()), ce->globalPos(), ce->modifiers());
    QCoreApplication::sendEvent(target, &copy);
    e->setAccepted(copy.isAccepted());
    break;
  }
  case QEvent::DragEnter:
  case QEvent::DragMove:
  case QEvent::Drop: {
    auto *de = static_cast<QDropEvent *>(e);
    QWidget *target = partAt(de->position().toPoint());
    // Climbs to the nearest part that takes drops and ends at the box at the latest, as the target
    // is the box or lies inside it.
    while (target != box && !target->acceptDrops())
      target = target->parentWidget();
    dragTarget_ = target;
    const QPoint at = target->mapFrom(box, de->position().toPoint());
    std::unique_ptr<QDropEvent> copy;
    if (e->type() == QEvent::DragEnter)
      copy = std::make_unique<QDragEnterEvent>(at, de->possibleActions(), de->mimeData(), de->buttons(),
                                               de->modifiers());
    else if (e->type() == QEvent::DragMove)
      copy = std::make_unique<QDragMoveEvent>(at, de->possibleActions(), de->mimeData(), de->buttons(),
                                              de->modifiers());
    else
      copy = std::make_unique<QDropEvent>(QPointF(at), de->possibleActions(), de->mimeData(), de->buttons(),
                                          de->modifiers());
    copy->setDropAction(de->proposedAction());
    // Starts out refused, so the drag is accepted only if the target says so; its answer and
    // chosen action then go back to the original event.
    copy->ignore();
    QCoreApplication::sendEvent(target, copy.get());
    de->setDropAction(copy->dropAction());
    de->setAccepted(copy->isAccepted());
    break;
  }
  case QEvent::DragLeave:
    // A leave event carries no position, so it goes to the part the last enter, move or drop went
    // to.
    if (dragTarget_) {
      QDragLeaveEvent copy;
      QCoreApplication::sendEvent(dragTarget_, &copy);
    }
    dragTarget_ = nullptr;
    break;
  default:
    break;
  }
}

void ComboIdleBox::retire() {
  retired_ = true;
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAcceptDrops(false);
  hideWhenDone();
}

// Does nothing before retire(). The focus must be gone first, because Qt moves the focus on to
// another widget when the focused one is hidden.
void ComboIdleBox::hideWhenDone() {
  // A press on the stand-in sends the pointer's events to it until the
  // buttons are let go; it hands them on until then.
  if (retired_ && !hasFocus() && !pressTarget_ && QGuiApplication::mouseButtons() == Qt::NoButton)
    hide();
}

ComboPaintedPart::ComboPaintedPart(QWidget *parent) : QWidget(parent) {
  setMouseTracking(true);
}

// The callback gets a painter that is open on this widget only for the length of the call and must
// not keep it.
void ComboPaintedPart::paintEvent(QPaintEvent *) {
  if (!onPaint)
    return;
  QPainter p(this);
  onPaint(p);
}

namespace combo_pictures {

QImage dropArrow() {
  // Every list takes this picture when it is made: it is drawn once.
  static const QImage drawn = [] {
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    // The memory of a new QImage is not initialised, so it is cleared before a shape that leaves
    // part of it uncovered is drawn.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1F, 0x3A, 0x5F));
    const QPointF arrow[] = {{4.0, 6.0}, {12.0, 6.0}, {8.0, 10.5}};
    p.drawPolygon(arrow, 3);
    return img;
  }();
  // The copy shares its pixels with the stored image, so handing it out costs little.
  return drawn;
}

QImage buttonBackground(bool pressed, int height) {
  // The width equals the 17 pixels paintStrip() draws it in, so it is not stretched sideways. The
  // height is at least 1, since a painter cannot open an image without pixels: a strip 2 high asks
  // for 0.
  QImage img(17, qMax(1, height), QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  QLinearGradient g(0, 0, 0, img.height());
  if (pressed) {
    g.setColorAt(0, QColor(0xA9, 0xD3, 0xF5));
    g.setColorAt(1, QColor(0x6F, 0xB2, 0xE8));
  } else {
    g.setColorAt(0, QColor(0xF2, 0xF9, 0xFF));
    g.setColorAt(1, QColor(0xC4, 0xE3, 0xFB));
  }
  p.fillRect(img.rect(), g);
  return img;
}

QImage saveDisk() {
  QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setPen(QColor(0x1F, 0x3A, 0x5F));
  p.setBrush(QColor(0x3B, 0x6E, 0xB4));
  // An outline one pixel wide covers one pixel more than the size given: 13 from 1 covers 1 to 14,
  // leaving a clear pixel on every side of the 16.
  p.drawRect(1, 1, 13, 13);
  p.setBrush(Qt::white);
  p.drawRect(4, 2, 7, 5); // label
  p.setBrush(QColor(0xC8, 0xD3, 0xE0));
  p.drawRect(4, 10, 7, 4); // shutter
  return img;
}

QImage autoSaveMark() {
  QImage img(7, 8, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2E, 0x9D, 0x3E));
  // Centred at (3.5, 4), the middle of the 7 x 8 picture, whose size matches the area layOut()
  // gives the mark.
  p.drawEllipse(QRectF(0.5, 1, 6, 6));
  return img;
}

} // namespace combo_pictures

} // namespace tq
