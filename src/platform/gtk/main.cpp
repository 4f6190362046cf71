#include <cstdio>
#include <cstdlib>

#include <gtk/gtk.h>

#include "client_table.hpp"
#include "gtk_shell.hpp"
#include "startup.hpp"

int main() {
  // The arguments are not ours to interpret (GTK's own options included): a
  // restart passes them on unchanged.
  gtk_init(nullptr, nullptr);
  korvel::gtk::GtkShell shell;
  auto ran = korvel::run_desktop_host(shell, korvel_client_table());
  if (!ran) {
    std::fprintf(stderr, "%s\n", ran.error().message.c_str());
    std::abort();
  }
  return ran.value();
}
