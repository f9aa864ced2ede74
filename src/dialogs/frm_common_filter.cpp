/*
 * Lets the user build a filter from rows of four combo boxes: link, column, comparison and value.
 * The boxes open up one after another: filling or opening one enables the next, and a change in a
 * value box enables the next row's link and adds a row when the last is reached. A value box that
 * is enabled marks its row as counted for FilterSqlBuilder. Code that fills or clears rows blocks
 * the boxes' signals, since those handlers would move the marker or add rows. FilterSchemes stores
 * and reloads the rows by name.
 */
#include "dialogs/frm_common_filter.h"

#include "platform/ui/ui_service.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include <functional>

namespace tq::dialogs {

// A drop-down that says when its list is about to open, so that lists are
// filled at that moment.
class PopupCombo : public QComboBox {
public:
  using QComboBox::QComboBox;
  std::function<void()> aboutToOpen;
  void showPopup() override {
    // Runs before the base class shows the list, so items added by the callback are already in it.
    if (aboutToOpen)
      aboutToOpen();
    QComboBox::showPopup();
  }
};

namespace {

constexpr int kRowStep = 25; // 380 twips
// The list offers symbols, but the boxes can be typed in, and the builder also takes words such as
// "大于等于".
const QStringList kComparisons{QStringLiteral("="),   QStringLiteral(">"),  QStringLiteral("<"),
                               QStringLiteral(">="),  QStringLiteral("<="), QStringLiteral("<>"),
                               QStringLiteral("包含")};

} // namespace

FrmCommon_Filter::FrmCommon_Filter(db::Database &db, const QString &windowKey,
                                   const QList<FilterColumn> &columns, QWidget *parent)
    : QDialog(parent), master_(columns), schemes_(db, windowKey) {
  setObjectName(QStringLiteral("Frm公共_过滤"));
  setWindowTitle(windowKey);
  setFixedSize(521, 300);
  auto *label1 = new QLabel(QStringLiteral("过滤方案："), this);
  scheme_ = new QComboBox(this);
  scheme_->setGeometry(90, 16, 235, 25);
  // On the box's line: as high as the box, the text centred in it.
  label1->setGeometry(24, 16, 66, 25);
  scheme_->setEditable(true);
  auto *save = new QPushButton(QStringLiteral("保存方案"), this);
  save->setGeometry(331, 16, 80, 25);
  auto *del = new QPushButton(QStringLiteral("删除方案"), this);
  del->setGeometry(417, 16, 80, 25);
  auto *group = new QGroupBox(QStringLiteral("过滤条件"), this);
  group->setGeometry(8, 48, 505, 201);
  auto *l2 = new QLabel(QStringLiteral("内容："), group);
  l2->move(63, 18);
  auto *l3 = new QLabel(QStringLiteral("比较关系："), group);
  l3->move(206, 18);
  auto *l4 = new QLabel(QStringLiteral("比较值："), group);
  l4->move(293, 18);
  scroll_ = new QScrollArea(group);
  scroll_->setGeometry(2, 40, 500, 152);
  scroll_->setFrameShape(QFrame::NoFrame);
  area_ = new QWidget;
  // Six rows of 25 pixels plus 2 make 152, exactly the height of the scroll area; a seventh row
  // makes it scroll.
  area_->resize(480, 6 * kRowStep + 2);
  scroll_->setWidget(area_);
  marker_ = new QPushButton(QStringLiteral("×"), area_);
  marker_->setStyleSheet(QStringLiteral("QPushButton { background: rgb(220,0,0); color: white; border: none; "
                                        "font-weight: bold; }"));
  marker_->setGeometry(2, 4, 16, 16);
  marker_->setToolTip(QStringLiteral("清除当前行"));
  connect(marker_, &QPushButton::clicked, this, &FrmCommon_Filter::ClearCurrentRow);
  auto *clear = new QPushButton(QStringLiteral("清除条件"), this);
  clear->setGeometry(237, 268, 79, 24);
  auto *okButton = new QPushButton(QStringLiteral("确  定"), this);
  okButton->setGeometry(327, 268, 79, 24);
  auto *cancel = new QPushButton(QStringLiteral("取  消"), this);
  cancel->setGeometry(417, 268, 79, 24);
  // Enter applies the filter wherever it is pressed; no other button takes
  // it over by having the focus.
  for (QPushButton *b : {save, del, marker_, clear, cancel})
    b->setAutoDefault(false);
  okButton->setDefault(true);
  auto *line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setGeometry(8, 258, 505, 2);

  for (int i = 0; i < 6; ++i)
    AddConditionRow();
  connect(save, &QPushButton::clicked, this, &FrmCommon_Filter::SaveFilterScheme);
  connect(del, &QPushButton::clicked, this, &FrmCommon_Filter::DeleteScheme);
  connect(clear, &QPushButton::clicked, this, &FrmCommon_Filter::ClearAllConditions);
  connect(okButton, &QPushButton::clicked, this, &FrmCommon_Filter::ok);
  connect(cancel, &QPushButton::clicked, this, [this] {
    DialogResult = false;
    reject();
  });
  scheme_->addItems(schemes_.names());
  // No scheme looks chosen at the start, although adding items to an empty box selects the first
  // one.
  scheme_->setCurrentIndex(-1);
  // activated comes from a choice by the user, not from code, so setting the box's text after a
  // save does not reload the scheme.
  connect(scheme_, &QComboBox::activated, this, [this](int i) { LoadFilterScheme(scheme_->itemText(i)); });
  // Brings the new rows to their starting state: the first column box is enabled and the others
  // wait.
  ClearAllConditions();
}

FrmCommon_Filter::~FrmCommon_Filter() = default;

void FrmCommon_Filter::setCurrentRow(int i) {
  current_ = i;
  // Follows the row spacing: row 2 puts the marker at 2 * 25 + 4 = 54.
  marker_->move(2, i * kRowStep + 4);
}

void FrmCommon_Filter::AddConditionRow() {
  // The handlers below keep this index. It stays right because rows are added and removed at the
  // end only.
  const int i = int(rows_.size());
  auto make = [this](int x, int width) {
    auto *box = new PopupCombo(area_);
    box->setEditable(true);
    box->setGeometry(x, 0, width, 24);
    box->show();
    return box;
  };
  // The link box starts right of the current-row marker (2 to 18).
  auto *link = make(20, 39);
  auto *column = make(63, 137);
  auto *comparison = make(206, 81);
  auto *value = make(293, 187);
  const int y = i * kRowStep;
  for (QComboBox *b : {static_cast<QComboBox *>(link), static_cast<QComboBox *>(column),
                       static_cast<QComboBox *>(comparison), static_cast<QComboBox *>(value)})
    b->move(b->x(), y);
  // The first row has no condition before it to link to; its box exists but stays hidden, so that
  // every row has the same four boxes.
  link->setVisible(i > 0);
  link->setEnabled(false);
  column->setEnabled(i == 0);
  comparison->setEnabled(false);
  value->setEnabled(false);
  // The row must be stored before its handlers can run, as they look it up with rows_.at(i). They
  // keep the index and not a reference, because adding a row may move the stored rows.
  rows_.push_back({link, column, comparison, value});
  area_->resize(area_->width(), int(rows_.size()) * kRowStep + 2);

  link->aboutToOpen = [this, link, i] {
    setCurrentRow(i);
    // clear() also empties the edit text, so what the user typed is kept aside and put back once
    // the list is filled.
    const QString text = link->currentText();
    link->clear();
    link->addItems({QStringLiteral("且"), QStringLiteral("或")});
    link->setCurrentText(text);
    rows_.at(i).column->setEnabled(true);
    // From the sixth row on, opening the last row's link list already adds a spare row: with six
    // rows, i = 5 adds the seventh.
    if (i >= 5 && i + 1 == int(rows_.size()))
      AddConditionRow();
  };
  column->aboutToOpen = [this, column, i] {
    rows_.at(i).comparison->setEnabled(true);
    const QString text = column->currentText();
    column->clear();
    for (const FilterColumn &c : master_)
      column->addItem(c.name, c.type);
    column->setCurrentText(text);
  };
  comparison->aboutToOpen = [this, comparison, i] {
    rows_.at(i).value->setEnabled(true);
    const QString text = comparison->currentText();
    comparison->clear();
    comparison->addItems(kComparisons);
    comparison->setCurrentText(text);
  };
  value->aboutToOpen = [this, i] { FillValueList(i); };
  // Typing along a row enables the row's next box, as opening its list does.
  connect(link, &QComboBox::currentTextChanged, this, [this, i](const QString &t) {
    // Refilling a list empties the text for a moment; the test ignores that, and emptying a box
    // does not lock the next one again.
    if (!t.isEmpty())
      rows_.at(i).column->setEnabled(true);
  });
  connect(column, &QComboBox::currentTextChanged, this, [this, i](const QString &t) {
    if (!t.isEmpty())
      rows_.at(i).comparison->setEnabled(true);
  });
  connect(comparison, &QComboBox::currentTextChanged, this, [this, i](const QString &t) {
    if (!t.isEmpty())
      rows_.at(i).value->setEnabled(true);
  });
  connect(value, &QComboBox::currentTextChanged, this, [this, i](const QString &t) {
    setCurrentRow(i);
    // Adding the row first makes sure that row i + 1 exists for the line that enables its link.
    if (i + 1 == int(rows_.size()))
      AddConditionRow();
    rows_.at(i + 1).link->setEnabled(true);
    // An early warning only; the text stays in the box, and ok() refuses the row for the same
    // character if it is counted.
    if (t.contains(QLatin1Char('\'')))
      ui::warn(FilterSqlBuilder::quoteWarning());
  });
}

void FrmCommon_Filter::ClearAllConditions() {
  // Rows past the sixth are deleted from the end, which keeps the indexes held by the remaining
  // handlers right.
  while (rows_.size() > 6) {
    const RowBoxes b = rows_.back();
    for (QComboBox *c : {b.link, b.column, b.comparison, b.value})
      delete c;
    rows_.pop_back();
  }
  for (const RowBoxes &b : rows_)
    for (QComboBox *c : {b.link, b.column, b.comparison, b.value}) {
      // Without the block, emptying the sixth row's value would call its handler, which adds a row
      // while this loop is still walking rows_.
      const QSignalBlocker block(c);
      c->setEditText(QString());
      c->setCurrentIndex(-1);
      c->setEnabled(false);
    }
  // The first column box is the entry to the whole chain; with it disabled, no condition could be
  // started.
  rows_.front().column->setEnabled(true);
  area_->resize(area_->width(), 6 * kRowStep + 2);
}

void FrmCommon_Filter::ClearCurrentRow() {
  // ClearAllConditions() may have deleted the marked row, as it leaves current_ as it was.
  if (current_ < 0 || current_ >= int(rows_.size()))
    return;
  const RowBoxes &b = rows_.at(current_);
  for (QComboBox *c : {b.link, b.column, b.comparison, b.value}) {
    const QSignalBlocker block(c);
    c->setEditText(QString());
  }
  // The row goes back to waiting for its link. The first row has none, so its column box stays
  // enabled.
  if (current_ > 0)
    b.column->setEnabled(false);
  b.comparison->setEnabled(false);
  b.value->setEnabled(false);
  // The next row's link cannot be chosen until this row has a value again; the rows below keep
  // their texts and do not move up.
  if (current_ + 1 < int(rows_.size()))
    rows_.at(current_ + 1).link->setEnabled(false);
  (current_ == 0 ? b.column : b.link)->setFocus();
}

void FrmCommon_Filter::FillValueList(int i) {
  setCurrentRow(i);
  QComboBox *value = rows_.at(i).value;
  const QString text = value->currentText();
  // Otherwise clearing and restoring the text would count as typing, and just opening the list
  // could add a row.
  const QSignalBlocker block(value);
  value->clear();
  // The list is empty when the column is not one of the offered ones or no table matches the
  // window's key; a value can still be typed.
  value->addItems(schemes_.values(rows_.at(i).column->currentText(), master_));
  value->setEditText(text);
}

QList<FilterRow> FrmCommon_Filter::conditionRows() const {
  QList<FilterRow> out;
  // The enabled state of the value box travels as counted, which is how the builder knows the rows
  // the user never reached.
  for (const RowBoxes &b : rows_)
    out << FilterRow{b.link->currentText(), b.column->currentText(), b.comparison->currentText(),
                     b.value->currentText(), b.value->isEnabled()};
  return out;
}

void FrmCommon_Filter::ok() {
  const FilterResult built = FilterSqlBuilder::BuildFilterSql(conditionRows(), master_);
  // A refusal leaves the dialog open, and result and SqlResult as they were, so the user can
  // correct the row.
  if (!built.ok) {
    ui::warn(built.refusal);
    return;
  }
  result = built;
  SqlResult = built.text;
  DialogResult = true;
  accept();
}

void FrmCommon_Filter::LoadFilterScheme(const QString &name) {
  area_->hide();
  // Starts from six empty rows, so that a shorter scheme leaves nothing of the one shown before.
  ClearAllConditions();
  const QList<FilterRow> stored = schemes_.load(name);
  for (int n = 0; n < stored.size(); ++n) {
    if (n >= int(rows_.size()))
      AddConditionRow();
    const RowBoxes &b = rows_.at(n);
    const FilterRow &r = stored.at(n);
    const QStringList texts{r.link, r.column, r.comparison, r.value};
    int k = 0;
    for (QComboBox *c : {b.link, b.column, b.comparison, b.value}) {
      // Keeps the value handler from moving the marker, adding rows or warning while a stored
      // scheme is filled in.
      const QSignalBlocker block(c);
      c->setEditText(texts.at(k++));
      // Enabling the value box is what makes the loaded row count when the filter is built.
      c->setEnabled(true);
    }
    // Does what the blocked value handler would have done: the sixth stored row (n = 5) adds a
    // seventh, which leaves an empty row below a long scheme.
    if (n >= 5 && n + 1 == int(rows_.size()))
      AddConditionRow();
  }
  area_->show();
}

void FrmCommon_Filter::SaveFilterScheme() {
  // Tests only the first row's column, before asking for a name.
  if (rows_.front().column->currentText().isEmpty()) {
    ui::warn(QStringLiteral("过滤条件为空，不能保存。"));
    return;
  }
  const std::optional<QString> name =
      UiService::instance().inputBox(QStringLiteral("将方案保存为："), QStringLiteral("保存方案"));
  // No answer and an empty name both end the save without a message.
  if (!name || name->isEmpty())
    return;
  const int existing = scheme_->findText(*name, Qt::MatchExactly);
  if (existing >= 0 &&
      UiService::instance().messageBox(QStringLiteral("方案\"%1\"已存在，是否覆盖？").arg(*name),
                                       MsgButtons::YesNo, MsgIcon::Information) != MsgAnswer::Yes)
    return;
  // The list changes only after the write: a failed write keeps the stored
  // scheme, and its name, as they were.
  QString failure;
  if (!schemes_.save(*name, conditionRows(), &failure)) {
    ui::error(QStringLiteral("保存方案失败：%1").arg(failure));
    return;
  }
  // An overwritten scheme is already listed; adding it again would show its name twice.
  if (existing < 0)
    scheme_->addItem(*name);
  scheme_->setCurrentText(*name);
  ui::info(QStringLiteral("保存成功！"));
}

void FrmCommon_Filter::DeleteScheme() {
  // Takes the text in the box, which may be typed and need not be in the list; hence the test for
  // the index before removal.
  const QString name = scheme_->currentText();
  if (name.isEmpty())
    return;
  if (UiService::instance().messageBox(QStringLiteral("确定删除方案\"%1\"吗？").arg(name), MsgButtons::YesNo,
                                       MsgIcon::Information) != MsgAnswer::Yes)
    return;
  schemes_.remove(name);
  const int at = scheme_->findText(name, Qt::MatchExactly);
  if (at >= 0)
    scheme_->removeItem(at);
  // Removing an entry can make a neighbour current, which would then look like the loaded scheme.
  scheme_->setCurrentIndex(-1);
  scheme_->setEditText(QString());
  ClearAllConditions();
}

} // namespace tq::dialogs
