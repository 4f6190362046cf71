/*
 * Checks verify_update_package against signatures made by the real minisign tool. A fixture writes
 * a 4096-byte package into a temporary folder and signs it on demand with one of two freshly made
 * key pairs. The first test runs each case through both the byte form and the file form of the
 * call, and checks both against the same expected verdict and error text. The second test compares
 * the version named in the trusted comment with the offered one.
 */
#include <gtest/gtest.h>

#include "updater/verify.hpp"
#include "updater_test_support.hpp"

namespace korvel {
namespace {

// These texts are compared exactly with the error message, so any change of wording in the
// verifier must be made here too.
constexpr const char* kTampered = "The signature verification failed";
constexpr const char* kOtherKey = "The signature was created with a different key than the one provided";
constexpr const char* kEncoding = "Invalid encoding in minisign data";

// Packages signed by the real minisign tool with keys made for the test.
class UpdatePackageVerification : public ::testing::Test {
 protected:
  // Members are built in declaration order, so both key pairs exist and package_file_ names a path
  // in dir_ before the body writes the package there.
  UpdatePackageVerification() { testing::write_file(package_file_, package_); }

  // Each call signs the current file afresh and overwrites its .minisig file beside it; legacy
  // adds minisign's -l flag.
  std::string sign(const std::string& comment, bool legacy = false) const {
    return keys_.sign(package_file_, comment, legacy);
  }

  testing::TempDir dir_;
  testing::TempDir other_dir_;
  testing::MinisignKeys keys_{dir_.path()};
  testing::MinisignKeys other_keys_{other_dir_.path()};
  std::vector<std::uint8_t> package_ = std::vector<std::uint8_t>(4096, 0x5a);
  testing::fs::path package_file_ = dir_ / "Korvel_1.3.0_x64-setup.exe";
};

TEST_F(UpdatePackageVerification, PassesGoodPackagesAndFailsEachFaultWithItsText) {
  std::vector<std::uint8_t> altered = package_;
  // Flips the lowest bit of the middle byte, so the package differs from the signed one by a
  // single bit.
  altered[2048] ^= 0x01;
  const std::string good = sign("timestamp:1700000000\tfile:setup.exe\tversion:1.3.0");
  // Halving and then rounding down to a multiple of four, e.g. 210 characters to 105 and then 104,
  // keeps whole Base64 groups; the decoder accepts the text and only the short minisign data
  // fails.
  std::string truncated = good.substr(0, good.size() / 2);
  truncated.resize(truncated.size() / 4 * 4);  // still Base64, a cut-off file

  const struct {
    const char* name;
    const std::vector<std::uint8_t>* package;
    std::string signature;
    std::string pubkey;
    const char* offered;
    const char* error;  // null: passes
  } cases[] = {
      {"prehashed, version named", &package_, good, keys_.pubkey_setting(), "1.3.0", nullptr},
      {"legacy, version named", &package_, sign("version:1.3.0", true), keys_.pubkey_setting(), "1.3.0", nullptr},
      {"version with a leading v", &package_, sign("version:v1.3.0"), keys_.pubkey_setting(), "1.3.0", nullptr},
      {"no version field", &package_, sign("timestamp:1700000000\tfile:setup.exe"), keys_.pubkey_setting(), "1.3.0",
       nullptr},
      {"\"version:\" not at a field start", &package_, sign("note:see version:2.0.0"), keys_.pubkey_setting(),
       "1.3.0", nullptr},
      {"one altered byte", &altered, good, keys_.pubkey_setting(), "1.3.0", kTampered},
      {"one altered byte, legacy", &altered, sign("version:1.3.0", true), keys_.pubkey_setting(), "1.3.0", kTampered},
      {"another key", &package_, other_keys_.sign(package_file_, "version:1.3.0"), keys_.pubkey_setting(), "1.3.0",
       kOtherKey},
      {"truncated signature file", &package_, truncated, keys_.pubkey_setting(), "1.3.0", kEncoding},
      {"signature not Base64", &package_, "this is not Base64 at all!", keys_.pubkey_setting(), "1.3.0", kEncoding},
      {"public key not Base64", &package_, good, "untrusted comment: minisign public key", "1.3.0", kEncoding},
      {"no public key configured", &package_, good, "", "1.3.0", kEncoding},
  };
  // The package as bytes, and as the downloaded file the updater checks.
  const testing::fs::path file = other_dir_ / "package";
  // One file is rewritten for every case, so the file-based check always sees that case's package,
  // altered or not.
  for (const auto& c : cases) {
    testing::write_file(file, *c.package);
    const auto results = {verify_update_package(*c.package, c.signature, c.pubkey, c.offered),
                          verify_update_package(file, c.signature, c.pubkey, c.offered)};
    for (const auto& result : results) {
      // The message is read only on failure, since error() belongs to a failed result.
      if (c.error == nullptr) {
        EXPECT_TRUE(result.ok()) << c.name << ": " << (result.ok() ? "" : result.error().message);
      } else {
        // ASSERT ends the test here, so error() is never read from a result that passed.
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error().message, c.error) << c.name;
      }
    }
  }
  // A package file that does not exist must be reported with kind io, not as a signature fault.
  const auto missing = verify_update_package(other_dir_ / "none", sign("version:1.3.0"), keys_.pubkey_setting(), "1.3.0");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, UpdaterErrorKind::io);
}

TEST_F(UpdatePackageVerification, RefusesAPackageSignedForAnotherVersion) {
  // The second version carries build metadata, and the message must still quote the offered text
  // unchanged.
  const std::string offered_versions[] = {"1.3.0", "1.3.0+build.2"};
  for (const auto& offered : offered_versions) {
    const auto result = verify_update_package(package_, sign("timestamp:1\tversion:1.2.9"), keys_.pubkey_setting(),
                                              offered);
    ASSERT_FALSE(result.ok()) << offered;
    EXPECT_EQ(result.error().kind, UpdaterErrorKind::signed_version_mismatch);
    // rfind with position 0 equals 0 only when the message starts with this text; more may follow
    // it.
    EXPECT_EQ(result.error().message.rfind("The update was signed for version 1.2.9 but the update endpoint announced "
                                           "version " + offered + ". ",
                                           0),
              0u)
        << result.error().message;
  }
  // Texts that are not versions are compared as texts.
  EXPECT_TRUE(verify_update_package(package_, sign("version:nightly"), keys_.pubkey_setting(), "nightly").ok());
  // "nightly" and "1.3.0" differ as texts, so this case is refused.
  EXPECT_FALSE(verify_update_package(package_, sign("version:nightly"), keys_.pubkey_setting(), "1.3.0").ok());
}

}  // namespace
}  // namespace korvel
