#include "signed_in_page.hpp"

#include <memory>
#include <utility>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "clinic_server.hpp"
#include "gobject_ptr.hpp"
#include "host_test_support.hpp"
#include "program.hpp"

namespace korvel::gtk::host_test {
namespace {

// The run's own folder, made by window_test_main; the stand-in's log goes there.
std::filesystem::path& run_folder() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

void close_window_of(WebKitWebView* view) {
  gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view))));
}

// What every page script may wait with: `sleep(ms)`; `until(test, ms)`,
// which asks `test` every 20 ms until it gives something or `ms` have passed;
// and `atRest(find, frames, ms)`, the box of the element `find` gives once
// it has kept its place over `frames` drawn frames, as a user sees a view
// come to rest, or null when it still moved (or was not there) after `ms`.
// Rest is told from the box frame after frame, as the browser tests tell it,
// not from the animations the engine lists: which ones it lists differs
// between engines, and a spinner's never ends.
const std::string kPageHelpers = R"js(
  const sleep = ms => new Promise(r => setTimeout(r, ms));
  const until = async (test, ms) => {
    const end = Date.now() + ms;
    let value;
    while (!(value = await test()) && Date.now() < end) await sleep(20);
    return value;
  };
  const atRest = (find, frames, ms) => new Promise(resolve => {
    const end = Date.now() + ms;
    let last = '', still = 0;
    const look = () => {
      const box = find()?.getBoundingClientRect();
      const at = box ? [box.left, box.top, box.width, box.height].join() : '';
      still = box && at === last ? still + 1 : 0;
      last = at;
      if (still >= frames) resolve(box);
      else if (Date.now() > end) resolve(null);
      else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
)js";

void evaluate_page_script(WebKitWebView* view, const std::string& script, Evaluated done) {
  evaluate(view, kPageHelpers + script, std::move(done));
}

PageRun run_signed_in_page(const nlohmann::json& tokens, const std::string& path, const std::string& script,
                           PageRunOptions options) {
  PageRun run;
  const guint limit = g_timeout_add_once(
      std::chrono::duration_cast<std::chrono::milliseconds>(options.limit).count(),
      [](gpointer data) {
        static_cast<PageRun*>(data)->timed_out = true;
        for (GList* l = gtk_window_list_toplevels(); l != nullptr; l = g_list_delete_link(l, l))
          gtk_window_close(GTK_WINDOW(l->data));
      },
      &run);

  const std::string address = "korvel://localhost" + path;
  run_program({"korvel"}, options.hooks, [&](WebKitWebView* view) {
    const int load = ++run.loads;
    if (load == 1) {
      if (options.prepare) options.prepare(view);
      evaluate(view, session_script(tokens), [&run, &address](WebKitWebView* view, nlohmann::json result, std::string error) {
        run.session = std::move(result);
        run.session_error = std::move(error);
        webkit_web_view_load_uri(view, address.c_str());
      });
    } else if (load == 2) {
      evaluate_page_script(view, script, [&run, &options](WebKitWebView* view, nlohmann::json result, std::string error) {
        run.report = std::move(result);
        run.report_error = std::move(error);
        if (options.after)
          options.after(view, run.report);
        else
          close_window_of(view);
      });
    }
  });
  if (!run.timed_out) g_source_remove(limit);
  return run;
}

void SignedInWindowTest::SetUp() {
  if (port_taken(kClinicServerPort))
    GTEST_SKIP() << "port " << kClinicServerPort << " is already taken; the client only talks to a clinic server there, "
                 << "so the stand-in cannot be started for this test";
  server_.emplace(KORVEL_CLINIC_SERVER_DIR, run_folder() / "clinic-server.log");
  const std::string failed_start = server_->start();
  ASSERT_TRUE(failed_start.empty()) << failed_start;
  SignedIn signed_in = sign_in(email_);
  ASSERT_EQ(signed_in.error, "") << email_;
  tokens_ = std::move(signed_in.tokens);
}

int window_test_main(int argc, char** argv, const char* name_template, std::filesystem::path& base) {
  testing::InitGoogleTest(&argc, argv);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  GCharPtr folder(g_dir_make_tmp(name_template, nullptr));
  base = folder.get();
  run_folder() = base;
  use_private_home(base, base / "home", base / "viewer.log");
  gtk_init(nullptr, nullptr);
  const int failed = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(base, ignored);
  curl_global_cleanup();
  return failed;
}

}  // namespace korvel::gtk::host_test
