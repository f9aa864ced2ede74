// Amount digit strings: what users type and hosts assign to amount fields.
#include "fuzz_support.h"

#include "elements/amount_date/money_decimal.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  tq::fuzz::initQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096)
    return 0;
  const QString text = tq::fuzz::textOf(data, size);
  const auto d = tq::MoneyDecimal::parse(text);
  const auto fixed = tq::formatMoneyText(text);
  if (d.has_value() != fixed.has_value())
    std::abort();
  if (!d)
    return 0;
  const QString plain = d->toPlain();
  const auto again = tq::MoneyDecimal::parse(plain);
  if (!again || again->toPlain() != plain)
    std::abort(); // plain digits read back unchanged
  if (*fixed != d->toFixed2())
    std::abort();
  for (int places : {-12, -2, 0, 2, 12})
    (void)d->shifted(places).toFixed2();
  return 0;
}
