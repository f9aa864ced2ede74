// Text fields and labels (category and the items that follow from it) and
// drop-down lists (where their entries come from and how they show).
#include "designer/property_grid/property_edit.h"

namespace tq::designer {

namespace {

// The text that stands for "nothing chosen", both in the lists and in the row's columns.
const QString kNone = QStringLiteral("<无>");

// Replaces the whole list, so it can be called again after each change of category. Codes count
// from 1 with "<无>" first, and the same text can have a different code in each list: USD is 6
// among the symbols and 8 among the names.
void fillCurrencies(PropItem *item, bool symbols) {
  static const char *const symbolList[] = {"<无>", "￥", "＄", "￡", "￠", "USD"};
  static const char *const nameList[] = {"<无>", "人民币", "美元", "港币",       "日元",      "欧元",
                                         "英镑", "USD",    "HKD",  "US DOLLARS", "HK DOLLARS"};
  item->choices.clear();
  int n = 0;
  if (symbols)
    for (const char *t : symbolList)
      item->addChoice(QString::fromUtf8(t), ++n);
  else
    for (const char *t : nameList)
      item->addChoice(QString::fromUtf8(t), ++n);
}

} // namespace

// Applies a newly chosen category: stores it, puts the settings that depend on it back to their
// defaults and changes which items show. Items are addressed by their position in category 1, so
// the order in which the builder adds them is part of the contract. In a label, 4 to 8 are 格式,
// 货币符号, 小数位数, 千位分隔符 and 数值为零时清空.
void PropertyEdit::SetCtlCategory(PropItem *item) {
  const QString k = kind();
  const int v = item->value.toInt();
  auto at = [&](int position) { return grid_.item(1, position); };
  auto show = [&](std::initializer_list<int> positions) {
    for (int p : positions)
      if (PropItem *i = at(p))
        i->hidden = false;
  };
  if (k == QStringLiteral("下拉框")) {
    write(QStringLiteral("MT1"), item->value);
    // Read back from the row, so this must follow the write of MT1 above.
    const int category = number(QStringLiteral("MT1"));
    if (PropItem *list = at(6))
      list->hidden = category == 0;
    for (int p : {7, 9})
      if (PropItem *i = at(p))
        i->hidden = category != 0;
    PropCategory *link = grid_.findCategory(QStringLiteral("关联数据源"));
    // The old links are dropped along with the old category. Each list shrinks to "<无>" under code
    // 1, and the item's value is set to that same 1.
    if (link) {
      for (const QString &caption :
           {QStringLiteral("关联表名"), QStringLiteral("关联列名"), QStringLiteral("根目录")})
        if (PropItem *i = link->findItem(caption)) {
          i->choices.clear();
          i->addChoice(kNone, 1);
          i->value = 1;
        }
      if (PropItem *group = link->findItem(QStringLiteral("分组")))
        group->value = QString();
      // A list hides the five link items as the builder does; the save mode
      // stays.
      for (int i = 1; i <= 5; ++i)
        if (PropItem *linkItem = link->item(i))
          linkItem->hidden = v == 1;
    }
    // The row gets the same reset as the items above, so grid and row agree.
    write(QStringLiteral("关联表名"), kNone);
    write(QStringLiteral("关联列名"), kNone);
    write(QStringLiteral("分组"), QString());
    write(QStringLiteral("MT10"), kNone);
    return;
  }
  const bool label = k == QStringLiteral("标签");
  if (!label && k != QStringLiteral("编辑框"))
    return;
  // Each default goes to the control's property and to its column: ProFix with MT3, NumDecimal
  // with MT18, Thousands with MT19. Change one side and the canvas differs from what the row gives
  // when it is loaded.
  setProp("FormatType", v);
  setProp("ProFix", kNone);
  setProp("NumDecimal", 2);
  setProp("Thousands", 1);
  write(QStringLiteral("MT1"), item->value);
  write(QStringLiteral("MT3"), kNone);
  write(QStringLiteral("MT18"), 2);
  write(QStringLiteral("MT19"), 1);
  // Hide the whole range first; the branches below then name just the items to show, whatever the
  // previous category had left visible.
  for (int p = 4; p <= (label ? 8 : 11); ++p)
    if (PropItem *i = at(p))
      i->hidden = true;
  PropItem *currency = at(5);
  if (currency)
    currency->value = kNone;
  // A text field has 最大字符数 at position 6, which moves its decimals to 7.
  const int decimals = label ? 6 : 7;
  if (label) {
    if (v == 12)
      show({4, 8});
    else if (v == 11)
      show({5, 6, 7, 8});
    else if (v != 0 && v != 13)
      show({5, 8});
  } else {
    if (v == 0 || v == 10)
      show({6, 11});
    else if (v == 12)
      show({4, 10, 11});
    else if (v == 11)
      show({5, 7, 8, 9, 10, 11});
    else
      show({5, 10});
  }
  // Must run after the items are shown, because a hidden currency item keeps its old list.
  // Category 11 takes symbols, the others take names.
  if (currency && !currency->hidden)
    fillCurrencies(currency, v == 11);
  // Shows the same 2 that was written to NumDecimal and MT18 above.
  if (PropItem *d = at(decimals); d && !d->hidden)
    d->value = 2;
}

// Picks the column by the item's caption. The meaning of an MT column depends on the kind of
// control: MT8 takes the flag of 数值为零时清空 as well as the lines of 列表项, and MT1 takes the category
// as well as 添加到工具栏. A caption not listed here returns NotMine with nothing written by these
// branches.
PropertyEdit::Done PropertyEdit::editText(const QString &caption, PropItem *item) {
  // v is the value as entered, s the integer from checkValue. Flags such as 千位分隔符 store s, while
  // texts, numbers and choices store v.
  const QVariant v = item->value;
  const int s = checkValue(item);
  const QString k = kind();
  const bool label = k == QStringLiteral("标签");
  if (caption == QStringLiteral("分类")) {
    SetCtlCategory(item);
  } else if (caption == QStringLiteral("格式")) {
    if (label)
      setProp("FormatStr", v);
    write(QStringLiteral("MT2"), v);
  } else if (caption == QStringLiteral("文本控制")) {
    if (label)
      setProp("TextStyle", v);
    if (label || k == QStringLiteral("编辑框") || k == QStringLiteral("下拉框"))
      write(QStringLiteral("MT7"), v);
  } else if (caption == QStringLiteral("最大字符数")) {
    write(QStringLiteral("MT17"), v);
  } else if (caption == QStringLiteral("小数位数")) {
    setProp("NumDecimal", v);
    write(QStringLiteral("MT18"), v);
  } else if (caption == QStringLiteral("千位分隔符")) {
    setProp("Thousands", s);
    write(QStringLiteral("MT19"), s);
  } else if (caption == QStringLiteral("增减选择按钮")) {
    write(QStringLiteral("MT20"), s);
    setProp("SpinButton", s);
  } else if (caption == QStringLiteral("数值为零时清空")) {
    write(QStringLiteral("MT8"), s);
  } else if (caption == QStringLiteral("数据有效性")) {
    write(QStringLiteral("MT11"), v);
  } else if (caption == QStringLiteral("提示输入")) {
    write(QStringLiteral("MT12"), v);
  } else if (caption == QStringLiteral("保留最后输入值")) {
    write(QStringLiteral("MT13"), s);
  } else if (caption == QStringLiteral("添加到工具栏")) {
    write(QStringLiteral("MT1"), s);
  } else if (caption == QStringLiteral("排序方式")) {
    write(QStringLiteral("MT2"), v);
  } else if (caption == QStringLiteral("自动筛选")) {
    write(QStringLiteral("MT4"), s);
  } else if (caption == QStringLiteral("列表项")) {
    // The cleaned lines go back into the item first, so the grid shows exactly what is written to
    // MT8.
    item->value = listLines(v.toString());
    write(QStringLiteral("MT8"), item->value);
  } else if (caption == QStringLiteral("下拉结构")) {
    write(QStringLiteral("MT3"), v);
  } else if (caption == QStringLiteral("显示结构")) {
    write(QStringLiteral("MT9"), v);
    write(QStringLiteral("MT10"), kNone);
    // The picture item can be edited only while both the category and the new display structure
    // are 0.
    if (PropItem *picture = grid_.item(1, 9))
      picture->readOnly = !(number(QStringLiteral("MT1")) == 0 && v.toInt() == 0);
    PropCategory *link = grid_.findCategory(QStringLiteral("关联数据源"));
    // A missing category or item simply skips this. Structure 0 locks the root, and any change of
    // structure drops the root chosen before.
    if (PropItem *root = link ? link->findItem(QStringLiteral("根目录")) : nullptr) {
      root->readOnly = v.toInt() == 0;
      root->choices.clear();
      root->addChoice(kNone, 1);
      root->value = 1;
    }
  } else {
    return Done::NotMine;
  }
  return Done::Exit;
}

} // namespace tq::designer
