#include "print/composition/element_layout.h"

#include "elements/element_row.h"
#include "print/composition/cell_element_layout.h"
#include "print/composition/element_members.h"
#include "print/composition/layout_step.h"
#include "print/composition/print_font_parts.h"
#include "print/composition/shape_element_layout.h"
#include "print/composition/text_element_layout.h"

#include <QObject>

namespace tq {

bool ElementLayout::printed(const ElementRow &row) {
  const QVariant v = row.value(QStringLiteral("p是否打印"));
  if (v.isNull() || !v.isValid())
    return false;
  const QString t = v.toString().trimmed();
  bool ok = false;
  return t == QLatin1String("1") || (t.toDouble(&ok) == 1 && ok);
}

void ElementLayout::layOut(const ElementRow &row, PreviewEngine &engine,
                           const std::function<QObject *(const QString &name)> &liveElement) const {
  const QString kind = row.kind();
  const bool rectangle = kind == QStringLiteral("矩形");
  if (rectangle || kind == QStringLiteral("直线")) {
    // Lines and rectangles have no live element worth asking and no font.
    QObject none;
    const PrtFontParts noFont;
    LayoutStep step(row, none, noFont, engine, false);
    step.pageNum = pageNum;
    ShapeElementLayout::line(step, rectangle);
    return;
  }
  QObject *element = liveElement(row.name());
  if (!element)
    return;
  const PrtFontParts font = PrtFontParts::parse(readMember(*element, "PrtFont").toString());
  LayoutStep step(row, *element, font, engine, sysFont);
  step.pageNum = pageNum;
  step.gridDigitsByWidth = gridDigitsByWidth;
  if (kind == QStringLiteral("标签"))
    TextElementLayout::label(step);
  else if (kind == QStringLiteral("编辑框"))
    TextElementLayout::editBox(step);
  else if (kind == QStringLiteral("下拉框"))
    TextElementLayout::dropDown(step);
  else if (kind == QStringLiteral("日期"))
    TextElementLayout::date(step);
  else if (kind == QStringLiteral("金额明细"))
    CellElementLayout::amountDetail(step);
  else if (kind == QStringLiteral("间隔框"))
    CellElementLayout::spacingBox(step);
  else if (kind == QStringLiteral("检查框"))
    TextElementLayout::checkMark(step);
  else if (kind == QStringLiteral("二维码") || kind == QStringLiteral("图片"))
    ShapeElementLayout::picture(step);
  else if (kind == QStringLiteral("表格"))
    ShapeElementLayout::grid(step);
}

} // namespace tq
