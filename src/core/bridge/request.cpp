/*
 * Turns a raw web-view request to the bridge address into a checked call description, or into the
 * answer to send back at once. parse_bridge_request checks, in this order, the method, the invoke
 * key, the Origin, both callback numbers and the content type, and the first failing check decides
 * the plain-text answer. The command name is taken last, from the percent-decoded address path.
 * Every answer built here carries the CORS headers from bridge_cors_headers.
 */
#include "bridge/request.hpp"

#include <limits>

#include "common/url_origin.hpp"
#include "site/asset_path.hpp"

namespace korvel {
namespace {

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

BridgeAnswer plain_text(int status, std::string_view text) {
  // Error answers carry the CORS headers too, so the page can read their status and text.
  BridgeAnswer answer{.status = status, .headers = bridge_cors_headers(), .body = bytes_of(text)};
  answer.headers.emplace_back("Content-Type", "text/plain");
  return answer;
}

// A header value is a text when it holds only visible ASCII, spaces and tabs.
bool is_text(std::string_view value) {
  for (unsigned char c : value)
    if (!(c == '\t' || (c >= 0x20 && c <= 0x7E))) return false;
  return true;
}

// At most 10 digits are read into 64 bits, so the sum cannot overflow. "4294967296" has 10 digits
// but exceeds the 32-bit range and is rejected, while "04294967295" is rejected for its length.
std::optional<std::uint32_t> decimal(std::string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// The value of a required text header, or the answer naming what is wrong.
Result<std::string, BridgeAnswer> required_text(const HeaderList& headers, std::string_view name) {
  const std::string* value = find_header(headers, name);
  if (!value) return plain_text(500, "missing " + std::string(name) + " header");
  if (!is_text(*value)) return plain_text(500, std::string(name) + " header value must be a string");
  return *value;
}

// A missing or non-text header keeps the text error; only a text that is not a plain decimal gets
// the numeric message.
Result<std::uint32_t, BridgeAnswer> required_number(const HeaderList& headers, std::string_view name) {
  auto text = required_text(headers, name);
  if (!text) return text.error();
  auto number = decimal(text.value());
  if (!number) return plain_text(500, std::string(name) + " header value must be a numeric string");
  return *number;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// "scheme://authority..." with a scheme of letters, digits, "+", "-", "."
// starting with a letter, and an authority without spaces.
bool is_address(std::string_view text) {
  const std::size_t end = text.find("://");
  if (end == std::string_view::npos || end == 0) return false;
  for (std::size_t i = 0; i < end; ++i) {
    const char c = text[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!(letter || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))) return false;
  }
  for (char c : text.substr(end + 3))
    if (c == ' ' || c == '\t') return false;
  return true;
}

}  // namespace

HeaderList bridge_cors_headers() {
  return {{"Access-Control-Allow-Origin", "*"},
          {"Access-Control-Expose-Headers", std::string(kResponseStatusHeader)}};
}

std::string command_from_address(std::string_view address) {
  address = address.substr(0, address.find_first_of("?#"));
  if (const std::size_t scheme = address.find("://"); scheme != std::string_view::npos) {
    address.remove_prefix(scheme + 3);
    const std::size_t path = address.find('/');
    address = path == std::string_view::npos ? std::string_view() : address.substr(path);
  }
  if (address.starts_with('/')) address.remove_prefix(1);
  return percent_decode_lossy(address);
}

Result<BridgeCallRequest, BridgeAnswer> parse_bridge_request(const BridgeRequest& request) {
  // A preflight is answered with 200 before any header is checked, and it allows every request
  // header.
  if (request.method == "OPTIONS") {
    BridgeAnswer answer{.status = 200, .headers = bridge_cors_headers(), .body = {}};
    answer.headers.emplace_back("Access-Control-Allow-Headers", "*");
    return answer;
  }
  if (request.method != "POST") return plain_text(405, "only POST and OPTIONS are allowed");

  BridgeCallRequest call{};
  auto key = required_text(request.headers, kInvokeKeyHeader);
  if (!key) return key.error();
  call.key = std::move(key).value();

  const std::string* origin = find_header(request.headers, "Origin");
  if (!origin) return plain_text(500, "missing Origin header");
  if (!is_text(*origin)) return plain_text(500, "Origin header value must be a string");
  // The Origin must look like an address before url_origin reduces it, so an origin without a host
  // ends up empty and is refused.
  call.origin = is_address(*origin) ? url_origin(*origin) : std::string();
  if (call.origin.empty()) return plain_text(500, "Origin header is not a valid URL");

  auto callback = required_number(request.headers, kCallbackHeader);
  if (!callback) return callback.error();
  call.callback = callback.value();
  auto error = required_number(request.headers, kErrorCallbackHeader);
  if (!error) return error.error();
  call.error = error.value();

  // Parameters such as "; charset=utf-8" do not change what the body is.
  const std::string* type = find_header(request.headers, "Content-Type");
  // Example: "Application/JSON ; charset=utf-8" is cut at ";", trimmed and lower-cased to
  // "application/json". A missing header gives an empty essence and the unknown-content-type
  // answer.
  const std::string essence = type ? lower(trim(std::string_view(*type).substr(0, type->find(';')))) : "";
  if (essence == "application/json") {
    call.raw_bytes = false;
  } else if (essence == "application/octet-stream") {
    call.raw_bytes = true;
  } else {
    return plain_text(500, "unknown content type");
  }

  call.command = command_from_address(request.address);
  return call;
}

}  // namespace korvel
