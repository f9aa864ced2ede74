#pragma once

#include <QDate>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <array>

namespace tq {

// The calendar pop-up of the date field: one month as a grid of day cells,
// previous and next buttons (a month at a time, or a year at a time while the
// year caption is chosen), today's date and a clear button. It is a
// frameless top-level tool window that the field places under itself; the
// field owns it and writes the value it picks, told through the signals.
class DateCalendar : public QWidget {
  Q_OBJECT

public:
  // Size of the pop-up in twips.
  static constexpr int kWidthTwips = 3390;
  static constexpr int kHeightTwips = 3015;

  explicit DateCalendar(QWidget *field);

  // Lays out month monthY of year yearN and marks day tDay when it is at
  // least 1. Returns that date, or the zero date when tDay is below 1.
  QDate MoveDateCap(int yearN, int monthY, int tDay);

  // The year and month on show, as the captions say.
  int shownYear() const;
  int shownMonth() const;

  // Year mode: the previous and next buttons step whole years.
  bool yearMode() const { return yearMode_; }
  void setYearMode(bool on);

  // 1 previous, 2 next, as last pressed; 0 before any press.
  int StepDirection() const { return stepDirection_; }
  // One step of the previous or next button in the current direction and mode.
  void step();

  QDate PickedDate() const { return picked_; }
  void setPickedDate(const QDate &d) { picked_ = d; }

  // The parts, for the field and for tests.
  QLabel *yearCaption() const { return labYear_; }
  QLabel *monthCaption() const { return labMonth_; }
  QLabel *todayCaption() const { return labelToday_; }
  QWidget *dayCell(int day) const { return cells_.at(day - 1); }
  QWidget *todayMark() const { return shapeToday_; }
  QWidget *previousButton() const { return picPreview_; }
  QWidget *nextButton() const { return picNext_; }
  QWidget *clearButton() const { return picClear_; }
  QWidget *footer() const { return picture2_; }
  // The marked day, 0 when none.
  int markedDay() const { return marked_; }
  // The 150 ms repeat of a held previous or next button.
  const QTimer &repeatTimer() const { return timer2_; }

  // Twips of the pop-up to its pixels.
  static int px(int twips) { return qRound(twips / 15.0); }

  // Handlers of the parts (used by the parts themselves).
  void stepButtonPressed(int direction);
  void stepButtonReleased(bool clicked);
  void stepButtonDoubleClicked(int direction);
  void dayCellPressed(int day);
  void dayCellHovered(int day);
  void dayCellReleased(int day);
  void todayHovered();
  void todayClicked();
  void clearClicked();
  void captionClicked(bool year);
  void backgroundMoved(QMouseEvent *event);

signals:
  // A day cell is pressed (the mark moved, nothing picked yet).
  void dayPressed();
  // A day or today is picked.
  void picked(const QDate &date);
  // The clear button is clicked.
  void cleared();
  // The mouse moves over the pop-up's background.
  void mouseMovedOver(QMouseEvent *event);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  void markCell(int day);
  void showToday();
  static void setOpaque(QLabel *label, bool opaque);
  // A day cell's text colour and its chosen background.
  void showCell(int day, bool chosen);

  QLabel *labYear_ = nullptr;
  QLabel *labMonth_ = nullptr;
  QLabel *labelToday_ = nullptr;
  QWidget *picPreview_ = nullptr;
  QWidget *picNext_ = nullptr;
  QWidget *picClear_ = nullptr;
  QWidget *picture1_ = nullptr;
  QWidget *picture2_ = nullptr;
  QWidget *shapeToday_ = nullptr;
  std::array<QLabel *, 31> cells_{};
  std::array<bool, 31> weekend_{};
  QTimer timer2_;
  bool yearMode_ = false;
  int stepDirection_ = 0;
  bool doubleClicked_ = false;
  int marked_ = 0;
  QDate picked_;
};

} // namespace tq
