#pragma once

namespace tq {

// Runs the program: start-up, the main window and the event loop.
int runApplication(int argc, char **argv);

// Everything the program sets up before its first window, once the
// application object exists: fonts, translations, every area's windows
// registered with the opener and the links between areas. The program and
// the tests that walk it as a clerk does both start through here, so a
// window registered for one is registered for the other.
void prepareProgram();

} // namespace tq
