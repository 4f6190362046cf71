#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// What the update manifest and the endpoint's placeholders know this build by.
struct UpdateTarget {
  std::string os;              // "linux", "windows"
  std::string arch;            // "x86_64"
  std::string installer_kind;  // "nsis", "msi", "deb", "rpm", "appimage" or "unknown"

  // Manifest platform names in the order they are tried: with the installer
  // kind first (when known), then the plain target.
  std::vector<std::string> platform_names() const;
};

// One of the known installer kinds, else "unknown".
std::string installer_kind_from_setting(std::string_view setting);

// This build's target; the installer kind comes from the packaging setting
// KORVEL_INSTALLER_KIND given when the program is built.
UpdateTarget this_platform_target();

}  // namespace korvel
