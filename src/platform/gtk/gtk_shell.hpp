#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "bridge/dispatch.hpp"
#include "bridge_handler.hpp"
#include "gobject_ptr.hpp"
#include "installer_launcher.hpp"
#include "main_window.hpp"
#include "page_content.hpp"
#include "platform_commands.hpp"
#include "scheme_handler.hpp"
#include "startup/window_shell.hpp"
#include "updater/transfer.hpp"
#include "updater/updater.hpp"

namespace korvel::gtk {

// What only tests change about a shell.
struct ShellTestHooks {
  // Answers the save dialog in place of a user.
  SaveDialogShown save_dialog_shown = {};
  // A local update server and the key its packages are signed with, in
  // place of the configured ones.
  std::optional<UpdaterSettings> updater_settings = std::nullopt;
  // The test authority that the local update server's certificate is from.
  TransferOptions update_transfer = {};
};

// The window shell on GTK 3 and WebKitGTK. Lives on the main thread, after
// gtk_init.
class GtkShell final : public WindowShell {
 public:
  GtkShell() = default;
  // `arguments`: the program's command line, its name first. The shell does
  // not read them; it hands them on to the program's next start.
  explicit GtkShell(std::vector<std::string> arguments, ShellTestHooks hooks = {});
  ~GtkShell() override;

  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  void set_bridge(std::string key, std::string script) override;
  void register_group(CommandGroup group) override;
  Result<Unit, ShellError> build(AppContext context) override;
  int run() override;

  // After run(): the client asked for a restart, so the program is to start
  // itself again with the same arguments.
  bool restart_requested() const { return platform_ && platform_->restart_requested(); }

  // For the integration test and the launch probe only: called on the main
  // thread each time a window's page has finished loading.
  using PageLoaded = std::function<void(WebKitWebView*)>;
  void on_page_loaded(PageLoaded handler);

 private:
  std::vector<std::string> page_scripts() const;
  void create_windows();
  GtkWindow* main_window() const;
  void evaluate_in_main(std::string script);
  BridgeCaller caller_of(WebKitWebView* view) const;
  static void on_window_destroyed(GtkWidget* window, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

  std::vector<std::string> arguments_;
  ShellTestHooks hooks_;
  std::string bridge_key_;
  std::string bridge_script_;
  std::vector<CommandGroup> groups_;
  PageLoaded page_loaded_;

  // Declared in the order they are needed; destroyed in reverse, so the
  // windows go before the web context, the request handlers' workers are
  // done before the web context goes, and the bridge, the commands and the
  // context they use outlive those workers.
  std::optional<AppContext> context_;
  std::vector<std::string> local_origins_;  // of the host's own pages
  std::unique_ptr<SchemeHandler> scheme_;
  std::unique_ptr<GtkPlatformCommands> platform_;
  std::unique_ptr<Updater> updater_;
  GtkInstallerLauncher launcher_;
  std::unique_ptr<Bridge> bridge_;
  std::unique_ptr<BridgeHandler> bridge_handler_;
  GObjectPtr<WebKitWebContext> web_context_;
  std::vector<AppWindow> windows_;  // the open ones
};

}  // namespace korvel::gtk
