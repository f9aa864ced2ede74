#include "elements/amount_date/date_value.h"

#include <QLocale>
#include <QRegularExpression>

namespace tq::datevalue {
namespace {

constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;

bool inRange(const QDateTime &dt) {
  return dt.isValid() && dt.date().year() >= kMinYear && dt.date().year() <= kMaxYear;
}

// Reads "h:m[:s[.fff]]" with an optional AM/PM or 上午/下午 marker.
std::optional<QTime> parseTime(const QString &text) {
  static const QRegularExpression re(
      QStringLiteral("^\\s*(上午|下午|AM|PM)?\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3}))?)?"
                     "\\s*(上午|下午|AM|PM)?\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch())
    return std::nullopt;
  const QString before = m.captured(1).toUpper(), after = m.captured(6).toUpper();
  if (!before.isEmpty() && !after.isEmpty())
    return std::nullopt;
  const QString marker = before.isEmpty() ? after : before;
  int h = m.captured(2).toInt();
  const int n = m.captured(3).toInt();
  const int s = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
  const int ms = m.captured(5).isEmpty() ? 0 : m.captured(5).leftJustified(3, QLatin1Char('0')).toInt();
  if (!marker.isEmpty()) {
    if (h < 1 || h > 12)
      return std::nullopt;
    const bool pm = marker == QStringLiteral("PM") || marker == QStringLiteral("下午");
    h = (h % 12) + (pm ? 12 : 0);
  }
  if (h > 23 || n > 59 || s > 59)
    return std::nullopt;
  return QTime(h, n, s, ms);
}

// Appends value in at least width digits, zeros in front.
void appendPadded(QString &out, int value, int width) {
  if (value < 0) {
    out += QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
    return;
  }
  // A date's parts are a few digits each, written straight rather than
  // through the number formatting of a locale.
  char16_t digits[10];
  int n = 0;
  do {
    digits[n++] = char16_t(u'0' + value % 10);
    value /= 10;
  } while (value);
  for (int k = n; k < width; ++k)
    out += u'0';
  while (n)
    out += QChar(digits[--n]);
}

QString pad(int value, int width) {
  QString s;
  s.reserve(qMax(width, 10));
  appendPadded(s, value, width);
  return s;
}

int wrap(int value, int size) {
  return ((value % size) + size) % size;
}

} // namespace

QDateTime wallClock(const QDate &d, const QTime &t) {
  return QDateTime(d, t, Qt::UTC);
}

namespace {

// The forms older rows and workbook imports hold with the year last
// (17/05/2024, 17.05.2024, 5/17/2024) or no separator at all (20240517):
// the day comes first unless only the second number can be a day.
std::optional<QDate> yearLastOrCompact(const QString &text) {
  static const QRegularExpression yearLast(
      QStringLiteral("^\\s*(\\d{1,2})\\s*([-/.])\\s*(\\d{1,2})\\s*\\2\\s*(\\d{4})\\s*$"));
  static const QRegularExpression compact(QStringLiteral("^\\s*(\\d{4})(\\d{2})(\\d{2})\\s*$"));
  QDate d;
  if (const auto m = yearLast.match(text); m.hasMatch()) {
    int day = m.captured(1).toInt(), month = m.captured(3).toInt();
    if (month > 12 && day <= 12)
      std::swap(day, month);
    d = QDate(m.captured(4).toInt(), month, day);
  } else if (const auto c = compact.match(text); c.hasMatch()) {
    d = QDate(c.captured(1).toInt(), c.captured(2).toInt(), c.captured(3).toInt());
  }
  if (!d.isValid() || d.year() < kMinYear || d.year() > kMaxYear)
    return std::nullopt;
  return d;
}

} // namespace

namespace {

// The number of n ASCII digits at pos; -1 when one is no such digit.
int digitsAt(const QString &text, qsizetype pos, int n) {
  int v = 0;
  for (qsizetype i = pos; i < pos + n; ++i) {
    const char16_t c = text.at(i).unicode();
    if (c < u'0' || c > u'9')
      return -1;
    v = v * 10 + (c - u'0');
  }
  return v;
}

// The form the program itself writes, "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss",
// read without the patterns (a run reads one for every record); nullopt
// when the text has another shape. What the patterns give for such a text:
// the day and time, or nullopt within for an impossible one.
std::optional<std::optional<QDateTime>> written(const QString &text) {
  if (text.size() != 10 && text.size() != 19)
    return std::nullopt;
  if (text.at(4) != u'-' || text.at(7) != u'-')
    return std::nullopt;
  const int y = digitsAt(text, 0, 4), mo = digitsAt(text, 5, 2), d = digitsAt(text, 8, 2);
  if (y < 0 || mo < 0 || d < 0)
    return std::nullopt;
  int h = 0, n = 0, s = 0;
  if (text.size() == 19) {
    if (text.at(10) != u' ' || text.at(13) != u':' || text.at(16) != u':')
      return std::nullopt;
    h = digitsAt(text, 11, 2), n = digitsAt(text, 14, 2), s = digitsAt(text, 17, 2);
    if (h < 0 || n < 0 || s < 0)
      return std::nullopt;
  }
  const QDate date(y, mo, d);
  if (!date.isValid() || y < kMinYear || y > kMaxYear || h > 23 || n > 59 || s > 59)
    return std::optional<QDateTime>();
  return std::optional<QDateTime>(wallClock(date, QTime(h, n, s)));
}

} // namespace

std::optional<QDateTime> parse(const QString &text) {
  if (const auto quick = written(text))
    return *quick;
  if (const auto d = yearLastOrCompact(text))
    return wallClock(*d, QTime(0, 0));
  static const QRegularExpression dateRe(
      QStringLiteral("^\\s*(?:(\\d{4})\\s*([-/"
                     ".])\\s*(\\d{1,2})\\s*\\2\\s*(\\d{1,2})|(\\d{4})\\s*年\\s*(\\d{1,2})\\s*月\\s*(\\d{1,2})"
                     "\\s*日?)(.*)$"));
  const QRegularExpressionMatch m = dateRe.match(text);
  if (!m.hasMatch()) {
    // A time of day alone.
    const std::optional<QTime> t = parseTime(text);
    if (!t)
      return std::nullopt;
    return wallClock(zeroDate(), *t);
  }
  const bool dashed = !m.captured(1).isEmpty();
  const QDate d(m.captured(dashed ? 1 : 5).toInt(), m.captured(dashed ? 3 : 6).toInt(),
                m.captured(dashed ? 4 : 7).toInt());
  if (!d.isValid() || d.year() < kMinYear || d.year() > kMaxYear)
    return std::nullopt;
  QString rest = m.captured(8);
  if (rest.trimmed().isEmpty())
    return wallClock(d, QTime(0, 0));
  // The time must be set off from the date by a blank or an ISO "T".
  if (!rest.at(0).isSpace() && rest.at(0) != QLatin1Char('T'))
    return std::nullopt;
  rest.remove(0, 1);
  const std::optional<QTime> t = parseTime(rest);
  if (!t)
    return std::nullopt;
  return wallClock(d, *t);
}

namespace {

// Writes value in width digits at out; false for a value that does not fit.
bool putDigits(char16_t *out, int value, int width) {
  for (int i = width - 1; i >= 0; --i, value /= 10)
    out[i] = char16_t(u'0' + value % 10);
  return value == 0;
}

} // namespace

QString writeDate(const QDate &d) {
  // Written out in place: every record of a run writes its dates.
  char16_t text[10] = {0, 0, 0, 0, u'-', 0, 0, u'-', 0, 0};
  if (d.year() >= 0 && d.month() >= 0 && d.day() >= 0 && putDigits(text, d.year(), 4) &&
      putDigits(text + 5, d.month(), 2) && putDigits(text + 8, d.day(), 2))
    return QString(reinterpret_cast<const QChar *>(text), 10);
  return pad(d.year(), 4) + QLatin1Char('-') + pad(d.month(), 2) + QLatin1Char('-') + pad(d.day(), 2);
}

QString writeDateTime(const QDateTime &dt) {
  const QTime t = dt.time();
  char16_t time[9] = {u' ', 0, 0, u':', 0, 0, u':', 0, 0};
  if (t.hour() >= 0 && t.minute() >= 0 && t.second() >= 0 && putDigits(time + 1, t.hour(), 2) &&
      putDigits(time + 4, t.minute(), 2) && putDigits(time + 7, t.second(), 2))
    return writeDate(dt.date()).append(reinterpret_cast<const QChar *>(time), 9);
  return writeDate(dt.date()) + QLatin1Char(' ') + pad(t.hour(), 2) + QLatin1Char(':') + pad(t.minute(), 2) +
         QLatin1Char(':') + pad(t.second(), 2);
}

std::optional<QString> keptText(const QString &value, int dateStyle, const QString &formatStr) {
  const auto when = parse(value);
  if (!when)
    return std::nullopt;
  bool withTime = dateStyle == 5;
  if (dateStyle == 20) {
    static const QRegularExpression timeCodes(QStringLiteral("[hHnNsS]"));
    withTime = formatStr.contains(timeCodes);
  }
  return withTime ? writeDateTime(*when) : writeDate(when->date());
}

int daysInMonth(int year, int month) {
  if (month < 1 || month > 12)
    return 0;
  return QDate(year == 0 ? 2000 : year, month, 1).daysInMonth();
}

std::optional<QDateTime> stepPart(const QDateTime &v, const QString &code, int delta) {
  const QDate date = v.date();
  const QTime time = v.time();
  int y = date.year(), mo = date.month(), d = date.day();
  int h = time.hour(), n = time.minute(), s = time.second();
  if (code == QStringLiteral("yyyy")) {
    y += delta;
    if (y < kMinYear || y > kMaxYear)
      return std::nullopt;
    d = qMin(d, daysInMonth(y, mo));
  } else if (code == QStringLiteral("m")) {
    mo = wrap(mo - 1 + delta, 12) + 1;
    d = qMin(d, daysInMonth(y, mo));
  } else if (code == QStringLiteral("d")) {
    d = wrap(d - 1 + delta, daysInMonth(y, mo)) + 1;
  } else if (code == QStringLiteral("h")) {
    h = wrap(h + delta, 24);
  } else if (code == QStringLiteral("n")) {
    n = wrap(n + delta, 60);
  } else if (code == QStringLiteral("s")) {
    s = wrap(s + delta, 60);
  } else {
    return std::nullopt;
  }
  return wallClock(QDate(y, mo, d), QTime(h, n, s));
}

std::optional<QDateTime> addDays(const QDateTime &v, int days) {
  const QDateTime r = v.addDays(days);
  return inRange(r) ? std::optional<QDateTime>(r) : std::nullopt;
}

std::optional<QDateTime> addSeconds(const QDateTime &v, int seconds) {
  const QDateTime r = v.addSecs(seconds);
  return inRange(r) ? std::optional<QDateTime>(r) : std::nullopt;
}

namespace {

struct Token {
  QChar code; // y m d h n s, 'a' for an AM/PM marker, '\0' for literal text
  int length = 0;
  QString text; // the literal, or the marker as written
};

QList<Token> tokenize(const QString &pattern) {
  QList<Token> tokens;
  auto literal = [&tokens](const QString &t) {
    if (!tokens.isEmpty() && tokens.last().code.isNull())
      tokens.last().text += t;
    else
      tokens.append({QChar(), 0, t});
  };
  for (int i = 0; i < pattern.size();) {
    const QChar c = pattern.at(i);
    const QChar lc = c.toLower();
    if (c == QLatin1Char('"')) {
      const int end = pattern.indexOf(QLatin1Char('"'), i + 1);
      literal(pattern.mid(i + 1, end < 0 ? -1 : end - i - 1));
      i = end < 0 ? pattern.size() : end + 1;
    } else if (c == QLatin1Char('\\')) {
      if (i + 1 < pattern.size())
        literal(pattern.mid(i + 1, 1));
      i += 2;
    } else if (pattern.mid(i, 5).compare(QStringLiteral("AM/PM"), Qt::CaseInsensitive) == 0) {
      tokens.append({QLatin1Char('a'), 5, pattern.mid(i, 5)});
      i += 5;
    } else if (pattern.mid(i, 3).compare(QStringLiteral("A/P"), Qt::CaseInsensitive) == 0) {
      tokens.append({QLatin1Char('a'), 3, pattern.mid(i, 3)});
      i += 3;
    } else if (QStringLiteral("ymdhns").contains(lc)) {
      int j = i;
      while (j < pattern.size() && pattern.at(j).toLower() == lc)
        ++j;
      tokens.append({lc, j - i, QString()});
      i = j;
    } else {
      literal(QString(c));
      ++i;
    }
  }
  return tokens;
}

struct ParsedPattern {
  QString pattern;
  QList<Token> tokens;
  bool twelveHour = false;
};

ParsedPattern parsePattern(const QString &pattern) {
  ParsedPattern parsed{pattern, tokenize(pattern), false};
  QList<Token> &tokens = parsed.tokens;
  for (const Token &t : tokens)
    parsed.twelveHour = parsed.twelveHour || t.code == QLatin1Char('a');
  // "m" right after an hour code or right before a seconds code means minutes.
  for (int i = 0; i < tokens.size(); ++i) {
    if (tokens[i].code != QLatin1Char('m') || tokens[i].length > 2)
      continue;
    QChar prev, next;
    for (int j = i - 1; j >= 0 && prev.isNull(); --j)
      prev = tokens[j].code;
    for (int j = i + 1; j < tokens.size() && next.isNull(); ++j)
      next = tokens[j].code;
    if (prev == QLatin1Char('h') || next == QLatin1Char('s'))
      tokens[i].code = QLatin1Char('n');
  }
  return parsed;
}

// A run formats every record's date with the same pattern: the pattern last
// read is kept, keyed by its text, so it is read once a run.
const ParsedPattern &parsedPattern(const QString &pattern) {
  thread_local std::optional<ParsedPattern> last;
  if (!last || last->pattern != pattern)
    last = parsePattern(pattern);
  return *last;
}

} // namespace

QString format(const QDateTime &dt, const QString &pattern) {
  const ParsedPattern &parsed = parsedPattern(pattern);
  const QList<Token> &tokens = parsed.tokens;
  const bool twelveHour = parsed.twelveHour;
  const QLocale c = QLocale::c();
  const QDate d = dt.date();
  const QTime t = dt.time();
  // The date's parts worked out once, not once for each part asked.
  int year = 0, month = 0, day = 0;
  d.getDate(&year, &month, &day);
  QString out;
  out.reserve(pattern.size() + 16);
  for (const Token &tok : tokens) {
    const int len = tok.length;
    switch (tok.code.unicode()) {
    case 0:
      out += tok.text;
      break;
    case 'y':
      if (len <= 2)
        appendPadded(out, year % 100, 2);
      else
        appendPadded(out, year, 4);
      break;
    case 'm':
      if (len <= 2)
        appendPadded(out, month, len);
      else
        out += c.monthName(month, len == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
      break;
    case 'd':
      if (len <= 2)
        appendPadded(out, day, len);
      else
        out += c.dayName(d.dayOfWeek(), len == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
      break;
    case 'h': {
      int h = t.hour();
      if (twelveHour)
        h = h % 12 == 0 ? 12 : h % 12;
      appendPadded(out, h, len == 1 ? 1 : 2);
      break;
    }
    case 'n':
      appendPadded(out, t.minute(), len == 1 ? 1 : 2);
      break;
    case 's':
      appendPadded(out, t.second(), len == 1 ? 1 : 2);
      break;
    case 'a': {
      // The marker keeps the case it was written in: "AM/PM" gives "PM", "am/pm" gives "pm".
      const bool pm = t.hour() >= 12;
      const QStringList options = tok.text.split(QLatin1Char('/'));
      out += options.value(pm ? 1 : 0);
      break;
    }
    }
  }
  return out;
}

QString formatValue(const QString &value, const QString &pattern) {
  if (value.isEmpty())
    return QString();
  const std::optional<QDateTime> dt = parse(value);
  return dt ? format(*dt, pattern) : value;
}

} // namespace tq::datevalue
