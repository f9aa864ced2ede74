/*
 * Shows one labelled field per column of a data table and writes them as a new row or over an
 * existing one. The constructor takes the columns from logic_, calls AddField() for each and, when
 * changing a row, fills the fields by fillFromRow(). SaveRecord() gathers the texts in the same
 * order and gives them to logic_, which does the writing. Labels, fields, columns and values are
 * matched by position alone, so their order must stay the same throughout.
 */
#include "datatables/frm_bill_data_table_row_editor.h"

#include "elements/text/combo_box.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/window_routines.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace tq {

namespace {

// There are 15 twips to a pixel at 96 dpi, so the width 7890 becomes 526 pixels.
int px(int twips) {
  return qRound(twips / 15.0);
}

} // namespace

// Only works out the mode from the caption; the constructor below does the building.
FrmBill_DataTableRowEditor::FrmBill_DataTableRowEditor(db::Database &db, const QString &table,
                                                       const QString &caption, qint64 rowId, QWidget *parent)
    : FrmBill_DataTableRowEditor(db, table, datatables::RowEditorLogic::modeOfCaption(caption), caption,
                                 rowId, parent) {}

FrmBill_DataTableRowEditor::FrmBill_DataTableRowEditor(db::Database &db, const QString &table,
                                                       datatables::RowEditorLogic::Mode mode,
                                                       const QString &caption, qint64 rowId, QWidget *parent)
    : QDialog(parent), logic_(db, table), mode_(mode), rowId_(rowId) {
  setObjectName(QStringLiteral("Frm票据打印_资料表编辑"));
  setWindowTitle(caption.isEmpty() ? QStringLiteral("编辑") : caption);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(px(7890), px(5445));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(236, 241, 245));
  setPalette(pal);
  SetFormIcon(this);

  scroller_ = new QScrollArea(this);
  scroller_->setObjectName(QStringLiteral("Resizer1"));
  scroller_->setGeometry(0, 0, px(7860), px(4680));
  scroller_->setFrameShape(QFrame::NoFrame);
  scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller_->setWidgetResizable(false);
  panel_ = new QWidget;
  panel_->setAutoFillBackground(false);
  // The panel is 504 pixels wide in a scroller of 524, which leaves room for the vertical scroll
  // bar; the horizontal one is switched off.
  panel_->resize(px(7860) - 20, 0);
  scroller_->setWidget(panel_);
  scroller_->viewport()->setAutoFillBackground(false);

  auto *line = new QFrame(this);
  line->setObjectName(QStringLiteral("Line1"));
  line->setGeometry(px(120), px(4800), px(7710) - px(120), 1);
  line->setFrameShape(QFrame::NoFrame);
  line->setAutoFillBackground(true);
  QPalette linePal = line->palette();
  linePal.setColor(QPalette::Window, QColor(192, 192, 192));
  line->setPalette(linePal);

  ok_ = new QPushButton(QStringLiteral("确  定"), this);
  ok_->setObjectName(QStringLiteral("BtnOK"));
  ok_->setGeometry(px(4905), px(4980), px(1185), px(360));
  cancel_ = new QPushButton(QStringLiteral("取  消"), this);
  cancel_->setObjectName(QStringLiteral("BtnCancel"));
  cancel_->setGeometry(px(6255), px(4980), px(1185), px(360));
  connect(ok_, &QPushButton::clicked, this, &FrmBill_DataTableRowEditor::SaveRecord);
  // Cancelling leaves DialogResult false, which tells the caller that there is nothing to read
  // again.
  connect(cancel_, &QPushButton::clicked, this, [this] {
    DialogResult = false;
    reject();
  });

  // The order of columns() fixes the order of the fields, and SaveRecord() relies on it.
  for (const QString &name : logic_.columns())
    AddField(name);
  // A new row starts with empty fields.
  if (mode_ == datatables::RowEditorLogic::Mode::Update)
    fillFromRow();
}

void FrmBill_DataTableRowEditor::AddField(const QString &name) {
  // Rows count from 1, as in label() and field(). The third field makes the panel 500 * 3 + 250 =
  // 1750 twips high, about 117 pixels.
  const int row = int(fields_.size()) + 1;
  // The scroll height grows by one field row (the last field's lower edge
  // and a margin below it).
  panel_->resize(panel_->width(), px(500 * row + 250));

  auto *label = new QLabel(panel_);
  label->setTextFormat(Qt::PlainText);
  label->setText(datatables::RowEditorLogic::labelOf(name));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setGeometry(0, px(datatables::RowEditorLogic::labelTopTwips(row)), px(1500), px(180) + 2);
  label->show();
  labels_ << label;

  auto *field = new SComboBox(panel_);
  field->setObjectName(QStringLiteral("SComboBox_%1").arg(row));
  field->setStatus(1);
  QFont f(QStringLiteral("宋体"));
  f.setPointSizeF(9);
  field->setElementFont(f);
  field->Move(px(1605), px(datatables::RowEditorLogic::fieldTopTwips(row)), px(5295), px(375));
  // One field is one line: a long value scrolls within it rather than wrap
  // to a second line the field's height cuts.
  field->setOneLineShowingEnd(true);
  field->setText(QString());
  field->Clear();
  field->show();
  fields_ << field;
}

void FrmBill_DataTableRowEditor::fillFromRow() {
  QStringList values;
  if (!logic_.read(rowId_, &values))
    return;
  // Values go to the fields by position, and the shorter of the two lists ends the loop.
  for (int i = 0; i < fields_.size() && i < values.size(); ++i)
    fields_.at(i)->setValue(values.at(i));
}

void FrmBill_DataTableRowEditor::SaveRecord() {
  QStringList values;
  for (SComboBox *f : fields_)
    values << f->Text();
  // On failure the dialog stays open with what was typed, so it can be corrected and tried again.
  if (!logic_.save(mode_, rowId_, values)) {
    UiService::instance().messageBox(logic_.lastError(), MsgButtons::Ok, MsgIcon::Exclamation);
    return;
  }
  // Set before accept() so that the caller finds it true when exec() returns.
  DialogResult = true;
  accept();
}

} // namespace tq
