// Own items of the date field: style, custom format, the widths of its
// parts as sub-items, labels and the current-time switches.
#include "designer/property_grid/own_items.h"
#include "designer/property_grid/property_builder.h"

namespace tq::designer {

// Adds the date's own rows from the row columns, with one sub-row for each part width in MT5. The
// format in MT1 decides which rows show: a custom format hides the part widths and the label
// switch and shows the pattern instead. editDate finds these rows by position and repeats the same
// hiding rules when the format changes, so a row that is moved, or a rule changed here, needs the
// same change there.
void PropertyBuilder::addDateItems() {
  const QVariant style = col(QStringLiteral("MT1"));
  // A row without a format counts as custom, so its part widths and label switch are hidden.
  const bool custom = style.isNull() || equals(QStringLiteral("MT1"), 20);
  SetPropItem(add(PropKind::Text, QStringLiteral("预置数据"), col(QStringLiteral("M预置数据"))),
              QStringLiteral("预先置入与控件相关联的数据。"));
  // The numbers are stored in MT1 and decide in partCount how many parts a date has, so a new
  // format needs a case there too.
  PropItem *item = withChoices(add(PropKind::Choice, QStringLiteral("日期格式"), style),
                               {{"贰零玖玖年玖月零玖日", 0},
                                {"贰零玖玖年零玖月零玖日", 1},
                                {"2099年09月09日", 2},
                                {"2099年09月", 3},
                                {"09月09日", 4},
                                {"2099年09月09日00时00分00秒", 5},
                                {"二○九九年九月九日", 6},
                                {"二○九九年九月", 7},
                                {"九月九日", 8},
                                {"自定义格式", 20}});
  SetPropItem(item, QStringLiteral("提供常用的九种格式日期和自定义格式。其中第一种与第二种大写日期格式的区别"
                                   "是是否在叁至玖月份前添加【零】。"));
  item = add(PropKind::Text, QStringLiteral("自定义日期"), col(QStringLiteral("MT3")));
  item->editStyle = PropEditStyle::EditableList;
  withTexts(item, {"yyyy年MM月dd日", "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss"});
  item->hidden = !equals(QStringLiteral("MT1"), 20);
  SetPropItem(item, QStringLiteral("自定义时日期的显示格式，具体设置可参照EXCEL表格的单元格格式。"));

  const QVariant widths = col(QStringLiteral("MT5"));
  PropItem *split = add(PropKind::Text, QStringLiteral("日期间隔"), widths);
  split->hidden = custom;
  // A Null cannot be split: no parts. The empty text has none either.
  if (!widths.isNull() && !widths.toString().isEmpty()) {
    // Parts are named by position: with format 4 the list 50,60 gives 月 the width 50 and 日 the
    // width 60. A part beyond the sixth gets an empty name.
    const QString names = equals(QStringLiteral("MT1"), 4) || equals(QStringLiteral("MT1"), 8)
                              ? QStringLiteral("月日")
                              : QStringLiteral("年月日时分秒");
    const QStringList parts = widths.toString().split(QLatin1Char(','));
    for (int i = 0; i < parts.size(); ++i) {
      PropItem *sub =
          split->addChild(PropKind::Double, i < names.size() ? names.mid(i, 1) : QString(), parts[i]);
      sub->setSpin(std::nullopt, 1000);
      SetPropItem(sub, QStringLiteral("设置日期项目的宽度。"));
    }
    // An edited part trades width with the one after it. The last has none, so it is read-only, as
    // in rebuildDateParts.
    split->child(split->childCount())->readOnly = true;
  }
  SetPropItem(split, QStringLiteral("类型中各标签的间隔。"));

  item = add(PropKind::Text, QStringLiteral("显示标签"), col(QStringLiteral("MT6")));
  item->editStyle = PropEditStyle::NoEdit;
  item->hidden = custom;
  SetPropItem(item, QStringLiteral("确定标签是否显示。"));
  item = add(PropKind::Text, QStringLiteral("标签宽度"), col(QStringLiteral("MT7")));
  // The bound is a third of the element's width in whole numbers: a width of 200 gives 66.
  item->setSpin(std::nullopt, double(col(QStringLiteral("M宽度")).toLongLong() / 3));
  SetPropItem(item, QStringLiteral("设置标签的宽度。"));
  item = add(PropKind::Text, QStringLiteral("预置系统时间"), col(QStringLiteral("MT8")));
  item->editStyle = PropEditStyle::NoEdit;
  SetPropItem(item, QStringLiteral("选择是否在加载票据时自动显示当前时间。"));
  {
    // The stored switch itself decides: 0 or False leaves the preset editable.
    const QString now = col(QStringLiteral("MT8")).toString().trimmed();
    bool ok = false;
    const double d = now.toDouble(&ok);
    // Item 2 is the preset data added at the top of this method. A number other than 0, or the
    // word true in any case, locks it; an empty text is neither and leaves it editable.
    grid_.item(1, 2)->readOnly = ok ? d != 0 : now.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
  }
  item = add(PropKind::Text, QStringLiteral("实时更新时间"), col(QStringLiteral("MT9")));
  item->editStyle = PropEditStyle::NoEdit;
  // Updating live makes sense where the time of day can show: in format 5 and in the custom
  // format.
  item->hidden = !(equals(QStringLiteral("MT1"), 5) || equals(QStringLiteral("MT1"), 20));
  SetPropItem(item, QStringLiteral("选择是否实时更新当前时间，一般用于动态显示时分秒的时候。"));
  item = withChoices(add(PropKind::Choice, QStringLiteral("日期按钮"), col(QStringLiteral("MT10"))),
                     {{"<无>", 0}, {"下拉", 1}, {"上下", 2}});
  item->editStyle = PropEditStyle::PickList;
  SetPropItem(item, QStringLiteral("设置日期右边按钮样式。"));
}

} // namespace tq::designer
