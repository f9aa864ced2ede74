#pragma once

namespace tq::library {

// Registers the library's windows with the opener.
void registerLibraryWindows();

} // namespace tq::library
