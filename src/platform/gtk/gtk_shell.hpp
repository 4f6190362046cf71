#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "gobject_ptr.hpp"
#include "main_window.hpp"
#include "scheme_handler.hpp"
#include "window_shell.hpp"

namespace korvel::gtk {

// The window shell on GTK 3 and WebKitGTK. Lives on the main thread, after
// gtk_init.
class GtkShell final : public WindowShell {
 public:
  GtkShell() = default;
  ~GtkShell() override;

  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  void set_bridge_script(std::string script) override;
  void register_group(CommandGroup group) override;
  Result<Unit, ShellError> build(AppContext context) override;
  int run() override;

  // For the integration test and the launch probe only: called on the main
  // thread each time a window's page has finished loading.
  using PageLoaded = std::function<void(WebKitWebView*)>;
  void on_page_loaded(PageLoaded handler);

 private:
  std::vector<std::string> page_scripts() const;
  void create_windows();
  static void on_window_destroyed(GtkWidget* window, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

  std::string bridge_script_;
  std::vector<CommandGroup> groups_;
  PageLoaded page_loaded_;

  // Declared in the order they are needed; destroyed in reverse, so the
  // windows go before the web context, and the scheme's workers are done
  // before the context they read goes.
  std::optional<AppContext> context_;
  std::unique_ptr<SchemeHandler> scheme_;
  GObjectPtr<WebKitWebContext> web_context_;
  GObjectPtr<WebKitUserContentManager> page_content_;
  std::vector<AppWindow> windows_;  // the open ones
};

}  // namespace korvel::gtk
