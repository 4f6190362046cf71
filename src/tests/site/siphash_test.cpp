#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "site/siphash.hpp"

namespace korvel {
namespace {

std::vector<std::uint8_t> counting_bytes(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

constexpr std::uint64_t kRefK0 = 0x0706050403020100ULL;  // key bytes 00..0f
constexpr std::uint64_t kRefK1 = 0x0f0e0d0c0b0a0908ULL;

std::uint64_t le64(const std::array<std::uint8_t, 16>& b, int offset) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[offset + i];
  return v;
}

// The reference implementation's vectors: key 00..0f, messages 00, 00 01, ...
TEST(SipHash, MatchesReference24With128BitOutput) {
  const std::array<std::array<std::uint8_t, 16>, 4> expected = {{
      {0xa3, 0x81, 0x7f, 0x04, 0xba, 0x25, 0xa8, 0xe6, 0x6d, 0xf6, 0x72, 0x14, 0xc7, 0x55, 0x02, 0x93},
      {0xda, 0x87, 0xc1, 0xd8, 0x6b, 0x99, 0xaf, 0x44, 0x34, 0x76, 0x59, 0x11, 0x9b, 0x22, 0xfc, 0x45},
      {0x81, 0x77, 0x22, 0x8d, 0xa4, 0xa4, 0x5d, 0xc7, 0xfc, 0xa3, 0x8b, 0xde, 0xf6, 0x0a, 0xff, 0xe4},
      {0x9c, 0x70, 0xb6, 0x0c, 0x52, 0x67, 0xa9, 0x4e, 0x5f, 0x33, 0xb6, 0xb0, 0x29, 0x85, 0xed, 0x51},
  }};
  for (std::size_t len = 0; len < expected.size(); ++len) {
    const auto h = siphash128(2, 4, kRefK0, kRefK1, counting_bytes(len));
    EXPECT_EQ(h.h1, le64(expected[len], 0)) << "length " << len;
    EXPECT_EQ(h.h2, le64(expected[len], 8)) << "length " << len;
  }
  // Lengths past one block exercise the full-word loop and the tail together.
  const std::array<std::uint8_t, 16> fifteen = {0x54, 0x93, 0xe9, 0x99, 0x33, 0xb0, 0xa8, 0x11,
                                                0x7e, 0x08, 0xec, 0x0f, 0x97, 0xcf, 0xc3, 0xd9};
  const auto h15 = siphash128(2, 4, kRefK0, kRefK1, counting_bytes(15));
  EXPECT_EQ(h15.h1, le64(fifteen, 0));
  EXPECT_EQ(h15.h2, le64(fifteen, 8));
}

TEST(SipHash, MatchesPublishedVectors) {
  struct Case {
    int c, d;
    std::uint64_t k0, k1;
    std::string message;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {2, 4, kRefK0, kRefK1, "", 0x726fdb47dd0e0e31ULL},
      {2, 4, kRefK0, kRefK1, std::string("\x00\x01\x02\x03\x04\x05\x06\x07", 8), 0x93f5f5799a932462ULL},
      {1, 3, 0, 0, "", 0xd1fba762150c532cULL},
      {1, 3, 0, 0, "siphash", 0x8264ceeccb16bcbeULL},
      {1, 3, 0, 0, "digest-sip_hash", 0xce31007e34130c0aULL},
  };
  for (const auto& c : cases) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.message.data());
    EXPECT_EQ(siphash64(c.c, c.d, c.k0, c.k1, {bytes, c.message.size()}), c.expected) << c.message;
  }
}

}  // namespace
}  // namespace korvel
