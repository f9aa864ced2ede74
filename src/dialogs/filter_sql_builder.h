#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

namespace tq::dialogs {

// One condition row of the filter dialog as its four boxes show it.
struct FilterRow {
  QString link; // "且", "或"; ignored before the first written condition
  QString column;
  QString comparison;
  QString value;
  bool counted = true; // the row's value box is enabled
};

// A column the opener hands over: its name and the database type code
// (5 number, 7 date, anything else text).
struct FilterColumn {
  QString name;
  int type = 202;
};

struct FilterResult {
  bool ok = false;
  QString refusal; // the message when not ok
  // The condition text as the dialog shows and hands back (dates as #d#).
  QString text;
  // The same conditions as the window runs them: dates as quoted ISO text.
  QString runSql;
  // The same with every value bound: "[c] >= ?" and its parameters.
  QString boundSql;
  QVariantList params;
  // Structured: one map {join "AND"/"OR", column, op, value} per condition.
  QVariantList conditions;
};

// Turns the condition rows into a WHERE text (without WHERE).
class FilterSqlBuilder {
public:
  static FilterResult BuildFilterSql(const QList<FilterRow> &rows, const QList<FilterColumn> &master);
  static QString quoteWarning();
  // Strict forms: a plain decimal number; a date yyyy-MM-dd (also y-M-d and
  // with "/"). The date comes back as ISO text, empty when it is none.
  static bool isNumber(const QString &text);
  static QString isoDate(const QString &text);
};

} // namespace tq::dialogs
