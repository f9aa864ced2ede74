#include "print/composition/layout_step.h"

#include "elements/element_row.h"
#include "elements/row_values.h"
#include "platform/ui/font_text.h"
#include "platform/ui/units.h"

#include <QObject>

namespace tq {

std::optional<double> LayoutStep::number(const QString &column) const {
  return rowvalue::number(row.value(column));
}

int LayoutStep::integer(const QString &column, int otherwise) const {
  const std::optional<double> n = number(column);
  return n ? int(roundHalfEven(*n)) : otherwise;
}

bool LayoutStep::blank(const QString &column) const {
  const QVariant v = row.value(column);
  return v.isNull() || !v.isValid() || v.toString().isEmpty();
}

QString LayoutStep::text(const char *member) const {
  return element.property(member).toString();
}

double LayoutStep::real(const char *member) const {
  return element.property(member).toDouble();
}

QVariant LayoutStep::member(const char *name) const {
  return element.property(name);
}

QString LayoutStep::name() const {
  return row.name();
}

TextRecord LayoutStep::textRecord(const QString &t, double x, double y, double width, double height) const {
  TextRecord r;
  r.Text = t;
  r.X = float(x);
  r.y = float(y);
  r.Width = float(width);
  r.Height = float(height);
  r.FontName = font.FontName;
  r.FontSize = float(font.FontSize);
  r.FontBold = font.FontBold;
  r.FontItalic = font.FontItalic;
  r.FontUnderline = font.FontUnderline;
  r.FontStrikethru = font.FontStrikethru;
  r.FontHeight = font.FontHeight;
  r.FontWidth = font.FontWidth;
  r.ForeColor = integer(QStringLiteral("P字体颜色"));
  r.CtlName = name();
  r.PageNum = pageNum;
  return r;
}

} // namespace tq
