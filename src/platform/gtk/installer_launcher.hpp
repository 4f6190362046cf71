#pragma once

#include "updater/installer.hpp"

namespace korvel::gtk {

// Starts a downloaded installer and ends the host, on Linux.
class GtkInstallerLauncher final : public InstallerLauncher {
 public:
  // Starts the written program itself with the command's arguments, without
  // waiting for it (it outlives the host). A Windows Installer package is
  // refused: its command needs msiexec.exe, which this system does not have.
  Result<Unit, std::string> start(const InstallCommand& command) override;

  // _exit(0): no window is closed first and nothing else runs.
  [[noreturn]] void exit_host() override;
};

}  // namespace korvel::gtk
