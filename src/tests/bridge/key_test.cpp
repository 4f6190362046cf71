/*
 * Checks the Z85 encoder against a fixed vector, the all-zero and all-ones groups, and an input
 * that does not fill whole groups. It also checks that make_bridge_key returns a 20-character key
 * drawn only from the Z85 alphabet and different on each call.
 */
#include <array>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "bridge/key.hpp"
#include "bridge/z85.hpp"

namespace korvel {
namespace {

TEST(Z85, EncodesTheReferenceVector) {
  const std::array<std::uint8_t, 8> bytes = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(bytes), "HelloWorld");
}

TEST(Z85, EncodesExtremesAndRefusesPartialGroups) {
  // Four input bytes give five characters. A three-byte input is not a whole number of groups, so
  // the encoder returns nullopt instead of a string.
  EXPECT_EQ(z85_encode(std::array<std::uint8_t, 4>{0, 0, 0, 0}), "00000");
  EXPECT_EQ(z85_encode(std::array<std::uint8_t, 4>{0xff, 0xff, 0xff, 0xff}), "%nSc0");
  EXPECT_EQ(z85_encode(std::array<std::uint8_t, 3>{1, 2, 3}), std::nullopt);
}

TEST(BridgeKey, IsTwentyZ85CharactersAndFreshEachTime) {
  const std::string alphabet =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
  std::set<std::string> keys;
  // Thirty-two keys go into a set. A repeated key would leave the set smaller than 32, so the
  // final check fails if any call returns a key seen before.
  for (int i = 0; i < 32; ++i) {
    const std::string key = make_bridge_key();
    ASSERT_EQ(key.size(), 20u);
    EXPECT_EQ(key.find_first_not_of(alphabet), std::string::npos) << key;
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 32u);
}

}  // namespace
}  // namespace korvel
