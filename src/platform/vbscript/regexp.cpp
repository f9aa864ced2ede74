#include "platform/vbscript/regexp.h"

#include "platform/vbscript/script_error.h"

namespace tq::vbscript {

namespace {

// The limits an attempt runs under in turn; the last is the whole allowance
// of an attempt: plenty for any real pattern, small enough that "(a+)+b"
// over a long text gives up quickly. Each is four times the one before, so
// that the limits an attempt used up stand for at least a quarter of the
// work it did, however close to the next limit it ended.
constexpr int kLimits[] = {1'000, 4'000, 16'000, 64'000, 256'000, 1'024'000, RegExp::kMatchLimit};
static_assert(std::size(kLimits) == RegExp::kWiderLimits + 1);

QRegularExpression limited(const QString &body, QRegularExpression::PatternOptions opts, int limit) {
  return QRegularExpression(QStringLiteral("(*LIMIT_MATCH=%1)").arg(limit) + body, opts);
}

// Past an empty match at i: the next character, both halves of a
// surrogate pair (a match may not start between them).
qsizetype nextCharacter(const QString &text, qsizetype i) {
  if (i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate())
    return i + 2;
  return i + 1;
}


} // namespace

RegExp::RegExp(const QString &pattern, bool ignoreCase, bool global, bool multiline)
    : pattern_(pattern), ignoreCase_(ignoreCase), global_(global), multiline_(multiline) {
  rebuild();
}

void RegExp::setPattern(const QString &pattern) {
  pattern_ = pattern;
  rebuild();
}

void RegExp::setIgnoreCase(bool on) {
  ignoreCase_ = on;
  rebuild();
}

void RegExp::setMultiline(bool on) {
  multiline_ = on;
  rebuild();
}

QString RegExp::translate(const QString &p, bool multiline, bool *ok) {
  QString out;
  out.reserve(p.size() + 16);
  bool good = true;
  bool inClass = false;
  const qsizetype n = p.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = p[i];
    if (c == u'\\') {
      if (i + 1 >= n) {
        good = false; // a trailing backslash escapes nothing
        break;
      }
      const QChar e = p[i + 1];
      if (e == u'u' && i + 5 < n) {
        bool hexOk = false;
        const int code = p.mid(i + 2, 4).toInt(&hexOk, 16);
        if (hexOk) {
          out += QStringLiteral("\\x{%1}").arg(code, 0, 16);
          i += 5;
          continue;
        }
      }
      out += c;
      out += e;
      ++i;
      continue;
    }
    if (inClass) {
      if (c == u']')
        inClass = false;
      out += c;
      continue;
    }
    if (c == u'[') {
      // ECMAScript reads "[]" as a class that matches nothing and "[^]" as
      // one that matches everything; PCRE would take the "]" literally.
      if (p.mid(i, 2) == QLatin1String("[]")) {
        out += QLatin1String("(?!)");
        ++i;
        continue;
      }
      if (p.mid(i, 3) == QLatin1String("[^]")) {
        out += QLatin1String("[\\s\\S]");
        i += 2;
        continue;
      }
      inClass = true;
      out += c;
      if (i + 1 < n && p[i + 1] == u'^') {
        out += u'^';
        ++i;
      }
      continue;
    }
    if (c == u'(' && i + 1 < n && p[i + 1] == u'*') {
      good = false; // PCRE verbs are no VBScript syntax
      break;
    }
    if (c == u'^') {
      out += multiline ? QLatin1String("(?<![^\\n\\r])") : QLatin1String("^");
      continue;
    }
    if (c == u'$') {
      // VBScript's "$" is the very end (or a line end), never "before a
      // final line feed" as in PCRE.
      out += multiline ? QLatin1String("(?![^\\n\\r])") : QLatin1String("(?![\\s\\S])");
      continue;
    }
    out += c;
  }
  if (inClass)
    good = false;
  if (ok)
    *ok = good;
  return out;
}

void RegExp::rebuild() {
  bool ok = true;
  const QString body = translate(pattern_, multiline_, &ok);
  translated_ = ok;
  QRegularExpression::PatternOptions opts = QRegularExpression::NoPatternOption;
  if (ignoreCase_)
    opts |= QRegularExpression::CaseInsensitiveOption;
  re_ = limited(body, opts, kLimits[0]);
  for (QRegularExpression &w : wider_)
    w = QRegularExpression();
}

bool RegExp::isValid() const {
  return translated_ && re_.isValid();
}

QString RegExp::errorString() const {
  if (!translated_)
    return QStringLiteral("unsupported pattern syntax");
  return re_.isValid() ? QString() : re_.errorString();
}

bool RegExp::matchAt(const QString &text, qsizetype from, QRegularExpressionMatch *m, bool textChecked) const {
  if (!isValid() || from > text.size())
    return false;
  if (workHook_)
    workHook_(0);
  const auto options =
      textChecked ? QRegularExpression::DontCheckSubjectStringMatchOption : QRegularExpression::NoMatchOption;
  *m = re_.match(text, from, QRegularExpression::NormalMatch, options);
  // A match that is not valid ran out of its limit: count what it spent
  // and try again with the next.
  for (int level = 1; !m->isValid() && level < int(std::size(kLimits)); ++level) {
    if (workHook_)
      workHook_(kLimits[level - 1]);
    QRegularExpression &wider = wider_[level - 1];
    if (wider.pattern().isEmpty())
      wider = limited(translate(pattern_, multiline_), re_.patternOptions(), kLimits[level]);
    *m = wider.match(text, from, QRegularExpression::NormalMatch, options);
  }
  if (!m->isValid() && workHook_)
    workHook_(kMatchLimit);
  return m->hasMatch();
}

bool RegExp::test(const QString &text) const {
  QRegularExpressionMatch m;
  return matchAt(text, 0, &m);
}

QList<RegExpMatch> RegExp::execute(const QString &text) const {
  QList<RegExpMatch> result;
  qsizetype from = 0;
  QRegularExpressionMatch m;
  const bool checked = text.isValidUtf16();
  while (matchAt(text, from, &m, checked)) {
    RegExpMatch r;
    r.value = m.captured(0);
    r.firstIndex = m.capturedStart(0);
    for (int g = 1; g <= re_.captureCount(); ++g) {
      r.subMatches << m.captured(g);
      r.took << (m.capturedStart(g) >= 0);
    }
    result << r;
    if (!global_)
      break;
    // An empty match must not be found again at the same place.
    from = m.capturedEnd(0) > m.capturedStart(0) ? m.capturedEnd(0) : nextCharacter(text, m.capturedEnd(0));
  }
  return result;
}

QString RegExp::replace(const QString &text, const QString &replacement) const {
  QString out;
  qsizetype copied = 0;
  qsizetype from = 0;
  const int groups = isValid() ? re_.captureCount() : 0;
  QRegularExpressionMatch m;
  const bool checked = text.isValidUtf16();
  while (matchAt(text, from, &m, checked)) {
    const qsizetype start = m.capturedStart(0);
    const qsizetype end = m.capturedEnd(0);
    out += QStringView(text).mid(copied, start - copied);
    const qsizetype rn = replacement.size();
    for (qsizetype i = 0; i < rn; ++i) {
      const QChar c = replacement[i];
      if (c != u'$' || i + 1 >= rn) {
        out += c;
        continue;
      }
      const QChar d = replacement[i + 1];
      if (d == u'$') {
        out += u'$';
        ++i;
      } else if (d == u'&') {
        out += m.captured(0);
        ++i;
      } else if (d == u'`') {
        out += QStringView(text).left(start);
        ++i;
      } else if (d == u'\'') {
        out += QStringView(text).mid(end);
        ++i;
      } else if (d.isDigit() && d.unicode() < 128) {
        int g = d.digitValue();
        qsizetype used = 1;
        if (i + 2 < rn && replacement[i + 2].isDigit() && replacement[i + 2].unicode() < 128) {
          const int two = g * 10 + replacement[i + 2].digitValue();
          if (two >= 1 && two <= groups) {
            g = two;
            used = 2;
          }
        }
        if (g >= 1 && g <= groups) {
          out += m.captured(g);
          i += used;
        } else {
          out += c;
        }
      } else {
        out += c;
      }
    }
    copied = end;
    // "$`" and "$'" copy the text around every match: over a long text
    // that grows with the square of its length.
    if (out.size() > kMaxStringLength)
      raise(kErrStringSpace);
    if (!global_)
      break;
    if (end == start) {
      const qsizetype next = nextCharacter(text, end);
      if (end < text.size())
        out += QStringView(text).mid(end, next - end);
      copied = next;
      from = next;
    } else {
      from = end;
    }
  }
  if (copied < text.size())
    out += QStringView(text).mid(copied);
  return out;
}

} // namespace tq::vbscript
