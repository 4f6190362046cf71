/*
 * Adds the commands the window shell performs: a save dialog, opening a file with its default
 * program, and restarting the program. Each one is handed to the PlatformCommands object, which
 * the handlers capture by reference, so that object must outlive the table.
 */
#include "bridge/commands_shell.hpp"

namespace korvel {
namespace {

CommandResult save(const CommandCall& call, PlatformCommands& platform) {
  const nlohmann::json* args = argument_object(call);
  if (!args) return invalid_args(call, "the argument must be an object");
  std::optional<std::string> default_path;
  // A missing or null `options`, and a missing or null `defaultPath`, leave the dialog without a
  // proposed file.
  if (const auto options = args->find("options"); options != args->end() && !options->is_null()) {
    if (!options->is_object()) return invalid_args(call, "`options` must be an object");
    if (const auto found = options->find("defaultPath"); found != options->end() && !found->is_null()) {
      if (!found->is_string()) return invalid_args(call, "`defaultPath` must be a text");
      default_path = found->get<std::string>();
    }
  }
  auto chosen = platform.save_dialog(default_path);
  if (!chosen) return chosen.error();
  // A cancelled dialog answers null rather than an error.
  if (!chosen.value()) return CommandValue(nlohmann::json(nullptr));
  // The user picked this file, so the client may write it wherever it is.
  call.scopes.allow_file(*chosen.value());
  // The file is admitted before its path is returned, so a write_file that the client makes with
  // this answer passes the scope check.
  return CommandValue(nlohmann::json(*chosen.value()));
}

CommandResult open_path(const CommandCall& call, PlatformCommands& platform) {
  const nlohmann::json* args = argument_object(call);
  const std::string* path = args ? text_member(*args, "path") : nullptr;
  if (!path) return invalid_args(call, "`path` must be a text");
  // A `with` member (another program than the default one) is never passed
  // on: the shell only opens with the system's default program.
  const auto real = is_path_allowed(call.scope, call.group_scope, *path);
  // The refusal quotes the path as the client gave it; the file that gets opened is the resolved
  // real path.
  if (!real) return CommandError{"Not allowed to open path " + *path};
  if (auto opened = platform.open_path(*real); !opened) return opened.error();
  return CommandValue(nlohmann::json(nullptr));
}

}  // namespace

void add_shell_commands(CommandTable& table, PlatformCommands& platform) {
  table.add(bridge_commands::save_dialog, [&platform](const CommandCall& call) { return save(call, platform); });
  table.add(bridge_commands::open_path, [&platform](const CommandCall& call) { return open_path(call, platform); });
  table.add(bridge_commands::restart, [&platform](const CommandCall&) -> CommandResult {
    // The null answer is built only after restart() returns.
    platform.restart();
    return CommandValue(nlohmann::json(nullptr));
  });
}

}  // namespace korvel
