#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "common/result.hpp"

namespace korvel {

// How the updater's HTTPS transfers reach servers.
struct TransferOptions {
  // Certificates to trust instead of the system's store. Only tests set this,
  // to reach a local server whose certificate a test authority signed.
  std::optional<std::filesystem::path> ca_file;
};

// What one transfer may take before it is ended with an error. A server that
// answers and then goes quiet would otherwise hold a worker (and the update
// prompt) for as long as it keeps the connection open.
struct TransferBounds {
  std::chrono::milliseconds connect_timeout;
  // No byte received for this long, before or after the headers, ends the
  // transfer. Whole seconds: that is what libcurl measures.
  std::chrono::seconds stall_timeout;
  // The body may not be longer: an announced length over it is refused
  // before the body is read, and the bytes received are counted always.
  std::uint64_t max_body_bytes;
};

struct TransferRequest {
  std::string url;
  std::string accept;  // value of the "Accept" header
  TransferBounds bounds;
  std::optional<std::chrono::milliseconds> timeout = std::nullopt;
};

// Told once, when the final answer's status is known (before its first body
// bytes, or after the transfer when the body is empty); returning false stops
// the transfer and drops the body.
using ResponseStart = std::function<bool(long status, std::optional<std::uint64_t> content_length)>;
// Given each piece of the body as it arrives; returning false ends the
// transfer with an error (the caller could not keep the piece).
using ResponseBody = std::function<bool(std::span<const std::uint8_t> piece)>;

enum class TransferErrorKind {
  failed,     // network, TLS, proxy, a stall: libcurl's description
  too_large,  // the body is, or was announced to be, over `max_body_bytes`;
              // the message is a predicate: "is longer than ..."
  not_kept,   // the body's receiver refused a piece
};

struct TransferError {
  TransferErrorKind kind;
  std::string message;
};

// One GET over https only (redirects too), with certificate and host-name
// checks on. libcurl takes proxies from the standard environment variables
// (https_proxy, all_proxy, no_proxy), which is how Linux systems publish
// their proxy settings. Answers the final status; the body goes to
// `on_body` only, never held here.
Result<long, TransferError> https_get(const TransferRequest& request, const TransferOptions& options,
                                      const ResponseStart& on_start, const ResponseBody& on_body);

}  // namespace korvel
