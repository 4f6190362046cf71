#pragma once

#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "common/result.hpp"
#include "gobject_ptr.hpp"
#include "startup/app_context.hpp"
#include "startup/window_shell.hpp"

namespace korvel::gtk {

// A top-level window and the web view that fills it.
struct AppWindow {
  std::string label;
  GObjectPtr<GtkWindow> window;
  GObjectPtr<WebKitWebView> view;
};

// What every web view of the application shares.
struct WebViewSetup {
  WebKitWebContext* web_context;
  WebKitUserContentManager* page_content;
  // The origins of the host's own pages, the only ones the view may show.
  const std::vector<std::string>& local_origins;
};

// The address a window opens: a relative one is taken under the host's own
// origin, an absolute one (the development server) is used as it is.
Result<std::string, ShellError> resolve_window_address(std::string_view address);

// Builds the window described by `config`, shows it and starts loading its
// page. The window is not shown when the configuration says so.
Result<AppWindow, ShellError> create_window(const WindowConfig& config, const WebViewSetup& setup);

}  // namespace korvel::gtk
