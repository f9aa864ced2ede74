#include "app/startup_prefetch.h"

#include <fontconfig/fontconfig.h>

#include <future>

namespace tq {

void startFontConfiguration() {
  // Fontconfig sets up its configuration once per process, whichever thread
  // asks first; Qt's font database asks the same when it fills itself. The
  // thread is waited for at exit at the latest.
  static std::future<void> reading = std::async(std::launch::async, [] { FcInit(); });
}

} // namespace tq
