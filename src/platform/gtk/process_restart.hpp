#pragma once

#include <string>
#include <vector>

#include "common/result.hpp"

namespace korvel::gtk {

// Starts this program's own executable anew with `arguments` (the command
// line as the program got it, its name first), without waiting for it; the
// caller then ends its own process. Fails with the system's description.
Result<Unit, std::string> start_again(const std::vector<std::string>& arguments);

}  // namespace korvel::gtk
