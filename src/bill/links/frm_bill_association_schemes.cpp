/*
 * Builds the dialog that pairs elements of a source template with elements of an associated one,
 * and passes the result to the scheme object for storage. Choosing a listed template puts its name
 * into CmbNew and loads its pairs into the grid. Clicking a cell records its position and lays the
 * one shared editor over it; closing the editor's list writes the text back through setCell().
 * Edits stay in the grid, marked by changed_, until CreateAssociation() checks and stores them.
 * Deleting a whole scheme goes to the scheme object at once, after a question.
 */
#include "bill/links/frm_bill_association_schemes.h"

#include "elements/text/combo_box.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/units.h"
#include "platform/ui/window_routines.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace tq::bill {

namespace {

// At 96 dpi a pixel is 15 twips, so a column of 3450 becomes 230 pixels and a row of 450 becomes
// 30.
int px(double twips) {
  return int(roundHalfEven(twipsToPixels(twips)));
}

// Plain text is forced because a QLabel otherwise guesses the format, and a template name that
// looks like markup would be rendered instead of shown.
QLabel *label(QWidget *parent, const QString &name, const QString &text, const QRect &at) {
  auto *l = new QLabel(parent);
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  l->setGeometry(at);
  return l;
}

// Push buttons in a QDialog are auto-default unless told otherwise; switching this off keeps Enter
// from pressing one of them by accident.
QPushButton *button(QWidget *parent, const QString &name, const QString &text, const QRect &at) {
  auto *b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setGeometry(at);
  b->setAutoDefault(false);
  return b;
}

// A small plus or minus drawn as the icon of a row button.
QIcon signIcon(bool plus) {
  // A new pixmap has undefined content, so it must be filled before drawing or the icon's
  // background would be random.
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QPen(QColor(0, 110, 0), 2));
  p.drawLine(3, 8, 13, 8);
  if (plus)
    p.drawLine(8, 3, 8, 13);
  return QIcon(pm);
}

SComboBox *combo(QWidget *parent, const QString &name) {
  auto *c = new SComboBox(parent);
  c->setObjectName(name);
  c->setStatus(1);
  QFont f(QStringLiteral("宋体"));
  f.setPointSizeF(9);
  c->setElementFont(f);
  return c;
}

} // namespace

// The widgets are children of the dialog or of its grid and are deleted with them. They are all
// created before the signals are connected, and the first fill comes last.
FrmBill_AssociationSchemes::FrmBill_AssociationSchemes(db::Database &db, const QString &source,
                                                       QWidget *parent)
    : QDialog(parent), scheme_(db, source) {
  setObjectName(windowName());
  setWindowTitle(captionPrefix() + source);
  SetFormIcon(this);
  resize(560, 430);

  label(this, QStringLiteral("Label1"), QStringLiteral("原票据："), QRect(16, 16, 70, 22));
  LblOld = label(this, QStringLiteral("LblOld"), QString(), QRect(86, 16, 200, 22));
  label(this, QStringLiteral("Label2"), QStringLiteral("关联票据："), QRect(16, 46, 70, 22));
  CmbNew = combo(this, QStringLiteral("CmbNew"));
  CmbNew->Move(86, 44, 200, 25);
  label(this, QStringLiteral("Label4"), QStringLiteral("已关联票据："), QRect(16, 80, 100, 22));
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));

  // The table starts with its single header row, an ordinary row 0, since Qt's own headers are
  // hidden. That is why code elsewhere treats rows below 1 as not editable.
  MSHFlexGrid1 = new QTableWidget(1, 2, this);
  MSHFlexGrid1->setObjectName(QStringLiteral("MSHFlexGrid1"));
  MSHFlexGrid1->horizontalHeader()->hide();
  MSHFlexGrid1->verticalHeader()->hide();
  MSHFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  MSHFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  MSHFlexGrid1->setColumnWidth(0, px(3450));
  MSHFlexGrid1->setColumnWidth(1, px(3450));
  MSHFlexGrid1->setRowHeight(0, px(450));
  const QString headers[] = {QStringLiteral("原票据控件"), QStringLiteral("关联目的控件")};
  for (int c = 0; c < 2; ++c) {
    auto *item = new QTableWidgetItem(headers[c]);
    item->setTextAlignment(Qt::AlignCenter);
    item->setBackground(QColor(236, 236, 236));
    MSHFlexGrid1->setItem(0, c, item);
  }
  // The picture is optional: without the file the header cell shows its text alone.
  const QString fix = ProgramFolder::resolve(QStringLiteral("Bin/FixImage.jpg"));
  if (QFileInfo(fix).isFile())
    MSHFlexGrid1->item(0, 0)->setIcon(QIcon(fix));

  // The editor is a child of the grid, so it is placed in grid coordinates. One editor serves all
  // cells and stays hidden until one is clicked.
  SComboBox1 = combo(MSHFlexGrid1, QStringLiteral("SComboBox1"));
  SComboBox1->hide();

  auto *add = new QToolButton(this);
  add->setObjectName(QStringLiteral("BtnAddRow"));
  add->setIcon(signIcon(true));
  auto *del = new QToolButton(this);
  del->setObjectName(QStringLiteral("BtnDelRow"));
  del->setIcon(signIcon(false));

  // Layout: the list on the left, the grid with its row buttons on the right.
  const int gridLeft = 150, gridTop = 104;
  // With 230-pixel columns the grid is 464 wide; the 4 extra pixels leave room for the frame.
  const int gridWidth = px(3450) * 2 + 4;
  ListBox1->setGeometry(16, gridTop, gridLeft - 26, 240);
  MSHFlexGrid1->setGeometry(gridLeft, gridTop, gridWidth, 240);
  add->setGeometry(gridLeft + gridWidth + 6, gridTop, 24, 24);
  del->setGeometry(gridLeft + gridWidth + 6, gridTop + 28, 24, 24);
  auto *line = new QFrame(this);
  line->setObjectName(QStringLiteral("Line1"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  // The width subtracts the left margin of 16, so the line ends exactly at the right edge used for
  // the buttons below.
  line->setGeometry(16, gridTop + 252, gridLeft + gridWidth + 30 - 16, 4);
  const int buttonsTop = gridTop + 266;
  auto *btnNew =
      button(this, QStringLiteral("BtnNew"), QStringLiteral("创建关系"), QRect(16, buttonsTop, 90, 28));
  auto *btnDel =
      button(this, QStringLiteral("BtnDel"), QStringLiteral("删除关系"), QRect(112, buttonsTop, 90, 28));
  // The right edge for the buttons: 150 + 464 + 30 = 644 with 230-pixel columns. Cancel then spans
  // 554 to 644 and OK 458 to 548, leaving a gap of 6.
  const int right = gridLeft + gridWidth + 30;
  auto *ok =
      button(this, QStringLiteral("BtnOK"), QStringLiteral("确  定"), QRect(right - 186, buttonsTop, 90, 28));
  auto *cancel = button(this, QStringLiteral("BtnCancel"), QStringLiteral("取  消"),
                        QRect(right - 90, buttonsTop, 90, 28));
  // This size follows from the layout and replaces the one set at the start, so moving the grid or
  // the buttons resizes the dialog too.
  resize(right + 16, buttonsTop + 44);

  // The names are asked for each time the list opens, so it shows the templates the scheme object
  // reports at that moment.
  connect(CmbNew, &SComboBox::DropDownOpen, this, [this] {
    CmbNew->Clear();
    for (const QString &t : scheme_.otherTemplates())
      CmbNew->AddItem(t, 0, QString());
  });
  connect(ListBox1, &QListWidget::itemClicked, this,
          [this](QListWidgetItem *item) { chooseListed(ListBox1->row(item)); });
  connect(MSHFlexGrid1, &QTableWidget::cellClicked, this, &FrmBill_AssociationSchemes::cellClicked);
  // Moving to another cell hides the editor, which would otherwise stay over the old one. On a
  // mouse click this signal comes at the press and cellClicked at the release, so the editor then
  // reappears in the new place.
  connect(MSHFlexGrid1, &QTableWidget::currentCellChanged, this, [this] { SComboBox1->hide(); });
  // The left column offers the source template's elements, and column 1 those of the template now
  // in CmbNew.
  connect(SComboBox1, &SComboBox::DropDownOpen, this, [this] {
    SComboBox1->Clear();
    const QString of = editColumn_ == 1 ? target() : scheme_.source();
    for (const QString &n : scheme_.elementNames(of))
      SComboBox1->AddItem(n, 0, QString());
  });
  // The row is -1 until a cell has been clicked, and then there is nowhere to write.
  connect(SComboBox1, &SComboBox::DropDownClose, this, [this](int &) {
    if (editRow_ > 0)
      setCell(editRow_, editColumn_, SComboBox1->Text());
  });
  connect(add, &QToolButton::clicked, this, &FrmBill_AssociationSchemes::BtnAddRow_Click);
  connect(del, &QToolButton::clicked, this, &FrmBill_AssociationSchemes::BtnDelRow_Click);
  connect(btnNew, &QPushButton::clicked, this, [this] { CreateAssociation(); });
  connect(btnDel, &QPushButton::clicked, this, &FrmBill_AssociationSchemes::BtnDel_Click);
  connect(ok, &QPushButton::clicked, this, &FrmBill_AssociationSchemes::BtnOK_Click);
  connect(cancel, &QPushButton::clicked, this, &FrmBill_AssociationSchemes::BtnCancel_Click);

  Form_Activate();
}

void FrmBill_AssociationSchemes::Form_Activate() {
  LblOld->setText(scheme_.source());
  ListBox1->clear();
  ListBox1->addItems(scheme_.associated());
}

QString FrmBill_AssociationSchemes::target() const {
  return CmbNew->Text();
}

// Row -1, which stands for no item, is ignored. A listed template that no longer exists is not
// loaded, and the grid keeps its rows.
void FrmBill_AssociationSchemes::chooseListed(int row) {
  if (row < 0 || row >= ListBox1->count())
    return;
  CmbNew->Clear();
  const QString name = ListBox1->item(row)->text();
  if (!scheme_.templateExists(name))
    return;
  CmbNew->setValue(name);
  LoadPairs();
}

// Shrinking to one row keeps the header and drops the pairs. The editor is hidden first because
// the cell under it goes away.
void FrmBill_AssociationSchemes::cutGrid() {
  SComboBox1->hide();
  MSHFlexGrid1->setRowCount(1);
}

// Cells are set directly and not through setCell(), so loading doesn't mark the grid as changed.
// Two pairs land in rows 1 and 2, below the header.
void FrmBill_AssociationSchemes::LoadPairs() {
  const QString name = target();
  // Selecting the entry from code doesn't load it again, because only itemClicked is connected to
  // chooseListed().
  for (int i = 0; i < ListBox1->count(); ++i)
    if (ListBox1->item(i)->text() == name)
      ListBox1->setCurrentRow(i);
  cutGrid();
  for (const AssociationScheme::Pair &p : scheme_.pairs(name)) {
    const int row = MSHFlexGrid1->rowCount();
    MSHFlexGrid1->insertRow(row);
    MSHFlexGrid1->setItem(row, 0, new QTableWidgetItem(p.first));
    MSHFlexGrid1->setItem(row, 1, new QTableWidgetItem(p.second));
  }
}

// Calls for the header or a position outside the grid do nothing, which also covers a remembered
// editor row that has since been removed.
void FrmBill_AssociationSchemes::setCell(int row, int column, const QString &text) {
  if (row < 1 || row >= MSHFlexGrid1->rowCount() || column < 0 || column > 1)
    return;
  // The table owns its items and deletes the one being replaced, so no pointer to a cell's item
  // may be kept across this call.
  MSHFlexGrid1->setItem(row, column, new QTableWidgetItem(text));
  // When the cell is the one being edited, the editor is brought into line with it; equal text is
  // not set again.
  if (row == editRow_ && column == editColumn_ && SComboBox1->Text() != text)
    SComboBox1->setValue(text);
  changed_ = true;
}

// Cells of an added row have no item until something is written, so a missing one reads as empty
// text.
QString FrmBill_AssociationSchemes::cell(int row, int column) const {
  const QTableWidgetItem *item = MSHFlexGrid1->item(row, column);
  return item ? item->text() : QString();
}

int FrmBill_AssociationSchemes::pairRows() const {
  return MSHFlexGrid1->rowCount() - 1;
}

// The position must be stored before the editor is used: its open handler picks the template by
// column, and its close handler writes to this row.
void FrmBill_AssociationSchemes::cellClicked(int row, int column) {
  if (row < 1)
    return;
  editRow_ = row;
  editColumn_ = column;
  SComboBox1->setValue(cell(row, column));
  // Over the cell, one pixel inside its lines.
  const QRect r = MSHFlexGrid1->visualRect(MSHFlexGrid1->model()->index(row, column));
  // visualRect() is relative to the viewport, whereas the editor's parent is the grid itself, so
  // the corner has to be converted.
  const QPoint at = MSHFlexGrid1->viewport()->mapTo(MSHFlexGrid1, r.topLeft());
  SComboBox1->Move(at.x(), at.y() + 1, r.width() - 2, r.height() - 2);
  SComboBox1->show();
  SComboBox1->raise();
}

// Rows are taken as they stand, in grid order, so an added row that was never filled yields a pair
// of two empty texts.
QList<AssociationScheme::Pair> FrmBill_AssociationSchemes::gridPairs() const {
  QList<AssociationScheme::Pair> out;
  for (int r = 1; r < MSHFlexGrid1->rowCount(); ++r)
    out << AssociationScheme::Pair(cell(r, 0), cell(r, 1));
  return out;
}

// Nothing is written without a target name or an edit. An empty grid always asks before replacing;
// a filled one asks only when the template is already listed.
FrmBill_AssociationSchemes::Saved FrmBill_AssociationSchemes::CreateAssociation() {
  const QString name = target();
  if (name.isEmpty() || !changed_)
    return Saved::Nothing;
  const QList<AssociationScheme::Pair> pairs = gridPairs();
  const QString question = QStringLiteral("票据\"%1\"已设置关联控件，是否覆盖？").arg(name);
  if (pairs.isEmpty()) {
    if (!ui::ask(question))
      return Saved::Declined;
  } else {
    // Kinds are compared before the list is touched, so a mismatch leaves both the list and the
    // stored scheme as they were.
    if (scheme_.kindsMismatch(name, pairs)) {
      ui::warn(mismatchText());
      return Saved::Mismatch;
    }
    ListBox1->setFocus();
    if (ListBox1->findItems(name, Qt::MatchExactly).isEmpty())
      ListBox1->addItem(name);
    else if (!ui::ask(question))
      return Saved::Declined;
  }
  if (!scheme_.replace(name, pairs)) {
    ui::warn(scheme_.lastError());
    return Saved::Failed;
  }
  return Saved::Written;
}

// The new row is appended with no items in it; the user fills it by clicking its cells.
void FrmBill_AssociationSchemes::BtnAddRow_Click() {
  MSHFlexGrid1->insertRow(MSHFlexGrid1->rowCount());
  changed_ = true;
}

void FrmBill_AssociationSchemes::BtnDelRow_Click() {
  // The current row is -1 with no selection and 0 on the header; neither may be removed.
  const int row = MSHFlexGrid1->currentRow();
  if (row < 1)
    return;
  SComboBox1->hide();
  MSHFlexGrid1->removeRow(row);
  changed_ = true;
  DialogResult = true;
}

void FrmBill_AssociationSchemes::BtnDel_Click() {
  QListWidgetItem *item = ListBox1->currentItem();
  if (!item)
    return;
  // The name is copied now because the item is deleted further down, while the text is still
  // needed for the question and the removal.
  const QString name = item->text();
  if (UiService::instance().messageBox(QStringLiteral("确定删除关联方案\"%1\"吗？").arg(name),
                                       MsgButtons::OkCancel, MsgIcon::Question) != MsgAnswer::Ok)
    return;
  // The stored scheme goes first: if that fails, the entry stays in the list and still matches
  // what is stored.
  if (!scheme_.remove(name)) {
    ui::warn(scheme_.lastError());
    return;
  }
  // takeItem() hands ownership back to the caller, so the item has to be deleted here.
  delete ListBox1->takeItem(ListBox1->row(item));
  cutGrid();
  DialogResult = true;
}

// OK runs the same save as the create button, so with no edits pending it writes nothing and just
// closes.
void FrmBill_AssociationSchemes::BtnOK_Click() {
  // A refused pairing keeps the dialog open with the user's pairs, so
  // that they can be put right instead of lost.
  if (CreateAssociation() == Saved::Mismatch)
    return;
  DialogResult = true;
  changed_ = false;
  accept();
}

void FrmBill_AssociationSchemes::BtnCancel_Click() {
  DialogResult = false;
  reject();
}

} // namespace tq::bill
