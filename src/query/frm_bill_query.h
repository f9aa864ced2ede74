#pragma once

#include "data/query_window_state.h"
#include "platform/db/recordset.h"
#include "query/listed_records.h"
#include "query/query_builder.h"
#include "query/query_mode.h"
#include "query/query_parts.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace tq {
class CommandBars;
class CommandDispatcher;
class SheetView;
namespace db {
class Database;
}
namespace vbscript {
class Engine;
}
} // namespace tq

namespace tq::query {

class QueryCommandBars;
class QueryGridModel;

// The query window: one template's stored bills (or a summary or linked
// query) in a grid bound to a client-side record set. It is told its mode
// and template when it is made (its caption only shows them); edits stay in
// the record set until saved.
class FrmBill_Query : public QWidget, public data::QueryWindowState {
  Q_OBJECT

public:
  static QString windowName() { return QStringLiteral("Frm票据打印_票据查询"); }
  // Opens (or brings up) the shared window on a mode and template, showing
  // caption; summary windows are further instances.
  static FrmBill_Query *open(QueryMode mode, const QString &templateName, const QString &caption,
                             QWidget *parent, bool newInstance = false);

  FrmBill_Query(QueryMode mode, const QString &templateName, db::Database &db, QWidget *parent = nullptr);
  // From the system's caption form (mode, " - ", template name).
  FrmBill_Query(const QString &caption, db::Database &db, QWidget *parent = nullptr);
  ~FrmBill_Query() override;

private:
  FrmBill_Query(QueryMode mode, const QString &templateName, const QString &caption, db::Database &db,
                QWidget *parent);

public:
  QueryMode queryMode() const { return mode_; }

  // Public members other windows set.
  QString MySum, MyGroup, MostFiledset, MyFiledSet;
  // Values bound to MySum's placeholders (the filter of the window it came from).
  QVariantList MySumParams;
  // The filter: structured comparisons whose columns are checked against
  // the listed table and whose values are bound.
  void setFilter(const QList<FilterCondition> &conditions);
  int TopShownRow() const { return topShownRow_; }
  bool DataChanged() const { return dataChanged_; }
  QString OrderStr() const { return orderStr_; }
  QString FormulaStr() const { return formulaStr_; }
  QString lastSql() const { return lastSql_.sql; }
  // The statement the last listing ran: lastSql() or one that stood for it.
  QString ranSql() const { return ran_; }
  const QueryParts &queryParts() const { return parts_; }
  // The same narrowed to the records listed, with the stamp they stand
  // under, while they stand as they were read (ListedRecords).
  struct ListedParts {
    QueryParts parts;
    db::ContentStamp stamp;
    // The records as the listing holds them, and the parts that read them
    // there, when it holds them whole.
    std::shared_ptr<db::HeldRows> held;
    std::optional<QueryParts> heldParts;
  };
  std::optional<ListedParts> listedParts() const;
  // A summary over listed records, read in place of MySum while it stands.
  void setListedSum(ListedStatement sum) { listedSum_ = std::move(sum); }
  // Opens a new summary window on the summary dialog's answer; its summary
  // over the listed records stands while `listed` does.
  void openSummaryWindow(const QVariantMap &answer, const std::optional<ListedParts> &listed);
  QVariantList lastParams() const { return lastSql_.params; }
  QString lastError() const { return error_; }

  // QueryWindowState
  QString templateName() const override;
  QString mode() const override { return modeText(mode_); }
  QString tableName() const override;
  // The key its list's page set-up is kept under: mode, " - ", template.
  QString windowKey() const;
  int recordCount() const override;
  int myRow() const override { return myRow_; }
  void setMyRow(int row) override;
  QStringList columnHeaders() const override;
  QVariant currentValue(const QString &field) const override;
  qint64 currentRecordId() const override;
  void addTable() override;
  void setRowMode() override;
  bool hasUnsavedEdits() const override { return hasPendingEdits(); }

  // Parts a test or a neighbour looks at.
  SheetView *grid() const { return grid_; }
  QueryGridModel *gridModel() const { return model_; }
  QTreeWidget *tree() const { return tree_; } // nullptr where the mode lists no record table
  QueryCommandBars *commandBars() const { return bars_.get(); }
  db::Recordset &recordset() { return rs_; }
  qint64 statusColor(int entry) const { return statusColor_[entry]; }

  // Runs a command by its caption, as a click on a menu item or button does.
  bool execute(const QString &caption);
  // A click on a grid cell (row 0: the header); runs the status display.
  void clickCell(int row, int column);
  // Chooses the tree node at a position (0 the root, 1.. the values).
  void chooseTreeNode(int position);
  // The status display of bill management: row colours and the status
  // commands the active bill allows.
  void ShowBillStatus();
  // Writes the pending edits; true when all reached the account set. Rows
  // another user changed since they were read are not overwritten: the save
  // fails and every pending change stays for the user to decide.
  bool SaveBatch();
  // A failed save told to the user. When the template's columns changed
  // since the rows were read (the designer renamed or removed one), or
  // another user changed a row being edited, the user may read the rows
  // again keeping the other pending edits.
  void saveFailed();
  // Reads the rows again, then puts back the pending edits, additions and
  // deletions of columns that still exist, except edits of cells another
  // user changed meanwhile; true when the reading worked.
  bool reloadKeepingEdits();
  // Whether edits wait to be saved (in the record set or marked changed).
  bool hasPendingEdits() const;
  // The query again on an activation of the window, unless edits wait.
  void refreshOnActivation();

  // Runs the template formula over a grid row (from 1) and writes the
  // results into that row's record.
  void RunTemplateFormula(int row);
  void SetRowHeight();
  void DeleteSelectedRows();
  void AddBlankRow();
  void SetFrozenCols();
  // The window's rights check with its mapping of right names; true when
  // refused (the warning has been shown).
  bool CheckLimit(const QString &right) const;
  static QString rightColumn(const QString &right);
  static QString rightShown(const QString &right);
  void ExportToExcel();
  // Lists the grid as a report: printed at once, or previewed first.
  void DrawGrid(bool NowPrint);
  // 查找 with the dialog's answer: marks matching visible cells red.
  int findCells(const QString &text, bool exact);
  static bool cellMatches(const QString &cell, const QString &text, bool exact);
  // 替换: with wholeColumn set, that column takes the replacement in every
  // row. Returns the number of values written.
  int replaceCells(const QString &find, bool exact, const QString &replacement, const QString &wholeColumn);
  void ImportData();
  // A double-click on a data cell (row and column from 1): opens the row's
  // bill, or in batch printing takes a picture and edits the row.
  void doubleClickCell(int row, int column);
  // The mouse over the grid's data area at a height in pixels: the row
  // under it takes the hover colour. Returns that row (from 1), 0 for none.
  int hoverAt(int y);
  static QColor hoverColor() { return QColor(193, 225, 248); }
  // Keeps a column width the user set with the template (or the
  // bill-management columns).
  void storeColumnWidth(int column);
  // 粘贴行 onto the rows from `target` (from 1).
  void pasteRows(int target);
  // The grid's selection blocks as row spans (shown rows from 0), in the
  // order the grid reports them; blocks over the same rows count once.
  QList<std::pair<int, int>> rowBlocks() const;
  // The summary's record choice: " WHERE (ID=12 OR ID=15)", or " AND (...)"
  // after a query that has a condition; empty without keys.
  static QString itemSel(const QList<qint64> &keys, bool queryHasWhere);
  // The save-first question of the commands that reload: false when the
  // save the user asked for failed (the command stops then).
  bool askSaveFirst(const QString &caption);

protected:
  void closeEvent(QCloseEvent *event) override;
  bool event(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // The fields of the columns the grid shows, in their order.
  QStringList shownFields() const;
  void registerCommands();
  void prepareQuery();
  void fillClassTree(const QString &column);
  // Lists what `sql` reads; `run`, when given, is read in its place (the
  // same records found another way).
  void bind(const SqlText &sql, const SqlText *run = nullptr);
  // The grid's model, made with the first listing and kept for the next.
  void makeModel();
  void initGridColumns();
  void statusCommand(const QString &caption);
  void gridDialog(const QString &caption);
  void summaryCommand();
  void continuousPrint();
  void pageSetup();
  void registerNumbers();
  void transferRecords(bool toBatch);
  QList<int> columnTypes() const;
  void searchDialog(bool replace);
  std::optional<QVariant> typedValue(int field, const QString &text) const;
  QStringList statusTexts(int row) const;

  db::Database &db_;
  QueryMode mode_;
  QString template_;
  db::Recordset rs_;
  CommandBars *commandBars_ = nullptr; // a child: its actions outlive the toolbar's hiding
  std::unique_ptr<QueryCommandBars> bars_;
  std::unique_ptr<CommandDispatcher> commands_;
  QToolBar *toolbar_ = nullptr;
  QTreeWidget *tree_ = nullptr;
  SheetView *grid_ = nullptr;
  QueryGridModel *model_ = nullptr;

  QList<FilterCondition> filter_;
  QueryParts parts_; // what the grid lists, as parts
  SqlText treeFilter_;
  QString treeFilterColumn_; // the classification column treeFilter_ was chosen on
  SqlText lastSql_;
  ListedRecords listed_;
  ListedStatement listedSum_;
  QString ran_;
  QString orderStr_;
  QString formulaStr_;
  QString error_;
  int myRow_ = 0;
  int topShownRow_ = 1;
  int addressedRow_ = -1;
  bool dataChanged_ = false;
  bool inFormula_ = false;
  bool layingOut_ = false;
  bool listing_ = false;    // addTable runs (a long one lets events through)
  bool opening_ = false;    // open() shows it; its opener lists it
  bool placingRow_ = false; // the bill form moves MyRow: its row mode stays
  int hoverRow_ = 0;
  qint64 statusColor_[7] = {0, 0, 0, 0, 0, 0, 0};
  QList<QVariantList> copiedRows_; // values by grid column, taken at copy time
  std::unique_ptr<vbscript::Engine> script_;
};

} // namespace tq::query
