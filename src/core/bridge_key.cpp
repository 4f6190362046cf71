/*
 * Makes the bridge key as 20 Z85 characters from 16 system-random bytes.
 */
#include "bridge_key.hpp"

#include <array>

#include "system_random.hpp"
#include "z85.hpp"

namespace korvel {

std::string make_bridge_key() {
  std::array<std::uint8_t, 16> bytes;
  system_random(bytes);
  return *z85_encode(bytes);
}

}  // namespace korvel
