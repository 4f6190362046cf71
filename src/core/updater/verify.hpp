#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "common/result.hpp"
#include "updater/error.hpp"

namespace korvel {

// Checks a downloaded package against its minisign signature (`signature`:
// the signature file, Base64-encoded) and the configured public key
// (`public_key`: the key file, Base64-encoded); a "version:" field in the
// trusted comment must name `offered_version`.
Result<Unit, UpdaterError> verify_update_package(std::span<const std::uint8_t> package, std::string_view signature,
                                                 std::string_view public_key, std::string_view offered_version);

// The same for a package downloaded to `package_file`.
Result<Unit, UpdaterError> verify_update_package(const std::filesystem::path& package_file,
                                                 std::string_view signature, std::string_view public_key,
                                                 std::string_view offered_version);

}  // namespace korvel
