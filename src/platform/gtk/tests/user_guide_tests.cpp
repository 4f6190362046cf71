// The user guide saved from the settings page of the real program window,
// signed in as an administrator against the local clinic server stand-in:
// the page asks the host's save dialog for a file, which the test answers as
// a user would, and the file written holds the bytes the server serves.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include "clinic_server.hpp"
#include "gobject_ptr.hpp"
#include "host_test_support.hpp"
#include "program.hpp"

namespace korvel::gtk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using host_test::evaluate;

constexpr auto kRunLimit = 90s;
constexpr auto kFileLimit = 20s;

fs::path& test_base() {
  static fs::path base;
  return base;
}

fs::path chosen_file() { return test_base() / "chosen" / "guide.pdf"; }

// Runs once the settings page has loaded: presses its guide button as a user
// would and reports the page's language, which the guide is asked in.
constexpr const char* kGuideScript = R"js(
  const sleep = ms => new Promise(r => setTimeout(r, ms));
  const until = async (test, ms) => {
    const end = Date.now() + ms;
    let value;
    while (!(value = await test()) && Date.now() < end) await sleep(50);
    return value;
  };
  const report = { path: location.pathname, language: document.documentElement.lang };
  const button = await until(() => document.querySelector('button.download-guide'), 20000);
  report.pressed = !!button;
  if (!button) report.page = document.body.innerText.slice(0, 2000);
  button?.click();
  return JSON.stringify(report);
)js";

struct GuideRun {
  int loads = 0;
  bool timed_out = false;
  std::vector<std::string> names_offered;
  nlohmann::json page;
  std::string page_error;
};

// Closes the window once the chosen file is there and has stopped growing,
// or when the file limit passes.
void close_once_saved(WebKitWebView* view) {
  struct Watch {
    GObjectPtr<WebKitWebView> view;
    std::chrono::steady_clock::time_point until;
    std::uintmax_t last_size = 0;
  };
  g_timeout_add(
      200,
      [](gpointer data) -> gboolean {
        auto* watch = static_cast<Watch*>(data);
        std::error_code error;
        const std::uintmax_t size = fs::file_size(chosen_file(), error);
        const bool settled = !error && size > 0 && size == watch->last_size;
        watch->last_size = error ? 0 : size;
        if (!settled && std::chrono::steady_clock::now() < watch->until) return G_SOURCE_CONTINUE;
        gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(watch->view.get()))));
        delete watch;
        return G_SOURCE_REMOVE;
      },
      new Watch{retain(view), std::chrono::steady_clock::now() + kFileLimit});
}

GuideRun run_program_window(const nlohmann::json& tokens) {
  GuideRun run;
  const guint limit = g_timeout_add_once(
      std::chrono::milliseconds(kRunLimit).count(),
      [](gpointer data) {
        static_cast<GuideRun*>(data)->timed_out = true;
        for (GList* l = gtk_window_list_toplevels(); l != nullptr; l = g_list_delete_link(l, l))
          gtk_window_close(GTK_WINDOW(l->data));
      },
      &run);

  ShellTestHooks hooks;
  hooks.save_dialog_shown = [&run](GtkFileChooserDialog* dialog) {
    host_test::answer_save_dialog(dialog, [&run](GtkFileChooserDialog* shown) -> fs::path {
      GCharPtr name(gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(shown)));
      run.names_offered.push_back(name ? name.get() : "");
      return chosen_file();
    });
  };
  run_program({"korvel"}, hooks, [&run, &tokens](WebKitWebView* view) {
    const int load = ++run.loads;
    if (load == 1) {
      evaluate(view, host_test::session_script(tokens), [](WebKitWebView* view, nlohmann::json, std::string) {
        webkit_web_view_load_uri(view, "korvel://localhost/settings");
      });
    } else if (load == 2) {
      evaluate(view, kGuideScript, [&run](WebKitWebView* view, nlohmann::json result, std::string error) {
        run.page = std::move(result);
        run.page_error = std::move(error);
        close_once_saved(view);
      });
    }
  });
  if (!run.timed_out) g_source_remove(limit);
  return run;
}

TEST(HostWindowUserGuide, TheGuideSavedThroughTheSaveDialogHoldsTheServersBytes) {
  if (host_test::port_taken(host_test::kClinicServerPort))
    GTEST_SKIP() << "port " << host_test::kClinicServerPort
                 << " is already taken; the client only talks to a clinic server there, "
                 << "so the stand-in cannot be started for this test";
  host_test::ClinicServer server(KORVEL_CLINIC_SERVER_DIR, test_base() / "clinic-server.log");
  const std::string failed_start = server.start();
  ASSERT_TRUE(failed_start.empty()) << failed_start;
  const host_test::SignedIn signed_in = host_test::sign_in("admin@demo.korvel.test");
  ASSERT_EQ(signed_in.error, "");
  fs::create_directories(chosen_file().parent_path());

  const GuideRun run = run_program_window(signed_in.tokens);
  ASSERT_FALSE(run.timed_out) << "the run did not end; loads: " << run.loads;
  ASSERT_TRUE(run.page.is_object()) << run.page_error;
  SCOPED_TRACE("the page reported " + run.page.dump());
  EXPECT_EQ(run.page.value("path", ""), "/settings");
  ASSERT_EQ(run.page.value("pressed", false), true);
  const std::string language = run.page.value("language", "");
  const std::string offered = language == "en" ? "Clinic-User-Guide.pdf" : "Guide-de-la-Clinique.pdf";
  EXPECT_EQ(run.names_offered, std::vector<std::string>{offered});

  const std::string saved = host_test::read_text(chosen_file());
  const host_test::HttpAnswer served =
      host_test::http("GET", std::string(host_test::kClinicServer) + "/api/v1/clinics/user-guide/",
                      {"Authorization: Bearer " + signed_in.tokens.value("access", ""), "Accept-Language: " + language});
  ASSERT_EQ(served.status, 200) << served.error << served.body.substr(0, 200);
  ASSERT_EQ(served.body.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(saved.size(), served.body.size());
  EXPECT_TRUE(saved == served.body) << "the saved file differs from the server's guide";
}

}  // namespace
}  // namespace korvel::gtk

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  korvel::gtk::GCharPtr base(g_dir_make_tmp("korvel-guide-XXXXXX", nullptr));
  korvel::gtk::test_base() = base.get();
  korvel::gtk::host_test::use_private_home(base.get(), std::filesystem::path(base.get()) / "home",
                                           std::filesystem::path(base.get()) / "viewer.log");
  gtk_init(nullptr, nullptr);
  const int failed = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(base.get(), ignored);
  curl_global_cleanup();
  return failed;
}
