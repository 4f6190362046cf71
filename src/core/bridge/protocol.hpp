#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvel {

// Names shared by the page side of the command bridge and the host.
inline constexpr std::string_view kInvokeKeyHeader = "Korvel-Invoke-Key";
inline constexpr std::string_view kCallbackHeader = "Korvel-Callback";
inline constexpr std::string_view kErrorCallbackHeader = "Korvel-Error";
inline constexpr std::string_view kResponseStatusHeader = "Korvel-Response-Status";

// Name under which the page posts to the web view's message channel when
// requests to the bridge's address are blocked.
inline constexpr std::string_view kBridgeMessageHandler = "korvelIpc";

// The page object that holds `invoke` and takes the host's deliveries.
inline constexpr std::string_view kBridgeGlobal = "__KORVEL_IPC__";

// Prefix of a channel argument, followed by the channel's callback number.
inline constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

// Request or answer headers in the order they came; names compare without
// regard to case.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The first header named `name`, or nullptr.
const std::string* find_header(const HeaderList& headers, std::string_view name);

}  // namespace korvel
