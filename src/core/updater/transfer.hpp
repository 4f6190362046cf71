#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace korvel {

// How the updater's HTTPS transfers reach servers.
struct TransferOptions {
  // Certificates to trust instead of the system's store. Only tests set this,
  // to reach a local server whose certificate a test authority signed.
  std::optional<std::filesystem::path> ca_file;
};

struct TransferRequest {
  std::string url;
  std::string accept;  // value of the "Accept" header
  std::optional<std::chrono::milliseconds> timeout = std::nullopt;
};

// Told once, when the final answer's status is known (before its first body
// bytes, or after the transfer when the body is empty); returning false stops
// the transfer and drops the body.
using ResponseStart = std::function<bool(long status, std::optional<std::uint64_t> content_length)>;
// Told of each piece of the body as it arrives.
using ResponseChunk = std::function<void(std::size_t length)>;

struct TransferResponse {
  long status = 0;
  std::vector<std::uint8_t> body;
};

// One GET over https only (redirects too), with certificate and host-name
// checks on. libcurl takes proxies from the standard environment variables
// (https_proxy, all_proxy, no_proxy), which is how Linux systems publish
// their proxy settings. Fails with libcurl's description of the fault.
Result<TransferResponse, std::string> https_get(const TransferRequest& request, const TransferOptions& options,
                                                const ResponseStart& on_start = {},
                                                const ResponseChunk& on_chunk = {});

}  // namespace korvel
