// The grid's input: cell activation by the mouse, the amount keys, the
// in-place editor, the drop button with its list and the data-table picker.
#include "elements/amount_date/money_surface.h"
#include "elements/grid/amount_detail.h"
#include "elements/grid/amount_keys.h"
#include "elements/grid/grid_data_tables.h"
#include "elements/grid/grid_parts.h"
#include "elements/grid/grid_value.h"
#include "elements/grid/sgrid.h"
#include "elements/text/dropdown_window.h"

#include "data/names.h"
#include "data/opener.h"
#include "data/session.h"
#include "platform/db/sql_name.h"
#include "platform/ui/program_folder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tq {

using namespace grid;

namespace {

// The data-table window and the mode in which it hands back a picked row.
const QString kDataTableWindow = QStringLiteral("Frm票据打印_资料表");
const QString kPickMode = QStringLiteral("选择");

// The list: rows 18 pixels high, at most 8 shown.
constexpr int kListRowHeight = 18;
constexpr int kListRows = 8;

constexpr int kCaretBlinkMs = 500;
constexpr int kEditorRepaintMs = 100;
constexpr double kFontStep = 0.25;
constexpr double kSmallestFontSize = 1.0;

// Converts twips to whole pixels, rounded to the nearest one. Cell geometry is kept in twips and
// goes through here just before it reaches a widget or the painter.
int px(double twips) {
  return nearestInt(twips / kTwipsPerPixel);
}

} // namespace

// Builds the parts once and leaves the editor and the button hidden; pressCell later places and
// shows them for the pressed cell. The editor and the list start from the same screenFont_.
void SGrid::buildEditingParts() {
  text1_ = new GridEditor(this);
  text1_->setFont(screenFont_);
  text1_->hide();
  connect(text1_, &QPlainTextEdit::textChanged, this, &SGrid::editorTextChanged);
  // Single-shot: each start() from fitEditor restarts the wait, so a burst of typing ends in one
  // repaint 100 ms after the last key.
  timerRefresh_.setInterval(kEditorRepaintMs);
  timerRefresh_.setSingleShot(true);
  connect(&timerRefresh_, &QTimer::timeout, this, [this] { text1_->viewport()->update(); });

  picButton_ = new GridDropButton(this);
  picButton_->hide();
  // A press is not forwarded directly, because pressDropButton decides whether the mouse event is
  // raised at all. Moves are passed on as they come.
  picButton_->onPress = [this](QMouseEvent *e) { pressDropButton(e); };
  picButton_->onMove = [this](QMouseEvent *e) { raiseMouseEvent(MouseKind::Move, e); };

  cursorTimer_.setInterval(kCaretBlinkMs);
  // Each tick flips the caret. pressCell stops the caret before it starts this timer, so the caret
  // first appears one interval after the press.
  connect(&cursorTimer_, &QTimer::timeout, this, [this] {
    caretShown_ = !caretShown_;
    update();
  });

  // The list's keyboard target: outside the visible area, it takes the
  // arrow keys while the pointer is over the open list.
  combo1_ = new QWidget(this);
  combo1_->setObjectName(QStringLiteral("Combo1"));
  // NoFocus keeps Tab and clicks away from this widget, while setFocus() from code still works. It
  // stays a shown widget at -10, -10 because Qt gives no keyboard focus to a hidden one.
  combo1_->setFocusPolicy(Qt::NoFocus);
  combo1_->setGeometry(-10, -10, 1, 1);
  combo1_->installEventFilter(this);

  list_ = new DropDownWindow(this);
  list_->setSource(&items_, kListRowHeight, kListRows);
  list_->setFont(screenFont_);
  connect(list_, &DropDownWindow::rowHovered, this, &SGrid::listRowHovered);
  connect(list_, &DropDownWindow::rowPressed, this, &SGrid::listRowPressed);
  // Scrolling changes the items under the rows, so the list is redrawn with the highlight on the
  // same visible row.
  connect(list_, &DropDownWindow::scrolled, this, [this] { list_->drawList(highlightRow_); });
  connect(list_, &DropDownWindow::thumbPressed, this, [this] {
    if (!keyboardFlag_)
      combo1_->setFocus(Qt::OtherFocusReason);
  });

  // The signal is application-wide, so focusMoved sees every focus change of the program and has
  // to sort out those that concern this grid.
  connect(qApp, &QApplication::focusChanged, this, &SGrid::focusMoved);
  // The read-only setting is the editor's lock, also while it shows.
  connect(this, &Element::PropertyChanged, this, [this](const QString &name) {
    if (name == QLatin1String("ReadOnly"))
      text1_->setReadOnly(ReadOnly());
  });
}

QPlainTextEdit *SGrid::editor() const {
  return text1_;
}
QWidget *SGrid::dropButton() const {
  return picButton_;
}
bool SGrid::dropButtonPressed() const {
  return picButton_->pressed();
}
bool SGrid::listOpen() const {
  return list_->isVisible();
}

// Rows and columns count from 1, and 0 means no cell. The check is made against the present rows_
// and cols_, so a current cell left outside a table that has since become smaller no longer
// counts.
bool SGrid::hasCurrentCell() const {
  return currentRow_ >= 1 && currentCol_ >= 1 && currentRow_ <= std::min(rows_, kMaxIndex) &&
         currentCol_ <= std::min(cols_, kMaxIndex);
}

// ---- focus exit ----

void SGrid::focusMoved(QWidget *old, QWidget *now) {
  // Only the focus leaving the grid and its parts for another control of
  // the same window ends the edit: a dialog the grid opens (the data-table
  // window) or another program taking the focus leaves the cell current,
  // and the focus comes back to it.
  if (!old || !now)
    return;
  // isAncestorOf does not reach across a window boundary, so only the grid itself and the parts
  // embedded in it count as inside.
  const bool wasInside = old == this || isAncestorOf(old);
  const bool isInside = now == this || isAncestorOf(now);
  if (!wasInside || isInside || now->window() != window())
    return;
  endEdit();
}

// ---- cell activation ----

void SGrid::mousePressEvent(QMouseEvent *event) {
  short button = buttonCode(event->button());
  short shift = shiftCode(event->modifiers());
  // Qt gives the position in pixels; both the event and pressCell take it in twips.
  float x = float(event->position().x() * kTwipsPerPixel);
  float y = float(event->position().y() * kTwipsPerPixel);
  // The event goes out before the cell changes, so current row and column still name the previous
  // cell at this point.
  raiseEvent(&Element::MouseDown, "MouseDown", button, shift, x, y);
  pressCell(x, y);
}

// Finds the cell under a point given in twips, makes it current and sets up the part its column
// type needs: editor, drop button or digit caret. The geometry and column class stored here are
// what fitEditor, caretRect, OpenCombo and the amount keys work from later, so they must be set
// before any of those run.
void SGrid::pressCell(double X, double Y) {
  const bool takesInput = Status() == 1 && !ReadOnly() && Enabled();
  const grid::ColStyle style(colStyle_);
  int row = 0;
  int col = 0;
  int left = 0;
  int width = 0;
  const int h = grid::rowHeight(height() * kTwipsPerPixel, rows_);
  if (takesInput) {
    // A press outside the cells (the strip under the last row, right of the
    // last column) is no press on a cell: nothing changes.
    if (h <= 0)
      return;
    // Whole rows above the point, plus one. With rows 300 high, Y = 650 gives 650 / 300 = 2 and so
    // row 3; Y = 300 already belongs to row 2. The test for h <= 0 above keeps this division
    // valid.
    row = nearestInt(Y) / h + 1;
    // Each column takes the points after its left edge up to and including its right edge.
    // Starting at -1 lets X = 0 fall into column 1. With widths 1500 and 900, column 1 takes X up
    // to 1499 and column 2 up to 2399.
    int L = -1;
    for (int n = 1; n <= std::min(cols_, kMaxIndex); ++n) {
      const int W = nearestInt(style.width(n) * kTwipsPerPixel);
      if (L < X && X <= L + W) {
        col = n;
        left = L;
        width = W;
      }
      L += W;
    }
    if (row < 1 || row > std::min(rows_, kMaxIndex) || col < 1)
      return;
  }

  const int oldRow = currentRow_;
  const int oldCol = currentCol_;
  // The caret, button and list of the last cell go away even when the grid takes no input. In that
  // case the current cell stays as it was, because the return comes before it is replaced.
  stopCaret();
  picButton_->hide();
  closeList();
  if (!takesInput)
    return;

  currentRow_ = row;
  currentCol_ = col;
  GridCell &cell = tables_.cellRef(row, col);
  cell.left = left;
  cell.width = width;
  const QString type = style.type(col);
  GridColumn &column = tables_.columnRef(col);
  // paintCaret and amountKeysApply read the class from here and not from the style, so it has to
  // follow the column on every press.
  column.cellClass = type;
  cell.top = (row - 1) * h;
  cell.height = h;

  bool editorShown = false;
  if (type == kTypeEditBox) {
    showEditor(style, row, col, false);
    editorShown = true;
  } else if (type == kTypeDropDown) {
    // Only a drop-down column whose setting 28 is "0" can also be typed in; the others get the
    // button alone.
    if (style.value(col, QStringLiteral("28")) == QLatin1String("0")) {
      showEditor(style, row, col, true);
      editorShown = true;
    }
    // The arrow file is read at every press, so that a changed picture shows.
    const bool own = style.value(col, QStringLiteral("26")) == QLatin1String("1") && !dropDownPic_.isNull();
    picButton_->setPicture(own ? dropDownPic_ : QImage(ProgramFolder::resolve(kDropDownIcon)));
    // The button starts 300 twips left of the cell's right edge and is inset by 15 twips at the
    // top and at the bottom. The height is held at 0 for rows too low to hold it.
    picButton_->setGeometry(px(cell.left + cell.width - 300), px(cell.top + 15), 20,
                            std::max(0, px(cell.height - 30)));
    picButton_->show();
    picButton_->raise();
    PicUp();
  } else if (type == kTypeAmount) {
    // Both limits must be stored before the digits are counted, because the key handlers count
    // them again from the column and have to arrive at the same number.
    column.min = style.intValue(col, QStringLiteral("34"));
    column.max = style.intValue(col, QStringLiteral("33"));
    const int n = digitCount(column.max, column.min);
    if (n > 0) {
      // The cell is split evenly among its digits. A cell 1200 wide with 8 digits gives 150 each,
      // and a press 470 from the left edge gives k = 3 and caret cell 4.
      column.spaceWidth = static_cast<double>(cell.width) / n;
      // A press on the cell's right edge belongs to its last digit cell.
      const int k = std::clamp(static_cast<int>((X - cell.left) / column.spaceWidth), 0, n - 1);
      caretCell_ = k + 1;
      cursorTimer_.start();
    } else {
      // A column without digit cells has nowhere to put the caret.
      column.spaceWidth = 0;
      // Caret cell 0 makes caretRect return an empty rectangle, so nothing is painted.
      caretCell_ = 0;
    }
  }
  if (!editorShown)
    text1_->hide();

  // A second press in the same cell moves the caret or resets the editor but raises no selection
  // change and leaves the focus where it is.
  if (row != oldRow || col != oldCol) {
    Refresh();
    raiseSelChange();
    // Keys go to the editor when the cell has one, else to the surface.
    if (editorShown)
      text1_->setFocus(Qt::MouseFocusReason);
    else
      setFocus(Qt::MouseFocusReason);
  }
}

// Places the editor inside the cell stored by pressCell and loads the cell's value. The column's
// vertical alignment is saved on the way because fitEditor reads it from there.
void SGrid::showEditor(const grid::ColStyle &style, int row, int col, bool dropDown) {
  const GridCell &cell = tables_.cell(row, col);
  const QString type = dropDown ? kTypeDropDown : kTypeEditBox;
  // Leaves room for the frame, a little more in the last column, and 240 twips for the drop
  // button. A typed drop-down cell 1500 wide gives 1500 - 45 - 240 = 1215, or 1200 in the last
  // column.
  const int w = cell.width - (col == cols_ ? 60 : 45) - (dropDown ? 240 : 0);
  const int h = cell.height - (row == rows_ ? 60 : 45);
  text1_->setGeometry(px(cell.left + 30), px(cell.top + 30), std::max(0, px(w)), std::max(0, px(h)));
  text1_->setHorizontalAlignment(style.intValue(col, grid::ColStyle::settingCode(type, 2)));
  tables_.columnRef(col).alignV = style.intValue(col, grid::ColStyle::settingCode(type, 3));
  text1_->setReadOnly(ReadOnly());
  // Every cell starts from the surface's font; a shrunk font of the last
  // cell is no setting of this one.
  text1_->setFont(screenFont_);
  {
    // Loading a value is no edit: with signals blocked, editorTextChanged does not run while the
    // text is only half set up.
    const QSignalBlocker block(text1_);
    text1_->setStoredText(cell.value);
    text1_->moveCursor(QTextCursor::End);
  }
  // Remembers the loaded text so that a later signal carrying the same text is not taken for
  // typing.
  editorText_ = text1_->toPlainText();
  text1_->show();
  text1_->raise();
  fitEditor();
}

// ---- the in-place editor ----

void SGrid::editorTextChanged() {
  // fitEditor changes the font and the format of the text, which can raise textChanged again; the
  // flag keeps that from recursing.
  if (fitting_)
    return;
  const QString t = text1_->toPlainText();
  // Qt also emits textChanged when only the formatting changes, so the text itself is compared.
  if (t == editorText_)
    return;
  editorText_ = t;
  fitEditor();
}

// Shrinks the font if the column asks for it, positions the text vertically and writes the
// editor's text to the current cell. It runs after every real edit and also when a value is
// loaded, so the write happens then too.
void SGrid::fitEditor() {
  if (!hasCurrentCell())
    return;
  fitting_ = true;
  const GridColumn &column = tables_.column(currentCol_);
  QFont font = text1_->font();
  // Style 1 shrinks until the text is on one line, style 2 until all lines fit the editor's
  // height; other styles keep the font.
  if (column.textStyle == 1 || column.textStyle == 2) {
    // Each run starts again from the surface's size, so the text grows back when characters are
    // deleted. From 9 points it tries 9, 8.75, 8.5 and so on; if nothing fits, the last size tried
    // remains. The 1e-9 keeps rounding from dropping the final step.
    for (double size = screenFont_.pointSizeF(); size >= kSmallestFontSize - 1e-9; size -= kFontStep) {
      font.setPointSizeF(size);
      text1_->setFont(font);
      const bool fits = column.textStyle == 1
                            ? text1_->lineCount() == 1
                            : QFontMetrics(font).height() * text1_->lineCount() <= text1_->height();
      if (fits)
        break;
    }
  }

  // The text's top in the editor, by the column's vertical alignment.
  const int lineHeight = QFontMetrics(text1_->font()).height();
  const int lines = text1_->lineCount();
  const int editorHeight = text1_->height();
  int top;
  // 0 puts the text at the top, 1 at the bottom, 2 in the middle; other values keep the top the
  // text already has. Two lines of 16 in an editor 50 high are centred at (50 - 32) / 2 = 9.
  switch (column.alignV) {
  case 0:
    top = 0;
    break;
  case 1:
    top = editorHeight - lineHeight * lines;
    break;
  case 2:
    top = (editorHeight - lineHeight * lines) / 2;
    break;
  default:
    top = text1_->formatTop();
    break;
  }
  if (top < 0) {
    // Taller than the editor: centre the lines that fit.
    const int fit = lineHeight > 0 ? editorHeight / lineHeight : 0;
    // Four lines of 16 need 64 of 50 pixels, so 3 lines fit and the top becomes (50 - 48) / 2 = 1.
    top = (editorHeight - fit * lineHeight) / 2;
  }
  text1_->setFormatTop(top);
  setCellValue(currentRow_, currentCol_, text1_->storedText());
  fitting_ = false;
  timerRefresh_.start();
}

// ---- the caret and the amount keys ----

QRect SGrid::caretRect() const {
  if (!hasCurrentCell() || caretCell_ < 1)
    return {};
  const GridCell &cell = tables_.cell(currentRow_, currentCol_);
  const double sw = tables_.column(currentCol_).spaceWidth;
  // The middle of the digit cell less half the caret's 240 twips. With the cell's left at 1499,
  // digits 150 wide and caret cell 4, this is 1499 + 525 - 120 = 1904.
  const int left = nearestInt(cell.left + (caretCell_ - 0.5) * sw - 120);
  const int top = cell.top + cell.height - 210;
  return QRect(left, top, 240, 240);
}

void SGrid::paintCaret(QPainter &painter) const {
  // The column is looked up before caretRect checks the current cell, so the index is first
  // clamped to the valid range.
  if (!caretShown_ || tables_.column(std::max(0, std::min(currentCol_, kMaxIndex))).cellClass != kTypeAmount)
    return;
  const QRect r = caretRect();
  if (r.isNull())
    return;
  paintCellCaret(painter, QPoint(px(r.left()), px(r.top())));
}

void SGrid::stopCaret() {
  cursorTimer_.stop();
  // A repaint is needed only if the caret was in its visible phase.
  if (caretShown_) {
    caretShown_ = false;
    update();
  }
}

// The column class is the one pressCell stored, so no amount key works before a cell of that
// column was pressed. Any status but 0 lets the keys through, whereas a press needs status 1.
bool SGrid::amountKeysApply() const {
  return hasCurrentCell() && tables_.column(currentCol_).cellClass == kTypeAmount && Status() != 0 &&
         Enabled() && !ReadOnly();
}

// Keeps the two forms of an amount together: the digits as laid out in the cells, and the value
// derived from them with the column's limits.
void SGrid::storeDigits(const QString &digits) {
  const GridColumn &column = tables_.column(currentCol_);
  tables_.cellRef(currentRow_, currentCol_).text = digits;
  setCellValue(currentRow_, currentCol_, amountToValue(digits, column.max, column.min));
}

void SGrid::keyPressEvent(QKeyEvent *event) {
  // The keys of the surface edit amount-detail cells and go nowhere else.
  event->accept();
  // Enter and Backspace also carry one character of text in Qt and so pass through both handlers.
  // By the second one, Enter has already moved to the next row.
  amountKeyDown(keyCode(event));
  const QString text = event->text();
  if (text.size() == 1)
    amountKeyPress(text.at(0));
}

void SGrid::amountKeyPress(QChar ch) {
  if (!amountKeysApply())
    return;
  const GridColumn &column = tables_.column(currentCol_);
  const int n = digitCount(column.max, column.min);
  GridCell &cell = tables_.cellRef(currentRow_, currentCol_);
  QString t = editableDigits(cell.text, n);
  // The digits are stored in their editable form even when the character turns out to change
  // nothing.
  cell.text = t;
  // The sign belongs to the value, not to a digit cell, so minus negates the value directly. When
  // there is nothing to negate, the cell stays as it was.
  if (ch == QLatin1Char('-')) {
    if (auto negated = negatedAmount(cell.value))
      setCellValue(currentRow_, currentCol_, *negated);
  } else if (typeAmountChar(t, caretCell_, n, column.min, ch) == AmountTyped::DigitsChanged) {
    storeDigits(t);
  }
  Refresh();
  setFocus(Qt::OtherFocusReason);
}

void SGrid::amountKeyDown(int keyCode) {
  if (!amountKeysApply())
    return;
  const int oldRow = currentRow_;
  const int oldCol = currentCol_;
  const GridColumn &column = tables_.column(currentCol_);
  const int n = digitCount(column.max, column.min);
  QString t = editableDigits(tables_.cell(currentRow_, currentCol_).text, n);
  const int h = grid::rowHeight(height() * kTwipsPerPixel, rows_);
  auto rowStep = [&](int row) {
    currentRow_ = row;
    GridCell &cell = tables_.cellRef(row, currentCol_);
    cell.top = h * (row - 1);
    cell.height = h;
  };
  switch (keyCode) {
  case 37:
    // The caret moves left only from a filled digit cell, so it can stand at most one blank cell
    // before the number. With "     123" it goes from cell 6 to 5 and stops there.
    if (caretCell_ > 1 && caretCell_ <= n && t.at(caretCell_ - 1) != QLatin1Char(' '))
      --caretCell_;
    break;
  case 39:
    if (caretCell_ < n)
      ++caretCell_;
    break;
  case 38:
    if (currentRow_ > 1)
      rowStep(currentRow_ - 1);
    break;
  // Enter moves down like the arrow key; neither goes past the last row.
  case 13:
  case 40:
    if (currentRow_ < rows_)
      rowStep(currentRow_ + 1);
    break;
  // Delete and Backspace do the same: both act on the digit at the caret.
  case 46:
  case 8:
    deleteAmountDigit(t, caretCell_, n, column.min);
    storeDigits(t);
    break;
  default:
    break;
  }
  Refresh();
  // Raised after the repaint, and only when a key really moved to another row.
  if (currentRow_ != oldRow || currentCol_ != oldCol)
    raiseSelChange();
  setFocus(Qt::OtherFocusReason);
}

// ---- the drop button ----

void SGrid::PicUp() {
  if (Status() == 1)
    picButton_->setPressed(false);
}

void SGrid::PicDown() {
  if (Status() == 1)
    picButton_->setPressed(true);
}

void SGrid::pressDropButton(QMouseEvent *event) {
  bool raise = true;
  if (Status() == 1 && Enabled()) {
    const grid::ColStyle style(colStyle_);
    // The same two conditions by which pressCell chose the column's own picture: a button showing
    // that picture opens the data-table window, any other opens or closes the list.
    const bool picker = hasCurrentCell() &&
                        style.value(currentCol_, QStringLiteral("26")) == QLatin1String("1") &&
                        !dropDownPic_.isNull();
    if (picker) {
      raise = openPicker(style);
    } else if (listOpen()) {
      PicUp();
      closeList();
    } else {
      PicDown();
      OpenCombo();
    }
  }
  // The event is raised last, after the list or the data-table window has been dealt with. It is
  // withheld only when openPicker refuses the column's names.
  if (raise)
    raiseMouseEvent(MouseKind::Down, event);
}

// ---- the data-table picker ----

bool SGrid::openPicker(const grid::ColStyle &style) {
  // The cell is noted before the window opens, so the picked row goes to the cell that asked for
  // it even if the current cell is another one afterwards.
  const int row = currentRow_;
  const int col = currentCol_;
  const QString table = style.value(col, QStringLiteral("29"));
  const QString column = style.value(col, QStringLiteral("2A"));
  if (!namesLink(table) || !namesLink(column))
    return false;
  // Names from a template are refused before anything opens on them.
  if (!db::isValidName(data::tbl::DataTablePrefix + table) || !db::isValidName(column))
    return false;
  const QVariantMap arguments{{QStringLiteral("SelTab"), table}, {QStringLiteral("RowNoEdit"), true}};
  const data::OpenAnswer answer =
      data::Opener::instance().openDataTable(kDataTableWindow, table, kPickMode, arguments, this);
  bool ok = false;
  // No answer, or one that is not a number, ends as 0 and writes nothing. The method still returns
  // true then, since the window was opened.
  const qint64 id = answer ? answer->toLongLong(&ok) : 0;
  if (ok && id > 0) {
    fillLinkedCells(style, row, col, id);
    // The editor of a typed cell would otherwise write its old text back
    // at the next key.
    if (row == currentRow_ && col == currentCol_)
      showChoiceInEditor(style);
    Refresh();
  }
  return true;
}

void SGrid::showChoiceInEditor(const grid::ColStyle &style) {
  // Only columns that can be typed in have an editor to bring up to date.
  if (!hasCurrentCell() || style.value(currentCol_, QStringLiteral("28")) != QLatin1String("0"))
    return;
  {
    const QSignalBlocker block(text1_);
    text1_->setStoredText(CellValue(currentRow_, currentCol_));
    text1_->moveCursor(QTextCursor::End);
  }
  editorText_ = text1_->toPlainText();
  fitEditor();
}

// One picked row fills every column that names the same table and the same group, including the
// one it was picked in. If columns 2 and 4 share both, a pick in column 2 fills each of them from
// its own table column.
void SGrid::fillLinkedCells(const grid::ColStyle &style, int row, int col, qint64 id) {
  data::Session &session = data::Session::current();
  if (!session.isOpen() || !indexInRange(row))
    return;
  const QString table = style.value(col, QStringLiteral("29"));
  const QString group = style.value(col, QStringLiteral("2B"));
  DataTableReader reader(session.db());
  for (int n = 1; n <= std::min(cols_, kMaxIndex); ++n) {
    if (style.value(n, QStringLiteral("29")) != table || style.value(n, QStringLiteral("2B")) != group)
      continue;
    // A column the catalogue does not describe, or a row that is gone,
    // leaves the cell as it was.
    if (const auto value = reader.rowValue(table, style.value(n, QStringLiteral("2A")), id))
      setCellValue(row, n, *value);
  }
}

// ---- the drop-down list ----

QVariant SGrid::AddItem(const QString &ComboStr, int ID, const QString &ParentStr) {
  items_.add(ComboStr, ID, ParentStr);
  return {};
}

QVariant SGrid::Clear() {
  items_.clear();
  // The drawn rows and the scroll position belong to the old items, so both are reset with them.
  list_->eraseList();
  list_->setScrollPosition(0);
  return {};
}

// Rebuilds the list from the column's settings each time it opens, sizes it to its items and
// places it below the current cell.
void SGrid::OpenCombo() {
  if (!hasCurrentCell())
    return;
  const grid::ColStyle style(colStyle_);
  const int col = currentCol_;
  const QString table = style.value(col, QStringLiteral("29"));
  const QString column = style.value(col, QStringLiteral("2A"));
  // A fixed list needs no table; a list of a data table needs both names.
  const bool fixed = style.intValue(col, QStringLiteral("25")) != 0;
  if (!fixed && (!namesLink(table) || !namesLink(column)))
    return;
  list_->hide();
  const GridCell &cell = tables_.cell(currentRow_, col);
  // The list is placed in screen coordinates, so the cell's position is added to the grid's global
  // origin.
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  const int left = origin.x() + px(cell.left);
  const int top = origin.y() + px(cell.top + cell.height);
  const int width = std::max(1, px(cell.width));

  Clear();
  // listRowPressed reads this to know whether the chosen item is plain text or stands for a table
  // row.
  fixedList_ = fixed;
  if (fixed) {
    const QString itemData = style.value(col, QStringLiteral("27"));
    if (!itemData.isEmpty())
      for (const QString &text : splitItemData(itemData))
        AddItem(text, 0);
  } else if (data::Session::current().isOpen()) {
    DataTableReader reader(data::Session::current().db());
    if (const auto rows = reader.columnItems(table, column)) {
      for (const DataTableItem &item : *rows)
        // Row IDs travel as 32-bit numbers; a row beyond that is not offered
        // rather than offered under another row's ID.
        if (item.id >= 0 && item.id <= std::numeric_limits<int>::max())
          AddItem(item.text, int(item.id));
    }
  }

  const int count = items_.count();
  QScrollBar *bar = list_->scrollBar();
  int height;
  // Five items give 5 * 18 + 4 = 94 pixels and no scroll bar. Twenty items give the full 8 rows,
  // 148 pixels, and a scroll range of 0 to 12.
  if (count <= kListRows) {
    bar->hide();
    height = count * kListRowHeight + 4;
  } else {
    {
      // A new range can move the bar's value; its signal must not redraw the list before the new
      // size is set.
      const QSignalBlocker block(bar);
      bar->setRange(0, count - kListRows);
      bar->setPageStep(kListRows);
      bar->setSingleStep(1);
    }
    bar->show();
    height = kListRows * kListRowHeight + 4;
  }
  list_->setGeometry(left, top, width, height);
  list_->drawList(0);
  // An empty list is never shown.
  if (count > 0)
    list_->show();
  bar->setGeometry(width - 19, 1, 18, std::max(0, height - 2));
}

void SGrid::closeList() {
  list_->hide();
}

void SGrid::listRowHovered(int row) {
  // Kept so that redraws after scrolling highlight the row the pointer was last on.
  highlightRow_ = row;
  list_->drawList(row);
  if (!keyboardFlag_)
    combo1_->setFocus(Qt::OtherFocusReason);
}

void SGrid::listRowPressed(int row) {
  // The pressed row counts from the top of the visible part: scrolled down by 5, row 2 is item 7.
  // Rows below the last item are turned away by the next test.
  const int index = list_->scrollPosition() + row;
  if (!items_.contains(index))
    return;
  // A choice with no cell to take it writes nothing.
  if (!hasCurrentCell()) {
    closeList();
    return;
  }
  const int r = currentRow_;
  const int c = currentCol_;
  const grid::ColStyle style(colStyle_);
  // A fixed item has no table row behind it, so the cell's ID becomes 0 and the text is stored
  // directly. Otherwise the ID is stored and the values are read from the table, for the linked
  // columns as well.
  if (fixedList_) {
    setCellID(r, c, 0);
    setCellValue(r, c, items_.text(index));
  } else {
    const QString table = style.value(c, QStringLiteral("29"));
    const QString column = style.value(c, QStringLiteral("2A"));
    setCellID(r, c, items_.id(index));
    if (!namesLink(table) || !namesLink(column))
      return;
    fillLinkedCells(style, r, c, items_.id(index));
  }
  showChoiceInEditor(style);
  closeList();
  PicUp();
  Refresh();
}

void SGrid::listKeyDown(int keyCode) {
  QScrollBar *bar = list_->scrollBar();
  // Without a visible scroll bar all items are on show and the arrow keys have nothing to do.
  if (!listOpen() || bar->isHidden())
    return;
  const int pos = bar->value();
  if (keyCode == 38 && pos > 0)
    list_->setScrollPosition(pos - 1);
  else if (keyCode == 40 && pos < bar->maximum())
    list_->setScrollPosition(pos + 1);
  list_->drawList(highlightRow_);
}

// Watches the hidden key target: keyboardFlag_ follows its focus, so that hovering does not
// request the focus again and again.
bool SGrid::eventFilter(QObject *watched, QEvent *event) {
  if (watched == combo1_) {
    switch (event->type()) {
    case QEvent::FocusIn:
      keyboardFlag_ = true;
      break;
    case QEvent::FocusOut:
      keyboardFlag_ = false;
      break;
    case QEvent::KeyPress:
      listKeyDown(keyCode(static_cast<QKeyEvent *>(event)));
      // The key ends here; passed on, it could reach the grid as the parent widget and edit an
      // amount cell.
      return true;
    default:
      break;
    }
  }
  return Element::eventFilter(watched, event);
}

} // namespace tq
