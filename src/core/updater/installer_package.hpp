#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "common/result.hpp"
#include "updater/error.hpp"

namespace korvel {

enum class PackageFormat { setup_program, installer_package, zip_archive };

// Recognises a package by its first bytes: "MZ", the compound-file signature
// of Windows Installer packages, or a zip archive's "PK" marker.
std::optional<PackageFormat> recognise_package(std::span<const std::uint8_t> bytes);

struct WrittenInstaller {
  std::filesystem::path folder;  // made for this update; holds only the file
  std::filesystem::path file;
  PackageFormat format;          // setup_program or installer_package
};

// Writes the installer of a verified package to "<name>-<version>-installer"
// with ".exe" or ".msi", in a new private folder under `temp_root` whose name
// holds "-updater-". From a zip archive only its first ".exe" or ".msi" entry
// is written, under that fixed name: entry names never become paths.
Result<WrittenInstaller, UpdaterError> write_installer(std::span<const std::uint8_t> package,
                                                       const std::filesystem::path& temp_root,
                                                       std::string_view version);

}  // namespace korvel
