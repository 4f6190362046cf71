#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "common/result.hpp"

namespace korvel {

struct ThreadError {
  std::string description;  // the system's description of the failure
};

// Runs `work` on a new thread with a stack of `stack_bytes` and waits for it.
Result<Unit, ThreadError> run_on_thread_with_stack(std::size_t stack_bytes, const char* name,
                                                   std::function<void()> work);

}  // namespace korvel
