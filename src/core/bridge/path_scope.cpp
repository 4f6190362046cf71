#include "bridge/path_scope.hpp"

#include <array>
#include <utility>

#include "bridge/path_scope_resolve.hpp"

namespace korvel {
namespace {

// The folder a pattern's leading variable stands for; nullopt when the
// pattern starts with no variable. An unknown variable or a folder that could
// not be found gives an empty folder, and the pattern is then left out: an
// empty "$DOWNLOAD" must not turn "$DOWNLOAD/**/*.pdf" into "/**/*.pdf".
struct SplitPattern {
  std::optional<std::string> folder;
  std::string_view rest;
};

SplitPattern split_variable(std::string_view pattern, const UserFolders& folders) {
  if (!pattern.starts_with('$')) return {std::nullopt, pattern};
  std::size_t end = pattern.find_first_of("/\\");
  if (end == std::string_view::npos) end = pattern.size();
  const std::string_view name = pattern.substr(0, end);
  const std::array<std::pair<std::string_view, const std::string*>, 4> variables{{
      {"$APPCACHE", &folders.app_cache},
      {"$DOWNLOAD", &folders.download},
      {"$DOCUMENT", &folders.document},
      {"$DESKTOP", &folders.desktop},
  }};
  for (const auto& [variable, folder] : variables)
    if (name == variable) return {*folder, pattern.substr(end)};
  return {std::string(), pattern};
}

void add_pattern(std::vector<ScopeGlob>& out, std::string_view pattern, const UserFolders& folders) {
  const SplitPattern split = split_variable(pattern, folders);
  if (!split.folder) {
    if (pattern.starts_with('/')) out.emplace_back("", pattern);
    return;  // a relative pattern could match nothing once paths are absolute
  }
  if (split.folder->empty()) return;
  out.emplace_back(*split.folder, split.rest);
  // The same folder reached through links: paths are checked in canonical
  // form, so the pattern must be entered in that form too.
  if (auto real = canonical_path(*split.folder); real && real.value() != *split.folder)
    out.emplace_back(real.value(), split.rest);
}

bool any_matches(const std::vector<ScopeGlob>& globs, std::string_view path) {
  for (const ScopeGlob& glob : globs)
    if (glob.matches(path)) return true;
  return false;
}

}  // namespace

PathScope::PathScope(const FileScopeEntries& entries, const UserFolders& folders) {
  for (const std::string& pattern : entries.allow) add_pattern(allow_, pattern, folders);
  for (const std::string& pattern : entries.deny) add_pattern(deny_, pattern, folders);
}

void PathScope::allow_file(std::string_view path) {
  std::string written = normalize_path(path);
  std::optional<std::string> real;
  if (auto canonical = canonical_path(path)) real = std::move(canonical).value();
  std::lock_guard lock(files_lock_);
  if (written.starts_with('/')) files_.push_back(written);
  if (real && *real != written) files_.push_back(std::move(*real));
}

bool PathScope::allows(std::string_view canonical) const {
  {
    // A file the user chose is admitted as exactly that file: its name is
    // not a pattern ("*" in it is a plain character) and, on a file system
    // where case matters, "Report.csv" is another file than "report.csv".
    std::lock_guard lock(files_lock_);
    for (const std::string& file : files_)
      if (file == canonical) return true;
  }
  // Here "\" is an ordinary character of a name, while the patterns read it
  // as a separator: "Downloads\x" is a sibling of Downloads, not a folder in
  // it. Such a path can only be admitted as a chosen file.
  if (canonical.find('\\') != std::string_view::npos) return false;
  return any_matches(allow_, canonical);
}

bool PathScope::denies(std::string_view canonical) const { return any_matches(deny_, canonical); }

std::optional<std::string> is_path_allowed(const PathScope* own, const PathScope* group, std::string_view path) {
  auto canonical = canonical_path(path);
  if (!canonical) return std::nullopt;
  const std::string& real = canonical.value();
  if ((own && own->denies(real)) || (group && group->denies(real))) return std::nullopt;
  if ((own && own->allows(real)) || (group && group->allows(real))) return real;
  return std::nullopt;
}

FileScopes::FileScopes(const PermissionSet& set) {
  for (const auto& [key, entries] : set.scopes)
    scopes_.emplace(key, std::make_unique<PathScope>(entries, set.folders));
  for (const auto& [group, entries] : set.group_scopes)
    group_scopes_.emplace(group, std::make_unique<PathScope>(entries, set.folders));
  // The save dialog adds its files here even if the set gives "fs" no scope;
  // made now so that the map never changes once requests are served.
  if (!group_scopes_.contains("fs"))
    group_scopes_.emplace("fs", std::make_unique<PathScope>(FileScopeEntries{}, set.folders));
}

const PathScope* FileScopes::scope(std::string_view key) const {
  const auto found = scopes_.find(key);
  return found == scopes_.end() ? nullptr : found->second.get();
}

const PathScope* FileScopes::group_scope(std::string_view group) const {
  const auto found = group_scopes_.find(group);
  return found == group_scopes_.end() ? nullptr : found->second.get();
}

void FileScopes::allow_file(std::string_view path) {
  group_scopes_.find("fs")->second->allow_file(path);
}

}  // namespace korvel
