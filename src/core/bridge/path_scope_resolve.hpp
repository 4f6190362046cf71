#pragma once

#include <string>
#include <string_view>

#include "common/result.hpp"

namespace korvel {

struct PathError {
  std::string description;
};

// The lexical normal form of a path on this platform ("/" separates names):
// a leading "/" kept, repeated "/" and "." names dropped, ".." removing the
// name before it (at the root it is dropped, at the start of a relative path
// kept). Empty when nothing is left of a relative path. Touches no file.
std::string normalize_path(std::string_view path);

// Where `path` really leads: made absolute against the working folder, with
// every part that exists resolved as the system resolves it (symbolic links
// followed, ".." taken after them) and the part that does not exist yet
// appended as written, normalised. A path that holds a NUL byte, is too long,
// or whose existing part cannot be resolved (a loop, a dangling link, no
// permission) has no such form: the error tells why.
Result<std::string, PathError> canonical_path(std::string_view path);

}  // namespace korvel
