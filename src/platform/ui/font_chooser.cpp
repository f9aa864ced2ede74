/*
 * Builds a font dialog of three columns, each an edit box above a list, with two effect check
 * boxes and a sample. The edit boxes and check boxes hold the state that chosenFont() reads; the
 * lists only write into the boxes through their signals. The constructor connects those signals
 * before it enters the initial font, so selecting a row there already runs the handlers. Changes
 * end in updateSample(), which draws the font that chosenFont() returns.
 */
#include "platform/ui/font_chooser.h"

#include "platform/ui/ok_cancel_row.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tq {

namespace {

// The row number is a code: 1 stands for italic, 2 for bold, and 3 is their sum. The constructor
// computes the row this way and chosenFont() decodes it, so the order must not change.
const QStringList kStyles{QStringLiteral("常规"), QStringLiteral("斜体"), QStringLiteral("粗体"),
                          QStringLiteral("粗斜体")};
const QStringList kSizes{QStringLiteral("8"),    QStringLiteral("9"),  QStringLiteral("10"),
                         QStringLiteral("10.5"), QStringLiteral("11"), QStringLiteral("12"),
                         QStringLiteral("14"),   QStringLiteral("16"), QStringLiteral("18"),
                         QStringLiteral("20"),   QStringLiteral("22"), QStringLiteral("24"),
                         QStringLiteral("26"),   QStringLiteral("28"), QStringLiteral("36"),
                         QStringLiteral("48"),   QStringLiteral("72")};

// Selects the row that reads text (without case), keeping the box's text.
void selectText(QListWidget *list, const QString &text) {
  // MatchFixedString compares the whole text, so "1" does not find "10".
  const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchFixedString);
  if (!found.isEmpty()) {
    list->setCurrentItem(found.first());
    list->scrollToItem(found.first(), QAbstractItemView::PositionAtCenter);
  } else {
    // Clearing the row emits currentTextChanged with an empty text, which the family and size
    // handlers do not copy into their boxes.
    list->setCurrentRow(-1);
  }
}

} // namespace

const QStringList &FontChooser::templateFamilies() {
  static const QStringList names{
      QStringLiteral("宋体"),  QStringLiteral("新宋体"),          QStringLiteral("仿宋"),
      QStringLiteral("黑体"),  QStringLiteral("微软雅黑"),        QStringLiteral("楷体"),
      QStringLiteral("Arial"), QStringLiteral("Times New Roman"), QStringLiteral("Courier New")};
  return names;
}

FontChooser::FontChooser(const QFont &initial, QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("字体"));
  auto *grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("字体(&F)：")), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("字形(&Y)：")), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("大小(&S)：")), 0, 2);
  family_ = new QLineEdit;
  style_ = new QLineEdit;
  // Read-only, so its text comes from the style list and chosenFont() can look it up in kStyles.
  style_->setReadOnly(true);
  size_ = new QLineEdit;
  // A validator still lets unfinished input such as an empty box stand while the user types, so
  // chosenFont() checks the number again.
  size_->setValidator(new QDoubleValidator(1, 1638, 1, size_));
  grid->addWidget(family_, 1, 0);
  grid->addWidget(style_, 1, 1);
  grid->addWidget(size_, 1, 2);
  families_ = new QListWidget;
  QStringList names = templateFamilies();
  // The template names are already in the list; an installed family that differs from one only in
  // case is not added a second time.
  for (const QString &f : QFontDatabase::families())
    if (!QFontDatabase::isPrivateFamily(f) && !names.contains(f, Qt::CaseInsensitive))
      names << f;
  families_->addItems(names);
  styles_ = new QListWidget;
  styles_->addItems(kStyles);
  sizes_ = new QListWidget;
  sizes_->addItems(kSizes);
  grid->addWidget(families_, 2, 0);
  grid->addWidget(styles_, 2, 1);
  grid->addWidget(sizes_, 2, 2);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 2);
  grid->setColumnStretch(2, 1);

  auto *effects = new QGroupBox(QStringLiteral("效果"));
  strikeOut_ = new QCheckBox(QStringLiteral("删除线(&K)"));
  underline_ = new QCheckBox(QStringLiteral("下划线(&U)"));
  auto *effectsLayout = new QVBoxLayout(effects);
  effectsLayout->addWidget(strikeOut_);
  effectsLayout->addWidget(underline_);
  auto *sampleBox = new QGroupBox(QStringLiteral("示例"));
  sample_ = new QLabel(QStringLiteral("AaBbYyZz 微软中文"));
  sample_->setAlignment(Qt::AlignCenter);
  sample_->setTextFormat(Qt::PlainText);
  sample_->setMinimumSize(200, 60);
  auto *sampleLayout = new QVBoxLayout(sampleBox);
  sampleLayout->addWidget(sample_);
  auto *lower = new QHBoxLayout;
  lower->addWidget(effects);
  lower->addWidget(sampleBox, 1);

  const OkCancelRow buttons = okCancelRow();
  buttons.ok->setDefault(true);
  connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addLayout(lower);
  layout->addLayout(buttons.layout);
  resize(460, 400);

  // A name that differs only in case stays as it is: with "arial" in the box, selecting the row
  // "Arial" leaves "arial", so a font keeps the spelling it came with.
  connect(families_, &QListWidget::currentTextChanged, this, [this](const QString &t) {
    if (!t.isEmpty() && family_->text().compare(t, Qt::CaseInsensitive) != 0)
      family_->setText(t);
    updateSample();
  });
  // textEdited fires for the user's typing but not for setText(), so box and list do not drive
  // each other in a loop. The list only scrolls here; selecting the row would replace a half-typed
  // name with the full one.
  connect(family_, &QLineEdit::textEdited, this, [this](const QString &t) {
    const QList<QListWidgetItem *> found = families_->findItems(t, Qt::MatchStartsWith);
    if (!found.isEmpty())
      families_->scrollToItem(found.first(), QAbstractItemView::PositionAtTop);
    updateSample();
  });
  connect(styles_, &QListWidget::currentTextChanged, this, [this](const QString &t) {
    style_->setText(t);
    updateSample();
  });
  connect(sizes_, &QListWidget::currentTextChanged, this, [this](const QString &t) {
    // The text is empty when selectText() found no row. Changing "12" to "13" clears the
    // selection, and without this check the box would be emptied under the user's hands.
    if (!t.isEmpty())
      size_->setText(t);
    updateSample();
  });
  connect(size_, &QLineEdit::textEdited, this, [this](const QString &t) {
    selectText(sizes_, t);
    updateSample();
  });
  for (QCheckBox *c : {strikeOut_, underline_})
    connect(c, &QCheckBox::toggled, this, &FontChooser::updateSample);

  // The box is filled before the list is searched, so a family that is not installed still stands
  // in the box and is returned by chosenFont().
  family_->setText(initial.family());
  selectText(families_, initial.family());
  // Bold and italic together give 1 + 2 = 3, the last row. The change of row also fills style_.
  styles_->setCurrentRow((initial.italic() ? 1 : 0) + (initial.bold() ? 2 : 0));
  // pointSizeF() is -1 for a font whose size was set in pixels; such a font starts at 9 points.
  const double points = initial.pointSizeF() > 0 ? initial.pointSizeF() : 9;
  size_->setText(QString::number(points));
  selectText(sizes_, size_->text());
  strikeOut_->setChecked(initial.strikeOut());
  underline_->setChecked(initial.underline());
  updateSample();
}

QFont FontChooser::chosenFont() const {
  QFont f(family_->text().trimmed());
  // indexOf() gives -1 for an unknown text, which max() turns into row 0, the regular style.
  const int style = std::max(0, int(kStyles.indexOf(style_->text())));
  f.setItalic(style == 1 || style == 3);
  f.setBold(style >= 2);
  bool ok = false;
  const double points = size_->text().toDouble(&ok);
  // An empty or unreadable size box gives 9, since setPointSizeF() needs a value above zero.
  f.setPointSizeF(ok && points > 0 ? points : 9);
  f.setStrikeOut(strikeOut_->isChecked());
  f.setUnderline(underline_->isChecked());
  return f;
}

// The cap of 28 points applies to a local copy, so chosenFont() still reports the full size.
void FontChooser::updateSample() {
  QFont f = chosenFont();
  // The sample stays readable whatever the size.
  f.setPointSizeF(std::min(f.pointSizeF(), 28.0));
  sample_->setFont(f);
}

} // namespace tq
