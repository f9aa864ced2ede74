// Own items of the grid element: its size and the column editor, which
// shows one column's settings from the column style text in Mmemo.
#include "designer/property_grid/own_items.h"
#include "designer/property_grid/property_builder.h"

namespace tq::designer {

using namespace gridcol;

// Builds the grid element's own property items and fills them with the settings of one column at a
// time. addGridItems creates the items for every column type, with starting values, and then has
// ShowGridColProps load the first column. That method hides the settings that depend on the type,
// walks the column style text in Mmemo and shows those that fit the type it finds. Items are found
// by their position in the first category, so the order in which they are added here must match
// the position constants.
void PropertyBuilder::addGridItems() {
  PropItem *item = add(PropKind::Number, QStringLiteral("行"), col(QStringLiteral("MT1")));
  item->setSpin(1, 1000);
  SetPropItem(item, QStringLiteral("表格显示的行。"));
  item = add(PropKind::Number, QStringLiteral("列"), col(QStringLiteral("MT2")));
  item->setSpin(1, 1000);
  SetPropItem(item, QStringLiteral("表格显示的列。"));
  item = add(PropKind::Choice, QStringLiteral("列属性"), 1);
  // An empty count reads as 0 and leaves the choice without columns. The number n stored with each
  // choice is the column number used in the style entries.
  const qint64 cols = col(QStringLiteral("MT2")).toLongLong();
  for (qint64 n = 1; n <= cols; ++n)
    item->addChoice(QStringLiteral("第%1列").arg(n), n);
  SetPropItem(item, QStringLiteral("设置表格单元的内容格式。"));

  // The values from here on are placeholders; ShowGridColProps replaces them with what the shown
  // column has in its style text.
  item = add(PropKind::Number, QStringLiteral("列宽度"), 0);
  item->setSpin(1, 1000);
  SetPropItem(item, QStringLiteral("用于调整表格的列宽度(以像素为单位)。"));
  // These numbers are also the first digit of the type's codes, and editGrid builds codes from
  // them, so they cannot be renumbered on their own.
  item = withChoices(add(PropKind::Choice, QStringLiteral("列类型"), 1),
                     {{"编辑框", 1}, {"下拉框", 2}, {"金额明细", 3}});
  SetPropItem(item, QStringLiteral("用于设置表格单元的类型。"));
  SetPropItem(add(PropKind::Text, QStringLiteral("列预置数据"), QString()),
              QStringLiteral("预先置入与控件相关联的数据。"));
  item = withChoices(add(PropKind::Choice, QStringLiteral("列水平对齐"), 0),
                     {{"靠左", 0}, {"居中", 2}, {"靠右", 1}});
  SetPropItem(item, QStringLiteral("用于设置表格单元的对齐方式。"));
  item = withChoices(add(PropKind::Choice, QStringLiteral("列垂直对齐"), 2),
                     {{"靠上", 0}, {"居中", 2}, {"靠下", 1}});
  SetPropItem(item, QStringLiteral("确定控件中文本的位置"));
  item = withChoices(add(PropKind::Choice, QStringLiteral("列文本控制"), 0),
                     {{"自动换行", 0}, {"缩小字体填充", 1}, {"换行并缩小字体", 2}});
  SetPropItem(item, QStringLiteral(
                        "选择控件文本的显示格式，自动换行为自动多行显示，缩小字体填充为缩小填充为一行，换行"
                        "并缩小字体为先折行再缩小字体以合适字体填充，固定打印字符仅打印有效，用于对间隔精度"
                        "要求较高的时候。"));
  item = withChoices(add(PropKind::Choice, QStringLiteral("列分类"), 0), {{"文本", 0}, {"数字", 1}});
  SetPropItem(item, QStringLiteral(
                        "编辑框的种类，其中中文大写一为万后加零格式;中文大写二为元后加零格式;中文大写三为圆"
                        "字符格式;中文大写四为美元格式;中文大写五为零角零分格式;连续编号为打印过后的票据编"
                        "号在下一张中自动累积加1。"));
  SetPropItem(
      add(PropKind::Text, QStringLiteral("列格式"), QStringLiteral("#,##0.00")),
      QStringLiteral("分类为文本时,设置格式例如:-9999999999.99来限制是否能输入负数、最高位和小数点后位数;"
                     "自定义时编辑框的显示格式，具体设置可参照EXCEL表格的单元格格式。"));
  item = withChoices(add(PropKind::Choice, QStringLiteral("列种类"), 0), {{"关联数据源", 0}, {"列表", 1}});
  SetPropItem(item, QStringLiteral(
                        "下拉框的种类，如果与资料表相关联，选择关联数据源;如果只需列表显示有限的项目，选择列"
                        "表。"));
  SetPropItem(
      add(PropKind::Picture, QStringLiteral("列按钮图像"), QString()),
      QStringLiteral("下拉框的下拉按钮图像，默认为下拉箭头，其他图片格式在关联资料表下直接打开资料表，一个表"
                     "只能存在一种其他图片。"));
  SetPropItem(add(PropKind::MultiLine, QStringLiteral("列表项目"), QString()),
              QStringLiteral("当分类选中列表时，填充下拉框列表，Ctrl键+Enter键为接受录入值。"));
  item = withChoices(add(PropKind::Choice, QStringLiteral("列下拉结构"), 0),
                     {{"下拉组合框", 0}, {"下拉列表框", 1}});
  SetPropItem(item,
              QStringLiteral("下拉框的格式结构，组合框为文本输入框和下拉列表组合，列表框仅为列表组合。"));
  item = add(PropKind::Choice, QStringLiteral("列关联表名"), 1);
  // The list is read from the database when it is opened. Until then the item holds no more than
  // the name stored in the style.
  item->fillsListOnOpen = true;
  SetPropItem(item, QStringLiteral("相关联的资料表的单表名称。"));
  item = add(PropKind::Choice, QStringLiteral("列关联列名"), 1);
  item->fillsListOnOpen = true;
  SetPropItem(item, QStringLiteral("相关联的资料表的单表列名。"));
  SetPropItem(add(PropKind::Text, QStringLiteral("列分组"), QStringLiteral("<无>")),
              QStringLiteral("将不同控件进行分组，相同组中项目自动关联，仅限于同一行内。"));
  item = withTexts(add(PropKind::Text, QStringLiteral("列货币符号"), QStringLiteral("￥")),
                   {"<无>", "￥", "＄", "￡", "￠", "USD"});
  // The listed signs are suggestions; another text can be typed, and it is stored as it is under
  // code 32.
  item->editStyle = PropEditStyle::EditableList;
  SetPropItem(item, QStringLiteral("选择前面显示货币符号的类型，如果类型不存在可以自己设定。"));
  // A digit is stored as its index in this array, so the order is part of the saved data: 2 is 千万
  // and 11 is 分.
  const char *cells[] = {"十亿", "亿", "千万", "百万", "十万", "万", "千", "百", "十", "元", "角", "分"};
  item = add(PropKind::Choice, QStringLiteral("列最高位"), 2);
  // The highest digit runs from 十亿 (0) to 角 (10) and the lowest from 亿 (1) to 分 (11), so neither
  // list offers the digit at the far end.
  for (int i = 0; i <= 10; ++i)
    item->addChoice(QString::fromUtf8(cells[i]), i);
  SetPropItem(item, QStringLiteral(
                        "选择金额明细的最高位。一定要与实际票据保持一致，如果没有选择正确的位数，即使该部件"
                        "整体位置设置正确，打印效果也会造成偏差。"));
  item = add(PropKind::Choice, QStringLiteral("列最低位"), 11);
  for (int i = 1; i <= 11; ++i)
    item->addChoice(QString::fromUtf8(cells[i]), i);
  SetPropItem(item, QStringLiteral(
                        "选择金额明细的最低位。一定要与实际票据保持一致，如果没有选择正确的位数，即使该部件"
                        "整体位置设置正确，打印效果也会造成偏差。"));
  // Has to come last, because the method returns without doing anything while the category has
  // fewer items than the last position.
  ShowGridColProps(1);
}

// Shows the settings of one column, counted from 1. It goes through the entries once, in text
// order, and some entries rely on items that earlier ones have set, so the order written by
// typeDefaults matters.
void PropertyBuilder::ShowGridColProps(int column) {
  PropCategory *shown = grid_.category(1);
  // Checking the last position once makes the lookups by position below valid.
  if (!shown || shown->itemCount() < Lowest)
    return;
  auto at = [shown](int position) { return shown->item(position); };
  auto showRange = [&](int from, int to) {
    for (int p = from; p <= to; ++p)
      at(p)->hidden = false;
  };
  // Everything that depends on the type starts hidden; the type entry then opens its own ranges.
  // Width, type and preset data come before this range and stay visible.
  for (int p = HAlign; p <= Lowest; ++p)
    at(p)->hidden = true;
  // True when the drop-down takes its data from a table, stored as 0. It reads the item, not the
  // text, so code 25 must be handled before the entries that ask. The value may be a number or a
  // text, hence the comparison as trimmed text.
  auto fromTable = [&]() { return at(ListSource)->value.toString().trimmed() == QStringLiteral("0"); };

  const QString wanted = QString::number(column);
  const QStringList entries = col(QStringLiteral("Mmemo")).toString().split(QLatin1Char('|'));
  for (const QString &entry : entries) {
    const int semi = entry.indexOf(QLatin1Char(';'));
    const int colon = entry.indexOf(QLatin1Char(':'), semi + 1);
    // Entries without both signs, and those of other columns, are passed over. The column is
    // compared as text, so column 1 does not match "11".
    if (semi < 0 || colon < 0 || entry.left(semi) != wanted)
      continue;
    const QString code = entry.mid(semi + 1, colon - semi - 1);
    const QString value = entry.mid(colon + 1);
    bool digits = false;
    const int n = code.toInt(&digits);
    // The codes 2A and 2B are no decimal numbers and cannot go through the switch, so they are
    // dealt with here.
    if (!digits) {
      if (code == QStringLiteral("2A")) {
        // The list is cut down to the stored name, with the number 1, so the item displays it
        // without a query.
        at(LinkColumn)->choices.clear();
        at(LinkColumn)->addChoice(value, 1);
        at(LinkColumn)->value = 1;
        at(LinkColumn)->readOnly = !fromTable();
      } else if (code == QStringLiteral("2B")) {
        at(Group)->value = value;
      }
      continue;
    }
    switch (n) {
    case 1:
      at(Width)->value = value;
      break;
    case 2: {
      // A type name that is not known becomes 0, for which no range is opened.
      const int type = value == QStringLiteral("编辑框")     ? 1
                       : value == QStringLiteral("下拉框")   ? 2
                       : value == QStringLiteral("金额明细") ? 3
                                                             : 0;
      at(Type)->value = type;
      if (type == 1)
        showRange(HAlign, Format);
      else if (type == 2) {
        // A drop-down shares the alignment and text items with the edit box but skips category and
        // format, which lie between its two ranges.
        showRange(HAlign, TextControl);
        showRange(ListSource, Group);
      } else if (type == 3)
        showRange(Currency, Lowest);
      break;
    }
    case 11:
    case 21:
    case 31:
      at(Preset)->value = value;
      break;
    case 12:
    case 22:
      at(HAlign)->value = value;
      break;
    case 13:
    case 23:
      at(VAlign)->value = value;
      break;
    case 14:
    case 24:
      at(TextControl)->value = value;
      break;
    case 15:
      at(Category)->value = value;
      break;
    case 16:
      // The category from code 15 decides here whether the format stays visible. This entry must
      // also come after the type, since opening the range would otherwise show the format again.
      at(Format)->value = value;
      // A text column has no number format.
      if (at(Category)->value.toString().trimmed() == QStringLiteral("0"))
        at(Format)->hidden = true;
      break;
    case 25:
      at(ListSource)->value = value;
      break;
    case 26: {
      // The style holds just a flag; the picture itself is in the row, one for the whole element.
      // With flag 1 it is decoded here, and otherwise the item is emptied, so the previous
      // column's picture does not linger.
      PropItem *picture = at(ButtonPicture);
      const QVariant image = col(QStringLiteral("MImage"));
      picture->picture =
          value == QStringLiteral("1") && !image.isNull() ? QImage::fromData(image.toByteArray()) : QImage();
      picture->readOnly = !fromTable();
      break;
    }
    case 27:
      at(ListItems)->value = value;
      // The opposite of the link items: own entries can be edited only while no table supplies
      // them.
      at(ListItems)->readOnly = fromTable();
      break;
    case 28:
      at(DropStructure)->value = value;
      break;
    case 29:
      at(LinkTable)->choices.clear();
      at(LinkTable)->addChoice(value, 1);
      at(LinkTable)->value = 1;
      at(LinkTable)->readOnly = !fromTable();
      break;
    case 32:
      at(Currency)->value = value;
      break;
    case 33:
      at(Highest)->value = value;
      break;
    case 34:
      at(Lowest)->value = value;
      break;
    // Codes without an item are ignored and stay in the text untouched.
    default:
      break;
    }
  }
}

} // namespace tq::designer
