/*
 * Builds the single fixed permission set of the run and answers whether a command may run. Each
 * command of each row in kGrants becomes one grant named "plugin:<group>|<command>". The grant is
 * limited to the main window and to local origins, and may carry the key of a file scope. Those
 * file scopes, and the "fs" group scope, are filled in beside the grants. is_command_allowed scans
 * the grants, and split_command_name takes such a name apart again.
 */
#include "bridge/permissions.hpp"
#include "bridge/protocol.hpp"
#include "bridge/wildcard.hpp"

#include <initializer_list>
#include <utility>

namespace korvel {
namespace {

// The only label granted: webview lists stay empty, so a request passes only through its window
// label.
constexpr std::string_view kMainWindow = "main";

// Every download destination the client offers: PDF and CSV files anywhere
// below the user's three document folders, and the viewer copies.
const std::vector<std::string> kFsWriteAllow = {
    "$DOWNLOAD/**/*.pdf", "$DOWNLOAD/**/*.csv", "$DOCUMENT/**/*.pdf",       "$DOCUMENT/**/*.csv",
    "$DESKTOP/**/*.pdf",  "$DESKTOP/**/*.csv",  "$APPCACHE/documents/*.pdf",
};

// One row of grants. Its commands share the one scope key, and a group may appear in several rows,
// as "fs" does, to give its commands different scopes.
struct GroupGrants {
  std::string_view group;
  std::initializer_list<std::string_view> commands;
  std::optional<std::string_view> scope;
};

namespace sent = bridge_commands;

// The shell's built-in groups are granted their default sets; of these the
// client uses only "path". The commands the client sends are named as it
// names them.
const std::initializer_list<GroupGrants> kGrants = {
    {"dialog", {sent::save_dialog.command}, std::nullopt},
    {"fs", {sent::make_directory.command}, "fs:mkdir"},
    {"fs", {"open", "write", sent::write_file.command}, "fs:write"},
    {"opener", {sent::open_path.command}, "opener:open_path"},
    {"process", {sent::restart.command}, std::nullopt},
    {"updater", {sent::check_update.command, "download", sent::download_and_install.command, "install"},
     std::nullopt},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", sent::join_paths.command, "normalize", "resolve",
      sent::resolve_directory.command},
     std::nullopt},
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
      "shell_version", "version"},
     std::nullopt},
    {"event", {"emit", "emit_to", "listen", "unlisten"}, std::nullopt},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}, std::nullopt},
    {"menu",
     {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
      "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
      "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
      "text"},
     std::nullopt},
    {"resources", {"close"}, std::nullopt},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
      "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"},
     std::nullopt},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}, std::nullopt},
    {"window",
     {"activity_name",     "available_monitors", "current_monitor",  "cursor_position", "get_all_windows",
      "inner_position",    "inner_size",         "internal_toggle_maximize",           "is_always_on_top",
      "is_closable",       "is_decorated",       "is_enabled",       "is_focused",      "is_fullscreen",
      "is_maximizable",    "is_maximized",       "is_minimizable",   "is_minimized",    "is_resizable",
      "is_visible",        "monitor_from_point", "outer_position",   "outer_size",      "primary_monitor",
      "scale_factor",      "scene_identifier",   "theme",            "title"},
     std::nullopt},
};

// Window labels are matched with "*" as the only wildcard.
bool label_matches(std::string_view pattern, std::string_view label) {
  // With "*" as the only wildcard, "main" matches only "main", while "ma*" would also match
  // "main2".
  return wildcard_match(
      pattern, label, [](char c) { return c == '*'; }, [](char a, char b) { return a == b; });
}

// An empty pattern list matches no label.
bool any_matches(const std::vector<std::string>& patterns, std::string_view label) {
  for (const std::string& pattern : patterns)
    if (label_matches(pattern, label)) return true;
  return false;
}

}  // namespace

// Grants keep the order of kGrants; for example the row {"fs", {"open", ...}, "fs:write"} yields
// the grant "plugin:fs|open" with scope "fs:write".
PermissionSet make_permission_set(UserFolders folders) {
  PermissionSet set;
  for (const GroupGrants& group : kGrants) {
    for (std::string_view command : group.commands) {
      // Every grant is local-only, so a request from an origin the bridge does not count as local
      // is never granted.
      set.grants.push_back(Grant{
          .command = "plugin:" + std::string(group.group) + "|" + std::string(command),
          .windows = {std::string(kMainWindow)},
          .webviews = {},
          .local_only = true,
          .scope = group.scope ? std::optional<std::string>(*group.scope) : std::nullopt,
      });
    }
  }
  // Scope keys must equal the names the grants carry in their scope field. "$APPCACHE/documents"
  // has no wildcard, so it admits that folder only, not files inside it.
  set.scopes["fs:mkdir"] = {.allow = {"$APPCACHE/documents"}, .deny = {}};
  set.scopes["fs:write"] = {.allow = kFsWriteAllow, .deny = {}};
  set.scopes["opener:open_path"] = {.allow = {"$APPCACHE/documents/*.pdf"}, .deny = {}};
  // is_path_allowed checks this group scope together with a command's own scope: a deny in either
  // refuses the path and an allow in either admits it. An "fs" write command can therefore also
  // reach the documents folder itself.
  set.group_scopes["fs"] = {.allow = {"$APPCACHE/documents", "$APPCACHE/documents/*.pdf"}, .deny = {}};
  // Kept so that FileScopes can resolve the "$" variables when it compiles these patterns.
  set.folders = std::move(folders);
  return set;
}

// A linear scan with an exact name comparison; the result points into set.grants and stays valid
// only while the set lives unchanged.
const Grant* is_command_allowed(const PermissionSet& set, std::string_view command, std::string_view window,
                                std::string_view webview, bool local) {
  for (const Grant& grant : set.grants) {
    if (grant.command != command) continue;
    // A grant refused here does not end the search; a later grant with the same name can still
    // match.
    if (grant.local_only && !local) continue;
    if (any_matches(grant.windows, window) || any_matches(grant.webviews, webview)) return &grant;
  }
  return nullptr;
}

std::string command_not_allowed_message(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

// "plugin:fs|write" gives {"fs", "write"}. The first "|" splits, so "plugin:a|b|c" gives {"a",
// "b|c"}. A name without the prefix or without a "|" gives an empty CommandName.
CommandName split_command_name(std::string_view name) {
  constexpr std::string_view prefix = "plugin:";
  if (!name.starts_with(prefix)) return {};
  name.remove_prefix(prefix.size());
  const std::size_t bar = name.find('|');
  // A "|" right after the prefix would leave the group empty, as in "plugin:|x".
  if (bar == std::string_view::npos || bar == 0) return {};
  return {name.substr(0, bar), name.substr(bar + 1)};
}

}  // namespace korvel
