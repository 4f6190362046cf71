// The program as shipped, plus a report of when its start page (or the screen
// a setup script leads to) is on screen, or of what a script times in it;
// built for the launch comparison and the window page benchmark.
//
//   korvel_launch_probe [--setup SCRIPT.js] [--until SELECTOR] [--measure SCRIPT.js]

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <gtk/gtk.h>

#include "client_table.hpp"
#include "gtk_shell.hpp"
#include "painted.hpp"
#include "startup/startup.hpp"

int main(int argc, char** argv) {
  auto screen = korvel::bench::screen_from_arguments(argc, argv, 1);
  if (!screen) {
    std::fprintf(stderr, "usage: korvel_launch_probe %s\n", korvel::bench::kScreenUsage);
    return 2;
  }
  gtk_init(nullptr, nullptr);
  korvel::gtk::GtkShell shell;
  korvel::bench::PaintWatch watch(std::move(*screen));
  shell.on_page_loaded([&watch](WebKitWebView* view) { watch.page_loaded(view); });
  auto ran = korvel::run_desktop_host(shell, korvel_client_table());
  if (!ran) {
    std::fprintf(stderr, "%s\n", ran.error().message.c_str());
    std::abort();
  }
  return ran.value();
}
