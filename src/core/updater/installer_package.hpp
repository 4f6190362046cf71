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

// A new folder for one update under `temp_root`, whose name holds
// "-updater-" and that only this user can enter, so that no other local
// account can swap the package or the installer in it. Nothing when it
// cannot be made.
std::optional<std::filesystem::path> make_update_folder(const std::filesystem::path& temp_root);

struct WrittenInstaller {
  std::filesystem::path folder;  // the update's folder; holds only the file
  std::filesystem::path file;
  PackageFormat format;          // setup_program or installer_package
};

// Makes the installer of a verified package downloaded to `package`, a file
// in its update's folder: "<name>-<version>-installer" with ".exe" or
// ".msi", beside it. A setup program or an installer package is the package
// itself, renamed; from a zip archive only its first ".exe" or ".msi" entry
// is written, under that fixed name (entry names never become paths), and
// the archive is removed. A failure leaves the package as it was.
Result<WrittenInstaller, UpdaterError> write_installer(const std::filesystem::path& package,
                                                       std::string_view version);

}  // namespace korvel
