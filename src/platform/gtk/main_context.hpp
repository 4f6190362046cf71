#pragma once

#include <functional>

namespace korvel::gtk {

// Queues `task` to run on the thread that runs the GTK loop, from any thread.
//
// Always queued, never run in place: g_main_context_invoke would run it on
// the calling thread whenever the loop is not running at that moment (before
// it starts, after it ends), and the tasks touch GTK and WebKit objects. A
// task still queued when the loop has ended never runs.
void post_to_main(std::function<void()> task);

}  // namespace korvel::gtk
