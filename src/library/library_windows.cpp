#include "library/library_windows.h"

namespace tq::library {

// The library's commands run on the main page; it opens no window of its own
// through the opener yet.
void registerLibraryWindows() {}

} // namespace tq::library
