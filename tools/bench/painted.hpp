#pragma once

// Shared by the two programs the launch comparison measures, so that both
// stop the clock at the same moment: the screen measured has loaded, has been
// rendered, and a frame showing it has gone out. The window page benchmark
// runs its page scripts through the same options.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <glib.h>
#include <webkit2/webkit2.h>

#include "gobject_ptr.hpp"

namespace korvel::bench {

// Which screen a run measures, from the command line:
//   --setup FILE      a script run in the first page once it has loaded; it
//                     may store a session and open another address, whose
//                     page is then the one measured
//   --until SELECTOR  the screen is ready once an element matches SELECTOR
//                     (by default: once the client has rendered its root, or
//                     at once for a page without one)
//   --measure FILE    instead of reporting the screen painted, runs the body
//                     of an async function in it, which times what it does
//                     with the page's own clock; writes "measured " and the
//                     text it returns on stdout, then closes the window
struct Screen {
  std::string setup;
  std::string until;
  std::string measure;
};

inline constexpr const char* kScreenUsage = "[--setup SCRIPT.js] [--until SELECTOR] [--measure SCRIPT.js]";

namespace detail {

inline bool read_script(const char* file, std::string& into) {
  gchar* text = nullptr;
  gtk::ErrorSlot error;
  if (!g_file_get_contents(file, &text, nullptr, error.out())) {
    std::fprintf(stderr, "cannot read %s: %s\n", file, error.message());
    return false;
  }
  into = gtk::GCharPtr(text).get();
  return true;
}

}  // namespace detail

// Reads the options from argv[first] on; nothing when they are malformed or
// the script cannot be read (the reason is on stderr).
inline std::optional<Screen> screen_from_arguments(int argc, char** argv, int first) {
  Screen screen;
  for (int i = first; i < argc; i += 2) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc || (option != "--setup" && option != "--until" && option != "--measure")) {
      std::fprintf(stderr, "unknown or incomplete option %s\n", argv[i]);
      return std::nullopt;
    }
    if (option == "--until") {
      screen.until = argv[i + 1];
    } else if (!detail::read_script(argv[i + 1], option == "--setup" ? screen.setup : screen.measure)) {
      return std::nullopt;
    }
  }
  return screen;
}

// An Angular client renders into <app-root> after its load event; a static
// page has no such element and is ready at once.
inline constexpr const char* kUntilPainted = R"js(
  const ready = until
    ? () => document.querySelector(until) !== null
    : () => { const root = document.querySelector('app-root'); return !root || root.children.length > 0; };
  if (!ready()) {
    await new Promise(done => {
      const watch = new MutationObserver(() => {
        if (ready()) { watch.disconnect(); done(); }
      });
      watch.observe(document, { childList: true, subtree: true });
    });
  }
  await new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)));
)js";

// Writes "painted <wall-clock ms>" to stderr once `view` shows its screen.
inline void report_when_painted(WebKitWebView* view, const std::string& until) {
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "until", "s", until.c_str());
  webkit_web_view_call_async_javascript_function(
      view, kUntilPainted, -1, g_variant_dict_end(&arguments), nullptr, nullptr, nullptr,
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

// Runs `script` in `view`'s page, writes what it returns on stdout, then
// closes the window: the program ends with it.
inline void measure_in(WebKitWebView* view, const std::string& script) {
  webkit_web_view_call_async_javascript_function(
      view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        auto* view = WEBKIT_WEB_VIEW(source);
        gtk::ErrorSlot error;
        auto value = gtk::adopt(webkit_web_view_call_async_javascript_function_finish(view, result, error.out()));
        if (value) {
          gtk::GCharPtr text(jsc_value_to_string(value.get()));
          std::printf("measured %s\n", text.get());
          std::fflush(stdout);
        } else {
          std::fprintf(stderr, "measure script failed: %s\n", error.message());
        }
        gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view))));
      },
      nullptr);
}

// Follows the loads of the measured view: runs the setup script in the
// first page, and reports the screen it leads to (or the first page itself
// when there is no script), or measures in it.
class PaintWatch {
 public:
  explicit PaintWatch(Screen screen) : screen_(std::move(screen)) {}

  // To be called each time a page of the view has finished loading.
  void page_loaded(WebKitWebView* view) {
    ++loads_;
    if (loads_ == 1 && !screen_.setup.empty()) {
      webkit_web_view_evaluate_javascript(
          view, screen_.setup.c_str(), -1, nullptr, nullptr, nullptr,
          [](GObject* source, GAsyncResult* result, gpointer) {
            gtk::ErrorSlot error;
            auto value = gtk::adopt(
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, error.out()));
            if (!value) std::fprintf(stderr, "setup script failed: %s\n", error.message());
          },
          nullptr);
      return;
    }
    if (loads_ != (screen_.setup.empty() ? 1 : 2)) return;
    if (screen_.measure.empty()) {
      report_when_painted(view, screen_.until);
    } else {
      measure_in(view, screen_.measure);
    }
  }

 private:
  Screen screen_;
  int loads_ = 0;
};

}  // namespace korvel::bench
