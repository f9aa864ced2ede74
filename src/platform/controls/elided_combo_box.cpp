#include "platform/controls/elided_combo_box.h"

#include <QAbstractItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace tq {

ElidedComboBox::ElidedComboBox(QWidget *parent) : QComboBox(parent) {
  // Its width comes from the layout, not from its longest item.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(20);
  connect(model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
    for (int i = first; i <= last; ++i)
      setItemData(i, itemText(i), Qt::ToolTipRole);
  });
  connect(this, &QComboBox::currentTextChanged, this, [this](const QString &text) { setToolTip(text); });
}

QRect ElidedComboBox::textField() const {
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  return style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
}

QString ElidedComboBox::shownText() const {
  // The label is drawn one pixel in from each side of the field.
  return fontMetrics().elidedText(currentText(), Qt::ElideRight, textField().width() - 2);
}

void ElidedComboBox::paintEvent(QPaintEvent *) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  painter.drawComplexControl(QStyle::CC_ComboBox, opt);
  opt.currentText = shownText();
  painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

} // namespace tq
