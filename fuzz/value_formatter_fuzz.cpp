// The value formatter turns an element's raw Value into what is shown and
// printed; Value, format and prefix come from templates, bills and scripts.
// Input: two bytes of settings, then Value, NUL, FormatStr, NUL, ProFix.
#include "fuzz_support.h"

#include "elements/text/value_formatter.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  tq::fuzz::initQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2 || size > 4096)
    return 0;
  const QStringList parts = tq::fuzz::partsOf(data + 2, size - 2, 3);
  tq::FormatInput in;
  in.FormatType = data[0] % 15;
  in.ZeroStyle = data[1] & 1;
  in.Thousands = data[1] & 2;
  in.NumDecimal = int(data[1] >> 2) - 20;
  in.Value = parts[0];
  if (!parts[1].isEmpty())
    in.FormatStr = parts[1];
  in.ProFix = parts[2];
  for (tq::FormatRules rules : {tq::FormatRules::TextField, tq::FormatRules::Label}) {
    const tq::FormatResult r = tq::FormatValue(in, rules);
    if ((r.outcome == tq::FormatResult::Outcome::Refused) != (r.refusal != tq::FormatRefusal::None))
      std::abort();
  }
  (void)tq::NumToHundred(double((data[0] * 4 + data[1] % 4) % 1000));
  return 0;
}
