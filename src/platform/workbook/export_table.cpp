/*
 * Keeps a grid of any length and cuts it into sheets that fit the format. The setters grow the
 * storage on demand, and the getters answer with an empty value for what was never set.
 * toWorkbook() first refuses what cannot fit, then gives each sheet the widths, merges and header
 * rows and its own block of data rows.
 */
#include "platform/workbook/export_table.h"

#include <algorithm>

namespace tq::workbook {

void ExportTable::setText(int row, int column, const QString &text) {
  if (row < 0 || column < 0)
    return;
  if (row >= int(rows_.size()))
    rows_.resize(size_t(row) + 1);
  auto &r = rows_[size_t(row)];
  if (column >= int(r.size()))
    r.resize(size_t(column) + 1);
  r[size_t(column)] = text;
  // Only text that is not empty widens the table, though an empty one still adds its row. Clearing
  // a cell later does not narrow it.
  if (!text.isEmpty())
    columns_ = std::max(columns_, column + 1);
}

QString ExportTable::text(int row, int column) const {
  if (row < 0 || column < 0 || row >= int(rows_.size()))
    return {};
  const auto &r = rows_[size_t(row)];
  return column < int(r.size()) ? r[size_t(column)] : QString();
}

void ExportTable::setColumnWidth(int column, double characters) {
  if (column < 0)
    return;
  if (column >= int(widths_.size()))
    widths_.resize(size_t(column) + 1, 0.0);
  widths_[size_t(column)] = characters;
}

double ExportTable::columnWidth(int column) const {
  return column >= 0 && column < int(widths_.size()) ? widths_[size_t(column)] : 0.0;
}

int ExportTable::sheetCount() const {
  const int body = std::max(0, rowCount() - headerRows_);
  const int per = rowsPerSheet();
  // Rounds up: with one header row a sheet holds 65,535 data rows, so 100,000 need two. A header
  // that fills the sheet would divide by zero; toWorkbook() refuses it.
  return per <= 0 ? 1 : std::max(1, (body + per - 1) / per);
}

Error ExportTable::toWorkbook(Workbook &book) const {
  book = Workbook();
  if (columns_ > MaxColumns || int(widths_.size()) > MaxColumns)
    return Error{Error::Code::InvalidContent,
                 QStringLiteral("表格有 %1 列，超过了 Excel 97-2003 工作表 %2 列的上限，未导出。")
                     .arg(std::max(columns_, int(widths_.size())))
                     .arg(MaxColumns)};
  if (rowsPerSheet() <= 0)
    return Error{Error::Code::InvalidContent,
                 QStringLiteral("表头有 %1 行，超过了 Excel 97-2003 工作表 %2 行的上限，未导出。")
                     .arg(headerRows_)
                     .arg(MaxRows)};
  const int body = std::max(0, rowCount() - headerRows_);
  const int per = rowsPerSheet();
  const int sheets = sheetCount();
  book.sheets.reserve(size_t(sheets));
  for (int s = 0; s < sheets; ++s) {
    Sheet sheet;
    if (centred_)
      sheet.setHeaderRows(std::min(headerRows_, rowCount()));
    for (int c = 0; c < int(widths_.size()); ++c)
      sheet.setColumnWidth(c, widths_[size_t(c)]);
    for (const MergedRange &m : merges_)
      sheet.addMergedRange(m);
    // Copies rows from up to, not including, to. The starting row tells header from data: header
    // rows keep their place, data rows start right below them on each sheet.
    const auto put = [&](int from, int to) {
      for (int r = 0; r < to - from; ++r) {
        const auto &row = rows_[size_t(from + r)];
        for (int c = 0; c < int(row.size()); ++c)
          if (!row[size_t(c)].isEmpty())
            sheet.setText(from < headerRows_ ? r : headerRows_ + r, c, row[size_t(c)]);
      }
    };
    put(0, std::min(headerRows_, rowCount()));
    const int first = headerRows_ + s * per;
    put(first, headerRows_ + std::min(body, (s + 1) * per));
    book.sheets.push_back(std::move(sheet));
  }
  return {};
}

} // namespace tq::workbook
