// The least a GTK program can do to show a web page: one window, one web
// view with WebKit's defaults, one static page from a file. The launch
// comparison measures it next to the real program.

#include <cstdio>
#include <utility>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "gobject_ptr.hpp"
#include "painted.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvel_bare_webview PAGE.html\n");
    return 2;
  }
  gtk_init(nullptr, nullptr);
  korvel::gtk::GCharPtr path(g_canonicalize_filename(argv[1], nullptr));
  korvel::gtk::GCharPtr page(g_filename_to_uri(path.get(), nullptr, nullptr));

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  bool reported = false;
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer reported) {
                     if (event == WEBKIT_LOAD_FINISHED && !std::exchange(*static_cast<bool*>(reported), true))
                       korvel::bench::report_when_painted(view);
                   }),
                   &reported);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), page.get());
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
