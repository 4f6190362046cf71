/*
 * Checks minisign signature and public key decoding and verification against files that
 * MinisignKeys signs. The fixture signs a small file once per test. verify chains
 * decode_minisign_public_key, decode_minisign_signature and verify_minisign and stops at the first
 * error, so each test sees which stage refused. Malformed inputs are made by editing the signed
 * file line by line and must fail with invalid_encoding. Well-formed but altered ones must fail
 * with verification_failed.
 */
#include <gtest/gtest.h>

#include "updater/minisign.hpp"
#include "updater_test_support.hpp"

namespace korvel {
namespace {

using testing::base64;

// Decodes the standard Base64 alphabet with no characters skipped. out starts at the input length,
// which is always enough because decoding shrinks the text, and is then cut to the decoded length.
std::string unbase64(const std::string& text) {
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                    &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
  out.resize(length);
  return out;
}

// A failed ASSERT_NE returns only from this helper, so the caller carries on with text unchanged.
void replace(std::string& text, const std::string& from, const std::string& to) {
  const auto pos = text.find(from);
  ASSERT_NE(pos, std::string::npos) << from;
  text.replace(pos, from.size(), to);
}

class Minisign : public ::testing::Test {
 protected:
  Minisign() {
    testing::write_file(data_file_, data_);
    // sign answers the signature file in Base64, as a setting would carry it. The fixture keeps it
    // decoded so tests can edit its lines.
    signature_file_ = unbase64(keys_.sign(data_file_, "timestamp:1\tfile:app.zip"));
  }

  std::span<const std::uint8_t> data() const {
    return {reinterpret_cast<const std::uint8_t*>(data_.data()), data_.size()};
  }

  Result<std::string, MinisignError> verify(const std::string& signature_file) const {
    const auto key = decode_minisign_public_key(keys_.pubkey_setting());
    if (!key) return key.error();
    const auto sig = decode_minisign_signature(base64(signature_file));
    if (!sig) return sig.error();
    return verify_minisign(key.value(), sig.value(), data());
  }

  testing::TempDir dir_;
  // Members are initialised in declaration order, so dir_ must come before keys_ and data_file_,
  // which use its path.
  testing::MinisignKeys keys_{dir_.path()};
  std::string data_ = "package bytes\n";
  testing::fs::path data_file_ = dir_ / "app.zip";
  std::string signature_file_;  // as minisign wrote it
};

TEST_F(Minisign, AnswersTheTrustedCommentOfAGoodSignature) {
  const auto comment = verify(signature_file_);
  ASSERT_TRUE(comment.ok());
  EXPECT_EQ(comment.value(), "timestamp:1\tfile:app.zip");
}

TEST_F(Minisign, ReadsTheAlgorithmOfEachFormat) {
  const auto prehashed = decode_minisign_signature(base64(signature_file_));
  const auto legacy = decode_minisign_signature(keys_.sign(data_file_, "c", /*legacy=*/true));
  ASSERT_TRUE(prehashed.ok() && legacy.ok());
  EXPECT_TRUE(prehashed.value().prehashed);
  EXPECT_FALSE(legacy.value().prehashed);
  EXPECT_EQ(prehashed.value().key_id, legacy.value().key_id);
}

// The trusted comment is what the signed-version rule reads, so it must be
// bound to the signature.
TEST_F(Minisign, RefusesAnAlteredTrustedComment) {
  // The comment line keeps a valid form, so only the global signature over it can reveal the
  // change.
  std::string forged = signature_file_;
  replace(forged, "file:app.zip", "version:9.9.9");
  ASSERT_FALSE(verify(forged).ok());
  EXPECT_EQ(verify(forged).error(), MinisignError::verification_failed);
}

// Relabelling a prehashed signature as one over the raw bytes must not pass.
TEST_F(Minisign, RefusesASignatureWhoseAlgorithmWasSwapped) {
  // The second line is the Base64 signature, and its first two bytes name the algorithm. ED is
  // changed to Ed, the legacy form, and re-encoded. Decoding still succeeds, so only verification
  // can refuse the result.
  const auto lines_start = signature_file_.find('\n') + 1;
  std::string raw = unbase64(signature_file_.substr(lines_start, signature_file_.find('\n', lines_start) - lines_start));
  ASSERT_EQ(raw.substr(0, 2), "ED");
  raw[1] = 'd';
  std::string swapped = signature_file_;
  swapped.replace(lines_start, signature_file_.find('\n', lines_start) - lines_start, base64(raw));
  ASSERT_FALSE(verify(swapped).ok());
  EXPECT_EQ(verify(swapped).error(), MinisignError::verification_failed);
}

TEST_F(Minisign, AcceptsWindowsLineEndsAndAMissingFinalLineBreak) {
  std::string crlf;
  // Every \n becomes \r\n. The second case drops the last character, which is the final line
  // break.
  for (char c : signature_file_) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_TRUE(verify(crlf).ok());
  std::string no_final = signature_file_;
  no_final.pop_back();
  EXPECT_TRUE(verify(no_final).ok());
}

TEST_F(Minisign, RefusesMalformedSignatureFiles) {
  // The split keeps no text after the last \n, so exactly four lines means the file ends in a line
  // break.
  const auto lines = [&] {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = signature_file_.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(signature_file_.substr(start, end - start));
    return out;
  }();
  ASSERT_EQ(lines.size(), 4u);
  // Every row is valid Base64 of a broken file, so each must fail on the file's structure with
  // invalid_encoding. The last check passes text that is not Base64 at all.
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"three lines", lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n"},
      {"a fifth line", signature_file_ + "extra\n"},
      {"no trusted prefix", lines[0] + "\n" + lines[1] + "\n" + "comment: x\n" + lines[3] + "\n"},
      {"short signature line", lines[0] + "\n" + lines[1].substr(0, 96) + "\n" + lines[2] + "\n" + lines[3] + "\n"},
      {"short global signature", lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + base64("short") + "\n"},
      {"unknown algorithm", lines[0] + "\n" + "RX" + lines[1].substr(2) + "\n" + lines[2] + "\n" + lines[3] + "\n"},
      {"Base64 with spaces", lines[0] + "\n" + lines[1].substr(0, 10) + " " + lines[1].substr(10) + "\n" + lines[2] +
                                 "\n" + lines[3] + "\n"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    const auto result = decode_minisign_signature(base64(c.file));
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error(), MinisignError::invalid_encoding) << c.name;
  }
  EXPECT_FALSE(decode_minisign_signature("not Base64!").ok());
}

TEST_F(Minisign, RefusesMalformedPublicKeys) {
  // The setting decodes to a comment line and a key line. The first 56 characters of the key line,
  // plus a break, form a full key, as the first assertion shows. The refused rows are: the key
  // line without its outer Base64, a lone comment, the line cut to 52 characters, an added line,
  // and another algorithm prefix.
  const std::string key_file = unbase64(keys_.pubkey_setting());
  const std::string comment = key_file.substr(0, key_file.find('\n') + 1);
  const std::string line = key_file.substr(comment.size(), 56);
  ASSERT_TRUE(decode_minisign_public_key(base64(comment + line + "\n")).ok());
  const struct {
    const char* name;
    std::string setting;
  } cases[] = {
      {"not Base64", "%%%"},
      {"the bare key line", line},
      {"one line", base64(comment)},
      {"short key", base64(comment + line.substr(0, 52) + "\n")},
      {"a third line", base64(comment + line + "\nmore\n")},
      {"another algorithm", base64(comment + "RX" + line.substr(2) + "\n")},
  };
  for (const auto& c : cases) {
    const auto result = decode_minisign_public_key(c.setting);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error(), MinisignError::invalid_encoding) << c.name;
  }
}

}  // namespace
}  // namespace korvel
