/*
 * Builds one dialog in two layouts and, on the button press, copies the inputs into public fields
 * for the opener to read. All controls exist in both layouts; the find layout only hides those for
 * replacing, so pressButton can read them without testing the mode.
 */
#include "dialogs/frm_common_replace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tq::dialogs {

FrmCommon_Replace::FrmCommon_Replace(bool replace, const QStringList &columns, QWidget *parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("Frm公共_替换"));
  setWindowTitle(replace ? QStringLiteral("替换") : QStringLiteral("查找"));
  // Places in pixels, as the openers move the controls.
  auto *findLabel = new QLabel(QStringLiteral("查找内容："), this);
  findLabel->move(23, 22);
  find_ = new QLineEdit(this);
  find_->setGeometry(88, 16, 385, 25);
  auto *replaceLabel = new QLabel(QStringLiteral("替换内容："), this);
  replaceLabel->move(24, 54);
  replace_ = new QLineEdit(this);
  replace_->setGeometry(88, 48, 385, 25);
  exact_ = new QCheckBox(QStringLiteral("精确匹配"), this);
  wholeColumn_ = new QCheckBox(QStringLiteral("全列替换"), this);
  wholeColumn_->setGeometry(272, 82, 80, 17);
  column_ = new QComboBox(this);
  column_->setGeometry(352, 80, 121, 22);
  column_->setEnabled(false);
  column_->addItems(columns);
  // addItems selects the first entry, so this clears it: ColStr stays empty until a column is
  // picked.
  column_->setCurrentIndex(-1);
  auto *line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(QStringLiteral("color: rgb(192,192,192);"));
  auto *button = new QPushButton(replace ? QStringLiteral("全部替换") : QStringLiteral("查找"), this);
  if (replace) {
    exact_->setGeometry(88, 82, 81, 17);
    line->setGeometry(8, 112, 480, 1);
    button->setGeometry(392, 120, 79, 24);
    // Integer division gives 187, so the height is 157 and the button ends at 144. The find layout
    // gets 148 - 40 = 108 for a button ending at 104.
    setFixedSize(496, 2816 / 15 - 30);
  } else {
    exact_->setGeometry(88, 45, 81, 17);
    line->setGeometry(8, 72, 480, 1);
    button->setGeometry(392, 80, 79, 24);
    for (QWidget *w : std::initializer_list<QWidget *>{column_, wholeColumn_, replaceLabel, replace_})
      w->hide();
    setFixedSize(496, 2220 / 15 - 40);
  }
  connect(wholeColumn_, &QCheckBox::toggled, this, [this](bool on) {
    find_->setEnabled(!on);
    column_->setEnabled(on);
  });
  connect(button, &QPushButton::clicked, this, &FrmCommon_Replace::pressButton);
}

void FrmCommon_Replace::pressButton() {
  // Only whole-column replacing works without a search text. In the find layout that box is hidden
  // and unchecked, so a text is needed there.
  if (!wholeColumn_->isChecked() && find_->text().isEmpty())
    return;
  FindTxt = find_->text();
  ReplaceTxt = replace_->text();
  MatchStr = exact_->isChecked();
  ColReplace = wholeColumn_->isChecked();
  ColStr = column_->currentText();
  DialogResult = true;
  accept();
}

} // namespace tq::dialogs
