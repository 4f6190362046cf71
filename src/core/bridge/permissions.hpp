#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/permissions_folders.hpp"

namespace korvel {

// One granted command.
struct Grant {
  std::string command;                 // "plugin:" + group + "|" + command
  std::vector<std::string> windows;    // window-label patterns
  std::vector<std::string> webviews;   // web-view label patterns
  bool local_only = true;              // only pages of the host's own origin
  std::optional<std::string> scope;    // key into PermissionSet::scopes
};

// A file scope as written: {"path": pattern} entries, a pattern being an
// absolute path that may begin with a folder variable and hold "*" and "**".
struct FileScopeEntries {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

// Everything the command bridge checks requests against, fixed at start-up.
struct PermissionSet {
  std::vector<Grant> grants;
  std::map<std::string, FileScopeEntries> scopes;         // by scope key
  std::map<std::string, FileScopeEntries> group_scopes;   // by group name, for every command of the group
  UserFolders folders;                                    // values of the folder variables
};

// The host's one permission set, for the window "main".
PermissionSet make_permission_set(UserFolders folders);

// The grant that lets `command` run for a request from `window` / `webview`,
// or nullptr. `local` tells whether the request comes from a page of the
// host's own origin.
const Grant* is_command_allowed(const PermissionSet& set, std::string_view command, std::string_view window,
                                std::string_view webview, bool local);

// "Command <name> not allowed by ACL".
std::string command_not_allowed_message(std::string_view command);

// Group and command of "plugin:<group>|<command>"; empty views when the name
// has another form.
struct CommandName {
  std::string_view group;
  std::string_view command;
};
CommandName split_command_name(std::string_view name);

}  // namespace korvel
