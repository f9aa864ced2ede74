#pragma once

#include "platform/workbook/export_table.h"
#include "platform/workbook/workbook.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tq {
class PreviewEngine;
class MyPrintSet;
class CurrentPrinter;
namespace db {
class Database;
}
} // namespace tq

namespace tq::cashier {

// The public values of the account-book window: written by the filter
// dialogs (and the opening-items commands), read by the loading.
struct BookParams {
  QString MyAcc;
  QString AccName;
  QString MyAcc2;
  QString BeginDate;
  QString EndDate;
  QString c1;
  QString C2;
  QString C3;
  QString C4;
};

// The day a filter's date or month text names: "yyyy-MM-dd" with or
// without a time, "yyyy/M/d", "yyyy年MM月" (its first day) or
// "yyyy年M月d日". Invalid for anything else. Every date reaches a query
// through this, as an ISO text.
QDate bookDate(const QString &text);

// "借" above 0, "贷" below 0, "平" at 0 (amounts to the cent).
QString directionOf(double balance);

// One cashier book or report loaded for the window: its columns from
// 列属性, its rows as the texts the grid shows, the merged header cells,
// the summary rows' colours, the red column and the commands it offers;
// printing and export go from here, never from the grid.
class AccountBooks {
public:
  // A grid column: number 1 is the hidden ID, 2 on the 列属性 rows.
  struct Column {
    QString name;
    double widthTwips = 0;
    bool shown = true;
    QString type; // 数据类型
  };
  // Header cells merged over `count` columns from grid column `first`.
  struct HeaderSpan {
    int first = 0;
    int count = 2;
    QString caption;
  };

  explicit AccountBooks(db::Database &db) : db_(db) {}

  QString caption;
  BookParams params;
  QString category = QStringLiteral("现金"); // the account list's category box

  static const QStringList &bookCaptions();
  bool isBook() const { return bookCaptions().contains(caption); }

  // Reads the book the caption names afresh; a caption that names no book
  // leaves it empty. False when a statement failed.
  bool AddTable();

  // Grid columns counted from 1 (1 is ID).
  int columnCount() const { return int(columns_.size()); }
  const Column &column(int gridColumn) const { return columns_.at(gridColumn - 1); }
  int columnOf(const QString &name) const;
  int rowCount() const { return int(rows_.size()); }
  // Rows counted from 0; gridColumn from 1.
  QString text(int row, int gridColumn) const;
  qint64 rowId(int row) const;
  // Horizontal alignment of a column: 0 left, 1 right, 2 centred.
  int alignment(int gridColumn) const;
  // Whether the grid shows the column (layout plus the category's own).
  bool columnShown(int gridColumn) const;

  int headerRows() const { return headerRows_; }
  // The text of a column's header cell in the upper row (the merged
  // caption on the first column of a span) and in the lower row.
  QString upperHeader(int gridColumn) const;
  QString lowerHeader(int gridColumn) const;
  const QList<HeaderSpan> &spans() const { return spans_; }

  int summaryColumn() const { return summaryColumn_; }
  // The back colour of a row by its summary text; invalid for none.
  QColor rowColor(int row) const;
  static QColor summaryColor(const QString &text);
  int redColumn() const { return redColumn_; }

  // The toolbar buttons and 操作 items shown; whether the 编辑 menu shows
  // 过滤 and 列属性, the 操作 menu and the category box at all.
  QSet<QString> toolbar() const;
  QSet<QString> operations() const;
  bool offersModify() const { return toolbar().contains(QStringLiteral("修改")); }

  // The commands on rows (rows counted from 0). Each asks and tells through
  // the UI service; true when the command changed data.
  // The guard of 修改 and 删除: false (after the message) when the row is
  // an enabled account or an audited (or, in the statement, ticked) row.
  // An enabled account with figures in a closed month may still be changed
  // (not deleted): the editor keeps its figures as they are.
  bool mayChange(int row, bool forDelete);
  // Asks, then deletes the account or the cashier row of the row.
  bool deleteRow(int row);
  // 启用 and 停用 of the account list; the row's 启用 cell follows.
  bool enableAccount(int row);
  bool disableAccount(int row);
  // 审核, 过账, 反审核, 反过账 of the row; the row's cell follows where the
  // book shows that column.
  bool markRow(int row, const QString &command);
  // The same for every detail row shown, in one transaction.
  bool markAll(const QString &command);
  // The account code of a row of the account list, blanks removed.
  QString accountCode(int row) const;

  // A width the user dragged: stored for the column's 列属性 row.
  bool setColumnWidth(int gridColumn, double twips);

  // The export: the header rows as merged cells over the shown columns,
  // then every row, without colours.
  workbook::ExportTable exportSheet() const;
  bool exportToExcel();
  bool pageSetup(MyPrintSet &dialog);
  // Lays the book out as a report; false (with the message) when it has no
  // rows.
  bool drawGrid(PreviewEngine &engine, CurrentPrinter &printer);

private:
  using Row = QStringList; // one text per grid column, [0] the ID
  bool loadColumns();
  Row newRow() const { return Row(columns_.size()); }
  void set(Row &row, const QString &name, const QString &value) const;
  // An account's movement over a period into the report's columns, named in
  // the order opening balance, debit, credit, closing balance: the two
  // balances with their direction, the amounts and how many rows carry each.
  void setMovement(Row &row, const QStringList &names, double opening, double debit, double credit,
                   int debits, int credits) const;
  QDate startDay();
  bool loadInitialData();
  bool loadOpeningItems();
  bool loadJournal();
  bool loadDailyReport();
  bool loadMonthlyReport();
  bool loadAdjustment();
  bool loadLongOutstanding();

  db::Database &db_;
  QList<Column> columns_;
  QList<Row> rows_;
  QList<HeaderSpan> spans_;
  int headerRows_ = 1;
  int summaryColumn_ = 0;
  int redColumn_ = 0;
  QString loaded_; // the caption of the book in the grid
};

} // namespace tq::cashier
