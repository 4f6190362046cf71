#include <gtest/gtest.h>

#include "site/asset_path.hpp"

namespace korvel {
namespace {

constexpr std::string_view kOrigin = "korvel://localhost";

TEST(RequestPath, FollowsTheAddressRules) {
  struct Case {
    std::string_view address;
    std::string expected;
  };
  const Case cases[] = {
      {"korvel://localhost", "index.html"},
      {"korvel://localhost/", "index.html"},
      {"korvel://localhost/index.html", "index.html"},
      {"korvel://localhost/patients?page=2", "patients"},
      {"korvel://localhost/patients#top?x", "patients"},
      {"korvel://localhost/?a=/main.js", "index.html"},
      {"korvel://localhost/avatars/", "avatars"},
      {"korvel://localhost//main.js", "/main.js"},  // one leading "/" only
      {"korvel://localhost\\main.js", "\\main.js"},
      {"korvel://localhost/main%2Djs", "main-js"},
      {"korvel://localhost/%2F", "/"},  // decoding comes after the trailing "/" rule
      {"korvel://localhost/a%2f", "a/"},
      {"korvel://localhost/bad%zzpercent%4", "bad%zzpercent%4"},
      {"korvel://localhost/caf%C3%A9", "caf\xC3\xA9"},
      {"korvel://localhost/x%FFy", "x\xEF\xBF\xBDy"},
      {"korvel://localhost/%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"http://example.com/main.js", "index.html"},
      {"", "index.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(request_path(c.address, kOrigin), c.expected) << c.address;
}

TEST(AssetKey, NormalisesLikeAWindowsPath) {
  struct Case {
    std::string_view path;
    std::string_view expected;
  };
  const Case cases[] = {
      {"index.html", "/index.html"},
      {"/main.js", "/main.js"},
      {"\\main.js", "/main.js"},
      {"a//b/./c", "/a/b/c"},
      {"a\\b/c\\", "/a/b/c"},
      {"../secret", "/../secret"},  // kept, and so never a stored key
      {"", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(asset_key(c.path), c.expected) << c.path;
}

TEST(CandidateKeys, EndWithTheStartPage) {
  const auto keys = candidate_keys("patients/7");
  EXPECT_EQ(keys[0], "/patients/7");
  EXPECT_EQ(keys[1], "/patients/7.html");
  EXPECT_EQ(keys[2], "/patients/7/index.html");
  EXPECT_EQ(keys[3], "/index.html");
}

TEST(Utf8Lossy, ReplacesEachInvalidSequence) {
  EXPECT_EQ(utf8_lossy("ok"), "ok");
  EXPECT_EQ(utf8_lossy("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");        // overlong
  EXPECT_EQ(utf8_lossy("\xE2\x82"), "\xEF\xBF\xBD");                      // truncated
  EXPECT_EQ(utf8_lossy("\xF4\x90\x80\x80"),  // past U+10FFFF
            "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(utf8_lossy("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace korvel
