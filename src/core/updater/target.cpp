/*
 * Builds this program's UpdateTarget from compile-time platform macros and the
 * KORVEL_INSTALLER_KIND setting, and lists the manifest platform names it is known by.
 */
#include "updater/target.hpp"

#include <array>

#ifndef KORVEL_INSTALLER_KIND
// Left unset, the empty text matches no known kind and becomes "unknown".
#define KORVEL_INSTALLER_KIND ""
#endif

namespace korvel {

std::vector<std::string> UpdateTarget::platform_names() const {
  const std::string base = os + "-" + arch;
  if (installer_kind == "unknown") return {base};
  // For linux, x86_64 and deb this gives {"linux-x86_64-deb", "linux-x86_64"}.
  return {base + "-" + installer_kind, base};
}

std::string installer_kind_from_setting(std::string_view setting) {
  constexpr std::array<std::string_view, 5> kKnown = {"nsis", "msi", "deb", "rpm", "appimage"};
  // Exact, case-sensitive match: "DEB" gives "unknown".
  for (std::string_view kind : kKnown)
    if (setting == kind) return std::string(kind);
  return "unknown";
}

UpdateTarget this_platform_target() {
#if defined(_WIN32)
  constexpr const char* os = "windows";
#elif defined(__linux__)
  constexpr const char* os = "linux";
#else
#error "the updater knows targets for Windows and Linux only"
#endif
#if defined(__x86_64__) || defined(_M_X64)
  constexpr const char* arch = "x86_64";
#else
#error "the updater knows the x86_64 architecture only"
#endif
  return {os, arch, installer_kind_from_setting(KORVEL_INSTALLER_KIND)};
}

}  // namespace korvel
