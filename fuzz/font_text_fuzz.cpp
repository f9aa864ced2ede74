// Font texts are stored in templates. Any text must read, and what is
// written from it must read back to the same font.
#include "fuzz_support.h"

#include "platform/ui/font_text.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  tq::fuzz::initQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096)
    return 0;
  const QString text = tq::fuzz::textOf(data, size);
  const tq::FontText f = tq::FontText::parse(text);
  const QString written = f.toString();
  const tq::FontText back = tq::FontText::parse(written);
  if (back.toString() != written)
    std::abort();
  (void)f.toPrintText();
  (void)f.toFont();
  bool ok = false;
  const double n = tq::parseStoredNumber(text, &ok);
  if (ok && std::isfinite(n)) {
    bool ok2 = false;
    if (tq::parseStoredNumber(tq::formatStoredNumber(n), &ok2) != n || !ok2)
      std::abort();
  }
  return 0;
}
