// Dispatch of the kinds whose own items live in their own files (label,
// text field, date, drop-down, spacing box, code, grid).
#include "designer/property_grid/own_items.h"

#include "designer/property_grid/property_builder.h"

namespace tq::designer {

namespace {
const QString kLabel = QStringLiteral("标签");
const QString kText = QStringLiteral("编辑框");
const QString kDate = QStringLiteral("日期");
const QString kCombo = QStringLiteral("下拉框");
const QString kSpacing = QStringLiteral("间隔框");
const QString kCode = QStringLiteral("二维码");
const QString kGrid = QStringLiteral("表格");
} // namespace

// Returns the item it was given, so a call can wrap add() and the result can go straight on to
// SetPropItem. The captions are UTF-8 literals, hence fromUtf8.
PropItem *withChoices(PropItem *item, std::initializer_list<std::pair<const char *, int>> list) {
  for (const auto &[text, stored] : list)
    item->addChoice(QString::fromUtf8(text), stored);
  return item;
}

PropItem *withTexts(PropItem *item, std::initializer_list<const char *> list) {
  for (const char *text : list)
    item->addChoice(QString::fromUtf8(text));
  return item;
}

// Adds the items particular to a kind to the category opened last. build() calls this while "显示"
// is the current category. A kind without a branch here gets no items.
void PropertyBuilder::addOwnItems(const QString &kind) {
  if (kind == kLabel)
    addLabelItems();
  else if (kind == kText)
    addTextItems();
  else if (kind == kDate)
    addDateItems();
  else if (kind == kCombo)
    addComboItems();
  else if (kind == kSpacing)
    addSpacingItems();
  else if (kind == kCode)
    addCodeItems();
  else if (kind == kGrid)
    addGridItems();
}

// Expects build() to have removed the shared "打印字符间隔" first, otherwise the category would hold two
// items of that caption. Category 4 is "打印" for the kinds that have "显示", "外观" and "位置" before it.
void PropertyBuilder::insertOwnPrintSpacing(const QString &kind) {
  PropCategory *print = grid_.category(4);
  if (!print)
    return;
  if (kind == kDate) {
    // The date's spacing is one value per part, comma-separated text.
    PropItem *item = print->insertItem(3, PropKind::Text, QStringLiteral("打印字符间隔"),
                                       col(QStringLiteral("p字符间隔")));
    bool ok = false;
    const double style = col(QStringLiteral("MT1")).toString().trimmed().toDouble(&ok);
    // Editable for a numeric MT1 below 5: "4" leaves the item open, "5" locks it. Null, empty or
    // non-numeric text fails the conversion and locks it too.
    item->readOnly = !(ok && style < 5);
    SetPropItem(item, QStringLiteral("用于调整打印中字符间的间隔(以毫米为单位)。"));
    return;
  }
  PropItem *item = print->insertItem(3, PropKind::Double, QStringLiteral("打印字符间隔"),
                                     numberCol(QStringLiteral("p字符间隔")));
  item->setSpin(-100, 1000);
  // Open for MT7 values 0 and 4. equals() is false for Null, so an unset MT7 locks the spacing.
  item->readOnly = !(equals(QStringLiteral("MT7"), 0) || equals(QStringLiteral("MT7"), 4));
  SetPropItem(item, QStringLiteral("用于调整打印中字符间的间隔(固定打印间隔单位为毫米,其他为倍数),"
                                   "正数代表加大间隔,负数代表减少间隔。"));
}

// Must run right after AddAppearanceProps, because add() appends to the current category. A label,
// a text field and a drop-down go on to the shared text control and alignment items; the other
// kinds leave early.
void PropertyBuilder::addOwnAppearance(const QString &kind) {
  if (kind == kLabel) {
    addLabelFontItems();
  } else if (kind == kSpacing) {
    bool ok = false;
    const double type = col(QStringLiteral("MT1")).toString().trimmed().toDouble(&ok);
    // Above type 1 the border item, first in "外观", can no longer be edited. Types 0 and 1, and
    // text that is not a number, leave it as it was.
    if (ok && type > 1)
      if (PropItem *border = grid_.item(2, 1))
        border->readOnly = true;
    return;
  } else if (kind == kText || kind == kCombo) {
    PropItem *item = add(PropKind::Color, QStringLiteral("焦点颜色"), col(QStringLiteral("M焦点颜色")));
    item->editorStyle = 0;
    SetPropItem(item, QStringLiteral("设置控件获得焦点时的颜色。"));
  } else {
    return;
  }
  const bool combo = kind == kCombo;
  PropItem *item = withChoices(add(PropKind::Choice, QStringLiteral("文本控制"), col(QStringLiteral("MT7"))),
                               {{"自动换行", 0}, {"缩小字体填充", 1}, {"换行并缩小字体", 2}});
  SetPropItem(
      item,
      combo
          ? QStringLiteral(
                "选择控件文本的显示格式，自动换行为自动多行显示，缩小字体填充为缩小填充为一行，换行并缩小字体"
                "为先折行再缩小字体以合适字体填充，固定打印字符仅打印有效，用于对间隔精度要求较高的时候。")
          : QStringLiteral("选择控件文本的显示格式，自动换行为自动多行显示，缩小字体填充为缩小填充为一行，换"
                           "行并缩小字体为先折行再缩小字体以合适字体填充。"));
  // A label's alignments do not apply to distributed text with a spacing.
  bool locked = false;
  // Both conditions are needed: MT7 of 3 with MT11 of "2" locks the two alignments, while MT11 of
  // "0" or empty leaves them open.
  if (kind == kLabel) {
    bool ok = false;
    const double spacing = col(QStringLiteral("MT11")).toString().trimmed().toDouble(&ok);
    locked = equals(QStringLiteral("MT7"), 3) && ok && spacing > 0;
  }
  // A drop-down keeps its alignments one column further on, in MT5 and MT6 instead of MT4 and MT5.
  // editAppearance writes to the same columns, so the two must change together. The stored values
  // do not follow the list order: the middle choice is 2 and the last is 1.
  item = withChoices(add(PropKind::Choice, QStringLiteral("垂直对齐"),
                         col(combo ? QStringLiteral("MT5") : QStringLiteral("MT4"))),
                     {{"靠上", 0}, {"居中", 2}, {"靠下", 1}});
  item->readOnly = locked;
  SetPropItem(item, QStringLiteral("确定控件中文本的位置"));
  item = withChoices(add(PropKind::Choice, QStringLiteral("水平对齐"),
                         col(combo ? QStringLiteral("MT6") : QStringLiteral("MT5"))),
                     {{"靠左", 0}, {"居中", 2}, {"靠右", 1}});
  item->readOnly = locked;
  SetPropItem(item, QStringLiteral("确定控件中文本的位置"));
}

void PropertyBuilder::addOwnDataSource(const QString &kind) {
  if (kind == kText) {
    // isBlank() is also true for Null, so the separate test keeps a Null as it is and turns just
    // an empty text into 0. The write comes before add() so that the item shows the new value.
    if (!col(QStringLiteral("MT10")).isNull() && isBlank(QStringLiteral("MT10")))
      write(QStringLiteral("MT10"), 0);
    PropItem *item =
        withChoices(add(PropKind::Choice, QStringLiteral("保存方式"), col(QStringLiteral("MT10"))),
                    {{"不保存", 0}, {"手动保存", 1}, {"自动保存", 2}});
    SetPropItem(item, QStringLiteral("指示输入新内容后保存的方式。"));
  } else if (kind == kCombo) {
    addComboDataSource();
  }
}

void PropertyBuilder::addOwnMisc(const QString &kind) {
  if (kind != kText && kind != kCombo)
    return;
  SetPropItem(add(PropKind::Text, QStringLiteral("提示输入"), col(QStringLiteral("MT12"))),
              QStringLiteral("预置控件输入前提示文本，文本显示为浅灰色，仅第一次加载时有效。"));
  // Here Null becomes 0 as well, unlike MT10 above. Building the grid can therefore change the
  // row.
  if (isBlank(QStringLiteral("MT13")))
    write(QStringLiteral("MT13"), 0);
  PropItem *item = add(PropKind::Text, QStringLiteral("保留最后输入值"), col(QStringLiteral("MT13")));
  // Has to be set before SetPropItem, which makes the check button for NoEdit items alone.
  item->editStyle = PropEditStyle::NoEdit;
  SetPropItem(item, QStringLiteral("确定是否保留离开窗体最后的输入值。"));
}

} // namespace tq::designer
