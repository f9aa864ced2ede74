// Own items of the label and the text field: value conversion, currency
// sign, number display and, for the label, the spacing fields of its font.
#include "designer/property_grid/own_items.h"
#include "designer/property_grid/property_builder.h"
#include "platform/ui/font_text.h"

namespace tq::designer {

namespace {

// Null, empty text and text that is no number all count as outside the range. Both ends belong to
// it, and the comparison is made on doubles: with 1 to 11, " 9 " passes after trimming, while 0
// and 12 fail.
bool inRange(const QVariant &v, int lowest, int highest) {
  if (v.isNull())
    return false;
  bool ok = false;
  const double d = v.toString().trimmed().toDouble(&ok);
  return ok && d >= lowest && d <= highest;
}

} // namespace

// Adds the label's items with the visibility that fits the stored category. SetCtlCategory later
// finds 格式 to 数值为零时清空 by position, so adding, removing or moving an item here means changing the
// positions there too.
void PropertyBuilder::addLabelItems() {
  // Kept as the raw value because a category that is Null must be told apart from a stored 0 in
  // the checks below.
  const QVariant type = col(QStringLiteral("MT1"));
  const bool number = equals(QStringLiteral("MT1"), 11);
  SetPropItem(add(PropKind::Text, QStringLiteral("预置数据"), col(QStringLiteral("M预置数据"))),
              QStringLiteral("预先置入与控件相关联的数据。"));
  // The number beside each text is what MT1 stores. The list is arranged for reading, not by code,
  // and the codes have gaps, so a value must not be taken for a list position.
  PropItem *item = withChoices(add(PropKind::Choice, QStringLiteral("分类"), type), {{"文本", 0},
                                                                                     {"数字", 11},
                                                                                     {"中文大写一", 1},
                                                                                     {"中文大写二", 2},
                                                                                     {"中文大写三", 3},
                                                                                     {"中文大写四", 4},
                                                                                     {"中文大写五", 5},
                                                                                     {"英文大写", 9},
                                                                                     {"自定义格式", 12},
                                                                                     {"备注", 13}});
  SetPropItem(
      item,
      QStringLiteral(
          "标签的种类，其中文本的上限为255个字符，备注上限为4000个字符，中文大写一为万后加零格式;"
          "中文大写二为元后加零格式;中文大写三为圆字符格式;中文大写四为美元格式;中文大写五为零角零分格式。"));
  item = add(PropKind::Text, QStringLiteral("格式"), col(QStringLiteral("MT2")));
  // A format of one's own applies to category 12 alone.
  item->hidden = !equals(QStringLiteral("MT1"), 12);
  SetPropItem(item, QStringLiteral("自定义时标签的显示格式，具体设置可参照EXCEL表格的单元格格式。"));
  item = add(PropKind::Text, QStringLiteral("货币符号"), col(QStringLiteral("MT3")));
  item->editStyle = PropEditStyle::EditableList;
  // Numbers get currency signs, the other categories get names that can be read within a
  // written-out amount. fillCurrencies makes the same choice after an edit, so the texts must be
  // kept alike in both places.
  if (number)
    withTexts(item, {"<无>", "￥", "＄", "￡", "￠", "USD"});
  else
    withTexts(item, {"<无>", "人民币", "美元", "港币", "日元", "欧元", "英镑", "USD", "HKD", "US DOLLARS",
                     "HK DOLLARS"});
  // Categories 1 to 11 show the currency. Plain text (0), own format (12), memo (13) and a missing
  // category hide it.
  item->hidden = !inRange(type, 1, 11);
  SetPropItem(item,
              QStringLiteral("选择前面显示货币符号的类型，如果类型不存在可以自己设定。，中文大写金额前缀的货"
                             "币符号，英文大写金额前缀为“SAY”后面的货币符号，例如：SAY US DOLLARS"));
  // A blank MT18 shows as 0, the same value the loading code gives to NumDecimal for an empty
  // column. Rows made for new labels store 2 instead.
  item = add(PropKind::Number, QStringLiteral("小数位数"),
             isBlank(QStringLiteral("MT18")) ? QVariant(0) : col(QStringLiteral("MT18")));
  item->setSpin(0, 100);
  item->hidden = !number;
  SetPropItem(item, QStringLiteral("设置小数位数。"));
  // As with the decimals, a blank column shows as 0, which agrees with the False that loading
  // gives to Thousands.
  item = add(PropKind::Text, QStringLiteral("千位分隔符"),
             isBlank(QStringLiteral("MT19")) ? QVariant(0) : col(QStringLiteral("MT19")));
  item->editStyle = PropEditStyle::NoEdit;
  item->hidden = !number;
  SetPropItem(item, QStringLiteral("确定数值格式是否使用千位分隔符。"));
  item = add(PropKind::Text, QStringLiteral("数值为零时清空"), col(QStringLiteral("MT8")));
  item->editStyle = PropEditStyle::NoEdit;
  // Plain text has no numeric value that could be zero, and a Null category is treated the same
  // way.
  item->hidden = type.isNull() || equals(QStringLiteral("MT1"), 0);
  SetPropItem(item, QStringLiteral("确定是否在控件值等于零时不显示任何文本。"));
  item = add(PropKind::Text, QStringLiteral("参与票据查询"), col(QStringLiteral("MT9")));
  item->editStyle = PropEditStyle::NoEdit;
  SetPropItem(item, QStringLiteral("确定控件是否只做固定显示或通过公式运算得到还是允许输入不同值的，点击勾对"
                                   "代表控件在查询表显示，允许输入不同值。"));
}

// Hangs the spacing fields and the text direction below the font item, so the font item must
// already stand at position 3 of category 2. Without it, nothing is added.
void PropertyBuilder::addLabelFontItems() {
  PropItem *font = grid_.item(2, 3);
  if (!font)
    return;
  // A label's screen font text may carry the print spacing fields too.
  addFontSubItems(font, screenFont_, col(QStringLiteral("M字体")).toString());
  // The four angles are suggestions in an editable list; the value itself comes from MT12.
  PropItem *sub = font->addChild(PropKind::Number, QStringLiteral("文字方向"), col(QStringLiteral("MT12")));
  sub->editStyle = PropEditStyle::EditableList;
  withTexts(sub, {"0", "90", "180", "270"});
  SetPropItem(sub, QStringLiteral("用于调整文字的方向(以度为单位)。"));
}

// Works like addLabelItems but for the text field: it offers 连续编号 (10) and has no 备注 (13). 最大字符数
// comes before the decimals and moves them and the items after them one place down, which is why
// SetCtlCategory keeps separate position sets for the two kinds.
void PropertyBuilder::addTextItems() {
  const QVariant type = col(QStringLiteral("MT1"));
  const bool number = equals(QStringLiteral("MT1"), 11);
  // Number and flag items of this method show 0 for a blank column rather than an empty field.
  auto zeroIfBlank = [this](const char *column) {
    const QString c = QString::fromUtf8(column);
    return isBlank(c) ? QVariant(0) : col(c);
  };
  SetPropItem(add(PropKind::Text, QStringLiteral("预置数据"), col(QStringLiteral("M预置数据"))),
              QStringLiteral("预先置入与控件相关联的数据。"));
  // The codes shared with the label have the same texts, so a stored MT1 such as 11 means 数字 in
  // either kind.
  PropItem *item = withChoices(add(PropKind::Choice, QStringLiteral("分类"), type), {{"文本", 0},
                                                                                     {"数字", 11},
                                                                                     {"中文大写一", 1},
                                                                                     {"中文大写二", 2},
                                                                                     {"中文大写三", 3},
                                                                                     {"中文大写四", 4},
                                                                                     {"中文大写五", 5},
                                                                                     {"英文大写", 9},
                                                                                     {"连续编号", 10},
                                                                                     {"自定义格式", 12}});
  SetPropItem(item, QStringLiteral("编辑框的种类，其中中文大写一为万后加零格式;中文大写二为元后加零格式;"
                                   "中文大写三为圆字符格式;中文大写四为美元格式;中文大写五为零角零分格式;"
                                   "连续编号为打印过后的票据编号在下一张中自动累积加1。"));
  item = add(PropKind::Text, QStringLiteral("格式"), col(QStringLiteral("MT2")));
  // Hidden outside category 12, even though the description also mentions plain text.
  item->hidden = !equals(QStringLiteral("MT1"), 12);
  SetPropItem(item, QStringLiteral(
                        "分类为文本时,设置格式例如:-9999999999.99来限制是否能输入负数、最高位和小数点后位数;"
                        "自定义时编辑框的显示格式，具体设置可参照EXCEL表格的单元格格式。"));
  item = add(PropKind::Text, QStringLiteral("货币符号"), col(QStringLiteral("MT3")));
  item->editStyle = PropEditStyle::EditableList;
  // Unlike the label's lists, the text field's have no "<无>".
  if (number)
    withTexts(item, {"￥", "＄", "￡", "￠", "USD"});
  else
    withTexts(item,
              {"人民币", "美元", "港币", "日元", "欧元", "英镑", "USD", "HKD", "US DOLLARS", "HK DOLLARS"});
  // The same range as for the label. 连续编号 (10) falls inside it, so the currency item shows for
  // that category when the items are built.
  item->hidden = !inRange(type, 1, 11);
  SetPropItem(item, QStringLiteral("编辑设计外币时，中文大写金额前缀的货币符号，英文大写金额前缀为“SAY”后面的"
                                   "货币符号，例如：SAY US DOLLARS"));
  item = add(PropKind::Number, QStringLiteral("最大字符数"), zeroIfBlank("MT17"));
  // No lower limit is passed, only the upper limit of 4000 characters.
  item->setSpin(std::nullopt, 4000);
  item->hidden = !equals(QStringLiteral("MT1"), 0);
  SetPropItem(item, QStringLiteral("设置可以输入的字符最大数。"));
  item = add(PropKind::Number, QStringLiteral("小数位数"), zeroIfBlank("MT18"));
  item->setSpin(0, 100);
  // Decimals, thousands separator and spin button go together: all three show for category 11
  // alone.
  item->hidden = !number;
  SetPropItem(item, QStringLiteral("设置小数位数。"));
  item = add(PropKind::Text, QStringLiteral("千位分隔符"), zeroIfBlank("MT19"));
  item->editStyle = PropEditStyle::NoEdit;
  item->hidden = !number;
  SetPropItem(item, QStringLiteral("确定数值格式是否使用千位分隔符。"));
  item = add(PropKind::Text, QStringLiteral("增减选择按钮"), zeroIfBlank("MT20"));
  item->editStyle = PropEditStyle::NoEdit;
  item->hidden = !number;
  SetPropItem(item, QStringLiteral("确定数字格式时是否使用增减选择按钮。"));
  item = add(PropKind::Text, QStringLiteral("数值为零时清空"), col(QStringLiteral("MT8")));
  item->editStyle = PropEditStyle::NoEdit;
  // With no category stored there is no value to clear: hidden like the rest.
  item->hidden = type.isNull() || equals(QStringLiteral("MT1"), 0);
  SetPropItem(item, QStringLiteral("确定是否在控件值等于零时不显示任何文本。"));
  SetPropItem(add(PropKind::Text, QStringLiteral("数据有效性"), col(QStringLiteral("MT11"))),
              QStringLiteral("为了避免输入时出现错误，可以为数据设定一个范围，详细设置请参与正则表达式。"));
  // Added last, so the two hidden items do not shift the positions that SetCtlCategory relies on.
  addSpacingPair();
}

// 字符间距 and 字符行距 keep their places for the editing code but are never shown.
void PropertyBuilder::addSpacingPair() {
  // 3 is the text control value for distributed text, the one setting in which the two distances
  // have a meaning.
  const bool distributed = equals(QStringLiteral("MT7"), 3);
  PropItem *item = add(PropKind::Number, QStringLiteral("字符间距"), col(QStringLiteral("MT15")));
  item->setSpin(std::nullopt, 1000);
  item->hidden = true;
  // Set although the item is hidden, so its state still follows MT7. With MT7 at 2, for example,
  // both distances are read-only.
  item->readOnly = !distributed;
  SetPropItem(item, QStringLiteral("当文本控制选择文本分散时，用于调整字符间的间距(以像素为单位)。"));
  item = add(PropKind::Number, QStringLiteral("字符行距"), col(QStringLiteral("MT16")));
  item->setSpin(std::nullopt, 1000);
  item->hidden = true;
  item->readOnly = !distributed;
  SetPropItem(item, QStringLiteral("当文本控制选择文本分散时，用于调整字符间的行距(以像素为单位)。"));
}

} // namespace tq::designer
