// Own items of the line, rectangle, button, amount-cell, check-mark and
// picture elements.
#include "designer/property_grid/property_builder.h"

namespace tq::designer {

namespace {

// Builds the property items for lines and rectangles, buttons, amount cells, check marks and
// pictures, one method for each group. Each item pairs a caption with a column of the element's
// row and gets its choices, limits and description. The MT columns are shared storage: MT1 is a
// line type in one method and a currency sign in another, so a column has meaning only together
// with the kind of element. Some methods also write a default into the row when a column is blank,
// so building the items can change the data. Items that depend on another setting are locked by
// its stored value at that moment.
PropItem *choices(PropItem *item, std::initializer_list<std::pair<const char *, int>> list) {
  // The text is what the user sees and the number is what the row holds, so texts can be reworded
  // but the numbers must stay.
  for (const auto &[text, stored] : list)
    item->addChoice(QString::fromUtf8(text), stored);
  return item;
}

} // namespace

// With ownCategories false it adds just the line type, width and color. With true it goes on to
// the position and print categories, where the geometry is given as two points.
void PropertyBuilder::addLineItems(bool ownCategories) {
  PropItem *item = choices(add(PropKind::Choice, QStringLiteral("线型"), col(QStringLiteral("MT1"))),
                           {{"实线", 1}, {"虚线", 2}, {"点线", 3}, {"点划线", 4}, {"双点划线", 5}});
  SetPropItem(item, QStringLiteral("设置线条控件的形状。"));
  item = add(PropKind::Number, QStringLiteral("粗细"), col(QStringLiteral("MT2")));
  item->setSpin(1, 100);
  // Only a solid line has a width; an empty line type counts as not solid.
  item->readOnly = !equals(QStringLiteral("MT1"), 1);
  SetPropItem(item, QStringLiteral("设置线条的粗细。"));
  item = add(PropKind::Color, QStringLiteral("颜色"), col(QStringLiteral("MT3")));
  item->editorStyle = 0;
  SetPropItem(item, QStringLiteral("设置线条的颜色。"));
  if (!ownCategories)
    return;

  addCategory(QStringLiteral("位置"), true);
  // The end point is kept in the width and height columns, so for these elements M宽度 is shown as
  // X2 and M高度 as Y2, not as a size.
  const struct {
    const char *caption, *column, *description;
  } points[] = {
      {"X1", "M左边距", "设置线条控件在X轴线方向上的起始点(以像素为单位)。"},
      {"Y1", "M顶边距", "设置线条控件在Y轴线方向上的起始点(以像素为单位)。"},
      {"X2", "M宽度", "设置线条控件在X轴线方向上的终止点(以像素为单位)。"},
      {"Y2", "M高度", "设置线条控件在Y轴线方向上的终止点(以像素为单位)。"},
  };
  for (const auto &p : points)
    SetPropItem(add(PropKind::Number, QString::fromUtf8(p.caption), col(QString::fromUtf8(p.column))),
                QString::fromUtf8(p.description));

  addCategory(QStringLiteral("打印"), true);
  item = add(PropKind::Text, QStringLiteral("是否打印"), col(QStringLiteral("p是否打印")));
  item->editStyle = PropEditStyle::NoEdit;
  SetPropItem(item, QStringLiteral("选择该控件是否打印。"));
  // The print position has its own columns, apart from the screen position, and is measured in
  // millimetres instead of pixels.
  const struct {
    const char *caption, *column, *description;
  } printed[] = {
      {"打印X1", "p左边距", "设置打印线条控件在X轴线方向上的起始点(以毫米为单位)。"},
      {"打印Y1", "p顶边距", "设置打印线条控件在Y轴线方向上的起始点(以毫米为单位)。"},
      {"打印X2", "p宽度", "设置打印线条控件在X轴线方向上的终止点。"},
      {"打印Y2", "p高度", "设置打印线条控件在Y轴线方向上的终止点(以毫米为单位)。"},
  };
  // Added as Double items, since millimetres need fractions, while the pixel values above are
  // whole numbers.
  for (const auto &p : printed)
    SetPropItem(add(PropKind::Double, QString::fromUtf8(p.caption), col(QString::fromUtf8(p.column))),
                QString::fromUtf8(p.description));
}

void PropertyBuilder::addButtonItems() {
  SetPropItem(add(PropKind::Text, QStringLiteral("文本"), col(QStringLiteral("M预置数据"))),
              QStringLiteral("与控件相关联的文本。"));
  PropItem *item = add(PropKind::Text, QStringLiteral("单击代码"), col(QStringLiteral("运行代码")));
  item->editStyle = PropEditStyle::DialogText;
  SetPropItem(item, QStringLiteral("设置单击后需要运行的VBA代码。"));

  // The default is written to the row before the item is made, so that the col call below already
  // returns 0 instead of a blank.
  if (isBlank(QStringLiteral("MT1")))
    write(QStringLiteral("MT1"), 0);
  item = add(PropKind::Text, QStringLiteral("添加到工具栏"), col(QStringLiteral("MT1")));
  item->editStyle = PropEditStyle::NoEdit;
  SetPropItem(item, QStringLiteral("确定是否将按钮添加到工具栏显示。"));

  // A blank becomes 3, the icon to the left of the text. The choices are 1 and 3, so a default of
  // 0 would match neither.
  if (isBlank(QStringLiteral("MT2")))
    write(QStringLiteral("MT2"), 3);
  item = choices(add(PropKind::Choice, QStringLiteral("文本图标结构"), col(QStringLiteral("MT2"))),
                 {{"图标在上", 1}, {"图标在左", 3}});
  SetPropItem(item, QStringLiteral("设置图标处于文本的位置。"));

  // The icon is read straight from the row's bytes; no file is written.
  item = add(PropKind::Picture, QStringLiteral("按钮图像"), QString());
  // Without stored bytes the item keeps its empty picture. Bytes that cannot be decoded give a
  // null image as well.
  const QVariant image = col(QStringLiteral("MImage"));
  if (!image.isNull())
    item->picture = QImage::fromData(image.toByteArray());
  SetPropItem(item, QStringLiteral("显示按钮上面的图标。"));
}

void PropertyBuilder::addAmountItems() {
  SetPropItem(add(PropKind::Text, QStringLiteral("预置数据"), col(QStringLiteral("M预置数据"))),
              QStringLiteral("预先置入与控件相关联的数据。"));
  PropItem *item = add(PropKind::Text, QStringLiteral("货币符号"), col(QStringLiteral("MT1")));
  item->editStyle = PropEditStyle::EditableList;
  // These choices have no number of their own: the item is an editable list, and the sign itself
  // is the text to be kept.
  for (const QString &sign : {QStringLiteral("<无>"), QStringLiteral("￥"), QStringLiteral("＄"),
                              QStringLiteral("￡"), QStringLiteral("￠"), QStringLiteral("USD")})
    item->addChoice(sign);
  SetPropItem(item, QStringLiteral("选择前面显示货币符号的类型，如果类型不存在可以自己设定。"));
  item = add(PropKind::Number, QStringLiteral("金额栏高度"), col(QStringLiteral("MT2")));
  // There is an upper limit but no lower one here; 0 is a normal entry, used from the second row
  // of amount cells on.
  item->setSpin(std::nullopt, 3000);
  SetPropItem(item, QStringLiteral(
                        "确定金额明细上方的金额栏高度（以像素为单位），在设计多行金额栏的时候，第二行以后的"
                        "金额栏高度设置为0即可。"));

  // The row stores the index into this array, so 5 stands for 万. The grid's amount columns number
  // the digits the same way, and a name inserted in the middle would shift the meaning of saved
  // values.
  const char *cells[] = {"十亿", "亿", "千万", "百万", "十万", "万", "千", "百", "十", "元", "角", "分"};
  item = add(PropKind::Choice, QStringLiteral("最高位"), col(QStringLiteral("MT3")));
  // The highest digit stops at 角 (10), one short of the end of the array.
  for (int i = 0; i <= 10; ++i)
    item->addChoice(QString::fromUtf8(cells[i]), i);
  SetPropItem(item, QStringLiteral(
                        "选择金额明细的最高位。一定要与实际票据保持一致，如果没有选择正确的位数，即使该部件整"
                        "体位置设置正确，打印效果也会造成偏差。"));
  item = add(PropKind::Choice, QStringLiteral("最低位"), col(QStringLiteral("MT4")));
  // The lowest digit starts at 亿 (1) and reaches 分 (11). The choice number remains the array
  // index, so the first choice is 1 and not 0.
  for (int i = 1; i <= 11; ++i)
    item->addChoice(QString::fromUtf8(cells[i]), i);
  SetPropItem(item, QStringLiteral(
                        "选择金额明细的最低位。一定要与实际票据保持一致，如果没有选择正确的位数，即使该部件整"
                        "体位置设置正确，打印效果也会造成偏差。"));

  item = add(PropKind::Text, QStringLiteral("显示金额栏"), col(QStringLiteral("MT5")));
  item->editStyle = PropEditStyle::NoEdit;
  SetPropItem(item, QStringLiteral(
                        "选择金额明细上方的金额栏汉字是否显示，在背景图片存在已印好的金额栏时，一般不选中显示"
                        "金额栏汉字。"));
  item = add(PropKind::Text, QStringLiteral("显示限额框"), col(QStringLiteral("MT6")));
  item->editStyle = PropEditStyle::NoEdit;
  SetPropItem(item, QStringLiteral("选择是否出现限额选择框，例如支票开具限额支票时应选中。"));
  // Shown as not ticked when empty; the row keeps its value until edited.
  item = add(PropKind::Text, QStringLiteral("支持零数值"),
             isBlank(QStringLiteral("MT7")) ? QStringLiteral("0") : col(QStringLiteral("MT7")).toString());
  item->editStyle = PropEditStyle::NoEdit;
  SetPropItem(item, QStringLiteral("选择是否支持零数值显示，例如[000]格式的金额明细。"));
}

void PropertyBuilder::addCheckMarkItems() {
  PropItem *item = add(PropKind::Text, QStringLiteral("类型"), col(QStringLiteral("MT1")));
  item->editStyle = PropEditStyle::EditableList;
  const char *glyphs[] = {"空√", "×√", "空○", "×○", "空√■"};
  // The glyph pairs are numbered from 0 in array order, so a new kind belongs at the end, where it
  // leaves the existing numbers alone.
  for (int i = 0; i < 5; ++i)
    item->addChoice(QString::fromUtf8(glyphs[i]), i);
  SetPropItem(item, QStringLiteral("设置检查框的种类。"));
  SetPropItem(add(PropKind::Text, QStringLiteral("控件分组"), col(QStringLiteral("MT2"))),
              QStringLiteral("将不同控件进行分组，相同组中项目自动关联。"));
  item = add(PropKind::Text, QStringLiteral("默认状态"), col(QStringLiteral("MT3")));
  item->editStyle = PropEditStyle::NoEdit;
  SetPropItem(item, QStringLiteral("选择控件开始的选择状态。"));
  // Unlike the default state above, which is shown as the row has it, a blank value here is
  // replaced in the row by 0 before it is displayed.
  if (isBlank(QStringLiteral("MT13")))
    write(QStringLiteral("MT13"), 0);
  item = add(PropKind::Text, QStringLiteral("保留最后输入值"), col(QStringLiteral("MT13")));
  item->editStyle = PropEditStyle::NoEdit;
  SetPropItem(item, QStringLiteral("确定是否保留离开窗体最后的输入值。"));
}

// The picture format in MT2 decides what else can be edited. Format 0 leaves position and scale
// open, 1 (stretched) locks both, and 2 (original size) locks the scale alone.
void PropertyBuilder::addPictureItems() {
  PropItem *item = add(PropKind::Text, QStringLiteral("图片路径"), col(QStringLiteral("MT1")));
  item->editStyle = PropEditStyle::DialogText;
  SetPropItem(item, QStringLiteral("选择导入图片的位置。"));
  item = choices(add(PropKind::Choice, QStringLiteral("图片格式"), col(QStringLiteral("MT2"))),
                 {{"缩放", 0}, {"拉伸", 1}, {"原始尺寸", 2}});
  SetPropItem(item, QStringLiteral("定义图片的显示格式。"));
  item = choices(add(PropKind::Choice, QStringLiteral("图片位置"), col(QStringLiteral("MT3"))),
                 {{"居中", 0}, {"随机", 1}});
  // A stretched picture fills the element, so there is no position left to choose.
  item->readOnly = equals(QStringLiteral("MT2"), 1);
  SetPropItem(item, QStringLiteral("定义图片的显示位置。"));
  item = add(PropKind::Number, QStringLiteral("缩放比例"), col(QStringLiteral("MT4")));
  // Only the top is limited; 0 has a meaning of its own, the original size.
  item->setSpin(std::nullopt, 1000);
  // A comparison with an empty format is not true: it stays editable.
  item->readOnly = !isBlank(QStringLiteral("MT2")) && !equals(QStringLiteral("MT2"), 0);
  SetPropItem(item, QStringLiteral("定义图片的显示比例，数值0为原始大小。"));
  item = choices(add(PropKind::Choice, QStringLiteral("连接模式"), col(QStringLiteral("MT5"))),
                 {{"路径连接", 0}, {"嵌入数据库", 1}});
  SetPropItem(item, QStringLiteral(
                        "路径连接为显示时寻找路径下的图片，嵌入数据库为将图片存入数据库，调用时直接调用，一般"
                        "大型图片会影响速度和数据库的规模。"));
  item = add(PropKind::Text, QStringLiteral("参与票据查询"), col(QStringLiteral("MT6")));
  item->editStyle = PropEditStyle::NoEdit;
  SetPropItem(item, QStringLiteral(
                        "如果图片仅为显示而不变动的，选择否;如果是随票据查询表数据生成不同图片的，选择是。"));
  item = add(PropKind::Text, QStringLiteral("查询实时显示"), col(QStringLiteral("MT7")));
  item->editStyle = PropEditStyle::NoEdit;
  {
    // Showing the picture live in queries makes sense only if it takes part in them, so the item
    // follows MT6. A blank or a text that is no number fails to convert and locks the item, as 0
    // does; 1 or -1 opens it.
    bool ok = false;
    const double v = col(QStringLiteral("MT6")).toString().trimmed().toDouble(&ok);
    item->readOnly = !ok || v == 0;
  }
  SetPropItem(item, QStringLiteral("指图片在票据查询及批量套打中是否实时显示图片，实时显示时加载速度较慢。"));
  // The three settings differ in caption, column, limits and description alone, so each is one
  // line of this table, in the order of display.
  const struct {
    const char *caption, *column;
    int lowest, highest;
    const char *description;
  } spins[] = {
      {"旋转图片", "MT8", -360, 360, "用于调整图片的方向(以度为单位)。"},
      {"平移图片X轴", "MT9", -10000, 10000, "用于调整图片的横向位置(以像素为单位)。"},
      {"平移图片Y轴", "MT10", -10000, 10000, "用于调整图片的纵向位置(以像素为单位)。"},
  };
  for (const auto &s : spins) {
    item = add(PropKind::Number, QString::fromUtf8(s.caption), col(QString::fromUtf8(s.column)));
    // Both directions are allowed: a turn of -90 degrees or a shift of -200 pixels lies within the
    // limits.
    item->setSpin(s.lowest, s.highest);
    SetPropItem(item, QString::fromUtf8(s.description));
  }
}

} // namespace tq::designer
