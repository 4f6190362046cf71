#pragma once

#include <string>
#include <vector>

#include "gtk_shell.hpp"

namespace korvel::gtk {

// The program after gtk_init: start-up, the window's loop and, when the
// client asked for a restart, the program's next start with the same
// `arguments` (its command line, its name first). Gives the process's exit
// code; a start-up fault writes its message and aborts the process.
int run_program(const std::vector<std::string>& arguments, ShellTestHooks hooks = {},
                GtkShell::PageLoaded page_loaded = {});

}  // namespace korvel::gtk
