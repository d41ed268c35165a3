// Start-up: what the shell is given, in order, before its event loop runs.
#include "desktop.h"

#include <iostream>
#include <string>

#include "app_config.h"
#include "dialogs.h"
#include "gtk_shim.h"
#include "lib.h"
#include "main_window.h"

namespace quillory::desktop {

int run(int argc, char** argv) {
  std::string error;
  if (!shim::init_toolkit(argc, argv, error)) {
    std::cerr << "quillory: running the application failed: " << error << "\n";
    return 1;
  }

  Dialogs dialogs;
  // The core holds the database slot, empty until a project is opened, and the command dispatcher.
  Core core(AppHandle::for_identifier(app_config::kIdentifier));
  MainWindow window(core, dialogs);

  shim::run_main_loop();
  return 0;
}

}  // namespace quillory::desktop
