#include "main_window.hpp"

#include <string>

#include "common/origins.hpp"
#include "navigation_policy.hpp"
#include "permission_requests.hpp"

namespace korvel::gtk {
namespace {

// Accelerated compositing is off. With it, the client's pages (whose
// animations and fixed bars put them in compositing mode) kept about 140 MB
// more in the web process, in layers, tiles and the GL driver; without it a
// screen is painted straight into one backing store. The client draws forms
// and lists: no WebGL, video, 3D transforms or backdrop filters, whose looks
// need compositing. Set before the view exists, so that its first page is
// never composited.
GObjectPtr<WebKitSettings> make_view_settings() {
  return adopt(webkit_settings_new_with_settings("hardware-acceleration-policy",
                                                 WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr));
}

}  // namespace

Result<std::string, ShellError> resolve_window_address(std::string_view address) {
  const std::string text(address);
  ErrorSlot error;
  if (g_uri_peek_scheme(text.c_str()) != nullptr) {
    if (!g_uri_is_valid(text.c_str(), G_URI_FLAGS_NONE, error.out())) {
      return ShellError{"invalid window address " + text + ": " + error.message()};
    }
    return text;
  }
  const std::string base = std::string(kAppOrigin) + "/";
  GCharPtr resolved(g_uri_resolve_relative(base.c_str(), text.c_str(), G_URI_FLAGS_NONE, error.out()));
  if (!resolved) return ShellError{"invalid window address " + text + ": " + error.message()};
  return std::string(resolved.get());
}

Result<AppWindow, ShellError> create_window(const WindowConfig& config, const WebViewSetup& setup) {
  auto address = resolve_window_address(config.url);
  if (!address) return address.error();

  // GTK keeps top-level windows alive until they are destroyed; our own
  // reference only keeps the object valid for as long as the shell looks at it.
  auto window = retain(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
  if (!window) return ShellError{"cannot create window " + config.label};
  gtk_window_set_title(window.get(), config.title.c_str());
  gtk_window_set_default_size(window.get(), config.width, config.height);
  GdkGeometry limits{};
  limits.min_width = config.min_width;
  limits.min_height = config.min_height;
  gtk_window_set_geometry_hints(window.get(), nullptr, &limits, GDK_HINT_MIN_SIZE);
  if (config.centered) gtk_window_set_position(window.get(), GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(window.get(), config.resizable);
  gtk_window_set_decorated(window.get(), config.decorations);
  gtk_window_set_focus_on_map(window.get(), config.focus);
  if (config.maximized) gtk_window_maximize(window.get());

  // File drops and form autofill are the web view's defaults on this
  // platform; there is nothing to switch on. A file or link dropped outside
  // the page's own drop zones is a navigation, which the policy refuses.
  auto settings = make_view_settings();
  auto view = retain(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
                                                  "web-context", setup.web_context,
                                                  "user-content-manager", setup.page_content,
                                                  "settings", settings.get(),
                                                  nullptr)));
  if (!view) return ShellError{"cannot create the web view of window " + config.label};
  answer_permission_requests(view.get(), address.value());
  keep_on_local_pages(view.get(), setup.local_origins);
  gtk_container_add(GTK_CONTAINER(window.get()), GTK_WIDGET(view.get()));
  webkit_web_view_load_uri(view.get(), address.value().c_str());

  if (config.visible) {
    gtk_widget_show_all(GTK_WIDGET(window.get()));
  } else {
    gtk_widget_show(GTK_WIDGET(view.get()));
  }
  return AppWindow{config.label, std::move(window), std::move(view)};
}

}  // namespace korvel::gtk
