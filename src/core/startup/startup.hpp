#pragma once

#include <string>
#include <vector>

#include "common/result.hpp"
#include "site/embedded_table.hpp"
#include "startup/app_context.hpp"
#include "startup/window_shell.hpp"

namespace korvel {

enum class StartupErrorKind { context_thread, build_application };

struct StartupError {
  StartupErrorKind kind;
  std::string message;  // the text written to the error stream
};

// The native command groups, in registration order.
std::vector<CommandGroup> command_groups(const AppConfig& config);

// Makes the bridge key, registers the command groups, builds the application
// context on its own thread and runs the shell. Returns the loop's exit code,
// or the fault that must end the process before any window opens.
Result<int, StartupError> run_desktop_host(WindowShell& shell, const EmbeddedTable& assets);

}  // namespace korvel
