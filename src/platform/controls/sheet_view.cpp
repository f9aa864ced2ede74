/*
 * Keeps a grid's cells in memory, lets the user see and edit them in sorted or filtered order, and
 * pins the leading columns on the left. A value written through SheetModel is checked by setValue
 * against its cell's type and stored sparsely; SheetRowProxy then decides which rows appear and
 * where, and SheetView paints what the proxy gives. Another model or a recordset can take the
 * sheet's place under the proxy. Row numbers on the view's side are therefore shown rows, to be
 * turned into model rows with sourceRow before the model is addressed. The frozen columns are a
 * second view sharing the proxy, selection and delegate, so each change of size has to reach both
 * views.
 */
#include "platform/controls/sheet_view.h"

#include "platform/controls/banded_scroll_bar.h"
#include "platform/controls/sheet_grid_lines.h"
#include "platform/db/recordset.h"
#include "platform/db/recordset_model.h"
#include "platform/ui/units.h"

#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>

#include <cmath>

namespace tq {

// ---- SheetModel ------------------------------------------------------------

SheetModel::SheetModel(QObject *parent) : QAbstractTableModel(parent) {}

int SheetModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : rows_;
}

int SheetModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

const SheetModel::Column *SheetModel::col(int column) const {
  return column >= 0 && column < columns_.size() ? &columns_[column] : nullptr;
}

// Growing stores nothing, as a cell takes an entry in cells_ only when something is set on it.
// Shrinking must erase the entries of the lost rows, or their values and colours would come back
// when the sheet grows again. From 5 rows to 3, rows 3 and 4 are announced as removed.
void SheetModel::setRowCount(int rows) {
  rows = std::max(0, rows);
  if (rows == rows_)
    return;
  if (rows > rows_) {
    beginInsertRows({}, rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
    return;
  }
  beginRemoveRows({}, rows, rows_ - 1);
  // A key carries the row in its upper 32 bits and the column in its lower 32, so the shift gives
  // the row; setColumnCount cuts the key to its lower half to get the column.
  for (auto it = cells_.begin(); it != cells_.end();)
    it = int(it.key() >> 32) >= rows ? cells_.erase(it) : std::next(it);
  for (auto it = rowBack_.begin(); it != rowBack_.end();)
    it = it.key() >= rows ? rowBack_.erase(it) : std::next(it);
  rows_ = rows;
  endRemoveRows();
}

void SheetModel::setColumnCount(int columns) {
  columns = std::max(0, columns);
  const int now = int(columns_.size());
  if (columns == now)
    return;
  if (columns > now) {
    beginInsertColumns({}, now, columns - 1);
    columns_.resize(columns);
    endInsertColumns();
    return;
  }
  beginRemoveColumns({}, columns, now - 1);
  columns_.resize(columns);
  for (auto it = cells_.begin(); it != cells_.end();)
    it = int(quint32(it.key())) >= columns ? cells_.erase(it) : std::next(it);
  endRemoveColumns();
}

// Returns the index of the new row, which is the old row count: 4 rows become 5 and the result is
// 4.
int SheetModel::appendRow() {
  setRowCount(rows_ + 1);
  return rows_ - 1;
}

void SheetModel::clearRows() {
  setRowCount(0);
}

void SheetModel::setHeaderText(int column, const QString &text) {
  if (column < 0 || column >= columns_.size())
    return;
  columns_[column].header = text;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

QString SheetModel::headerText(int column) const {
  const Column *c = col(column);
  return c ? c->header : QString();
}

// Values already held are not converted; the new type governs how they are shown and what setValue
// accepts from now on. Cells with a type of their own keep it.
void SheetModel::setColumnType(int column, SheetCellType type) {
  if (column < 0 || column >= columns_.size())
    return;
  columns_[column].type = type;
  if (rows_ > 0)
    emit dataChanged(index(0, column), index(rows_ - 1, column));
}

SheetCellType SheetModel::columnType(int column) const {
  const Column *c = col(column);
  return c ? c->type : SheetCellType::Text;
}

// Both limits are themselves accepted. They are tested when a value is set, so values already held
// stay as they are. The decimals shape the shown text only; the stored number keeps its full
// precision.
void SheetModel::setNumberRange(int column, double minimum, double maximum, int decimals) {
  if (column < 0 || column >= columns_.size())
    return;
  columns_[column].minimum = minimum;
  columns_[column].maximum = maximum;
  columns_[column].decimals = std::max(0, decimals);
}

void SheetModel::setCellType(int row, int column, SheetCellType type) {
  if (row < 0 || row >= rows_ || !col(column))
    return;
  cells_[key(row, column)].type = type;
  emit dataChanged(index(row, column), index(row, column));
}

// A cell may have an entry just for its value or colour, with no type in it; such a cell still
// follows its column.
SheetCellType SheetModel::cellType(int row, int column) const {
  const auto it = cells_.constFind(key(row, column));
  if (it != cells_.constEnd() && it->type)
    return *it->type;
  return columnType(column);
}

// Turns a value into the form its type stores. Two results must be told apart: nullopt means the
// value is refused and the cell stays as it was, while an empty QVariant is accepted and empties
// the cell. With a range of 0 to 100, " 42 " becomes 42.0, "abc" and 101 are refused, and ""
// clears.
std::optional<QVariant> SheetModel::normalised(SheetCellType type, const Column &c,
                                               const QVariant &value) const {
  if (!value.isValid() || value.isNull() ||
      (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
    return QVariant();
  switch (type) {
  case SheetCellType::Number: {
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d) || d < c.minimum || d > c.maximum)
      return std::nullopt;
    return QVariant(d);
  }
  case SheetCellType::Date: {
    if (value.typeId() == QMetaType::QDate)
      return value.toDate().isValid() ? std::optional<QVariant>(value) : std::nullopt;
    if (value.typeId() == QMetaType::QDateTime)
      return QVariant(value.toDateTime().date());
    // Only the first ten characters are read, so a text with a time after the date works too:
    // "2024-03-05 08:30" gives 5 March 2024.
    const QDate d = QDate::fromString(value.toString().trimmed().left(10), Qt::ISODate);
    return d.isValid() ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
  }
  case SheetCellType::Check: {
    if (value.typeId() == QMetaType::Bool)
      return value;
    // Any text other than "0" and "false" counts as checked, so -1 and "yes" both do. Empty input
    // never gets here and leaves the cell empty, which data shows as unchecked.
    const QString t = value.toString().trimmed().toLower();
    return QVariant(!(t == QStringLiteral("0") || t == QStringLiteral("false")));
  }
  case SheetCellType::Text:
    break;
  }
  return QVariant(value.toString());
}

QVariant SheetModel::value(int row, int column) const {
  const auto it = cells_.constFind(key(row, column));
  return it == cells_.constEnd() ? QVariant() : it->value;
}

// The way in for both code and edits. It does not look at the column's lock, so the program can
// fill a locked column; setData is what holds the user back. Returns false, with nothing changed
// or signalled, when the cell does not exist or the value is refused.
bool SheetModel::setValue(int row, int column, const QVariant &value) {
  const Column *c = col(column);
  if (row < 0 || row >= rows_ || !c)
    return false;
  const std::optional<QVariant> v = normalised(cellType(row, column), *c, value);
  if (!v)
    return false;
  // Only the value is replaced; a type or colour set on the cell earlier stays in the same entry.
  cells_[key(row, column)].value = *v;
  const QModelIndex i = index(row, column);
  emit dataChanged(i, i);
  emit cellChanged(row, column);
  return true;
}

QString SheetModel::text(int row, int column) const {
  const QVariant v = value(row, column);
  if (!v.isValid())
    return QString();
  switch (cellType(row, column)) {
  case SheetCellType::Number:
    // col cannot be null here: a value is stored only for an existing column, and setColumnCount
    // erases the cells of a column it removes.
    return QString::number(v.toDouble(), 'f', col(column)->decimals);
  case SheetCellType::Date:
    return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
  case SheetCellType::Check:
    return QString();
  case SheetCellType::Text:
    break;
  }
  return v.toString();
}

void SheetModel::setColumnForeColor(int column, const QColor &color) {
  if (column < 0 || column >= columns_.size())
    return;
  columns_[column].fore = color;
  if (rows_ > 0)
    emit dataChanged(index(0, column), index(rows_ - 1, column), {Qt::ForegroundRole});
}

void SheetModel::setCellForeColor(int row, int column, const QColor &color) {
  if (row < 0 || row >= rows_ || !col(column))
    return;
  cells_[key(row, column)].fore = color;
  emit dataChanged(index(row, column), index(row, column), {Qt::ForegroundRole});
}

// An invalid colour takes the row's entry away, and backColor then answers white again.
void SheetModel::setRowBackColor(int row, const QColor &color) {
  if (row < 0 || row >= rows_)
    return;
  if (color.isValid())
    rowBack_.insert(row, color);
  else
    rowBack_.remove(row);
  if (!columns_.isEmpty())
    emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1), {Qt::BackgroundRole});
}

// The cell's own colour wins over the column's, and black is used when neither is set.
QColor SheetModel::foreColor(int row, int column) const {
  const auto it = cells_.constFind(key(row, column));
  if (it != cells_.constEnd() && it->fore.isValid())
    return it->fore;
  const Column *c = col(column);
  return c && c->fore.isValid() ? c->fore : QColor(Qt::black);
}

QColor SheetModel::backColor(int row, int /*column*/) const {
  return rowBack_.value(row, QColor(Qt::white));
}

void SheetModel::setColumnAlignment(int column, Qt::Alignment alignment) {
  if (column >= 0 && column < columns_.size())
    columns_[column].alignment = alignment;
}

void SheetModel::setColumnLocked(int column, bool locked) {
  if (column >= 0 && column < columns_.size())
    columns_[column].locked = locked;
}

// A column that does not exist counts as locked, so setData and flags refuse it without a range
// check of their own.
bool SheetModel::isColumnLocked(int column) const {
  const Column *c = col(column);
  return !c || c->locked;
}

QVariant SheetModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid())
    return {};
  const int r = index.row(), c = index.column();
  const SheetCellType type = cellType(r, c);
  switch (role) {
  case Qt::DisplayRole:
    return text(r, c);
  case Qt::EditRole:
    // Numbers and dates go out as typed values, because the proxy sorts by this role: as text,
    // "10.00" would come before "9.00". An editor also gets the full number this way, 2.718 where
    // the cell shows 2.72.
    return type == SheetCellType::Number || type == SheetCellType::Date ? value(r, c) : QVariant(text(r, c));
  case Qt::CheckStateRole:
    if (type != SheetCellType::Check)
      return {};
    return value(r, c).toBool() ? Qt::Checked : Qt::Unchecked;
  case Qt::ForegroundRole:
    return foreColor(r, c);
  case Qt::BackgroundRole:
    return backColor(r, c);
  case Qt::TextAlignmentRole: {
    const Column *column = col(c);
    // A column's alignment is taken whole, with no vertical centring added, so whoever sets it
    // must include the vertical part.
    if (column && column->alignment)
      return int(*column->alignment);
    return int((type == SheetCellType::Number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  }
  default:
    return {};
  }
}

bool SheetModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (!index.isValid() || isColumnLocked(index.column()))
    return false;
  // The view sends a Qt::CheckState, not a truth value. Comparing it with Qt::Checked gives
  // setValue a plain bool, and a partial check counts as unchecked.
  if (role == Qt::CheckStateRole)
    return setValue(index.row(), index.column(), QVariant(value.toInt() == Qt::Checked));
  if (role != Qt::EditRole)
    return false;
  return setValue(index.row(), index.column(), value);
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical)
    return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
  if (role == Qt::DisplayRole)
    return headerText(section);
  if (role == Qt::TextAlignmentRole)
    return int(Qt::AlignCenter);
  return {};
}

Qt::ItemFlags SheetModel::flags(const QModelIndex &index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!isColumnLocked(index.column())) {
    f |= Qt::ItemIsEditable;
    if (cellType(index.row(), index.column()) == SheetCellType::Check)
      f |= Qt::ItemIsUserCheckable;
  }
  return f;
}

// ---- SheetRowProxy ---------------------------------------------------------

// The rows a SheetView shows: the model's rows, filtered and sorted in memory.
class SheetRowProxy : public QSortFilterProxyModel {
public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  // The function gets row numbers of the source model, not shown ones, and an empty function lets
  // every row through. The filter runs again at once; if what the function depends on changes
  // later, setKeep must be called again.
  void setKeep(std::function<bool(int)> keep) {
    keep_ = std::move(keep);
    invalidateFilter();
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // Rows are numbered as shown, whatever their order in the model.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
      return section + 1;
    return QSortFilterProxyModel::headerData(section, orientation, role);
  }

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override {
    return !keep_ || keep_(sourceRow);
  }

private:
  std::function<bool(int)> keep_;
};

// ---- SheetRowHeader --------------------------------------------------------

// The row header: each row is labelled with its number as shown, and the
// labels differ only in their digits. Qt's own header measures up to 200
// labels each time the rows change, which took longer than painting a
// short listing's cells. The widest label is among the last ones (the most
// digits, each last digit once); the first gives the height of one.
class SheetRowHeader : public QHeaderView {
public:
  explicit SheetRowHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent) {
    // As the table view's own row header.
    setSectionsClickable(true);
    setHighlightSections(true);
  }

  // The cached size holds as long as row count, hidden count, font and style are the same. The key
  // starts with -1 rows, which no header has, so the first call always measures.
  QSize sizeHint() const override {
    // The view asks on each layout; labels change only with the row count.
    const Key key{count(), hiddenSectionCount(), font(), style()};
    if (key != cachedFor_) {
      cached_ = measure();
      cachedFor_ = key;
    }
    return cached_;
  }

private:
  struct Key {
    int rows = -1;
    int hidden = 0;
    QFont font;
    const QStyle *style = nullptr;
    bool operator==(const Key &) const = default;
  };

  QSize measure() const {
    const int n = count();
    int first = 0;
    while (first < n && isSectionHidden(first))
      ++first;
    if (first == n)
      return QHeaderView::sizeHint();
    QSize hint = sectionSizeFromContents(first);
    // With 1234 rows and none hidden this measures the labels 1234 down to 1225, ten in all,
    // besides the first. Hidden rows do not use up the ten, and stopping above first avoids
    // measuring that one twice.
    for (int s = n - 1, measured = 0; s > first && measured < 10; --s)
      if (!isSectionHidden(s)) {
        hint = hint.expandedTo(sectionSizeFromContents(s));
        ++measured;
      }
    return hint;
  }

  mutable Key cachedFor_;
  mutable QSize cached_;
};

// ---- SheetView -------------------------------------------------------------

namespace {
// Rounds to whole pixels and turns a negative size into 0. Callers for which a size of 0 would be
// wrong raise the result to 1 themselves.
int toPixels(int twips) {
  return std::max(0, int(std::lround(twipsToPixels(twips))));
}
} // namespace

SheetView::SheetView(QWidget *parent)
    : QTableView(parent), sheet_(new SheetModel(this)), rows_(new SheetRowProxy(this)),
      cells_(new SheetCellDelegate(this)) {
  setVerticalHeader(new SheetRowHeader(this));
  // A grid's bars run its whole height and width: painted as Qt paints
  // them, their long fills cost more in the raster painter's thread pool
  // than the cells do.
  setVerticalScrollBar(new BandedScrollBar(Qt::Vertical, this));
  setHorizontalScrollBar(new BandedScrollBar(Qt::Horizontal, this));
  rows_->setSourceModel(sheet_);
  // Sort by the values themselves: numbers as numbers, dates as dates.
  rows_->setSortRole(Qt::EditRole);
  // An edited row keeps its place, and stays shown even if the filter would now drop it, until
  // sortRows or setRowFilter is called. Otherwise a row could jump away while the user is typing
  // in it.
  rows_->setDynamicSortFilter(false);
  setModel(rows_);
  setItemDelegate(cells_);
  // The grid's lines are drawn by paintEvent as fills, not by Qt's stroker
  // (sheet_grid_lines.h); the grid stays shown, so the cells keep their gap.
  setGridStyle(Qt::NoPen);
  // The indexes of the view's signals belong to the proxy, so the row passed on is the shown one.
  // In sheetDoubleClicked a row of -1 stands for the column header.
  connect(cells_, &SheetCellDelegate::buttonClicked, this,
          [this](const QModelIndex &i) { emit buttonClicked(i.row(), i.column()); });
  setHorizontalScrollMode(ScrollPerPixel);
  setVerticalScrollMode(ScrollPerPixel);
  setSelectionMode(ExtendedSelection);
  setSelectionBehavior(SelectItems);
  verticalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Has to come after setModel, since it walks the rows of model(). 12.27 points are 245.4 twips,
  // rounded to 245.
  setDefaultRowHeightTwips(pointsToTwips(12.27)); // the spreadsheet's standard row
  connect(this, &QTableView::doubleClicked, this,
          [this](const QModelIndex &i) { emit sheetDoubleClicked(i.row(), i.column()); });
  connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
          [this](int column) { emit sheetDoubleClicked(-1, column); });
  // Carries a new width over to the overlay, whose own header is fixed. The overlay must also be
  // resized, as its width is the sum of its columns.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
    if (frozenView_ && column < frozen_) {
      frozenView_->setColumnWidth(column, size);
      updateFrozenGeometry();
    }
  });
  connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int size) {
    if (frozenView_)
      frozenView_->setRowHeight(row, size);
  });
}

SheetView::~SheetView() = default;

// Ten characters make 10 * 7 + 5 = 75 pixels, which are then turned into twips.
int SheetView::charWidthToTwips(double characters) {
  // A character of the standard 9-point font is 7 pixels wide, and a
  // column keeps 5 pixels of padding, as the spreadsheet measures widths.
  return int(std::lround(pixelsToTwips(characters * 7.0 + 5.0)));
}

int SheetView::pointsToTwips(double points) {
  return int(std::lround(points * 20.0));
}

void SheetView::setColumnWidthTwips(int column, int twips) {
  setColumnWidth(column, toPixels(twips));
}

void SheetView::layOutColumns(const std::function<void()> &set) {
  {
    // The header's signals only queue the per-column work done below once;
    // the frozen columns take their widths again from updateFrozenView.
    const QSignalBlocker quiet(horizontalHeader());
    set();
  }
  // With the signals blocked, the table has not heard of the new widths: scroll ranges, painting
  // and the frozen columns are all brought up to date here. The blocker must be gone by now, hence
  // the inner scope.
  updateGeometries();
  viewport()->update();
  updateFrozenView();
}

// Read back from whole pixels, so the result can differ by a few twips from what was set.
int SheetView::columnWidthTwips(int column) const {
  return int(pixelsToTwips(columnWidth(column)));
}

// Gives every shown row the new height as well, so heights set with setRowHeightTwips before this
// call are lost. At least one pixel is kept, or the rows would vanish.
void SheetView::setDefaultRowHeightTwips(int twips) {
  const int px = std::max(1, toPixels(twips));
  verticalHeader()->setDefaultSectionSize(px);
  for (int r = 0; r < model()->rowCount(); ++r)
    verticalHeader()->resizeSection(r, px);
  if (frozenView_)
    frozenView_->verticalHeader()->setDefaultSectionSize(px);
}

void SheetView::setRowHeightTwips(int row, int twips) {
  setRowHeight(row, std::max(1, toPixels(twips)));
}

int SheetView::rowHeightTwips(int row) const {
  return int(pixelsToTwips(rowHeight(row)));
}

void SheetView::setHeaderHeightTwips(int twips) {
  const int px = std::max(1, toPixels(twips));
  horizontalHeader()->setFixedHeight(px);
  if (frozenView_)
    frozenView_->horizontalHeader()->setFixedHeight(px);
  updateFrozenGeometry();
}

int SheetView::headerHeightTwips() const {
  return int(pixelsToTwips(horizontalHeader()->height()));
}

void SheetView::setFrozenColumns(int count) {
  frozen_ = std::max(0, count);
  updateFrozenView();
}

// Creates, refreshes or removes the overlay to match frozen_. It can be called again at any time:
// the setup and connections are made only once, while header height, hidden columns and sizes are
// copied on each call.
void SheetView::updateFrozenView() {
  if (frozen_ == 0) {
    delete frozenView_;
    frozenView_ = nullptr;
    return;
  }
  if (!frozenView_) {
    // The frozen columns are a second view over the same cells, laid over
    // the left edge and scrolled with the sheet vertically only.
    frozenView_ = new QTableView(this);
    frozenView_->setObjectName(QStringLiteral("frozenColumns"));
    frozenView_->setModel(rows_);
    // Must follow setModel, which gives the view a fresh selection model of its own. Sharing the
    // sheet's makes selection and current cell the same in both views.
    frozenView_->setSelectionModel(selectionModel());
    frozenView_->setItemDelegate(cells_);
    frozenView_->setSelectionBehavior(selectionBehavior());
    frozenView_->setSelectionMode(selectionMode());
    frozenView_->setFocusPolicy(Qt::NoFocus);
    frozenView_->verticalHeader()->hide();
    frozenView_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozenView_->verticalHeader()->setMinimumSectionSize(1);
    frozenView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozenView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozenView_->setVerticalScrollMode(ScrollPerPixel);
    frozenView_->setFrameShape(QFrame::NoFrame);
    frozenView_->setStyleSheet(QStringLiteral("QTableView { border-right: 1px solid #7f9db9; }"));
    frozenView_->setEditTriggers(editTriggers());
    viewport()->stackUnder(frozenView_);
    connect(frozenView_, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { emit sheetDoubleClicked(i.row(), i.column()); });
    // The frozen cells are the sheet's own: a press or click on them is
    // reported as one on the sheet, so the current row follows it there.
    connect(frozenView_, &QTableView::pressed, this, [this](const QModelIndex &i) { emit pressed(i); });
    connect(frozenView_, &QTableView::clicked, this, [this](const QModelIndex &i) { emit clicked(i); });
    connect(frozenView_, &QTableView::activated, this, [this](const QModelIndex &i) { emit activated(i); });
    connect(frozenView_->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int column) { emit sheetDoubleClicked(-1, column); });
    // The two bars drive each other without looping, because valueChanged is emitted only when the
    // value really changes. The overlay's bar works although it is hidden.
    connect(frozenView_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozenView_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // The frozen view learns of added rows later than the sheet; a scroll to
    // a new last row clipped to its old range must be taken up again.
    connect(frozenView_->verticalScrollBar(), &QAbstractSlider::rangeChanged, frozenView_,
            [this] { frozenView_->verticalScrollBar()->setValue(verticalScrollBar()->value()); });
    frozenView_->show();
  }
  frozenView_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
  frozenView_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
  // The overlay has all the columns of the model and merely hides those from frozen_ on, so a
  // column number means the same in both views.
  for (int c = 0; c < model()->columnCount(); ++c) {
    frozenView_->setColumnHidden(c, c >= frozen_ || isColumnHidden(c));
    frozenView_->setColumnWidth(c, columnWidth(c));
  }
  // Only rows of their own height: a long recordset keeps the default.
  const int defaultHeight = verticalHeader()->defaultSectionSize();
  for (int r = 0; r < model()->rowCount(); ++r)
    if (rowHeight(r) != defaultHeight)
      frozenView_->setRowHeight(r, rowHeight(r));
  updateFrozenGeometry();
}

void SheetView::updateFrozenGeometry() {
  if (!frozenView_)
    return;
  int width = 0;
  // The frozen count may exceed the number of columns, so it is capped here. Visible columns of 60
  // and 80 pixels give 140, and the overlay is made 141 wide to leave room for its border line.
  for (int c = 0; c < std::min(frozen_, model()->columnCount()); ++c)
    if (!isColumnHidden(c))
      width += columnWidth(c);
  // Over the sheet's own first columns, wherever the row numbers end now.
  const int left = viewport()->geometry().left();
  frozenView_->setGeometry(left, frameWidth(), width + 1,
                           viewport()->height() + horizontalHeader()->height());
}

// The lines go on after the cells, over what QTableView has painted. Its painter has finished by
// then, which matters because a widget can have only one active painter. The overlay is a plain
// QTableView and draws its own grid.
void SheetView::paintEvent(QPaintEvent *event) {
  QTableView::paintEvent(event);
  if (!showGrid())
    return;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QColor color =
      QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
  const bool drawWhenHidden = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
  QPainter painter(viewport());
  paintGridLines(*this, painter, event->region(), color, drawWhenHidden);
}

void SheetView::resizeEvent(QResizeEvent *event) {
  QTableView::resizeEvent(event);
  updateFrozenGeometry();
}

void SheetView::updateGeometries() {
  // The row numbers widen and narrow with the row count.
  QTableView::updateGeometries();
  updateFrozenGeometry();
}

QModelIndex SheetView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
  // Keep a cell that moved left from hiding under the frozen columns.
  if (frozenView_ && cursorAction == MoveLeft && current.column() >= frozen_) {
    // The extra border pixel is taken off again. If the frozen columns cover 140 pixels and the
    // cell starts at 100, the bar moves back by 40 and the cell ends up right beside them.
    const int frozenWidth = frozenView_->width() - 1;
    const int x = visualRect(current).topLeft().x();
    if (x < frozenWidth)
      horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x - frozenWidth);
  }
  return current;
}

// A frozen cell leaves the sheet where it stands. QTableView would bring the column of the same
// number, which lies beneath the overlay, into view and so undo the sideways scroll.
void SheetView::scrollTo(const QModelIndex &index, ScrollHint hint) {
  if (!frozenView_ || index.column() >= frozen_)
    QTableView::scrollTo(index, hint);
}

// The corners may come in any order and are pulled inside the grid: in 10 rows, a block from row
// 99 to row 5 selects rows 5 to 9. A block wholly outside thus selects the edge. The early return
// is needed because clamp has no valid range in an empty grid. Earlier blocks stay selected.
void SheetView::addSelectionBlock(int top, int left, int bottom, int right) {
  QAbstractItemModel *m = model();
  if (m->rowCount() == 0 || m->columnCount() == 0)
    return;
  auto clampRow = [m](int r) { return std::clamp(r, 0, m->rowCount() - 1); };
  auto clampCol = [m](int c) { return std::clamp(c, 0, m->columnCount() - 1); };
  const QItemSelection block(m->index(clampRow(std::min(top, bottom)), clampCol(std::min(left, right))),
                             m->index(clampRow(std::max(top, bottom)), clampCol(std::max(left, right))));
  selectionModel()->select(block, QItemSelectionModel::Select);
}

// In each rectangle x is the column and y the row, both ends included: columns 1 to 2 of rows 3 to
// 5 give x 1, y 3, width 2 and height 3.
QList<QRect> SheetView::selectionBlocks() const {
  QList<QRect> out;
  for (const QItemSelectionRange &r : selectionModel()->selection())
    out << QRect(QPoint(r.left(), r.top()), QPoint(r.right(), r.bottom()));
  return out;
}

// The current cell is not part of the selection, so activeRow and activeColumn answer as before.
void SheetView::clearSelectionBlocks() {
  selectionModel()->clearSelection();
}

int SheetView::activeRow() const {
  return currentIndex().isValid() ? currentIndex().row() : -1;
}

int SheetView::activeColumn() const {
  return currentIndex().isValid() ? currentIndex().column() : -1;
}

// Moves the current cell without touching the selection. A position outside the grid is ignored.
void SheetView::setActiveCell(int row, int column) {
  const QModelIndex i = model()->index(row, column);
  if (i.isValid())
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
}

// Null brings back the view's own sheet, whose cells were kept meanwhile. The view deletes only a
// model made by showRecordset; any other source stays with its owner.
void SheetView::setSourceModel(QAbstractItemModel *source) {
  QAbstractItemModel *next = source ? source : sheet_;
  if (rows_->sourceModel() == next)
    return;
  if (recordsetModel_ && next != recordsetModel_) {
    // The proxy is moved to the sheet first, so that it never refers to a deleted model.
    rows_->setSourceModel(sheet_);
    delete recordsetModel_;
    recordsetModel_ = nullptr;
  }
  rows_->setSourceModel(next);
  updateFrozenView();
}

QAbstractItemModel *SheetView::sourceModel() const {
  return rows_->sourceModel();
}

db::RecordsetModel *SheetView::showRecordset(db::Recordset *recordset) {
  auto *m = new db::RecordsetModel(recordset, this);
  setSourceModel(m);
  // Set only after setSourceModel, which compares the new source with the old recordsetModel_ to
  // delete the previous one. Set earlier, the old model would be kept until the view itself goes.
  // The returned pointer is good until another source is shown.
  recordsetModel_ = m;
  return m;
}

void SheetView::setColumnStyle(int column, const SheetColumnStyle &style) {
  cells_->setColumnStyle(column, style);
  // Both views paint through the same delegate, so both need a repaint.
  viewport()->update();
  if (frozenView_)
    frozenView_->viewport()->update();
}

const SheetColumnStyle *SheetView::columnStyle(int column) const {
  return cells_->columnStyle(column);
}

void SheetView::sortRows(int column, Qt::SortOrder order) {
  rows_->sort(column, order);
}

// Sorting by column -1 puts the rows back in the order of the source model.
void SheetView::clearRowSort() {
  rows_->sort(-1);
}

void SheetView::setRowFilter(std::function<bool(int sourceRow)> keep) {
  rows_->setKeep(std::move(keep));
}

int SheetView::shownRowCount() const {
  return rows_->rowCount();
}

// Gives -1 for a row that is not shown. shownRow does the reverse and also gives -1 for a row the
// filter hides.
int SheetView::sourceRow(int shown) const {
  return rows_->mapToSource(rows_->index(shown, 0)).row();
}

int SheetView::shownRow(int source) const {
  QAbstractItemModel *m = rows_->sourceModel();
  return rows_->mapFromSource(m->index(source, 0)).row();
}

void SheetView::setRowSelection(bool multiple) {
  setSelectionBehavior(SelectRows);
  setSelectionMode(multiple ? ExtendedSelection : SingleSelection);
  // The selection model is shared, but each view decides for itself what a click selects; without
  // this a click on a frozen cell would still pick a single cell.
  if (frozenView_) {
    frozenView_->setSelectionBehavior(SelectRows);
    frozenView_->setSelectionMode(selectionMode());
  }
}

// Counts only rows selected across all their columns. Sorting puts them in model order: shown rows
// 0 and 1 that stand for model rows 7 and 3 give 3, 7.
QList<int> SheetView::selectedSourceRows() const {
  QList<int> out;
  for (const QModelIndex &i : selectionModel()->selectedRows())
    out << sourceRow(i.row());
  std::sort(out.begin(), out.end());
  return out;
}

} // namespace tq
