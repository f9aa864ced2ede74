#pragma once

#include "platform/workbook/workbook.h"
#include "platform/workbook/workbook_stream.h"

namespace tq::workbook {

// Reads Excel 97-2003 workbooks (BIFF5 and BIFF8 in an OLE2 compound file,
// and the older BIFF versions freexl takes) into typed cells. A damaged,
// cut-short or foreign file gives an error, never a partial workbook.
class WorkbookReader {
public:
  struct Result {
    Workbook workbook;
    Error error;
    bool ok() const { return !error; }
  };

  // Only the workbook's own stream of a file is held while it is read,
  // beside the cells it gives, so a file past this is refused before any
  // of it is read, as one of too many cells or texts is.
  static constexpr qint64 MaxFileSize = qint64(256) << 20;
  // The cells' texts together, in characters: a file within its size can
  // still name one long shared string in millions of cells.
  static constexpr qint64 MaxTextCharacters = WorkbookStream::MaxTextCharacters;

  static Result read(const QString &path);
};

} // namespace tq::workbook
