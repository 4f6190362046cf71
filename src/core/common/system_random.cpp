#include "common/system_random.hpp"

#include <cstdlib>

#include <sodium.h>

namespace korvel {

void system_random(std::span<std::uint8_t> out) {
  // sodium_init is idempotent and thread-safe; without it there is no
  // trustworthy source at all, so stopping is the only safe answer.
  if (sodium_init() < 0) std::abort();
  randombytes_buf(out.data(), out.size());
}

}  // namespace korvel
