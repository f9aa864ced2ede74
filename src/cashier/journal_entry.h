#pragma once

#include "dialogs/import_target.h"
#include "platform/workbook/export_table.h"
#include "platform/workbook/workbook.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace tq {
class PreviewEngine;
class MyPrintSet;
class CurrentPrinter;
namespace db {
class Database;
}
} // namespace tq

namespace tq::cashier {

class ClosedPeriods;

// The import dialog's row and report: the journal writes the rows it hands over.
using ImportRow = dialogs::ImportRow;
using ImportReport = dialogs::ImportReport;

// The journal entry window's rows and commands without a screen: the
// client-side row set of 出纳凭证 rows for one book and account, its grid
// columns from 列属性, in-place editing, adding and removing rows, the
// checked save in one atomic batch, import, export, page set-up and the
// report. The window shows the grid and places the editors.
class JournalEntry {
public:
  // The row set's columns, in grid order.
  enum Field {
    RowId,
    WindowKey,
    AccountCode,
    Period,
    No,
    Date,
    Word,
    WordNo,
    Summary,
    Method,
    MethodNo,
    Debit,
    Credit,
    Remark,
    Maker,
    FieldCount
  };
  static const QStringList &fieldNames();

  enum class Editor { None, Text, DropDown, Date };
  enum class TextKind { Plain, Amount, Whole };

  struct GridColumn {
    QString name;
    double widthTwips = 0;
    int field = -1; // -1 when the name is no column of the row set
  };

  explicit JournalEntry(db::Database &db) : db_(db) {}

  // Set by the opener.
  QString ID;      // empty: new rows; else the one stored row to change
  QString caption; // the book's caption followed by "录入"
  QString MyAcc;   // the account of new rows
  QString userName;

  bool singleRow() const { return !ID.isEmpty(); }
  bool rowGrid() const { return rowGrid_; }
  bool modified() const { return modified_; }

  // Loads the rows the ID and caption name (any unsaved change is dropped).
  void load();

  // The grid: columns in order, data rows counted from 0.
  const QList<GridColumn> &gridColumns() const { return columns_; }
  int rowCount() const { return int(rows_.size()); }
  QVariant value(int row, int field) const { return rows_.at(row).values.at(field); }
  // A cell's text as the grid shows it (dates yyyy-mm-dd, amounts #,##0.00
  // with 0 empty).
  QString cellText(int row, int gridColumn) const;
  // Horizontal alignment code of a column: 0 left, 1 right, 2 centred.
  int alignment(int gridColumn) const;

  // In-place editing, by the header text of the current column.
  static Editor editorFor(const QString &column);
  static TextKind textKindFor(const QString &column);
  QString editorValue(int row, int gridColumn) const;
  QStringList dropDownItems(const QString &column) const;
  // The date editor changed: a date goes into the cell and the row; any
  // other text leaves both as they were.
  void dateEdited(int row, int gridColumn, const QString &value);
  void itemChosen(int row, int gridColumn, const QString &text);
  // The text editor's text into the row (the empty text as NULL). Returns
  // false when the row now holds two amounts (the warning has been shown).
  bool finishTextEdit(int row, int gridColumn, const QString &text);

  // Commands.
  void addRow();
  // Removes grid rows from..to (data rows counted from 1, either order).
  // Nothing is removed, and false returned after the message, when a stored
  // row among them lies in a closed period.
  bool removeRows(int downRow, int upRow);
  // Asks first; true when the changes were discarded.
  bool cancel();
  // Checks every row and fills 会计期间; writes nothing.
  bool Save();
  // "保存": Save, then the batch. True when stored.
  bool saveCommand();
  // Closing: true when the window may close.
  bool close();
  // Widths written back to 列属性 for every grid column after one changed.
  void setColumnWidth(int gridColumn, double twips);

  // Import: the target list and the seam the import dialog writes through.
  QStringList importTargets() const;
  ImportReport importRows(bool overwrite, const QList<ImportRow> &rows);
  // The end of an import: the row grid again; the modified flag and the
  // words of what came in when rows were taken.
  void importFinished(bool resultDlg, int taken, int refused);
  // Builds the rows of a sheet by a mapping of target -> sheet column (from 0)
  // over the sheet rows first..last (from 0).
  static QList<ImportRow> rowsFromSheet(const workbook::Sheet &sheet, const QMap<QString, int> &mapping,
                                        int first, int last);

  workbook::ExportTable exportSheet() const;
  bool exportToExcel();

  bool pageSetup(MyPrintSet &dialog);
  // Lays the grid out as a report in the engine; false (with the message)
  // when there is nothing to print.
  bool drawGrid(PreviewEngine &engine, CurrentPrinter &printer);

private:
  struct Row {
    QVariantList values;
    QVariantList original;
    bool stored = false;
  };
  QList<int> outputColumns() const;
  void buildColumns();
  Row newRow() const;
  bool setField(int row, int field, const QVariant &value);
  bool saveBatch();
  // Why the row may not be written (a date in a closed period); empty when
  // it may. Rows that the save leaves as they are need no leave.
  QString closedRefusal(const ClosedPeriods &closed, const Row &row) const;
  QVariant fromText(int field, const QString &text, bool *ok) const;
  QDate openingItemsDate() const;

  db::Database &db_;
  std::vector<Row> rows_;
  std::vector<Row> removed_; // stored rows removed, deleted by the next save
  QList<GridColumn> columns_;
  bool rowGrid_ = false;
  bool modified_ = false;
};

} // namespace tq::cashier

#include <QMetaType>

namespace tq::cashier {

// Handed to the import dialog: it writes the sheet's rows through this.
using JournalImportSink = dialogs::ImportSink;

// Handed by the account book that opens the entry window: run when the
// window has closed, so that the book reads its rows again.
struct JournalClosedHook {
  std::function<void()> run;
};

} // namespace tq::cashier

Q_DECLARE_METATYPE(tq::cashier::JournalClosedHook)
