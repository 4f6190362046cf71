/*
 * Implements SipHash-c-d over a byte span with 64- or 128-bit output. State holds the four lanes.
 * Message words are absorbed eight bytes at a time with c rounds each, and finalization runs d
 * rounds per output word.
 */
#include "site/siphash.hpp"

#include <bit>

namespace korvel {
namespace {

struct State {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
  void rounds(int n) {
    for (int i = 0; i < n; ++i) round();
  }
  void absorb(std::uint64_t m, int c_rounds) {
    v3 ^= m;
    rounds(c_rounds);
    v0 ^= m;
  }
  std::uint64_t fold() const { return v0 ^ v1 ^ v2 ^ v3; }
};

std::uint64_t load_le64(const std::uint8_t* p) {
  std::uint64_t value = 0;
  // Reads little-endian regardless of host byte order, so p[0] ends up in the low byte.
  for (int i = 7; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

}  // namespace

namespace {

Hash128 siphash(int c_rounds, int d_rounds, std::uint64_t k0, std::uint64_t k1,
                std::span<const std::uint8_t> message, bool wide) {
  State s{0x736f6d6570736575ULL ^ k0, 0x646f72616e646f6dULL ^ k1, 0x6c7967656e657261ULL ^ k0,
          0x7465646279746573ULL ^ k1};
  // The 128-bit variant diverges from the start, so its first word differs from the 64-bit hash.
  if (wide) s.v1 ^= 0xee;

  const std::size_t full = message.size() / 8 * 8;
  for (std::size_t i = 0; i < full; i += 8) s.absorb(load_le64(message.data() + i), c_rounds);

  // The top byte holds the length mod 256, and the 0 to 7 leftover bytes fill the low bytes. An
  // 11-byte message absorbs one full word, then (11 << 56) | m8 | m9 << 8 | m10 << 16.
  std::uint64_t last = static_cast<std::uint64_t>(message.size()) << 56;
  for (std::size_t i = full; i < message.size(); ++i)
    last |= std::uint64_t{message[i]} << (8 * (i - full));
  s.absorb(last, c_rounds);

  s.v2 ^= wide ? 0xee : 0xff;
  s.rounds(d_rounds);
  const std::uint64_t h1 = s.fold();
  if (!wide) return {h1, 0};
  // The second word comes from more rounds on the same state, after another lane tweak.
  s.v1 ^= 0xdd;
  s.rounds(d_rounds);
  return {h1, s.fold()};
}

}  // namespace

Hash128 siphash128(int c_rounds, int d_rounds, std::uint64_t k0, std::uint64_t k1,
                   std::span<const std::uint8_t> message) {
  return siphash(c_rounds, d_rounds, k0, k1, message, true);
}

std::uint64_t siphash64(int c_rounds, int d_rounds, std::uint64_t k0, std::uint64_t k1,
                        std::span<const std::uint8_t> message) {
  return siphash(c_rounds, d_rounds, k0, k1, message, false).h1;
}

}  // namespace korvel
