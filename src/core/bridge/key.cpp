/*
 * Makes the bridge key: 16 system-random bytes, Z85-encoded into 20 characters.
 */
#include "bridge/key.hpp"

#include <array>

#include "bridge/z85.hpp"
#include "common/system_random.hpp"

namespace korvel {

std::string make_bridge_key() {
  std::array<std::uint8_t, 16> bytes;
  system_random(bytes);
  return *z85_encode(bytes);
}

}  // namespace korvel
