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
// records that carry sheets and numbers, each checked against its own
// length; every other record is left out. Formula cells become the values
// they last showed; a sheet's numbers are packed one after the other.
//
// Texts are read here, not by freexl, and given beside the stream: freexl
// shifts Excel 5/95 texts in code pages that combine accents (1255, 1258),
// refuses some code pages and empty shared strings, and misreads a shared
// string that runs over three records. Cells that show a text freexl
// would not give (a Boolean, an error value, a number under an elapsed-time
// format) come the same way, as the sheet shows them.
//
// Dates are told apart here, not by freexl: every cell format is rebuilt
// on the General number format, and the cells whose own format shows a
// date or a time are listed, so the reader turns their serials into dates
// with the workbook's date base (freexl misplaces late dates and does not
// know the Chinese built-in date formats).
class WorkbookStream {
public:
  enum class DateKind { Date, Time, DateTime };
  struct Text {
    quint32 key; // row << 8 | column
    QString text;
  };
  struct Layout {
    DateBase dateBase = DateBase::Base1900;
    // Per sheet: row << 8 | column of each date cell.
    std::vector<QHash<quint32, DateKind>> dateCells;
    // Per sheet, in cell order: the cells that show a text.
    std::vector<std::vector<Text>> texts;
    // Per sheet: row << 8 | column of each number, in the order of the
    // numbers of the rebuilt sheet, which holds them packed in rows of
    // MaxColumns.
    std::vector<std::vector<quint32>> numbers;
    std::vector<QString> sheetNames;
  };

  // The most cells (rows times columns of each sheet's used range, summed
  // over the sheets) a workbook may span; past it the workbook is refused.
  static constexpr qint64 MaxCellArea = 4'000'000;
  // The cells' texts together, in characters: a file within its size can
  // still name one long shared string in millions of cells.
  static constexpr qint64 MaxTextCharacters = qint64(64) << 20;

  static Error rebuild(const QByteArray &stream, QByteArray &clean, Layout &layout);

  // What a number format shows: a date, a time, both, or neither (nullopt).
  static std::optional<DateKind> dateKind(const QString &format);
  // A number as an elapsed-time format ([h]:mm:ss, [mm]:ss, [ss] ...) shows
  // it: whole hours, minutes or seconds however many days they make;
  // nullopt for a format that shows no elapsed time.
  static std::optional<QString> elapsedText(double value, const QString &format);
};

} // namespace tq::workbook
