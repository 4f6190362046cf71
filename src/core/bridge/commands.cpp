/*
 * Keeps the registry that maps a group and a command name to a handler, fills it from the path, fs
 * and shell command sets, and offers the small argument readers those handlers share. The table is
 * filled once by make_command_table and then only searched by name on each call.
 */
#include "bridge/commands.hpp"

#include "bridge/commands_fs.hpp"
#include "bridge/commands_path.hpp"
#include "bridge/commands_shell.hpp"

namespace korvel {

// Assigning through the map replaces any handler already stored under the same group and command,
// so the later add wins.
void CommandTable::add(std::string_view group, std::string_view command, CommandHandler handler) {
  groups_[std::string(group)][std::string(command)] = std::move(handler);
}

// The std::less<> comparators let a string_view be looked up without building a std::string; the
// answer is nullptr when either the group or the command is absent.
const CommandHandler* CommandTable::find(std::string_view group, std::string_view command) const {
  const auto in_group = groups_.find(group);
  if (in_group == groups_.end()) return nullptr;
  const auto found = in_group->second.find(command);
  return found == in_group->second.end() ? nullptr : &found->second;
}

CommandTable make_command_table(const UserFolders& folders, PlatformCommands& platform) {
  CommandTable table;
  add_path_commands(table, folders);
  add_fs_commands(table, folders);
  add_shell_commands(table, platform);
  return table;
}

CommandError invalid_args(const CommandCall& call, std::string_view detail) {
  return {"invalid args for command " + std::string(call.name) + ": " + std::string(detail)};
}

const nlohmann::json* argument_object(const CommandCall& call) {
  const auto* json = std::get_if<nlohmann::json>(&call.argument);
  return json && json->is_object() ? json : nullptr;
}

const std::string* text_member(const nlohmann::json& object, std::string_view member) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(member);
  if (found == object.end() || !found->is_string()) return nullptr;
  // The pointer points into `object` and stays usable only while that JSON value lives.
  return found->get_ptr<const std::string*>();
}

}  // namespace korvel
