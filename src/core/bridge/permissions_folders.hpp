#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvel {

// The real folders behind the scope variables and the path commands' base
// folders, found once at start-up. An empty member means the folder could not
// be found; patterns and commands that need it then match or resolve nothing.
struct UserFolders {
  std::string app_cache;  // $APPCACHE: the identifier's folder in the user's cache folder
  std::string download;   // $DOWNLOAD
  std::string document;   // $DOCUMENT
  std::string desktop;    // $DESKTOP
};

// What the folders are found from: the environment variables that name them
// and the text of the user's "user-dirs.dirs" file (empty when absent).
struct FolderSources {
  std::optional<std::string> home;             // HOME
  std::optional<std::string> xdg_cache_home;   // XDG_CACHE_HOME
  std::string user_dirs;                       // contents of user-dirs.dirs
};

UserFolders resolve_user_folders(const FolderSources& sources, std::string_view identifier);

// Reads HOME, XDG_CACHE_HOME, XDG_CONFIG_HOME and the user-dirs file of the
// running user.
FolderSources folder_sources_from_environment();

}  // namespace korvel
