// Own items of the drop-down: list source, sorting, structure, the drop
// button's picture, and its root column and save mode in 关联数据源.
#include "designer/property_grid/own_items.h"
#include "designer/property_grid/property_builder.h"

namespace tq::designer {

void PropertyBuilder::addComboItems() {
  const bool list = equals(QStringLiteral("MT1"), 1);
  const bool table = equals(QStringLiteral("MT1"), 0);
  SetPropItem(add(PropKind::Text, QStringLiteral("预置数据"), col(QStringLiteral("M预置数据"))),
              QStringLiteral("预先置入与控件相关联的数据。"));
  PropItem *item = withChoices(add(PropKind::Choice, QStringLiteral("分类"), col(QStringLiteral("MT1"))),
                               {{"关联数据源", 0}, {"列表", 1}});
  SetPropItem(item,
              QStringLiteral(
                  "下拉框的种类，如果与资料表相关联，选择关联数据源;如果只需列表显示有限的项目，选择列表。"));
  item = withChoices(add(PropKind::Choice, QStringLiteral("排序方式"), col(QStringLiteral("MT2"))),
                     {{"不排序", 0}, {"升序", 1}, {"降序", 2}});
  SetPropItem(item, QStringLiteral("下拉框数据的排序方式。"));
  item = add(PropKind::Text, QStringLiteral("自动筛选"), col(QStringLiteral("MT4")));
  item->editStyle = PropEditStyle::NoEdit;
  SetPropItem(item, QStringLiteral("确定是否在输入数据时自动打开下拉框进行筛选。"));
  item = add(PropKind::MultiLine, QStringLiteral("列表项"), col(QStringLiteral("MT8")));
  item->hidden = !list;
  SetPropItem(item, QStringLiteral("当分类选中列表时，填充下拉框列表，Ctrl键+Enter键为接受录入值。"));
  item = withChoices(add(PropKind::Choice, QStringLiteral("显示结构"), col(QStringLiteral("MT9"))),
                     {{"列表结构", 0}, {"树型结构", 1}});
  item->hidden = !table;
  SetPropItem(
      item,
      QStringLiteral(
          "下拉框的显示结构，直排为列表结构，根据根目录列示为树型结构，树型结构需设置根目录关联列名。"));
  item = withChoices(add(PropKind::Choice, QStringLiteral("下拉结构"), col(QStringLiteral("MT3"))),
                     {{"下拉组合框", 0}, {"下拉列表框", 1}});
  SetPropItem(item,
              QStringLiteral("下拉框的格式结构，组合框为文本输入框和下拉列表组合，列表框仅为列表组合。"));
  // The picture is read straight from the row's bytes; no file is written.
  item = add(PropKind::Picture, QStringLiteral("按钮图像"), QString());
  const QVariant image = col(QStringLiteral("MImage"));
  if (!image.isNull())
    item->picture = QImage::fromData(image.toByteArray());
  item->readOnly = !equals(QStringLiteral("MT9"), 0);
  item->hidden = !table;
  SetPropItem(item, QStringLiteral(
                        "下拉框的下拉按钮图像，默认为下拉箭头，其他图片格式在关联资料表下直接打开资料表。"));
  addSpacingPair();
}

void PropertyBuilder::addComboDataSource() {
  PropItem *item = add(PropKind::Choice, QStringLiteral("根目录"), 1);
  item->fillsListOnOpen = true;
  item->addChoice(col(QStringLiteral("MT10")).toString(), 1);
  // A list has no root column; an empty structure counts as a list.
  item->readOnly = col(QStringLiteral("MT9")).isNull() || equals(QStringLiteral("MT9"), 0);
  SetPropItem(item, QStringLiteral("确定根目录关联资料表的单表列名。"));
  if (!col(QStringLiteral("MT11")).isNull() && isBlank(QStringLiteral("MT11")))
    write(QStringLiteral("MT11"), 0);
  item = withChoices(add(PropKind::Choice, QStringLiteral("保存方式"), col(QStringLiteral("MT11"))),
                     {{"不保存", 0}, {"手动保存", 1}, {"自动保存", 2}});
  const QVariant linked = col(QStringLiteral("关联列名"));
  item->readOnly = linked.isNull() || linked.toString() == QStringLiteral("<无>");
  SetPropItem(item, QStringLiteral("指示输入新内容后保存的方式。"));
  // A fixed list has no data table: its five link items go, while the save
  // mode and the heading stay.
  const bool table = equals(QStringLiteral("MT1"), 0);
  for (int i = 1; i <= 5; ++i)
    if (PropItem *it = current()->item(i))
      it->hidden = !table;
}

} // namespace tq::designer
