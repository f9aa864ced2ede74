// The library's conversions (CStr, CInt …, Hex, Oct), its type tests
// (IsNumeric …, TypeName, VarType) and its number formats.
#include "platform/ui/number_format.h"
#include "platform/vbscript/builtins_internal.h"
#include "platform/vbscript/script_class.h"

#include <QRegularExpression>

#include <cmath>

namespace tq::vbscript::library {

namespace {

// A conversion on its own as a statement ("Call CInt(1)") is refused as
// VBScript refuses it, once the conversion itself has succeeded: its own
// error (13, 6, 94) comes first. Whether it runs as a statement is read on
// entry: converting an object runs its default member, which may call
// other functions.
template <Value (*Convert)(const Value &)> Value conversion(Interpreter &in, Args &a) {
  const bool asStatement = in.statementCall;
  Value r = Convert(arg(a, 0));
  if (asStatement)
    raise(kErrUnsupportedType);
  return r;
}

Value toCStr(const Value &v) {
  return Value(v.toString());
}
Value toCInt(const Value &v) {
  return Value::integer(v.toInteger());
}
Value toCLng(const Value &v) {
  return Value(int(v.toLong()));
}
Value toCDbl(const Value &v) {
  return Value(v.toDouble());
}
Value toCSng(const Value &v) {
  // The limit is about the largest finite single-precision number. A value such as 1e39 is refused
  // here instead of turning into infinity when it is narrowed.
  const double d = v.toDouble();
  if (std::fabs(d) > 3.402823466e38)
    raise(kErrOverflow);
  return Value::single(d);
}
Value toCCur(const Value &v) {
  // A Currency is passed on as it is. A detour through double could cost it its last digits, as a
  // double holds only about 15 to 17 of them.
  return v.type() == Value::Currency ? v : Value::currencyFromDouble(v.toDouble());
}
Value toCBool(const Value &v) {
  return Value(v.toBool());
}
Value toCByte(const Value &v) {
  // Booleans are settled before the range check below, which a True read as -1 would fail.
  if (v.type() == Value::Boolean)
    return Value::byte(v.rawBool() ? 255 : 0); // True's 16 bits, as the byte holds them
  // Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
  // The range is tested after rounding, so 255.4 is accepted as 255 while 255.5 becomes 256 and
  // overflows.
  const double r = std::nearbyint(v.toDouble());
  if (r < 0 || r > 255)
    raise(kErrOverflow);
  return Value::byte(int(r));
}
Value toCDate(const Value &v) {
  return Value::date(v.toDate());
}

// Shared by Hex and Oct. Null comes back as Null; anything else is turned into a 32-bit number
// first, and its bits are written in the given base.
Value radix(const Args &a, int base) {
  const Value v = arg(a, 0);
  if (v.isNull())
    return v;
  const qint32 n = v.toLong();
  // Decides whether a negative number is shown with 16 bits or 32. An Integer -1 gives FFFF, a
  // Long, Double or String -1 gives FFFFFFFF. Other types, such as Single and Currency, get 16
  // bits as long as the number fits into them.
  const bool small =
      (v.type() == Value::Integer || v.type() == Value::Byte || v.type() == Value::Boolean || v.isEmpty()) ||
      (n >= -32768 && n < 0 && v.type() != Value::Long && v.type() != Value::Double &&
       v.type() != Value::String);
  // The step through quint16 stops the sign from spreading into the upper half: -2 becomes 65534,
  // written FFFE. Numbers from 0 up look the same on either path.
  const quint32 bits = small && n < 0 ? quint32(quint16(qint16(n))) : quint32(n);
  return Value(QString::number(bits, base).toUpper());
}
Value fnHex(Interpreter &, Args &a) {
  return radix(a, 16);
}
Value fnOct(Interpreter &, Args &a) {
  return radix(a, 8);
}

// An object with no value of its own: Nothing, or an object of a script
// class without a default member. IsNumeric and IsDate say False for it.
bool hasNoValue(const Value &v) {
  if (v.isNothing())
    return true;
  // The cast gives null for objects that are not instances of a script class. Those do not count
  // as lacking a value here, and the caller goes on to read them.
  const auto *inst = v.isObject() ? dynamic_cast<const ClassInstance *>(v.object().get()) : nullptr;
  return inst && inst->cls().defaultMember.isEmpty();
}

Value fnIsNumeric(Interpreter &, Args &a) {
  // Asked of the argument itself, before arg() reads its value, so that such an object gives False
  // and not an error.
  if (hasNoValue(a[0]))
    return Value(false);
  const Value v = arg(a, 0);
  // Null and dates are not numeric, while Empty and Booleans fall to the default and are. A string
  // counts when parseNumber accepts it; the number it yields is not needed.
  switch (v.type()) {
  case Value::Null:
  case Value::Date:
  case Value::Array:
  case Value::Object:
    return Value(false);
  case Value::String: {
    double d = 0;
    return Value(Value::parseNumber(v.rawString(), &d));
  }
  default:
    return Value(true);
  }
}
Value fnIsEmpty(Interpreter &, Args &a) {
  // This and the similar tests below look at a[0] directly and not through arg(), because they ask
  // about the argument itself, not about a value an object may stand for.
  return Value(a[0].isEmpty());
}
Value fnIsNull(Interpreter &, Args &a) {
  return Value(a[0].isNull());
}
Value fnIsDate(Interpreter &, Args &a) {
  if (hasNoValue(a[0]))
    return Value(false);
  const Value v = arg(a, 0);
  double d = 0;
  // Only real dates and strings that parse as dates pass. A plain number gives False.
  return Value(v.type() == Value::Date || (v.isString() && Value::parseDate(v.rawString(), &d)));
}
Value fnIsArray(Interpreter &, Args &a) {
  return Value(a[0].isArray());
}
Value fnIsObject(Interpreter &, Args &a) {
  return Value(a[0].isObject());
}

Value fnTypeName(Interpreter &, Args &a) {
  const Value &v = a[0];
  switch (v.type()) {
  case Value::Empty:
    return Value(u"Empty");
  case Value::Null:
    return Value(u"Null");
  case Value::Integer:
    return Value(u"Integer");
  case Value::Long:
    return Value(u"Long");
  case Value::Single:
    return Value(u"Single");
  case Value::Double:
    return Value(u"Double");
  case Value::Currency:
    return Value(u"Currency");
  case Value::Date:
    return Value(u"Date");
  case Value::String:
    return Value(u"String");
  case Value::Boolean:
    return Value(u"Boolean");
  case Value::Byte:
    return Value(u"Byte");
  case Value::Array:
    return Value(u"Variant()");
  case Value::Object:
    // An object names its own type; an object value with a null pointer is Nothing.
    return Value(v.object() ? v.object()->typeName() : QStringLiteral("Nothing"));
  }
  return Value(u"Unknown");
}

Value fnVarType(Interpreter &, Args &a) {
  const Value &v = a[0];
  // Nothing has no object to ask, so it skips this block and is reported as an object by the last
  // line.
  if (v.isObject() && v.object()) {
    // An object with a default value reports that value's type, as VBScript.
    try {
      return Value::integer(plainValue(v).type());
    } catch (const ScriptError &) {
      // A default value that cannot be read is no error for the script: the answer is then simply
      // that of an object, 9.
      return Value::integer(Value::Object);
    }
  }
  // The enumerator's own number goes to the script, so the types of Value have to keep VBScript's
  // numbering, the one listed as vbEmpty, vbNull and so on in constants().
  return Value::integer(v.type());
}

// ---- number formats ----

// regionalParens: the locale writes negative amounts in parentheses
// unless the script says otherwise.
QString formatted(const Args &a, double scale, const QString &suffix, const QString &currency,
                  bool regionalParens = false) {
  // Formatting takes far longer than a statement.
  chargeScriptWork(64);
  if (a[0].isNull())
    raise(kErrTypeMismatch);
  // The scale is applied before rounding, so FormatPercent of 0.256 formats 25.6 and gives 25.60%.
  double v = arg(a, 0).toDouble() * scale;
  // An omitted count and -1 both mean two digits. Counts up to 255 are accepted, but the format
  // below gets at most 30 zeros.
  int digits = lng(a, 1, -1);
  if (digits == -1)
    digits = 2;
  if (digits < 0 || digits > 255)
    raise(kErrInvalidCall);
  const int leading = lng(a, 2, -2);
  // Only -1 leads to parentheses. The default, -2, becomes -1 where the locale asks for it, while
  // an explicit 0 keeps the minus sign even there.
  int parens = lng(a, 3, -2);
  if (parens == -2 && regionalParens)
    parens = -1;
  const int group = lng(a, 4, -2);
  QString fmt = group == 0 ? QStringLiteral("0") : QStringLiteral("#,##0");
  if (digits > 0)
    fmt += u'.' + QString(std::min(digits, 30), u'0');
  // Formatted without its sign, which is put back at the end because its place depends on the
  // currency and the parentheses. Halves round away from zero: 0.125 gives 0.13.
  QString body = formatNumber(std::fabs(v), fmt, Rounding::HalfAwayFromZero);
  chargeScriptWork(body.size() / 2); // long numbers take longer still
  // A number that rounds to nothing loses its sign: -0.001 with two digits is 0.00, not -0.00.
  const bool negative = v < 0 && body.contains(QRegularExpression(QStringLiteral("[1-9]")));
  // Has to come before the currency sign is added, as it looks for the zero at the very start.
  // With 0 as the third argument, 0.50 becomes .50.
  if (leading == 0 && body.startsWith(QLatin1String("0.")))
    body.remove(0, 1);
  // Parentheses enclose the currency sign and the suffix, while a minus goes between the currency
  // sign and the digits. So -1234.5 as currency is ($1,234.50) in the English locale and
  // ¥-1,234.50 in the Chinese one.
  body = currency + body + suffix;
  if (negative)
    body = parens == -1 ? u'(' + body + u')'
                        : (currency.isEmpty() ? u'-' + body : currency + u'-' + body.mid(currency.size()));
  return body;
}

Value fnFormatNumber(Interpreter &, Args &a) {
  return Value(formatted(a, 1, QString(), QString()));
}
Value fnFormatCurrency(Interpreter &in, Args &a) {
  // The locale settles both the sign and whether negative amounts get parentheses by default.
  const bool english = in.locale == 1033;
  return Value(formatted(a, 1, QString(), english ? QStringLiteral("$") : QStringLiteral("¥"), english));
}
Value fnFormatPercent(Interpreter &, Args &a) {
  return Value(formatted(a, 100, QStringLiteral("%"), QString()));
}

} // namespace

void addConversionFunctions(Table &t) {
  // The converter is a template argument, so conversion<toCStr> and its siblings are ordinary
  // functions that fit the table like the others. Every row asks for at least one argument, and
  // the functions above read a[0] on the strength of that.
  const Entries entries = {
      {QStringLiteral("cstr"), {conversion<toCStr>, 1, 1}},
      {QStringLiteral("cint"), {conversion<toCInt>, 1, 1}},
      {QStringLiteral("clng"), {conversion<toCLng>, 1, 1}},
      {QStringLiteral("cdbl"), {conversion<toCDbl>, 1, 1}},
      {QStringLiteral("csng"), {conversion<toCSng>, 1, 1}},
      {QStringLiteral("ccur"), {conversion<toCCur>, 1, 1}},
      {QStringLiteral("cbool"), {conversion<toCBool>, 1, 1}},
      {QStringLiteral("cbyte"), {conversion<toCByte>, 1, 1}},
      {QStringLiteral("cdate"), {conversion<toCDate>, 1, 1}},
      {QStringLiteral("hex"), {fnHex, 1, 1, 4}},
      {QStringLiteral("oct"), {fnOct, 1, 1, 4}},
      {QStringLiteral("isnumeric"), {fnIsNumeric, 1, 1}},
      {QStringLiteral("isempty"), {fnIsEmpty, 1, 1}},
      {QStringLiteral("isnull"), {fnIsNull, 1, 1}},
      {QStringLiteral("isdate"), {fnIsDate, 1, 1, 10}},
      {QStringLiteral("isarray"), {fnIsArray, 1, 1}},
      {QStringLiteral("isobject"), {fnIsObject, 1, 1}},
      {QStringLiteral("typename"), {fnTypeName, 1, 1, 8}},
      {QStringLiteral("vartype"), {fnVarType, 1, 1}},
      {QStringLiteral("formatnumber"), {fnFormatNumber, 1, 5, 70}},
      {QStringLiteral("formatcurrency"), {fnFormatCurrency, 1, 5, 420}},
      {QStringLiteral("formatpercent"), {fnFormatPercent, 1, 5, 50}},
  };
  addEach(t, entries);
}

} // namespace tq::vbscript::library
