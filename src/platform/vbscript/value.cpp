#include "platform/vbscript/value.h"

#include "platform/vbscript/interpreter.h"
#include "platform/vbscript/qobject_bridge.h"
#include "platform/vbscript/script_error.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>

namespace tq::vbscript {

namespace {
// Budget steps of the conversions that take far longer than a step: a date
// made from or into a date and time of day (the calendar and the time
// zone), a fractional number written as a text or read from one (each
// character of a long number text costs more than a step).
constexpr qint64 kDateTimeSteps = 60;
constexpr qint64 kNumberTextSteps = 16;
constexpr qint64 kStepsPerNumberChar = 3;
// Reading a date text reads it through several patterns.
constexpr qint64 kDateTextCharsPerStep = 8;
} // namespace

namespace {

// Day 0 of every date serial, so 1900-01-01 is serial 2.
const QDate kEpoch(1899, 12, 30);

Value defaultMember(const Value &v) {
  if (!v.object())
    raise(kErrObjectNotSet);
  QVector<Value> none;
  Value r = v.object()->get(QString(), none);
  if (r.isObject())
    raise(kErrTypeMismatch);
  return r;
}

// Counts ASCII digits only and leaves *pos on the first character that is not one; 0 means none
// stood there.
int digitsOf(const QString &s, qsizetype *pos) {
  int n = 0;
  while (*pos < s.size() && s[*pos] >= u'0' && s[*pos] <= u'9') {
    ++*pos;
    ++n;
  }
  return n;
}

} // namespace

// The payload is raw storage at this point, so it is built with placement new; assigning would
// treat those bytes as a live object. The last branch relies on the caller having checked
// holdsShared().
void Value::constructFrom(const Value &o) {
  if (type_ == String)
    new (&n_.s) QString(o.n_.s);
  else if (type_ == Object)
    new (&n_.o) std::shared_ptr<ScriptObject>(o.n_.o);
  else
    new (&n_.a) std::shared_ptr<ArrayData>(o.n_.a);
}

// Matters for a variable that receives an element of the array it holds: dropping the old array
// first would free the element before it is read.
void Value::assignShared(const Value &o) {
  if (this == &o)
    return;
  Value copy(o); // o may live inside what this holds
  *this = std::move(copy);
}

void Value::moveAssignShared(Value &o) noexcept {
  if (this == &o)
    return;
  Value old(std::move(*this)); // freed last: o may live inside it
  // The type must be taken before takeBytes, which marks o as Empty when it held a text, object or
  // array.
  type_ = o.type_;
  takeBytes(o);
}

namespace {
// Freeing a value frees what it holds, which frees what that holds, and so
// on: a chain of 100,000 dictionaries or arrays each holding the next would
// take as many nested calls and exhaust the stack. Up to this depth values
// are freed inside each other as usual; deeper ones wait in a list that the
// outermost free works through, one after the other.
constexpr int kNestedFrees = 64;
thread_local int tFreeDepth = 0;
thread_local bool tFreeingDeferred = false;
thread_local std::vector<Value> tDeferredFrees;
} // namespace

// Needs holdsShared() to be true. Except when the value is deferred, type_ keeps its old value
// although the payload is gone, so the caller must set a new type at once or be the destructor.
void Value::release() noexcept {
  if (type_ == String) {
    n_.s.~QString();
    return;
  }
  // A count of 1 means that this drop frees the target. Nothing has a count of 0 and takes the
  // short way below, since there is nothing to free.
  const bool last = type_ == Object ? n_.o.use_count() == 1 : n_.a.use_count() == 1;
  if (!last) { // only a count goes down
    if (type_ == Object)
      n_.o.~shared_ptr();
    else
      n_.a.~shared_ptr();
    return;
  }
  // In a chain of 1000 nested arrays the first 64 are freed inside each other and the 65th is put
  // on the list. Once the calls have unwound, the loop below frees it and the next 63 in the same
  // way, and so on.
  if (tFreeDepth >= kNestedFrees) {
    tDeferredFrees.push_back(std::move(*this)); // leaves this Empty
    return;
  }
  ++tFreeDepth;
  if (type_ == Object)
    n_.o.~shared_ptr();
  else
    n_.a.~shared_ptr();
  --tFreeDepth;
  if (tFreeDepth == 0 && !tFreeingDeferred && !tDeferredFrees.empty()) {
    // Stops the frees made by this loop from starting loops of their own, which would nest again.
    // Whatever they defer lands in the same list and is taken up here.
    tFreeingDeferred = true;
    while (!tDeferredFrees.empty()) {
      // Taken off the list before it is freed, because freeing it may append to the vector and
      // move its storage.
      Value next(std::move(tDeferredFrees.back()));
      tDeferredFrees.pop_back();
    } // next is freed here, at depth 0 again
    tFreeingDeferred = false;
  }
}

// rawString returns a reference even for a value that is no text, so it needs an empty one that
// outlives the call. noObject and noArray serve object() and array() likewise.
const QString &Value::noText() {
  static const QString none;
  return none;
}

const std::shared_ptr<ScriptObject> &Value::noObject() {
  static const std::shared_ptr<ScriptObject> none;
  return none;
}

const std::shared_ptr<ArrayData> &Value::noArray() {
  static const std::shared_ptr<ArrayData> none;
  return none;
}

Value Value::null() {
  Value v;
  v.type_ = Null;
  return v;
}

// Going through float keeps just the precision of a Single: 0.1 is stored as 0.10000000149011612.
Value Value::single(double d) {
  Value v;
  v.type_ = Single;
  v.n_.d = double(float(d));
  return v;
}

Value Value::currency(qint64 scaled) {
  Value v;
  v.type_ = Currency;
  v.n_.c = scaled;
  return v;
}

Value Value::currencyFromDouble(double d) {
  // Written as a negated comparison so that NaN fails too. Below this bound the product with 10000
  // still fits a qint64.
  if (!(std::fabs(d) < 922337203685477.0))
    raise(kErrOverflow);
  // Keeps four decimals: 12.34567 becomes 123457, which stands for 12.3457.
  return currency(qint64(std::nearbyint(d * 10000.0)));
}

Value Value::date(double serial) {
  // The bounds lie one day outside the first and last date, which leaves room for a time of day on
  // both. NaN fails as well.
  if (!(serial > -657435.0 && serial < 2958466.0)) // 100-01-01 .. 9999-12-31
    raise(kErrOverflow);
  Value v;
  v.type_ = Date;
  v.n_.d = serial;
  return v;
}

Value Value::dateTime(const QDateTime &dt) {
  chargeScriptWork(kDateTimeSteps);
  return date(dateTimeToSerial(dt));
}

bool Value::isNumericType() const {
  switch (type_) {
  case Empty:
  case Integer:
  case Long:
  case Single:
  case Double:
  case Currency:
  case Date:
  case Boolean:
  case Byte:
    return true;
  default:
    return false;
  }
}

double Value::toDouble() const {
  switch (type_) {
  case Empty:
    return 0;
  case Null:
    raise(kErrInvalidNull);
  // True counts as -1, so toLong and toInteger give -1 for it too.
  case Boolean:
    return n_.b ? -1 : 0;
  case Integer:
  case Long:
  case Byte:
    return n_.i;
  case Single:
  case Double:
  case Date:
    return n_.d;
  case Currency:
    return double(n_.c) / 10000.0;
  case String: {
    double d = 0;
    if (!parseNumber(n_.s, &d))
      raise(kErrTypeMismatch);
    return d;
  }
  case Object:
    return defaultMember(*this).toDouble();
  default:
    raise(kErrTypeMismatch);
  }
}

qint32 Value::toLong() const {
  if (type_ == Long || type_ == Integer || type_ == Byte)
    return n_.i;
  // Rounding comes before the range check: 2147483647.4 still fits, while 2147483647.5 rounds up
  // and overflows. Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
  const double r = std::nearbyint(toDouble());
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) // NaN too
    raise(kErrOverflow);
  return qint32(r);
}

qint16 Value::toInteger() const {
  const double r = std::nearbyint(toDouble());
  if (!(r >= -32768.0 && r <= 32767.0)) // NaN too
    raise(kErrOverflow);
  return qint16(r);
}

bool Value::toBool() const {
  switch (type_) {
  case Boolean:
    return n_.b;
  case String: {
    // "#TRUE#" and "#FALSE#" are how Booleans are written to files.
    if (n_.s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        n_.s.compare(QLatin1String("#true#"), Qt::CaseInsensitive) == 0)
      return true;
    if (n_.s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
        n_.s.compare(QLatin1String("#false#"), Qt::CaseInsensitive) == 0)
      return false;
    // Any other text has to be a number: "0" is False, "-1" is True, and "yes" raises a type
    // mismatch.
    return toDouble() != 0;
  }
  default:
    return toDouble() != 0;
  }
}

namespace {

// The fifteen-digit text of d when its shortest text that reads back as d
// has at most fifteen digits: those are then its nearest fifteen digits
// (a double's half step is far below half a step of the fifteenth digit),
// so only the layout of "%.15g" is left to do. Empty otherwise.
QString shortDoubleText(double d) {
  // Scientific form without a precision gives the shortest digits that read back as d, in a fixed
  // layout: sign, digits with a point after the first, then the exponent.
  char sci[40];
  const auto written = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific);
  if (written.ec != std::errc())
    return QString();
  const char *p = sci;
  const char *end = written.ptr;
  const bool minus = *p == '-';
  if (minus)
    ++p;
  char digits[20];
  int count = 0;
  for (; p < end && *p != 'e'; ++p) {
    if (*p == '.')
      continue;
    // A sixteenth digit means the text would need rounding, which is left to doubleText.
    if (count == 15)
      return QString();
    digits[count++] = *p;
  }
  if (p == end)
    return QString();
  int exponent = 0;
  // from_chars accepts a minus sign but no plus, so a plus is stepped over.
  if (std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent).ec != std::errc())
    return QString();
  if (exponent < -4 || exponent >= 15) { // "%g" writes these as "%e" does
    // The exponent keeps its sign and at least two digits: 1e15 gives 1E+15 and 0.00001 gives
    // 1E-05.
    QString t = QString::fromLatin1(sci, end - sci);
    t[p - sci] = u'E';
    return t;
  }
  char out[40];
  int n = 0;
  if (minus)
    out[n++] = '-';
  if (exponent < 0) {
    out[n++] = '0';
    out[n++] = '.';
    // For 0.00123 the exponent is -3, so two zeros go between the point and the digits 123.
    for (int z = 0; z < -exponent - 1; ++z)
      out[n++] = '0';
    for (int i = 0; i < count; ++i)
      out[n++] = digits[i];
  } else {
    // For 1234.56789 the exponent 3 puts four digits before the point. When the digits run out
    // first, zeros fill the places: 15 with exponent 3 gives 1500.
    for (int i = 0; i <= exponent; ++i)
      out[n++] = i < count ? digits[i] : '0';
    if (count > exponent + 1) {
      out[n++] = '.';
      for (int i = exponent + 1; i < count; ++i)
        out[n++] = digits[i];
    }
  }
  return QString::fromLatin1(out, n);
}

// The text of a d that is a whole number of hundredths or ten-thousandths
// (amounts, most of all), fewer than 10^15 of them: that decimal reads back
// as d and has at most fifteen digits, so it is the text. Empty otherwise.
QString decimalText(double d) {
  const bool minus = d < 0;
  const double a = minus ? -d : d;
  for (const int places : {0, 2, 4}) {
    const double scale = places == 0 ? 1 : places == 2 ? 100 : 10000;
    const double r = a * scale;
    // The division back refuses a value whose product only became whole by rounding. The limit
    // keeps the number within fifteen digits and the cast below in range.
    if (!(r < 1e15) || r != std::floor(r) || r / scale != a)
      continue;
    const qint64 n = qint64(r);
    char out[24];
    // The first place is left free for the sign, which is written separately because the whole
    // part of -0.5 is 0 and carries none.
    char *end = std::to_chars(out + (minus ? 1 : 0), out + sizeof out, n / qint64(scale)).ptr;
    if (minus)
      out[0] = '-';
    qint64 fraction = n % qint64(scale);
    if (fraction != 0) {
      int digits = places;
      // Drops trailing zeros along with their places: 2.5 arrives as 250 hundredths, so the
      // fraction 50 with two places becomes 5 with one.
      while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
      }
      *end++ = '.';
      // Filled from the right so that leading zeros survive: 1.0625 has the fraction 625 in four
      // places and gives 0625.
      for (int i = digits - 1; i >= 0; --i, fraction /= 10)
        end[i] = char('0' + fraction % 10);
      end += digits;
    }
    return QString::fromLatin1(out, end - out);
  }
  return QString();
}

} // namespace

QString Value::doubleText(double d) {
  // Negative zero is caught here too and shows without a sign.
  if (d == 0)
    return QStringLiteral("0");
  chargeScriptWork(kNumberTextSteps);
  if (std::isfinite(d)) {
    // Both helpers return an empty text when the value is not theirs. The sum 0.1 + 0.2 needs
    // seventeen digits, passes both by and is rounded to 0.3 further down.
    if (const QString decimal = decimalText(d); !decimal.isEmpty())
      return decimal;
    const QString shortText = shortDoubleText(d);
    if (!shortText.isEmpty())
      return shortText;
  }
  QString t;
  // Fifteen digits that read back as d are the nearest ones, which is what
  // Qt's much slower conversion gives; only a value needing more (a tie
  // among others) goes to Qt, whose rounding of ties the scripts see.
  char buf[32];
  const auto written = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
  double back = 0;
  if (std::isfinite(d) && written.ec == std::errc() &&
      std::from_chars(buf, written.ptr, back).ec == std::errc() && back == d)
    t = QString::fromLatin1(buf, written.ptr - buf);
  else
    t = QString::number(d, 'g', 15);
  const qsizetype e = t.indexOf(u'e');
  if (e >= 0)
    t[e] = u'E';
  return t;
}

QString Value::toString() const {
  switch (type_) {
  case Empty:
    return QString();
  case Null:
    raise(kErrInvalidNull);
  case Boolean:
    return n_.b ? QStringLiteral("True") : QStringLiteral("False");
  case Integer:
  case Long:
  case Byte:
    return QString::number(n_.i);
  case Single: {
    // Seven digits hide the rounding of the Single: a stored 0.10000000149011612 shows as 0.1.
    QString t = n_.d == 0 ? QStringLiteral("0") : QString::number(n_.d, 'g', 7);
    const qsizetype e = t.indexOf(u'e');
    if (e >= 0)
      t[e] = u'E';
    return t;
  }
  case Double:
    return doubleText(n_.d);
  case Currency: {
    const qint64 whole = n_.c / 10000;
    qint64 frac = n_.c % 10000;
    QString t = QString::number(whole);
    // The division drops the sign when the whole part is 0: -0.5 is stored as -5000, which gives
    // whole 0 and needs the sign put back.
    if (n_.c < 0 && whole == 0)
      t = QStringLiteral("-0");
    if (frac != 0) {
      frac = frac < 0 ? -frac : frac;
      // Padded to four places before zeros are cut from the end: 1.05 is stored as 10500, so 500
      // becomes 0500 and then 05.
      QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
      while (f.endsWith(u'0'))
        f.chop(1);
      t += u'.' + f;
    }
    return t;
  }
  case Date:
    return dateText(n_.d);
  case String:
    return n_.s;
  case Object:
    return defaultMember(*this).toString();
  default:
    raise(kErrTypeMismatch);
  }
}

QString Value::text() const {
  if (type_ == Null || type_ == Empty)
    return QString();
  return toString();
}

double Value::toDate() const {
  switch (type_) {
  case Date:
    return n_.d;
  case String: {
    double d = 0;
    // Date forms are tried first, then a plain number taken as a serial: "45000" matches no date
    // form and gives 2023-03-15. Only the number goes through the range check of date().
    if (parseDate(n_.s, &d))
      return d;
    if (parseNumber(n_.s, &d))
      return date(d).n_.d;
    raise(kErrTypeMismatch);
  }
  default:
    return date(toDouble()).n_.d;
  }
}

bool Value::parseNumber(const QString &text, double *out) {
  // Charged for the whole text before any of it is read, so a refused text costs as much as a good
  // one; 1000 characters cost 3016 steps.
  chargeScriptWork(kNumberTextSteps + text.size() * kStepsPerNumberChar);
  const QString s = text.trimmed();
  if (s.isEmpty())
    return false;
  if (s.size() > 2 && s[0] == u'&' && (s[1] == u'H' || s[1] == u'h' || s[1] == u'O' || s[1] == u'o')) {
    bool ok = false;
    const bool hex = s[1] == u'H' || s[1] == u'h';
    const qlonglong v = s.mid(2).toLongLong(&ok, hex ? 16 : 8);
    if (!ok || v > 0xFFFFFFFFLL)
      return false;
    // &HFFFF and &HFFFFFFFF read as negative, as 16- and 32-bit values.
    qlonglong r = v;
    // The number of digits written decides the width: &HFFFF is -1, but &H0FFFF has five digits
    // and stays 65535. Octal texts get only the 32-bit treatment, so &O177777 is 65535.
    if (v <= 0xFFFF && s.size() - 2 <= 4 && v >= 0x8000 && hex)
      r = v - 0x10000;
    else if (v > 0x7FFFFFFF)
      r = v - 0x100000000LL;
    *out = double(r);
    return true;
  }
  QString clean;
  clean.reserve(s.size());
  qsizetype i = 0;
  if (s[i] == u'+' || s[i] == u'-')
    clean += s[i++];
  int intDigits = 0;
  // Commas after the first digit are dropped without checking the group size, so "1,234" and
  // "12,34" both read as 1234.
  while (i < s.size() && ((s[i] >= u'0' && s[i] <= u'9') || (s[i] == u',' && intDigits > 0))) {
    if (s[i] != u',') {
      clean += s[i];
      ++intDigits;
    }
    ++i;
  }
  // The digits may not end in a comma, which refuses both "12," and "1,.5".
  if (i > 0 && s[i - 1] == u',')
    return false;
  int fracDigits = 0;
  if (i < s.size() && s[i] == u'.') {
    clean += u'.';
    ++i;
    const qsizetype start = i;
    fracDigits = digitsOf(s, &i);
    clean += s.mid(start, fracDigits);
  }
  // One digit on either side of the point is enough; a lone sign or point has none.
  if (intDigits + fracDigits == 0)
    return false;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    clean += u'e';
    ++i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
      clean += s[i++];
    const qsizetype start = i;
    const int n = digitsOf(s, &i);
    if (n == 0)
      return false;
    clean += s.mid(start, n);
  }
  if (i != s.size())
    return false;
  bool ok = false;
  const double d = clean.toDouble(&ok);
  if (!ok || !std::isfinite(d))
    return false;
  *out = d;
  return true;
}

QDateTime Value::serialToDateTime(double serial) {
  chargeScriptWork(kDateTimeSteps);
  const double whole = std::trunc(serial);
  // The fraction is a time of day counted forward even on negative days: -1.25 is 1899-12-29
  // 06:00.
  const double frac = std::fabs(serial - whole);
  qint64 secs = qint64(std::llround(frac * 86400.0));
  qint64 days = qint64(whole);
  // Rounding can reach a full day, which QTime cannot hold: 1.999999 gives 86400 seconds and
  // becomes midnight of day 2.
  if (secs >= 86400) {
    secs -= 86400;
    days += serial < 0 ? -1 : 1;
  }
  return QDateTime(kEpoch.addDays(days), QTime(0, 0).addSecs(int(secs)));
}

// Milliseconds are kept in the serial, while serialToDateTime rounds to whole seconds, so a round
// trip can lose them.
double Value::dateTimeToSerial(const QDateTime &dt) {
  const qint64 days = kEpoch.daysTo(dt.date());
  const double frac = QTime(0, 0).msecsTo(dt.time()) / 86400000.0;
  // Days before the epoch keep their time as a positive fraction.
  return days >= 0 ? double(days) + frac : double(days) - frac;
}

QString Value::dateText(double serial) {
  const QDateTime dt = serialToDateTime(serial);
  const bool hasTime = dt.time() != QTime(0, 0);
  // Day 0 stands for a time without a date, so 0.5 shows as 12:00:00 and 0 as 00:00:00, with no
  // mention of 1899-12-30.
  const bool hasDate = std::trunc(serial) != 0;
  if (!hasDate && hasTime)
    return dt.time().toString(QStringLiteral("HH:mm:ss"));
  if (!hasDate)
    return QStringLiteral("00:00:00");
  if (!hasTime)
    return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
  return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool Value::parseDate(const QString &text, double *out) {
  static const QRegularExpression ymd(QStringLiteral(
      "^\\s*(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?(?:[\\sT]+(.*))?$"));
  static const QRegularExpression mdy(
      QStringLiteral("^\\s*(\\d{1,2})\\s*[-/]\\s*(\\d{1,2})\\s*[-/]\\s*(\\d{2,4})(?:\\s+(.*))?$"));
  static const QRegularExpression hms(QStringLiteral(
      "^\\s*(\\d{1,2})\\s*[:时]\\s*(\\d{1,2})\\s*(?:[:分]\\s*(\\d{1,2})\\s*秒?)?\\s*([AaPp][Mm])?\\s*$"));
  chargeScriptWork(text.size() / kDateTextCharsPerStep);
  int y = 0, mo = 0, d = 0;
  QString rest;
  bool haveDate = false;
  // A leading four-digit year decides for year, month, day; otherwise month, day, year is tried. A
  // text matching neither is read as a time alone.
  QRegularExpressionMatch m = ymd.match(text);
  if (m.hasMatch()) {
    y = m.captured(1).toInt();
    mo = m.captured(2).toInt();
    d = m.captured(3).toInt();
    rest = m.captured(4);
    haveDate = true;
  } else if ((m = mdy.match(text)).hasMatch()) {
    mo = m.captured(1).toInt();
    d = m.captured(2).toInt();
    y = m.captured(3).toInt();
    // Two-digit years turn at 30: 29 gives 2029 and 30 gives 1930.
    if (m.captured(3).size() <= 2)
      y += y < 30 ? 2000 : 1900;
    rest = m.captured(4);
    haveDate = true;
  } else {
    rest = text;
  }
  double serial = 0;
  if (haveDate) {
    const QDate date(y, mo, d);
    // A day the calendar lacks, such as 2024-02-30, is refused and does not roll over into March.
    if (!date.isValid())
      return false;
    serial = double(kEpoch.daysTo(date));
  }
  if (!rest.trimmed().isEmpty()) {
    m = hms.match(rest);
    if (!m.hasMatch())
      return false;
    int h = m.captured(1).toInt();
    const int mi = m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QString ampm = m.captured(4).toUpper();
    if (!ampm.isEmpty()) {
      // With AM or PM the hour must be on the twelve-hour clock, so "13:05 PM" is refused. 12 AM
      // becomes 0 and 12 PM stays 12.
      if (h < 1 || h > 12)
        return false;
      if (ampm == QLatin1String("PM") && h < 12)
        h += 12;
      if (ampm == QLatin1String("AM") && h == 12)
        h = 0;
    }
    if (h > 23 || mi > 59 || s > 59)
      return false;
    const double frac = (h * 3600 + mi * 60 + s) / 86400.0;
    // Before the epoch the time is subtracted, the same convention as in dateTimeToSerial.
    serial = serial >= 0 ? serial + frac : serial - frac;
  } else if (!haveDate) {
    // Reached when the text is empty or blank: neither a date nor a time was found.
    return false;
  }
  *out = serial;
  return true;
}

QVariant Value::toVariant() const {
  switch (type_) {
  case Empty:
    return QVariant();
  case Null:
    // A null pointer variant keeps Null apart from Empty, which is an invalid variant; fromVariant
    // tells them apart the same way.
    return QVariant::fromValue(nullptr);
  case Boolean:
    return n_.b;
  case Integer:
  case Long:
  case Byte:
    return n_.i;
  case Single:
  case Double:
    return n_.d;
  case Currency:
    return double(n_.c) / 10000.0;
  case Date:
    return serialToDateTime(n_.d);
  case String:
    return n_.s;
  case Object:
    // Objects of the engine's own travel as shared pointers and keep their identity; wrapped
    // QObjects are handed over as the QObject itself.
    if (n_.o && !bridgedQObject(*n_.o))
      return QVariant::fromValue(n_.o);
    return QVariant::fromValue(n_.o ? bridgedQObject(*n_.o) : nullptr);
  case Array: {
    // Only the items are passed on, so an array of several dimensions arrives as one flat list,
    // first subscript fastest, and its bounds are lost.
    QVariantList list;
    for (const Value &v : n_.a->items)
      list << v.toVariant();
    return list;
  }
  }
  return QVariant();
}

Value Value::fromVariant(const QVariant &v) {
  if (!v.isValid())
    return Value();
  // The id of this type is given out at run time, so it cannot be a case label and is compared
  // first.
  if (v.metaType() == QMetaType::fromType<std::shared_ptr<ScriptObject>>())
    return Value(v.value<std::shared_ptr<ScriptObject>>());
  switch (v.typeId()) {
  case QMetaType::Nullptr:
    return null();
  case QMetaType::Bool:
    return Value(v.toBool());
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Char:
  case QMetaType::UChar:
  case QMetaType::SChar:
    return Value(v.toInt());
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Long:
  case QMetaType::ULong: {
    // A 64-bit number within the range of a Long stays whole; a larger one becomes a Double and
    // may lose its last digits above 2^53.
    const double d = v.toDouble();
    if (d >= -2147483648.0 && d <= 2147483647.0)
      return Value(int(v.toLongLong()));
    return Value(d);
  }
  case QMetaType::Double:
  case QMetaType::Float:
    return Value(v.toDouble());
  case QMetaType::QString:
    return Value(v.toString());
  case QMetaType::QDate:
    return date(double(kEpoch.daysTo(v.toDate())));
  case QMetaType::QDateTime:
    return dateTime(v.toDateTime());
  case QMetaType::QTime:
    return date(QTime(0, 0).msecsTo(v.toTime()) / 86400000.0);
  case QMetaType::QStringList:
  case QMetaType::QVariantList: {
    std::vector<Value> items;
    for (const QVariant &e : v.toList())
      items.push_back(fromVariant(e));
    return Value(ArrayData::fromList(std::move(items)));
  }
  default:
    break;
  }
  // Each enum and each QObject class has a type id of its own, so they are recognised by their
  // flags.
  if (v.metaType().flags() & QMetaType::IsEnumeration)
    return Value(v.toInt());
  if (v.metaType().flags() & QMetaType::PointerToQObject)
    return wrapQObject(v.value<QObject *>());
  if (v.canConvert<QString>())
    return Value(v.toString());
  raise(kErrTypeMismatch);
}

Value Value::copied() const {
  if (type_ != Array)
    return *this;
  // Every level of the copy is work: arrays of arrays copied over and over
  // would otherwise run far past the step budget.
  chargeScriptWork(Interpreter::kStepsPerArrayCopied +
                   qint64(n_.a->items.size()) / Interpreter::kCopiedItemsPerStep);
  reserveScriptMemory(qint64(n_.a->items.size()) * qint64(sizeof(Value)));
  auto a = std::make_shared<ArrayData>(*n_.a);
  // The copy can be resized even when its source was declared with fixed bounds.
  a->fixed = false;
  // Copying the items only shared the inner arrays, so each is replaced by a copy of its own;
  // objects stay shared.
  for (Value &v : a->items)
    if (v.isArray())
      v = v.copied();
  return Value(std::move(a));
}

std::shared_ptr<ArrayData> ArrayData::make(const QVector<int> &upperBounds) {
  auto a = std::make_shared<ArrayData>();
  size_t count = 1;
  for (int u : upperBounds) {
    // A bound of -1 is allowed and makes a dimension of length 0, hence an array without items.
    if (u < -1)
      raise(kErrSubscript);
    a->lower << 0;
    a->upper << u;
    count *= size_t(u + 1);
    // Tested inside the loop, so the count is at most 10,000,000 when the next dimension
    // multiplies it.
    if (count > 10'000'000)
      raise(7); // out of memory, rather than trying
  }
  // Without bounds the count is still 1 from its start value, so the size 0 of an array without
  // dimensions is spelled out.
  reserveScriptMemory(qint64(upperBounds.isEmpty() ? 0 : count) * qint64(sizeof(Value)));
  a->items.resize(upperBounds.isEmpty() ? 0 : count);
  return a;
}

std::shared_ptr<ArrayData> ArrayData::fromList(std::vector<Value> values) {
  auto a = std::make_shared<ArrayData>();
  a->lower << 0;
  // The size is read before the move below empties the vector. An empty list gets the upper bound
  // -1.
  a->upper << int(values.size()) - 1;
  noteScriptMemory(qint64(values.size()) * qint64(sizeof(Value)));
  a->items = std::move(values);
  return a;
}

// The reference points into items and is good only until they are resized or freed.
Value &ArrayData::at(const QVector<Value> &subscripts) {
  if (subscripts.size() != upper.size())
    raise(kErrSubscript);
  size_t offset = 0;
  size_t stride = 1;
  for (int k = 0; k < upper.size(); ++k) {
    // Subscripts convert like any number, so "2" works and 1.5 means 2.
    const int i = subscripts[k].toLong();
    if (i < lower[k] || i > upper[k])
      raise(kErrSubscript);
    // With upper bounds 2 and 3, the element (1, 2) lies at 1 * 1 + 2 * 3 = 7, as the first
    // dimension has three entries.
    offset += size_t(i - lower[k]) * stride;
    stride *= size_t(upper[k] - lower[k] + 1);
  }
  return items[offset];
}

// An object that does not override this has no default member either, so converting it to a number
// or text raises error 438.
Value ScriptObject::get(const QString &, QVector<Value> &) {
  raise(kErrNoMember);
}

void ScriptObject::set(const QString &, QVector<Value> &, const Value &) {
  raise(kErrNoMember);
}

bool ScriptObject::enumerate(std::vector<Value> *) {
  return false;
}

} // namespace tq::vbscript
