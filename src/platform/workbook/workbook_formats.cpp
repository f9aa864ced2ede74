/*
 * Reads a number format's text to decide how a cell's serial is shown. The two functions scan the
 * format separately and share no state, but the sheet rebuild asks them in order: elapsedText
 * first, which turns a duration into finished text, and dateKind only for a number that got none.
 * A format with a bracketed h, m or s therefore normally ends as text, the other date and time
 * formats as a typed date cell.
 */
#include "platform/workbook/workbook_stream.h"

#include <cmath>
#include <vector>

namespace tq::workbook {

// Collects flags over the section and decides at the end, since an m can't be judged until the
// rest is seen: "yyyy-mm" gives Date, "mm:ss" Time, "yyyy-mm-dd hh:mm" DateTime and "0.00"
// nullopt, which leaves a plain number.
std::optional<WorkbookStream::DateKind> WorkbookStream::dateKind(const QString &format) {
  // Only the first section (positive numbers) counts; quoted text, escaped
  // characters and bracketed colours, conditions and locales show nothing,
  // but [h], [m] and [s] are elapsed times.
  bool date = false, time = false, minutes = false;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar ch = format[i];
    if (quoted) {
      quoted = ch != QLatin1Char('"');
      continue;
    }
    if (ch == QLatin1Char('"')) {
      quoted = true;
    } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
      // Skips the character these three take as their argument, so the d in "\d" is not read as a
      // day.
      ++i;
    } else if (ch == QLatin1Char(';')) {
      break;
    } else if (ch == QLatin1Char('[')) {
      const qsizetype end = format.indexOf(QLatin1Char(']'), i);
      const QString inside = format.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
      // One letter repeated, as in [hh], is elapsed time; [red] mixes letters and fails.
      if (!inside.isEmpty() && (inside.count(inside[0]) == inside.size()) &&
          (inside[0] == QLatin1Char('h') || inside[0] == QLatin1Char('m') || inside[0] == QLatin1Char('s')))
        time = true;
      if (end < 0)
        break;
      i = end;
    } else {
      switch (ch.toLower().unicode()) {
      case 'y':
      case 'd':
        date = true;
        break;
      case 'h':
      case 's':
        time = true;
        break;
      case 'm':
        minutes = true;
        break;
      default:
        break;
      }
    }
  }
  // m alone is a month; next to hours or seconds it is minutes.
  if (minutes && !time)
    date = true;
  if (date && time)
    return DateKind::DateTime;
  if (date)
    return DateKind::Date;
  if (time)
    return DateKind::Time;
  return std::nullopt;
}

// The value counts days. 1.5 under "[h]:mm:ss" is 129600 seconds and gives "36:00:00". Without a
// bracketed unit the result is nullopt, and the caller treats the cell as a number.
std::optional<QString> WorkbookStream::elapsedText(double value, const QString &format) {
  // The first section's parts: h, m and s (bracketed: the whole count,
  // however many days it makes), seconds' decimals, and literal text.
  struct Part {
    char unit = 0; // 0: literal text
    int width = 1;
    bool whole = false;
    int decimals = 0;
    QString text;
  };
  std::vector<Part> parts;
  // The first bracketed unit met, whatever its size; 0 means the format shows no elapsed time.
  char largest = 0;
  int decimals = 0;
  const auto literal = [&parts](const QString &text) {
    if (parts.empty() || parts.back().unit != 0)
      parts.push_back({});
    parts.back().text += text;
  };
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar ch = format[i];
    const char lower = char(ch.toLower().unicode() < 128 ? ch.toLower().unicode() : 0);
    if (ch == QLatin1Char('"')) {
      const qsizetype end = format.indexOf(QLatin1Char('"'), i + 1);
      literal(format.mid(i + 1, end < 0 ? -1 : end - i - 1));
      if (end < 0)
        break;
      i = end;
    } else if (ch == QLatin1Char('\\')) {
      if (i + 1 < format.size())
        literal(format.mid(++i, 1));
    } else if (ch == QLatin1Char('_')) {
      ++i;
      literal(QStringLiteral(" "));
    } else if (ch == QLatin1Char('*')) {
      ++i;
    } else if (ch == QLatin1Char(';')) {
      break;
    } else if (ch == QLatin1Char('[')) {
      const qsizetype end = format.indexOf(QLatin1Char(']'), i);
      if (end < 0)
        break;
      const QString inside = format.mid(i + 1, end - i - 1).toLower();
      i = end;
      if (inside.isEmpty() || inside.count(inside[0]) != inside.size())
        continue; // a colour, a condition or a locale
      const char unit = char(inside[0].unicode());
      if (unit != 'h' && unit != 'm' && unit != 's')
        continue;
      parts.push_back({unit, int(inside.size()), true, 0, {}});
      if (!largest)
        largest = unit;
    } else if (lower == 'h' || lower == 'm' || lower == 's') {
      int width = 1;
      while (i + 1 < format.size() && format[i + 1].toLower() == QLatin1Char(lower))
        ++i, ++width;
      Part part{lower, width, false, 0, {}};
      // Decimals belong to the seconds only when ".0" follows directly; zeros after the third
      // become literal text.
      if (lower == 's' && i + 2 < format.size() && format[i + 1] == QLatin1Char('.') &&
          format[i + 2] == QLatin1Char('0')) {
        ++i;
        while (i + 1 < format.size() && format[i + 1] == QLatin1Char('0') && part.decimals < 3)
          ++i, ++part.decimals;
        decimals = std::max(decimals, part.decimals);
      }
      parts.push_back(part);
    } else {
      literal(QString(ch));
    }
  }
  if (!largest || !std::isfinite(value))
    return std::nullopt;
  // Rounded to the seconds' last decimal shown; the larger units are whole.
  qint64 scale = 1;
  for (int k = 0; k < decimals; ++k)
    scale *= 10;
  // The bound below stays under 2^53, where a double still holds whole numbers exactly, and keeps
  // llround within qint64.
  const double units = std::fabs(value) * 86400.0 * double(scale);
  if (units > 9e15)
    return std::nullopt;
  // Rounding once, before splitting, lets carries through: 59.96 s at one decimal is 600 tenths,
  // so a minute and 0.0, never 60.0 seconds.
  const qint64 total = std::llround(units);
  const qint64 seconds = total / scale, fraction = total % scale;
  // A negative value that rounds to zero loses its sign.
  QString out = value < 0 && total > 0 ? QStringLiteral("-") : QString();
  for (const Part &p : parts) {
    qint64 n = 0;
    switch (p.unit) {
    case 0:
      out += p.text;
      continue;
    case 'h':
      // An hour without brackets wraps at 24 unless hours are the leading elapsed unit.
      n = p.whole || largest == 'h' ? seconds / 3600 : seconds / 3600 % 24;
      break;
    case 'm':
      n = p.whole || largest == 'm' ? seconds / 60 : seconds / 60 % 60;
      break;
    default:
      n = p.whole || largest == 's' ? seconds : seconds % 60;
      break;
    }
    out += QString::number(n).rightJustified(p.whole ? p.width : std::min(p.width, 2), QLatin1Char('0'));
    if (p.decimals > 0)
      out += QLatin1Char('.') +
             QString::number(fraction).rightJustified(decimals, QLatin1Char('0')).left(p.decimals);
  }
  return out;
}

} // namespace tq::workbook
