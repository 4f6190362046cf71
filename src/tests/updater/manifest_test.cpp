/*
 * Checks how the updater handles its manifest and endpoints. parse_update_manifest validates the
 * server's JSON answer, and is_rfc3339_date_time checks pub_date. fill_endpoint_placeholders and
 * uses_https work on endpoint addresses, and choose_package picks a download from the platforms
 * table or the top-level fields. The target helpers name this build. The manifest helper turns a
 * parse failure into a test failure plus an empty manifest, so later checks in the same test still
 * run.
 */
#include <gtest/gtest.h>

#include "updater/manifest.hpp"

namespace korvel {
namespace {

// Targets list os, arch and installer kind. unknown is the kind installer_kind_from_setting gives
// for settings it does not recognise.
const UpdateTarget kLinuxDeb{"linux", "x86_64", "deb"};
const UpdateTarget kLinuxUnknown{"linux", "x86_64", "unknown"};
const UpdateTarget kWindowsNsis{"windows", "x86_64", "nsis"};

UpdateManifest manifest(const std::string& json) {
  auto parsed = parse_update_manifest(json);
  EXPECT_TRUE(parsed.ok()) << json << ": " << (parsed.ok() ? "" : parsed.error());
  return parsed.ok() ? parsed.value() : UpdateManifest{};
}

// Fields outside the schema, such as extra, stay reachable through raw. In the minimal manifest
// the notes are null and pub_date and platforms are absent, so those optionals stay empty, and the
// top-level url and signature are accepted instead.
TEST(UpdateManifest, ReadsEveryField) {
  const auto m = manifest(R"({"version": "1.3.0-beta.1", "notes": "Fixes", "pub_date": "2024-05-01T12:30:00Z",
      "platforms": {"windows-x86_64": {"url": "https://u/a.exe", "signature": "c2ln"}}, "extra": [1]})");
  EXPECT_EQ(m.version_text, "1.3.0-beta.1");
  EXPECT_EQ(m.version.pre_release, (std::vector<std::string>{"beta", "1"}));
  EXPECT_EQ(m.notes, "Fixes");
  EXPECT_EQ(m.pub_date, "2024-05-01T12:30:00Z");
  ASSERT_TRUE(m.platforms.has_value());
  EXPECT_EQ(m.platforms->at("windows-x86_64").url, "https://u/a.exe");
  EXPECT_EQ(m.raw.at("extra"), nlohmann::json::array({1}));

  const auto minimal = manifest(R"({"version": "2.0.0", "notes": null, "url": "https://u/p", "signature": "s"})");
  EXPECT_FALSE(minimal.notes.has_value());
  EXPECT_FALSE(minimal.pub_date.has_value());
  EXPECT_FALSE(minimal.platforms.has_value());
}

// These are refused: text that is not one JSON object, and a version that is not a string or not a
// full three-part version (a v prefix fails too). Also refused: notes of the wrong type, a date
// that is not RFC 3339, and a platforms value that is not an object of objects. A url that is not
// a string, text after the object, and invalid UTF-8 inside a string fail as well.
TEST(UpdateManifest, RefusesAnswersThatAreNotManifests) {
  for (const char* body : {
           "", "<html>", "[]", "\"1.3.0\"", "{}", R"({"version": 13})", R"({"version": "1.3"})",
           R"({"version": "v1.3.0"})", R"({"version": "1.3.0", "notes": 5})",
           R"({"version": "1.3.0", "pub_date": "yesterday"})", R"({"version": "1.3.0", "platforms": []})",
           R"({"version": "1.3.0", "platforms": {"linux-x86_64": "https://u"}})",
           R"({"version": "1.3.0", "platforms": {"linux-x86_64": {"url": 1, "signature": "s"}}})",
           R"({"version": "1.3.0", "url": {}})", R"({"version": "1.3.0"} trailing)",
           "{\"version\": \"1.3.0\", \"notes\": \"\xff\"}",
       })
    EXPECT_FALSE(parse_update_manifest(body).ok()) << body;
}

// Lower-case t and z are accepted, and so are second 60 and fractions. 29 February is checked
// against its year: 2024 passes and 2023 fails. These are refused: a date alone, a space for T, a
// missing offset, month 13, hour 24, a dot without digits, an offset without a colon, a trailing
// space and unpadded fields.
TEST(UpdateManifest, ChecksRfc3339DateTimes) {
  for (const char* good : {"2024-05-01T12:30:00Z", "2024-05-01t12:30:00z", "2024-02-29T23:59:60.123+14:00",
                           "1999-12-31T00:00:00-05:30"})
    EXPECT_TRUE(is_rfc3339_date_time(good)) << good;
  for (const char* bad : {"2024-05-01", "2024-05-01 12:30:00Z", "2024-05-01T12:30:00", "2023-02-29T00:00:00Z",
                          "2024-13-01T00:00:00Z", "2024-05-01T24:00:00Z", "2024-05-01T12:30:00.Z",
                          "2024-05-01T12:30:00+0200", "2024-05-01T12:30:00Z ", "2024-5-1T12:30:00Z"})
    EXPECT_FALSE(is_rfc3339_date_time(bad)) << bad;
}

// The placeholders are {{target}}, {{arch}}, {{current_version}} and {{bundle_type}}. They can be
// literal, or have their braces percent-encoded as %7B and %7D in either case, even mixed within
// one placeholder, and every occurrence is replaced. Names match exactly, so {{TARGET}},
// %7B%7BTarget%7D%7D and {{unknown}} stay as written.
TEST(UpdateEndpoint, FillsPlaceholdersPlainAndPercentEncoded) {
  const struct {
    const char* address;
    const char* filled;
  } cases[] = {
      {"https://u/downloads/latest.json", "https://u/downloads/latest.json"},
      {"https://u/{{target}}/{{arch}}/{{current_version}}?b={{bundle_type}}", "https://u/linux/x86_64/1.2.7?b=deb"},
      {"https://u/%7B%7Btarget%7D%7D-%7b%7barch%7d%7d/%7B%7bcurrent_version%7d%7D",
       "https://u/linux-x86_64/1.2.7"},
      {"https://u/{{target}}{{target}}/%7B%7Bbundle_type%7D%7D", "https://u/linuxlinux/deb"},
      {"https://u/{{TARGET}}/%7B%7BTarget%7D%7D/{{unknown}}", "https://u/{{TARGET}}/%7B%7BTarget%7D%7D/{{unknown}}"},
  };
  for (const auto& c : cases) EXPECT_EQ(fill_endpoint_placeholders(c.address, "1.2.7", kLinuxDeb), c.filled);
  // bundle_type takes the target's kind even when that kind is unknown.
  EXPECT_EQ(fill_endpoint_placeholders("https://u/{{bundle_type}}", "1.2.7", kLinuxUnknown), "https://u/unknown");
}

TEST(UpdateEndpoint, AcceptsOnlyHttps) {
  // The scheme matches whatever its letter case but must be followed by ://, so //u and https:/u
  // fail.
  for (const char* address : {"https://u/latest.json", "HTTPS://u/latest.json"}) EXPECT_TRUE(uses_https(address));
  for (const char* address : {"http://u/latest.json", "ftp://u", "//u/latest.json", "https:/u", "httpsx://u", ""})
    EXPECT_FALSE(uses_https(address)) << address;
}

// The lookup tries os-arch-kind, then os-arch. The kind-specific entry wins when both exist. A
// kind of unknown goes straight to the plain key, even when a -unknown entry is present. Platform
// entries win over the top-level url.
TEST(UpdatePackageChoice, PrefersTheInstallerKindThenThePlainTarget) {
  const struct {
    const char* platforms;
    const UpdateTarget* target;
    const char* url;
  } cases[] = {
      {R"({"linux-x86_64": {"url": "https://u/plain", "signature": "s"}})", &kLinuxDeb, "https://u/plain"},
      {R"({"linux-x86_64-deb": {"url": "https://u/deb", "signature": "s"}})", &kLinuxDeb, "https://u/deb"},
      {R"({"linux-x86_64": {"url": "https://u/plain", "signature": "s"},
           "linux-x86_64-deb": {"url": "https://u/deb", "signature": "s"}})",
       &kLinuxDeb, "https://u/deb"},
      {R"({"linux-x86_64-unknown": {"url": "https://u/odd", "signature": "s"},
           "linux-x86_64": {"url": "https://u/plain", "signature": "s"}})",
       &kLinuxUnknown, "https://u/plain"},
      {R"({"windows-x86_64-nsis": {"url": "https://u/nsis", "signature": "s"}})", &kWindowsNsis, "https://u/nsis"},
  };
  for (const auto& c : cases) {
    const auto m = manifest(std::string(R"({"version": "1.3.0", "url": "https://u/top", "signature": "s", "platforms": )") +
                            c.platforms + "}");
    const auto choice = choose_package(m, *c.target);
    ASSERT_TRUE(choice.ok()) << c.platforms;
    EXPECT_EQ(choice.value().url, c.url);
  }
}

// The error lists the tried keys in lookup order, each in backticks; for the unknown kind only the
// plain key is listed. When the chosen platform entry, or the top-level pair, lacks url or
// signature, the error names that field.
TEST(UpdatePackageChoice, FailsWithTheTextOfWhatIsMissing) {
  const struct {
    const char* json;
    const UpdateTarget* target;
    const char* error;
  } cases[] = {
      {R"({"version": "1.3.0", "platforms": {"darwin-aarch64": {"url": "https://u", "signature": "s"}}})", &kWindowsNsis,
       "None of the fallback platforms `windows-x86_64-nsis`, `windows-x86_64` were found in the response `platforms` "
       "object"},
      {R"({"version": "1.3.0", "platforms": {}})", &kLinuxUnknown,
       "None of the fallback platforms `linux-x86_64` were found in the response `platforms` object"},
      {R"({"version": "1.3.0", "platforms": {"linux-x86_64": {"signature": "s"}}})", &kLinuxDeb,
       "the `url` field was not set on the updater response"},
      {R"({"version": "1.3.0", "platforms": {"linux-x86_64": {"url": "https://u"}}})", &kLinuxDeb,
       "the `signature` field was not set on the updater response"},
      {R"({"version": "1.3.0", "signature": "s"})", &kLinuxDeb, "the `url` field was not set on the updater response"},
      {R"({"version": "1.3.0", "url": "https://u"})", &kLinuxDeb,
       "the `signature` field was not set on the updater response"},
  };
  for (const auto& c : cases) {
    const auto choice = choose_package(manifest(c.json), *c.target);
    ASSERT_FALSE(choice.ok()) << c.json;
    EXPECT_EQ(choice.error().message, c.error);
  }
  const auto top = choose_package(manifest(R"({"version": "1.3.0", "url": "https://u/p", "signature": "s"})"), kLinuxDeb);
  ASSERT_TRUE(top.ok());
  EXPECT_EQ(top.value().signature, "s");
}

// The expected os and arch tie this test to an x86_64 Linux build. Kind settings must match
// exactly, so NSIS falls to unknown, as do empty and unrecognised values.
TEST(UpdateTarget, NamesThisBuildAndItsInstallerKind) {
  const UpdateTarget target = this_platform_target();
  EXPECT_EQ(target.os, "linux");
  EXPECT_EQ(target.arch, "x86_64");
  for (const char* kind : {"nsis", "msi", "deb", "rpm", "appimage"}) EXPECT_EQ(installer_kind_from_setting(kind), kind);
  for (const char* kind : {"", "NSIS", "zip"}) EXPECT_EQ(installer_kind_from_setting(kind), "unknown");
}

}  // namespace
}  // namespace korvel
