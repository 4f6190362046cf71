/*
 * Decodes minisign public keys and signatures and verifies data or a file against them with
 * libsodium's Ed25519. A key or signature arrives as Base64 of the whole minisign file text: that
 * text is decoded, split into lines, and its key or signature line is decoded again. Verification
 * first compares key ids, then checks the signature over the data (or over its BLAKE2b-512 hash in
 * the prehashed form). It then checks the global signature over that signature and the trusted
 * comment, and only after all three returns the trusted comment.
 */
#include "updater/minisign.hpp"

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include <sodium.h>

namespace korvel {
namespace {

constexpr std::string_view kTrustedPrefix = "trusted comment: ";

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  // The buffer is an upper bound on the decoded size and is shrunk to the real length afterwards.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  // No characters ignored and no end pointer: the whole text must be strict,
  // padded Base64.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(length);
  return out;
}

template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> base64_decode_exact(std::string_view text) {
  auto bytes = base64_decode(text);
  // Any other decoded length, shorter or longer, is refused.
  if (!bytes || bytes->size() != N) return std::nullopt;
  std::array<std::uint8_t, N> out;
  std::copy(bytes->begin(), bytes->end(), out.begin());
  return out;
}

// Splits at "\n" (dropping a "\r" before it). A final line break is allowed;
// anything after the expected lines is not.
std::optional<std::vector<std::string_view>> split_lines(std::string_view text, std::size_t expected) {
  std::vector<std::string_view> lines;
  // With expected 2, "a\r\nb\n" gives "a" and "b", but "a\nb\nc" is refused because text remains.
  // Fewer lines than expected also fails.
  while (!text.empty() && lines.size() < expected) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  if (lines.size() != expected || !text.empty()) return std::nullopt;
  return lines;
}

std::optional<std::string> decode_text(std::string_view base64) {
  auto bytes = base64_decode(base64);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool sodium_ready() {
  // sodium_init runs only on the first call, since a function-local static is initialised once
  // even with concurrent callers. Its result, including a failure, is kept for later calls.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

std::string minisign_error_text(MinisignError error) {
  switch (error) {
    case MinisignError::invalid_encoding:
      return "Invalid encoding in minisign data";
    case MinisignError::different_key:
      return "The signature was created with a different key than the one provided";
    case MinisignError::verification_failed:
      return "The signature verification failed";
    case MinisignError::unreadable:
      return "i/o error";
  }
  // Reached only for a value outside the enum's named cases.
  return "The signature verification failed";
}

Result<MinisignPublicKey, MinisignError> decode_minisign_public_key(std::string_view text) {
  const auto file = decode_text(text);
  if (!file) return MinisignError::invalid_encoding;
  const auto lines = split_lines(*file, 2);
  if (!lines) return MinisignError::invalid_encoding;
  // The second line must decode to 42 bytes: two algorithm bytes, an 8-byte key id and the 32-byte
  // Ed25519 key. The first line only has to exist.
  const auto raw = base64_decode_exact<42>((*lines)[1]);
  if (!raw || (*raw)[0] != 'E' || ((*raw)[1] != 'd' && (*raw)[1] != 'D')) return MinisignError::invalid_encoding;
  MinisignPublicKey key;
  std::copy(raw->begin() + 2, raw->begin() + 10, key.key_id.begin());
  std::copy(raw->begin() + 10, raw->end(), key.key.begin());
  return key;
}

Result<MinisignSignature, MinisignError> decode_minisign_signature(std::string_view text) {
  const auto file = decode_text(text);
  if (!file) return MinisignError::invalid_encoding;
  const auto lines = split_lines(*file, 4);
  if (!lines) return MinisignError::invalid_encoding;
  const auto raw = base64_decode_exact<74>((*lines)[1]);
  // The signature line must decode to 74 bytes: two algorithm bytes, an 8-byte key id and a
  // 64-byte signature. A lower-case 'd' marks a signature over the data itself, an upper-case 'D'
  // the prehashed form. The fourth line must decode to a 64-byte global signature.
  if (!raw || (*raw)[0] != 'E' || ((*raw)[1] != 'd' && (*raw)[1] != 'D')) return MinisignError::invalid_encoding;
  const std::string_view comment_line = (*lines)[2];
  if (!comment_line.starts_with(kTrustedPrefix)) return MinisignError::invalid_encoding;
  const auto global = base64_decode_exact<64>((*lines)[3]);
  if (!global) return MinisignError::invalid_encoding;

  MinisignSignature sig;
  sig.prehashed = (*raw)[1] == 'D';
  std::copy(raw->begin() + 2, raw->begin() + 10, sig.key_id.begin());
  std::copy(raw->begin() + 10, raw->end(), sig.signature.begin());
  sig.trusted_comment = std::string(comment_line.substr(kTrustedPrefix.size()));
  sig.global_signature = *global;
  return sig;
}

namespace {

// The trusted comment is bound to the signature by the global signature;
// without this check it could be swapped for any text.
Result<std::string, MinisignError> check_global_signature(const MinisignPublicKey& key,
                                                          const MinisignSignature& signature) {
  // The global message is the 64 signature bytes followed by the trusted comment text, without its
  // prefix.
  std::vector<std::uint8_t> global_message(signature.signature.begin(), signature.signature.end());
  global_message.insert(global_message.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global_message.data(), global_message.size(),
                                  key.key.data()) != 0)
    return MinisignError::verification_failed;
  return signature.trusted_comment;
}

bool signature_holds(const MinisignPublicKey& key, const MinisignSignature& signature,
                     std::span<const std::uint8_t> message) {
  return crypto_sign_verify_detached(signature.signature.data(), message.data(), message.size(), key.key.data()) == 0;
}

// The first checks, common to both forms of the data.
std::optional<MinisignError> refuse_early(const MinisignPublicKey& key, const MinisignSignature& signature) {
  if (!sodium_ready()) return MinisignError::verification_failed;
  // A signature by another key is reported as such before any cryptographic check.
  if (signature.key_id != key.key_id) return MinisignError::different_key;
  return std::nullopt;
}

}  // namespace

Result<std::string, MinisignError> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                                                   std::span<const std::uint8_t> data) {
  if (auto refused = refuse_early(key, signature)) return *refused;
  bool data_ok;
  if (signature.prehashed) {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash;
    static_assert(crypto_generichash_BYTES_MAX == 64);
    // This is the unkeyed 64-byte BLAKE2b hash of the whole data, which is what a prehashed
    // signature covers.
    crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
    data_ok = signature_holds(key, signature, hash);
  } else {
    data_ok = signature_holds(key, signature, data);
  }
  // The data signature is checked before the global one, so a bad data signature is reported even
  // when the comment is also wrong.
  if (!data_ok) return MinisignError::verification_failed;
  return check_global_signature(key, signature);
}

Result<std::string, MinisignError> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                                                   const std::filesystem::path& data_file) {
  if (auto refused = refuse_early(key, signature)) return *refused;
  std::ifstream in(data_file, std::ios::binary);
  if (!in) return MinisignError::unreadable;
  if (!signature.prehashed) {
    // The older form signs the data itself, which Ed25519 needs whole. The
    // download's size limit bounds it; minisign makes this form only when
    // asked to.
    const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return MinisignError::unreadable;
    return verify_minisign(key, signature, data);
  }
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<char> piece(256 * 1024);
  // The last read reaches end of file and fails the stream, but gcount still holds the bytes it
  // got, so the final short piece is hashed before the loop ends. in.bad() then separates a read
  // error from plain end of file.
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    crypto_generichash_update(&state, reinterpret_cast<const std::uint8_t*>(piece.data()),
                              static_cast<unsigned long long>(in.gcount()));
  }
  if (in.bad()) return MinisignError::unreadable;
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash;
  crypto_generichash_final(&state, hash.data(), hash.size());
  if (!signature_holds(key, signature, hash)) return MinisignError::verification_failed;
  return check_global_signature(key, signature);
}

}  // namespace korvel
