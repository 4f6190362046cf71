#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/result.hpp"
#include "updater/error.hpp"
#include "updater/installer_command.hpp"

namespace korvel {

// Starts installers and ends the host; the platform layer implements it.
class InstallerLauncher {
 public:
  virtual ~InstallerLauncher() = default;

  // Starts `command` without waiting for it (on Windows through the shell's
  // "open" verb, window shown). Fails with the system's description.
  virtual Result<Unit, std::string> start(const InstallCommand& command) = 0;

  // Ends the host at once with exit code 0: no window is closed first and
  // nothing else runs. Only test doubles return.
  virtual void exit_host() = 0;
};

struct InstallRequest {
  std::string version;  // the offered version, for the file name
  InstallerCommandSettings command;
  std::optional<std::string> system_root;  // Windows folder, for msiexec.exe
};

// Makes the installer of a verified package, downloaded to `package` in its
// update's own folder (make_update_folder), starts it and ends the host.
// Returns only when that fails, having removed the update's folder, or when
// a test double's exit_host returns.
Result<Unit, UpdaterError> install_package(const std::filesystem::path& package, const InstallRequest& request,
                                           InstallerLauncher& launcher);

}  // namespace korvel
