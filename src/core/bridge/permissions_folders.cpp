#include "bridge/permissions_folders.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace korvel {
namespace {

// Absolute, without repeated or trailing "/"; empty when `path` is not
// absolute, so that a relative folder never ends up in a scope.
std::string clean_folder(std::string_view path) {
  if (!path.starts_with('/')) return {};
  std::string out;
  for (char c : path) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The value of `name` in a user-dirs.dirs text: lines such as
//   XDG_DOWNLOAD_DIR="$HOME/Downloads"
// where the value is either "$HOME/..." or an absolute path. Backslash
// escapes quote the next character.
std::optional<std::string> user_dir_entry(std::string_view text, std::string_view name, const std::string& home) {
  std::optional<std::string> found;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    if (!line.starts_with(name)) continue;
    line = trim(line.substr(name.size()));
    if (!line.starts_with('=')) continue;
    line = trim(line.substr(1));
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
    line = line.substr(1, line.size() - 2);
    std::string value;
    if (line.starts_with("$HOME")) {
      if (home.empty()) continue;
      value = home;
      line.remove_prefix(5);
      if (!line.empty() && line.front() != '/') continue;
    } else if (!line.starts_with('/')) {
      continue;
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      value.push_back(line[i]);
    }
    found = std::move(value);  // the last assignment wins, as for the shell
  }
  return found;
}

std::string user_dir(const FolderSources& sources, const std::string& home, std::string_view entry,
                     std::string_view fallback) {
  if (auto configured = user_dir_entry(sources.user_dirs, entry, home)) {
    std::string folder = clean_folder(*configured);
    // A folder set to the home folder itself means "none" to the user-dirs
    // convention; taking it would put the whole home folder in the scope.
    if (!folder.empty() && folder != home) return folder;
  }
  return home.empty() ? std::string() : home + "/" + std::string(fallback);
}

std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

UserFolders resolve_user_folders(const FolderSources& sources, std::string_view identifier) {
  const std::string home = clean_folder(sources.home.value_or(""));
  UserFolders folders;
  std::string cache = clean_folder(sources.xdg_cache_home.value_or(""));
  if (cache.empty() && !home.empty()) cache = home + "/.cache";
  if (!cache.empty()) folders.app_cache = (cache == "/" ? "" : cache) + "/" + std::string(identifier);
  folders.download = user_dir(sources, home, "XDG_DOWNLOAD_DIR", "Downloads");
  folders.document = user_dir(sources, home, "XDG_DOCUMENTS_DIR", "Documents");
  folders.desktop = user_dir(sources, home, "XDG_DESKTOP_DIR", "Desktop");
  return folders;
}

FolderSources folder_sources_from_environment() {
  FolderSources sources{.home = env("HOME"), .xdg_cache_home = env("XDG_CACHE_HOME"), .user_dirs = {}};
  std::string config = clean_folder(env("XDG_CONFIG_HOME").value_or(""));
  if (config.empty() && sources.home) config = clean_folder(*sources.home) + "/.config";
  if (!config.empty()) {
    std::ifstream file(config + "/user-dirs.dirs");
    std::ostringstream text;
    text << file.rdbuf();
    sources.user_dirs = text.str();
  }
  return sources;
}

}  // namespace korvel
