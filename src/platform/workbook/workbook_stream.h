#pragma once

#include "platform/workbook/workbook.h"

#include <QByteArray>
#include <QHash>

#include <optional>

#include <vector>

namespace tq::workbook {

// The BIFF5/BIFF8 record stream of a workbook, checked and rebuilt before
// freexl reads it. freexl trusts the lengths inside records and reads past
// them on damaged files, so it only ever sees a stream made here: the
// records that carry sheets, cell values, shared strings, number formats
// and the date base, each checked against its own length; every other
// record is left out. Formula cells become the values they last showed,
// sheet dimensions are counted from the cells.
//
// Dates are told apart here, not by freexl: every cell format is rebuilt
// on the General number format, and the cells whose own format shows a
// date or a time are listed, so the reader turns their serials into dates
// with the workbook's date base (freexl misplaces late dates and does not
// know the Chinese built-in date formats).
class WorkbookStream {
public:
  enum class DateKind { Date, Time, DateTime };
  struct Layout {
    DateBase dateBase = DateBase::Base1900;
    // Per sheet: row << 8 | column of each date cell.
    std::vector<QHash<quint32, DateKind>> dateCells;
  };

  // The most cells (rows times columns of each sheet's used range, summed
  // over the sheets) a workbook may span; past it the workbook is refused.
  static constexpr qint64 MaxCellArea = 4'000'000;

  static Error rebuild(const QByteArray &stream, QByteArray &clean, Layout &layout);

  // What a number format shows: a date, a time, both, or neither (nullopt).
  static std::optional<DateKind> dateKind(const QString &format);
};

} // namespace tq::workbook
