#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// How much of the installer's own interface shows.
enum class InstallMode { passive, quiet, basic_ui };

// "passive", "quiet" or "basicUi" from the updater settings; anything else
// keeps the configured default, passive.
InstallMode install_mode_from_setting(std::string_view setting);

// A program to start and its arguments, each already escaped for the
// program's command-line parser.
struct InstallCommand {
  std::string program;
  std::vector<std::string> arguments;

  // The arguments joined by single spaces, as the system receives them.
  std::string command_line() const;
};

// Escapes one argument so that a setup program's command-line parser reads it
// back unchanged.
std::string escape_setup_argument(std::string_view argument);

// Escapes one argument for use inside the quoted LAUNCHAPPARGS property of an
// installer package.
std::string escape_installer_property(std::string_view argument);

struct InstallerCommandSettings {
  InstallMode mode = InstallMode::passive;
  std::vector<std::string> installer_args = {};  // configured extra arguments
  bool relaunch = true;                     // start the program again afterwards
  std::vector<std::string> host_args = {};       // the host's own arguments, without the program name
};

// Command for a setup program at `path`.
InstallCommand setup_program_command(std::string_view path, const InstallerCommandSettings& settings);

// Command for an installer package at `path`, run by msiexec.exe of the
// Windows folder `system_root` (plain "msiexec.exe" when unknown).
InstallCommand installer_package_command(std::string_view path, const std::optional<std::string>& system_root,
                                         const InstallerCommandSettings& settings);

}  // namespace korvel
