#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace korvel {

enum class MinisignError {
  invalid_encoding,     // not Base64, wrong line count, wrong lengths, unknown algorithm
  different_key,        // the signature names another key identifier
  verification_failed,  // a signature does not hold
  unreadable,           // the data's file cannot be read
};

// The failure's text as the updater reports it.
std::string minisign_error_text(MinisignError error);

using MinisignKeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  MinisignKeyId key_id;
  std::array<std::uint8_t, 32> key;
};

struct MinisignSignature {
  bool prehashed;  // "ED": signed over the BLAKE2b-512 hash of the data
  MinisignKeyId key_id;
  std::array<std::uint8_t, 64> signature;
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature;
};

// `text` is a minisign public key file (comment line, then the Base64 key
// line), Base64-encoded as a whole.
Result<MinisignPublicKey, MinisignError> decode_minisign_public_key(std::string_view text);

// `text` is a minisign signature file (four lines), Base64-encoded as a whole.
Result<MinisignSignature, MinisignError> decode_minisign_signature(std::string_view text);

// Checks the key identifier, the signature over `data` and the global
// signature over the signature and its trusted comment. Answers the trusted
// comment, which is only trustworthy once this succeeds.
Result<std::string, MinisignError> verify_minisign(const MinisignPublicKey& key,
                                                   const MinisignSignature& signature,
                                                   std::span<const std::uint8_t> data);

// The same checks over the bytes of `data_file`, read in pieces: a package
// signed over its hash (minisign's usual form) is never held in memory whole.
Result<std::string, MinisignError> verify_minisign(const MinisignPublicKey& key,
                                                   const MinisignSignature& signature,
                                                   const std::filesystem::path& data_file);

}  // namespace korvel
