#pragma once

#include "dialogs/import_target.h"
#include "platform/db/column_type.h"
#include "platform/workbook/workbook.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tq::db {
class Database;
class Recordset;
} // namespace tq::db

namespace tq::dialogs {

// The import wizard without a screen: the workbook view with its header
// rows, the mapping of the caller's columns to sheet columns, the row range
// and the three imports (append, overwrite, new data table).
class ImportLogic {
public:
  static QString columnLetters(int column); // 1 -> "A", 27 -> "AA"
  static QString noSource() { return QStringLiteral("<无>"); }

  // Set by the caller.
  QString ActForm;
  QStringList targets;                // one mapping row per caller column
  db::Recordset *recordset = nullptr; // "资料表", "票据查询"
  std::function<ImportReport(bool, const QList<ImportRow> &)> journalImport; // "数据录入"

  // Results. ResultDlg: a run has taken rows into the caller's rows.
  bool ResultDlg = false;
  QString CreatNew;
  QStringList report;
  int taken = 0;   // rows taken, over every run
  int refused = 0; // rows refused, over every run

  QStringList sources; // the mapping's second column, as long as targets

  // Loads the workbook; false with "打开文件失败！" shown when it cannot
  // be read. The view then keeps what it held.
  bool OpenWorkbook(const QString &path);
  bool hasWorkbook() const { return !sheets_.empty(); }
  int sheetCount() const { return int(sheets_.size()); }
  QString sheetName(int sheet) const;
  int displayedSheet() const { return sheet_; }
  void setDisplayedSheet(int sheet);

  // The displayed sheet: headers (row 0) and rows from 1, columns from 1.
  QStringList headers() const;
  int rowCount() const;
  int columnCount() const { return int(headers().size()); }
  QString text(int row, int column) const;
  const workbook::Cell &cell(int row, int column) const;

  bool headerOption() const { return headerOn_; }
  void setHeaderOption(bool on);
  // After a load: the header option goes on when a cell of the first row
  // equals a target.
  void detectHeader();
  QStringList sourceChoices() const; // "<无>" and the headers
  void MatchColumns();

  // The row range as typed; reset to 1 and the last used row.
  QString firstRow = QStringLiteral("1");
  QString lastRow;
  void resetRange();

  // Leaving the mapping page for append or overwrite: false (message
  // shown) when no mapping row has a source.
  bool checkMapping() const;
  // Append or overwrite; false (message shown) when the range is refused.
  bool runImport(bool overwrite);
  // Makes a data table from the displayed sheet and fills it, all in one
  // transaction; false (message shown unless the name was empty) when refused.
  bool newTableImport(db::Database &db, const QString &name);

private:
  // A sheet as read, shown from firstRow on: its texts are made as they
  // are asked for, not held a second time.
  struct View {
    QStringList headers;
    workbook::Sheet sheet;
    int firstRow = 0;
  };
  int firstSourceColumn() const { return ActForm == QStringLiteral("数据录入") ? 2 : 1; }
  int sourceColumn(int mapping, int row, bool skipEmpty) const;
  // Counts a finished run and closes its report with the counts.
  void finishRun(int runTaken, int runRefused);
  // Whether the cell's text fits a column of the type; a refusal goes to the
  // report. A date is turned into its stored form.
  bool acceptCell(int row, int column, const db::ColumnType &type, QVariant &value);
  QString path_;
  std::vector<View> sheets_;
  int sheet_ = 0;
  bool headerOn_ = false;
};

} // namespace tq::dialogs
