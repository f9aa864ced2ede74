/*
 * Draws a month pop-up and turns mouse input on its parts into a picked date, a clear request or a
 * change of month. The small widgets in the anonymous namespace hold no calendar logic: they pass
 * presses, moves and releases to DateCalendar's handlers. Changes of month, and picks too, go
 * through MoveDateCap, which rewrites the captions, places the cells and resets the mark. The
 * captions are also the store of the month on show, since shownYear and shownMonth read it back
 * from their text. So MoveDateCap has to run once before anything steps, hovers or picks a day.
 */
#include "elements/amount_date/date_calendar.h"

#include "elements/amount_date/date_layout.h"
#include "elements/amount_date/date_value.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/win_color.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tq {
namespace {

constexpr WinColor kBackground = 0x00FCEFDC;
constexpr WinColor kBorder = 0x00D5A554;
constexpr WinColor kCaptionText = 0x00004000;
constexpr WinColor kChosen = 0x00FDE26F;
constexpr WinColor kStrip = 0x00F7E1BF;
constexpr WinColor kWeekendText = 0x008080FF;
// The pale weekend red cannot be read on the chosen day's blue.
constexpr WinColor kWeekendOnChosen = 0x000000C0;
constexpr WinColor kWeekdayText = 0x00800000;
constexpr WinColor kTodayMark = 0x000000FF;

// Position and size are rounded each on its own at 15 twips to the pixel: a day cell of 255 x 225
// twips becomes 17 x 15 pixels.
QRect twipRect(int left, int top, int width, int height) {
  return QRect(DateCalendar::px(left), DateCalendar::px(top), DateCalendar::px(width),
               DateCalendar::px(height));
}

QFont captionFont() {
  QFont f(QStringLiteral("宋体"));
  f.setPointSizeF(10.5);
  return f;
}

// The text colour of an enabled label. The disabled group keeps its grey: a
// day past the month's end is drawn greyed, as it takes no click.
void setTextColour(QPalette &p, const QColor &text) {
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    p.setColor(group, QPalette::WindowText, text);
}

// A label whose text colour and opaque fill follow the calendar's look.
void styleLabel(QLabel *label, WinColor text) {
  QPalette p = label->palette();
  setTextColour(p, fromWinColor(text));
  // The fill colour is set now but stays unseen while auto fill is off; setOpaque later lights the
  // label by turning auto fill on, with no palette change.
  p.setColor(QPalette::Window, fromWinColor(kChosen));
  label->setPalette(p);
  label->setFont(captionFont());
  label->setAutoFillBackground(false);
}

// The previous, next and clear buttons: a 16 x 16 glyph with a hand pointer.
class GlyphButton : public QWidget {
public:
  enum Kind { Previous, Next, Clear };
  GlyphButton(Kind kind, DateCalendar *calendar, QWidget *parent)
      : QWidget(parent), kind_(kind), cal_(calendar) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(kind == Previous ? QStringLiteral("上一月")
               : kind == Next   ? QStringLiteral("下一月")
                                : QStringLiteral("清除日期"));
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
    const QColor ink = fromWinColor(kBorder).darker(140);
    p.setPen(QPen(fromWinColor(kBorder), 1));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(r);
    if (kind_ == Clear) {
      p.setPen(QPen(QColor(200, 40, 40), 1.8));
      const QRectF x = r.adjusted(3.5, 3.5, -3.5, -3.5);
      p.drawLine(x.topLeft(), x.bottomRight());
      p.drawLine(x.topRight(), x.bottomLeft());
      return;
    }
    QPainterPath tri;
    const double cx = r.center().x(), cy = r.center().y(), s = r.width() / 4.0;
    if (kind_ == Previous) {
      tri.moveTo(cx + s * 0.7, cy - s);
      tri.lineTo(cx - s * 0.8, cy);
      tri.lineTo(cx + s * 0.7, cy + s);
    } else {
      tri.moveTo(cx - s * 0.7, cy - s);
      tri.lineTo(cx + s * 0.8, cy);
      tri.lineTo(cx - s * 0.7, cy + s);
    }
    tri.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(tri);
  }
  void mousePressEvent(QMouseEvent *e) override {
    if (e->button() != Qt::LeftButton)
      return;
    pressed_ = true;
    if (kind_ != Clear)
      cal_->stepButtonPressed(kind_ == Previous ? 1 : 2);
  }
  // Qt sends this in place of the second press, so pressed_ stays false and the release that
  // follows counts as no click: a double click on Clear clears once.
  void mouseDoubleClickEvent(QMouseEvent *e) override {
    if (e->button() != Qt::LeftButton)
      return;
    if (kind_ != Clear)
      cal_->stepButtonDoubleClicked(kind_ == Previous ? 1 : 2);
  }
  void mouseReleaseEvent(QMouseEvent *e) override {
    if (e->button() != Qt::LeftButton)
      return;
    const bool clicked = pressed_ && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (kind_ == Clear) {
      if (clicked)
        cal_->clearClicked();
      return;
    }
    // Reported for a release off the button too, as the repeat timer would otherwise run on; the
    // flag only decides whether one more step may follow.
    cal_->stepButtonReleased(clicked);
  }

private:
  Kind kind_;
  DateCalendar *cal_;
  bool pressed_ = false;
};

// A day cell: press marks it, a move over it shows its date and weekday, the
// release picks it.
class DayCell : public QLabel {
public:
  DayCell(int day, DateCalendar *calendar, QWidget *parent)
      : QLabel(QString::number(day), parent), day_(day), cal_(calendar) {
    setAlignment(Qt::AlignCenter);
    // Without tracking, moves would arrive only while a button is held, and the footer could not
    // show the day under a free pointer.
    setMouseTracking(true);
  }

protected:
  void mousePressEvent(QMouseEvent *e) override {
    if (e->button() == Qt::LeftButton)
      cal_->dayCellPressed(day_);
  }
  void mouseMoveEvent(QMouseEvent *) override { cal_->dayCellHovered(day_); }
  void mouseReleaseEvent(QMouseEvent *e) override {
    if (e->button() == Qt::LeftButton)
      cal_->dayCellReleased(day_);
  }

private:
  int day_;
  DateCalendar *cal_;
};

// The year and month captions: a click chooses year or month mode.
class CaptionLabel : public QLabel {
public:
  CaptionLabel(bool year, DateCalendar *calendar, QWidget *parent)
      : QLabel(parent), year_(year), cal_(calendar) {}

protected:
  void mouseReleaseEvent(QMouseEvent *e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
      cal_->captionClicked(year_);
  }

private:
  bool year_;
  DateCalendar *cal_;
};

// Today's caption in the footer: lit while the pointer is over it, a click picks today.
class TodayLabel : public QLabel {
public:
  TodayLabel(DateCalendar *calendar, QWidget *parent) : QLabel(parent), cal_(calendar) {
    setMouseTracking(true);
  }

protected:
  // The move ends here and does not reach the strip behind, whose handler would put the light out
  // again at once.
  void mouseMoveEvent(QMouseEvent *) override { cal_->todayHovered(); }
  void mouseReleaseEvent(QMouseEvent *e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
      cal_->todayClicked();
  }

private:
  DateCalendar *cal_;
};

// A plain strip (weekday captions, footer) in the strip colour; moves over
// it count as moves over the pop-up's background.
class Strip : public QWidget {
public:
  Strip(DateCalendar *calendar, QWidget *parent) : QWidget(parent), cal_(calendar) {
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, fromWinColor(kStrip));
    setPalette(p);
  }

protected:
  // The event goes on with the strip's own coordinates, so a receiver of mouseMovedOver cannot
  // take its position as one in the pop-up.
  void mouseMoveEvent(QMouseEvent *e) override { cal_->backgroundMoved(e); }

private:
  DateCalendar *cal_;
};

// A red outline square: the today mark and its legend.
class MarkSquare : public QWidget {
public:
  explicit MarkSquare(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setPen(fromWinColor(kTodayMark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

} // namespace

// The window flags and WA_ShowWithoutActivating leave the keyboard with the field while the pop-up
// is open. The parts are children of this widget or of its strips, and Qt deletes them with it.
// Captions have no text and day cells no place until MoveDateCap runs.
DateCalendar::DateCalendar(QWidget *field)
    : QWidget(field, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("Pic"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(px(kWidthTwips), px(kHeightTwips));
  setMouseTracking(true);
  setFont(captionFont());

  auto *prev = new GlyphButton(GlyphButton::Previous, this, this);
  prev->setGeometry(twipRect(120, 120, 240, 240));
  prev->setObjectName(QStringLiteral("PicPreview"));
  picPreview_ = prev;
  auto *next = new GlyphButton(GlyphButton::Next, this, this);
  next->setGeometry(twipRect(3000, 120, 240, 240));
  next->setObjectName(QStringLiteral("PicNext"));
  picNext_ = next;

  labYear_ = new CaptionLabel(true, this, this);
  labYear_->setObjectName(QStringLiteral("Labyear"));
  labYear_->move(px(1200), px(135));
  styleLabel(labYear_, kCaptionText);
  labMonth_ = new CaptionLabel(false, this, this);
  labMonth_->setObjectName(QStringLiteral("Labmonth"));
  labMonth_->move(px(1830), px(135));
  styleLabel(labMonth_, kCaptionText);

  picture1_ = new Strip(this, this);
  picture1_->setObjectName(QStringLiteral("Picture1"));
  picture1_->setGeometry(twipRect(30, 420, 3330, 375));
  const QString weekdays = QStringLiteral("日一二三四五六");
  for (int i = 0; i < 7; ++i) {
    auto *l = new QLabel(QString(weekdays.at(i)), picture1_);
    l->setObjectName(QStringLiteral("Label2"));
    styleLabel(l, i == 0 || i == 6 ? kWeekendText : kWeekdayText);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->adjustSize();
    l->move(px(120 + 480 * i), px(90));
  }

  shapeToday_ = new MarkSquare(this);
  shapeToday_->setObjectName(QStringLiteral("ShapeToday"));
  shapeToday_->resize(px(255), px(255));
  shapeToday_->hide();

  for (int day = 1; day <= 31; ++day) {
    auto *cell = new DayCell(day, this, this);
    cell->setObjectName(QStringLiteral("Label5"));
    styleLabel(cell, kWeekdayText);
    cells_[day - 1] = cell;
  }

  picture2_ = new Strip(this, this);
  picture2_->setObjectName(QStringLiteral("Picture2"));
  picture2_->setGeometry(twipRect(30, 2520, 3330, 375));
  auto *legend = new MarkSquare(picture2_);
  legend->setObjectName(QStringLiteral("Shape3"));
  legend->setGeometry(twipRect(120, 80, 255, 255));
  labelToday_ = new TodayLabel(this, picture2_);
  labelToday_->setObjectName(QStringLiteral("LabelToday"));
  labelToday_->move(px(440), px(120));
  styleLabel(labelToday_, kCaptionText);
  auto *clear = new GlyphButton(GlyphButton::Clear, this, picture2_);
  clear->setGeometry(twipRect(3000, 90, 240, 240));
  clear->setObjectName(QStringLiteral("PicClear"));
  picClear_ = clear;

  timer2_.setInterval(150);
  connect(&timer2_, &QTimer::timeout, this, [this] { step(); });
}

void DateCalendar::setOpaque(QLabel *label, bool opaque) {
  label->setAutoFillBackground(opaque);
  label->update();
}

// Reads weekend_, so that entry must be set before the call. A weekend day changes to the darker
// red only while chosen and gets its pale one back afterwards.
void DateCalendar::showCell(int day, bool chosen) {
  QLabel *cell = cells_[day - 1];
  const bool weekend = weekend_[day - 1];
  QPalette p = cell->palette();
  const QColor text = fromWinColor(!weekend ? kWeekdayText : chosen ? kWeekendOnChosen : kWeekendText);
  setTextColour(p, text);
  cell->setPalette(p);
  setOpaque(cell, chosen);
}

void DateCalendar::showToday() {
  labelToday_->setText(QStringLiteral("今天:") + datevalue::writeDate(ui::today()));
  labelToday_->adjustSize();
}

// Drops the one-character suffix and parses the rest: "2024年" gives 2024, and "03月" in shownMonth
// gives 3. A change to the caption format in MoveDateCap must be made here as well. The text must
// not be empty, because chopped(1) needs a character to drop.
int DateCalendar::shownYear() const {
  return labYear_->text().chopped(1).toInt();
}
int DateCalendar::shownMonth() const {
  return labMonth_->text().chopped(1).toInt();
}

QDate DateCalendar::MoveDateCap(int yearN, int monthY, int tDay) {
  labMonth_->setText(QStringLiteral("%1月").arg(monthY, 2, 10, QLatin1Char('0')));
  labMonth_->adjustSize();
  labYear_->setText(QStringLiteral("%1年").arg(yearN));
  labYear_->adjustSize();
  showToday();

  const auto layout = datelayout::calendarCells(yearN, monthY);
  for (const datelayout::CalendarCell &c : layout) {
    QLabel *cell = cells_[c.day - 1];
    cell->setGeometry(twipRect(c.left, c.top, c.width, c.height));
    weekend_[c.day - 1] = c.weekend;
    showCell(c.day, false);
    cell->setEnabled(c.enabled);
  }
  marked_ = 0;

  const QDate today = ui::today();
  if (today.year() == yearN && today.month() == monthY) {
    const QRect r = cells_[today.day() - 1]->geometry();
    // 5 twips round to 0 pixels, so the 17 x 17 mark starts at the cell's own corner. The raise()
    // below puts it above the cells, which were created after it and would otherwise be drawn over
    // it.
    shapeToday_->move(r.left() - px(5), r.top() - px(5));
    shapeToday_->show();
    shapeToday_->raise();
  } else {
    shapeToday_->hide();
  }
  if (tDay < 1)
    return datevalue::zeroDate();
  markCell(tDay);
  const int last = datevalue::daysInMonth(yearN, monthY);
  // The day is capped to the month's length, so 31 asked of a 30-day month returns the 30th; the
  // inner qMax keeps the cap at 1 or more.
  return QDate(yearN, monthY, qMin(tDay, qMax(last, 1)));
}

// Redraws the 31 cells in one pass, which keeps at most one chosen. A day outside 1 to 31, such as
// 0, clears the mark.
void DateCalendar::markCell(int day) {
  for (int d = 1; d <= 31; ++d)
    showCell(d, d == day);
  marked_ = day >= 1 && day <= 31 ? day : 0;
}

// The month caption is never filled: a click on it only ends year mode, and an unfilled year
// caption stands for month steps.
void DateCalendar::setYearMode(bool on) {
  yearMode_ = on;
  setOpaque(labYear_, on);
  setOpaque(labMonth_, false);
}

void DateCalendar::step() {
  const datelayout::YearMonth shown{shownYear(), shownMonth()};
  const datelayout::YearMonth to = datelayout::stepCalendar(shown, stepDirection_, yearMode_);
  // Browsing leaves picked_ alone, so the mark comes back on reaching the picked month again; in
  // other months day 0 leaves nothing marked.
  const bool onPicked = picked_.isValid() && picked_.year() == to.year && picked_.month() == to.month;
  MoveDateCap(to.year, to.month, onPicked ? picked_.day() : 0);
}

// The first repeat comes after 150 ms, so a short click steps only through its release. Held for
// 400 ms, the button steps at 150 and 300 and once more when released on it.
void DateCalendar::stepButtonPressed(int direction) {
  stepDirection_ = direction;
  doubleClicked_ = false;
  timer2_.start();
}

void DateCalendar::stepButtonDoubleClicked(int direction) {
  // The second press of a double click steps once more, like a click.
  stepDirection_ = direction;
  // Keeps the release from adding a step: a double click makes two in all, one at the first
  // release and one here.
  doubleClicked_ = true;
  step();
  timer2_.start();
}

void DateCalendar::stepButtonReleased(bool clicked) {
  timer2_.stop();
  if (clicked && !doubleClicked_)
    step();
  doubleClicked_ = false;
}

void DateCalendar::dayCellPressed(int day) {
  markCell(day);
  emit dayPressed();
}

void DateCalendar::dayCellHovered(int day) {
  // A day past the month's end makes no valid QDate, so its weekday comes from the grid, which
  // counts on: 30 February 2023 reads as Thursday, as 2 March does.
  const QDate d(shownYear(), shownMonth(), day);
  const int wd = d.isValid() ? datelayout::weekday(d)
                             : (datelayout::calendarCells(shownYear(), shownMonth())[day - 1].weekday);
  labelToday_->setText(labYear_->text() + QLatin1Char('-') + labMonth_->text() + QLatin1Char('-') +
                       QString::number(day) + QLatin1Char(' ') + datelayout::weekdayName(wd));
  labelToday_->adjustSize();
}

// The signal goes out last, so a listener finds picked_, the captions and the mark already at the
// new date.
void DateCalendar::dayCellReleased(int day) {
  const QDate d(shownYear(), shownMonth(), day);
  if (!d.isValid())
    return;
  picked_ = d;
  MoveDateCap(d.year(), d.month(), d.day());
  emit picked(d);
}

void DateCalendar::todayHovered() {
  showToday();
  setOpaque(labelToday_, true);
}

void DateCalendar::todayClicked() {
  picked_ = ui::today();
  setOpaque(labelToday_, false);
  MoveDateCap(picked_.year(), picked_.month(), picked_.day());
  emit picked(picked_);
}

// Only tells the listener: picked_, the month on show and the mark are left as they are here.
void DateCalendar::clearClicked() {
  emit cleared();
}

void DateCalendar::captionClicked(bool year) {
  setYearMode(year);
}

// Undoes what hovering left in the footer: a day's date text goes back to today's, and today's
// caption loses its light.
void DateCalendar::backgroundMoved(QMouseEvent *event) {
  showToday();
  setOpaque(labelToday_, false);
  emit mouseMovedOver(event);
}

void DateCalendar::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), fromWinColor(kBackground));
  p.setPen(fromWinColor(kBorder));
  p.drawRect(QRect(0, 0, px(3375) - 1, px(3015) - 1));
}

void DateCalendar::mouseMoveEvent(QMouseEvent *event) {
  backgroundMoved(event);
}

// Presses on the background stay inside the pop-up instead of reaching the field beneath.
void DateCalendar::mousePressEvent(QMouseEvent *event) {
  event->accept();
}
void DateCalendar::mouseReleaseEvent(QMouseEvent *event) {
  event->accept();
}

} // namespace tq
