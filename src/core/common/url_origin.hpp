#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// "scheme://host[:port]" of an absolute address, lower-cased scheme and host;
// empty when the address has no scheme or host.
std::string url_origin(std::string_view url);

// The origins whose pages are the host's own: the app's scheme, and the
// origin of each absolute window address (a development build loads the
// client from its own server).
std::vector<std::string> local_origins(std::span<const std::string> window_addresses);

// Whether `url` is a page of one of `origins`.
bool is_local_address(std::string_view url, std::span<const std::string> origins);

}  // namespace korvel
