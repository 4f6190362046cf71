#pragma once

#include <cstdint>
#include <span>

namespace korvel {

struct Hash128 {
  std::uint64_t h1;  // first half of the output
  std::uint64_t h2;  // second half
};

// SipHash-c-d with 128-bit output, as in the reference implementation.
Hash128 siphash128(int c_rounds, int d_rounds, std::uint64_t k0, std::uint64_t k1,
                   std::span<const std::uint8_t> message);

// SipHash-c-d with the standard 64-bit output.
std::uint64_t siphash64(int c_rounds, int d_rounds, std::uint64_t k0, std::uint64_t k1,
                        std::span<const std::uint8_t> message);

inline Hash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> m) {
  return siphash128(1, 3, k0, k1, m);
}

}  // namespace korvel
