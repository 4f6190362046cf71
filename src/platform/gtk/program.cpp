/*
 * Runs start-up and the window's loop through run_desktop_host. Once the shell is destroyed, it
 * starts the program again if a restart was asked for.
 */
#include "program.hpp"

#include <cstdio>
#include <cstdlib>

#include "client_table.hpp"
#include "process_restart.hpp"
#include "startup/startup.hpp"

namespace korvel::gtk {

int run_program(const std::vector<std::string>& arguments, ShellTestHooks hooks, GtkShell::PageLoaded page_loaded) {
  bool restart = false;
  {
    GtkShell shell(arguments, std::move(hooks));
    if (page_loaded) shell.on_page_loaded(std::move(page_loaded));
    auto ran = run_desktop_host(shell, korvel_client_table());
    if (!ran) {
      std::fprintf(stderr, "%s\n", ran.error().message.c_str());
      std::abort();
    }
    // Read inside the block, since the shell is destroyed at its end.
    restart = shell.restart_requested();
  }
  // The window is gone with the shell; the new instance opens its own.
  if (restart) {
    // A failed restart exits with code 1. Otherwise the exit code is 0.
    if (auto started = start_again(arguments); !started) {
      std::fprintf(stderr, "cannot start Korvel again: %s\n", started.error().c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace korvel::gtk
