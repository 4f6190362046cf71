#pragma once

#include <string>

#include "bridge/command_group.hpp"
#include "common/result.hpp"
#include "startup/app_context.hpp"

namespace korvel {

struct ShellError {
  std::string description;
};

// The operations start-up needs from the window shell, in the order it calls
// them. The GTK shell implements it; tests use a recording fake.
class WindowShell {
 public:
  virtual ~WindowShell() = default;

  // This run's bridge key, which every command request must carry, and the
  // command bridge's page script with that key in it. Called once, before
  // `build`.
  virtual void set_bridge(std::string key, std::string script) = 0;

  virtual void register_group(CommandGroup group) = 0;

  // Builds the application from the registered groups and the context.
  virtual Result<Unit, ShellError> build(AppContext context) = 0;

  // Runs the event loop on the calling thread; creates the configured windows
  // once the loop is ready. Returns the process exit code when the loop ends.
  virtual int run() = 0;
};

}  // namespace korvel
