#pragma once

namespace tq {

// Reads the font configuration (every configuration file and font cache of
// the system) on a thread of its own, so that it is ready, or nearly, when
// the first window's text asks for a font. Call once, before the application
// object is made: nothing may change the environment while it is read.
void startFontConfiguration();
// Then fills Qt's font database from it, on a thread of its own too. Call
// once the application object is made, and before anything asks for a font.
void startFontDatabase();
// Waits for that reading (and filling) to end. Call before the first font is asked for:
// fontconfig does not wait for a reading under way, it reads everything
// again.
void finishFontConfiguration();

// Loads the SQLite driver of Qt's SQL module (a plugin, looked for and
// loaded on its first use), which the login's account set needs.
void loadDatabaseDriver();

} // namespace tq
