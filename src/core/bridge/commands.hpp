#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/path_scope.hpp"
#include "bridge/permissions_folders.hpp"
#include "bridge/protocol.hpp"
#include "common/result.hpp"

namespace korvel {

using Bytes = std::vector<std::uint8_t>;

// An answer of a command: JSON, text, or raw bytes.
struct TextAnswer {
  std::string text;
};
using CommandValue = std::variant<nlohmann::json, TextAnswer, Bytes>;

// A failure; the text reaches the client's rejected promise.
struct CommandError {
  std::string message;
};

using CommandResult = Result<CommandValue, CommandError>;

// One call of a command, as the bridge hands it over.
struct CommandCall {
  std::string_view name;                    // "plugin:<group>|<command>"
  const std::variant<nlohmann::json, Bytes>& argument;
  const HeaderList& headers;                // the request's headers (some commands take arguments there)
  const PathScope* scope;                   // the grant's own file scope, if any
  const PathScope* group_scope;             // the group's scope, if any
  FileScopes& scopes;                       // for admitting files at run time
};

using CommandHandler = std::function<CommandResult(const CommandCall&)>;

// Handlers by group and command name. Filled before the bridge serves its
// first request and only read afterwards, from any thread.
class CommandTable {
 public:
  void add(std::string_view group, std::string_view command, CommandHandler handler);
  void add(const NativeCommandName& name, CommandHandler handler) {
    add(name.group, name.command, std::move(handler));
  }
  const CommandHandler* find(std::string_view group, std::string_view command) const;

 private:
  std::map<std::string, std::map<std::string, CommandHandler, std::less<>>, std::less<>> groups_;
};

// What the window shell does for the commands that need it. Every operation
// is called on a worker thread, never on the thread that runs the window, and
// may block that worker until it is done.
class PlatformCommands {
 public:
  virtual ~PlatformCommands() = default;

  // The system's save-file dialog, modal to the window "main", opened in the
  // folder of `default_path` with its last name proposed. The chosen file's
  // absolute path, or nullopt when the user cancels.
  virtual Result<std::optional<std::string>, CommandError> save_dialog(
      const std::optional<std::string>& default_path) = 0;

  // Opens the file with the system's default program for it, without
  // waiting for that program. The error is the system's text.
  virtual Result<Unit, CommandError> open_path(const std::string& path) = 0;

  // Ends the event loop and starts the program anew with the same arguments.
  virtual void restart() = 0;
};

// The commands the client sends, with their handlers: the "path", "fs",
// "dialog", "opener" and "process" groups' share of them.
CommandTable make_command_table(const UserFolders& folders, PlatformCommands& platform);

// "invalid args for command <name>: <detail>"
CommandError invalid_args(const CommandCall& call, std::string_view detail);

// The argument when it is a JSON object, else nullptr.
const nlohmann::json* argument_object(const CommandCall& call);

// Text of `member` of a JSON object, or nullptr when absent or not a text.
const std::string* text_member(const nlohmann::json& object, std::string_view member);

}  // namespace korvel
