#pragma once

#include "platform/workbook/workbook.h"

#include <QByteArray>

namespace tq::workbook {

// Writes Excel 97-2003 workbooks: BIFF8 records in the "Workbook" stream of
// an OLE2 compound file. Text, number and date cells, column widths, merged
// blocks and centred header rows; text is stored as UTF-16 where it needs
// more than Latin-1. Sheets without a name are called "Sheet1", "Sheet2", …
// by their position; a workbook without sheets gets one empty sheet.
class WorkbookWriter {
public:
  // Writes to a temporary file beside path and renames it into place, so a
  // failed write leaves an existing file as it was.
  static Error write(const Workbook &book, const QString &path);

  // The whole compound file, for writing elsewhere.
  static Error encode(const Workbook &book, QByteArray &file);
};

} // namespace tq::workbook
