#include "process_restart.hpp"

#include <glib.h>

#include "gobject_ptr.hpp"

namespace korvel::gtk {

Result<Unit, std::string> start_again(const std::vector<std::string>& arguments) {
  const std::string name = arguments.empty() ? "korvel" : arguments[0];
  // The running executable itself, whatever path it was started under, with
  // the command line it was given (its first element included, as the new
  // argv[0]: G_SPAWN_FILE_AND_ARGV_ZERO).
  std::vector<char*> argv{const_cast<char*>("/proc/self/exe"), const_cast<char*>(name.c_str())};
  for (std::size_t i = 1; i < arguments.size(); ++i) argv.push_back(const_cast<char*>(arguments[i].c_str()));
  argv.push_back(nullptr);
  // Without G_SPAWN_DO_NOT_REAP_CHILD the new instance is detached from this
  // one, which is about to exit.
  ErrorSlot error;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_FILE_AND_ARGV_ZERO, nullptr, nullptr, nullptr,
                     error.out()))
    return std::string(error.message());
  return Unit{};
}

}  // namespace korvel::gtk
