#pragma once

#include "platform/workbook/workbook.h"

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

  static Result read(const QString &path);
};

} // namespace tq::workbook
