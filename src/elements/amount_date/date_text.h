#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tq::datetext {

// The custom-format style: the whole value laid out by FormatStr.
constexpr int kCustomStyle = 20;

// Numerals of one date part by DateStyle. Styles 0 and 1 write Chinese
// financial capitals (style 0 by the cheque rule), 6 to 8 plain Chinese
// numerals, every other style Arabic digits. nullopt means the argument was
// refused (no number, a negative one, or a year without four digits in a
// Chinese style); the caller leaves its argument alone then.
std::optional<QString> numToYear(int style, const QString &y);
std::optional<QString> numToMonth(int style, const QString &m);
std::optional<QString> numToDay(int style, const QString &d);

// The codes of the parts a style shows, in cell order ("yyyy", "m", "d",
// "h", "n", "s"); empty for the custom style and unknown styles.
QStringList partCodes(int style);
// Captions of the cells: "年月日时分秒", or "月日" for the month-day styles.
QString captions(int style);
// Caption of cell k (1-based), empty past the caption string.
QString captionOf(int style, int k);
// How many cells get a right-hand separator beside their caption.
int separatorParts(int style);

// Text of one part of a date, as the field shows it.
QString partText(int style, const QString &code, const QDateTime &dt);

// The Text of a segmented style: one cell per CtlSplit entry; the part texts
// each followed by the cell's caption (ShowLabel) or joined by ",". Empty when
// the value is no date. Cells beyond the style's parts add nothing.
QString segmentedText(int style, int cells, bool showLabel, const std::optional<QDateTime> &dt);

// CtlSplit and PrtChrSpace: numbers separated by ","; an entry that is no
// number counts as 0. An empty text has no entries.
QList<int> splitWidths(const QString &ctlSplit);

} // namespace tq::datetext
