// Own items of the QR-code and barcode element: the barcode's symbology and
// the QR code's version, error correction, mask, encoding and margin.
#include "designer/property_grid/own_items.h"
#include "designer/property_grid/property_builder.h"

namespace tq::designer {

// Adds the element's own rows to the property grid, each showing the value of its row column. The
// type in MT1 decides which rows apply: for a QR code the barcode rows are hidden, while for a
// barcode the QR rows stay visible but read-only. The numbers paired with the choices are the
// values the columns hold, so renumbering them would change the meaning of stored elements.
void PropertyBuilder::addCodeItems() {
  // Any type but 0 (and an empty one counts as 0) is a barcode.
  const bool barcode = isTrue(QStringLiteral("MT1"));
  SetPropItem(add(PropKind::Text, QStringLiteral("预置数据"), col(QStringLiteral("M预置数据"))),
              QStringLiteral("预先置入与控件相关联的数据。"));
  PropItem *item = withChoices(add(PropKind::Choice, QStringLiteral("类型"), col(QStringLiteral("MT1"))),
                               {{"二维码", 0}, {"条形码", 1}});
  SetPropItem(item, QStringLiteral("选择条码的类型。"));
  item = withChoices(add(PropKind::Choice, QStringLiteral("样式"), col(QStringLiteral("MT3"))),
                     {{"Code-128", 0}, {"Code-39", 1}, {"EAN-13", 2}, {"EAN-8", 3}});
  item->hidden = !barcode;
  SetPropItem(item,
              QStringLiteral("目前所使用的条形码有很多种，条形码控件可以产生一般较常用的 4 种条形码符号。"));
  item = add(PropKind::Text, QStringLiteral("显示数据"), col(QStringLiteral("MT4")));
  item->editStyle = PropEditStyle::NoEdit;
  item->hidden = !barcode;
  SetPropItem(item, QStringLiteral("指定是否要与条形码符号一起显示数据数值。"));

  item = add(PropKind::Choice, QStringLiteral("版本"), col(QStringLiteral("MT11")));
  // 0 stands for the automatic version; 1 to 40 are stored as they read.
  item->addChoice(QStringLiteral("自动"), 0);
  for (int v = 1; v <= 40; ++v)
    item->addChoice(QString::number(v), v);
  item->readOnly = barcode;
  SetPropItem(item, QStringLiteral("确定二维码使用版本，主要影响二维码的大小。"));
  item = withChoices(add(PropKind::Choice, QStringLiteral("容错"), col(QStringLiteral("MT12"))),
                     {{"L - 7%", 0}, {"M - 15%", 1}, {"Q - 25%", 2}, {"H - 30%", 3}});
  item->readOnly = barcode;
  SetPropItem(item, QStringLiteral("确定二维码使用容错能力。"));
  // Mask patterns 0 to 7 are stored one above their number; 0 is 自动.
  item = add(PropKind::Choice, QStringLiteral("掩码"), col(QStringLiteral("MT13")));
  item->addChoice(QStringLiteral("自动"), 0);
  // The shift by one keeps pattern 0 apart from the automatic choice: pattern 0 is stored as 1 and
  // pattern 7 as 8.
  for (int m = 0; m <= 7; ++m)
    item->addChoice(QString::number(m), m + 1);
  item->readOnly = barcode;
  SetPropItem(item, QStringLiteral("确定二维码使用掩码。"));
  item = withChoices(add(PropKind::Choice, QStringLiteral("编码"), col(QStringLiteral("MT14"))),
                     {{"ANSI", 0}, {"UTF-8", 1}});
  item->readOnly = barcode;
  SetPropItem(item, QStringLiteral("确定二维码使用文字编码。"));
  item = add(PropKind::Number, QStringLiteral("边距"), col(QStringLiteral("MT6")));
  // The bound is half the element's width, divided as whole numbers before the cast: a width of
  // 101 gives 50, and an empty width gives 0.
  item->setSpin(std::nullopt, double(col(QStringLiteral("M宽度")).toLongLong() / 2));
  item->readOnly = barcode;
  SetPropItem(item, QStringLiteral("设置二维码页边距（周围空白区域宽度）。"));
}

} // namespace tq::designer
