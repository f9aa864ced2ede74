#include "platform/on_demand_library.h"

#include <dlfcn.h>

namespace tq::platform {

void *onDemandSymbol(const char *soname, const char *symbol) {
  // Opening a library already loaded only counts it again; the handle is
  // never closed, as the calls resolved through it stay in use.
  void *const handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  return handle ? dlsym(handle, symbol) : nullptr;
}

bool onDemandLoadable(const char *soname) {
  return dlopen(soname, RTLD_NOW | RTLD_LOCAL) != nullptr;
}

} // namespace tq::platform
