#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

namespace korvel::gtk {

// Hands WebKit a complete answer to `request`: status, headers (a
// "Content-Type" among them becomes the response's content type) and body.
// Main thread only.
void finish_scheme_request(WebKitURISchemeRequest* request, int status,
                           const std::vector<std::pair<std::string, std::string>>& headers,
                           std::vector<std::uint8_t> body);

}  // namespace korvel::gtk
