/*
 * Checks parse_semver against the Semantic Versioning 2.0.0 grammar and compare_precedence against
 * its ordering. compare_precedence answers a negative, zero or positive value. The last test uses
 * it to decide which versions count as newer than a host at 1.2.7.
 */
#include <gtest/gtest.h>

#include "updater/semver.hpp"

namespace korvel {
namespace {

TEST(SemVer, ParsesEveryPartOfTheGrammar) {
  const auto v = parse_semver("1.20.3-beta.11.x-y+build.007");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->major, 1u);
  EXPECT_EQ(v->minor, 20u);
  EXPECT_EQ(v->patch, 3u);
  EXPECT_EQ(v->pre_release, (std::vector<std::string>{"beta", "11", "x-y"}));
  EXPECT_EQ(v->build, (std::vector<std::string>{"build", "007"}));
  EXPECT_TRUE(parse_semver("0.0.0").has_value());
  // Each numeric part holds up to 2^64-1 = 18446744073709551615. One more is refused in the next
  // test.
  EXPECT_TRUE(parse_semver("18446744073709551615.0.0").has_value());
}

// These are refused: missing or extra parts, prefixes, surrounding spaces, and leading zeros in
// version numbers or numeric pre-release identifiers. The 007 in build metadata, by contrast,
// passes. Empty identifiers and characters other than alphanumerics and hyphen are refused too.
TEST(SemVer, RefusesTextOutsideTheGrammar) {
  for (const char* text : {"", "1", "1.2", "1.2.3.4", "v1.2.3", " 1.2.3", "1.2.3 ", "01.2.3", "1.02.3", "1.2.03",
                           "1.2.3-", "1.2.3+", "1.2.3-a..b", "1.2.3-01", "1.2.3-a_b", "1.2.3+a..b", "1.2.x",
                           "-1.2.3", "1.2.3-+b", "18446744073709551616.0.0"})
    EXPECT_FALSE(parse_semver(text).has_value()) << '"' << text << '"';
}

// The ordering example of Semantic Versioning 2.0.0, item 11, each strictly
// below the next.
TEST(SemVer, OrdersByPrecedence) {
  const std::vector<std::string> ascending = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                                              "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0",
                                              "1.0.1", "1.1.0", "2.0.0", "10.0.0"};
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    const auto lower = parse_semver(ascending[i]);
    const auto higher = parse_semver(ascending[i + 1]);
    ASSERT_TRUE(lower && higher) << ascending[i];
    EXPECT_TRUE(compare_precedence(*lower, *higher) < 0) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_TRUE(compare_precedence(*higher, *lower) > 0) << ascending[i + 1] << " > " << ascending[i];
  }
}

TEST(SemVer, IgnoresBuildMetadataForPrecedenceButNotForEquality) {
  const auto a = parse_semver("1.2.7+a");
  const auto b = parse_semver("1.2.7+b");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(compare_precedence(*a, *b) == 0);
  EXPECT_FALSE(*a == *b);
}

TEST(SemVer, ComparesHugePreReleaseNumbersWithoutOverflow) {
  // Both numbers are above 2^64-1, yet the 20-digit one still ranks below the 21-digit one.
  const auto a = parse_semver("1.0.0-99999999999999999999");
  const auto b = parse_semver("1.0.0-100000000000000000000");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(compare_precedence(*a, *b) < 0);
}

// Whether a manifest's version is an update for the host's 1.2.7.
TEST(SemVer, DecidesWhatIsNewerThanTheHostVersion) {
  const struct {
    const char* offered;
    bool newer;
  } cases[] = {
      {"1.2.7", false},        {"1.2.6", false},       {"0.9.9", false},      {"1.2.7-rc.1", false},
      {"1.2.7+build.5", false}, {"1.2.8", true},        {"1.3.0", true},       {"2.0.0", true},
      {"1.3.0-beta.1", true},  {"1.2.8-alpha", true},
  };
  const auto current = parse_semver("1.2.7");
  ASSERT_TRUE(current);
  for (const auto& c : cases) {
    const auto offered = parse_semver(c.offered);
    ASSERT_TRUE(offered) << c.offered;
    // A pre-release of the host version ranks below it (1.2.7-rc.1), and build metadata does not
    // count (1.2.7+build.5). A pre-release of a later version is newer (1.2.8-alpha).
    EXPECT_EQ(compare_precedence(*offered, *current) > 0, c.newer) << c.offered;
  }
}

}  // namespace
}  // namespace korvel
