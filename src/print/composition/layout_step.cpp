#include "print/composition/layout_step.h"

#include "print/composition/element_members.h"

#include "elements/amount_date/money_cells.h"
#include "elements/amount_date/money_element.h"
#include "elements/amount_date/space_cells.h"
#include "elements/amount_date/space_element.h"
#include "elements/element.h"
#include "elements/element_row.h"
#include "elements/row_values.h"
#include "elements/text/stextbox.h"
#include "elements/text/value_formatter.h"
#include "platform/ui/font_text.h"
#include "platform/ui/units.h"

#include <QApplication>
#include <QObject>
#include <QWidget>

#include <cstring>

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
  return readMember(element, member).toString();
}

namespace {

bool holdsFocus(const QWidget &w) {
  const QWidget *f = QApplication::focusWidget();
  return f && (f == &w || w.isAncestorOf(f));
}

} // namespace

QString LayoutStep::shownText() const {
  const QString shown = text("Text");
  if (const auto *box = qobject_cast<const STextBox *>(&element); box && box->isEditing()) {
    FormatInput in;
    in.Value = box->Value();
    in.FormatType = box->FormatType();
    in.FormatStr = box->FormatStr();
    in.ProFix = box->ProFix();
    in.ZeroStyle = box->ZeroStyle();
    in.NumDecimal = box->NumDecimal();
    in.Thousands = box->Thousands();
    const FormatResult r = FormatValue(in, FormatRules::TextField);
    return r.outcome == FormatResult::Outcome::Text ? r.text : shown;
  }
  if (const auto *money = qobject_cast<const SMoney *>(&element);
      money && money->Quota() <= 0 && holdsFocus(*money)) {
    const MoneyValueChange r = moneyValueChange(money->cellsInput(), money->Value());
    return r.applied ? r.text : shown;
  }
  if (const auto *space = qobject_cast<const SSpace *>(&element); space && holdsFocus(*space)) {
    const SpaceValueChange r = spaceValueChange(space->cellsInput(), space->Value());
    return r.applied ? r.text : shown;
  }
  return shown;
}

double LayoutStep::real(const char *member) const {
  // The print box is every element's own, read at each element of each page:
  // straight from the element rather than through its class's properties.
  if (const auto *e = qobject_cast<const Element *>(&element)) {
    if (std::strcmp(member, "PrtLeft") == 0)
      return e->PrtLeft();
    if (std::strcmp(member, "PrtTop") == 0)
      return e->PrtTop();
    if (std::strcmp(member, "PrtWidth") == 0)
      return e->PrtWidth();
    if (std::strcmp(member, "PrtHeight") == 0)
      return e->PrtHeight();
  }
  return readMember(element, member).toDouble();
}

QVariant LayoutStep::member(const char *name) const {
  return readMember(element, name);
}

QString LayoutStep::name() const {
  if (!name_)
    name_ = row.name();
  return *name_;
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
  if (!foreColor_)
    foreColor_ = integer(QStringLiteral("P字体颜色"));
  r.ForeColor = *foreColor_;
  r.CtlName = name();
  r.PageNum = pageNum;
  return r;
}

} // namespace tq
