#pragma once

// Excel 97-2003 workbooks in memory: what the reader gives and the writer
// takes. A sheet is a grid of typed cells addressed from 0; the spreadsheet
// grids of the windows count rows and columns from 1 and add the 1 themselves.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <vector>

namespace tq::workbook {

// The limits of the Excel 97-2003 format (BIFF8).
inline constexpr int MaxRows = 65536;
inline constexpr int MaxColumns = 256;
inline constexpr int MaxTextLength = 32767;
inline constexpr int MaxSheetNameLength = 31;

// Where a workbook counts its date serials from: 1900 (serial 1 is
// 1900-01-01, with Excel's phantom 1900-02-29) or 1904 (serial 0 is
// 1904-01-01, older Macintosh workbooks).
enum class DateBase { Base1900, Base1904 };

// Excel date serial <-> wall-clock date and time (no time zone). Serials
// outside the years 1 to 9999 give an invalid QDateTime.
QDateTime dateTimeFromSerial(double serial, DateBase base);
double serialFromDateTime(const QDateTime &dateTime, DateBase base);

class Cell {
public:
  enum class Type { Empty, Text, Number, Date };

  Cell() = default;
  static Cell text(const QString &text);
  static Cell number(double value);
  // A date, a date with a time of day, or a time of day alone (date null).
  static Cell date(const QDate &date, const QTime &time = QTime());

  Type type() const { return type_; }
  bool isEmpty() const { return type_ == Type::Empty; }
  QString textValue() const { return text_; }
  double numberValue() const { return number_; }
  QDate dateValue() const { return date_; }
  QTime timeValue() const { return time_; }
  bool hasDate() const { return date_.isValid(); }
  bool hasTime() const { return time_.isValid(); }

  // The cell as the spreadsheet grid shows it, which is what the import
  // copies into fields: numbers to the 15 significant digits a spreadsheet
  // shows, without grouping ("12.5", "3", "-0.25", "113" for
  // 112.99999999999999), dates "yyyy-MM-dd", dates with a time
  // "yyyy-MM-dd hh:mm:ss", times "hh:mm:ss", empty cells "".
  QString displayText() const;

  bool operator==(const Cell &other) const;

private:
  Type type_ = Type::Empty;
  QString text_;
  double number_ = 0;
  QDate date_;
  QTime time_;
};

// One merged block: the top-left cell shows across rowSpan x columnSpan.
struct MergedRange {
  int row = 0;
  int column = 0;
  int rowSpan = 1;
  int columnSpan = 1;
  bool operator==(const MergedRange &) const = default;
};

class Sheet {
public:
  explicit Sheet(const QString &name = QString()) : name_(name) {}

  QString name() const { return name_; }
  void setName(const QString &name) { name_ = name; }

  // The used range: up to the last row and the last column holding a cell
  // that is not empty.
  int rowCount() const { return int(rows_.size()); }
  int columnCount() const { return columns_; }

  // Cells outside the used range are empty.
  const Cell &cell(int row, int column) const;
  QString text(int row, int column) const { return cell(row, column).displayText(); }
  // Negative positions or positions beyond the format's limits are ignored.
  void setCell(int row, int column, const Cell &cell);
  void setText(int row, int column, const QString &text) { setCell(row, column, Cell::text(text)); }
  void setNumber(int row, int column, double value) { setCell(row, column, Cell::number(value)); }

  // Width in the spreadsheet's unit, characters of the default font; 0 or
  // less leaves the column at the default width.
  double columnWidth(int column) const;
  void setColumnWidth(int column, double characters);
  const std::vector<double> &columnWidths() const { return widths_; }

  const std::vector<MergedRange> &mergedRanges() const { return merges_; }
  void addMergedRange(const MergedRange &range) { merges_.push_back(range); }

  // The first headerRows rows hold column titles; the writer centres them
  // horizontally and vertically, as the account books show their headers.
  int headerRows() const { return headerRows_; }
  void setHeaderRows(int rows) { headerRows_ = rows; }

  // Rows, each as long as its last cell that is not empty.
  const std::vector<std::vector<Cell>> &rows() const { return rows_; }

private:
  void trim(int changedRow);

  QString name_;
  std::vector<std::vector<Cell>> rows_;
  std::vector<double> widths_;
  std::vector<MergedRange> merges_;
  int headerRows_ = 0;
  int columns_ = 0;
};

struct Workbook {
  std::vector<Sheet> sheets;
  DateBase dateBase = DateBase::Base1900;
};

// Why a workbook could not be read or written. message is a sentence for
// the log or a report; the windows show their own texts.
struct Error {
  enum class Code {
    None,
    FileNotFound,
    NotAWorkbook, // not an OLE2 compound file, or one without a workbook stream
    Damaged,      // the container or the records are broken or cut short
    Encrypted,    // protected with a password
    Unsupported,  // a format the reader does not take
    OutOfMemory,
    TooLarge,       // spans more cells than are read
    InvalidContent, // the writer was given something the format cannot hold
    WriteFailed,    // the file could not be written or put into place
  };
  Code code = Code::None;
  QString message;
  explicit operator bool() const { return code != Code::None; }
};

} // namespace tq::workbook
