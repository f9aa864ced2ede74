/*
 * Turns condition rows into one filter written in several forms: display text, runnable SQL, SQL
 * with bound values, and structured maps. BuildFilterSql goes over the rows twice, first to test
 * them and then to write, so a refusal leaves no half-built text behind. Both passes must skip the
 * same rows. The column's type code decides how a value is checked and quoted.
 */
#include "dialogs/filter_sql_builder.h"

#include <QDate>
#include <QMap>
#include <QRegularExpression>
#include <QVariantMap>

namespace tq::dialogs {

namespace {

// The comparison as written into the text, and as an SQL operator.
QString operatorText(const QString &comparison) {
  static const QMap<QString, QString> words{{QStringLiteral("不等于"), QStringLiteral(" <> ")},
                                            {QStringLiteral("大于等于"), QStringLiteral(" >= ")},
                                            {QStringLiteral("小于等于"), QStringLiteral(" <= ")},
                                            {QStringLiteral("等于"), QStringLiteral(" = ")},
                                            {QStringLiteral("大于"), QStringLiteral(" > ")},
                                            {QStringLiteral("小于"), QStringLiteral(" < ")}};
  // Symbols are not in the map and come back unchanged, without spaces: "等于" gives "[c] = 5" while
  // "=" gives "[c]=5".
  return words.value(comparison, comparison);
}

bool knownComparison(const QString &c) {
  static const QStringList all{
      QStringLiteral("="),        QStringLiteral(">"),      QStringLiteral("<"),
      QStringLiteral(">="),       QStringLiteral("<="),     QStringLiteral("<>"),
      QStringLiteral("包含"),     QStringLiteral("不等于"), QStringLiteral("大于等于"),
      QStringLiteral("小于等于"), QStringLiteral("等于"),   QStringLiteral("大于"),
      QStringLiteral("小于")};
  return all.contains(c);
}

} // namespace

QString FilterSqlBuilder::quoteWarning() {
  return QStringLiteral("比较值中含非法字符\"'\"");
}

bool FilterSqlBuilder::isNumber(const QString &text) {
  // Takes "5", "-3.5", "5." and ".5"; refuses an empty text, "1,200" and "1e3".
  static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
  return number.match(text).hasMatch();
}

QString FilterSqlBuilder::isoDate(const QString &text) {
  static const QRegularExpression date(QStringLiteral("^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})$"));
  const auto m = date.match(text);
  if (!m.hasMatch())
    return {};
  const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  // The pattern checks only the shape, QDate the calendar: "2024/2/5" becomes "2024-02-05", while
  // "2023-2-30" matches the pattern and still comes back empty.
  return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

FilterResult FilterSqlBuilder::BuildFilterSql(const QList<FilterRow> &rows,
                                              const QList<FilterColumn> &master) {
  FilterResult out;
  auto typeOf = [&](const QString &column) -> std::optional<int> {
    for (const FilterColumn &c : master)
      if (c.name == column)
        return c.type;
    return std::nullopt;
  };
  // Every counted row is tested before anything is written.
  bool written = false;
  for (const FilterRow &r : rows) {
    if (!r.counted)
      continue;
    const std::optional<int> type = typeOf(r.column);
    if (!type) {
      out.refusal = QStringLiteral("列\"%1\"不在可过滤的列中。").arg(r.column);
      return out;
    }
    if (!knownComparison(r.comparison)) {
      out.refusal = QStringLiteral("比较关系\"%1\"无效。").arg(r.comparison);
      return out;
    }
    // The value is placed between single quotes in text and runSql, where a quote of its own would
    // end the literal.
    if (r.value.contains(QLatin1Char('\''))) {
      out.refusal = quoteWarning();
      return out;
    }
    // An empty number or date value drops the row from the filter. An empty text value stays and
    // compares with ''.
    const bool typed = *type == 5 || *type == 7;
    if (typed && r.value.isEmpty())
      continue;
    // The link matters once an earlier row has been accepted. If the first row is a number column
    // without a value, the second row starts the filter and its link is ignored.
    if (written && r.link != QStringLiteral("且") && r.link != QStringLiteral("或")) {
      out.refusal = QStringLiteral("条件\"%1\"前须选择\"且\"或\"或\"。").arg(r.column);
      return out;
    }
    // "包含" compares as text with LIKE, so part of a number or date, such as "2024-0", is allowed.
    if (r.comparison != QStringLiteral("包含")) {
      if (*type == 5 && !isNumber(r.value)) {
        out.refusal = QStringLiteral("比较值\"%1\"不是数字。").arg(r.value);
        return out;
      }
      if (*type == 7 && isoDate(r.value).isEmpty()) {
        out.refusal = QStringLiteral("比较值\"%1\"不是日期。").arg(r.value);
        return out;
      }
    }
    written = true;
  }

  written = false;
  for (const FilterRow &r : rows) {
    if (!r.counted)
      continue;
    // The first pass returned on any counted row with an unknown column, so typeOf() has a value
    // here.
    const int type = *typeOf(r.column);
    if ((type == 5 || type == 7) && r.value.isEmpty())
      continue;
    const QString column = QLatin1Char('[') + r.column + QLatin1Char(']');
    QString join;
    if (written) {
      // The first pass let through only "且" and "或" for this row, so anything but "且" is "或".
      join = r.link == QStringLiteral("且") ? QStringLiteral("AND") : QStringLiteral("OR");
      const QString sep = QLatin1Char(' ') + join + QLatin1Char(' ');
      out.text += sep;
      out.runSql += sep;
      out.boundSql += sep;
    }
    const QString op = operatorText(r.comparison);
    QVariant bound;
    QString sqlOp = op.trimmed();
    if (r.comparison == QStringLiteral("包含")) {
      // For column 名称 and value 公司 the text is [名称] LIKE '%公司%'; boundSql gets [名称] LIKE ? and the
      // parameter is %公司%.
      const QString t = column + QStringLiteral(" LIKE '%") + r.value + QStringLiteral("%'");
      out.text += t;
      out.runSql += t;
      out.boundSql += column + QStringLiteral(" LIKE ?");
      bound = QLatin1Char('%') + r.value + QLatin1Char('%');
      sqlOp = QStringLiteral("LIKE");
    } else if (type == 5) {
      out.text += column + op + r.value;
      out.runSql += column + op + r.value;
      out.boundSql += column + op + QLatin1Char('?');
      bound = r.value.toDouble();
    } else if (type == 7) {
      // For [日期] >= 2024/2/5 the text keeps #2024/2/5# as typed, while runSql and the parameter
      // use 2024-02-05, whose fixed width makes text order the same as date order.
      const QString iso = isoDate(r.value);
      out.text += column + op + QLatin1Char('#') + r.value + QLatin1Char('#');
      out.runSql += column + op + QLatin1Char('\'') + iso + QLatin1Char('\'');
      out.boundSql += column + op + QLatin1Char('?');
      bound = iso;
    } else {
      const QString t = column + op + QLatin1Char('\'') + r.value + QLatin1Char('\'');
      out.text += t;
      out.runSql += t;
      out.boundSql += column + op + QLatin1Char('?');
      bound = r.value;
    }
    // One parameter per written condition, in the order of the question marks in boundSql.
    out.params << bound;
    // The first condition has nothing before it but still carries "AND", so every map has the same
    // keys.
    out.conditions << QVariantMap{{QStringLiteral("join"), written ? join : QStringLiteral("AND")},
                                  {QStringLiteral("column"), r.column},
                                  {QStringLiteral("op"), sqlOp},
                                  {QStringLiteral("value"), bound}};
    written = true;
  }
  // With no row to write, the result is still ok and its texts are empty: no condition at all.
  out.ok = true;
  return out;
}

} // namespace tq::dialogs
