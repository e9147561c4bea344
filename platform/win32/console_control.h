// The console's control handler that OnFirstInterrupt installs, as a call:
// the tests hand it a closing console, which Wine cannot send a program.
#pragma once

namespace korvane::platform {

// Handles a console control event (CTRL_C_EVENT, CTRL_CLOSE_EVENT, ...) as
// the console's own call would; true when handled rather than left to the
// default, which ends the process.
bool HandleConsoleControl(unsigned long event);

}  // namespace korvane::platform
