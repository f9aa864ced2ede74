/*
 * Converts between spreadsheet serials and dates, turns cells into display text, and stores a
 * sheet's cells in rows of varying length. In a sheet, setCell() grows the rows and trim() cuts
 * them back after a cell is cleared, so that no row ends in an empty cell and columns_ stays the
 * length of the longest row.
 */
#include "platform/workbook/workbook.h"

#include <QLocale>

#include <cmath>

namespace tq::workbook {

namespace {

constexpr qint64 MsPerDay = 86400000;

// The day that serial 0 stands for. In the 1900 system serials from 61 on
// count from 1899-12-30 because Excel takes 1900 for a leap year; below 60
// they count from 1899-12-31.
QDate epoch(DateBase base, qint64 day) {
  if (base == DateBase::Base1904)
    return QDate(1904, 1, 1);
  // Serial 59 gives 1900-02-28 and serial 61 gives 1900-03-01.
  return day >= 61 ? QDate(1899, 12, 30) : QDate(1899, 12, 31);
}

} // namespace

QDateTime dateTimeFromSerial(double serial, DateBase base) {
  // The upper bound keeps the product below well within qint64; NaN and infinity have no defined
  // rounding.
  if (!std::isfinite(serial) || serial < 0 || serial > 3e6)
    return {};
  // Rounds to milliseconds before splitting day from time, so that a fraction just short of
  // midnight moves to the next day. 1.5 becomes 129,600,000 ms: day 1 and 12:00.
  const qint64 ms = std::llround(serial * double(MsPerDay));
  const qint64 day = ms / MsPerDay;
  if (base == DateBase::Base1900 && day == 60)
    return {}; // 1900-02-29 never was
  const QDate date = epoch(base, day).addDays(day);
  if (!date.isValid() || date.year() > 9999)
    return {};
  // UTC has no daylight-saving gaps, so each time of day exists as given.
  return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms % MsPerDay)), Qt::UTC);
}

double serialFromDateTime(const QDateTime &dateTime, DateBase base) {
  const QDate date = dateTime.date();
  qint64 day = 0;
  if (date.isValid()) {
    // The reverse of epoch(): 1900-03-01 is 61 days on and stays, 1900-02-28 is 60 and becomes 59,
    // so serial 60 never results. Dates before the epoch give negative serials, which
    // dateTimeFromSerial() refuses.
    day = QDate(1899, 12, 30).daysTo(date);
    if (base == DateBase::Base1904)
      day = QDate(1904, 1, 1).daysTo(date);
    else if (day < 61)
      day -= 1;
  }
  const QTime time = dateTime.time();
  const double fraction = time.isValid() ? double(time.msecsSinceStartOfDay()) / double(MsPerDay) : 0.0;
  return double(day) + fraction;
}

Cell Cell::text(const QString &text) {
  Cell c;
  // Empty text makes an empty cell, so the two compare equal and setCell() treats both as
  // clearing.
  if (!text.isEmpty()) {
    c.type_ = Type::Text;
    c.text_ = text;
  }
  return c;
}

Cell Cell::number(double value) {
  Cell c;
  c.type_ = Type::Number;
  c.number_ = value;
  return c;
}

Cell Cell::date(const QDate &date, const QTime &time) {
  Cell c;
  // A date or a time alone is enough; displayText() then shows just the valid part.
  if (date.isValid() || time.isValid()) {
    c.type_ = Type::Date;
    c.date_ = date;
    c.time_ = time;
  }
  return c;
}

QString Cell::displayText() const {
  switch (type_) {
  case Type::Empty:
    return {};
  case Type::Text:
    return text_;
  case Type::Number: {
    if (number_ == 0)
      return QStringLiteral("0"); // also for -0
    // Whole numbers up to 2^53 in full; others to the 15 significant digits
    // a spreadsheet shows (100 * 1.13 shows 113, not 112.99999999999999),
    // with an exponent only where a plain form would be very long.
    if (std::fabs(number_) < 9007199254740992.0 && number_ == std::trunc(number_))
      return QString::number(qint64(number_));
    // Goes through text and back so that the tests below see the rounded value: 0.1 + 0.2 becomes
    // 0.3.
    const double shown = QString::number(number_, 'g', 15).toDouble();
    if (shown == std::trunc(shown) && std::fabs(shown) < 1e15)
      return QString::number(qint64(shown));
    const double magnitude = std::fabs(shown);
    if (magnitude >= 1e-6 && magnitude < 1e15)
      return QString::number(shown, 'f', QLocale::FloatingPointShortest);
    return QString::number(shown, 'g', QLocale::FloatingPointShortest);
  }
  case Type::Date:
    if (!date_.isValid())
      return time_.toString(QStringLiteral("hh:mm:ss"));
    if (!time_.isValid())
      return date_.toString(QStringLiteral("yyyy-MM-dd"));
    return date_.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           time_.toString(QStringLiteral("hh:mm:ss"));
  }
  return {};
}

bool Cell::operator==(const Cell &other) const {
  if (type_ != other.type_)
    return false;
  switch (type_) {
  case Type::Empty:
    return true;
  case Type::Text:
    return text_ == other.text_;
  case Type::Number:
    // Plain floating-point comparison: 0 equals -0, and a NaN cell does not equal even itself.
    return number_ == other.number_;
  case Type::Date:
    return date_ == other.date_ && time_ == other.time_;
  }
  return false;
}

const Cell &Sheet::cell(int row, int column) const {
  // Shared by all sheets, so a reference can be returned for any position. A reference to a stored
  // cell lasts only until the sheet's rows change.
  static const Cell empty;
  if (row < 0 || column < 0 || row >= int(rows_.size()))
    return empty;
  const auto &r = rows_[size_t(row)];
  return column < int(r.size()) ? r[size_t(column)] : empty;
}

void Sheet::setCell(int row, int column, const Cell &cell) {
  if (row < 0 || column < 0 || row >= MaxRows || column >= MaxColumns)
    return;
  // Clearing never grows the storage; a cell beyond it is empty already.
  if (cell.isEmpty()) {
    if (row < int(rows_.size()) && column < int(rows_[size_t(row)].size())) {
      rows_[size_t(row)][size_t(column)] = cell;
      trim(row);
    }
    return;
  }
  if (row >= int(rows_.size()))
    rows_.resize(size_t(row) + 1);
  auto &r = rows_[size_t(row)];
  if (column >= int(r.size()))
    r.resize(size_t(column) + 1);
  r[size_t(column)] = cell;
  columns_ = std::max(columns_, column + 1);
}

void Sheet::trim(int changedRow) {
  auto &row = rows_[size_t(changedRow)];
  // Taken before the row shrinks: only a row that was the widest can lower columns_, so other
  // changes are spared the scan of all rows.
  const bool widest = int(row.size()) == columns_;
  while (!row.empty() && row.back().isEmpty())
    row.pop_back();
  if (widest && int(row.size()) < columns_) {
    columns_ = 0;
    for (const auto &r : rows_)
      columns_ = std::max(columns_, int(r.size()));
  }
  while (!rows_.empty() && rows_.back().empty())
    rows_.pop_back();
}

double Sheet::columnWidth(int column) const {
  return column >= 0 && column < int(widths_.size()) ? widths_[size_t(column)] : 0.0;
}

void Sheet::setColumnWidth(int column, double characters) {
  if (column < 0 || column >= MaxColumns)
    return;
  // Columns skipped over get 0.0, the same answer columnWidth() gives for a column never set.
  if (column >= int(widths_.size()))
    widths_.resize(size_t(column) + 1, 0.0);
  widths_[size_t(column)] = characters;
}

} // namespace tq::workbook
