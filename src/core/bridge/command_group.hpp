#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace korvel {

// A native command group as registered with the shell. The commands
// themselves are attached by the command bridge.
struct CommandGroup {
  std::string name;
  // Script the web view runs in every page before the page's own scripts.
  std::optional<std::string> page_script;
  nlohmann::json settings = nlohmann::json::object();
};

}  // namespace korvel
