/*
 * Turns a value into the characters of a row of cells and back, through functions that keep no
 * state and read their settings from a SpaceCellsInput. Setting a value builds the display cells,
 * focus turns an amount into plain digits, each key yields a new cell string, and leaving reads
 * the cells back. The unit shifts in spaceEditText and spaceCommitValue must stay inverse, or an
 * amount changes when it is edited.
 */
#include "elements/amount_date/space_cells.h"

#include "elements/amount_date/money_cells.h"
#include "elements/amount_date/money_decimal.h"

namespace tq {

namespace {

const QString &capitalDigits() {
  static const QString capitals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
  return capitals;
}

// Right-aligned in n cells, or the first n characters when longer.
QString rightAligned(const QString &text, int n) {
  return text.size() >= n ? text.left(n) : blankCells(n - text.size()) + text;
}

// ASCII digits only, so a full-width digit is refused and digitValue() stays inside the ten
// capitals.
bool isDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

} // namespace

int spaceCellCount(const SpaceCellsInput &in) {
  if (in.ctlStyle == SpaceAmount)
    return moneyCellCount(in.max, in.min);
  return qMax(in.numberCount, 0);
}

SpaceValueChange spaceValueChange(const SpaceCellsInput &in, const QString &s) {
  SpaceValueChange out;
  const int n = spaceCellCount(in);
  if (in.ctlStyle != SpaceAmount) {
    out.applied = true;
    out.value = s;
    out.text = s.isEmpty() ? blankCells(n) : rightAligned(s, n);
    return out;
  }
  // The text "0" is stored as an empty value; negative stays unset, so the element keeps its
  // earlier sign flag.
  if (s.isEmpty() || s == QStringLiteral("0")) {
    out.applied = true;
    out.text = blankCells(n);
    return out;
  }
  const auto amount = MoneyDecimal::parse(s);
  if (!amount)
    return out;
  out.applied = true;
  out.value = amount->toFixed2();
  out.negative = out.value.startsWith(u'-');
  QString digits = out.value;
  digits.remove(u'-').remove(u'.');
  // The two decimals of toFixed2 end at 分, so reach counts from max down to 分 whatever min is.
  // With twelve units and max 5 it is 7: 123.45 gives 5 digits and 2 fill characters, "××12345".
  const int reach = kMoneyUnitCount - in.max;
  if (!moneyDigitsFit(digits, in.max)) {
    out.text = QString(n, u'*');
    return out;
  }
  // A leading zero that has no cell ("0.52" in 角 and 分) leaves nothing to fill.
  const qsizetype fillCount = qMax<qsizetype>(0, reach - digits.size());
  QString raw;
  if (in.seal) {
    QString fill = in.proFix;
    fill.replace(QStringLiteral("<无>"), QStringLiteral(" "));
    raw = (fill.isEmpty() ? blankCells(fillCount) : QString(fillCount, fill[0])) + digits;
  } else {
    QString prefix = in.proFix;
    prefix.remove(QStringLiteral("<无>"));
    // Unsealed, the prefix appears once before the highest digit, and is dropped when the digits
    // already take every cell of the reach.
    raw = digits.size() == reach ? digits : prefix + digits;
  }
  out.text = fitToMoneyCells(raw, in.max, in.min);
  for (QChar &c : out.text) {
    if (isDigit(c))
      c = capitalDigits()[c.digitValue()];
  }
  return out;
}

QString spaceEditText(const SpaceCellsInput &in, const QString &value, const QString &text) {
  const int n = spaceCellCount(in);
  if (in.ctlStyle == SpaceIdNumber)
    return rightAligned(value, n);
  if (in.ctlStyle != SpaceAmount)
    return text;
  const auto amount = MoneyDecimal::parse(value);
  if (!amount)
    return text;
  // With min two units below 元, 123.45 becomes 12345.
  const QString digits = amount->shifted(in.min - kMoneyUnitYuan).toPlain();
  if (digits.size() > n)
    return QString(n, u'*');
  return blankCells(n - digits.size()) + digits;
}

std::optional<QString> spaceCommitValue(const SpaceCellsInput &in, const QString &text) {
  // Blank cells mean no value; a code keeps a skipped cell as a blank.
  if (text.trimmed().isEmpty())
    return QString();
  if (in.ctlStyle != SpaceAmount)
    return text; // the blanks of the right alignment stay: Value is what the cells show
  QString cells = text;
  if (!in.proFix.isEmpty())
    cells.remove(in.proFix);
  const auto amount = MoneyDecimal::parse(cells);
  if (!amount)
    return std::nullopt;
  return amount->shifted(kMoneyUnitYuan - in.min).toFixed2();
}

QString spaceTypeChar(const SpaceCellsInput &in, const QString &text, int caret, QChar c, bool *moved) {
  *moved = false;
  const int n = spaceCellCount(in);
  // Backspace reaches this function too, after keyDown has blanked the cells; without this test a
  // custom code would store its control character.
  if (n < 1 || c.unicode() < 0x20 || c.unicode() == 0x7f)
    return text;
  const bool codeTakesAny = in.ctlStyle == SpaceCustomCode;
  const bool digitKind = in.ctlStyle >= SpaceAmount && in.ctlStyle <= SpacePostalCode;
  // An identity-card number may end in its check character X.
  const bool checkX = in.ctlStyle == SpaceIdNumber && (c == u'X' || c == u'x');
  if (!(codeTakesAny || (digitKind && isDigit(c)) || checkX))
    return text;
  const int cell = in.ctlStyle == SpaceAmount ? caret - in.max + 1 : caret;
  if (cell < 1 || cell > n || (checkX && cell != n))
    return text;
  if (checkX)
    c = u'X';
  const QString t = text.isEmpty() ? blankCells(n) : text;
  if (cell == n)
    return (t.size() >= n - 1 ? t.left(n - 1) : rightAligned(t, n - 1)) + c;
  *moved = true;
  const QString before = t.left(cell - 1);
  if (in.ctlStyle == SpaceAmount) {
    if (t.size() != n)
      return text;
    // Zeros on the right keep the digit at its unit: 5 typed in cell 5 of 7 blank cells leaves
    // four blanks and "500", committed as 5.00 when min is 分.
    QString after = t.mid(cell);
    after.replace(u' ', u'0');
    return before + c + after;
  }
  // An ID number inserts and drops its last character: 9 at cell 2 of "1234" gives "1923", where
  // the other codes overwrite to "1934".
  if (in.ctlStyle == SpaceIdNumber)
    return before + c + t.mid(cell - 1, n - cell);
  return before + c + t.mid(cell);
}

} // namespace tq
