// Numeric texts and number formats (templates' format strings). Input:
// number text, NUL, format, NUL, one byte of decimals.
#include "fuzz_support.h"

#include "platform/ui/number_format.h"
#include "platform/ui/numeric_text.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  tq::fuzz::initQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096)
    return 0;
  const QStringList parts = tq::fuzz::partsOf(data, size, 3);
  const QString &number = parts[0];
  const QString &format = parts[1];
  const int decimals = parts[2].isEmpty() ? 2 : int(parts[2][0].unicode() % 64) - 16;
  const bool numeric = tq::isNumericText(number);
  // Numbers beyond the range of a double are numeric text without a value.
  if (tq::numericValue(number).has_value() && !numeric)
    std::abort();
  for (tq::Rounding r : {tq::Rounding::HalfAwayFromZero, tq::Rounding::HalfEven}) {
    const auto formatted = tq::formatNumberText(number, format, r);
    // Exponents beyond any format's reach are refused, so only one way holds.
    if (formatted.has_value() && !numeric)
      std::abort();
    const auto rounded = tq::roundDecimalText(number, decimals, r);
    if (rounded.has_value() != formatted.has_value())
      std::abort();
    if (rounded && !tq::isNumericText(*rounded))
      std::abort();
  }
  if (const auto v = tq::numericValue(number)) {
    (void)tq::formatNumber(*v, format);
    const QString t = tq::decimalTextOf(*v);
    if (std::isfinite(*v) && (!tq::isNumericText(t) || *tq::numericValue(t) != *v))
      std::abort(); // the shortest text reads back as the same number
  }
  return 0;
}
