#pragma once

#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "common/result.hpp"
#include "gobject_ptr.hpp"
#include "startup/window_shell.hpp"

namespace korvel::gtk {

struct ProfileFolders {
  std::string data;   // local storage, IndexedDB, cookies...
  std::string cache;  // HTTP and other caches
};

// The web view's profile folders, named after the application identifier
// under the user's data and cache folders.
ProfileFolders profile_folders(std::string_view identifier);

// A web context whose website data live in `folders`; both folders are
// created first, so that a profile that cannot be kept is reported at start
// instead of silently losing the user's session.
Result<GObjectPtr<WebKitWebContext>, ShellError> make_web_context(const ProfileFolders& folders);

}  // namespace korvel::gtk
