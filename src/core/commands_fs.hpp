#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands.hpp"

namespace korvel {

// Percent-decodes `text` byte for byte; a "%" without two hex digits stays.
std::string percent_decode(std::string_view text);

// The "fs" group's "mkdir" and "write_file".
void add_fs_commands(CommandTable& table, const UserFolders& folders);

}  // namespace korvel
