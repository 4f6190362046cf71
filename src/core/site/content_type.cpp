/*
 * Guesses a response's media type in two stages. First come magic-byte prefixes of the body, a
 * RIFF/WEBP check and a tolerant HTML sniff. Only when none of these matches does the key's
 * extension decide, with text/html as the final fallback. Both stages are linear scans of small
 * constant tables, and the first matching entry wins.
 */
#include "site/content_type.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>

namespace korvel {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Compares bytes at `offset`. The size check makes short bodies, empty ones included, return false
// instead of reading past the end.
bool starts_with(Bytes body, std::string_view prefix, std::size_t offset = 0) {
  if (body.size() < offset + prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), body.begin() + offset,
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// HTML is recognised by its first tag after leading white space, ignoring case.
bool looks_like_html(Bytes body) {
  std::size_t i = 0;
  while (i < body.size() && std::isspace(body[i])) ++i;
  static constexpr std::array<std::string_view, 6> kTags = {"<!doctype html", "<html", "<head",
                                                            "<body", "<script", "<!--"};
  for (std::string_view tag : kTags) {
    if (body.size() < i + tag.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < tag.size() && same; ++k)
      same = std::tolower(body[i + k]) == static_cast<unsigned char>(tag[k]);
    if (!same) continue;
    if (tag == "<!--") return true;
    const std::size_t after = i + tag.size();
    // The tag must end the body or be followed by '>' or white space, so "<header" is not taken
    // for "<head".
    if (after == body.size() || body[after] == '>' || std::isspace(body[after])) return true;
  }
  return false;
}

std::optional<std::string> from_signature(Bytes body) {
  static const std::array<std::pair<std::string_view, std::string_view>, 14> kPrefixes = {{
      {"\x89PNG\r\n\x1a\n", "image/png"},
      {"GIF87a", "image/gif"},
      {"GIF89a", "image/gif"},
      {"\xFF\xD8\xFF", "image/jpeg"},
      {std::string_view("\x00\x00\x01\x00", 4), "image/vnd.microsoft.icon"},
      {"wOF2", "font/woff2"},
      {"wOFF", "font/woff"},
      {"OTTO", "font/otf"},
      {std::string_view("\x00\x01\x00\x00\x00", 5), "font/ttf"},
      {"%PDF-", "application/pdf"},
      {"PK\x03\x04", "application/zip"},
      {"\x1F\x8B\x08", "application/gzip"},
      {"ID3", "audio/mpeg"},
      {"<?xml", "text/xml"},
  }};
  for (const auto& [prefix, type] : kPrefixes)
    if (starts_with(body, prefix)) return std::string(type);
  // WebP is a RIFF container whose form type sits at byte 8, after the 4-byte chunk size.
  if (starts_with(body, "RIFF") && starts_with(body, "WEBP", 8)) return "image/webp";
  // HTML is tried last, so a body starting with "<?xml" is reported as text/xml.
  if (looks_like_html(body)) return "text/html";
  return std::nullopt;
}

std::string from_extension(std::string_view key) {
  const std::size_t dot = key.rfind('.');
  // The extension is everything after the last dot, with its case kept. "/app/main.js" gives "js",
  // "/docs" gives "", and "/v1.2/readme" gives "2/readme".
  std::string ext(dot == std::string_view::npos ? std::string_view{} : key.substr(dot + 1));
  static const std::array<std::pair<std::string_view, std::string_view>, 16> kTypes = {{
      {"css", "text/css"},       {"less", "text/css"},          {"sass", "text/css"},
      {"styl", "text/css"},      {"csv", "text/csv"},           {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},                      {"js", "text/javascript"},
      {"mjs", "text/javascript"}, {"json", "application/json"}, {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},      {"bin", "application/octet-stream"},
      {"rtf", "application/rtf"}, {"svg", "image/svg+xml"},     {"txt", "text/plain"}
  }};
  for (const auto& [e, type] : kTypes)
    if (ext == e) return std::string(type);
  // Unknown, upper-case and missing extensions all fall back to text/html.
  return "text/html";
}

}  // namespace

std::string content_type_for(std::string_view key, std::span<const std::uint8_t> body) {
  if (!key.ends_with(".svg"))
    if (auto type = from_signature(body)) return *type;
  return from_extension(key);
}

}  // namespace korvel
