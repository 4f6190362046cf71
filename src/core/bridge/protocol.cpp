/*
 * Looks up a header by name with ASCII-only case folding, scanning the list in arrival order so
 * that the first match wins.
 */
#include "bridge/protocol.hpp"

namespace korvel {

const std::string* find_header(const HeaderList& headers, std::string_view name) {
  const auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      // Only A to Z are folded; any byte outside ASCII letters must match exactly.
      const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
      if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
  };
  for (const auto& [key, value] : headers)
    if (same(key, name)) return &value;
  return nullptr;
}

}  // namespace korvel
