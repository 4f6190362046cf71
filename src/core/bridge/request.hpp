#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/commands.hpp"
#include "bridge/protocol.hpp"
#include "common/result.hpp"

namespace korvel {

// One request to the bridge's address, as the web view hands it over.
struct BridgeRequest {
  std::string method;
  std::string address;  // "ipc://localhost/<percent-encoded command name>"
  HeaderList headers;
  Bytes body;
};

struct BridgeAnswer {
  int status = 200;
  HeaderList headers;
  Bytes body;

  const std::string* header(std::string_view name) const { return find_header(headers, name); }
};

// A POST whose headers are all there and well formed.
struct BridgeCallRequest {
  std::string command;    // percent-decoded from the address
  std::string key;        // as received, not yet compared
  std::string origin;     // the Origin header's origin, lower case
  std::uint32_t callback;
  std::uint32_t error;
  bool raw_bytes;         // "application/octet-stream" rather than JSON
};

// Checks the method and the headers. An OPTIONS request, another method, or
// a missing or malformed header gives the answer to send at once.
Result<BridgeCallRequest, BridgeAnswer> parse_bridge_request(const BridgeRequest& request);

// The command name that an address of the bridge names.
std::string command_from_address(std::string_view address);

// The headers every answer of the bridge carries, so that the page may read
// the response-status header.
HeaderList bridge_cors_headers();

}  // namespace korvel
