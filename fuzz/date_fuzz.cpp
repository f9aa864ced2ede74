// Date texts come from account sets, scripts and typing; custom date formats
// from templates. Input: date text, NUL, format.
#include "fuzz_support.h"

#include "elements/amount_date/date_value.h"

namespace dv = tq::datevalue;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  tq::fuzz::initQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096)
    return 0;
  const QStringList parts = tq::fuzz::partsOf(data, size, 2);
  const auto parsed = dv::parse(parts[0]);
  if (parsed) {
    const QDate d = parsed->date();
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
      std::abort(); // only dates of the years 1 to 9999 read
    // What the field writes, it reads back.
    const QString written = dv::writeDateTime(*parsed);
    const auto again = dv::parse(written);
    if (!again || dv::writeDateTime(*again) != written)
      std::abort();
    (void)dv::format(*parsed, parts[1]);
    for (const char *code : {"yyyy", "m", "d", "h", "n", "s"}) {
      (void)dv::stepPart(*parsed, QString::fromLatin1(code), 1);
      (void)dv::stepPart(*parsed, QString::fromLatin1(code), -1);
    }
    (void)dv::addDays(*parsed, 40000);
    (void)dv::addSeconds(*parsed, -86400);
  }
  (void)dv::formatValue(parts[0], parts[1]);
  (void)dv::format(dv::wallClock(QDate(2024, 2, 29), QTime(13, 4, 5)), parts[1]);
  return 0;
}
