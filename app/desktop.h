// Start-up of the desktop application.
#pragma once

namespace quillory::desktop {

// Registers the dialog facility, the empty database slot and the command dispatcher, opens the main
// window and runs the event loop until the window is closed. Returns the process exit status; when
// the shell cannot start it prints why and returns non-zero.
int run(int argc, char** argv);

}  // namespace quillory::desktop
