// The library's text functions: lengths and pieces, searches, case,
// splitting and joining, character codes and escapes.
#include "platform/vbscript/builtins_internal.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <vector>

namespace tq::vbscript::library {

namespace {

Qt::CaseSensitivity caseOf(const Args &a, int i) {
  // A missing or Empty mode counts as 0. Mode 2 is let through and compares like 0; Split refuses
  // it before coming here.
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
    // fail_[n] is the length of the longest proper prefix of the first n units that is also their
    // suffix: "abab" gives 0, 0, 0, 1, 2.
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
    // Folding one unit to one unit keeps the length, so a position found in the folded text also
    // holds in the original; Replace and Split cut the original by it.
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
    // i never steps back; a mismatch only shortens k. Searching "aab" in "aaab", the third a fails
    // against b, k falls from 2 to 1 and grows to 2 again, and the hit is at 1.
    for (qsizetype i = std::max<qsizetype>(from, 0); i < hay.size(); ++i) {
      while (k > 0 && hay[i] != needle_[k])
        k = fail_[size_t(k)];
      if (hay[i] == needle_[k] && ++k == m)
        return i - m + 1;
    }
    return -1;
  }

private:
  // cs_ must stay declared before needle_: members are set in this order, and prepare reads cs_
  // while needle_ is being made.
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

Value fnLen(Interpreter &, Args &a) {
  const Value v = arg(a, 0);
  if (v.isNull())
    return v;
  return Value(int(v.toString().size()));
}

// A Null text is answered before the length is checked, the reverse of Right: Left(Null, -1) is
// Null, while Right(Null, -1) raises. A length beyond the text gives all of it.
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
  // Positions count from 1 in scripts and from 0 in Qt: Mid("abcdef", 3, 2) takes two units from
  // index 2, "cd". A len of -1 takes the rest.
  return Value(s.mid(start - 1, len));
}

Value fnInStr(Interpreter &, Args &a) {
  int start = 1;
  int first = 0;
  // With three or more arguments the first is the start, and first moves the two texts and the
  // mode along by one.
  if (a.size() >= 3) {
    if (a[0].isNull())
      raise(kErrInvalidNull);
    start = arg(a, 0).toLong();
    if (start < 1)
      raise(kErrInvalidCall);
    first = 1;
  }
  // With two arguments this index lies past the end, so the mode is 0. A bad mode raises even when
  // a text is Null.
  const Qt::CaseSensitivity cs = caseOf(a, first + 2);
  if (anyNull(a, {first, first + 1}))
    return Value::null();
  const QString s1 = str(a, first);
  const QString s2 = str(a, first + 1);
  // This comes before the test for an empty search text, so InStr("", "") is 0 while InStr("abc",
  // "") is 1.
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
  // -1, also the value for a missing or Empty start, means the end of the text; 0 and anything
  // below -1 are refused.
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
  // Turns the hit in the reversed text back: in "abcabc" with "bc" and start 6 the hit is 0, and 6
  // - 0 - 2 + 1 = 5.
  return Value(hit < 0 ? 0 : int(start - hit - s2.size() + 1));
}

Value fnReplace(Interpreter &in, Args &a) {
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
  // The search runs on the folded copy, while the pieces kept are cut from tail and so keep their
  // case.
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
    // The search goes on behind the hit, and inserted text is not searched again: "aa" to "b" in
    // "aaa" gives "ba".
    pos = hit + find.size();
    ++done;
    in.chargeSteps(1); // a match costs about a step's time
  }
  out += QStringView(tail).mid(pos);
  return Value(out);
}

// Strips the space character alone; tabs and line breaks stay. On a text of spaces the left pass
// takes everything and e > b stops the right pass at once.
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
    // A text gives its first unit even if it looks like a number: String(2, "65") is "66", but
    // String(2, 65) is "AA".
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
  // A missing delimiter means a space; one passed as Empty is an empty text, which leaves s whole
  // as the single part.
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
  // limit counts parts, so the loop leaves one place for the rest: Split("a,b,c", ",", 2) gives
  // "a" and "b,c".
  while (limit < 0 || parts.size() < limit - 1) {
    const qsizetype hit = finder.indexIn(searched, pos);
    if (hit < 0)
      break;
    in.chargeSteps(1); // every part is a text of its own
    parts << s.mid(pos, hit - pos);
    pos = hit + delim.size();
  }
  // Added even when empty, so "a," gives two parts.
  parts << s.mid(pos);
  return arrayOf(parts);
}

Value fnJoin(Interpreter &in, Args &a) {
  if (!a[0].isArray() || a[0].array()->dims() != 1)
    raise(kErrTypeMismatch);
  in.chargeSteps(qint64(a[0].array()->items.size())); // every part is made a text of its own
  const QString delim = a.size() > 1 ? str(a, 1) : QStringLiteral(" ");
  QStringList parts;
  qsizetype total = 0;
  for (const Value &v : a[0].array()->items) {
    parts << plainValue(v).text();
    total += parts.back().size() + delim.size();
    // total counts a delimiter after each part, one more than join writes, hence the allowance.
    // Raising here comes before the long text is built.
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
    in.chargeSteps(1 + t.size() / 4); // searching costs about a step per few characters
    // An element is kept when being found equals include; with include False those without a hit
    // stay. An empty match counts as found everywhere.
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
  // One unit can become six (%uXXXX), so this bound keeps the result within the limit without a
  // check in the loop.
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
    // toUShort accepts a leading sign, which is no hex digit, so %+5 must be refused here.
    return ok && s[from] != u'+' && s[from] != u'-';
  };
  for (qsizetype i = 0; i < s.size(); ++i) {
    ushort v = 0;
    // If four hex digits do not follow %u, the next branch fails too, as u is no hex digit, and
    // the % is kept.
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

// Chr and Asc follow the Chinese code page (GBK), the users' ANSI code page:
// codes above 255 are double-byte characters.
//
// Codes 128 to 255 are no character of their own there (0x80 is the euro
// sign, the rest lead bytes); each gets a character that Asc reads back as
// the same code: Latin-1's, or one of the private use area where Latin-1's
// is a double-byte character of the code page.
constexpr char16_t kByteArea = 0xF700;
bool isDoubleByte(char16_t c) {
  // GB18030 writes the characters of GBK in one or two bytes and those outside it in four, so two
  // bytes mark a double-byte character.
  QStringEncoder enc("GB18030");
  const QByteArray b = enc.encode(QString(QChar(c)));
  return b.size() == 2;
}
QString chrOf(int code) {
  if (code >= 0 && code < 128)
    return QString(QChar(code));
  if (code == 0x80)
    return QString(QChar(0x20AC));
  // 0xD7 is the multiplication sign in Latin-1, a double-byte character in GBK, so Chr gives
  // U+F7D7; 0xC4 is not one and stays U+00C4.
  if (code > 0x80 && code < 256)
    return QString(QChar(isDoubleByte(char16_t(code)) ? kByteArea + code : code));
  QByteArray bytes;
  {
    // Keeps 16 bits, so a negative code names the same character as its unsigned form: -10544 and
    // 54992 are both 0xD6D0, with 0xD6 as the first byte.
    const int c = code & 0xFFFF;
    bytes.append(char(c >> 8));
    bytes.append(char(c & 0xFF));
  }
  QStringDecoder dec("GB18030");
  const QString s = dec.decode(bytes);
  // Bytes that do not make exactly one character fall back to the low byte: 321 is 0x0141, two
  // characters, and gives "A".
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
  // Undoes the move chrOf makes into the private use area, before the encoder is asked. The lower
  // bound leaves out 0x80, which is the euro sign's code.
  if (c > kByteArea + 0x80 && c < kByteArea + 256)
    return Value::integer(c - kByteArea);
  QStringEncoder enc("GB18030");
  const QByteArray b = enc.encode(s.left(1));
  // A Latin-1 character that is not double-byte is one chrOf left as it was, so its own code is
  // the answer.
  if (b.size() != 2 && c < 256)
    return Value::integer(c);
  if (b.size() == 1)
    return Value::integer(quint8(b[0]));
  // Double-byte codes come back signed, as VBScript's 16-bit Integer: 0xD6D0 gives -10544, which
  // Chr takes back.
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

} // namespace

void addTextFunctions(Table &t) {
  // The first two numbers are the fewest and most arguments. The functions read a[0], and Filter
  // a[1], without looking at the size, so the lower one must cover them.
  const Entries entries = {
      {QStringLiteral("len"), {fnLen, 1, 1}},
      {QStringLiteral("left"), {fnLeft, 2, 2}},
      {QStringLiteral("right"), {fnRight, 2, 2}},
      {QStringLiteral("mid"), {fnMid, 2, 3}},
      {QStringLiteral("instr"), {fnInStr, 2, 4, 6, 4}},
      {QStringLiteral("instrrev"), {fnInStrRev, 2, 4, 6, 4}},
      {QStringLiteral("replace"), {fnReplace, 3, 6, 10, 8}},
      {QStringLiteral("trim"), {fnTrim, 1, 1, 3, 64}},
      {QStringLiteral("ltrim"), {fnLTrim, 1, 1, 3, 64}},
      {QStringLiteral("rtrim"), {fnRTrim, 1, 1, 3, 64}},
      {QStringLiteral("ucase"), {fnUCase, 1, 1, 2, 4}},
      {QStringLiteral("lcase"), {fnLCase, 1, 1, 2, 4}},
      {QStringLiteral("space"), {fnSpace, 1, 1}},
      {QStringLiteral("string"), {fnString, 2, 2}},
      {QStringLiteral("strreverse"), {fnStrReverse, 1, 1, 2, 64}},
      {QStringLiteral("strcomp"), {fnStrComp, 2, 3, 4, 4}},
      {QStringLiteral("split"), {fnSplit, 1, 4, 12}},
      {QStringLiteral("join"), {fnJoin, 1, 2, 14}},
      {QStringLiteral("filter"), {fnFilter, 2, 4, 20}},
      {QStringLiteral("chr"), {fnChr, 1, 1}},
      {QStringLiteral("chrw"), {fnChrW, 1, 1}},
      {QStringLiteral("asc"), {fnAsc, 1, 1}},
      {QStringLiteral("ascw"), {fnAscW, 1, 1}},
      {QStringLiteral("escape"), {fnEscape, 1, 1, 2, 1}},
      {QStringLiteral("unescape"), {fnUnescape, 1, 1, 2, 1}},
  };
  addEach(t, entries);
}

} // namespace tq::vbscript::library
