/*
 * Builds a page's content-security-policy from ordered directive lists, adding sources by name
 * without reordering, then writes the result as header text.
 */
#include "site/csp.hpp"

#include <algorithm>

namespace korvel {
namespace {

// Returns the named directive's sources, appending an empty directive at the end when it is
// absent. The returned reference lasts only until the next append to `policy`.
std::vector<std::string>& directive(CspDirectives& policy, std::string_view name) {
  for (auto& [n, sources] : policy)
    if (n == name) return sources;
  return policy.emplace_back(std::string(name), std::vector<std::string>{}).second;
}

void add_once(std::vector<std::string>& sources, std::string source) {
  if (std::find(sources.begin(), sources.end(), source) == sources.end())
    sources.push_back(std::move(source));
}

}  // namespace

CspDirectives page_policy(const CspDirectives& configured, std::span<const std::string> exempt_directives,
                          std::span<const CspHash> hashes, std::span<const std::string> nonces) {
  CspDirectives policy = configured;
  const auto exempt = [&](std::string_view name) {
    return std::find(exempt_directives.begin(), exempt_directives.end(), name) != exempt_directives.end();
  };

  if (!exempt("script-src")) {
    auto& scripts = directive(policy, "script-src");
    add_once(scripts, "'self'");
    // Only 'self' is deduplicated; each nonce is added as given.
    for (const auto& nonce : nonces) scripts.push_back("'nonce-" + nonce + "'");
  }
  for (const CspHash& hash : hashes) {
    // A style hash is dropped when style-src is exempt; otherwise style-src is created at the end
    // if missing.
    const std::string_view name = hash.kind == CspHashKind::script ? "script-src" : "style-src";
    if (!exempt(name)) directive(policy, name).emplace_back(hash.source);
  }
  return policy;
}

std::string policy_text(const CspDirectives& policy) {
  std::string text;
  for (const auto& [name, sources] : policy) {
    // A directive with no sources is written as its bare name, as in "default-src 'self';
    // upgrade-insecure-requests".
    if (!text.empty()) text += "; ";
    text += name;
    for (const auto& source : sources) {
      text += ' ';
      text += source;
    }
  }
  return text;
}

}  // namespace korvel
