// Feeds arbitrary public keys, signature files and data to the minisign
// checks. The input is split at the first two "\n--\n" separators into the
// key setting, the signature text and the signed data.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "updater/minisign.hpp"
#include "updater/verify.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kSeparator = "\n--\n";
  const std::size_t first = input.find(kSeparator);
  if (first == std::string_view::npos) return 0;
  const std::size_t second = input.find(kSeparator, first + kSeparator.size());
  if (second == std::string_view::npos) return 0;
  const std::string_view key_text = input.substr(0, first);
  const std::string_view signature_text = input.substr(first + kSeparator.size(), second - first - kSeparator.size());
  const std::string_view signed_text = input.substr(second + kSeparator.size());
  const std::span<const std::uint8_t> signed_data(reinterpret_cast<const std::uint8_t*>(signed_text.data()),
                                                  signed_text.size());

  const auto key = korvel::decode_minisign_public_key(key_text);
  const auto signature = korvel::decode_minisign_signature(signature_text);
  if (key.ok() && signature.ok()) {
    const auto comment = korvel::verify_minisign(key.value(), signature.value(), signed_data);
    if (comment.ok() && comment.value() != signature.value().trusted_comment) std::abort();
  }

  const auto verified = korvel::verify_update_package(signed_data, signature_text, key_text, "1.3.0");
  if (!verified.ok() && verified.error().message.empty()) std::abort();
  // Success needs both parts to decode.
  if (verified.ok() && (!key.ok() || !signature.ok())) std::abort();
  return 0;
}
