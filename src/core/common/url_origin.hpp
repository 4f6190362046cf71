#pragma once

#include <string>
#include <string_view>

namespace korvel {

// "scheme://host[:port]" of an absolute address, lower-cased scheme and host;
// empty when the address has no scheme or host.
std::string url_origin(std::string_view url);

}  // namespace korvel
