#pragma once

#include <string>
#include <vector>

#include "bridge/permissions.hpp"

namespace korvel {

// What the command bridge checks every request against, fixed when the bridge
// is made and kept for the whole run.
struct BridgeSettings {
  std::string key;                         // this run's bridge key; an empty one refuses every call
  PermissionSet permissions;               // the grants and the file scopes
  std::vector<std::string> local_origins;  // origins of the host's own pages, the only ones granted commands
};

}  // namespace korvel
