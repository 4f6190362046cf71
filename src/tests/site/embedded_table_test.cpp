#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <sodium.h>

#include "site/brotli_codec.hpp"
#include "site/embedded_table.hpp"
#include "site/perfect_hash.hpp"
#include "test_tables.hpp"

namespace korvel {
namespace {

namespace fs = std::filesystem;

std::string sha256_source(const std::vector<std::uint8_t>& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, bytes.data(), bytes.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FixtureTable, HoldsEveryFileOfTheFolderUnderItsKey) {
  const auto& table = korvel_fixture_table();
  std::size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(KORVEL_FIXTURE_DIR)) {
    if (!entry.is_regular_file()) continue;
    ++count;
    const std::string key = "/" + fs::relative(entry.path(), KORVEL_FIXTURE_DIR).generic_string();
    const auto plain = get_embedded_file(table, key);
    ASSERT_TRUE(plain.has_value()) << key;
    EXPECT_EQ(*plain, read_file(entry.path())) << key;
  }
  EXPECT_EQ(table.files.entries.size(), count);
}

TEST(FixtureTable, FindsNothingForAbsentKeys) {
  const auto& table = korvel_fixture_table();
  for (std::string_view key : {"", "/", "index.html", "/INDEX.HTML", "/index.html ", "/guide",
                               "/guide/", "/brand", "/main-AB12.js/", "/nope.js"})
    EXPECT_FALSE(get_embedded_file(table, key).has_value()) << key;
}

TEST(FixtureTable, HashesScriptsAndInlineElements) {
  const auto& table = korvel_fixture_table();
  std::set<std::string_view> scripts;
  for (const auto& h : table.script_hashes) {
    EXPECT_EQ(h.kind, CspHashKind::script);
    EXPECT_EQ(h.source.size(), 53u);
    scripts.insert(h.source);
  }
  EXPECT_EQ(scripts, (std::set<std::string_view>{
                         sha256_source(*get_embedded_file(table, "/main-AB12.js")),
                         sha256_source(*get_embedded_file(table, "/chunk-q-7.js"))}));

  // The start page has no inline element; about.html has a style and two inline scripts.
  EXPECT_EQ(csp_hashes(table, "/index.html").size(), 2u);
  const auto about = csp_hashes(table, "/about.html");
  ASSERT_EQ(about.size(), 5u);
  const auto digest = [](std::string_view text) {
    return sha256_source(std::vector<std::uint8_t>(text.begin(), text.end()));
  };
  const std::set<std::pair<CspHashKind, std::string>> page(
      {{about[2].kind, std::string(about[2].source)},
       {about[3].kind, std::string(about[3].source)},
       {about[4].kind, std::string(about[4].source)}});
  EXPECT_EQ(page, (std::set<std::pair<CspHashKind, std::string>>{
                      {CspHashKind::style, digest("body{margin:0}")},
                      {CspHashKind::script, digest("window.inline = 1;")},
                      {CspHashKind::script, digest("window.second = 2;")}}));
  EXPECT_EQ(csp_hashes(table, "/styles.css").size(), 2u);  // no page entry: script hashes only
}

TEST(ClientTable, EveryScriptHashIsTheDigestOfAModule) {
  const auto& table = korvel_client_table();
  std::set<std::string> module_hashes;
  for (const auto& file : table.files.entries) {
    if (!file.key.ends_with(".js")) continue;
    auto plain = brotli_decompress(file.compressed);
    ASSERT_TRUE(plain.ok()) << file.key;
    module_hashes.insert(sha256_source(plain.value()));
  }
  std::set<std::string> listed;
  for (const auto& h : table.script_hashes) listed.emplace(h.source);
  EXPECT_FALSE(listed.empty());
  EXPECT_EQ(listed, module_hashes);
  ASSERT_NE(find_embedded(table, "/index.html"), nullptr);
  EXPECT_TRUE(csp_hashes(table, "/index.html").size() == table.script_hashes.size())
      << "the start page must carry no inline script";
}

TEST(PerfectHash, PlacesEveryKeyOfLargeSetsAndRefusesRepeats) {
  std::vector<std::string> owned;
  for (int i = 0; i < 1000; ++i) owned.push_back("/chunk-" + std::to_string(i * 7919) + ".js");
  std::vector<std::string_view> keys(owned.begin(), owned.end());
  const auto layout = build_perfect_hash(keys);
  ASSERT_TRUE(layout.has_value());
  for (std::size_t entry = 0; entry < layout->order.size(); ++entry)
    EXPECT_EQ(perfect_hash_index(layout->hash_key, layout->displacements, keys.size(),
                                 keys[layout->order[entry]]),
              entry);

  keys.push_back(keys.front());
  EXPECT_FALSE(build_perfect_hash(keys).has_value());
}

TEST(Brotli, ReportsTruncatedAndCorruptData) {
  const std::string text(5000, 'k');
  auto packed = brotli_compress(std::vector<std::uint8_t>(text.begin(), text.end()));
  ASSERT_FALSE(packed.empty());
  const auto round = brotli_decompress(packed);
  ASSERT_TRUE(round.ok());
  EXPECT_EQ(std::string(round.value().begin(), round.value().end()), text);

  packed.resize(packed.size() / 2);
  const auto cut = brotli_decompress(packed);
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().message, "Unexpected EOF");

  EXPECT_FALSE(brotli_decompress(std::vector<std::uint8_t>{0xff, 0xff, 0xff, 0xff}).ok());
}

}  // namespace
}  // namespace korvel
