#pragma once

#include <cstdint>
#include <span>

namespace korvel {

// Fills `out` from the system's random source.
void system_random(std::span<std::uint8_t> out);

}  // namespace korvel
