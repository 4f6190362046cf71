#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "client_table.hpp"
#include "gtk_shell.hpp"
#include "process_restart.hpp"
#include "startup.hpp"

int main(int argc, char** argv) {
  // The arguments are not ours to interpret (GTK's own options included): a
  // restart and an update pass them on unchanged.
  const std::vector<std::string> arguments(argv, argv + argc);
  gtk_init(nullptr, nullptr);
  bool restart = false;
  {
    korvel::gtk::GtkShell shell(arguments);
    auto ran = korvel::run_desktop_host(shell, korvel_client_table());
    if (!ran) {
      std::fprintf(stderr, "%s\n", ran.error().message.c_str());
      std::abort();
    }
    restart = shell.restart_requested();
  }
  // The window is gone with the shell; the new instance opens its own.
  if (restart) {
    if (auto started = korvel::gtk::start_again(arguments); !started) {
      std::fprintf(stderr, "cannot start Korvel again: %s\n", started.error().c_str());
      return 1;
    }
  }
  return 0;
}
