#pragma once

#include <cstddef>

namespace korvel {

// Matches `subject` against `pattern`, where an element for which `is_star`
// holds stands for any run (possibly empty) of subject elements and any other
// element must be `equal` to exactly one. The usual backtracking to the last
// star: linear in practice, never worse than |pattern| * |subject|. Used for
// "*" within a name, "**" across folder names and wildcard command labels.
template <class Pattern, class Subject, class IsStar, class Equal>
bool wildcard_match(const Pattern& pattern, const Subject& subject, IsStar is_star, Equal equal) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t p = 0, n = 0, star = kNone, resume = 0;
  while (n < subject.size()) {
    if (p < pattern.size() && is_star(pattern[p])) {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && equal(pattern[p], subject[n])) {
      ++p;
      ++n;
    } else if (star != kNone) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && is_star(pattern[p])) ++p;
  return p == pattern.size();
}

}  // namespace korvel
