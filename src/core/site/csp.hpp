#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <span>
#include <utility>

#include "site/embedded_table.hpp"

namespace korvel {

// Directive name to its sources, in the order the policy is written.
using CspDirectives = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The policy of one HTML answer: the configured directives, with "'self'",
// the nonces and the page's hashes added to the directives that are not
// `exempt` ("script-src" is created when absent).
CspDirectives page_policy(const CspDirectives& configured, std::span<const std::string> exempt,
                          std::span<const CspHash> hashes, std::span<const std::string> nonces);

// "name src src; name src ..."
std::string policy_text(const CspDirectives& policy);

}  // namespace korvel
