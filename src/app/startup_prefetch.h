#pragma once

namespace tq {

// Reads the font configuration (every configuration file and font cache of
// the system) on a thread of its own, so that it is ready, or nearly, when
// the first window's text asks for a font. Call once, before anything else
// starts threads or changes the environment.
void startFontConfiguration();

} // namespace tq
