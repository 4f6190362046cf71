/*
 * Starts the desktop host in order. The bridge key and script go to the shell first, then the
 * command groups are registered. The app context is then built on a thread with an 8 MiB stack,
 * handed to the shell, and the shell's run result is returned.
 */
#include "startup/startup.hpp"

#include <optional>

#include "bridge/key.hpp"
#include "bridge/page_scripts.hpp"
#include "startup/app_context.hpp"
#include "startup/thread_with_stack.hpp"

namespace korvel {
namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

}  // namespace

std::vector<CommandGroup> command_groups(const AppConfig& config) {
  return {
      {.name = "dialog"},
      {.name = "fs"},
      {.name = "opener", .page_script = opener_link_script()},
      {.name = "updater", .settings = config.group_settings.value("updater", nlohmann::json::object())},
      {.name = "process"},
  };
}

Result<int, StartupError> run_desktop_host(WindowShell& shell, const EmbeddedTable& assets) {
  std::string key = make_bridge_key();
  std::string script = bridge_script(key, kShellOsName, kChannelFetchCommand);
  shell.set_bridge(std::move(key), std::move(script));

  // command_groups makes its own call to make_app_config and reads only the updater settings from
  // it.
  for (CommandGroup& group : command_groups(make_app_config())) shell.register_group(std::move(group));

  std::optional<AppContext> context;
  auto built = run_on_thread_with_stack(kContextStackBytes, "app-context",
                                        [&] { context = build_app_context(assets); });
  if (!built)
    return StartupError{StartupErrorKind::context_thread,
                        "unable to create thread with 8MiB stack: " + built.error().description};

  // `*context` is read only after success, which relies on success meaning the lambda has
  // finished.
  if (auto app = shell.build(std::move(*context)); !app)
    return StartupError{StartupErrorKind::build_application,
                        "erreur au démarrage de Korvel: " + app.error().description};
  return shell.run();
}

}  // namespace korvel
