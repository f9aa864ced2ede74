// The grid's column style and cell values strings come with templates and
// bills: any text must read, look up, change and lay out without harm.
// Input: column style, NUL, cell values, NUL, a cell value for the
// amount-detail maths.
#include "fuzz_support.h"

#include "elements/grid/amount_detail.h"
#include "elements/grid/col_style.h"
#include "elements/grid/grid_layout.h"
#include "elements/grid/grid_value.h"

using namespace tq::grid;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  tq::fuzz::initQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096)
    return 0;
  const QStringList parts = tq::fuzz::partsOf(data, size, 3);
  ColStyle style(parts[0]);
  if (!parts[0].isEmpty() && style.text() != parts[0])
    std::abort(); // entries are kept exactly as written
  for (int c = 0; c <= 6; ++c) {
    const QString type = style.type(c);
    (void)style.width(c);
    for (int d = 1; d <= 11; ++d) {
      const QString code = ColStyle::settingCode(type, d);
      (void)style.value(c, code);
      (void)style.intValue(c, code);
    }
    const int max = style.intValue(c, QStringLiteral("33"));
    const int min = style.intValue(c, QStringLiteral("34"));
    const int n = digitCount(max, min);
    for (int k = 1; k <= std::min(n, 40); ++k)
      (void)separatorAfter(k, max, min);
    const AmountDigits digits = amountDigits(parts[2], max, min);
    if (digits.shown && digits.text.size() != n)
      std::abort(); // one character per digit cell
    (void)amountToValue(parts[2], max, min);
  }
  const GridGeometry g = layoutGrid(style, 7, 6, 20000, 3000);
  for (const ColumnSpan &s : g.columns)
    (void)cellTextRect(s.left, s.width, 3, g.rowHeight, true);

  ColStyle edited = style;
  edited.setValue(1, QStringLiteral("12"), QStringLiteral("1"));
  edited.adjustWidth(2, 17);
  edited.changeType(1, kTypeAmount);
  edited.changeType(2, kTypeDropDown);
  edited.changeType(3, parts[2]);
  (void)ColStyle(edited.text()).text();

  for (const GridValueEntry &e : parseGridValue(parts[1]))
    (void)e.value.size();
  return 0;
}
