#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "site/embedded_table.hpp"
#include "startup/app_context.hpp"

namespace korvel {

// The policy of one HTML answer: the configured directives, with "'self'",
// the nonces and the page's hashes added to the directives that are not
// exempt ("script-src" is created when absent).
CspDirectives page_policy(const AppConfig& config, std::span<const CspHash> hashes,
                          std::span<const std::string> nonces);

// "name src src; name src ..."
std::string policy_text(const CspDirectives& policy);

}  // namespace korvel
