#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bridge/protocol.hpp"

namespace korvel {

std::string presence_flag_script();

// The command bridge's page script with the per-run key filled in.
std::string bridge_script(std::string_view bridge_key, std::string_view os_name,
                          std::string_view channel_fetch_command);

// The opener group's link-click script.
std::string opener_link_script();

}  // namespace korvel
