#pragma once

#include <string_view>

namespace korvel {

// Scheme and origin under which the web view reaches the embedded client.
inline constexpr std::string_view kAppScheme = "korvel";
inline constexpr std::string_view kAppOrigin = "korvel://localhost";
inline constexpr std::string_view kAppIndexUrl = "korvel://localhost/index.html";

// Scheme and origin of the native command bridge.
inline constexpr std::string_view kBridgeScheme = "ipc";
inline constexpr std::string_view kBridgeOrigin = "ipc://localhost";

// Where a development build loads the client from instead of the table.
inline constexpr std::string_view kDevServerUrl = "http://localhost:4200/";

}  // namespace korvel
