#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// One file-scope pattern, compiled once. "/" and "\" both separate names on
// either side; ASCII letters of the file's own name compare without regard
// to case where the pattern's last name is a wildcard name ("*.pdf" takes
// "RAPPORT.PDF"), every other name and byte exactly: this file system tells
// "documents" from "documEnts", so a pattern naming one folder or file names
// that one only, not a file beside it in another case. "*" stands for any run
// of characters within one name (a leading "." included) and a name that is
// exactly "**" for any number of names, none included. A folder given apart (a resolved folder variable) is compared as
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
    bool folds_case = false;   // the pattern's last name, holding a "*"
  };
  std::vector<Name> names_;
  bool absolute_ = false;
};

// Splits at "/" and "\", dropping empty names.
std::vector<std::string_view> split_names(std::string_view path);

}  // namespace korvel
