#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace tq::datelayout {

// One cell of a segmented date, in pixels of the drawing surface. The value
// cell spans [valueLeft, valueRight), its caption cell [valueRight,
// captionRight). The dotted separators stand at the x positions listed.
struct SegmentCell {
  int width = 0;
  int valueLeft = 0;
  int valueRight = 0;
  int captionRight = 0;
  QList<int> separators;
};

// Lays the cells out from the CtlSplit widths: each value cell is followed
// by a caption cell of labelWidth pixels; a width of 0 or less leaves the
// next cell starting where this caption cell starts.
QList<SegmentCell> segmentCells(const QList<int> &widths, int labelWidth, int style);

// Result of a press on the field: whether it hit a cell, and the part it chose.
struct PartHit {
  bool hit = false;
  QString code; // empty: a hit that leaves the chosen part as it is
};

// Press at pixel p on a segmented style.
PartHit segmentedPartAt(int style, const QList<int> &widths, int labelWidth, int p);
// Press at pixel p on the custom style: charWidths are the pixel widths of
// the formatted text's characters; the character of formatStr at the same
// position decides the part.
PartHit customPartAt(const QString &formatStr, const QList<int> &charWidths, int labelWidth, int p);

// Whether the character at index n of the custom text belongs to the chosen
// part. monthDigits and dayDigits: digits of the value's month and day (1 or 2).
bool customCharSelected(const QString &formatStr, const QString &activePart, int n, int monthDigits,
                        int dayDigits);

// The calendar: one month as a grid of 31 day cells, positions in twips of the pop-up.
struct CalendarCell {
  int day = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool enabled = false; // a day of the month (cells after its last day are greyed)
  bool weekend = false; // Saturday or Sunday: drawn in the weekend colour
  int weekday = 0;      // Sunday 1 to Saturday 7
};
std::array<CalendarCell, 31> calendarCells(int year, int month);

// Sunday 1 to Saturday 7.
int weekday(const QDate &d);
// "星期日" … "星期六" for Sunday 1 to Saturday 7.
QString weekdayName(int weekday);

// The calendar's previous (direction 1) or next (2) step from the month on
// show, a month at a time or, in year mode, a year at a time. The shown
// month stays within January of year 1 and December of 9999; a step that
// would leave them, or direction 0, changes nothing.
struct YearMonth {
  int year = 0;
  int month = 0;
  bool operator==(const YearMonth &) const = default;
};
YearMonth stepCalendar(YearMonth shown, int direction, bool yearMode);

} // namespace tq::datelayout
