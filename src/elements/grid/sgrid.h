#pragma once

#include "elements/element.h"
#include "elements/grid/col_style.h"
#include "elements/grid/grid_layout.h"
#include "elements/grid/grid_tables.h"
#include "elements/text/combo_items.h"

#include <QImage>
#include <QTimer>

class QPlainTextEdit;

namespace tq {

class DropDownWindow;
namespace grid {
class GridEditor;
class GridDropButton;
} // namespace grid

// The grid element (template element kind "表格"): Rows x Cols cells whose
// columns are edit boxes, drop-downs or amount details as the column style
// string ColStyle says. Every redraw lays the grid out from scratch, fills
// the cell and column tables that printing and the editors read, and paints
// the drawing surface.
//
// Index rules of the cell and column members: rows and columns 0 to 500; an
// index outside is refused (nothing is stored, reads give the empty value)
// and a script that gave it gets the subscript error.
class SGrid : public Element {
  Q_OBJECT
  Q_PROPERTY(int ForeColor READ ForeColor WRITE setForeColor)
  Q_PROPERTY(bool Enabled READ Enabled WRITE setElementEnabled)
  Q_PROPERTY(QFont Font READ Font WRITE setElementFont)
  Q_PROPERTY(int BackStyle READ BackStyle WRITE setBackStyle)
  Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
  Q_PROPERTY(QString ColStyle READ ColStyle WRITE setColStyle)
  Q_PROPERTY(int Rows READ Rows WRITE setRows)
  Q_PROPERTY(int Cols READ Cols WRITE setCols)
  Q_PROPERTY(bool Locked READ Locked WRITE setLocked)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE setReadOnly)
  Q_PROPERTY(QImage DropDownPic READ DropDownPic WRITE setDropDownPic)
  Q_PROPERTY(QString BackColor READ BackColorText WRITE setBackColorText)
  Q_PROPERTY(QString GridValue READ GridValue WRITE setGridValue)
  Q_PROPERTY(double PrtChrSpace READ PrtChrSpace WRITE setPrtChrSpace)
  Q_PROPERTY(int DataStyle READ DataStyle WRITE setDataStyle)
  Q_PROPERTY(QString ItemData READ ItemData WRITE setItemData)

public:
  explicit SGrid(QWidget *parent = nullptr);
  ~SGrid() override;

  QString ColStyle() const { return colStyle_; }
  void setColStyle(const QString &v);
  int Rows() const { return rows_; }
  void setRows(int v);
  int Cols() const { return cols_; }
  void setCols(int v);
  QImage DropDownPic() const { return dropDownPic_; }
  void setDropDownPic(const QImage &v);
  QString BackColorText() const { return backColorText_; }
  void setBackColorText(const QString &v);
  // The cell values string. It always reflects the cells: once a value has
  // changed since the string was assigned, reading builds it anew.
  QString GridValue() const;
  void setGridValue(const QString &v);
  // The cells within Rows x Cols that hold a value, as a cell values
  // string: grids that show the same values give the same text, whatever
  // order or omitted cells their strings had.
  QString filledCells() const;
  // Whether the columns' presets fill empty cells as the grid is laid out:
  // on a new bill, not on a stored one, whose empty cells are its own.
  bool fillsPresets() const { return fillsPresets_; }
  void setFillsPresets(bool v) { fillsPresets_ = v; }
  int DataStyle() const { return dataStyle_; }
  void setDataStyle(int v);
  QString ItemData() const { return itemData_; }
  void setItemData(const QString &v);

  // Cell table.
  Q_INVOKABLE QString CellText(int Row, int Col) const;
  Q_INVOKABLE void setCellText(int Row, int Col, const QString &v);
  Q_INVOKABLE QString CellValue(int Row, int Col) const;
  Q_INVOKABLE void setCellValue(int Row, int Col, const QString &v);
  Q_INVOKABLE int CellID(int Row, int Col) const;
  Q_INVOKABLE void setCellID(int Row, int Col, int v);
  Q_INVOKABLE int CellLeft(int Row, int Col) const;
  Q_INVOKABLE void setCellLeft(int Row, int Col, int v);
  Q_INVOKABLE int CellTop(int Row, int Col) const;
  Q_INVOKABLE void setCellTop(int Row, int Col, int v);
  Q_INVOKABLE int CellWidth(int Row, int Col) const;
  Q_INVOKABLE void setCellWidth(int Row, int Col, int v);
  Q_INVOKABLE int CellHeight(int Row, int Col) const;
  Q_INVOKABLE void setCellHeight(int Row, int Col, int v);

  // Column table.
  Q_INVOKABLE QString CellClass(int Col) const;
  Q_INVOKABLE void setCellClass(int Col, const QString &v);
  Q_INVOKABLE double SpaceWidth(int Col) const;
  Q_INVOKABLE void setSpaceWidth(int Col, double v);
  Q_INVOKABLE int min(int Col) const;
  Q_INVOKABLE void setMin(int Col, int v);
  Q_INVOKABLE int max(int Col) const;
  Q_INVOKABLE void setMax(int Col, int v);
  Q_INVOKABLE QString DefaultValue(int Col) const;
  Q_INVOKABLE void setDefaultValue(int Col, const QString &v);
  Q_INVOKABLE int FormatType(int Col) const;
  Q_INVOKABLE void setFormatType(int Col, int v);
  Q_INVOKABLE QString FormatStr(int Col) const;
  Q_INVOKABLE void setFormatStr(int Col, const QString &v);
  Q_INVOKABLE int TextStyle(int Col) const;
  Q_INVOKABLE void setTextStyle(int Col, int v);
  Q_INVOKABLE int AlignV(int Col) const;
  Q_INVOKABLE void setAlignV(int Col, int v);
  Q_INVOKABLE int AlignH(int Col) const;
  Q_INVOKABLE void setAlignH(int Col, int v);

  // The current cell: (0, 0) at creation, (-1, -1) after the focus left.
  int currentRow() const { return currentRow_; }
  int currentCol() const { return currentCol_; }
  void setCurrentCell(int row, int col);

  // The drawing surface as the last redraw left it; null until the first
  // redraw that drew.
  const QImage &surface() const { return surface_; }
  bool surfaceShown() const { return surfaceShown_; }
  // The screen font the grid measures and draws with.
  QFont screenFont() const { return screenFont_; }

  // The drop button of the current drop-down cell, released or pressed
  // (fill-in mode only).
  Q_INVOKABLE void PicUp();
  Q_INVOKABLE void PicDown();
  // The drop-down list of the current cell: items are appended by AddItem,
  // removed by Clear; OpenCombo fills the list from the column's settings
  // and opens it under the cell.
  Q_INVOKABLE QVariant AddItem(const QString &ComboStr, int ID = 0, const QString &ParentStr = QString());
  Q_INVOKABLE QVariant Clear();
  Q_INVOKABLE void OpenCombo();

  // Inner parts and state of the editors, for hosts' tests and pictures.
  QPlainTextEdit *editor() const;
  QWidget *dropButton() const;
  bool dropButtonPressed() const;
  DropDownWindow *listWindow() const { return list_; }
  bool listOpen() const;
  const ComboItemList &listItems() const { return items_; }
  QWidget *listKeyTarget() const { return combo1_; }
  int highlightedRow() const { return highlightRow_; }
  // The digit cell the caret marks in the current amount-detail cell (1 to
  // n), its picture's rectangle in twips and whether it blinks.
  int caretCell() const { return caretCell_; }
  QRect caretRect() const;
  bool caretBlinking() const { return cursorTimer_.isActive(); }
  bool caretShown() const { return caretShown_; }

  QList<PersistedProperty> persistedProperties() const override;

signals:
  void Click();
  void DblClick();
  void KeyDown(short &KeyCode, short &Shift);
  void KeyPress(short &KeyAscii);
  void KeyUp(short &KeyCode, short &Shift);
  void Resize();
  void Change();
  void SelChange();

protected:
  void layOut() override;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

  // Focus exit: the cell values string is built from the cells and the
  // current cell ends.
  void endEdit();
  // Raises SelChange to the host.
  void raiseSelChange();

private:
  bool designMode() const { return Status() != 1; }
  QColor lineColor() const;
  void layOutTextColumn(QPainter &p, const grid::ColStyle &style, const grid::ColumnSpan &span, int rowHeight,
                        const QImage &dropPicture);
  void layOutAmountColumn(QPainter &p, const grid::ColStyle &style, const grid::ColumnSpan &span,
                          int rowHeight, int heightTw);
  void drawCellText(QPainter &p, const grid::GridColumn &column, int row, int rowHeight, const QString &text,
                    bool dropDown, const grid::GridCell &cell);
  QImage dropButtonPicture(const grid::ColStyle &style, int col) const;
  void markValuesChanged() { valuesChanged_ = true; }

  // Editing (cell activation, keys, editor, list and picker).
  void buildEditingParts();
  void paintCaret(QPainter &painter) const;
  bool hasCurrentCell() const;
  void focusMoved(QWidget *old, QWidget *now);
  void pressCell(double x, double y);
  void showEditor(const grid::ColStyle &style, int row, int col, bool dropDown);
  void fitEditor();
  void editorTextChanged();
  void stopCaret();
  void amountKeyDown(int keyCode);
  void amountKeyPress(QChar ch);
  bool amountKeysApply() const;
  void storeDigits(const QString &digits);
  void pressDropButton(QMouseEvent *event);
  void raiseButtonMouse(MouseKind kind, QMouseEvent *event);
  bool openPicker(const grid::ColStyle &style);
  void showChoiceInEditor(const grid::ColStyle &style);
  void fillLinkedCells(const grid::ColStyle &style, int row, int col, qint64 id);
  void closeList();
  void listRowHovered(int row);
  void listRowPressed(int row);
  void listKeyDown(int keyCode);

  QString colStyle_;
  int rows_ = 2;
  int cols_ = 3;
  QImage dropDownPic_;
  QString backColorText_ = QStringLiteral("0");
  QString gridValue_;
  bool valuesChanged_ = false;
  bool fillsPresets_ = true;
  int dataStyle_ = 0;
  QString itemData_;

  grid::GridTables tables_;
  int currentRow_ = 0;
  int currentCol_ = 0;

  QFont screenFont_;
  QImage surface_;
  bool surfaceShown_ = false;

  grid::GridEditor *text1_ = nullptr;
  QString editorText_;
  bool fitting_ = false;
  QTimer timerRefresh_;
  grid::GridDropButton *picButton_ = nullptr;
  int caretCell_ = 0;
  bool caretShown_ = false;
  QTimer cursorTimer_;
  DropDownWindow *list_ = nullptr;
  QWidget *combo1_ = nullptr;
  ComboItemList items_;
  bool fixedList_ = false;
  int highlightRow_ = 0;
  bool keyboardFlag_ = false;
};

} // namespace tq
