#pragma once

namespace tq {

// Registers every area's windows with the opener, as the program does when
// it starts.
void registerWindows();

// Runs the program: start-up, the main window and the event loop.
int runApplication(int argc, char **argv);

} // namespace tq
