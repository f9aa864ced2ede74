/*
 * Reads what one element needs to be printed: RowSettings takes the fixed values from its template
 * row, LiveMembers works out how to reach its members, and LayoutStep uses both while a page is
 * composed. Where the declaring class of a member is known, a direct C++ call is chosen; otherwise
 * the value goes through the Qt property system. That choice is made once per LiveMembers, and the
 * static_casts in LayoutStep depend on it, so it must only be used with the element it was made
 * from. The text of an element being edited is worked out from its value.
 */
#include "print/composition/layout_step.h"

#include "elements/amount_date/money_cells.h"
#include "elements/amount_date/money_element.h"
#include "elements/amount_date/space_cells.h"
#include "elements/amount_date/space_element.h"
#include "elements/amount_date/value_element.h"
#include "elements/element.h"
#include "elements/element_row.h"
#include "elements/picture_code/s_code.h"
#include "elements/picture_code/s_image.h"
#include "elements/row_values.h"
#include "elements/text/combo_box.h"
#include "elements/text/slabel.h"
#include "elements/text/stextbox.h"
#include "elements/text/value_formatter.h"
#include "platform/ui/units.h"

#include <QApplication>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <array>

namespace tq {

namespace {

// The match is exact, with no trimming; an unknown kind becomes None, and PagePlan drops such a
// row.
PrintedKind kindOf(const QString &kind) {
  static const std::pair<QString, PrintedKind> kinds[] = {
      {QStringLiteral("直线"), PrintedKind::Line},        {QStringLiteral("矩形"), PrintedKind::Rectangle},
      {QStringLiteral("标签"), PrintedKind::Label},       {QStringLiteral("编辑框"), PrintedKind::EditBox},
      {QStringLiteral("下拉框"), PrintedKind::DropDown},  {QStringLiteral("日期"), PrintedKind::Date},
      {QStringLiteral("金额明细"), PrintedKind::Amount},  {QStringLiteral("间隔框"), PrintedKind::SpacingBox},
      {QStringLiteral("检查框"), PrintedKind::CheckMark}, {QStringLiteral("二维码"), PrintedKind::Picture},
      {QStringLiteral("图片"), PrintedKind::Picture},     {QStringLiteral("表格"), PrintedKind::Grid},
  };
  for (const auto &[name, k] : kinds)
    if (kind == name)
      return k;
  return PrintedKind::None;
}

bool blankValue(const QVariant &v) {
  return v.isNull() || !v.isValid() || v.toString().isEmpty();
}

// The cast is unchecked: directText hands out an instance only after finding that C itself
// declares the element's Text.
template <class C> QString textOfClass(const QObject &o) {
  return static_cast<const C &>(o).Text();
}

// The classes whose Text a page reads straight, by the class that declares
// the member (a class that declares it anew is read through its property).
LiveMembers::TextOf directText(const QObject &element) {
  const QMetaObject *meta = element.metaObject();
  // The lookup finds the most derived declaration first. A subclass of SLabel that declares no
  // Text of its own still has SLabel as owner and gets the direct call.
  const int at = meta->indexOfProperty("Text");
  if (at < 0)
    return nullptr;
  const QMetaObject *owner = meta->property(at).enclosingMetaObject();
  if (owner == &STextBox::staticMetaObject)
    return &textOfClass<STextBox>;
  if (owner == &SLabel::staticMetaObject)
    return &textOfClass<SLabel>;
  if (owner == &SComboBox::staticMetaObject)
    return &textOfClass<SComboBox>;
  if (owner == &ValueElement::staticMetaObject)
    return &textOfClass<ValueElement>;
  return nullptr;
}

QImage imageOfCode(QObject &o) {
  return static_cast<const SCode &>(o).Image();
}
QImage imageOfPicture(QObject &o) {
  return static_cast<SImage &>(o).Image();
}
QImage symbolOfCode(QObject &o) {
  return static_cast<const SCode &>(o).Symbol();
}

// The class that declares the member, or null when the class has none.
const QMetaObject *ownerOf(const QObject &element, const char *name) {
  const QMetaObject *meta = element.metaObject();
  const int at = meta->indexOfProperty(name);
  return at < 0 ? nullptr : meta->property(at).enclosingMetaObject();
}

LiveMembers::ImageOf directImage(const QObject &element) {
  const QMetaObject *owner = ownerOf(element, "Image");
  if (owner == &SCode::staticMetaObject)
    return &imageOfCode;
  if (owner == &SImage::staticMetaObject)
    return &imageOfPicture;
  return nullptr;
}

LiveMembers::ImageOf directSymbol(const QObject &element) {
  return ownerOf(element, "Symbol") == &SCode::staticMetaObject ? &symbolOfCode : nullptr;
}

// Whether the element's print box and font are Element's own members.
bool elementOwnsPrintBox(const QObject &element) {
  // One flag answers for all five members, so a class that redeclares just PrtWidth has its whole
  // print box and font read through properties. The cast also makes the later static_cast to
  // Element valid.
  if (!qobject_cast<const Element *>(&element))
    return false;
  const QMetaObject *meta = element.metaObject();
  for (const char *name : {"PrtLeft", "PrtTop", "PrtWidth", "PrtHeight", "PrtFont"}) {
    const int at = meta->indexOfProperty(name);
    if (at < 0 || meta->property(at).enclosingMetaObject() != &Element::staticMetaObject)
      return false;
  }
  return true;
}

} // namespace

bool RowSettings::printed(const ElementRow &row) {
  const QVariant &v = row.cell(QStringLiteral("p是否打印"));
  if (v.isNull() || !v.isValid())
    return false;
  const QString t = v.toString().trimmed();
  bool ok = false;
  // "1", " 1 " and "1.0" count as printed; "2" and "yes" do not, as a failed conversion gives 0.
  return t == QLatin1String("1") || (t.toDouble(&ok) == 1 && ok);
}

RowSettings::RowSettings(const ElementRow &row)
    : kind(kindOf(row.kind())), isPrinted(printed(row)), name(row.name()) {
  const auto number = [&row](const QString &column) { return rowvalue::number(row.cell(column)); };
  const std::optional<double> colour = number(QStringLiteral("P字体颜色"));
  foreColor = colour ? std::int32_t(roundHalfEven(*colour)) : 0;
  // Fills MT1 to MT20 under their own numbers, so index 0 is not written here and the arrays need
  // 21 places. mtBlank is kept apart from mt because a cell may hold text that gives no number and
  // yet is not blank.
  for (int k = 1; k <= 20; ++k) {
    const QVariant &v = row.cell(QStringLiteral("MT%1").arg(k));
    mt[std::size_t(k)] = rowvalue::number(v);
    mtBlank[std::size_t(k)] = blankValue(v);
  }
  // These stay empty when the cell gives no number. CellElementLayout takes an empty screen size
  // as 0 and leaves out the scaling: an amount then has no caption band, and a spacing box prints
  // nothing.
  screenWidth = number(QStringLiteral("M宽度"));
  screenHeight = number(QStringLiteral("M高度"));
  printLeft = number(QStringLiteral("p左边距"));
  printTop = number(QStringLiteral("p顶边距"));
  printWidth = number(QStringLiteral("p宽度"));
  printHeight = number(QStringLiteral("p高度"));
}

MemberSlot::MemberSlot(const QObject &element, const char *name) : name_(name) {
  const QMetaObject *meta = element.metaObject();
  if (const int at = meta->indexOfProperty(name); at >= 0)
    property_ = meta->property(at);
}

QVariant MemberSlot::read(const QObject &element) const {
  // A slot without a name belongs to a LiveMembers made without an element, as for lines and
  // rectangles.
  if (!name_)
    return {};
  if (property_.isValid())
    return property_.read(&element);
  // A member the class lacks (a picture's Symbol): only a dynamic property
  // could hold it, and the element's own few are looked through before its
  // class's every member is.
  return element.dynamicPropertyNames().contains(name_) ? element.property(name_) : QVariant();
}

LiveMembers::LiveMembers(const QObject &e)
    : textOf(directText(e)), textSlot(e, "Text"), prtFont(e, "PrtFont"), prtChrSpace(e, "PrtChrSpace"),
      showLabel(e, "ShowLabel"), image(e, "Image"), symbol(e, "Symbol"), rows(e, "Rows"), cols(e, "Cols"),
      element(elementOwnsPrintBox(e)) {
  imageOf = directImage(e);
  symbolOf = directSymbol(e);
  if (qobject_cast<const STextBox *>(&e))
    edited = Edited::TextBox;
  else if (qobject_cast<const SMoney *>(&e))
    edited = Edited::Money;
  else if (qobject_cast<const SSpace *>(&e))
    edited = Edited::Space;
}

// The fallback is returned only when there is no number at all: spacingBox asks integer(1, -1) ==
// 0, so a missing MT1 is not taken for a zero.
int LayoutStep::integer(int k, int otherwise) const {
  const std::optional<double> n = mt(k);
  return n ? int(roundHalfEven(*n)) : otherwise;
}

QString LayoutStep::text() const {
  return members.textOf ? members.textOf(element) : members.textSlot.read(element).toString();
}

QImage LayoutStep::image() const {
  return members.imageOf ? members.imageOf(element) : members.image.read(element).value<QImage>();
}

QImage LayoutStep::symbol() const {
  return members.symbolOf ? members.symbolOf(element) : members.symbol.read(element).value<QImage>();
}

// When the check below fails, both outputs are left untouched. Comparing the function pointers
// also proves that the element is an SCode, which the cast needs.
bool LayoutStep::owedStretch(QImage *modules, QSize *size) const {
  // Only where both are the code element's own members.
  if (members.imageOf != &imageOfCode || members.symbolOf != &symbolOfCode)
    return false;
  return static_cast<const SCode &>(element).owedStretch(modules, size);
}

namespace {

// The focus may sit on an editor inside the element, so its descendants count as well.
bool holdsFocus(const QWidget &w) {
  const QWidget *f = QApplication::focusWidget();
  return f && (f == &w || w.isAncestorOf(f));
}

} // namespace

// While a text box, money or space element is being edited, the page takes the text its value
// formats to instead of the one on show. If formatting yields no text, the shown one is used after
// all.
QString LayoutStep::shownText() const {
  const QString shown = text();
  // The element is of the class its members were found in.
  switch (members.edited) {
  case LiveMembers::Edited::Never:
    return shown;
  case LiveMembers::Edited::TextBox: {
    const auto &box = static_cast<const STextBox &>(element);
    if (!box.isEditing())
      return shown;
    FormatInput in;
    in.Value = box.Value();
    in.FormatType = box.FormatType();
    in.FormatStr = box.FormatStr();
    in.ProFix = box.ProFix();
    in.ZeroStyle = box.ZeroStyle();
    in.NumDecimal = box.NumDecimal();
    in.Thousands = box.Thousands();
    const FormatResult r = FormatValue(in, FormatRules::TextField);
    return r.outcome == FormatResult::Outcome::Text ? r.text : shown;
  }
  case LiveMembers::Edited::Money: {
    const auto &money = static_cast<const SMoney &>(element);
    // A money element with a quota above 0 prints its shown text even while it has the focus.
    if (money.Quota() > 0 || !holdsFocus(money))
      return shown;
    const MoneyValueChange r = moneyValueChange(money.cellsInput(), money.Value());
    return r.applied ? r.text : shown;
  }
  case LiveMembers::Edited::Space: {
    const auto &space = static_cast<const SSpace &>(element);
    if (!holdsFocus(space))
      return shown;
    const SpaceValueChange r = spaceValueChange(space.cellsInput(), space.Value());
    return r.applied ? r.text : shown;
  }
  }
  return shown;
}

// The print box is every element's own, read at each element of each page:
// straight from the element rather than through its class's properties.
double LayoutStep::prtLeft() const {
  return members.element ? static_cast<const Element &>(element).PrtLeft()
                         : element.property("PrtLeft").toDouble();
}
double LayoutStep::prtTop() const {
  return members.element ? static_cast<const Element &>(element).PrtTop()
                         : element.property("PrtTop").toDouble();
}
double LayoutStep::prtWidth() const {
  return members.element ? static_cast<const Element &>(element).PrtWidth()
                         : element.property("PrtWidth").toDouble();
}
double LayoutStep::prtHeight() const {
  return members.element ? static_cast<const Element &>(element).PrtHeight()
                         : element.property("PrtHeight").toDouble();
}

// Saves making a new string for each printed digit. '5' (U+0035) is kept in place 0x35 and the yen
// sign (U+FFE5) in 0xE5; U+0135 would also map to 0x35 and replace the '5'. The result is a shared
// copy, so strings handed out earlier keep their text.
QString LayoutStep::character(QChar c) {
  // Direct-mapped by the character's low byte: digits, signs and the yen
  // sign each keep a place of their own.
  thread_local std::array<QString, 256> made;
  QString &kept = made[c.unicode() & 0xff];
  if (kept.size() != 1 || kept.at(0) != c)
    kept = QString(c);
  return kept;
}

TextRecord LayoutStep::textRecord(const QString &t, double x, double y, double width, double height) const {
  // Designated initialisers must follow the order in which TextRecord declares its fields. Fields
  // not listed keep their defaults; cellRecord, for one, sets alignment and style afterwards.
  return {.Text = t,
          .X = float(x),
          .y = float(y),
          .Width = float(width),
          .Height = float(height),
          .FontName = font.FontName,
          .FontSize = float(font.FontSize),
          .FontBold = font.FontBold,
          .FontItalic = font.FontItalic,
          .FontUnderline = font.FontUnderline,
          .FontStrikethru = font.FontStrikethru,
          .FontHeight = font.FontHeight,
          .FontWidth = font.FontWidth,
          .ForeColor = settings.foreColor,
          .CtlName = settings.name,
          .PageNum = pageNum};
}

} // namespace tq
