#include "installer_launcher.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <glib.h>

#include "gobject_ptr.hpp"

namespace korvel::gtk {
namespace {

bool runs_msiexec(const std::string& program) {
  // The Windows folder's path, when known, is written with backslashes.
  const auto slash = program.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
  return g_ascii_strcasecmp(name.c_str(), "msiexec.exe") == 0;
}

}  // namespace

Result<Unit, std::string> GtkInstallerLauncher::start(const InstallCommand& command) {
  if (runs_msiexec(command.program))
    return std::string("a Windows Installer package (.msi) cannot be installed on this system: it has no msiexec.exe");
  // Written as plain data by the updater; it sits alone in a folder that only
  // this user can enter, made for this update.
  if (chmod(command.program.c_str(), S_IRWXU) != 0)
    return "cannot make the installer executable: " + std::string(std::strerror(errno));

  std::vector<char*> argv{const_cast<char*>(command.program.c_str())};
  for (const std::string& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // Without G_SPAWN_DO_NOT_REAP_CHILD the installer is detached from the
  // host, which ends right after this.
  ErrorSlot error;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, error.out()))
    return std::string(error.message());
  return Unit{};
}

void GtkInstallerLauncher::exit_host() { _exit(0); }

}  // namespace korvel::gtk
