/*
 * Treats a serial number as a leading text, its last digit run and a trailing text, then steps
 * that run or searches a table column for values of the same shape. RunNo, NumberAdd and
 * largestStored all rest on split, which decides where the number lies. Runs stay strings
 * throughout, so leading zeros survive and length is not bound by an integer type. Nothing is kept
 * between calls: a caller that needs the lookup and its own write to agree must hold a transaction
 * around both, as RecordSave::Save does.
 */
#include "bill/records/serial_numbers.h"

#include "data/names.h"
#include "platform/db/database.h"
#include "platform/db/like_pattern.h"
#include "platform/db/sql_name.h"

namespace tq::bill {

namespace {

// Consulted by RunNo alone: a longer run turns into asterisks there even when a step would fit its
// width.
constexpr int kLongestRun = 28;

// ASCII digits only, because stepped counts up by character code and carries at '9'; digits of
// other scripts would break that.
bool isDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The run plus one in decimal, as long as the run; nullopt on a carry out.
std::optional<QString> stepped(const QString &run) {
  QString out = run;
  // Works from the right: 0199 turns both nines to zeros and raises the 1, giving 0200. With 999
  // every digit carries and the loop runs out.
  for (qsizetype i = out.size() - 1; i >= 0; --i) {
    if (out[i] == QLatin1Char('9')) {
      out[i] = QLatin1Char('0');
      continue;
    }
    out[i] = QChar(out[i].unicode() + 1);
    return out;
  }
  return std::nullopt;
}

// Compares two digit runs by the numbers they spell.
int compareRuns(const QString &a, const QString &b) {
  auto strip = [](const QString &s) {
    qsizetype i = 0;
    // Stops before the last digit, so 000 becomes 0 and not an empty string.
    while (i < s.size() - 1 && s[i] == QLatin1Char('0'))
      ++i;
    return s.mid(i);
  };
  const QString x = strip(a), y = strip(b);
  // Without leading zeros the longer run is the larger number: 0100 against 99 is three digits
  // against two. Equal lengths compare correctly as text.
  if (x.size() != y.size())
    return x.size() < y.size() ? -1 : 1;
  return x.compare(y);
}

} // namespace

SerialNumbers::Parts SerialNumbers::split(const QString &value) {
  qsizetype end = value.size();
  // Scans from the end: A12-007B gives the trail B, the run 007 and the lead A12-.
  while (end > 0 && !isDigit(value[end - 1]))
    --end;
  if (end == 0)
    return {value, QString(), QString()};
  qsizetype start = end;
  while (start > 0 && isDigit(value[start - 1]))
    --start;
  return {value.left(start), value.mid(start, end - start), value.mid(end)};
}

QString SerialNumbers::RunNo(const QString &value) {
  const Parts p = split(value);
  if (p.run.isEmpty())
    return value;
  const QString stars(p.run.size(), QLatin1Char('*'));
  if (p.run.size() > kLongestRun)
    return p.lead + stars + p.trail;
  // NO.099 becomes NO.100, while NO.999 becomes NO.***.
  return p.lead + stepped(p.run).value_or(stars) + p.trail;
}

bool SerialNumbers::isExhausted(const QString &value) {
  // A serial number that ran out keeps no digit in the place of its run.
  return value.contains(QLatin1Char('*'));
}

std::optional<QString> SerialNumbers::NumberAdd(const QString &value) {
  const Parts p = split(value);
  if (p.run.isEmpty() || p.run.count(QLatin1Char('0')) == p.run.size())
    return value;
  const auto next = stepped(p.run);
  if (!next)
    return std::nullopt;
  return p.lead + *next + p.trail;
}

std::optional<QString> SerialNumbers::largestStored(db::Database &db, const QString &table,
                                                    const QString &column, const QString &like) {
  // Table and column names cannot be bound as parameters, so they are checked and quoted before
  // they enter the SQL text.
  if (!db::isValidName(table) || !db::isValidName(column))
    return std::nullopt;
  const QString t = db::quoteName(table), c = db::quoteName(column);
  Parts shape = split(like);
  if (shape.run.isEmpty()) {
    // No number to go by: follow the newest bill that carries one.
    const auto rows = db.select(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY %3 DESC")
                                    .arg(c, t, db::quoteName(data::col::ID)));
    if (!rows)
      return std::nullopt;
    bool found = false;
    // Rows come with the highest ID first, so the first value holding a digit sets the shape for
    // the search below.
    for (const QVariantList &r : rows->values) {
      shape = split(r.at(0).toString());
      if (!shape.run.isEmpty()) {
        found = true;
        break;
      }
    }
    if (!found)
      return std::nullopt;
  }
  // LIKE narrows the rows; the exact shape is checked here, since LIKE
  // ignores case and lets digits into the wildcard.
  const QString pattern = db::likeEscaped(shape.lead) + QLatin1Char('%') + db::likeEscaped(shape.trail);
  const auto rows = db.select(
      QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 LIKE ? ESCAPE '\\'").arg(c, t), {pattern});
  if (!rows)
    return std::nullopt;
  std::optional<QString> best;
  QString bestRun;
  for (const QVariantList &r : rows->values) {
    const QString v = r.at(0).toString();
    const Parts p = split(v);
    if (p.run.isEmpty() || p.lead != shape.lead || p.trail != shape.trail)
      continue;
    // The first match is taken as it is. Between equal numbers the wider run wins, whatever the
    // row order: 0012 replaces 12, so a later step keeps the greater width.
    const int cmp = best ? compareRuns(p.run, bestRun) : 1;
    if (cmp > 0 || (cmp == 0 && p.run.size() > bestRun.size())) {
      best = v;
      bestRun = p.run;
    }
  }
  return best;
}

bool SerialNumbers::isStored(db::Database &db, const QString &table, const QString &column,
                             const QString &value) {
  if (!db::isValidName(table) || !db::isValidName(column))
    return false;
  return db
      .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                  .arg(db::quoteName(table), db::quoteName(column)),
              {value})
      .isValid();
}

} // namespace tq::bill
