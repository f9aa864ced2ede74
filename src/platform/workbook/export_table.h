#pragma once

#include "platform/workbook/workbook.h"

#include <QString>

#include <vector>

namespace tq::workbook {

// A window's grid on its way out to a workbook: header rows, then data rows
// with no limit on their number. A sheet of the format holds 65,536 rows,
// so a table longer than that is laid out on further sheets of the same
// workbook, each starting with the same header rows; nothing is dropped.
// Rows and columns count from 0, the header rows first.
class ExportTable {
public:
  // The first `rows` rows are the header, repeated on every sheet; centred,
  // the writer centres them as the account books show their headers.
  void setHeaderRows(int rows, bool centred = false) {
    headerRows_ = rows < 0 ? 0 : rows;
    centred_ = centred;
  }
  int headerRows() const { return headerRows_; }

  // Negative positions are ignored; there is no upper limit.
  void setText(int row, int column, const QString &text);
  QString text(int row, int column) const;
  int rowCount() const { return int(rows_.size()); }
  int columnCount() const { return columns_; }

  void setColumnWidth(int column, double characters);
  double columnWidth(int column) const;
  // A merged block of the header rows; it is repeated with them.
  void addMergedRange(const MergedRange &range) { merges_.push_back(range); }

  // The data rows one sheet holds under the header rows.
  int rowsPerSheet() const { return MaxRows - headerRows_; }
  // The sheets the table needs (at least one).
  int sheetCount() const;

  // Lays the table out as a workbook. A table wider than a sheet (256
  // columns) is refused with InvalidContent and a message naming the limit,
  // so that no caller writes a part of it.
  Error toWorkbook(Workbook &book) const;

private:
  int headerRows_ = 0;
  bool centred_ = false;
  int columns_ = 0;
  std::vector<std::vector<QString>> rows_;
  std::vector<double> widths_;
  std::vector<MergedRange> merges_;
};

} // namespace tq::workbook
