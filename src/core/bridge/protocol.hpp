#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The names the page side and the host share, made from protocol.json.
#include "bridge/protocol_names.hpp"

namespace korvel {

// Request or answer headers in the order they came; names compare without
// regard to case.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The first header named `name`, or nullptr.
const std::string* find_header(const HeaderList& headers, std::string_view name);

}  // namespace korvel
