#include "gtk_shell.hpp"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "bridge/page_scripts.hpp"
#include "common/url_origin.hpp"
#include "main_context.hpp"
#include "updater_commands.hpp"
#include "web_context.hpp"
#include "window_icon.hpp"

namespace korvel::gtk {
namespace {

// The window that the save dialog is modal to.
constexpr std::string_view kMainWindowLabel = "main";

// The loop's exit code when a restart ended it.
constexpr int kRestartExitCode = INT_MAX;

[[noreturn]] void fail_setup(const std::string& description) {
  std::fprintf(stderr, "Failed to setup app: %s\n", description.c_str());
  std::abort();
}

}  // namespace

GtkShell::GtkShell(std::vector<std::string> arguments, ShellTestHooks hooks)
    : arguments_(std::move(arguments)), hooks_(std::move(hooks)) {}

GtkShell::~GtkShell() {
  // Windows still open (the loop never ran, or was left early) must not call
  // back into a shell that is gone.
  for (AppWindow& open : windows_) {
    g_signal_handlers_disconnect_by_data(open.window.get(), this);
    g_signal_handlers_disconnect_by_data(open.view.get(), this);
    gtk_widget_destroy(GTK_WIDGET(open.window.get()));
  }
  // A worker waiting for a dialog would keep the bridge's workers, and so
  // this destructor, waiting for ever.
  if (platform_) platform_->shut_down();
}

void GtkShell::set_bridge(std::string key, std::string script) {
  bridge_key_ = std::move(key);
  bridge_script_ = std::move(script);
}

void GtkShell::register_group(CommandGroup group) { groups_.push_back(std::move(group)); }

void GtkShell::on_page_loaded(PageLoaded handler) { page_loaded_ = std::move(handler); }

std::vector<std::string> GtkShell::page_scripts() const {
  std::vector<std::string> scripts{presence_flag_script()};
  if (!bridge_script_.empty()) scripts.push_back(bridge_script_);
  for (const CommandGroup& group : groups_) {
    if (group.page_script) scripts.push_back(*group.page_script);
  }
  return scripts;
}

Result<Unit, ShellError> GtkShell::build(AppContext context) {
  context_.emplace(std::move(context));
  BridgeSettings bridge_settings = korvel::bridge_settings(*context_, bridge_key_);
  local_origins_ = bridge_settings.local_origins;
  auto web_context = make_web_context(profile_folders(context_->config.identifier));
  if (!web_context) return web_context.error();
  web_context_ = std::move(web_context).value();

  scheme_ = std::make_unique<SchemeHandler>(site_settings(*context_));
  scheme_->attach(web_context_.get());

  platform_ = std::make_unique<GtkPlatformCommands>([this] { return main_window(); }, hooks_.save_dialog_shown);
  CommandTable commands = make_command_table(context_->permissions.folders, *platform_);

  // One updater for the run: it keeps the offered updates between the check
  // and the download.
  const UpdaterSettings updater_settings =
      hooks_.updater_settings ? *hooks_.updater_settings
                              : updater_settings_from_json(
                                    context_->config.group_settings.value("updater", nlohmann::json::object()));
  std::vector<std::string> host_arguments;
  if (arguments_.size() > 1) host_arguments.assign(arguments_.begin() + 1, arguments_.end());
  updater_ = std::make_unique<Updater>(updater_settings,
                                       this_updater_host(context_->config.version, std::move(host_arguments)),
                                       hooks_.update_transfer);
  add_updater_commands(commands, *updater_, launcher_,
                       [this](std::string script) { evaluate_in_main(std::move(script)); });

  std::vector<std::string> group_names;
  for (const CommandGroup& group : groups_) group_names.push_back(group.name);
  bridge_ = std::make_unique<Bridge>(std::move(bridge_settings), std::move(group_names), std::move(commands));
  bridge_handler_ = std::make_unique<BridgeHandler>(*bridge_, [this](WebKitWebView* view) { return caller_of(view); });
  bridge_handler_->attach(web_context_.get());

  if (auto icon = decode_icon(context_->default_icon_png)) gtk_window_set_default_icon(icon.get());
  return Unit{};
}

int GtkShell::run() {
  // The windows are made from inside the loop, as on every platform the
  // shell runs on: their first events then find a running loop.
  g_idle_add_once([](gpointer self) { static_cast<GtkShell*>(self)->create_windows(); }, this);
  gtk_main();
  if (platform_) platform_->shut_down();
  return restart_requested() ? kRestartExitCode : 0;
}

void GtkShell::create_windows() {
  if (!context_) fail_setup("the application was not built");
  for (const WindowConfig& config : context_->config.windows) {
    if (!config.create) continue;
    // A content manager of its own, so that the page's posts to the message
    // channel are known to come from this window.
    auto content = make_page_content(page_scripts(), local_origins_);
    auto created = create_window(config, {web_context_.get(), content.get(), local_origins_});
    if (!created) fail_setup(created.error().description);
    AppWindow& open = windows_.emplace_back(std::move(created).value());
    // The page has only started loading: no script of it has run yet.
    bridge_handler_->listen(content.get(), open.view.get(), open.label, local_origins_);
    g_signal_connect(open.window.get(), "destroy", G_CALLBACK(&GtkShell::on_window_destroyed), this);
    g_signal_connect(open.view.get(), "load-changed", G_CALLBACK(&GtkShell::on_load_changed), this);
  }
  // A configuration without a window to open leaves nothing to close.
  if (windows_.empty()) gtk_main_quit();
}

GtkWindow* GtkShell::main_window() const {
  for (const AppWindow& open : windows_)
    if (open.label == kMainWindowLabel) return open.window.get();
  return nullptr;
}

void GtkShell::evaluate_in_main(std::string script) {
  // Queued in order from the worker, so the page receives the scripts in the
  // order they were made. The task runs only inside this shell's loop.
  post_to_main([this, script = std::move(script)] {
    for (const AppWindow& open : windows_) {
      if (open.label != kMainWindowLabel) continue;
      webkit_web_view_evaluate_javascript(open.view.get(), script.c_str(), static_cast<gssize>(script.size()),
                                          nullptr, nullptr, nullptr, nullptr, nullptr);
    }
  });
}

BridgeCaller GtkShell::caller_of(WebKitWebView* view) const {
  // A window holds one web view, which takes the window's label.
  for (const AppWindow& open : windows_)
    if (open.view.get() == view) return {open.label, open.label};
  return {};
}

void GtkShell::on_window_destroyed(GtkWidget* window, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  std::erase_if(shell->windows_, [&](const AppWindow& open) {
    if (GTK_WIDGET(open.window.get()) != window) return false;
    g_signal_handlers_disconnect_by_data(open.view.get(), shell);
    return true;
  });
  if (shell->windows_.empty()) gtk_main_quit();
}

void GtkShell::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  if (event == WEBKIT_LOAD_FINISHED && shell->page_loaded_) shell->page_loaded_(view);
}

}  // namespace korvel::gtk
