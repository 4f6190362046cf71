#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/commands.hpp"

namespace korvel {

// Base-folder numbers of the "path" and "fs" commands.
inline constexpr int kBaseDownload = 7;
inline constexpr int kBaseAppCache = 16;

// The folder a base-folder number stands for, or nullopt ("unknown path").
std::optional<std::string> base_directory(int code, const UserFolders& folders);

// "plugin:path|join": the parts joined by "/" (none added after a part that
// already ends with one), then normalised without being made absolute; "."
// when nothing is left.
std::string join_paths(const std::vector<std::string>& parts);

void add_path_commands(CommandTable& table, const UserFolders& folders);

}  // namespace korvel
