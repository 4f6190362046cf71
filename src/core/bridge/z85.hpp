#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace korvel {

// Z85 (ZeroMQ 32/Z85) text of `bytes`; the length must be a multiple of 4.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);

}  // namespace korvel
