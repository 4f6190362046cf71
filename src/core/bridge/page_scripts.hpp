#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// Global the client reads to know it runs inside the desktop host.
inline constexpr std::string_view kPresenceFlagName = "__KORVEL_DESKTOP__";

// Operating-system name the bridge script reports to the page.
inline constexpr std::string_view kShellOsName = "linux";

// Command through which the page reads a channel's queued messages.
inline constexpr std::string_view kChannelFetchCommand = "plugin:__KORVEL_CHANNEL__|fetch";

std::string presence_flag_script();

// The command bridge's page script with the per-run key filled in.
std::string bridge_script(std::string_view bridge_key, std::string_view os_name,
                          std::string_view channel_fetch_command);

// The opener group's link-click script.
std::string opener_link_script();

}  // namespace korvel
