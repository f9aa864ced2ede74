/*
 * Shows and edits one date that is stored as text. The text is parsed on demand, split into value
 * cells or formatted as one string, and painted directly on the field along with its frame and
 * drop button. Steps from the keys, the spin and the clock, and a day picked in the calendar, are
 * written back as text through setValue, which redraws the field and raises Change. layOut sets
 * the rectangles that painting and hit tests rely on, and starts or stops the clock. While the
 * calendar is open, an application-wide event filter and a timer watch for presses outside it; a
 * second timer lights the frame while the field is hovered or focused.
 */
#include "elements/amount_date/s_date_box.h"

#include "elements/amount_date/date_calendar.h"
#include "elements/amount_date/date_layout.h"
#include "elements/amount_date/date_text.h"
#include "elements/amount_date/date_value.h"
#include "elements/element_registry.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/win_color.h"
#include "platform/vbscript/qobject_bridge.h"
#include "platform/vbscript/script_error.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq {

// The spin at the right edge: an up and a down button, one step per press.
class DateSpin : public QWidget {
public:
  explicit DateSpin(SDateBox *field) : QWidget(field) {
    setObjectName(QStringLiteral("UpDown1"));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {up_, down_}) {
      // A press on the spin must leave the focus where it is, or stepping a part would take the
      // keys away from the field.
      b->setFocusPolicy(Qt::NoFocus);
      // Ignored size hints let the layout split whatever height the spin is given between the two
      // buttons, even when that is less than a tool button asks for.
      b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
      box->addWidget(b);
    }
    // `pressed` fires as the button goes down, so the step does not wait for the release.
    connect(up_, &QToolButton::pressed, field, [field] { field->spinPressed(1); });
    connect(down_, &QToolButton::pressed, field, [field] { field->spinPressed(-1); });
  }
  QToolButton *upButton() const { return up_; }
  QToolButton *downButton() const { return down_; }

private:
  QToolButton *up_;
  QToolButton *down_;
};

namespace {

QColor win(int value) {
  return fromWinColor(std::int64_t(value));
}

} // namespace

// The timers' callbacks read the cursor and the buttons here and pass them in, so hoverTick and
// leaveTick work on the position they are given and can be called without a timer.
SDateBox::SDateBox(QWidget *parent)
    : ValueElement(parent), timerSpace_(this, 1000, [this] { clockTick(); }),
      timerLeave_(this, 10,
                  [this] { leaveTick(QCursor::pos(), QGuiApplication::mouseButtons() & Qt::LeftButton); }),
      timerFrame_(this, 10, [this] { hoverTick(QCursor::pos()); }) {
  // Style 2 fills just the value cells with BackColor; style 1 fills the whole drawing area (see
  // paintSurface).
  setBackStyle(2);
  setFont(containerFont());

  // The spin and the calendar pop-up are built the first time they are
  // needed: a form of many date fields opens without building them for each.
}

// The application must not keep a filter pointing at a destroyed field. Deleting a null calendar_
// is harmless, so a field that never opened one needs no test. The spin is a child widget and goes
// with the field.
SDateBox::~SDateBox() {
  qApp->removeEventFilter(this);
  delete calendar_;
}

// Builds the pop-up on the first call, even from const code, which is why calendar_ is mutable.
// Code that merely asks about the pop-up tests calendar_ itself, as calendarShown and hideCalendar
// do, so that asking does not build one.
DateCalendar *SDateBox::calendar() const {
  if (!calendar_) {
    auto *self = const_cast<SDateBox *>(this);
    calendar_ = new DateCalendar(self);
    connect(calendar_, &DateCalendar::dayPressed, self, &SDateBox::calendarDayPressed);
    connect(calendar_, &DateCalendar::picked, self, &SDateBox::calendarPicked);
    connect(calendar_, &DateCalendar::cleared, self, &SDateBox::calendarCleared);
    connect(calendar_, &DateCalendar::mouseMovedOver, self, &SDateBox::calendarMouseMoved);
    calendar_->hide();
  }
  return calendar_;
}

bool SDateBox::calendarShown() const {
  return calendar_ && calendar_->isVisible();
}

QWidget *SDateBox::surface() const {
  return const_cast<SDateBox *>(this);
}
// The new spin stays hidden until layOut gives it a place and shows it for button style 2.
QWidget *SDateBox::spin() const {
  if (!upDown1_) {
    upDown1_ = new DateSpin(const_cast<SDateBox *>(this));
    upDown1_->hide();
  }
  return upDown1_;
}

// ---- properties ------------------------------------------------------------

void SDateBox::setValue(const QString &v) {
  // Setting the same text again is not filtered out: it marks the property and raises Change once
  // more. The parsed date needs no reset, because valueDate compares its own copy of the text. The
  // new text must be in place before ShowDate reads it.
  value_ = v;
  markChanged("Value");
  ShowDate();
}
QList<Element::PersistedProperty> SDateBox::persistedProperties() const {
  // For the settings declared in this class, the values here equal the member initialisers in the
  // header; a default has to be changed in both places.
  return storedSettings(
      {
          {QStringLiteral("Status"), 0},
          {QStringLiteral("CtlSplit"), QStringLiteral("60,60,60")},
          {QStringLiteral("LabelWidth"), short(20)},
          {QStringLiteral("DateType"), QStringLiteral("＿年＿月＿日")},
          {QStringLiteral("ShowLabel"), true},
          {QStringLiteral("DateStyle"), 2},
          {QStringLiteral("FormatStr"), QStringLiteral("yyyy年MM月dd日")},
          {QStringLiteral("UpdateTime"), false},
          {QStringLiteral("SystemTime"), false},
      },
      {
          {QStringLiteral("PrtChrSpace"), QStringLiteral("60,60,60")},
          {QStringLiteral("RunCode"), QString()},
          {QStringLiteral("DropButtonStyle"), 1},
          {QStringLiteral("Text"), QString()},
          {QStringLiteral("Value"), QString()},
      });
}

// ---- methods ---------------------------------------------------------------

namespace {
// A refused month or day: a negative number is an invalid argument, any
// other text a type mismatch.
void refuseNumeral(const QString &text) {
  // Text "-3" parses and is below zero, so it gives the invalid-call error; "abc", an empty text
  // or a refused "13" gives the type mismatch.
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  vbscript::raiseHostError(ok && v < 0 ? vbscript::kErrInvalidCall : vbscript::kErrTypeMismatch);
}
} // namespace

QVariant SDateBox::NumToYear(const QString &y) const {
  const std::optional<QString> r = datetext::numToYear(dateStyle_, y);
  if (!r) {
    vbscript::raiseHostError(vbscript::kErrTypeMismatch);
    return QVariant();
  }
  return *r;
}
QVariant SDateBox::NumToMonth(QVariant &m) const {
  // Work is done on a copy, so a refused argument reaches the caller unchanged.
  QString text = m.toString();
  const std::optional<QString> r = numToMonthInPlace(text);
  if (!r) {
    refuseNumeral(text);
    return QVariant();
  }
  // On success the argument turns into a string, even if the script passed a number.
  m = text;
  return *r;
}
QVariant SDateBox::NumToDay(QVariant &d) const {
  QString text = d.toString();
  const std::optional<QString> r = numToDayInPlace(text);
  if (!r) {
    refuseNumeral(text);
    return QVariant();
  }
  d = text;
  return *r;
}
std::optional<QString> SDateBox::numToMonthInPlace(QString &m) const {
  const std::optional<QString> r = datetext::numToMonth(dateStyle_, m);
  if (r)
    m = *r;
  return r;
}
std::optional<QString> SDateBox::numToDayInPlace(QString &d) const {
  const std::optional<QString> r = datetext::numToDay(dateStyle_, d);
  if (r)
    d = *r;
  return r;
}

// A year below 1 or a month outside 1 to 12 returns the zero date before the calendar is built or
// touched. The day is not checked here and goes on to the calendar as given.
QDate SDateBox::MoveDateCap(short yearN, short MonthY, short TDay) {
  if (yearN < 1 || MonthY < 1 || MonthY > 12)
    return datevalue::zeroDate();
  return calendar()->MoveDateCap(yearN, MonthY, TDay);
}

void SDateBox::PicMove() {
  if (Status() != 0)
    fieldRect_ = QRect(mapToGlobal(QPoint(0, 0)), size());
}

std::optional<QDateTime> SDateBox::valueDate() const {
  // parsed_ is needed because both strings start out empty: without it an empty value would look
  // already read. A text that fails to parse is remembered too, as an empty optional, and is not
  // parsed again until it changes.
  if (!parsed_ || parsedValue_ != value_) {
    parsedDate_ = datevalue::parse(value_);
    parsedValue_ = value_;
    parsed_ = true;
  }
  return parsedDate_;
}

const QList<int> &SDateBox::splitWidths() const {
  if (!splitRead_ || readSplit_ != ctlSplit_) {
    // The dates of a form mostly share one split: the last one read serves them all.
    thread_local QString lastSplit;
    thread_local QList<int> lastWidths;
    thread_local bool lastRead = false;
    if (!lastRead || lastSplit != ctlSplit_) {
      // Parsing happens when the split differs from the last one read on this thread. The field
      // then keeps its own copy, so the returned reference stays good when another field replaces
      // the shared one.
      lastWidths = datetext::splitWidths(ctlSplit_);
      lastSplit = ctlSplit_;
      lastRead = true;
    }
    splitWidths_ = lastWidths;
    readSplit_ = ctlSplit_;
    splitRead_ = true;
  }
  return splitWidths_;
}

QDateTime SDateBox::nowWall() const {
  return datevalue::wallClock(ui::now());
}

void SDateBox::raiseChange() {
  raiseEvent(&SDateBox::Change, "Change");
}

// ---- layout and drawing ----------------------------------------------------

void SDateBox::layOut() {
  const int w = width(), h = height();
  // Below 4 pixels the sizes computed from h - 4 would go negative, so the earlier layout stays in
  // force.
  if (w < 4 || h < 4)
    return;
  hoverLit_ = false;
  switch (dropButtonStyle_) {
  case 0:
    buttonShown_ = false;
    if (upDown1_)
      upDown1_->hide();
    break;
  case 1:
    if (upDown1_)
      upDown1_->hide();
    buttonEnabled_ = Status() != 0;
    // Both the button and the spin end 2 pixels short of the right edge. With w 200 the button
    // starts at 174 and is 24 wide; the spin starts at 181 and is 17 wide.
    buttonRect_ = QRect(w - 26, 2, 24, h - 4);
    buttonShown_ = true;
    break;
  case 2:
    buttonShown_ = false;
    // Called for its side effect: it makes sure upDown1_ exists before the next lines use it.
    spin();
    upDown1_->setEnabled(Status() != 0);
    upDown1_->setGeometry(w - 19, 2, 17, h - 4);
    upDown1_->show();
    break;
  default:
    break;
  }
  greyText_ = !Enabled() && Status() == 1;
  // A button that is hidden or disabled by this layout must not stay drawn as pressed.
  if (!buttonShown_ || !buttonEnabled_)
    setButtonDown(false);
  const int b = BorderStyle() == 1 ? 1 : 0;
  // With a border the area is inset by 2 pixels on each side: a field of 200 x 30 gives 196 x 26
  // at (2, 2). Without one it covers the whole field.
  surfaceRect_ = QRect(2 * b, 2 * b, w - 4 * b, h - 4 * b);
  // A press gives the focus in handlePress, so that one on the drop button
  // leaves it where it is: Qt itself never gives it on a press.
  setFocusPolicy(takesFocus() && !outOfTabChain_ ? Qt::TabFocus : Qt::NoFocus);

  // With Status 0 the field shows the current time, replacing whatever value was stored.
  if (Status() == 0)
    setValue(datevalue::writeDateTime(nowWall()));
  // With SystemTime on, each layout overwrites the value with the current time, in whatever
  // Status.
  if (systemTime_)
    setValue(datevalue::writeDateTime(nowWall()));
  if (Status() == 1) {
    if (updateTime_)
      timerSpace_.start();
    else
      timerSpace_.stop();
  }
  // The text depends on style, split and captions as well as the value, so it is rebuilt even when
  // no value was set above.
  ShowDate();
  update();
}

// Rebuilds text_ and asks for a repaint of the drawing area, then raises Change, whether or not
// the text differs. Painting does not read text_: paintSurface works from value_ again, so the two
// must follow the same rules.
void SDateBox::ShowDate() {
  if (dateStyle_ == datetext::kCustomStyle) {
    text_ = value_.isEmpty() ? QString() : datevalue::formatValue(value_, formatStr_);
  } else {
    // A stored text that is no date shows as it is, never as an empty field.
    const std::optional<QDateTime> when = valueDate();
    // A stored "abc" is shown as "abc"; a blank value goes to segmentedText with no date.
    text_ = when || value_.trimmed().isEmpty()
                ? datetext::segmentedText(dateStyle_, int(splitWidths().size()), showLabel_, when)
                : value_;
  }
  update(surfaceRect_);
  raiseChange();
}

// An invalid colour means that no outer ring is drawn: the field has no border or is disabled.
QColor SDateBox::outerRingColor() const {
  if (BorderStyle() != 1 || !Enabled())
    return QColor();
  return win(hoverLit_ ? kHoverRingColor : kRestRingColor);
}

void SDateBox::paintEvent(QPaintEvent *) {
  // The frame, then the drawing area and the drop button over it, each
  // painted as though it were a widget of its own.
  if (width() >= 4 && height() >= 4 && BorderStyle() == 1) {
    // Each painter lives in its own block: it ends before the next begins on the same widget, and
    // its clip and offset do not carry over.
    QPainter p(this);
    p.setBrush(Qt::NoBrush);
    if (Enabled()) {
      p.setPen(outerRingColor());
      outlineRect(p, QRect(0, 0, width() - 1, height() - 1));
      p.setPen(win(BorderColor()));
    } else {
      p.setPen(win(kDisabledColor));
    }
    outlineRect(p, QRect(1, 1, width() - 3, height() - 3));
  }
  if (surfaceRect_.isValid()) {
    QPainter p(this);
    // The clip is set before the translation because surfaceRect_ is in field coordinates; after
    // it, paintSurface can count from (0, 0).
    p.setClipRect(surfaceRect_);
    p.translate(surfaceRect_.topLeft());
    paintSurface(p, surfaceRect_.size());
  }
  if (buttonShown_ && buttonRect_.isValid()) {
    QPainter p(this);
    paintDropButton(p);
  }
}

void SDateBox::paintSurface(QPainter &p, const QSize &size) const {
  const int H = size.height();
  if (BackStyle() == 1)
    p.fillRect(QRect(QPoint(0, 0), size), win(BackColor()));
  p.setFont(font());
  const QColor fore = win(ForeColor());
  const std::optional<QDateTime> dt = valueDate();

  // The custom style is drawn character by character with LabelWidth as the gap. choosePart
  // measures the same string in the same way, so a change to the spacing here must be made there
  // too.
  if (dateStyle_ == datetext::kCustomStyle) {
    const QString s = value_.isEmpty() ? QString() : datevalue::formatValue(value_, formatStr_);
    const QFontMetrics fm(font());
    // A month or day may take one or two characters, which shifts the characters after it. For 15
    // March the counts are 1 and 2, and they let an index in the text be matched to a part of the
    // format.
    const int monthDigits = dt && dt->date().month() >= 10 ? 2 : 1;
    const int dayDigits = dt && dt->date().day() >= 10 ? 2 : 1;
    int x = 2;
    for (int n = 0; n < s.size(); ++n) {
      const QString ch = s.mid(n, 1);
      const int cw = fm.horizontalAdvance(ch);
      const QRect cell(x, 0, cw, H);
      QColor colour = greyText_ ? win(kDisabledColor) : fore;
      if (dropButtonStyle_ == 2) {
        colour = fore;
        if (datelayout::customCharSelected(formatStr_, activePart_, n, monthDigits, dayDigits)) {
          colour = Qt::white;
          const int th = fm.height();
          // The band is as high as the font and centred: with H 26 and a font height of 17 it runs
          // from 4 to 21.
          p.fillRect(QRect(x, (H - th) / 2, cw, (H + th) / 2 - (H - th) / 2), win(kSelectedBack));
        }
      }
      p.setPen(colour);
      p.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, ch);
      // With characters 10 wide and a LabelWidth of 20, the cells start at 2, 32 and 62.
      x += cw + labelWidth_;
    }
    return;
  }

  if (!dt && !value_.trimmed().isEmpty()) {
    // A stored text that is no date, across the field as it is stored.
    p.setPen(greyText_ ? win(kDisabledColor) : fore);
    p.drawText(QRect(2, 0, size.width() - 4, H), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               value_);
    return;
  }
  const QList<datelayout::SegmentCell> cells =
      datelayout::segmentCells(splitWidths(), labelWidth_, dateStyle_);
  const QStringList codes = datetext::partCodes(dateStyle_);
  const QColor separator = Enabled() ? win(BorderColor()) : win(kDisabledColor);
  for (int k = 0; k < cells.size(); ++k) {
    const datelayout::SegmentCell &c = cells.at(k);
    if (BackStyle() == 2 && c.width >= 0)
      p.fillRect(QRect(c.valueLeft, 0, c.width + 1, H + 1), win(BackColor()));
    const QRect valueCell(c.valueLeft, 0, c.valueRight - c.valueLeft, H);
    // CtlSplit may list more widths than the style has parts; the extra cells get no numeral. With
    // an empty value the captions and separators are still drawn, so the field keeps its grid.
    if (dt && k < codes.size()) {
      QColor colour = fore;
      if (dropButtonStyle_ == 2 && activePart_ == codes.at(k)) {
        colour = Qt::white;
        p.fillRect(valueCell, win(kSelectedBack));
      }
      p.setPen(colour);
      p.drawText(valueCell, Qt::AlignCenter | Qt::TextSingleLine,
                 datetext::partText(dateStyle_, codes.at(k), *dt));
    }
    if (showLabel_) {
      p.setPen(fore);
      // Captions are numbered from 1, part codes from 0.
      p.drawText(QRect(c.valueRight, 0, labelWidth_, H), Qt::AlignCenter | Qt::TextSingleLine,
                 datetext::captionOf(dateStyle_, k + 1));
    }
    p.setPen(separator);
    for (int x : c.separators)
      for (int y = 0; y <= H; y += 2)
        p.drawPoint(x, y);
  }
}

// ---- input -----------------------------------------------------------------

bool SDateBox::takesFocus() const {
  return Status() != 0 && Enabled();
}

void SDateBox::leaveTabChain() {
  // layOut sets the focus policy anew, so the flag has to remember the choice or the next layout
  // would bring Tab focus back.
  outOfTabChain_ = true;
  setFocusPolicy(Qt::NoFocus);
}

void SDateBox::handlePress(QMouseEvent *event) {
  // Qt gives the focus on a single press only: the second press of a double
  // click (a click into a field just shown under the pointer) must let the
  // keys in as well.
  if (takesFocus() && !hasFocus())
    setFocus(Qt::MouseFocusReason);
  // Without a button, a press on the field opens the calendar, and the mouse-down event is still
  // raised below.
  if (inputAllowed() && dropButtonStyle_ == 0) {
    OpenDate();
  } else if (inputAllowed() && dropButtonStyle_ == 2) {
    const int p = qRound(event->position().x() * kTwipsPerPixel) / kTwipsPerPixel;
    // A press that hits a part ends here: it raises Change through ShowDate but no mouse-down
    // event.
    if (choosePart(p)) {
      ShowDate();
      return;
    }
  }
  raiseMouseEvent(MouseKind::Down, event);
}

bool SDateBox::choosePart(int p) {
  datelayout::PartHit hit;
  if (dateStyle_ == datetext::kCustomStyle) {
    const QString s = value_.isEmpty() ? QString() : datevalue::formatValue(value_, formatStr_);
    const QFontMetrics fm(font());
    QList<int> widths;
    for (int i = 0; i < s.size(); ++i)
      widths.append(fm.horizontalAdvance(s.mid(i, 1)));
    hit = datelayout::customPartAt(formatStr_, widths, labelWidth_, p);
  } else {
    hit = datelayout::segmentedPartAt(dateStyle_, splitWidths(), labelWidth_, p);
  }
  // A hit without a code still counts as a hit for the caller, but the part chosen earlier stays
  // active.
  if (hit.hit && !hit.code.isEmpty())
    activePart_ = hit.code;
  return hit.hit;
}

void SDateBox::handleMove(QMouseEvent *event) {
  raiseMouseEvent(MouseKind::Move, event);
  if (inputAllowed()) {
    // The window may have moved since the last time, so the screen rectangle is taken afresh
    // before the hover watch uses it.
    fieldRect_ = QRect(mapToGlobal(QPoint(0, 0)), size());
    if (!timerFrame_.isActive())
      timerFrame_.start();
  }
}

SDateBox::Part SDateBox::partAt(const QPoint &p) const {
  if (!rect().contains(p))
    return Part::Frame;
  // The button is tested before the drawing area because it lies over it: in a bordered field 200
  // wide the area reaches from 2 to 197 and the button from 174 to 197.
  if (buttonShown_ && buttonRect_.contains(p))
    return Part::Button;
  // The spin is a widget of its own: what it passes on is the field's.
  if (upDown1_ && upDown1_->isVisible() && upDown1_->geometry().contains(p))
    return Part::Frame;
  return surfaceRect_.contains(p) ? Part::Surface : Part::Frame;
}

void SDateBox::calendarMouseMoved(QMouseEvent *event) {
  handleMove(event);
}

void SDateBox::keyPressEvent(QKeyEvent *event) {
  // The keys are the field's own: they step or clear the date and raise no
  // KeyDown or KeyPress.
  surfaceKeyPressed(event);
}

void SDateBox::keyReleaseEvent(QKeyEvent *event) {
  short code = keyCode(event), shift = shiftCode(event->modifiers());
  raiseEvent(&SDateBox::KeyUp, "KeyUp", code, shift);
}

void SDateBox::surfaceKeyPressed(QKeyEvent *event) {
  if (!takesInput())
    return;
  const std::optional<QDateTime> v = valueDate();
  switch (event->key()) {
  case Qt::Key_Left:
  case Qt::Key_Right:
    if (v) {
      // When addDays yields no date, the value stays as it was.
      if (const auto r = datevalue::addDays(*v, event->key() == Qt::Key_Left ? -1 : 1))
        setValue(datevalue::writeDateTime(*r));
    } else {
      pickToday();
    }
    break;
  case Qt::Key_Delete:
  case Qt::Key_Backspace:
    // clearValue already raises Change, as do the next line and the closing ShowDate, so one
    // Delete calls a Change handler several times. It must tolerate repeats.
    clearValue();
    raiseChange();
    break;
  default:
    break;
  }
  // Reached for unhandled keys as well, so those raise Change too while the field takes input.
  ShowDate();
}

void SDateBox::focusInEvent(QFocusEvent *event) {
  ValueElement::focusInEvent(event);
  surfaceFocusIn();
}

void SDateBox::focusOutEvent(QFocusEvent *event) {
  ValueElement::focusOutEvent(event);
  focusLeft();
}

void SDateBox::surfaceFocusIn() {
  if (!takesInput())
    return;
  short button = 1, shift = 0;
  float x = 1, y = 1;
  // Gaining the focus is also reported as a mouse move with button 1 at (1, 1), ahead of
  // CtlGotFocus.
  raiseEvent(&SDateBox::MouseMove, "MouseMove", button, shift, x, y);
  fieldRect_ = QRect(mapToGlobal(QPoint(0, 0)), size());
  if (!timerFrame_.isActive())
    timerFrame_.start();
  // Set before the event, so a handler already sees the flag. It keeps hoverTick from putting the
  // frame out while the pointer is elsewhere.
  hasFocus_ = true;
  raiseEvent(&SDateBox::CtlGotFocus, "CtlGotFocus");
}

void SDateBox::focusLeft() {
  if (inputAllowed())
    hasFocus_ = false;
  raiseEvent(&SDateBox::CtlLostFocus, "CtlLostFocus");
}

void SDateBox::spinPressed(int delta) {
  if (!inputAllowed())
    return;
  // Until a part has been clicked, the spin steps the year.
  if (activePart_.isEmpty())
    activePart_ = QStringLiteral("yyyy");
  // A value that is no date starts from now, as an empty one does.
  const QDateTime v = valueDate().value_or(nowWall());
  if (const auto r = datevalue::stepPart(v, activePart_, delta))
    setValue(datevalue::writeDateTime(*r));
  ShowDate();
}

void SDateBox::dropButtonClicked() {
  // Closing comes before the input test, so an open calendar can be shut even when the field no
  // longer accepts input.
  if (calendarShown()) {
    hideCalendar();
    return;
  }
  if (inputAllowed())
    OpenDate();
}

// ---- timers ----------------------------------------------------------------

void SDateBox::clockTick() {
  const std::optional<QDateTime> v = valueDate();
  if (!v)
    return;
  // The clock adds a second to the stored value instead of reading the system time, so a value set
  // by hand runs on from there. Each step goes through setValue and raises Change.
  if (const auto r = datevalue::addSeconds(*v, 1))
    setValue(datevalue::writeDateTime(*r));
}

QRect SDateBox::watchZone() const {
  // The field and, while it shows, the pop-up wherever it was placed, so a
  // press anywhere on the pop-up counts as inside.
  QRect zone = fieldRect_;
  // The union is the bounding rectangle of both, so the space beside a narrow field and along a
  // wider pop-up counts as inside too.
  if (calendarShown())
    zone = zone.united(calendar_->frameGeometry());
  return zone;
}

namespace {
bool strictlyInside(const QRect &r, const QPoint &p) {
  // The left and top edges are excluded: with left 10 and width 100, x from 11 to 109 is inside.
  // An empty rectangle contains no point.
  return p.x() > r.left() && p.x() < r.left() + r.width() && p.y() > r.top() && p.y() < r.top() + r.height();
}
} // namespace

void SDateBox::hoverTick(const QPoint &cursor) {
  // A field that takes no input keeps no hover frame; the watch ends.
  if (!inputAllowed()) {
    timerFrame_.stop();
    return;
  }
  const bool hovered = hasFocus_ || strictlyInside(watchZone(), cursor);
  // The timer runs every 10 ms; repainting on a change alone keeps a resting pointer from
  // redrawing the field each time.
  if (hovered != hoverLit_) {
    hoverLit_ = hovered;
    update();
  }
  // Once the pointer has left and the focus is gone, the watch stops itself; the next mouse move
  // or focus starts it again.
  if (!hovered)
    timerFrame_.stop();
}

void SDateBox::leaveTick(const QPoint &cursor, bool leftButtonDown) {
  // Moving the pointer away does not close the calendar; the left button has to be down outside
  // the zone. A press on the drop button is inside, which leaves the closing to dropButtonClicked.
  if (!leftButtonDown || !calendarShown())
    return;
  if (!strictlyInside(watchZone(), cursor)) {
    hideCalendar();
    timerFrame_.stop();
  }
}

bool SDateBox::eventFilter(QObject *watched, QEvent *event) {
  // Escape, wherever the focus is, closes the open pop-up and leaves the
  // value as it was; the key goes no further (a dialog would close too).
  if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && calendarShown()) {
    if (event->type() == QEvent::ShortcutOverride) {
      // Accepting the override makes Qt deliver Escape as an ordinary key press instead of firing
      // a shortcut; that key press then closes the pop-up below.
      event->accept();
      return false;
    }
    hideCalendar();
    return true;
  }
  // A left press anywhere in the program, seen the moment it happens.
  if (event->type() == QEvent::MouseButtonPress) {
    const auto *me = static_cast<QMouseEvent *>(event);
    // The press is observed, not consumed, so it still reaches the widget it was aimed at.
    if (me->button() == Qt::LeftButton)
      leaveTick(me->globalPosition().toPoint(), true);
  }
  return Element::eventFilter(watched, event);
}

// ---- calendar --------------------------------------------------------------

void SDateBox::OpenDate() {
  const std::optional<QDateTime> v = valueDate();
  const QDate picked = v ? v->date() : ui::today();
  calendar();
  // A value that is no date opens the calendar on today, without changing the value.
  calendar_->setPickedDate(picked);
  calendar_->MoveDateCap(picked.year(), picked.month(), picked.day());

  QPoint at = mapToGlobal(QPoint(0, height()));
  const QRect screenRect = (screen() ? screen() : QGuiApplication::primaryScreen())->geometry();
  calendar_->setYearMode(false);
  // The size is read after the month is laid out and year mode is off, so the placement below
  // works with the pop-up as it will be shown.
  const int ch = calendar_->height(), cw = calendar_->width();
  // Near the screen's bottom the pop-up goes above the field.
  if ((at.y() + ch - screenRect.top()) * 15 > (screenRect.height() * 15 - 24)) {
    // On a screen 1080 high starting at 0, a bottom of 1078 still fits and 1079 does not. `at` is
    // the field's lower edge, so both heights are taken off: a field 30 high at 1000 with a pop-up
    // of 200 puts it at 800.
    at.setY(at.y() - ch - height());
    openedAbove_ = true;
  } else {
    openedAbove_ = false;
  }
  // A pop-up that would cross the right edge is moved back 36 pixels further than needed: 1920
  // wide with a pop-up of 200 gives x = 1684.
  if (at.x() + cw > screenRect.left() + screenRect.width())
    at.setX(screenRect.left() + screenRect.width() - cw - 540 / 15);
  // The outside-press watch needs the field's place even when no mouse move
  // came first (a host or a key opened the pop-up).
  fieldRect_ = QRect(mapToGlobal(QPoint(0, 0)), size());
  calendar_->move(at);
  calendar_->show();
  calendar_->raise();
  qApp->removeEventFilter(this);
  // The filter sits on the application, since a press outside may land on another widget. Removing
  // it first keeps a repeated opening to one filter; hideCalendar takes it off.
  qApp->installEventFilter(this);
  timerLeave_.start();
}

// Undoes what OpenDate started: pop-up, timer and filter. It may be called with nothing open or no
// calendar built, as clearValue does.
void SDateBox::hideCalendar() {
  if (calendar_)
    calendar_->hide();
  timerLeave_.stop();
  qApp->removeEventFilter(this);
}

void SDateBox::calendarDayPressed() {
  raiseChange();
}

void SDateBox::calendarPicked(const QDate &d) {
  // The calendar supplies the day and the current clock the time, so the time held in the old
  // value is replaced.
  setValue(datevalue::writeDate(d) + QLatin1Char(' ') +
           ui::now().time().toString(QStringLiteral("HH:mm:ss")));
  hideCalendar();
  unsetCursor();
  ShowDate();
}

void SDateBox::pickToday() {
  // Goes through the calendar's own action for today, building the pop-up if needed, without
  // showing it here.
  calendar()->todayClicked();
}

void SDateBox::clearValue() {
  setValue(QString());
  hideCalendar();
  // setValue has raised Change once already; this second one comes after the pop-up is hidden.
  raiseChange();
}

void SDateBox::calendarCleared() {
  clearValue();
}

TQ_REGISTER_ELEMENT(SDateBox)

} // namespace tq
