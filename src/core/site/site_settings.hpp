#pragma once

#include <string>
#include <vector>

#include "site/csp.hpp"
#include "site/embedded_table.hpp"

namespace korvel {

// What the host's origin is served from, fixed when the scheme handler is
// made: the client's files and the policy of its pages.
struct SiteSettings {
  const EmbeddedTable* assets = nullptr;          // nullptr: every address is "asset not found"
  CspDirectives csp;                              // the configured directives of an HTML answer
  std::vector<std::string> csp_exempt_directives; // the host adds nothing to these
};

}  // namespace korvel
