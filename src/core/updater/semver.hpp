#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// A version in the Semantic Versioning 2.0.0 grammar.
struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers after "-"
  std::vector<std::string> build;        // dot-separated identifiers after "+"

  // Same version in every part, build metadata included.
  bool operator==(const SemVer&) const = default;
};

// The whole text must be one version; no leading "v", no spaces.
std::optional<SemVer> parse_semver(std::string_view text);

// Precedence: numbers first, then the pre-release part (a version without one
// ranks above the same version with one); build metadata is ignored.
std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b);

}  // namespace korvel
