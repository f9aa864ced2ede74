#pragma once

#include "platform/controls/sheet_cell_delegate.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QTableView>
#include <QVariant>

#include <functional>
#include <optional>

namespace tq {

namespace db {
class Recordset;
class RecordsetModel;
} // namespace db

class SheetRowProxy;

// What a cell holds and how it shows it.
enum class SheetCellType {
  Text,   // shown as it is
  Number, // a number within the column's range, right-aligned, fixed decimals
  Date,   // a date, shown as yyyy-MM-dd
  Check,  // a tick box; the value is true or false
};

// The cells of a spreadsheet-style grid: typed cells by column (a cell may
// differ), column headers, colours by column, row or cell. Rows and columns
// count from 0; the header is not a row.
class SheetModel : public QAbstractTableModel {
  Q_OBJECT

public:
  explicit SheetModel(QObject *parent = nullptr);

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

  void setRowCount(int rows);
  void setColumnCount(int columns);
  // Appends an empty row; returns its index.
  int appendRow();
  // Removes every row; columns and their settings stay.
  void clearRows();

  void setHeaderText(int column, const QString &text);
  QString headerText(int column) const;

  // The column's cell type; Number takes a range and the decimals shown.
  void setColumnType(int column, SheetCellType type);
  SheetCellType columnType(int column) const;
  void setNumberRange(int column, double minimum, double maximum, int decimals = 0);
  // A cell of another type than its column's.
  void setCellType(int row, int column, SheetCellType type);
  SheetCellType cellType(int row, int column) const;

  // The stored value (a number is a double, a date a QDate, a tick a bool;
  // an empty cell an invalid QVariant). Setting checks it against the
  // cell's type: a number outside the range, or text that is not a number
  // in a Number cell, is refused (false).
  QVariant value(int row, int column) const;
  bool setValue(int row, int column, const QVariant &value);
  // The text the cell shows.
  QString text(int row, int column) const;

  void setColumnForeColor(int column, const QColor &color);
  void setCellForeColor(int row, int column, const QColor &color);
  void setRowBackColor(int row, const QColor &color);
  QColor foreColor(int row, int column) const;
  QColor backColor(int row, int column) const;
  void setColumnAlignment(int column, Qt::Alignment alignment);
  // Locked columns take no edits (the default: every column is locked).
  void setColumnLocked(int column, bool locked);
  bool isColumnLocked(int column) const;

signals:
  // A cell's value was changed by an edit or by setValue.
  void cellChanged(int row, int column);

private:
  struct Column {
    QString header;
    SheetCellType type = SheetCellType::Text;
    double minimum = -99999999;
    double maximum = 99999999;
    int decimals = 0;
    QColor fore;
    std::optional<Qt::Alignment> alignment;
    bool locked = true;
  };
  struct Cell {
    QVariant value;
    std::optional<SheetCellType> type;
    QColor fore;
  };
  const Column *col(int column) const;
  static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }
  std::optional<QVariant> normalised(SheetCellType type, const Column &c, const QVariant &value) const;

  int rows_ = 0;
  QList<Column> columns_;
  QHash<quint64, Cell> cells_;
  QHash<int, QColor> rowBack_;
};

// A spreadsheet-style grid view over a SheetModel, or over any model such as
// a recordset's: column widths and row heights in twips, hidden and frozen
// columns (frozen ones stay in place while the rest scroll), selection blocks
// or whole rows, an active cell and a double-click that also reports the
// header row. Columns may show their cells as a kind (number with a format,
// date, check glyphs, drop-down list, button, picture). The rows shown can be
// sorted and filtered in memory; rows and the active cell are counted as
// shown, and sourceRow() gives the model's row.
class SheetView : public QTableView {
  Q_OBJECT

public:
  explicit SheetView(QWidget *parent = nullptr);
  ~SheetView() override;

  SheetModel *sheet() const { return sheet_; }

  // Shows another model (nullptr: the view's own sheet again). The view does
  // not own it.
  void setSourceModel(QAbstractItemModel *model);
  QAbstractItemModel *sourceModel() const;
  // Shows a recordset through a model the view keeps until the next call.
  db::RecordsetModel *showRecordset(db::Recordset *recordset);

  // How a column's cells show and take their values.
  void setColumnStyle(int column, const SheetColumnStyle &style);
  const SheetColumnStyle *columnStyle(int column) const;

  // In-memory order and filter of the rows shown; the model is not asked again.
  void sortRows(int column, Qt::SortOrder order = Qt::AscendingOrder);
  void clearRowSort();
  // Rows of the model for which keep returns false are not shown.
  void setRowFilter(std::function<bool(int sourceRow)> keep);
  void clearRowFilter() { setRowFilter(nullptr); }
  int shownRowCount() const;
  int sourceRow(int shownRow) const;
  int shownRow(int sourceRow) const;

  // Whole rows are selected (one or several); the selected rows of the model.
  void setRowSelection(bool multiple = false);
  QList<int> selectedSourceRows() const;

  // The spreadsheet's own units: a column width in characters of the
  // standard font, a row height in points.
  static int charWidthToTwips(double characters);
  static int pointsToTwips(double points);

  void setColumnWidthTwips(int column, int twips);
  // Runs `set`, which sizes, hides or styles many columns, then lays the
  // view out and repaints it once. Each column changed alone would have the
  // view queue its own layout and repaint, which come after the grid is
  // first painted and paint it all a second time.
  void layOutColumns(const std::function<void()> &set);
  int columnWidthTwips(int column) const;
  void setDefaultRowHeightTwips(int twips);
  void setRowHeightTwips(int row, int twips);
  int rowHeightTwips(int row) const;
  void setHeaderHeightTwips(int twips);
  int headerHeightTwips() const;

  // The first `count` columns stay at the left while the others scroll.
  // Columns are hidden with setColumnHidden; set the frozen count after.
  void setFrozenColumns(int count);
  int frozenColumns() const { return frozen_; }

  // Selection blocks (rows and columns, inclusive): each is a rectangle
  // with left = first column, top = first row.
  void addSelectionBlock(int top, int left, int bottom, int right);
  QList<QRect> selectionBlocks() const;
  void clearSelectionBlocks();

  int activeRow() const;
  int activeColumn() const;
  void setActiveCell(int row, int column);

signals:
  // A double-click on a cell, or on a column header with row -1.
  void sheetDoubleClicked(int row, int column);
  // A click on a button cell (the row as shown).
  void buttonClicked(int row, int column);

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void updateGeometries() override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

private:
  void updateFrozenView();
  void updateFrozenGeometry();

  SheetModel *sheet_;
  SheetRowProxy *rows_;
  SheetCellDelegate *cells_;
  db::RecordsetModel *recordsetModel_ = nullptr;
  QTableView *frozenView_ = nullptr;
  int frozen_ = 0;
};

} // namespace tq
