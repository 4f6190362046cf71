/*
 * Checks the access table built by make_permission_set: each command is granted once, only to the
 * main window and to local pages, with the expected write scopes. It verifies that
 * is_command_allowed refuses other windows, remote pages, ungranted commands and inexact names. It
 * also covers how command names split into group and command, and how user folders come from
 * environment values and the user-dirs file.
 */
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge/permissions.hpp"
#include "bridge/permissions_folders.hpp"

namespace korvel {
namespace {

// Even with empty folders the set holds 103 grants. set::insert returns false on a repeated name,
// and each grant must name only the window "main", have no webviews, accept only local pages and
// split into a non-empty group.
TEST(PermissionSet, GrantsEachCommandOnceForTheMainWindowOnly) {
  const PermissionSet set = make_permission_set({});
  EXPECT_EQ(set.grants.size(), 103u);
  std::set<std::string> names;
  for (const Grant& grant : set.grants) {
    EXPECT_TRUE(names.insert(grant.command).second) << grant.command;
    EXPECT_THAT(grant.windows, ::testing::ElementsAre("main")) << grant.command;
    EXPECT_TRUE(grant.webviews.empty());
    EXPECT_TRUE(grant.local_only);
    EXPECT_FALSE(split_command_name(grant.command).group.empty()) << grant.command;
  }
  // Write access covers pdf and csv files at any depth under the download, document and desktop
  // folders, but only pdf files directly inside the cache's documents folder. The fs group scope
  // also names that documents folder itself.
  EXPECT_EQ(set.scopes.at("fs:write").allow,
            (std::vector<std::string>{"$DOWNLOAD/**/*.pdf", "$DOWNLOAD/**/*.csv", "$DOCUMENT/**/*.pdf",
                                      "$DOCUMENT/**/*.csv", "$DESKTOP/**/*.pdf", "$DESKTOP/**/*.csv",
                                      "$APPCACHE/documents/*.pdf"}));
  EXPECT_EQ(set.group_scopes.at("fs").allow,
            (std::vector<std::string>{"$APPCACHE/documents", "$APPCACHE/documents/*.pdf"}));
}

TEST(PermissionSet, ChecksCommandWindowAndOrigin) {
  const PermissionSet set = make_permission_set({});
  struct Case {
    const char* command;
    const char* window;
    // Whether the request comes from a local page. Every false case must be refused, whatever the
    // command.
    bool local;
    bool allowed;
  } cases[] = {
      {"plugin:fs|write_file", "main", true, true},
      {"plugin:fs|mkdir", "main", true, true},
      {"plugin:path|join", "main", true, true},
      {"plugin:path|resolve_directory", "main", true, true},
      {"plugin:dialog|save", "main", true, true},
      {"plugin:opener|open_path", "main", true, true},
      {"plugin:process|restart", "main", true, true},
      {"plugin:updater|download_and_install", "main", true, true},
      {"plugin:window|title", "main", true, true},
      // A page of another origin gets nothing, granted or not.
      {"plugin:fs|write_file", "main", false, false},
      {"plugin:path|join", "main", false, false},
      // Another window gets nothing.
      {"plugin:fs|write_file", "other", true, false},
      {"plugin:fs|write_file", "", true, false},
      {"plugin:fs|write_file", "main2", true, false},
      // Never granted.
      {"plugin:fs|read_file", "main", true, false},
      {"plugin:fs|remove", "main", true, false},
      {"plugin:fs|rename", "main", true, false},
      {"plugin:fs|read_dir", "main", true, false},
      {"plugin:dialog|open", "main", true, false},
      {"plugin:dialog|message", "main", true, false},
      {"plugin:opener|open_url", "main", true, false},
      {"plugin:opener|reveal_item_in_dir", "main", true, false},
      {"plugin:process|exit", "main", true, false},
      // Names are compared exactly.
      {"plugin:FS|write_file", "main", true, false},
      {"plugin:fs|write_file ", "main", true, false},
      {"fs|write_file", "main", true, false},
      {"", "main", true, false},
  };
  // is_command_allowed yields the matching grant or nullptr, so comparing with nullptr gives the
  // yes-or-no answer the table expects.
  for (const Case& c : cases)
    EXPECT_EQ(is_command_allowed(set, c.command, c.window, "main", c.local) != nullptr, c.allowed)
        << c.command << " from " << c.window << (c.local ? " (local)" : " (remote)");
  EXPECT_EQ(command_not_allowed_message("plugin:fs|read_file"), "Command plugin:fs|read_file not allowed by ACL");
  // A granted command carries the name of its scope, which is the same key used in set.scopes
  // above.
  EXPECT_EQ(*is_command_allowed(set, "plugin:fs|write_file", "main", "", true)->scope, "fs:write");
}

TEST(CommandName, SplitsGroupAndCommand) {
  EXPECT_EQ(split_command_name("plugin:fs|write_file").group, "fs");
  EXPECT_EQ(split_command_name("plugin:fs|write_file").command, "write_file");
  // Only the first bar separates group from command, so any later bar stays part of the command.
  EXPECT_EQ(split_command_name("plugin:a|b|c").command, "b|c");
  // A missing "plugin:" prefix, an empty group, no bar at all or empty input each give an empty
  // group.
  for (const char* odd : {"fs|write_file", "plugin:|x", "plugin:fs", ""})
    EXPECT_TRUE(split_command_name(odd).group.empty()) << odd;
}

// home and xdg_cache_home stand for environment values, and user_dirs for the text of the
// user-dirs file. Trailing slashes are dropped and $HOME is replaced. A relative cache home falls
// back to the home's .cache. With no absolute home, every folder derived from it comes out empty,
// while an absolute cache home still gives app_cache.
TEST(UserFolders, ComeFromTheEnvironmentAndTheUserDirsFile) {
  struct Case {
    const char* what;
    FolderSources sources;
    // The expected folders are listed by position as app_cache, download, document, desktop,
    // matching the comparisons below.
    UserFolders expected;
  } cases[] = {
      {"defaults", {.home = "/home/u", .xdg_cache_home = std::nullopt, .user_dirs = ""},
       {"/home/u/.cache/com.korvel.desktop", "/home/u/Downloads", "/home/u/Documents", "/home/u/Desktop"}},
      {"configured",
       {.home = "/home/u/",
        .xdg_cache_home = "/var/cache/u/",
        .user_dirs = "# written by xdg-user-dirs-update\n"
                     "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                     "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"
                     "XDG_DOCUMENTS_DIR=\"/data/docs\"\n"},
       {"/var/cache/u/com.korvel.desktop", "/home/u/Téléchargements", "/data/docs", "/home/u/Bureau"}},
      // A folder set to the home folder is "none"; a relative or unquoted
      // value is not a folder; the last line of a name wins.
      {"odd lines",
       {.home = "/home/u",
        .xdg_cache_home = "relative/cache",
        .user_dirs = "XDG_DOWNLOAD_DIR=\"$HOME\"\n"
                     "XDG_DOCUMENTS_DIR=docs\n"
                     "XDG_DESKTOP_DIR=\"$HOME/One\"\nXDG_DESKTOP_DIR=\"$HOME/Two\"\n"
                     "XDG_DOWNLOAD_DIRS=\"/elsewhere\"\n"},
       {"/home/u/.cache/com.korvel.desktop", "/home/u/Downloads", "/home/u/Documents", "/home/u/Two"}},
      {"escaped quote", {.home = "/h", .xdg_cache_home = std::nullopt, .user_dirs = "XDG_DOWNLOAD_DIR=\"$HOME/a\\\"b\"\n"},
       {"/h/.cache/com.korvel.desktop", "/h/a\"b", "/h/Documents", "/h/Desktop"}},
      {"no home", {.home = std::nullopt, .xdg_cache_home = std::nullopt, .user_dirs = "XDG_DOWNLOAD_DIR=\"$HOME/D\"\n"},
       {"", "", "", ""}},
      {"relative home", {.home = "home", .xdg_cache_home = "/c", .user_dirs = ""}, {"/c/com.korvel.desktop", "", "", ""}},
  };
  for (const Case& c : cases) {
    // The second argument is the name appended to the cache folder, as every expected app_cache
    // shows.
    const UserFolders got = resolve_user_folders(c.sources, "com.korvel.desktop");
    EXPECT_EQ(got.app_cache, c.expected.app_cache) << c.what;
    EXPECT_EQ(got.download, c.expected.download) << c.what;
    EXPECT_EQ(got.document, c.expected.document) << c.what;
    EXPECT_EQ(got.desktop, c.expected.desktop) << c.what;
  }
}

}  // namespace
}  // namespace korvel
