// The program as shipped, plus a report of when its start page is on screen;
// built only for the launch comparison.

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <gtk/gtk.h>

#include "client_table.hpp"
#include "gtk_shell.hpp"
#include "painted.hpp"
#include "startup/startup.hpp"

int main() {
  gtk_init(nullptr, nullptr);
  korvel::gtk::GtkShell shell;
  bool reported = false;
  shell.on_page_loaded([&reported](WebKitWebView* view) {
    if (!std::exchange(reported, true)) korvel::bench::report_when_painted(view);
  });
  auto ran = korvel::run_desktop_host(shell, korvel_client_table());
  if (!ran) {
    std::fprintf(stderr, "%s\n", ran.error().message.c_str());
    std::abort();
  }
  return ran.value();
}
