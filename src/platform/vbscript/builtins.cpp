// The runtime library: VBScript's built-in functions and constants. It is
// pure: dates come from the UI service's clock, message and input boxes
// from its dialogs, and CreateObject makes only harmless objects.
#include "platform/ui/number_format.h"
#include "platform/ui/ui_service.h"
#include "platform/vbscript/interpreter.h"
#include "platform/vbscript/runtime_objects.h"
#include "platform/vbscript/script_class.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace tq::vbscript {

namespace {

// ---- helpers ----

Value arg(const Args &a, int i) {
  return i < a.size() ? plainValue(a[i]) : Value();
}
bool given(const Args &a, int i) {
  return i < a.size() && !a[i].isEmpty();
}
QString str(const Args &a, int i) {
  return arg(a, i).toString();
}
int lng(const Args &a, int i, int def) {
  return given(a, i) ? arg(a, i).toLong() : def;
}
bool anyNull(const Args &a, std::initializer_list<int> idx) {
  for (int i : idx) {
    if (i < a.size() && a[i].isNull())
      return true;
  }
  return false;
}
// A count, position or option that is Null is refused before anything else
// is looked at; the value a function works on may be Null and passes through.
void refuseNull(const Args &a, std::initializer_list<int> idx) {
  if (anyNull(a, idx))
    raise(kErrInvalidNull);
}
Qt::CaseSensitivity caseOf(const Args &a, int i) {
  const int mode = lng(a, i, 0);
  if (mode < 0 || mode > 2)
    raise(kErrInvalidCall);
  return mode == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
}
// Finds a text in another in time linear in both lengths. Qt's own search
// can take the product of the lengths on repetitive texts ("aaa…" for
// "baa…"), which a script could use to stall the program within a few
// statements. Text comparison folds case unit by unit, as Qt does.
class TextFinder {
public:
  TextFinder(const QString &needle, Qt::CaseSensitivity cs) : cs_(cs), needle_(prepare(needle)) {
    fail_.assign(size_t(needle_.size()) + 1, 0);
    qsizetype k = 0;
    for (qsizetype i = 1; i < needle_.size(); ++i) {
      while (k > 0 && needle_[i] != needle_[k])
        k = fail_[size_t(k)];
      if (needle_[i] == needle_[k])
        ++k;
      fail_[size_t(i) + 1] = k;
    }
  }
  // The text as searched (case folded for text comparison); fold once, then
  // search it repeatedly.
  QString prepare(const QString &text) const {
    if (cs_ == Qt::CaseSensitive)
      return text;
    QString out = text;
    for (QChar &c : out)
      c = c.toCaseFolded();
    return out;
  }
  // First hit at or after from in a prepared text, or -1.
  qsizetype indexIn(QStringView hay, qsizetype from) const {
    const qsizetype m = needle_.size();
    if (m == 0)
      return from <= hay.size() ? std::max<qsizetype>(from, 0) : -1;
    qsizetype k = 0;
    for (qsizetype i = std::max<qsizetype>(from, 0); i < hay.size(); ++i) {
      while (k > 0 && hay[i] != needle_[k])
        k = fail_[size_t(k)];
      if (hay[i] == needle_[k] && ++k == m)
        return i - m + 1;
    }
    return -1;
  }

private:
  Qt::CaseSensitivity cs_;
  QString needle_;
  std::vector<qsizetype> fail_;
};

int nonNegative(const Value &v) {
  const int n = v.toLong();
  if (n < 0)
    raise(kErrInvalidCall);
  return n;
}
Value arrayOf(const QStringList &list) {
  std::vector<Value> items;
  items.reserve(size_t(list.size()));
  for (const QString &s : list)
    items.emplace_back(s);
  return Value(ArrayData::fromList(std::move(items)));
}
QDateTime dt(const Value &v) {
  return Value::serialToDateTime(v.toDate());
}
Value dateOf(const QDate &d, const QTime &t = QTime(0, 0)) {
  return Value::dateTime(QDateTime(d, t));
}

// ---- strings ----

Value fnLen(Interpreter &, Args &a) {
  const Value v = arg(a, 0);
  if (v.isNull())
    return v;
  return Value(int(v.toString().size()));
}

Value fnLeft(Interpreter &, Args &a) {
  if (a[0].isNull())
    return Value::null();
  return Value(str(a, 0).left(nonNegative(arg(a, 1))));
}

Value fnRight(Interpreter &, Args &a) {
  const int len = nonNegative(arg(a, 1));
  if (a[0].isNull())
    return Value::null();
  return Value(str(a, 0).right(len));
}

Value fnMid(Interpreter &, Args &a) {
  // A Null length or start first, then bad positions, then a Null text.
  refuseNull(a, {2, 1});
  const int start = arg(a, 1).toLong();
  if (start < 1)
    raise(kErrInvalidCall);
  const int len = given(a, 2) ? nonNegative(arg(a, 2)) : -1;
  if (a[0].isNull())
    return Value::null();
  const QString s = str(a, 0);
  if (start > s.size())
    return Value(QString());
  return Value(s.mid(start - 1, len));
}

Value fnInStr(Interpreter &, Args &a) {
  int start = 1;
  int first = 0;
  if (a.size() >= 3) {
    if (a[0].isNull())
      raise(kErrInvalidNull);
    start = arg(a, 0).toLong();
    if (start < 1)
      raise(kErrInvalidCall);
    first = 1;
  }
  const Qt::CaseSensitivity cs = caseOf(a, first + 2);
  if (anyNull(a, {first, first + 1}))
    return Value::null();
  const QString s1 = str(a, first);
  const QString s2 = str(a, first + 1);
  if (start > s1.size())
    return Value(0);
  if (s2.isEmpty())
    return Value(start);
  const TextFinder finder(s2, cs);
  return Value(int(finder.indexIn(finder.prepare(s1), start - 1) + 1));
}

Value fnInStrRev(Interpreter &, Args &a) {
  if (anyNull(a, {0, 1}))
    raise(kErrInvalidNull);
  const QString s1 = str(a, 0);
  const QString s2 = str(a, 1);
  int start = lng(a, 2, -1);
  if (start == 0 || start < -1)
    raise(kErrInvalidCall);
  const Qt::CaseSensitivity cs = caseOf(a, 3);
  if (start == -1)
    start = int(s1.size());
  if (start > s1.size())
    return Value(0);
  if (s2.isEmpty())
    return Value(start);
  const qsizetype from = start - s2.size();
  if (from < 0)
    return Value(0);
  // The last hit that ends by start: the first one in both texts reversed.
  QString hay = s1.left(start);
  QString needle = s2;
  std::reverse(hay.begin(), hay.end());
  std::reverse(needle.begin(), needle.end());
  const TextFinder finder(needle, cs);
  const qsizetype hit = finder.indexIn(finder.prepare(hay), 0);
  return Value(hit < 0 ? 0 : int(start - hit - s2.size() + 1));
}

Value fnReplace(Interpreter &, Args &a) {
  if (a[0].isNull())
    raise(kErrInvalidNull);
  const QString s = str(a, 0);
  const QString find = str(a, 1);
  const QString with = str(a, 2);
  const int start = lng(a, 3, 1);
  const int count = lng(a, 4, -1);
  if (start < 1 || count < -1)
    raise(kErrInvalidCall);
  const Qt::CaseSensitivity cs = caseOf(a, 5);
  // VBScript returns the text from start on, the part before it dropped.
  const QString tail = s.mid(start - 1);
  if (find.isEmpty() || count == 0)
    return Value(tail);
  const TextFinder finder(find, cs);
  const QString searched = finder.prepare(tail);
  QString out;
  qsizetype pos = 0;
  int done = 0;
  while (count < 0 || done < count) {
    const qsizetype hit = finder.indexIn(searched, pos);
    if (hit < 0)
      break;
    out += QStringView(tail).mid(pos, hit - pos);
    out += with;
    if (out.size() > kMaxStringLength)
      raise(kErrStringSpace);
    pos = hit + find.size();
    ++done;
  }
  out += QStringView(tail).mid(pos);
  return Value(out);
}

QString trimSpaces(const QString &s, bool left, bool right) {
  qsizetype b = 0, e = s.size();
  while (left && b < e && s[b] == u' ')
    ++b;
  while (right && e > b && s[e - 1] == u' ')
    --e;
  return s.mid(b, e - b);
}

Value fnTrim(Interpreter &, Args &a) {
  return a[0].isNull() ? Value::null() : Value(trimSpaces(str(a, 0), true, true));
}
Value fnLTrim(Interpreter &, Args &a) {
  return a[0].isNull() ? Value::null() : Value(trimSpaces(str(a, 0), true, false));
}
Value fnRTrim(Interpreter &, Args &a) {
  return a[0].isNull() ? Value::null() : Value(trimSpaces(str(a, 0), false, true));
}
Value fnUCase(Interpreter &, Args &a) {
  return a[0].isNull() ? Value::null() : Value(str(a, 0).toUpper());
}
Value fnLCase(Interpreter &, Args &a) {
  return a[0].isNull() ? Value::null() : Value(str(a, 0).toLower());
}

Value fnSpace(Interpreter &, Args &a) {
  const int n = nonNegative(arg(a, 0));
  if (n > kMaxStringLength)
    raise(kErrStringSpace);
  return Value(QString(n, u' '));
}

QString chrOf(int code);

Value fnString(Interpreter &, Args &a) {
  if (anyNull(a, {0, 1}))
    return Value::null();
  const int n = nonNegative(arg(a, 0));
  if (n > kMaxStringLength)
    raise(kErrStringSpace);
  const Value c = arg(a, 1);
  QString unit;
  if (c.isString()) {
    if (c.rawString().isEmpty())
      raise(kErrInvalidCall);
    unit = c.rawString().left(1);
  } else {
    unit = chrOf(c.toLong() & 0xFF);
  }
  return Value(unit.repeated(n));
}

Value fnStrReverse(Interpreter &, Args &a) {
  if (a[0].isNull())
    raise(kErrInvalidNull);
  QString s = str(a, 0);
  std::reverse(s.begin(), s.end());
  return Value(s);
}

Value fnStrComp(Interpreter &, Args &a) {
  if (anyNull(a, {0, 1}))
    return Value::null();
  const int c = str(a, 0).compare(str(a, 1), caseOf(a, 2));
  return Value::integer(c < 0 ? -1 : (c > 0 ? 1 : 0));
}

Value fnSplit(Interpreter &in, Args &a) {
  if (a[0].isNull())
    raise(kErrInvalidNull);
  const QString s = str(a, 0);
  const QString delim =
      a.size() > 1 && !a[1].isEmpty() ? str(a, 1) : (a.size() > 1 ? QString() : QStringLiteral(" "));
  const int limit = lng(a, 2, -1);
  if (limit < -1)
    raise(kErrInvalidCall);
  if (lng(a, 3, 0) == 2) // no database comparison here
    raise(kErrInvalidCall);
  const Qt::CaseSensitivity cs = caseOf(a, 3);
  QStringList parts;
  if (s.isEmpty() || limit == 0)
    return arrayOf(parts);
  if (delim.isEmpty())
    return arrayOf({s});
  const TextFinder finder(delim, cs);
  const QString searched = finder.prepare(s);
  qsizetype pos = 0;
  while (limit < 0 || parts.size() < limit - 1) {
    const qsizetype hit = finder.indexIn(searched, pos);
    if (hit < 0)
      break;
    in.chargeSteps(1); // every part is a text of its own
    parts << s.mid(pos, hit - pos);
    pos = hit + delim.size();
  }
  parts << s.mid(pos);
  return arrayOf(parts);
}

Value fnJoin(Interpreter &, Args &a) {
  if (!a[0].isArray() || a[0].array()->dims() != 1)
    raise(kErrTypeMismatch);
  const QString delim = a.size() > 1 ? str(a, 1) : QStringLiteral(" ");
  QStringList parts;
  qsizetype total = 0;
  for (const Value &v : a[0].array()->items) {
    parts << plainValue(v).text();
    total += parts.back().size() + delim.size();
    if (total > kMaxStringLength + delim.size())
      raise(kErrStringSpace);
  }
  return Value(parts.join(delim));
}

Value fnFilter(Interpreter &in, Args &a) {
  if (!a[0].isArray() || a[0].array()->dims() != 1)
    raise(kErrTypeMismatch);
  if (a[1].isNull())
    raise(kErrInvalidNull);
  const QString match = str(a, 1);
  const bool include = given(a, 2) ? arg(a, 2).toBool() : true;
  const Qt::CaseSensitivity cs = caseOf(a, 3);
  const TextFinder finder(match, cs);
  QStringList out;
  for (const Value &v : a[0].array()->items) {
    const QString t = plainValue(v).text();
    in.chargeSteps(1 + t.size() / Interpreter::kCharsPerStep);
    if ((match.isEmpty() || finder.indexIn(finder.prepare(t), 0) >= 0) == include)
      out << t;
  }
  return arrayOf(out);
}

// Escape leaves letters, digits and @*_+-./ as they are; other units
// become %XX below 256 and %uXXXX above.
Value fnEscape(Interpreter &, Args &a) {
  if (a[0].isNull())
    return Value::null();
  const QString s = str(a, 0);
  if (s.size() > kMaxStringLength / 6)
    raise(kErrStringSpace);
  QString out;
  out.reserve(s.size());
  for (const QChar c : s) {
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
        QStringView(u"@*_+-./").contains(c))
      out += c;
    else if (u < 256)
      out += u'%' + QString::number(u, 16).toUpper().rightJustified(2, u'0');
    else
      out += QStringLiteral("%u") + QString::number(u, 16).toUpper().rightJustified(4, u'0');
  }
  return Value(out);
}

// Unescape reads %XX and %uXXXX; a % without hex digits stays.
Value fnUnescape(Interpreter &, Args &a) {
  if (a[0].isNull())
    return Value::null();
  const QString s = str(a, 0);
  QString out;
  out.reserve(s.size());
  auto hexAt = [&s](qsizetype from, int n, ushort *v) {
    if (from + n > s.size())
      return false;
    bool ok = false;
    *v = s.mid(from, n).toUShort(&ok, 16);
    return ok && s[from] != u'+' && s[from] != u'-';
  };
  for (qsizetype i = 0; i < s.size(); ++i) {
    ushort v = 0;
    if (s[i] == u'%' && i + 1 < s.size() && (s[i + 1] == u'u' || s[i + 1] == u'U') && hexAt(i + 2, 4, &v)) {
      out += QChar(v);
      i += 5;
    } else if (s[i] == u'%' && hexAt(i + 1, 2, &v)) {
      out += QChar(v);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return Value(out);
}

Value fnRgb(Interpreter &, Args &a) {
  int parts[3];
  for (int i = 0; i < 3; ++i) {
    const int v = arg(a, i).toLong();
    if (v < 0)
      raise(kErrInvalidCall);
    parts[i] = std::min(v, 255);
  }
  return Value(parts[0] + parts[1] * 256 + parts[2] * 65536);
}

// Chr and Asc follow the Chinese code page (GBK), the users' ANSI code page:
// codes above 255 are double-byte characters.
//
// Codes 128 to 255 are no character of their own there (0x80 is the euro
// sign, the rest lead bytes); each gets a character that Asc reads back as
// the same code: Latin-1's, or one of the private use area where Latin-1's
// is a double-byte character of the code page.
constexpr char16_t kByteArea = 0xF700;
bool isDoubleByte(char16_t c) {
  QStringEncoder enc("GB18030");
  const QByteArray b = enc.encode(QString(QChar(c)));
  return b.size() == 2;
}
QString chrOf(int code) {
  if (code >= 0 && code < 128)
    return QString(QChar(code));
  if (code == 0x80)
    return QString(QChar(0x20AC));
  if (code > 0x80 && code < 256)
    return QString(QChar(isDoubleByte(char16_t(code)) ? kByteArea + code : code));
  QByteArray bytes;
  {
    const int c = code & 0xFFFF;
    bytes.append(char(c >> 8));
    bytes.append(char(c & 0xFF));
  }
  QStringDecoder dec("GB18030");
  const QString s = dec.decode(bytes);
  if (dec.hasError() || s.size() != 1 || s[0] == QChar::ReplacementCharacter)
    return QString(QChar(code & 0xFF));
  return s;
}

Value fnChr(Interpreter &, Args &a) {
  const int code = arg(a, 0).toLong();
  if (code < -32768 || code > 65535)
    raise(kErrInvalidCall);
  return Value(chrOf(code));
}

Value fnChrW(Interpreter &, Args &a) {
  int code = arg(a, 0).toLong();
  if (code < -32768 || code > 65535)
    raise(kErrInvalidCall);
  if (code < 0)
    code += 65536;
  return Value(QString(QChar(code)));
}

Value fnAsc(Interpreter &, Args &a) {
  if (a[0].isNull())
    raise(kErrInvalidNull);
  const QString s = str(a, 0);
  if (s.isEmpty())
    raise(kErrInvalidCall);
  const char16_t c = s[0].unicode();
  if (c < 128)
    return Value::integer(c);
  if (c == 0x20AC)
    return Value::integer(0x80);
  if (c > kByteArea + 0x80 && c < kByteArea + 256)
    return Value::integer(c - kByteArea);
  QStringEncoder enc("GB18030");
  const QByteArray b = enc.encode(s.left(1));
  if (b.size() != 2 && c < 256)
    return Value::integer(c);
  if (b.size() == 1)
    return Value::integer(quint8(b[0]));
  if (b.size() == 2)
    return Value::integer(qint16(quint16((quint8(b[0]) << 8) | quint8(b[1]))));
  return Value::integer(63); // "?" as the code page would give
}

Value fnAscW(Interpreter &, Args &a) {
  if (a[0].isNull())
    raise(kErrInvalidNull);
  const QString s = str(a, 0);
  if (s.isEmpty())
    raise(kErrInvalidCall);
  return Value::integer(qint16(s[0].unicode()));
}

// ---- conversions and tests ----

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
  const double d = v.toDouble();
  if (std::fabs(d) > 3.402823466e38)
    raise(kErrOverflow);
  return Value::single(d);
}
Value toCCur(const Value &v) {
  return v.type() == Value::Currency ? v : Value::currencyFromDouble(v.toDouble());
}
Value toCBool(const Value &v) {
  return Value(v.toBool());
}
Value toCByte(const Value &v) {
  if (v.type() == Value::Boolean)
    return Value::byte(v.rawBool() ? 255 : 0); // True's 16 bits, as the byte holds them
  const double r = std::nearbyint(v.toDouble());
  if (r < 0 || r > 255)
    raise(kErrOverflow);
  return Value::byte(int(r));
}
Value toCDate(const Value &v) {
  return Value::date(v.toDate());
}

Value radix(const Args &a, int base) {
  const Value v = arg(a, 0);
  if (v.isNull())
    return v;
  const qint32 n = v.toLong();
  const bool small =
      (v.type() == Value::Integer || v.type() == Value::Byte || v.type() == Value::Boolean || v.isEmpty()) ||
      (n >= -32768 && n < 0 && v.type() != Value::Long && v.type() != Value::Double &&
       v.type() != Value::String);
  const quint32 bits = small && n < 0 ? quint32(quint16(qint16(n))) : quint32(n);
  return Value(QString::number(bits, base).toUpper());
}
Value fnHex(Interpreter &, Args &a) {
  return radix(a, 16);
}
Value fnOct(Interpreter &, Args &a) {
  return radix(a, 8);
}

Value rounded(const Value &v, double (*f)(double)) {
  switch (v.type()) {
  case Value::Null:
  case Value::Integer:
  case Value::Long:
  case Value::Byte:
    return v;
  case Value::Empty:
    return Value::integer(0);
  case Value::Boolean:
    return Value::integer(v.rawBool() ? -1 : 0);
  case Value::Currency:
    return Value::currencyFromDouble(f(v.toDouble()));
  case Value::Single:
    return Value::single(f(v.rawDouble()));
  case Value::Date:
    return Value::date(f(v.rawDouble()));
  default:
    return Value(f(v.toDouble()));
  }
}
Value fnInt(Interpreter &, Args &a) {
  return rounded(arg(a, 0), [](double d) { return std::floor(d); });
}
Value fnFix(Interpreter &, Args &a) {
  return rounded(arg(a, 0), [](double d) { return std::trunc(d); });
}

// An object with no value of its own: Nothing, or an object of a script
// class without a default member. IsNumeric and IsDate say False for it.
bool hasNoValue(const Value &v) {
  if (v.isNothing())
    return true;
  const auto *inst = v.isObject() ? dynamic_cast<const ClassInstance *>(v.object().get()) : nullptr;
  return inst && inst->cls().defaultMember.isEmpty();
}

Value fnIsNumeric(Interpreter &, Args &a) {
  if (hasNoValue(a[0]))
    return Value(false);
  const Value v = arg(a, 0);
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
    return Value(v.object() ? v.object()->typeName() : QStringLiteral("Nothing"));
  }
  return Value(u"Unknown");
}

Value fnVarType(Interpreter &, Args &a) {
  const Value &v = a[0];
  if (v.isObject() && v.object()) {
    // An object with a default value reports that value's type, as VBScript.
    try {
      return Value::integer(plainValue(v).type());
    } catch (const ScriptError &) {
      return Value::integer(Value::Object);
    }
  }
  return Value::integer(v.type());
}

// ---- maths ----

Value fnAbs(Interpreter &, Args &a) {
  const Value v = arg(a, 0);
  switch (v.type()) {
  case Value::Null:
    return v;
  case Value::Empty:
    return Value::integer(0);
  case Value::Integer:
  case Value::Long:
  case Value::Boolean:
  case Value::Byte:
  case Value::Currency:
    return v.toDouble() < 0 ? negate(v)
                            : (v.type() == Value::Boolean ? Value::integer(v.rawBool() ? 1 : 0) : v);
  case Value::Single:
    return Value::single(std::fabs(v.rawDouble()));
  case Value::Date:
    return Value::date(std::fabs(v.rawDouble()));
  default:
    return Value(std::fabs(v.toDouble()));
  }
}

Value fnSgn(Interpreter &, Args &a) {
  const Value v = arg(a, 0);
  if (v.isNull())
    raise(kErrInvalidNull);
  const double d = v.toDouble();
  return Value::integer(d > 0 ? 1 : (d < 0 ? -1 : 0));
}

Value fnRound(Interpreter &, Args &a) {
  const Value v = arg(a, 0);
  if (v.isNull())
    return v;
  const int digits = lng(a, 1, 0);
  if (digits < 0)
    raise(kErrInvalidCall);
  if (v.type() == Value::Integer || v.type() == Value::Long || v.type() == Value::Byte)
    return v;
  // Halves go to the even digit on the decimal form, as VBScript's Round:
  // Round(2.5) = 2, Round(0.125, 2) = 0.12, Round(2.675, 2) = 2.68.
  const double d = v.toDouble();
  const std::optional<QString> text =
      roundDecimalText(decimalTextOf(d), std::min(digits, 15), Rounding::HalfEven);
  const double r = text ? text->toDouble() : d;
  switch (v.type()) {
  case Value::Boolean:
    return v;
  case Value::Empty:
    return Value::integer(int(r));
  case Value::Currency:
    return Value::currencyFromDouble(r);
  case Value::Single:
    return Value::single(r);
  default:
    return Value(r == 0 ? 0.0 : r);
  }
}

double num(const Args &a) {
  const Value v = arg(a, 0);
  if (v.isNull())
    raise(kErrInvalidNull);
  return v.toDouble();
}
Value checkedDouble(double d) {
  if (!std::isfinite(d))
    raise(kErrOverflow);
  return Value(d);
}
Value fnSqr(Interpreter &, Args &a) {
  const double d = num(a);
  if (d < 0)
    raise(kErrInvalidCall);
  return Value(std::sqrt(d));
}
Value fnExp(Interpreter &, Args &a) {
  return checkedDouble(std::exp(num(a)));
}
Value fnLog(Interpreter &, Args &a) {
  const double d = num(a);
  if (d <= 0)
    raise(kErrInvalidCall);
  return Value(std::log(d));
}
Value fnSin(Interpreter &, Args &a) {
  return Value(std::sin(num(a)));
}
Value fnCos(Interpreter &, Args &a) {
  return Value(std::cos(num(a)));
}
Value fnTan(Interpreter &, Args &a) {
  return checkedDouble(std::tan(num(a)));
}
Value fnAtn(Interpreter &, Args &a) {
  return Value(std::atan(num(a)));
}

// Rnd and Randomize as VBScript computes them, so that a template that
// seeds them gets VBScript's numbers: a 24-bit linear congruential
// generator; Rnd(n < 0) seeds from n's Single bits, Randomize n changes the
// middle 16 bits of the seed from n's Double bits.
Value fnRnd(Interpreter &in, Args &a) {
  quint32 &rndSeed = in.rndSeed;
  const double n = given(a, 0) ? arg(a, 0).toDouble() : 1;
  if (n < 0) {
    const quint32 bits = std::bit_cast<quint32>(float(n));
    rndSeed = (bits + (bits >> 24)) & 0xFFFFFF;
  }
  if (n != 0)
    rndSeed = (rndSeed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFF;
  return Value::single(rndSeed / 16777216.0);
}
Value fnRandomize(Interpreter &in, Args &a) {
  if (!in.statementCall)
    raise(kErrTypeMismatch); // a statement, not a function
  quint32 &rndSeed = in.rndSeed;
  double n = 0;
  if (given(a, 0)) {
    n = arg(a, 0).toDouble();
  } else {
    n = float(QTime(0, 0).msecsTo(ui::now().time()) / 1000.0); // Timer, as VBScript seeds
  }
  const quint32 hi = quint32(std::bit_cast<quint64>(n) >> 32);
  const quint32 mixed = ((hi & 0xFFFF) ^ (hi >> 16)) & 0xFFFF;
  rndSeed = (rndSeed & 0xFF0000FF) | (mixed << 8);
  return Value();
}

// ---- dates ----

Value fnDate(Interpreter &, Args &) {
  return dateOf(ui::today());
}
Value fnTime(Interpreter &, Args &) {
  const QTime t = ui::now().time();
  return Value::date(QTime(0, 0).secsTo(QTime(t.hour(), t.minute(), t.second())) / 86400.0);
}
Value fnNow(Interpreter &, Args &) {
  const QDateTime n = ui::now();
  return dateOf(n.date(), QTime(n.time().hour(), n.time().minute(), n.time().second()));
}

// Seconds since midnight, with hundredths, as a Single.
Value fnTimer(Interpreter &, Args &) {
  const QTime t = ui::now().time();
  return Value::single(QTime(0, 0).msecsTo(t) / 10 / 100.0);
}

template <int Part> Value datePartOf(Interpreter &, Args &a) {
  const Value v = arg(a, 0);
  if (v.isNull())
    return v;
  const QDateTime d = dt(v);
  switch (Part) {
  case 0:
    return Value::integer(d.date().year());
  case 1:
    return Value::integer(d.date().month());
  case 2:
    return Value::integer(d.date().day());
  case 3:
    return Value::integer(d.time().hour());
  case 4:
    return Value::integer(d.time().minute());
  default:
    return Value::integer(d.time().second());
  }
}

// Weekday with VBScript's numbering: 1 for the first day of the week
// (Sunday unless firstDay says otherwise).
int weekdayOf(const QDate &d, int firstDay) {
  if (firstDay < 0 || firstDay > 7)
    raise(kErrInvalidCall);
  if (firstDay == 0)
    firstDay = 1;
  const int sundayBased = d.dayOfWeek() % 7 + 1; // Sunday 1 .. Saturday 7
  return (sundayBased - firstDay + 7) % 7 + 1;
}

Value fnWeekday(Interpreter &, Args &a) {
  // The first day of the week is checked even when the date is Null.
  const int firstDay = lng(a, 1, 1);
  if (firstDay < 0 || firstDay > 7)
    raise(kErrInvalidCall);
  const Value v = arg(a, 0);
  if (v.isNull())
    return v;
  return Value::integer(weekdayOf(dt(v).date(), firstDay));
}

Value fnWeekdayName(Interpreter &in, Args &a) {
  static const char16_t *names[] = {u"日", u"一", u"二", u"三", u"四", u"五", u"六"};
  static const char *english[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};
  const int n = arg(a, 0).toLong();
  const bool abbrev = given(a, 1) && arg(a, 1).toBool();
  int first = lng(a, 2, 1);
  if (first == 0)
    first = 1;
  if (n < 1 || n > 7 || first < 1 || first > 7)
    raise(kErrInvalidCall);
  const int index = (n - 1 + first - 1) % 7;
  if (in.locale == 1033) {
    const QString day = QString::fromLatin1(english[index]);
    return Value(abbrev ? day.left(3) : day);
  }
  const QString day = QString::fromUtf16(names[index]);
  return Value(abbrev ? day : QStringLiteral("星期") + day);
}

Value fnMonthName(Interpreter &in, Args &a) {
  static const char *english[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
  static const char16_t *names[] = {u"一月", u"二月", u"三月", u"四月", u"五月",   u"六月",
                                    u"七月", u"八月", u"九月", u"十月", u"十一月", u"十二月"};
  refuseNull(a, {0, 1});
  const int n = arg(a, 0).toLong();
  if (n < 1 || n > 12)
    raise(kErrInvalidCall);
  const bool abbrev = given(a, 1) && arg(a, 1).toBool();
  if (in.locale == 1033) {
    const QString name = QString::fromLatin1(english[n - 1]);
    return Value(abbrev ? name.left(3) : name);
  }
  return Value(abbrev ? QStringLiteral("%1月").arg(n) : QString::fromUtf16(names[n - 1]));
}

QDateTime addInterval(const QString &interval, double n, const QDateTime &d) {
  const QString i = interval.toLower();
  // No count beyond these keeps a date within the years 100 to 9999 (the
  // most, in seconds, is about 3.2e11); refusing them first keeps the
  // arithmetic below in range.
  if (!(std::fabs(n) < 1e12))
    raise(kErrInvalidCall);
  const qint64 k = qint64(std::trunc(n));
  const bool calendar = i == QLatin1String("yyyy") || i == QLatin1String("q") || i == QLatin1String("m");
  if (calendar && std::abs(k) > 1'000'000)
    raise(kErrInvalidCall);
  if (i == QLatin1String("yyyy"))
    return QDateTime(d.date().addYears(int(k)), d.time());
  if (i == QLatin1String("q"))
    return QDateTime(d.date().addMonths(int(k * 3)), d.time());
  if (i == QLatin1String("m"))
    return QDateTime(d.date().addMonths(int(k)), d.time());
  if (i == QLatin1String("y") || i == QLatin1String("d") || i == QLatin1String("w"))
    return d.addDays(k);
  if (i == QLatin1String("ww"))
    return d.addDays(k * 7);
  if (i == QLatin1String("h"))
    return d.addSecs(k * 3600);
  if (i == QLatin1String("n"))
    return d.addSecs(k * 60);
  if (i == QLatin1String("s"))
    return d.addSecs(k);
  raise(kErrInvalidCall);
}

Value fnDateAdd(Interpreter &, Args &a) {
  // The interval and the count must be there; a Null date gives Null.
  refuseNull(a, {0, 1});
  const QString interval = str(a, 0);
  const double count = arg(a, 1).toDouble();
  const Value date = arg(a, 2);
  if (date.isNull())
    return date;
  const QDateTime r = addInterval(interval, count, dt(date));
  if (!r.isValid())
    raise(kErrInvalidCall);
  return Value::dateTime(r);
}

qint64 floorDiv(double x, double unit) {
  return qint64(std::floor(x * unit + 1e-9));
}

Value fnDateDiff(Interpreter &, Args &a) {
  if (anyNull(a, {1, 2}))
    return Value::null();
  const QString i = str(a, 0).toLower();
  const double s1 = arg(a, 1).toDate();
  const double s2 = arg(a, 2).toDate();
  const QDate d1 = Value::serialToDateTime(s1).date();
  const QDate d2 = Value::serialToDateTime(s2).date();
  qint64 r = 0;
  if (i == QLatin1String("yyyy"))
    r = d2.year() - d1.year();
  else if (i == QLatin1String("q"))
    r = (d2.year() - d1.year()) * 4 + (d2.month() - 1) / 3 - (d1.month() - 1) / 3;
  else if (i == QLatin1String("m"))
    r = (d2.year() - d1.year()) * 12 + d2.month() - d1.month();
  else if (i == QLatin1String("y") || i == QLatin1String("d"))
    r = d1.daysTo(d2);
  else if (i == QLatin1String("w"))
    r = d1.daysTo(d2) / 7;
  else if (i == QLatin1String("ww")) {
    // Counts first days of the week between the two dates.
    const int first = lng(a, 3, 1) == 0 ? 1 : lng(a, 3, 1);
    const QDate w1 = d1.addDays(-(weekdayOf(d1, first) - 1));
    const QDate w2 = d2.addDays(-(weekdayOf(d2, first) - 1));
    r = w1.daysTo(w2) / 7;
  } else if (i == QLatin1String("h"))
    r = floorDiv(s2, 24) - floorDiv(s1, 24);
  else if (i == QLatin1String("n"))
    r = floorDiv(s2, 1440) - floorDiv(s1, 1440);
  else if (i == QLatin1String("s"))
    r = qint64(std::llround(s2 * 86400)) - qint64(std::llround(s1 * 86400));
  else
    raise(kErrInvalidCall);
  if (r < -2147483648LL || r > 2147483647LL)
    return Value(double(r));
  return Value(int(r));
}

Value fnDatePart(Interpreter &, Args &a) {
  if (anyNull(a, {1}))
    return Value::null();
  const QString i = str(a, 0).toLower();
  const QDateTime d = dt(arg(a, 1));
  const int first = lng(a, 2, 1);
  if (i == QLatin1String("yyyy"))
    return Value(d.date().year());
  if (i == QLatin1String("q"))
    return Value((d.date().month() - 1) / 3 + 1);
  if (i == QLatin1String("m"))
    return Value(d.date().month());
  if (i == QLatin1String("y"))
    return Value(d.date().dayOfYear());
  if (i == QLatin1String("d"))
    return Value(d.date().day());
  if (i == QLatin1String("w"))
    return Value(weekdayOf(d.date(), first));
  if (i == QLatin1String("ww")) {
    // Week 1 is the week of January 1.
    const QDate jan1(d.date().year(), 1, 1);
    const QDate w0 = jan1.addDays(-(weekdayOf(jan1, first == 0 ? 1 : first) - 1));
    return Value(int(w0.daysTo(d.date()) / 7 + 1));
  }
  if (i == QLatin1String("h"))
    return Value(d.time().hour());
  if (i == QLatin1String("n"))
    return Value(d.time().minute());
  if (i == QLatin1String("s"))
    return Value(d.time().second());
  raise(kErrInvalidCall);
}

Value fnDateSerial(Interpreter &, Args &a) {
  if (anyNull(a, {0, 1, 2}))
    raise(kErrInvalidNull);
  int y = arg(a, 0).toInteger();
  const int m = arg(a, 1).toInteger();
  const int d = arg(a, 2).toInteger();
  if (y >= 0 && y < 30)
    y += 2000;
  else if (y >= 30 && y < 100)
    y += 1900;
  if (y < 100 || y > 9999)
    raise(kErrInvalidCall);
  const QDate r = QDate(y, 1, 1).addMonths(m - 1).addDays(d - 1);
  if (!r.isValid())
    raise(kErrInvalidCall);
  return dateOf(r);
}

Value fnTimeSerial(Interpreter &, Args &a) {
  if (anyNull(a, {0, 1, 2}))
    raise(kErrInvalidNull);
  const double secs = arg(a, 0).toInteger() * 3600.0 + arg(a, 1).toInteger() * 60.0 + arg(a, 2).toInteger();
  const double days = std::floor(secs / 86400.0);
  const double frac = (secs - days * 86400.0) / 86400.0;
  // Negative serials keep their time of day as a positive fraction.
  return Value::date(days >= 0 ? days + frac : days - frac);
}

Value fnDateValue(Interpreter &, Args &a) {
  if (a[0].isNull())
    return Value::null();
  return dateOf(dt(arg(a, 0)).date());
}

Value fnTimeValue(Interpreter &, Args &a) {
  if (a[0].isNull())
    return Value::null();
  const QTime t = dt(arg(a, 0)).time();
  return Value::date(QTime(0, 0).secsTo(t) / 86400.0);
}

Value fnFormatDateTime(Interpreter &in, Args &a) {
  if (a[0].isNull())
    raise(kErrTypeMismatch);
  const double serial = arg(a, 0).toDate();
  const QDateTime d = Value::serialToDateTime(serial);
  switch (lng(a, 1, 0)) {
  case 0:
    return Value(Value::dateText(serial));
  case 1:
    if (in.locale == 1033)
      return Value(QLocale(QLocale::English, QLocale::UnitedStates)
                       .toString(d.date(), QStringLiteral("dddd, MMMM d, yyyy")));
    return Value(
        QStringLiteral("%1年%2月%3日").arg(d.date().year()).arg(d.date().month()).arg(d.date().day()));
  case 2:
    return Value(d.date().toString(QStringLiteral("yyyy-MM-dd")));
  case 3:
    return Value(d.time().toString(QStringLiteral("HH:mm:ss")));
  case 4:
    return Value(d.time().toString(QStringLiteral("HH:mm")));
  default:
    raise(kErrInvalidCall);
  }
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
  double v = arg(a, 0).toDouble() * scale;
  int digits = lng(a, 1, -1);
  if (digits == -1)
    digits = 2;
  if (digits < 0 || digits > 255)
    raise(kErrInvalidCall);
  const int leading = lng(a, 2, -2);
  int parens = lng(a, 3, -2);
  if (parens == -2 && regionalParens)
    parens = -1;
  const int group = lng(a, 4, -2);
  QString fmt = group == 0 ? QStringLiteral("0") : QStringLiteral("#,##0");
  if (digits > 0)
    fmt += u'.' + QString(std::min(digits, 30), u'0');
  QString body = formatNumber(std::fabs(v), fmt, Rounding::HalfAwayFromZero);
  chargeScriptWork(body.size() / 2); // long numbers take longer still
  const bool negative = v < 0 && body.contains(QRegularExpression(QStringLiteral("[1-9]")));
  if (leading == 0 && body.startsWith(QLatin1String("0.")))
    body.remove(0, 1);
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
  const bool english = in.locale == 1033;
  return Value(formatted(a, 1, QString(), english ? QStringLiteral("$") : QStringLiteral("¥"), english));
}
Value fnFormatPercent(Interpreter &, Args &a) {
  return Value(formatted(a, 100, QStringLiteral("%"), QString()));
}

// ---- arrays ----

Value fnArray(Interpreter &, Args &a) {
  std::vector<Value> items;
  for (const Value &v : a)
    items.push_back(v.copied());
  return Value(ArrayData::fromList(std::move(items)));
}

Value bound(Args &a, bool upper) {
  if (!a[0].isArray())
    raise(kErrTypeMismatch);
  const ArrayData &arr = *a[0].array();
  const int dim = lng(a, 1, 1);
  if (dim < 1 || dim > arr.dims())
    raise(kErrSubscript);
  return Value(upper ? arr.upper[dim - 1] : arr.lower[dim - 1]);
}
Value fnUBound(Interpreter &, Args &a) {
  return bound(a, true);
}
Value fnLBound(Interpreter &, Args &a) {
  return bound(a, false);
}

// ---- dialogs ----

Value fnMsgBox(Interpreter &, Args &a) {
  const QString prompt = arg(a, 0).text();
  const int flags = lng(a, 1, 0);
  const QString title = given(a, 2) ? str(a, 2) : QString();
  MsgButtons buttons = MsgButtons::Ok;
  switch (flags & 7) {
  case 1:
    buttons = MsgButtons::OkCancel;
    break;
  case 2:
    buttons = MsgButtons::AbortRetryIgnore;
    break;
  case 3:
    buttons = MsgButtons::YesNoCancel;
    break;
  case 4:
    buttons = MsgButtons::YesNo;
    break;
  case 5:
    buttons = MsgButtons::RetryCancel;
    break;
  default:
    break;
  }
  MsgIcon icon = MsgIcon::None;
  switch (flags & 0x70) {
  case 16:
    icon = MsgIcon::Critical;
    break;
  case 32:
    icon = MsgIcon::Question;
    break;
  case 48:
    icon = MsgIcon::Exclamation;
    break;
  case 64:
    icon = MsgIcon::Information;
    break;
  default:
    break;
  }
  switch (UiService::instance().messageBox(prompt, buttons, icon, title)) {
  case MsgAnswer::Ok:
    return Value::integer(1);
  case MsgAnswer::Cancel:
    return Value::integer(2);
  case MsgAnswer::Abort:
    return Value::integer(3);
  case MsgAnswer::Retry:
    return Value::integer(4);
  case MsgAnswer::Ignore:
    return Value::integer(5);
  case MsgAnswer::Yes:
    return Value::integer(6);
  case MsgAnswer::No:
    return Value::integer(7);
  }
  return Value::integer(2);
}

Value fnInputBox(Interpreter &, Args &a) {
  const std::optional<QString> r =
      UiService::instance().inputBox(arg(a, 0).text(), given(a, 1) ? str(a, 1) : QString(), arg(a, 2).text());
  return Value(r ? *r : QString());
}

// ---- the engine itself ----

Value fnEval(Interpreter &in, Args &a) {
  return in.eval(str(a, 0), in.currentFrame());
}
Value fnExecute(Interpreter &in, Args &a) {
  in.execute(str(a, 0), false);
  return Value();
}
Value fnExecuteGlobal(Interpreter &in, Args &a) {
  in.execute(str(a, 0), true);
  return Value();
}
Value fnErr(Interpreter &in, Args &) {
  return in.errValue();
}
Value fnCreateObject(Interpreter &in, Args &a) {
  Value v = createObject(str(a, 0));
  in.trackCreated(v);
  return v;
}
Value fnGetObject(Interpreter &, Args &) {
  raise(kErrCannotCreate);
}
Value fnGetRef(Interpreter &in, Args &a) {
  return in.procedureReference(str(a, 0));
}
Value fnScriptEngine(Interpreter &, Args &) {
  return Value(u"VBScript");
}
Value fnScriptEngineMajorVersion(Interpreter &, Args &) {
  return Value(5);
}
Value fnScriptEngineMinorVersion(Interpreter &, Args &) {
  return Value(8);
}
Value fnScriptEngineBuildVersion(Interpreter &, Args &) {
  return Value(16384);
}

// The locales scripts may choose; 0 is the system's own (Chinese).
int localeOf(const Value &v) {
  if (v.isString()) {
    const QString tag = v.rawString().trimmed().toLower();
    if (tag == QLatin1String("zh-cn") || tag == QLatin1String("zh"))
      return 2052;
    if (tag == QLatin1String("en-us") || tag == QLatin1String("en"))
      return 1033;
    double d = 0;
    if (!Value::parseNumber(tag, &d))
      raise(kErrInvalidCall);
  }
  const int id = v.toLong();
  if (id == 0)
    return 2052;
  if (id != 2052 && id != 1033)
    raise(kErrInvalidCall);
  return id;
}
Value fnGetLocale(Interpreter &in, Args &) {
  return Value(in.locale);
}
Value fnSetLocale(Interpreter &in, Args &a) {
  const int before = in.locale;
  in.locale = a.isEmpty() ? 2052 : localeOf(arg(a, 0));
  return Value(before);
}

const QHash<QString, Builtin> &table() {
  static const QHash<QString, Builtin> t = {
      {QStringLiteral("len"), {fnLen, 1, 1}},
      {QStringLiteral("left"), {fnLeft, 2, 2}},
      {QStringLiteral("right"), {fnRight, 2, 2}},
      {QStringLiteral("mid"), {fnMid, 2, 3}},
      {QStringLiteral("instr"), {fnInStr, 2, 4}},
      {QStringLiteral("instrrev"), {fnInStrRev, 2, 4}},
      {QStringLiteral("replace"), {fnReplace, 3, 6}},
      {QStringLiteral("trim"), {fnTrim, 1, 1}},
      {QStringLiteral("ltrim"), {fnLTrim, 1, 1}},
      {QStringLiteral("rtrim"), {fnRTrim, 1, 1}},
      {QStringLiteral("ucase"), {fnUCase, 1, 1}},
      {QStringLiteral("lcase"), {fnLCase, 1, 1}},
      {QStringLiteral("space"), {fnSpace, 1, 1}},
      {QStringLiteral("string"), {fnString, 2, 2}},
      {QStringLiteral("strreverse"), {fnStrReverse, 1, 1}},
      {QStringLiteral("strcomp"), {fnStrComp, 2, 3}},
      {QStringLiteral("split"), {fnSplit, 1, 4}},
      {QStringLiteral("join"), {fnJoin, 1, 2}},
      {QStringLiteral("filter"), {fnFilter, 2, 4}},
      {QStringLiteral("chr"), {fnChr, 1, 1}},
      {QStringLiteral("chrw"), {fnChrW, 1, 1}},
      {QStringLiteral("asc"), {fnAsc, 1, 1}},
      {QStringLiteral("ascw"), {fnAscW, 1, 1}},
      {QStringLiteral("cstr"), {conversion<toCStr>, 1, 1}},
      {QStringLiteral("cint"), {conversion<toCInt>, 1, 1}},
      {QStringLiteral("clng"), {conversion<toCLng>, 1, 1}},
      {QStringLiteral("cdbl"), {conversion<toCDbl>, 1, 1}},
      {QStringLiteral("csng"), {conversion<toCSng>, 1, 1}},
      {QStringLiteral("ccur"), {conversion<toCCur>, 1, 1}},
      {QStringLiteral("cbool"), {conversion<toCBool>, 1, 1}},
      {QStringLiteral("cbyte"), {conversion<toCByte>, 1, 1}},
      {QStringLiteral("cdate"), {conversion<toCDate>, 1, 1}},
      {QStringLiteral("hex"), {fnHex, 1, 1}},
      {QStringLiteral("oct"), {fnOct, 1, 1}},
      {QStringLiteral("int"), {fnInt, 1, 1}},
      {QStringLiteral("fix"), {fnFix, 1, 1}},
      {QStringLiteral("isnumeric"), {fnIsNumeric, 1, 1}},
      {QStringLiteral("isempty"), {fnIsEmpty, 1, 1}},
      {QStringLiteral("isnull"), {fnIsNull, 1, 1}},
      {QStringLiteral("isdate"), {fnIsDate, 1, 1}},
      {QStringLiteral("isarray"), {fnIsArray, 1, 1}},
      {QStringLiteral("isobject"), {fnIsObject, 1, 1}},
      {QStringLiteral("typename"), {fnTypeName, 1, 1}},
      {QStringLiteral("vartype"), {fnVarType, 1, 1}},
      {QStringLiteral("abs"), {fnAbs, 1, 1}},
      {QStringLiteral("sgn"), {fnSgn, 1, 1}},
      {QStringLiteral("round"), {fnRound, 1, 2}},
      {QStringLiteral("sqr"), {fnSqr, 1, 1}},
      {QStringLiteral("exp"), {fnExp, 1, 1}},
      {QStringLiteral("log"), {fnLog, 1, 1}},
      {QStringLiteral("sin"), {fnSin, 1, 1}},
      {QStringLiteral("cos"), {fnCos, 1, 1}},
      {QStringLiteral("tan"), {fnTan, 1, 1}},
      {QStringLiteral("atn"), {fnAtn, 1, 1}},
      {QStringLiteral("rnd"), {fnRnd, 0, 1}},
      {QStringLiteral("randomize"), {fnRandomize, 0, 1}},
      {QStringLiteral("date"), {fnDate, 0, 0}},
      {QStringLiteral("time"), {fnTime, 0, 0}},
      {QStringLiteral("now"), {fnNow, 0, 0}},
      {QStringLiteral("year"), {datePartOf<0>, 1, 1}},
      {QStringLiteral("month"), {datePartOf<1>, 1, 1}},
      {QStringLiteral("day"), {datePartOf<2>, 1, 1}},
      {QStringLiteral("hour"), {datePartOf<3>, 1, 1}},
      {QStringLiteral("minute"), {datePartOf<4>, 1, 1}},
      {QStringLiteral("second"), {datePartOf<5>, 1, 1}},
      {QStringLiteral("weekday"), {fnWeekday, 1, 2}},
      {QStringLiteral("weekdayname"), {fnWeekdayName, 1, 3}},
      {QStringLiteral("monthname"), {fnMonthName, 1, 2}},
      {QStringLiteral("dateadd"), {fnDateAdd, 3, 3}},
      {QStringLiteral("datediff"), {fnDateDiff, 3, 5}},
      {QStringLiteral("datepart"), {fnDatePart, 2, 4}},
      {QStringLiteral("dateserial"), {fnDateSerial, 3, 3}},
      {QStringLiteral("timeserial"), {fnTimeSerial, 3, 3}},
      {QStringLiteral("datevalue"), {fnDateValue, 1, 1}},
      {QStringLiteral("timevalue"), {fnTimeValue, 1, 1}},
      {QStringLiteral("formatdatetime"), {fnFormatDateTime, 1, 2}},
      {QStringLiteral("formatnumber"), {fnFormatNumber, 1, 5}},
      {QStringLiteral("formatcurrency"), {fnFormatCurrency, 1, 5}},
      {QStringLiteral("formatpercent"), {fnFormatPercent, 1, 5}},
      {QStringLiteral("array"), {fnArray, 0, 1000}},
      {QStringLiteral("ubound"), {fnUBound, 1, 2}},
      {QStringLiteral("lbound"), {fnLBound, 1, 2}},
      {QStringLiteral("msgbox"), {fnMsgBox, 1, 5}},
      {QStringLiteral("inputbox"), {fnInputBox, 1, 7}},
      {QStringLiteral("eval"), {fnEval, 1, 1}},
      {QStringLiteral("execute"), {fnExecute, 1, 1}},
      {QStringLiteral("executeglobal"), {fnExecuteGlobal, 1, 1}},
      {QStringLiteral("err"), {fnErr, 0, 0}},
      {QStringLiteral("createobject"), {fnCreateObject, 1, 2}},
      {QStringLiteral("getobject"), {fnGetObject, 0, 2}},
      {QStringLiteral("getref"), {fnGetRef, 1, 1}},
      {QStringLiteral("scriptengine"), {fnScriptEngine, 0, 0}},
      {QStringLiteral("scriptenginemajorversion"), {fnScriptEngineMajorVersion, 0, 0}},
      {QStringLiteral("scriptengineminorversion"), {fnScriptEngineMinorVersion, 0, 0}},
      {QStringLiteral("scriptenginebuildversion"), {fnScriptEngineBuildVersion, 0, 0}},
      {QStringLiteral("getlocale"), {fnGetLocale, 0, 0}},
      {QStringLiteral("setlocale"), {fnSetLocale, 0, 1}},
      {QStringLiteral("escape"), {fnEscape, 1, 1}},
      {QStringLiteral("unescape"), {fnUnescape, 1, 1}},
      {QStringLiteral("rgb"), {fnRgb, 3, 3}},
      {QStringLiteral("timer"), {fnTimer, 0, 0}},
  };
  return t;
}

const QHash<QString, Value> &constants() {
  static const QHash<QString, Value> c = [] {
    QHash<QString, Value> m;
    auto i = [&m](const char *name, int v) {
      m.insert(QString::fromLatin1(name).toLower(), Value::integer(v));
    };
    auto l = [&m](const char *name, int v) { m.insert(QString::fromLatin1(name).toLower(), Value(v)); };
    auto s = [&m](const char *name, const QString &v) {
      m.insert(QString::fromLatin1(name).toLower(), Value(v));
    };
    s("vbCrLf", QStringLiteral("\r\n"));
    s("vbNewLine", QStringLiteral("\r\n"));
    s("vbCr", QStringLiteral("\r"));
    s("vbLf", QStringLiteral("\n"));
    s("vbTab", QStringLiteral("\t"));
    s("vbFormFeed", QStringLiteral("\f"));
    s("vbVerticalTab", QStringLiteral("\v"));
    s("vbNullString", QString());
    s("vbNullChar", QString(QChar(0)));
    const struct {
      const char *name;
      int value;
    } ints[] = {{"vbOKOnly", 0},
                {"vbOKCancel", 1},
                {"vbAbortRetryIgnore", 2},
                {"vbYesNoCancel", 3},
                {"vbYesNo", 4},
                {"vbRetryCancel", 5},
                {"vbCritical", 16},
                {"vbQuestion", 32},
                {"vbExclamation", 48},
                {"vbInformation", 64},
                {"vbDefaultButton1", 0},
                {"vbDefaultButton2", 256},
                {"vbDefaultButton3", 512},
                {"vbDefaultButton4", 768},
                {"vbApplicationModal", 0},
                {"vbSystemModal", 4096},
                {"vbOK", 1},
                {"vbCancel", 2},
                {"vbAbort", 3},
                {"vbRetry", 4},
                {"vbIgnore", 5},
                {"vbYes", 6},
                {"vbNo", 7},
                {"vbBinaryCompare", 0},
                {"vbTextCompare", 1},
                {"vbDatabaseCompare", 2},
                {"vbEmpty", 0},
                {"vbNull", 1},
                {"vbInteger", 2},
                {"vbLong", 3},
                {"vbSingle", 4},
                {"vbDouble", 5},
                {"vbCurrency", 6},
                {"vbDate", 7},
                {"vbString", 8},
                {"vbObject", 9},
                {"vbError", 10},
                {"vbBoolean", 11},
                {"vbVariant", 12},
                {"vbDataObject", 13},
                {"vbDecimal", 14},
                {"vbByte", 17},
                {"vbArray", 8192},
                {"vbUseSystemDayOfWeek", 0},
                {"vbSunday", 1},
                {"vbMonday", 2},
                {"vbTuesday", 3},
                {"vbWednesday", 4},
                {"vbThursday", 5},
                {"vbFriday", 6},
                {"vbSaturday", 7},
                {"vbUseSystem", 0},
                {"vbFirstJan1", 1},
                {"vbFirstFourDays", 2},
                {"vbFirstFullWeek", 3},
                {"vbGeneralDate", 0},
                {"vbLongDate", 1},
                {"vbShortDate", 2},
                {"vbLongTime", 3},
                {"vbShortTime", 4},
                {"vbTrue", -1},
                {"vbFalse", 0},
                {"vbUseDefault", -2}};
    for (const auto &e : ints)
      i(e.name, e.value);
    l("vbBlack", 0);
    l("vbRed", 0xFF);
    l("vbGreen", 0xFF00);
    l("vbBlue", 0xFF0000);
    l("vbYellow", 0xFFFF);
    l("vbMagenta", 0xFF00FF);
    l("vbCyan", 0xFFFF00);
    l("vbWhite", 0xFFFFFF);
    l("vbObjectError", int(0x80040000u));
    l("vbMsgBoxHelpButton", 0x4000);
    l("vbMsgBoxSetForeground", 0x10000);
    l("vbMsgBoxRight", 0x80000);
    l("vbMsgBoxRtlReading", 0x100000);
    return m;
  }();
  return c;
}

} // namespace

const Builtin *findBuiltin(const QString &lowerName) {
  const auto &t = table();
  const auto it = t.constFind(lowerName);
  return it == t.constEnd() ? nullptr : &*it;
}

const Value *findConstant(const QString &lowerName) {
  const auto &c = constants();
  const auto it = c.constFind(lowerName);
  return it == c.constEnd() ? nullptr : &*it;
}

} // namespace tq::vbscript
