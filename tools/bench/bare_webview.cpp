// The least a GTK program can do to show a web page: one window, maximised
// as the program's own is, one web view with WebKit's defaults, one page. The
// launch comparison measures it next to the real program.
//
//   korvel_bare_webview PAGE.html|ADDRESS [--setup SCRIPT.js] [--until SELECTOR] [--measure SCRIPT.js]

#include <cstdio>
#include <string>
#include <utility>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "gobject_ptr.hpp"
#include "painted.hpp"

int main(int argc, char** argv) {
  auto screen = argc >= 2 ? korvel::bench::screen_from_arguments(argc, argv, 2) : std::nullopt;
  if (!screen) {
    std::fprintf(stderr, "usage: korvel_bare_webview PAGE.html|ADDRESS %s\n", korvel::bench::kScreenUsage);
    return 2;
  }
  gtk_init(nullptr, nullptr);
  std::string address = argv[1];
  if (g_uri_peek_scheme(argv[1]) == nullptr) {
    korvel::gtk::GCharPtr path(g_canonicalize_filename(argv[1], nullptr));
    address = korvel::gtk::GCharPtr(g_filename_to_uri(path.get(), nullptr, nullptr)).get();
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_window_maximize(GTK_WINDOW(window));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  korvel::bench::PaintWatch watch(std::move(*screen));
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer watch) {
                     if (event != WEBKIT_LOAD_FINISHED) return;
                     static_cast<korvel::bench::PaintWatch*>(watch)->page_loaded(view);
                   }),
                   &watch);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address.c_str());
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
