/*
 * Runs a callable on a new POSIX thread whose stack size the caller chooses, then blocks until it
 * ends, so the caller sees an ordinary call. The work and the thread's name reach the thread in a
 * Job that lives on the caller's stack. Joining before the function returns keeps that Job alive
 * for the thread's whole run.
 */
#include "startup/thread_with_stack.hpp"

#include <cstring>
#include <memory>

#include <pthread.h>

namespace korvel {
namespace {

struct Job {
  std::function<void()> work;
  std::string name;
};

void* thread_main(void* arg) {
  auto* job = static_cast<Job*>(arg);
  // Linux limits thread names to 15 characters.
  pthread_setname_np(pthread_self(), job->name.substr(0, 15).c_str());
  job->work();
  return nullptr;
}

}  // namespace

Result<Unit, ThreadError> run_on_thread_with_stack(std::size_t stack_bytes, const char* name,
                                                   std::function<void()> work) {
  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0) return ThreadError{std::strerror(rc)};
  const auto destroy = [](pthread_attr_t* a) { pthread_attr_destroy(a); };
  // The guard destroys the attribute object on every return path after a successful init,
  // including the failures below.
  std::unique_ptr<pthread_attr_t, decltype(destroy)> attr_guard(&attr, destroy);
  if (int rc = pthread_attr_setstacksize(&attr, stack_bytes); rc != 0)
    return ThreadError{std::strerror(rc)};

  Job job{std::move(work), name};
  pthread_t thread;
  if (int rc = pthread_create(&thread, &attr, &thread_main, &job); rc != 0)
    return ThreadError{std::strerror(rc)};
  // The join must come before returning, because the thread still reads `job`, which lives in this
  // frame.
  pthread_join(thread, nullptr);
  return Unit{};
}

}  // namespace korvel
