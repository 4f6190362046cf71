#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/path_scope_glob.hpp"
#include "bridge/permissions.hpp"

namespace korvel {

// A compiled file scope: its patterns with the folder variables resolved, and
// the single files admitted at run time (the save dialog's choices).
class PathScope {
 public:
  PathScope(const FileScopeEntries& entries, const UserFolders& folders);

  PathScope(const PathScope&) = delete;
  PathScope& operator=(const PathScope&) = delete;

  // Admits exactly this file, as written and in its canonical form.
  void allow_file(std::string_view path);

  // `canonical` is a result of canonical_path.
  bool allows(std::string_view canonical) const;
  bool denies(std::string_view canonical) const;

 private:
  std::vector<ScopeGlob> allow_;
  std::vector<ScopeGlob> deny_;
  mutable std::mutex files_lock_;  // taken for each check and each addition
  std::vector<std::string> files_;
};

// Checks `path` against a command's own scope and its group's scope (either
// may be missing). Allowed: the canonical path, which is the one the command
// must then use, so that what was checked is what is touched.
std::optional<std::string> is_path_allowed(const PathScope* own, const PathScope* group, std::string_view path);

// Every scope of a permission set, compiled once for the run.
class FileScopes {
 public:
  explicit FileScopes(const PermissionSet& set);

  const PathScope* scope(std::string_view key) const;
  const PathScope* group_scope(std::string_view group) const;

  // Adds one file to the "fs" group's allowed paths.
  void allow_file(std::string_view path);

 private:
  std::map<std::string, std::unique_ptr<PathScope>, std::less<>> scopes_;
  std::map<std::string, std::unique_ptr<PathScope>, std::less<>> group_scopes_;
};

}  // namespace korvel
