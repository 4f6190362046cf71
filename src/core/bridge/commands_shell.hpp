#pragma once

#include "bridge/commands.hpp"

namespace korvel {

// "dialog|save", "opener|open_path" and "process|restart": the commands that
// the window shell carries out for the host.
void add_shell_commands(CommandTable& table, PlatformCommands& platform);

}  // namespace korvel
