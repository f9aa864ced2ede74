/*
 * Shows one cashier book at a time in a grid, with the menus, toolbar and category box that work
 * on it. setBook() names the book, and AddTable() passes that name, the filter values and the
 * category to books_, lets it read the data and copies the result into the grid through
 * fillGrid(). Menu and toolbar entries end in BooksCommand(), which picks the action by the
 * entry's caption. Editors and filters open through the opener or showFilter(), and the book is
 * read again after a change. The filter values may be shared with other windows through params_,
 * so they are copied afresh on every read.
 */
#include "cashier/frm_cashier_account_books.h"

#include "cashier/book_filter.h"
#include "cashier/frm_cashier_book_filter.h"
#include "cashier/journal_entry.h"
#include "cashier/whole_amounts.h"
#include "data/opener.h"
#include "data/session.h"
#include "platform/controls/sheet_view.h"
#include "platform/ui/command_icons.h"
#include "platform/ui/program_folder.h"
#include "print/preview/current_printer.h"
#include "print/preview/my_print_set.h"
#include "print/preview/preview_engine.h"
#include "print/preview/report_preview.h"

#include <QComboBox>

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QToolBar>
#include <algorithm>

namespace tq::cashier {

namespace {

// The column header of a book: merged cells span their columns, and the
// balance-adjustment statement has a second row under its two halves.
class BookHeader : public QHeaderView {
public:
  BookHeader(const AccountBooks &books, QWidget *parent)
      : QHeaderView(Qt::Horizontal, parent), books_(books) {
    setSectionsClickable(false);
  }

  // One text line per header row plus 10 pixels. The row count depends on the book, so fillGrid()
  // calls updateGeometry() to have this asked again.
  QSize sizeHint() const override {
    QSize s = QHeaderView::sizeHint();
    s.setHeight(fontMetrics().height() * books_.headerRows() + 10);
    return s;
  }

protected:
  void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override {
    // Qt counts sections from 0 and the books count columns from 1. The header may be painted
    // while it still has more sections than the current book has columns, hence the range check.
    const int column = logicalIndex + 1;
    if (!rect.isValid() || column > books_.columnCount())
      return;
    painter->save();
    // The clip keeps a merged caption, which is drawn across the full span, from running over the
    // neighbouring sections.
    painter->setClipRect(rect);
    const QColor line = palette().color(QPalette::Mid);
    painter->fillRect(rect, palette().color(QPalette::Button));
    const bool twoRows = books_.headerRows() == 2;
    QRect upper = rect;
    if (twoRows)
      upper.setHeight(rect.height() / 2);
    // A merged cell: the caption is drawn over the whole span, each column
    // painting its own part.
    QRect span = upper;
    QString caption = books_.column(column).name;
    for (const AccountBooks::HeaderSpan &s : books_.spans()) {
      if (column < s.first || column >= s.first + s.count)
        continue;
      caption = s.caption;
      const int left = sectionViewportPosition(s.first - 1);
      int right = left;
      // Hidden columns add no width. For a span of columns 3 and 4, 80 and 100 pixels wide, both
      // sections centre the caption in the same 180 pixels and each shows its own part of it.
      for (int c = s.first; c < s.first + s.count; ++c)
        right += isSectionHidden(c - 1) ? 0 : sectionSize(c - 1);
      span = QRect(left, upper.top(), right - left, upper.height());
    }
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(span, Qt::AlignCenter, caption);
    painter->setPen(line);
    painter->drawLine(upper.bottomLeft(), upper.bottomRight());
    // The right border is drawn only by the column where the span ends; inside a merged cell no
    // line is wanted.
    if (span.right() <= rect.right() + 1)
      painter->drawLine(rect.topRight(), upper.bottomRight());
    if (twoRows) {
      // The lower row takes what the halving left over: of 41 pixels the upper row gets 20 and
      // this one 21.
      const QRect lower(rect.left(), upper.bottom() + 1, rect.width(), rect.bottom() - upper.bottom());
      painter->setPen(palette().color(QPalette::ButtonText));
      painter->drawText(lower, Qt::AlignCenter, books_.lowerHeader(column));
      painter->setPen(line);
      painter->drawLine(lower.topRight(), lower.bottomRight());
      painter->drawLine(lower.bottomLeft(), lower.bottomRight());
    }
    painter->restore();
  }

private:
  const AccountBooks &books_;
};

// The position in this list is also the icon number, so "新增" uses BookIcon1.png and "退出"
// BookIcon15.png. Moving an entry changes the icons of those after it.
const char16_t *const kToolbar[] = {u"新增", u"修改", u"删除",     u"启用",     u"停用",
                                    u"审核", u"过账", u"企业未达", u"银行未达", u"打印",
                                    u"预览", u"导出", u"过滤",     u"列属性",   u"退出"};
// Each caption is at once the menu text, the key matched against books_.operations() and the
// command given to BooksCommand(), so a change of wording has to be made in all three places.
const char16_t *const kOperations[] = {u"新增",     u"修改",     u"删除",       u"启用",     u"停用",
                                       u"企业未达", u"银行未达", u"审核",       u"全部审核", u"过账",
                                       u"全部过账", u"反审核",   u"全部反审核", u"反过账",   u"全部反过账"};

} // namespace

// With a null params the window filters by its own values in own_. Otherwise it works on the
// caller's object, which has to outlive the window.
FrmCashier_AccountBooks::FrmCashier_AccountBooks(db::Database &db, BookParams *params, QWidget *parent)
    : QMainWindow(parent), books_(db), params_(params ? params : &own_) {
  setAttribute(Qt::WA_DeleteOnClose);
  resize(1100, 620);
  grid_ = new SheetView(this);
  model_ = grid_->sheet();
  grid_->setHorizontalHeader(new BookHeader(books_, grid_));
  grid_->setRowSelection(false);
  // No row numbers, as in the other cashier grids: the journals' stored
  // widths fill a 1024-pixel screen to within a few pixels, which a number
  // column would push behind a scroll bar.
  grid_->verticalHeader()->hide();
  setCentralWidget(grid_);
  buildCommandBars();
  // Qt sends this signal for widths set by code as well. loading_ tells the two apart, so that
  // only a width dragged by the user is recorded while a book is being loaded.
  connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int) {
    if (!loading_)
      books_.setColumnWidth(logical + 1, grid_->columnWidthTwips(logical));
  });
  // The grid row is turned into the row number of books_ by sourceRow() before anything is
  // changed.
  connect(grid_, &SheetView::sheetDoubleClicked, this, [this](int row, int) {
    if (row >= 0 && books_.offersModify())
      modifyRow(grid_->sourceRow(row));
  });
}

FrmCashier_AccountBooks::~FrmCashier_AccountBooks() {
  // The grid's header reads the books, which go before the child widgets.
  delete grid_;
}

void FrmCashier_AccountBooks::buildCommandBars() {
  QMenu *file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
  for (const char *c : {"打印", "预览", "页面", "导出", "退出"}) {
    const QString caption = QString::fromUtf8(c);
    file->addAction(caption, this, [this, caption] { BooksCommand(caption); });
  }
  editMenu_ = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
  for (const char *c : {"过滤", "列属性"}) {
    const QString caption = QString::fromUtf8(c);
    editActions_.insert(caption,
                        editMenu_->addAction(caption, this, [this, caption] { BooksCommand(caption); }));
  }
  operationMenu_ = menuBar()->addMenu(QStringLiteral("操作(&O)"));
  for (const char16_t *c : kOperations) {
    const QString caption = QString::fromUtf16(c);
    operations_.insert(caption,
                       operationMenu_->addAction(caption, this, [this, caption] { BooksCommand(caption); }));
  }
  toolBar_ = addToolBar(QStringLiteral("账表"));
  toolBar_->setMovable(false);
  // 32-pixel icons with the caption under them on 68 x 56 buttons; the
  // icons are drawn at build time, BookIcon1.png on in toolbar order.
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolBar_->setIconSize(QSize(32, 32));
  int number = 0;
  for (const char16_t *c : kToolbar) {
    const QString caption = QString::fromUtf16(c);
    const QIcon icon =
        pictureIcon(ProgramFolder::resolve(QStringLiteral("Bin\\BookIcon%1.png").arg(++number)));
    QAction *action = toolBar_->addAction(icon, caption, this, [this, caption] { BooksCommand(caption); });
    actions_.insert(caption, action);
    if (QWidget *button = toolBar_->widgetForAction(action))
      button->setFixedSize(68, 56);
  }
  categoryLabel_ = new QLabel(QStringLiteral("账户类别："), toolBar_);
  categoryLabelAction_ = toolBar_->addWidget(categoryLabel_);
  category_ = new QComboBox(toolBar_);
  // The items are added before the signal is connected; otherwise choosing the first one would
  // already run the "类别" command and read a book during construction.
  category_->addItems({QStringLiteral("现金"), QStringLiteral("银行存款")});
  categoryAction_ = toolBar_->addWidget(category_);
  connect(category_, &QComboBox::currentTextChanged, this, [this] { BooksCommand(QStringLiteral("类别")); });
}

// Relies on books_.caption being set, so AddTable() calls it after handing over the book. Entries
// are only hidden, never removed; the category box and the edit menu exclude each other.
void FrmCashier_AccountBooks::showCommands() {
  const QSet<QString> bar = books_.toolbar(), ops = books_.operations();
  for (auto it = actions_.begin(); it != actions_.end(); ++it)
    it.value()->setVisible(bar.contains(it.key()));
  for (auto it = operations_.begin(); it != operations_.end(); ++it)
    it.value()->setVisible(ops.contains(it.key()));
  operationMenu_->menuAction()->setVisible(!ops.isEmpty());
  const bool initial = books_.caption == QStringLiteral("出纳初始数据");
  editMenu_->menuAction()->setVisible(!initial);
  editActions_.value(QStringLiteral("过滤"))->setVisible(bar.contains(QStringLiteral("过滤")));
  editActions_.value(QStringLiteral("列属性"))->setVisible(bar.contains(QStringLiteral("列属性")));
  categoryLabelAction_->setVisible(initial);
  categoryAction_->setVisible(initial);
}

// Only names the book; the data follows with the next AddTable(). The name is kept apart from the
// window title, because callers may set another title afterwards.
void FrmCashier_AccountBooks::setBook(const QString &book) {
  book_ = book;
  setWindowTitle(book);
}

QString FrmCashier_AccountBooks::book() const {
  return book_.isEmpty() ? windowTitle() : book_;
}

void FrmCashier_AccountBooks::AddTable() {
  // Reading the same book again (each activation does) keeps the user's
  // place, so that a row clicked as the window came up stays chosen.
  const QString book = this->book();
  // Has to be worked out before books_.caption is overwritten below, as it compares the book shown
  // so far with the one wanted.
  const bool sameBook = books_.caption == book && books_.rowCount() > 0;
  const int row = sameBook ? grid_->activeRow() : -1, column = grid_->activeColumn();
  // Caption, filter values and category are the inputs of books_.AddTable() and must be in place
  // before it runs.
  books_.caption = book;
  books_.params = *params_;
  books_.category = category_->currentText();
  loading_ = true;
  grid_->setUpdatesEnabled(false);
  books_.AddTable();
  if (books_.isBook())
    showCommands();
  fillGrid();
  // If fewer rows come back, the last one is chosen: row 9 of a book that now has 8 rows becomes
  // row 7. For another book row is -1 and no cell is set.
  if (row >= 0 && books_.rowCount() > 0)
    grid_->setActiveCell(std::min(row, books_.rowCount() - 1), std::max(column, 0));
  grid_->setUpdatesEnabled(true);
  loading_ = false;
}

// Copies books_ into the grid without reading the database itself. Columns shift from 1-based to
// 0-based, while rows count from 0 on both sides.
void FrmCashier_AccountBooks::fillGrid() {
  model_->clearRows();
  model_->setColumnCount(books_.columnCount());
  for (int c = 1; c <= books_.columnCount(); ++c) {
    const int i = c - 1;
    model_->setColumnType(i, SheetCellType::Text);
    model_->setHeaderText(i, books_.column(c).name);
    model_->setColumnForeColor(i, c == books_.redColumn() ? QColor(255, 0, 0) : QColor());
    const int a = books_.alignment(c);
    // Alignment 1 is right, 2 is centred and anything else is left. Code 1 also marks the columns
    // treated as amounts further down.
    model_->setColumnAlignment(i, Qt::AlignVCenter | (a == 1   ? Qt::AlignRight
                                                      : a == 2 ? Qt::AlignHCenter
                                                               : Qt::AlignLeft));
    grid_->setColumnHidden(i, !books_.columnShown(c));
    if (books_.columnShown(c))
      grid_->setColumnWidthTwips(i, int(books_.column(c).widthTwips));
  }
  model_->setRowCount(books_.rowCount());
  for (int r = 0; r < books_.rowCount(); ++r) {
    for (int c = 1; c <= books_.columnCount(); ++c)
      model_->setValue(r, c - 1, books_.text(r, c));
    const QColor back = books_.rowColor(r);
    model_->setRowBackColor(r, back.isValid() ? back : QColor());
  }
  // Amounts show whole, whatever width the book keeps for their column.
  QList<int> amounts;
  for (int c = 1; c <= books_.columnCount(); ++c)
    if (books_.alignment(c) == 1 && books_.columnShown(c))
      amounts << c - 1;
  // The flag is restored, not cleared, because AddTable() calls this with loading_ already true
  // and refillInPlace() with it false.
  const bool loading = loading_;
  loading_ = true; // a width widened for the amounts is no width the user set
  showAmountsWhole(grid_, amounts);
  loading_ = loading;
  grid_->horizontalHeader()->updateGeometry();
  grid_->horizontalHeader()->viewport()->update();
}

void FrmCashier_AccountBooks::refillInPlace() {
  // The grid shows the changed cells and keeps the user's place.
  const int row = grid_->activeRow(), column = grid_->activeColumn();
  fillGrid();
  if (row >= 0)
    grid_->setActiveCell(row, std::max(column, 0));
}

// Gives the row in the numbering of books_, or -1 when nothing is chosen. The row commands pass it
// on unchecked, so whatever receives it has to cope with -1.
int FrmCashier_AccountBooks::activeRow() const {
  if (books_.rowCount() == 0 || grid_->activeRow() < 0)
    return -1;
  return grid_->sourceRow(grid_->activeRow());
}

void FrmCashier_AccountBooks::newRow() {
  const QString c = books_.caption;
  if (c == QStringLiteral("出纳初始数据")) {
    data::OpenRequest r;
    r.window = QStringLiteral("Frm出纳管理_账户管理");
    r.mode = QStringLiteral("新增账户");
    r.caption = r.mode;
    r.parent = this;
    r.arguments = {{QStringLiteral("ID"), QString()}, {QStringLiteral("AccItem"), category_->currentText()}};
    // The opener may answer with nothing at all, which counts as false here; the book is read
    // again only when the editor reports a change.
    if (data::Opener::instance().open(r).value_or(false).toBool())
      AddTable();
    return;
  }
  openEntry(QString());
}

void FrmCashier_AccountBooks::openEntry(const QString &id) {
  JournalClosedHook hook;
  // The entry window is not waited for and may close after this one has been deleted. The guarded
  // pointer turns null then, and the hook does nothing.
  QPointer<FrmCashier_AccountBooks> self(this);
  hook.run = [self] {
    if (self)
      self->AddTable();
  };
  data::OpenRequest r;
  r.window = QStringLiteral("Frm出纳管理_数据录入");
  r.mode = books_.caption + QStringLiteral("录入");
  r.caption = r.mode;
  r.parent = this;
  r.arguments = {{QStringLiteral("ID"), id},
                 {QStringLiteral("MyAcc"), params_->MyAcc},
                 {QStringLiteral("AddTable"), QVariant::fromValue(hook)}};
  data::Opener::instance().open(r);
}

void FrmCashier_AccountBooks::openOpeningItems(const QString &bookCaption) {
  if (books_.caption != QStringLiteral("出纳初始数据"))
    return;
  const int row = activeRow();
  if (row < 0)
    return;
  const QString code = books_.accountCode(row);
  // Also changes the account for every window that shares these values. The opened window gets the
  // code as an argument and keeps it in its own parameters.
  params_->MyAcc = code;
  data::OpenRequest r;
  r.window = QStringLiteral("Frm出纳管理_账表");
  r.mode = bookCaption;
  r.caption = bookCaption;
  r.parent = this;
  r.arguments = {{QStringLiteral("MyAcc"), code}};
  data::Opener::instance().open(r);
}

void FrmCashier_AccountBooks::columnProperties() {
  data::OpenRequest r;
  r.window = QStringLiteral("Frm公共_列属性");
  r.caption = books_.caption;
  r.setsLoadCaption = true;
  r.parent = this;
  // The books address columns by position, so the order stays as it is.
  r.arguments = {{QStringLiteral("HideOrderButtons"), true}, {QStringLiteral("Key"), books_.caption}};
  if (data::Opener::instance().open(r).value_or(false).toBool())
    AddTable();
}

// Takes a row of books_, not of the grid. Rows without a positive ID cannot be edited in the
// journals, and mayChange() has the last word before any editor opens.
void FrmCashier_AccountBooks::modifyRow(int row) {
  if (row < 0 || row >= books_.rowCount())
    return;
  const qint64 id = books_.rowId(row);
  if (id <= 0 && books_.caption != QStringLiteral("出纳初始数据"))
    return;
  if (!books_.mayChange(row, false))
    return;
  const QString c = books_.caption;
  if (c == QStringLiteral("出纳初始数据")) {
    data::OpenRequest r;
    r.window = QStringLiteral("Frm出纳管理_账户管理");
    r.mode = QStringLiteral("修改账户");
    r.caption = r.mode;
    r.parent = this;
    r.arguments = {{QStringLiteral("ID"), QString::number(id)},
                   {QStringLiteral("AccItem"), category_->currentText()}};
    if (data::Opener::instance().open(r).value_or(false).toBool())
      AddTable();
    return;
  }
  openEntry(QString::number(id));
}

// Writes to params only once the dialog was accepted. False means that the book has no filter,
// that the dialog could not start or that it was cancelled; the caller then leaves the book as it
// is.
bool FrmCashier_AccountBooks::showFilter(const QString &bookCaption, BookParams &params, QWidget *parent) {
  const auto kind = BookFilter::kindOfBook(bookCaption);
  if (!kind)
    return false;
  FrmCashier_BookFilter dialog(data::Session::current().db(), *kind, bookCaption, parent);
  if (!dialog.start(data::Session::current().currentPeriod()))
    return false;
  dialog.exec();
  if (!dialog.ResultDlg)
    return false;
  dialog.filter().accept(params);
  return true;
}

// Runs the command of that caption; an unknown one does nothing. "类别" is no menu entry but comes
// from the category box. Deleting reads the book again, while marking and enabling only refill the
// grid from books_.
void FrmCashier_AccountBooks::BooksCommand(const QString &caption) {
  if (caption == QStringLiteral("打印") || caption == QStringLiteral("预览")) {
    DrawGrid(caption == QStringLiteral("打印"));
  } else if (caption == QStringLiteral("页面")) {
    MyPrintSet dialog;
    books_.pageSetup(dialog);
  } else if (caption == QStringLiteral("导出")) {
    books_.exportToExcel();
  } else if (caption == QStringLiteral("过滤")) {
    if (showFilter(books_.caption, *params_, this))
      AddTable();
  } else if (caption == QStringLiteral("类别")) {
    if (!loading_)
      AddTable();
  } else if (caption == QStringLiteral("修改")) {
    modifyRow(activeRow());
  } else if (caption == QStringLiteral("新增")) {
    newRow();
  } else if (caption == QStringLiteral("删除")) {
    if (books_.deleteRow(activeRow()))
      AddTable();
  } else if (caption == QStringLiteral("启用") || caption == QStringLiteral("停用")) {
    if (books_.caption != QStringLiteral("出纳初始数据"))
      return;
    // The category is otherwise copied only by AddTable(), so it is brought up to date before the
    // account is switched.
    books_.category = category_->currentText();
    const int row = activeRow();
    if (caption == QStringLiteral("启用") ? books_.enableAccount(row) : books_.disableAccount(row))
      refillInPlace();
  } else if (caption == QStringLiteral("企业未达") || caption == QStringLiteral("银行未达")) {
    openOpeningItems(caption == QStringLiteral("企业未达") ? QStringLiteral("企业期初未达账")
                                                           : QStringLiteral("银行期初未达账"));
  } else if (caption == QStringLiteral("列属性")) {
    columnProperties();
  } else if (caption == QStringLiteral("审核") || caption == QStringLiteral("过账") ||
             caption == QStringLiteral("反审核") || caption == QStringLiteral("反过账")) {
    if (books_.markRow(activeRow(), caption))
      refillInPlace();
  } else if (caption.startsWith(QStringLiteral("全部"))) {
    // Dropping the first two characters leaves the single-row command: "全部反审核" becomes "反审核". The
    // exact comparisons above do not catch these captions.
    if (books_.markAll(caption.mid(2)))
      refillInPlace();
  } else if (caption == QStringLiteral("退出")) {
    close();
  }
}

// books_ lays the pages out for the current printer first, and nothing is shown if that fails.
// Printing and preview share this path and differ only in NowPrint.
void FrmCashier_AccountBooks::DrawGrid(bool NowPrint) {
  PreviewEngine engine;
  if (!books_.drawGrid(engine, CurrentPrinter::instance()))
    return;
  showReportPreview(engine, NowPrint, this);
}

void FrmCashier_AccountBooks::changeEvent(QEvent *event) {
  QMainWindow::changeEvent(event);
  // Every activation reads the book again.
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    AddTable();
}

void FrmCashier_AccountBooks::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // The first load happens here, so setBook() and the filter values have to be set before the
  // window is shown.
  AddTable();
}

} // namespace tq::cashier
