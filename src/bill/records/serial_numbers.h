#pragma once

#include <QString>

#include <optional>

namespace tq::db {
class Database;
}

namespace tq::bill {

// The serial numbers of continuous-number elements: a leading text, a run of
// digits and a trailing text (NO.000123). When a value holds several digit
// runs (2024-0001), the last run is the number and everything before it the
// leading text.
class SerialNumbers {
public:
  struct Parts {
    QString lead;
    QString run; // empty when the value holds no digit
    QString trail;
  };
  static Parts split(const QString &value);

  // The next number: the run stepped by one within its width, leading and
  // trailing text kept. A run that cannot grow within its width, or longer
  // than 28 digits, becomes asterisks of its width; a value without digits
  // comes back unchanged.
  static QString RunNo(const QString &value);
  // Whether RunNo gave up on the value (its number part is asterisks).
  static bool isExhausted(const QString &value);

  // The step of 新开票: like RunNo, but a run of zeros only is left alone,
  // and a run that cannot grow gives nullopt (the caller tells the user).
  // Runs of any length are stepped exactly.
  static std::optional<QString> NumberAdd(const QString &value);
  static QString overflowText() { return QStringLiteral("编号累加超过上限"); }

  // The stored value of a record table's column that carries the largest
  // number among the values shaped like `like` (same leading and trailing
  // text). When `like` holds no digit, the shape of the newest stored value
  // with a digit run is taken. nullopt when nothing of that shape is stored
  // (or the table cannot be read).
  static std::optional<QString> largestStored(db::Database &db, const QString &table, const QString &column,
                                              const QString &like);
  // Whether the column already holds this value.
  static bool isStored(db::Database &db, const QString &table, const QString &column, const QString &value);
};

} // namespace tq::bill
