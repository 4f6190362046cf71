#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bridge/commands.hpp"
#include "site/asset_path.hpp"  // percent_decode, used on the path header

namespace korvel {


// The "fs" group's "mkdir" and "write_file".
void add_fs_commands(CommandTable& table, const UserFolders& folders);

}  // namespace korvel
