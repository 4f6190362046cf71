#pragma once

// Shared by the two programs the launch comparison measures, so that both
// stop the clock at the same moment: the first page has loaded, its start
// screen has been rendered, and a frame showing it has gone out.

#include <cstdio>

#include <glib.h>
#include <webkit2/webkit2.h>

#include "gobject_ptr.hpp"

namespace korvel::bench {

// An Angular client renders into <app-root> after its load event; a static
// page has no such element and is ready at once.
inline constexpr const char* kUntilPainted = R"js(
  const root = document.querySelector('app-root');
  if (root && root.children.length === 0) {
    await new Promise(done => {
      const watch = new MutationObserver(() => {
        if (root.children.length > 0) { watch.disconnect(); done(); }
      });
      watch.observe(root, { childList: true });
    });
  }
  await new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)));
)js";

// Writes "painted <wall-clock ms>" to stderr once `view` shows its page.
inline void report_when_painted(WebKitWebView* view) {
  webkit_web_view_call_async_javascript_function(
      view, kUntilPainted, -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        gtk::ErrorSlot error;
        auto value = gtk::adopt(webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, error.out()));
        if (!value) {
          std::fprintf(stderr, "paint probe failed: %s\n", error.message());
          return;
        }
        std::fprintf(stderr, "painted %lld\n", static_cast<long long>(g_get_real_time() / 1000));
      },
      nullptr);
}

}  // namespace korvel::bench
