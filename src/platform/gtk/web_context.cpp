/*
 * Finds and prepares the web view's profile storage. `profile_folders` joins the identifier onto
 * GLib's user data and cache folders. `make_web_context` creates both folders with owner-only
 * permissions, stopping at the first failure with the system's reason. It then builds a website
 * data manager rooted in them and a web context that uses that manager.
 */
#include "web_context.hpp"

#include <cerrno>
#include <cstring>

#include <glib/gstdio.h>

namespace korvel::gtk {
namespace {

// Owner-only: the profile holds the signed-in session's tokens.
constexpr int kFolderMode = 0700;

Result<Unit, ShellError> make_folder(const std::string& path) {
  // Creates every missing parent as well, and succeeds when the folder already exists.
  if (g_mkdir_with_parents(path.c_str(), kFolderMode) != 0) {
    // errno is copied at once, before the string building below can allocate and overwrite it.
    const int error = errno;
    return ShellError{"cannot create the profile folder " + path + ": " + std::strerror(error)};
  }
  return Unit{};
}

std::string child_of(const char* parent, std::string_view name) {
  // The GLib string is freed by `GCharPtr` once it has been copied into the returned
  // `std::string`.
  GCharPtr path(g_build_filename(parent, std::string(name).c_str(), nullptr));
  return path.get();
}

}  // namespace

ProfileFolders profile_folders(std::string_view identifier) {
  return {child_of(g_get_user_data_dir(), identifier), child_of(g_get_user_cache_dir(), identifier)};
}

Result<GObjectPtr<WebKitWebContext>, ShellError> make_web_context(const ProfileFolders& folders) {
  // The data folder is made first. If it fails, the cache folder is not attempted.
  for (const std::string* folder : {&folders.data, &folders.cache}) {
    if (auto made = make_folder(*folder); !made) return made.error();
  }
  auto data_manager = adopt(webkit_website_data_manager_new(
      "base-data-directory", folders.data.c_str(), "base-cache-directory", folders.cache.c_str(),
      nullptr));
  return adopt(webkit_web_context_new_with_website_data_manager(data_manager.get()));
}

}  // namespace korvel::gtk
