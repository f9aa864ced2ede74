#pragma once

#include "platform/workbook/workbook.h"

#include <QByteArray>

namespace tq::workbook {

// The BIFF5/BIFF8 record stream of a workbook, checked and rebuilt before
// freexl reads it. freexl trusts the lengths inside records and reads past
// them on damaged files, so it only ever sees a stream made here: the
// records that carry sheets, cell values, shared strings, number formats
// and the date base, each checked against its own length; every other
// record is left out. Formula cells become the values they last showed,
// sheet dimensions are counted from the cells.
class WorkbookStream {
public:
  static Error rebuild(const QByteArray &stream, QByteArray &clean);
};

} // namespace tq::workbook
