/*
 * Serves the host's origin from the embedded table. The request path is matched against candidate
 * keys and the file is decompressed. HTML pages then get fresh script nonces and a per-page policy
 * before the headers are built. Every failure becomes a 500 plain-text answer.
 */
#include "site/scheme_answer.hpp"

#include <array>
#include <cstring>
#include <string>

#include "common/system_random.hpp"
#include "site/asset_path.hpp"
#include "site/brotli_codec.hpp"
#include "site/content_type.hpp"
#include "site/csp.hpp"

namespace korvel {
namespace {

// A page may carry this text where each script element needs a fresh nonce.
constexpr std::string_view kNoncePlaceholder = "__KORVEL_SCRIPT_NONCE__";

std::string fresh_nonce() {
  std::array<std::uint8_t, 8> bytes;
  system_random(bytes);
  std::uint64_t value;
  std::memcpy(&value, bytes.data(), sizeof value);
  // Reads eight random bytes as one integer and writes it in decimal, at most 20 digits.
  return std::to_string(value);
}

SchemeAnswer failure(std::string message) {
  SchemeAnswer answer;
  answer.status = 500;
  answer.headers = {{"Content-Type", "text/plain"},
                    {"Access-Control-Allow-Origin", std::string(kAppOrigin)}};
  answer.body.assign(message.begin(), message.end());
  return answer;
}

// Fills the nonce placeholders and returns the policy for the page.
std::string prepare_html(const SiteSettings& site, std::string_view key,
                         std::vector<std::uint8_t>& body) {
  std::string text =
      utf8_lossy({reinterpret_cast<const char*>(body.data()), body.size()});
  std::vector<std::string> nonces;
  for (std::size_t at = text.find(kNoncePlaceholder); at != std::string::npos;
       at = text.find(kNoncePlaceholder, at)) {
    nonces.push_back(fresh_nonce());
    text.replace(at, kNoncePlaceholder.size(), nonces.back());
    // The search resumes after the inserted nonce. Each occurrence gets its own nonce, and all of
    // them enter the policy.
    at += nonces.back().size();
  }
  body.assign(text.begin(), text.end());
  // `site.assets` is non-null here, since the file was found through it.
  const std::vector<CspHash> hashes = csp_hashes(*site.assets, key);
  return policy_text(page_policy(site.csp, site.csp_exempt_directives, hashes, nonces));
}

}  // namespace

const std::string* SchemeAnswer::header(std::string_view name) const {
  // Matches exactly and case-sensitively, and the first header with that name wins. The pointer
  // lasts only while `headers` is unchanged.
  for (const auto& [n, value] : headers)
    if (n == name) return &value;
  return nullptr;
}

SchemeAnswer answer_scheme_request(const SiteSettings& site, std::string_view address) {
  const std::string path = request_path(address, kAppOrigin);

  const EmbeddedFile* file = nullptr;
  if (site.assets) {
    // Candidates are tried in order, and the first key found wins.
    for (const std::string& key : candidate_keys(path))
      if ((file = find_embedded(*site.assets, key))) break;
  }
  if (!file) return failure("asset not found: " + path);

  auto plain = brotli_decompress(file->compressed);
  if (!plain) return failure(plain.error().message);

  SchemeAnswer answer;
  answer.body = std::move(plain).value();
  std::string policy;
  const bool html = file->key.ends_with(".html");
  if (html) policy = prepare_html(site, file->key, answer.body);

  // The type comes from the body after nonce filling, with the SVG and extension rules keyed on
  // the stored key rather than the request path.
  answer.headers.emplace_back("Content-Type", content_type_for(file->key, answer.body));
  answer.headers.emplace_back("Access-Control-Allow-Origin", std::string(kAppOrigin));
  if (html) answer.headers.emplace_back("Content-Security-Policy", std::move(policy));
  return answer;
}

}  // namespace korvel
