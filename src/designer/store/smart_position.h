#pragma once

#include <QString>

namespace tq::data {
struct TemplateHeader;
}
namespace tq::db {
class Recordset;
}

namespace tq::designer {

// Two decimals, halves to the even digit.
double roundMm(double v);

// A date's part widths in millimetres from its pixel widths (MT5) at a
// scale; a null text when a part is no number.
QString printDateParts(const QString &mt5, double sx);

// Derives the print font and the print geometry in millimetres of the element
// named `name` from its screen geometry and the page's scale, on its row of
// `rows` (left current). False, with the print columns unchanged, when it
// cannot: no such row, a page scale of 0, a date with an empty width part,
// or a cell count of 0 or less; or when a print column refuses its value,
// which *error then names.
bool SmartPosition(db::Recordset &rows, const data::TemplateHeader &head, const QString &name,
                   QString *error = nullptr);

} // namespace tq::designer
