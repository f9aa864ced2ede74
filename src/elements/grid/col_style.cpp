/*
 * Parses the column style string into a list of entries, answers look-ups from that list and joins
 * it back into text. Each entry holds its raw text beside the parsed fields: look-ups compare the
 * fields, while text() writes only the raw part, so damaged entries survive a round trip. Look-ups
 * go through indexOf, and value() and intValue() fall back on the defaults table when it finds
 * nothing. Changes build their entries with make(), which keeps raw text and fields in step.
 */
#include "elements/grid/col_style.h"

#include <cmath>
#include <limits>

namespace tq::grid {

int typeNumber(const QString &type) {
  if (type == kTypeEditBox)
    return 1;
  if (type == kTypeDropDown)
    return 2;
  if (type == kTypeAmount)
    return 3;
  return 0;
}

QString typeName(int number) {
  switch (number) {
  case 1:
    return kTypeEditBox;
  case 2:
    return kTypeDropDown;
  case 3:
    return kTypeAmount;
  default:
    return {};
  }
}

// Each code begins with its type number, the same rule settingCode follows, so a setting of one
// type is not mistaken for another's.
QList<ColSetting> typeDefaults(const QString &type) {
  switch (typeNumber(type)) {
  case 1:
    return {{"11", ""}, {"12", "0"}, {"13", "2"}, {"14", "0"}, {"15", "0"}, {"16", "#,##0.00"}};
  case 2:
    return {{"21", ""}, {"22", "0"}, {"23", "2"},   {"24", "0"},   {"25", "0"},  {"26", "0"},
            {"27", ""}, {"28", "0"}, {"29", kNone}, {"2A", kNone}, {"2B", kNone}};
  case 3:
    return {{"31", ""}, {"32", QStringLiteral("￥")}, {"33", "2"}, {"34", "11"}};
  default:
    return {};
  }
}

namespace {

// The default of a setting code whatever the column's type: the codes of
// the three types do not overlap.
QString defaultOf(const QString &code) {
  // Code "34" is found under type 3 and gives "11". Codes "1" and "2", width and type, stand in no
  // defaults list and give "".
  for (int t = 1; t <= 3; ++t)
    for (const ColSetting &s : typeDefaults(typeName(t)))
      if (s.code == code)
        return s.value;
  return {};
}

std::optional<double> toNumber(const QString &text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v))
    return std::nullopt;
  return v;
}

} // namespace

ColStyle::ColStyle(const QString &text) {
  // Splitting an empty string would yield one empty entry, and isEmpty() would then be false for a
  // grid without settings.
  if (text.isEmpty())
    return;
  for (const QString &raw : text.split(QLatin1Char('|')))
    entries_.append(parse(raw));
}

ColStyle::Entry ColStyle::parse(const QString &raw) {
  Entry e;
  e.raw = raw;
  const int semi = raw.indexOf(QLatin1Char(';'));
  const int colon = raw.indexOf(QLatin1Char(':'));
  // Only the first ";" and the first ":" count, so a value may contain either sign: "3;16:a:b" has
  // the value "a:b". A ":" ahead of the ";" leaves the entry invalid.
  if (semi < 0 || colon < 0 || colon < semi)
    return e;
  e.col = raw.left(semi);
  e.code = raw.mid(semi + 1, colon - semi - 1);
  e.value = raw.mid(colon + 1);
  e.valid = true;
  return e;
}

ColStyle::Entry ColStyle::make(int col, const QString &code, const QString &value) {
  // Going through parse() fills the raw text and the fields from one string, so they cannot
  // disagree.
  return parse(QString::number(col) + QLatin1Char(';') + code + QLatin1Char(':') + value);
}

QString ColStyle::text() const {
  QStringList parts;
  parts.reserve(entries_.size());
  for (const Entry &e : entries_)
    parts.append(e.raw);
  return parts.join(QLatin1Char('|'));
}

int ColStyle::indexOf(int col, const QString &code) const {
  const QString c = QString::number(col);
  // The first match wins when an entry is repeated. Columns are compared as text, so "01;2:" is
  // not an entry of column 1.
  for (int i = 0; i < entries_.size(); ++i)
    if (entries_[i].valid && entries_[i].col == c && entries_[i].code == code)
      return i;
  return -1;
}

std::optional<QString> ColStyle::find(int col, const QString &code) const {
  const int i = indexOf(col, code);
  if (i < 0)
    return std::nullopt;
  return entries_[i].value;
}

QString ColStyle::value(int col, const QString &code) const {
  if (auto v = find(col, code))
    return *v;
  return defaultOf(code);
}

int ColStyle::intValue(int col, const QString &code) const {
  auto v = toNumber(value(col, code));
  // This second try is for an entry that exists but holds no number, since value() supplies the
  // default only for a missing one.
  if (!v)
    v = toNumber(defaultOf(code));
  // The limit keeps the cast below within int. A setting whose default is no number either, such
  // as "16", also ends as 0.
  if (!v || std::abs(*v) > 1e9)
    return 0;
  return static_cast<int>(std::nearbyint(*v));
}

double ColStyle::width(int col) const {
  const auto v = find(col, QStringLiteral("1"));
  if (!v)
    return 0;
  const auto n = toNumber(*v);
  // Zero and negative widths read as 0, just like a missing entry.
  return n && *n > 0 ? *n : 0;
}

QString ColStyle::type(int col) const {
  return find(col, QStringLiteral("2")).value_or(QString());
}

bool ColStyle::setValue(int col, const QString &code, const QString &value) {
  const int i = indexOf(col, code);
  if (i < 0)
    return false;
  entries_[i] = make(col, code, value);
  return true;
}

void ColStyle::changeType(int col, const QString &type) {
  const QString c = QString::number(col);
  // These three positions are indexes into kept, not entries_, because dropped entries no longer
  // count. They are tried in order: the old type entry, just after the width, before the first
  // higher column, and failing all of them the end.
  int insertAt = -1;
  int afterWidth = -1;
  int firstHigher = -1;
  QList<Entry> kept;
  for (const Entry &e : entries_) {
    const bool mine = e.valid && e.col == c;
    if (mine && e.code == QLatin1String("2")) {
      insertAt = kept.size();
      continue;
    }
    if (mine && e.code != QLatin1String("1"))
      continue;
    if (mine)
      afterWidth = kept.size() + 1;
    if (firstHigher < 0 && e.valid && e.col.toInt() > col)
      firstHigher = kept.size();
    kept.append(e);
  }
  if (insertAt < 0)
    insertAt = afterWidth >= 0 ? afterWidth : (firstHigher >= 0 ? firstHigher : kept.size());
  QList<Entry> fresh{make(col, QStringLiteral("2"), type)};
  for (const ColSetting &s : typeDefaults(type))
    fresh.append(make(col, s.code, s.value));
  // Changing column 1 of "1;1:50|1;2:A|1;11:x|2;1:60" to 金额明细 keeps the two widths with insertAt
  // 1, so the type entry and its four defaults go in between them.
  for (int i = 0; i < fresh.size(); ++i)
    kept.insert(insertAt + i, fresh[i]);
  entries_ = kept;
}

void ColStyle::adjustWidth(int col, int delta) {
  // A missing width counts as 0 here, but setValue then finds no entry to replace and the string
  // stays unchanged.
  const double w = std::nearbyint(width(col) + delta);
  // A width beyond any screen (a damaged "1e300") has no whole number to
  // become; such an entry is left as it is.
  if (!(std::fabs(w) <= std::numeric_limits<int>::max()))
    return;
  setValue(col, QStringLiteral("1"), QString::number(static_cast<long long>(w)));
}

QString ColStyle::forColumns(int widthPx, int cols) {
  if (cols <= 0)
    return {};
  const int each = widthPx / cols;
  QStringList parts;
  for (int c = 1; c <= cols; ++c) {
    // The last column takes up the remainder of the division: 101 pixels in 3 columns give 33, 33
    // and 100 - 66 = 34, together one pixel less than widthPx.
    const int w = c < cols ? each : (widthPx - 1) - each * (cols - 1);
    const QString p = QString::number(c) + QLatin1Char(';');
    parts << p + QStringLiteral("1:") + QString::number(w) << p + QStringLiteral("2:") + kTypeEditBox;
    for (const ColSetting &s : typeDefaults(kTypeEditBox))
      parts << p + s.code + QLatin1Char(':') + s.value;
  }
  return parts.join(QLatin1Char('|'));
}

QString ColStyle::settingCode(const QString &type, int digit) {
  return QString::number(typeNumber(type)) + QString::number(digit);
}

} // namespace tq::grid
