/*
 * Maps a check mark's stored value to the glyph it draws and to the value the next click gives.
 * Positions are counted in graphemes, so they follow visible characters rather than UTF-16 units.
 * The functions keep no state, and text that is no number draws nothing instead of raising an
 * error.
 */
#include "elements/amount_date/check_glyph.h"

#include "elements/amount_date/money_decimal.h"

#include "platform/ui/graphemes.h"

namespace tq {

QStringList checkGlyphs(const QString &glyphs) {
  return graphemesOf(glyphs);
}

QString checkGlyphText(const QString &glyphs, const QString &value) {
  if (value.isEmpty())
    return QStringLiteral(" ");
  const auto number = MoneyDecimal::parse(value);
  if (!number || number->negative)
    return QString();
  // Whole glyph positions only; a fraction rounds like any whole-number use
  // of a value (halves to even).
  const QString plain = number->toPlain();
  const qsizetype point = plain.indexOf(u'.');
  bool ok = false;
  qlonglong index = plain.left(point).toLongLong(&ok);
  if (!ok)
    return QString();
  const QString fraction = point < 0 ? QString() : plain.mid(point + 1);
  // Text order is enough here, since digits after the point compare from the left: "51" is above
  // "5" and "49" below it. "0.5" stays at 0, "1.5" goes to 2.
  if (fraction > QStringLiteral("5") || (fraction == QStringLiteral("5") && index % 2 == 1))
    ++index;
  const QStringList shown = checkGlyphs(glyphs);
  if (index >= shown.size())
    return QString();
  const QString glyph = shown.at(index);
  return glyph == QStringLiteral("空") ? QStringLiteral(" ") : glyph;
}

bool checkValueShowable(const QString &value) {
  if (value.isEmpty())
    return true;
  const auto number = MoneyDecimal::parse(value);
  return number && !number->negative;
}

QString checkNextValue(const QString &glyphs, const QString &value) {
  if (value.isEmpty() || value == QStringLiteral("0"))
    return QStringLiteral("1");
  if (value == QStringLiteral("1"))
    return checkGlyphs(glyphs).size() == 2 ? QStringLiteral("0") : QStringLiteral("2");
  if (value == QStringLiteral("2"))
    return QStringLiteral("0");
  return value;
}

} // namespace tq
