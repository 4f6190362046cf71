/*
 * Turns a downloaded package into an installer file, builds the command that fits its format and
 * starts that command. The host is ended only after the start succeeds. Each failure path first
 * deletes the update's whole folder, ignoring errors, so no partial files are left behind.
 */
#include "updater/installer.hpp"

#include "updater/installer_package.hpp"

namespace korvel {

Result<Unit, UpdaterError> install_package(const std::filesystem::path& package, const InstallRequest& request,
                                           InstallerLauncher& launcher) {
  const auto remove_folder = [&] {
    std::error_code ignored;
    std::filesystem::remove_all(package.parent_path(), ignored);
  };
  auto written = write_installer(package, request.version);
  if (!written) {
    remove_folder();
    return written.error();
  }
  const std::string path = written.value().file.string();
  const InstallCommand command = written.value().format == PackageFormat::setup_program
                                     ? setup_program_command(path, request.command)
                                     : installer_package_command(path, request.system_root, request.command);
  if (auto started = launcher.start(command); !started) {
    remove_folder();
    // An empty description from the launcher is replaced by the generic install message.
    return UpdaterError{UpdaterErrorKind::install_failed,
                        started.error().empty() ? "Failed to install package" : started.error()};
  }
  launcher.exit_host();
  return Unit{};
}

}  // namespace korvel
