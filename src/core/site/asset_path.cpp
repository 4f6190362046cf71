/*
 * Maps request addresses to keys of the embedded asset table and decodes percent escapes.
 * request_path cuts and decodes the address with percent_decode_lossy, which runs percent_decode
 * and then utf8_lossy. asset_key normalises the result, and candidate_keys lists the keys to try,
 * ending at the start page.
 */
#include "site/asset_path.hpp"

#include <cstdint>

namespace korvel {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at `i`, or of the maximal invalid prefix
// as a negative number (at least -1).
int utf8_sequence(std::string_view s, std::size_t i) {
  // Example: "\xE2\x82" at the end of the text returns -2 and becomes one U+FFFD. A lone "\xC0" or
  // "\xF5" returns -1, and "\xE0\x80" returns -1 because the second byte is below 0xA0.
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t lead = byte(i);
  if (lead < 0x80) return 1;
  int length;
  std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) lo = 0xA0;  // no overlong forms
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
  } else {
    return -1;
  }
  for (int k = 1; k < length; ++k) {
    if (i + k >= s.size()) return -k;
    const std::uint8_t b = byte(i + k);
    const bool in_range = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
    if (!in_range) return -k;
  }
  return length;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const int n = utf8_sequence(bytes, i);
    if (n > 0) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      out.append(kReplacement);
      // A negative length skips the whole invalid prefix, so each maximal bad run yields one
      // replacement and the loop advances by at least one byte.
      i += -n;
    }
  }
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "%4" or a trailing "%" stay as they are, while "%41" becomes "A" even at the very end.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  return bytes;
}

std::string percent_decode_lossy(std::string_view text) { return utf8_lossy(percent_decode(text)); }

std::string request_path(std::string_view address, std::string_view origin) {
  address = address.substr(0, address.find_first_of("?#"));
  std::string_view path;
  if (address.starts_with(origin)) path = address.substr(origin.size());
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = percent_decode_lossy(path);
  if (decoded.empty()) return "index.html";
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

std::string asset_key(std::string_view path) {
  std::string key;
  std::size_t start = 0;
  // Using "<=" lets the loop read the last segment, which ends at the end of the text.
  // "a//b/./c\\d" becomes "/a/b/c/d", and an empty path becomes "/".
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (!segment.empty() && segment != ".") {
      key.push_back('/');
      key.append(segment);
    }
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

std::array<std::string, 4> candidate_keys(std::string_view path) {
  const std::string p(path);
  // For "docs" the keys are "/docs", "/docs.html", "/docs/index.html" and "/index.html".
  return {asset_key(p), asset_key(p + ".html"), asset_key(p + "/index.html"), asset_key("index.html")};
}

}  // namespace korvel
