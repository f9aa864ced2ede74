/*
 * Lays out and paints a grid of text and amount cells, and keeps their values in step with one
 * delimited string. layOut() reads the column style, lets each column write its rectangles and
 * display texts into tables_ and draw on surface_, and then asks for a repaint; paintEvent() only
 * copies that image and adds the caret. setCellValue() and the presets set valuesChanged_, which
 * makes GridValue() build the string from the cells. setGridValue() clears the flag, and endEdit()
 * goes through it when a cell is left.
 */
#include "elements/grid/sgrid.h"

#include "elements/element_registry.h"
#include "elements/grid/amount_detail.h"
#include "elements/grid/grid_parts.h"
#include "elements/grid/grid_value.h"
#include "elements/text/dropdown_window.h"
#include "elements/text/text_layout.h"
#include "platform/ui/number_format.h"
#include "platform/ui/numeric_text.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/win_color.h"
#include "platform/vbscript/qobject_bridge.h"
#include "platform/vbscript/script_error.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace tq {

TQ_REGISTER_ELEMENT(SGrid)

using namespace grid;

namespace {

// Line colours, 0x00BBGGRR as the system gives them.
constexpr WinColor kLinesEnabled = 0xD5A554;
constexpr WinColor kLinesDisabled = 0xBAC7C9; // red 201, green 199, blue 186
// The low byte is red in this order, so 0x0000FF is pure red, not blue.
constexpr WinColor kLinesDesign = 0x0000FF;
constexpr WinColor kCurrentFrame = 0xFFE485;
constexpr WinColor kGreen = 0x00FF00;
constexpr WinColor kRed = 0x0000FF;

// The face of the grid's screen font; measuring and drawing both use it.
const QString kScreenFontFamily = QStringLiteral("宋体");
constexpr double kScreenFontSize = 9.0;
constexpr double kSmallestFontSize = 1.0;
constexpr double kFontStep = 0.25;

// There are 15 twips to a pixel at 96 dpi. A width of 200 pixels is 3000 twips, and px(3000 - 15)
// gives 199, the last pixel column.
int px(double twips) {
  return nearestInt(twips / kTwipsPerPixel);
}

// Text as the text layout takes it: line breaks as line separators.
QString layoutText(QString text) {
  // The pair has to go first: replaced one character at a time, "\r\n" would become two separators
  // and show an empty line.
  text.replace(QStringLiteral("\r\n"), QChar(QChar::LineSeparator));
  text.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
  text.replace(QLatin1Char('\r'), QChar(QChar::LineSeparator));
  return text;
}

// Lays text out in a width the way an edit control breaks lines: at word
// boundaries, and inside a word that is wider than the line.
struct LaidOutText {
  int height = 0;
  int lines = 0;
};

LaidOutText layOutText(QTextLayout &layout, int width, Qt::Alignment align) {
  QTextOption option(align);
  option.setWrapMode(wrapModeFor(layout.text())); // a long run without breaks: linear
  layout.setTextOption(option);
  LaidOutText out;
  qreal y = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // A width of at least 1 keeps the layout going for a column squeezed to nothing.
    line.setLineWidth(std::max(width, 1));
    line.setPosition(QPointF(0, y));
    y += line.height();
    ++out.lines;
  }
  layout.endLayout();
  out.height = static_cast<int>(std::ceil(y));
  return out;
}

// Alignment changes neither the number of lines nor their height, so measuring centred holds for
// text that is later drawn left or right.
LaidOutText measureText(const QString &text, const QFont &font, int width, const QPaintDevice *device) {
  QTextLayout layout(layoutText(text), font, device);
  return layOutText(layout, width, Qt::AlignHCenter);
}

// Any code but 0, 1 and 2 clears ok, and drawCellText() then draws nothing; the Qt::AlignLeft
// returned with it is only a filler.
Qt::Alignment horizontalAlignment(int alignH, bool *ok) {
  *ok = true;
  switch (alignH) {
  case 0:
    return Qt::AlignLeft;
  case 1:
    return Qt::AlignRight;
  case 2:
    return Qt::AlignHCenter;
  default:
    *ok = false;
    return Qt::AlignLeft;
  }
}

// Both corners are part of the frame, so callers pass the last pixel inside, not the one after it.
void outline(QPainter &p, int x1, int y1, int x2, int y2) {
  p.drawLine(x1, y1, x2, y1);
  p.drawLine(x2, y1, x2, y2);
  p.drawLine(x2, y2, x1, y2);
  p.drawLine(x1, y2, x1, y1);
}

} // namespace

SGrid::SGrid(QWidget *parent) : Element(parent) {
  // The grid starts as its own creation values, not the other kinds'.
  setForeColor(0);
  setElementEnabled(false);
  setBorderStyle(0);
  setFocusPolicy(Qt::ClickFocus);
  screenFont_ = QFont(kScreenFontFamily);
  screenFont_.setPointSizeF(kScreenFontSize);
  buildEditingParts();
}

SGrid::~SGrid() {
  // Children going away may move the focus; nothing of the grid may run then.
  disconnect(qApp, nullptr, this, nullptr);
}

// ---- Element-level members ----

void SGrid::setColStyle(const QString &v) {
  colStyle_ = v;
  markChanged("ColStyle");
}

void SGrid::setRows(int v) {
  // The tables hold 500 rows; a larger count would address missing slots.
  rows_ = std::clamp(v, 0, kMaxIndex);
  markChanged("Rows");
}

void SGrid::setCols(int v) {
  cols_ = std::clamp(v, 0, kMaxIndex);
  markChanged("Cols");
}

void SGrid::setDropDownPic(const QImage &v) {
  dropDownPic_ = v;
  markChanged("DropDownPic");
}

// The change is reported under the property's name, BackColor, which differs from the name of its
// accessors.
void SGrid::setBackColorText(const QString &v) {
  backColorText_ = v;
  markChanged("BackColor");
}

QString SGrid::GridValue() const {
  // Values a host or a formula wrote must reach a save that follows at once,
  // not only after the next focus exit.
  if (valuesChanged_ && rows_ > 0 && cols_ > 0)
    return buildGridValue(rows_, cols_, [this](int r, int c) { return tables_.cell(r, c).value; });
  // Also reached when values have changed but Rows or Cols is 0: the string last assigned is
  // returned, not an empty one.
  return gridValue_;
}

QString SGrid::filledCells() const {
  // The value is put in by the last arg() call, so a "%1" inside a cell's value is not taken for a
  // place to fill. A 2 x 3 grid holding just "a" in row 1, column 2 gives "1;2:a".
  QStringList out;
  for (int r = 1; r <= rows_; ++r)
    for (int c = 1; c <= cols_; ++c)
      if (const QString &v = tables_.cell(r, c).value; !v.isEmpty())
        out << QStringLiteral("%1;%2:%3").arg(r).arg(c).arg(v);
  return out.join(kGridValueSeparator);
}

// An empty string clears the cells within Rows x Cols. Any other string overwrites just the cells
// it names, and the rest keep their values. Entries beyond Rows x Cols are stored too, as long as
// the tables have the index.
void SGrid::setGridValue(const QString &v) {
  gridValue_ = v;
  if (v.isEmpty()) {
    // Each cell is read before it is written, so clearing does not make the table keep cells that
    // were never used.
    for (int r = 1; r <= rows_; ++r)
      for (int c = 1; c <= cols_; ++c)
        if (!tables_.cell(r, c).value.isEmpty())
          tables_.cellRef(r, c).value.clear();
  } else {
    for (const GridValueEntry &e : parseGridValue(v))
      if (indexInRange(e.row) && indexInRange(e.col))
        tables_.cellRef(e.row, e.col).value = e.value;
  }
  // From here GridValue() returns the string as assigned, until setCellValue() or a preset changes
  // a cell.
  valuesChanged_ = false;
  markChanged("GridValue");
}

void SGrid::setDataStyle(int v) {
  dataStyle_ = v;
  markChanged("DataStyle");
}

void SGrid::setItemData(const QString &v) {
  itemData_ = v;
  markChanged("ItemData");
}

// ---- Cell and column tables ----

namespace {
// An index outside the tables is refused; a script that gave it gets the
// subscript error.
bool scriptColumnIndex(int col) {
  if (indexInRange(col))
    return true;
  vbscript::raiseHostError(vbscript::kErrSubscript);
  return false;
}
bool scriptCellIndex(int row, int col) {
  if (indexInRange(row) && indexInRange(col))
    return true;
  vbscript::raiseHostError(vbscript::kErrSubscript);
  return false;
}
} // namespace

// Defines the getter and setter of one column field. The setters only store: they ask for no
// redraw, and the next layOut() writes the fields it takes from the column style over them.
#define TQ_GRID_COLUMN_MEMBER(Type, Param, Name, Setter, field)                                              \
  Type SGrid::Name(int Col) const {                                                                          \
    return scriptColumnIndex(Col) ? tables_.column(Col).field : Type();                                      \
  }                                                                                                          \
  void SGrid::Setter(int Col, Param v) {                                                                     \
    if (scriptColumnIndex(Col))                                                                              \
      tables_.columnRef(Col).field = v;                                                                      \
  }

// The same for one cell field. CellValue is written out by hand below because its setter also has
// to strip the separator and mark the change. layOut() sets text and rectangle anew for the
// columns it draws, but leaves id alone.
#define TQ_GRID_CELL_MEMBER(Type, Param, Name, Setter, field)                                                \
  Type SGrid::Name(int Row, int Col) const {                                                                 \
    return scriptCellIndex(Row, Col) ? tables_.cell(Row, Col).field : Type();                                \
  }                                                                                                          \
  void SGrid::Setter(int Row, int Col, Param v) {                                                            \
    if (scriptCellIndex(Row, Col))                                                                           \
      tables_.cellRef(Row, Col).field = v;                                                                   \
  }

TQ_GRID_CELL_MEMBER(QString, const QString &, CellText, setCellText, text)
TQ_GRID_CELL_MEMBER(int, int, CellID, setCellID, id)
TQ_GRID_CELL_MEMBER(int, int, CellLeft, setCellLeft, left)
TQ_GRID_CELL_MEMBER(int, int, CellTop, setCellTop, top)
TQ_GRID_CELL_MEMBER(int, int, CellWidth, setCellWidth, width)
TQ_GRID_CELL_MEMBER(int, int, CellHeight, setCellHeight, height)

#undef TQ_GRID_CELL_MEMBER

QString SGrid::CellValue(int Row, int Col) const {
  return scriptCellIndex(Row, Col) ? tables_.cell(Row, Col).value : QString();
}
void SGrid::setCellValue(int Row, int Col, const QString &v) {
  if (!scriptCellIndex(Row, Col))
    return;
  // A "|" would split the cell values string and the cells after it would
  // read back as other cells.
  const QString kept = grid::storableCellValue(v);
  QString &value = tables_.cellRef(Row, Col).value;
  // Writing the value a cell already has does not mark a change, so GridValue() can go on
  // returning the assigned string.
  if (value != kept) {
    value = kept;
    markValuesChanged();
  }
}

TQ_GRID_COLUMN_MEMBER(QString, const QString &, CellClass, setCellClass, cellClass)
TQ_GRID_COLUMN_MEMBER(double, double, SpaceWidth, setSpaceWidth, spaceWidth)
TQ_GRID_COLUMN_MEMBER(int, int, min, setMin, min)
TQ_GRID_COLUMN_MEMBER(int, int, max, setMax, max)
TQ_GRID_COLUMN_MEMBER(QString, const QString &, DefaultValue, setDefaultValue, defaultValue)
TQ_GRID_COLUMN_MEMBER(int, int, FormatType, setFormatType, formatType)
TQ_GRID_COLUMN_MEMBER(QString, const QString &, FormatStr, setFormatStr, formatStr)
TQ_GRID_COLUMN_MEMBER(int, int, TextStyle, setTextStyle, textStyle)
TQ_GRID_COLUMN_MEMBER(int, int, AlignV, setAlignV, alignV)
TQ_GRID_COLUMN_MEMBER(int, int, AlignH, setAlignH, alignH)

#undef TQ_GRID_COLUMN_MEMBER

void SGrid::setCurrentCell(int row, int col) {
  // Neither number is checked here and no redraw follows; layOut() tests both before it looks up
  // the cell to frame.
  currentRow_ = row;
  currentCol_ = col;
}

// ---- Persistence ----

QList<Element::PersistedProperty> SGrid::persistedProperties() const {
  // The values beside the names repeat the creation values: 2, 3 and "0" are the initialisers of
  // rows_, cols_ and backColorText_, and the constructor sets ForeColor, Enabled and BorderStyle.
  // Keep both places in step when one changes.
  QList<PersistedProperty> list{
      {QStringLiteral("ForeColor"), 0},
      {QStringLiteral("Enabled"), false},
      {QStringLiteral("Font"), containerFont()},
      {QStringLiteral("BackStyle"), 0},
      {QStringLiteral("BorderStyle"), 0},
      {QStringLiteral("ColStyle"), QString()},
      {QStringLiteral("Rows"), 2},
      {QStringLiteral("Cols"), 3},
      {QStringLiteral("Status"), 0},
      {QStringLiteral("Locked"), false},
      {QStringLiteral("ReadOnly"), false},
      {QStringLiteral("DropDownPic"), QImage()},
      {QStringLiteral("BackColor"), QStringLiteral("0")},
      {QStringLiteral("GridValue"), QString()},
  };
  list += printPlacement();
  list += QList<PersistedProperty>{
      {QStringLiteral("PrtChrSpace"), 0.0},
      {QStringLiteral("RunCode"), QString()},
      {QStringLiteral("DataStyle"), 0},
      {QStringLiteral("ItemData"), QString()},
  };
  return list;
}

// ---- Focus exit ----

void SGrid::endEdit() {
  // With no rows or no columns the build would give an empty string, so the stored one is left as
  // it is.
  if (rows_ > 0 && cols_ > 0)
    setGridValue(buildGridValue(rows_, cols_, [this](int r, int c) { return tables_.cell(r, c).value; }));
  stopCaret();
  text1_->hide();
  currentRow_ = -1;
  currentCol_ = -1;
  picButton_->hide();
  // The list belongs to the cell that has just ended.
  closeList();
  // Comes last so that the redraw already sees (-1, -1) and draws no frame around the cell just
  // left.
  Refresh();
}

void SGrid::raiseSelChange() {
  raiseEvent(&SGrid::SelChange, "SelChange");
}

// ---- The redraw ----

QColor SGrid::lineColor() const {
  // Design mode is every Status but 1, so the enabled and disabled colours only show in fill-in
  // mode.
  if (designMode())
    return fromWinColor(kLinesDesign);
  return fromWinColor(Enabled() ? kLinesEnabled : kLinesDisabled);
}

// Resize is raised before anything is read, so a handler that changes the column style or the
// counts still affects this redraw. With an empty column style, or under 60 twips (4 pixels)
// either way, the method returns early and the previous surface and tables stay in place.
void SGrid::layOut() {
  raiseEvent(&SGrid::Resize, "Resize");
  if (colStyle_.isEmpty())
    return;
  const int widthTw = width() * kTwipsPerPixel;
  const int heightTw = height() * kTwipsPerPixel;
  if (widthTw < 60 || heightTw < 60)
    return;

  // Design mode leaves the surface clear so that the template's background
  // shows through the cells.
  surface_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
  surface_.setDotsPerMeterX(3780); // 96 dpi, as the element's own surface
  surface_.setDotsPerMeterY(3780);
  surface_.fill(designMode() ? Qt::transparent : Qt::white);
  // paintEvent() draws nothing while this is false, so a half-finished surface is not shown.
  surfaceShown_ = false;

  const grid::ColStyle style(colStyle_);
  const GridGeometry geometry = layoutGrid(style, rows_, cols_, widthTw, heightTw);
  const int h = geometry.rowHeight;
  const int right = px(widthTw - 15);
  const int bottom = px(heightTw - 15);

  QPainter p(&surface_);
  p.setPen(QPen(lineColor(), 1));
  outline(p, 0, 0, right, bottom);
  for (int y : geometry.rowLines)
    p.drawLine(0, px(y), right, px(y));

  QImage dropIcon;
  bool dropIconLoaded = false;
  for (const ColumnSpan &span : geometry.columns) {
    // The last column gets no line of its own, since the outer frame is already drawn.
    if (span.col < cols_) {
      p.setPen(QPen(lineColor(), 1));
      p.drawLine(px(span.right()), 0, px(span.right()), bottom);
    }
    if (span.type == kTypeEditBox || span.type == kTypeDropDown) {
      QImage picture;
      if (span.type == kTypeDropDown) {
        picture = dropButtonPicture(style, span.col);
        if (picture.isNull()) {
          // The flag, not the image, records the attempt: a file that cannot be loaded is tried
          // once in a redraw and not again for each drop-down column.
          if (!dropIconLoaded) {
            dropIcon = QImage(ProgramFolder::resolve(kDropDownIcon));
            dropIconLoaded = true;
          }
          picture = dropIcon;
        }
      }
      layOutTextColumn(p, style, span, h, picture);
    } else if (span.type == kTypeAmount) {
      layOutAmountColumn(p, style, span, h, heightTw);
    }
  }

  // Both resting states, (0, 0) and (-1, -1), fail this test. The frame comes after the columns
  // because they fill in the rectangle it reads and would otherwise paint over it.
  if (currentRow_ > 0 && currentCol_ > 0 && indexInRange(currentRow_) && indexInRange(currentCol_)) {
    const GridCell &cell = tables_.cell(currentRow_, currentCol_);
    p.setPen(QPen(fromWinColor(kCurrentFrame), 1));
    // The frame lies one pixel inside the grid lines: a cell from 0 to 1500 twips has its lines at
    // pixels 0 and 100, and the frame at 1 and 99.
    outline(p, px(cell.left + 15), px(cell.top + 15), px(cell.left + cell.width - 15),
            px(cell.top + cell.height - 15));
  }
  p.end();
  surfaceShown_ = true;
  update();
}

// The element's own picture is used only if the column's setting asks for it and one is set; a
// null image sends layOut() to the icon file.
QImage SGrid::dropButtonPicture(const grid::ColStyle &style, int col) const {
  if (style.value(col, QStringLiteral("26")) == QLatin1String("1") && !dropDownPic_.isNull())
    return dropDownPic_;
  return {};
}

void SGrid::layOutTextColumn(QPainter &p, const grid::ColStyle &style, const ColumnSpan &span, int rowHeight,
                             const QImage &dropPicture) {
  const bool dropDown = span.type == kTypeDropDown;
  const int c = span.col;
  GridColumn &column = tables_.columnRef(c);
  column.cellClass = span.type;
  column.alignH = style.intValue(c, ColStyle::settingCode(span.type, 2));
  column.alignV = style.intValue(c, ColStyle::settingCode(span.type, 3));
  column.textStyle = style.intValue(c, ColStyle::settingCode(span.type, 4));
  // In a drop-down column these two fields keep what the table held before; the dropDown test
  // further down keeps them from being applied.
  if (!dropDown) {
    column.formatType = style.intValue(c, QStringLiteral("15"));
    column.formatStr = style.value(c, QStringLiteral("16"));
  }
  const QString preset = style.value(c, ColStyle::settingCode(span.type, 1));

  for (int r = 1; r <= rows_; ++r) {
    GridCell &cell = tables_.cellRef(r, c);
    cell.left = span.left;
    cell.top = (r - 1) * rowHeight;
    cell.height = rowHeight;
    cell.width = span.width;
    // A preset becomes the cell's value and not just its shown text, so it also reaches the cell
    // values string. While fillsPresets_ is on, a cell that was emptied gets its preset back at
    // the next redraw.
    if (fillsPresets_ && cell.value.isEmpty() && !preset.isEmpty()) {
      cell.value = preset;
      markValuesChanged();
    }
    cell.text = cell.value;
    if (!cell.value.isEmpty()) {
      // Formatting affects only the shown text, never the stored value. When it gives no result,
      // the value is shown as it stands.
      if (!dropDown && column.formatType != 0)
        cell.text = formatNumberText(cell.value, column.formatStr).value_or(cell.value);
      drawCellText(p, column, r, rowHeight, cell.text, dropDown, cell);
    }
    // Outside the test for a value, so that empty drop-down cells show their button too.
    if (dropDown && !dropPicture.isNull())
      p.drawImage(QRect(dropButtonPos(span.right(), cell.top, cell.height), QSize(16, 16)), dropPicture);
  }
}

void SGrid::drawCellText(QPainter &p, const GridColumn &column, int row, int rowHeight, const QString &text,
                         bool dropDown, const GridCell &cell) {
  bool alignOk = false;
  const Qt::Alignment align = horizontalAlignment(column.alignH, &alignOk);
  const QRect box = cellTextRect(cell.left, cell.width, row, rowHeight, dropDown);
  if (!alignOk || box.width() <= 0)
    return;

  // Find the size to draw at by the column's text control.
  QFont font = screenFont_;
  const double base = screenFont_.pointSizeF();
  double size = base;
  LaidOutText measured;
  // Style 0 wraps at the base size. Style 1 shrinks the font until the text takes one line, style
  // 2 until the wrapped text is lower than the row less 2 pixels: in a row of 300 twips, under 18
  // pixels. Any other style draws nothing.
  switch (column.textStyle) {
  case 0:
    measured = measureText(text, font, box.width(), &surface_);
    break;
  case 1:
  case 2: {
    bool fits = false;
    // Tries 9, 8.75, 8.5 and so on down to 1 point, 33 sizes at most; the small allowance keeps a
    // rounding error from skipping the last. If even that does not fit, the cell stays blank on
    // the surface although its text is in the table.
    for (size = base; size >= kSmallestFontSize - 1e-9; size -= kFontStep) {
      font.setPointSizeF(size);
      measured = measureText(text, font, box.width(), &surface_);
      fits = column.textStyle == 1 ? measured.lines <= 1 : measured.height < cell.height / kTwipsPerPixel - 2;
      if (fits)
        break;
    }
    if (!fits)
      return;
    break;
  }
  default:
    return;
  }

  const int top = alignedTextTop(column.alignV, box.top(), rowHeight / kTwipsPerPixel, measured.height);
  // Only the top moves, the bottom stays the row's. A text set to start below its row therefore
  // gives no height and is skipped.
  const QRect place(QPoint(box.left(), top), QPoint(box.right(), box.bottom()));
  if (place.height() <= 0)
    return;
  // Laid out a second time because measuring was done centred. The width and the font size are
  // those measured, so the lines break at the same places.
  QTextLayout layout(layoutText(text), font, &surface_);
  layOutText(layout, place.width(), align);
  p.save();
  // A text taller than its row stays inside its own cell: centred or set at
  // the bottom it would start above the row and paint over the one before.
  p.setClipRect(place.intersected(box));
  p.setPen(palette().color(QPalette::WindowText));
  layout.draw(&p, place.topLeft());
  p.restore();
}

// Draws an amount column: first the lines between the digit cells over the full height of the
// grid, then the digits row by row, one character to a cell.
void SGrid::layOutAmountColumn(QPainter &p, const grid::ColStyle &style, const ColumnSpan &span,
                               int rowHeight, int heightTw) {
  const int c = span.col;
  GridColumn &column = tables_.columnRef(c);
  column.cellClass = kTypeAmount;
  column.min = style.intValue(c, QStringLiteral("34"));
  column.max = style.intValue(c, QStringLiteral("33"));
  const int n = digitCount(column.max, column.min);
  // A highest position right of the lowest leaves the column without digit
  // cells rather than dividing by zero.
  column.spaceWidth = n > 0 ? static_cast<double>(span.width) / n : 0;

  const int bottom = px(heightTw - 15);
  const QColor lines = lineColor();
  for (int k = 1; k <= n; ++k) {
    // Each position is worked out from the column's left edge, so rounding does not add up: 1000
    // twips over 3 digits gives 333.3, 666.7 and 1000.
    const double x = span.left + k * column.spaceWidth;
    const int xp = separatorPixelX(x);
    switch (separatorAfter(k, column.max, column.min)) {
    case AmountSeparator::Decimal:
      p.setPen(QPen(fromWinColor(Status() == 0 ? kGreen : kRed), 1));
      p.drawLine(xp, 0, xp, bottom);
      break;
    case AmountSeparator::Group:
      p.setPen(QPen(fromWinColor(kGreen), 1));
      p.drawLine(xp, 0, xp, bottom);
      break;
    case AmountSeparator::Dotted:
      p.setPen(QPen(lines, 1));
      // A point on every second pixel makes the dotted line, without depending on a pen's dash
      // pattern.
      for (int y = 0; y <= (heightTw - 15) / kTwipsPerPixel; y += 2)
        p.drawPoint(xp, y);
      break;
    case AmountSeparator::None:
      break;
    }
  }

  const QString preset = style.value(c, QStringLiteral("31"));
  p.setFont(screenFont_);
  // Rectangle and text are stored before the test for an empty value, because the editors and
  // printing need the place of empty cells as well.
  for (int r = 1; r <= rows_; ++r) {
    GridCell &cell = tables_.cellRef(r, c);
    cell.left = span.left;
    cell.top = (r - 1) * rowHeight;
    cell.height = rowHeight;
    cell.width = span.width;
    if (fillsPresets_ && cell.value.isEmpty() && !preset.isEmpty()) {
      cell.value = preset;
      markValuesChanged();
    }
    cell.text = cell.value;
    if (cell.value.isEmpty())
      continue;
    const AmountDigits digits = amountDigits(cell.value, column.max, column.min);
    // A value that cannot be shown as digits leaves its cell blank on the surface, while cell.text
    // keeps the plain value.
    if (!digits.shown)
      continue;
    cell.text = digits.text;
    p.setPen(digits.negative ? fromWinColor(kRed) : fromWinColor(ForeColor()));
    for (int k = 1; k <= n; ++k) {
      const QRect box = digitCellRect(cell.left, column.spaceWidth, k, r, rowHeight);
      // k counts digit cells from 1 and the text from 0. The text must hold a character for each
      // of the n cells, blanks included, or at() would read past its end.
      p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, QString(digits.text.at(k - 1)));
    }
  }
}

// The caret goes on the widget and not on surface_, so it can blink without a new layout, and
// surface() gives the grid without it.
void SGrid::paintEvent(QPaintEvent *) {
  if (!surfaceShown_ || surface_.isNull())
    return;
  QPainter painter(this);
  painter.drawImage(0, 0, surface_);
  paintCaret(painter);
}

} // namespace tq
