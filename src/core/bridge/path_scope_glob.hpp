#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// One file-scope pattern, compiled once. "/" and "\" both separate names on
// either side; ASCII letters of the file's own (last) name compare without
// regard to case, folder names and every other byte exactly; "*" stands for any run of characters within one name (a leading
// "." included) and a name that is exactly "**" for any number of names, none
// included. A folder given apart (a resolved folder variable) is compared as
// plain text: a "*" in a user's folder name is not a wildcard.
class ScopeGlob {
 public:
  ScopeGlob(std::string_view literal_folder, std::string_view pattern);

  // `path` must be absolute and normalised. A path holding an empty, "." or
  // ".." name never matches: those names would let "**" step outside.
  bool matches(std::string_view path) const;

 private:
  struct Name {
    std::string text;
    bool literal = false;
    bool any_folders = false;  // "**"
  };
  std::vector<Name> names_;
  bool absolute_ = false;
};

// Splits at "/" and "\", dropping empty names.
std::vector<std::string_view> split_names(std::string_view path);

}  // namespace korvel
