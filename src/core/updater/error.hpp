#pragma once

#include <string>

namespace korvel {

enum class UpdaterErrorKind {
  no_endpoints,
  insecure_endpoint,
  transfer,           // network, TLS or proxy failure, a stall: libcurl's description
  too_large,          // a manifest or a package over its size limit
  no_release,         // no endpoint gave a manifest
  invalid_manifest,   // an answer that is not a valid manifest
  platform_missing,
  url_missing,
  signature_missing,
  download_status,
  invalid_signature_encoding,
  different_key,
  verification_failed,
  signed_version_mismatch,
  invalid_binary_format,
  install_failed,
  io,
  unknown_update,     // no update record under that number
};

// `message` is the text the client's promise is rejected with.
struct UpdaterError {
  UpdaterErrorKind kind;
  std::string message;
};

}  // namespace korvel
