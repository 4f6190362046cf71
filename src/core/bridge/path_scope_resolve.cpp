/*
 * Turns a path into the form that scope checks compare against. normalize_path only rewrites the
 * text, while canonical_path walks the absolute path name by name from the root and keeps a list
 * of steps. The list follows the system: each step that exists is checked with lstat, and a
 * symbolic link replaces the whole list with the steps of its target. Once a step is missing, the
 * names after it are appended without further system calls.
 */
#include "bridge/path_scope_resolve.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <unistd.h>
#include <sys/stat.h>
#include <vector>

namespace korvel {
namespace {

// Splits only at "/" and drops empty names, so "//a///b/" gives "a" and "b".
std::vector<std::string_view> names_of(std::string_view path) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// Carries the system's text for an errno value, for example ENAMETOOLONG.
PathError os_error(int code) { return {std::generic_category().message(code)}; }

// One resolved step of the path: where it leads and whether it exists.
struct Step {
  std::string path;
  bool exists;
};

// Avoids a doubled separator at the root: child_of("/", "a") is "/a" and child_of("/a", "b") is
// "/a/b".
std::string child_of(const std::string& parent, std::string_view name) {
  std::string child = parent;
  if (child != "/") child.push_back('/');
  child.append(name);
  return child;
}

// The steps of an absolute canonical path, all existing.
std::vector<Step> steps_of(const std::string& canonical) {
  // A realpath result exists from end to end, so every step is marked as existing.
  std::vector<Step> steps{{"/", true}};
  for (std::string_view name : names_of(canonical)) steps.push_back({child_of(steps.back().path, name), true});
  return steps;
}

}  // namespace

// Example: "a/../../b" keeps "a", the first ".." removes it, the second ".." finds nothing to
// remove in a relative path and is kept, giving "../b"; "/../x" gives "/x".
std::string normalize_path(std::string_view path) {
  const bool absolute = path.starts_with('/');
  std::vector<std::string_view> kept;
  for (std::string_view name : names_of(path)) {
    if (name == ".") continue;
    if (name == "..") {
      // A kept ".." cannot be cancelled by a later "..": "../.." stays "../..".
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!absolute) {
        kept.push_back(name);
      }
      continue;
    }
    kept.push_back(name);
  }
  // A relative path that cancels itself, such as "a/..", gives the empty string.
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out.push_back('/');
    out.append(kept[i]);
  }
  return out;
}

Result<std::string, PathError> canonical_path(std::string_view path) {
  // The system calls read c_str up to its first NUL, so they would resolve a shorter path than the
  // one that was checked.
  if (path.find('\0') != std::string_view::npos) return PathError{"the path holds a NUL byte"};
  if (path.size() >= PATH_MAX) return os_error(ENAMETOOLONG);

  std::string absolute(path);
  if (!path.starts_with('/')) {
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    if (!cwd) return os_error(errno);
    absolute = child_of(cwd.get(), path);
  }

  // The root is always the first step, and the size check below stops ".." from removing it.
  std::vector<Step> steps{{"/", true}};
  for (std::string_view name : names_of(absolute)) {
    if (name == ".") continue;
    if (name == "..") {
      if (steps.size() > 1) steps.pop_back();
      continue;
    }
    const Step& last = steps.back();
    std::string next = child_of(last.path, name);
    // Nothing can exist below a missing step, so the rest is built lexically; here ".." simply
    // drops the appended name.
    if (!last.exists) {
      steps.push_back({std::move(next), false});
      continue;
    }
    struct stat info;
    // lstat rather than stat, so that a link is seen as a link and can be followed explicitly.
    if (lstat(next.c_str(), &info) != 0) {
      // Missing entries and a file used as a folder count as parts that do not exist yet; any
      // other failure, such as EACCES or ELOOP, ends the resolution.
      if (errno != ENOENT && errno != ENOTDIR) return os_error(errno);
      steps.push_back({std::move(next), false});
      continue;
    }
    if (!S_ISLNK(info.st_mode)) {
      steps.push_back({std::move(next), true});
      continue;
    }
    // A link: carry on from where it leads, so that a later ".." climbs out
    // of the target as the system would, not out of the link's folder.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(next.c_str(), nullptr), &std::free);
    // realpath fails on a dangling link, a loop or a folder that cannot be searched.
    if (!real) return os_error(errno);
    steps = steps_of(real.get());
  }
  std::string canonical = steps.back().path;
  // Checked again because following links can make the result longer than the input.
  if (canonical.size() >= PATH_MAX) return os_error(ENAMETOOLONG);
  return canonical;
}

}  // namespace korvel
