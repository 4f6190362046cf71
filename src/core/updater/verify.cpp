/*
 * Checks a downloaded update package, held in memory or in a file, against its minisign signature
 * and the configured public key. It then requires any "version:" field in the signature's trusted
 * comment to name the offered version. Both public entry points share one template, and minisign
 * errors become updater errors that keep minisign's text.
 */
#include "updater/verify.hpp"

#include <string>

#include "updater/minisign.hpp"
#include "updater/semver.hpp"

namespace korvel {
namespace {

// Invalid encoding, a different key and an unreadable package get their own kinds; every other
// minisign error counts as a failed verification.
UpdaterError from_minisign(MinisignError error) {
  UpdaterErrorKind kind = UpdaterErrorKind::verification_failed;
  if (error == MinisignError::invalid_encoding) kind = UpdaterErrorKind::invalid_signature_encoding;
  if (error == MinisignError::different_key) kind = UpdaterErrorKind::different_key;
  if (error == MinisignError::unreadable) kind = UpdaterErrorKind::io;
  return {kind, minisign_error_text(error)};
}

// Compares as semantic versions when both parse, so "1.3.0" equals whatever parse_semver treats as
// the same version; otherwise the two texts must match exactly.
bool same_version(std::string_view signed_version, std::string_view offered) {
  const auto a = parse_semver(signed_version);
  const auto b = parse_semver(offered);
  if (a && b) return *a == *b;
  return signed_version == offered;
}

// A signature made for one release can otherwise be replayed with a manifest
// that announces another version.
Result<Unit, UpdaterError> check_signed_version(std::string_view comment, std::string_view offered) {
  constexpr std::string_view kField = "version:";
  std::size_t start = 0;
  // The trusted comment is split at tabs and each "version:" field must match, so a comment with
  // no such field passes. A leading "v" is dropped first: "version:v1.3.0" against offered "1.3.0"
  // matches.
  while (start <= comment.size()) {
    const std::size_t tab = comment.find('\t', start);
    std::string_view field = comment.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    if (field.starts_with(kField)) {
      std::string_view signed_version = field.substr(kField.size());
      if (signed_version.starts_with('v')) signed_version.remove_prefix(1);
      if (!same_version(signed_version, offered))
        return UpdaterError{UpdaterErrorKind::signed_version_mismatch,
                            "The update was signed for version " + std::string(signed_version) +
                                " but the update endpoint announced version " + std::string(offered) +
                                ". The endpoint's answer may have been tampered with."};
    }
    // The final field has no tab after it; a comment ending in a tab yields one last, empty field.
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return Unit{};
}

template <typename Data>
Result<Unit, UpdaterError> verify(const Data& package, std::string_view signature, std::string_view public_key,
                                  std::string_view offered_version) {
  // Key and signature are decoded before the package is read, so an encoding error is reported
  // ahead of any verification failure.
  const auto key = decode_minisign_public_key(public_key);
  if (!key) return from_minisign(key.error());
  const auto sig = decode_minisign_signature(signature);
  if (!sig) return from_minisign(sig.error());
  const auto comment = verify_minisign(key.value(), sig.value(), package);
  if (!comment) return from_minisign(comment.error());
  return check_signed_version(comment.value(), offered_version);
}

}  // namespace

Result<Unit, UpdaterError> verify_update_package(std::span<const std::uint8_t> package, std::string_view signature,
                                                 std::string_view public_key, std::string_view offered_version) {
  return verify(package, signature, public_key, offered_version);
}

Result<Unit, UpdaterError> verify_update_package(const std::filesystem::path& package_file,
                                                 std::string_view signature, std::string_view public_key,
                                                 std::string_view offered_version) {
  return verify(package_file, signature, public_key, offered_version);
}

}  // namespace korvel
