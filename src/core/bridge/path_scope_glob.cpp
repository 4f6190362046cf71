#include "bridge/path_scope_glob.hpp"

#include "bridge/wildcard.hpp"

namespace korvel {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_char(char a, char b, bool ignore_case) { return ignore_case ? fold(a) == fold(b) : a == b; }

bool name_matches(std::string_view pattern, std::string_view name, bool ignore_case) {
  return wildcard_match(
      pattern, name, [](char c) { return c == '*'; },
      [ignore_case](char a, char b) { return same_char(a, b, ignore_case); });
}

struct PathName {
  std::string_view text;
  bool last;
};

}  // namespace

std::vector<std::string_view> split_names(std::string_view path) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

ScopeGlob::ScopeGlob(std::string_view literal_folder, std::string_view pattern) {
  const std::string_view first = literal_folder.empty() ? pattern : literal_folder;
  absolute_ = !first.empty() && is_separator(first.front());
  for (std::string_view name : split_names(literal_folder)) names_.push_back({std::string(name), true, false});
  for (std::string_view name : split_names(pattern)) names_.push_back({std::string(name), false, name == "**"});
  if (!names_.empty() && !names_.back().literal && !names_.back().any_folders &&
      names_.back().text.find('*') != std::string::npos)
    names_.back().folds_case = true;
}

bool ScopeGlob::matches(std::string_view path) const {
  if (path.empty() || is_separator(path.front()) != absolute_) return false;
  for (std::size_t i = 1; i < path.size(); ++i)
    if (is_separator(path[i]) && is_separator(path[i - 1])) return false;
  const std::vector<std::string_view> split = split_names(path);
  std::vector<PathName> names;
  for (std::size_t i = 0; i < split.size(); ++i) {
    if (split[i] == "." || split[i] == "..") return false;
    names.push_back({split[i], i + 1 == split.size()});
  }

  // The same matching as within a name, one level up: "**" is the star and a
  // whole name is the character. Letter case is ignored in the file's own
  // name only, where a wildcard name stands for it: this file system tells
  // "Downloads" from "downloads", so a folder differing in case is another
  // folder, outside the scope, and a file named like a scope's folder in
  // another case is a file beside that folder.
  return wildcard_match(
      names_, names, [](const Name& pattern) { return pattern.any_folders; },
      [](const Name& pattern, const PathName& name) {
        return pattern.literal ? pattern.text == name.text
                               : name_matches(pattern.text, name.text, name.last && pattern.folds_case);
      });
}

}  // namespace korvel
