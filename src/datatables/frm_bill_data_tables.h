#pragma once

#include "datatables/data_table_cell_search.h"
#include "datatables/data_table_records.h"
#include "platform/controls/command_bars.h"

#include <QDialog>
#include <QMap>
#include <QSet>
#include <QString>

#include <memory>

class QTabBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tq {

class SheetView;
class MarkedCells;

namespace db {
class Database;
class RecordsetModel;
} // namespace db

// 资料表: the user data tables, one tab each, the selected one in a grid,
// with a classification tree beside it when the table has a classifying
// column. Opened for editing, or for picking a row (RowNoEdit): then a
// double-click on a row answers its ID in ResultDlg and closes the window.
class FrmBill_DataTables : public QDialog {
  Q_OBJECT

public:
  explicit FrmBill_DataTables(db::Database &db, QWidget *parent = nullptr);
  ~FrmBill_DataTables() override;

  // The openers' protocol, set before Load().
  QString SelTab;
  bool RowNoEdit = false;
  // The picked row's ID; 0 when nothing was picked. Wide, since a table's
  // IDs run past what 16 bits hold.
  qint64 ResultDlg = 0;

  // The window's load: clears the answer, patches the catalogue, builds the
  // command bars; the tabs follow once the window is shown.
  void Load();
  // Tests the user's right "资料表_" + L; true when it is refused (warned).
  bool CheckLimit(const QString &L);

  void LoadTableTabs();
  void LoadTableData();
  void InitGridColumns(const QString &table);
  void FillClassTree(const QString &column);
  void SetRowHeight();
  // Writes the grid's pending changes; a failure is reported and false.
  bool SaveBatch();
  void AddRow();
  void RemoveRows();
  void ImportData();
  // Writes the shown columns to an Excel 97-2003 workbook the user names.
  void ExportToExcel();
  // Prints (NowPrint) or previews the grid through the report preview.
  void DrawGrid(bool NowPrint);

  // The structural commands: each asks, checks and then changes the account
  // set in one transaction; the window follows only when it succeeded.
  void NewTable();
  void RenameTable();
  void CopyTable();
  void DeleteTable();
  void NewColumn();
  void RenameColumn();
  void DeleteColumn();

  // 查找 and 替换 with the dialog's answer; 复制行 and 粘贴行.
  void FindCells(const QString &findText, bool exact);
  void ReplaceCells(const datatables::ReplaceOptions &options);
  void CopyRows();
  void PasteRows();
  // The texts of the last 复制行, taken when copied: field name -> text.
  const QList<QMap<QString, QString>> &copiedRows() const { return copied_; }
  QString CopyFirstRow;
  QString CopyLastRow;
  // The red marks of find and replace: by record and field.
  bool isMarked(int record, int field) const;
  // Runs a command by its caption, as the menus and the toolbar do.
  void execute(const QString &caption);

  // The grid's reactions, callable as the grid raises them.
  void onCellChanged(int row, int column);
  void onDoubleClick(int row, int column);
  void onColumnWidthChanged(int column);
  void onHeaderClicked(int column);
  void onMouseMoveTwips(int yTwips);
  // Another tab clicked: refused (with its message) while picking.
  bool mayClickTab(int index);
  void onTabChanged(int index);

  bool DataModified = false;
  int FirstVisibleRow = 1;
  QString currentTable() const;
  datatables::DataTableRecords &records() { return records_; }
  SheetView *grid() const { return grid_; }
  QTabBar *tabs() const { return tabs_; }
  QTreeWidget *tree() const { return tree_; }
  QToolBar *toolBar() const { return toolBar_; }
  CommandBars *commandBars() const { return bars_; }
  bool editMode() const;
  void setEditMode(bool on);
  bool rowEditing() const { return rowEditing_; }
  int hoverRow() const { return hoverRow_; }
  const QSet<int> &markedColumns() const { return marks_; }
  int rowHeightTwips() const { return rowHeightTwips_; }

private slots:
  void markModified();

protected:
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void reject() override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void startEditingNewRow();
  void BuildCommandBars();
  void placeControls();
  void setRowEditing(bool on);
  void setClassButton(bool pressedAndEnabled);
  bool askSaveFirst(const QString &prefix);
  void commitEdit();
  bool mayClose();
  void rebindGrid();
  void onTreeClicked(QTreeWidgetItem *item);
  bool needTable();
  QStringList shownHeaders() const;
  QList<int> shownFields() const;
  QList<int> shownRecords() const;
  void clearMarks();
  // Draws the column marks anew after marks_ changed.
  void repaintColumnMarks();
  void selectTab(int index);
  void reloadAfterStructure();
  void runReorder();
  void pageSetup();
  void protectTable();
  void openSearchDialog(bool replace);
  void openSortOrFilter(const QString &caption);
  int selectionTop() const;
  QStringList columnTexts(int column) const;

  db::Database &db_;
  datatables::DataTableRecords records_;
  CommandBars *bars_ = nullptr;
  CommandDispatcher dispatcher_;
  QToolBar *toolBar_ = nullptr;
  QWidget *band_ = nullptr;
  QWidget *tabControl_ = nullptr;
  QTabBar *tabs_ = nullptr;
  QWidget *page_ = nullptr;
  SheetView *grid_ = nullptr;
  QTreeWidget *tree_ = nullptr;
  db::RecordsetModel *model_ = nullptr;
  MarkedCells *marked_ = nullptr;
  QList<QMap<QString, QString>> copied_;
  bool treeShown_ = false;
  bool rowEditing_ = false;
  bool laying_ = false;
  bool tabsBuilt_ = false;
  bool switching_ = false;
  int hoverRow_ = 0;
  int rowHeightTwips_ = 300;
  QSet<int> marks_;
  QString classFilterColumn_;
  std::optional<QString> classFilterValue_;
};

} // namespace tq
