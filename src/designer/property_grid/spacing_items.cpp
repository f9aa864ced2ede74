// Own items of the spacing box: its type decides which of the amount and
// code items show.
#include "designer/property_grid/own_items.h"
#include "designer/property_grid/property_builder.h"

namespace tq::designer {

// Visibility is worked out from the stored MT1 while the items are added. With type 2 (邮政编码) both
// the count and the amount items are hidden, which leaves 预置数据, 类型 and 标签宽度 on show.
void PropertyBuilder::addSpacingItems() {
  // An empty type counts as 金额间隔: the amount items stay visible.
  const bool notAmount = isTrue(QStringLiteral("MT1"));
  // The unit count belongs to types 1 and 3. Type 2 is left out, so its count stays hidden
  // although it is a code as well.
  const bool code = equals(QStringLiteral("MT1"), 1) || equals(QStringLiteral("MT1"), 3);
  SetPropItem(add(PropKind::Text, QStringLiteral("预置数据"), col(QStringLiteral("M预置数据"))),
              QStringLiteral("预先置入与控件相关联的数据。"));
  PropItem *item = withChoices(add(PropKind::Choice, QStringLiteral("类型"), col(QStringLiteral("MT1"))),
                               {{"金额间隔", 0}, {"身份证号码", 1}, {"邮政编码", 2}, {"自定义编码", 3}});
  SetPropItem(
      item, QStringLiteral("金额间隔运用于票据金额位通常已预印好，自义定编码用于除邮编或身份证号码外自定义连"
                           "续输入的方格。"));
  item = add(PropKind::Number, QStringLiteral("编码个数"), col(QStringLiteral("MT2")));
  item->setSpin(1, 100);
  item->hidden = !code;
  SetPropItem(item, QStringLiteral("确定类型为编码时，间隔框的单位个数。"));
  // The index in this array is the value stored in MT3 and MT4, so the order of the entries must
  // not change: a stored 5 means 万 and 11 means 分. The two lists below leave out one end each. The
  // highest place stops at 角 (10) and the lowest starts at 亿 (1), so neither list offers a place
  // with nothing beyond it.
  const char *cells[] = {"十亿", "亿", "千万", "百万", "十万", "万", "千", "百", "十", "元", "角", "分"};
  item = add(PropKind::Choice, QStringLiteral("最高位"), col(QStringLiteral("MT3")));
  for (int i = 0; i <= 10; ++i)
    item->addChoice(QString::fromUtf8(cells[i]), i);
  item->hidden = notAmount;
  SetPropItem(
      item, QStringLiteral("选择间隔框的最高位。一定要与实际票据保持一致，如果没有选择正确的位数，即使该部件"
                           "整体位置设置正确，打印效果也会造成偏差。"));
  item = add(PropKind::Choice, QStringLiteral("最低位"), col(QStringLiteral("MT4")));
  for (int i = 1; i <= 11; ++i)
    item->addChoice(QString::fromUtf8(cells[i]), i);
  item->hidden = notAmount;
  SetPropItem(
      item, QStringLiteral("选择间隔框的最低位。一定要与实际票据保持一致，如果没有选择正确的位数，即使该部件"
                           "整体位置设置正确，打印效果也会造成偏差。"));
  item =
      withTexts(add(PropKind::Text, QStringLiteral("前缀"), col(QStringLiteral("MT5"))), {"<无>", "×", "零"});
  item->editStyle = PropEditStyle::EditableList;
  item->hidden = notAmount;
  SetPropItem(
      item, QStringLiteral("应用于金额间隔类型，最高位前带封口，可以选择【圆圈加叉号】，或选择【零】填充。"));
  item = add(PropKind::Text, QStringLiteral("全封口"), col(QStringLiteral("MT6")));
  item->editStyle = PropEditStyle::NoEdit;
  item->hidden = notAmount;
  SetPropItem(item, QStringLiteral(
                        "选择是否所有空格位置显示前缀，选是为全部显示，选否为只在最前一位的大写金额前添加前"
                        "缀。"));
  item = add(PropKind::Double, QStringLiteral("标签宽度"), col(QStringLiteral("MT7")));
  item->setSpin(std::nullopt, 1000);
  // Type 1 locks the width but leaves it visible; the other types can edit it.
  item->readOnly = equals(QStringLiteral("MT1"), 1);
  SetPropItem(item, QStringLiteral("确定标签之间的距离(以像素为单位)。"));
  item = add(PropKind::Text, QStringLiteral("显示标签"), col(QStringLiteral("MT8")));
  item->editStyle = PropEditStyle::NoEdit;
  item->hidden = notAmount;
  SetPropItem(item, QStringLiteral("选择是否显示标签。"));
}

} // namespace tq::designer
