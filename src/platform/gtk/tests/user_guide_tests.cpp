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
#include "signed_in_page.hpp"

namespace korvel::gtk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kFileLimit = 20s;

fs::path& test_base() {
  static fs::path base;
  return base;
}

fs::path chosen_file() { return test_base() / "chosen" / "guide.pdf"; }

// Runs once the settings page has loaded: presses its guide button as a user
// would and reports the page's language, which the guide is asked in.
constexpr const char* kGuideScript = R"js(
  const report = { path: location.pathname, language: document.documentElement.lang };
  const button = await until(() => document.querySelector('button.download-guide'), 20000);
  report.pressed = !!button;
  if (!button) report.page = document.body.innerText.slice(0, 2000);
  button?.click();
  return JSON.stringify(report);
)js";

// Closes the window once the chosen file holds as many bytes as `expected`,
// the server's guide, or when the file limit passes.
void close_once_saved(WebKitWebView* view, std::uintmax_t expected) {
  struct Watch {
    GObjectPtr<WebKitWebView> view;
    std::chrono::steady_clock::time_point until;
    std::uintmax_t expected;
  };
  g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        auto* watch = static_cast<Watch*>(data);
        std::error_code error;
        const std::uintmax_t size = fs::file_size(chosen_file(), error);
        const bool saved = !error && size == watch->expected;
        if (!saved && std::chrono::steady_clock::now() < watch->until) return G_SOURCE_CONTINUE;
        gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(watch->view.get()))));
        delete watch;
        return G_SOURCE_REMOVE;
      },
      new Watch{retain(view), std::chrono::steady_clock::now() + kFileLimit, expected});
}

// The settings page with its guide pressed; the save dialog answered with
// the chosen file, whose names offered are kept in `names_offered`. Once
// pressed, the server's guide in the page's language is asked for by the test
// itself into `served`, and the window stays until the file holds that many
// bytes.
host_test::PageRun run_program_window(const nlohmann::json& tokens, std::vector<std::string>& names_offered,
                                      host_test::HttpAnswer& served) {
  host_test::PageRunOptions options;
  options.hooks.save_dialog_shown = [&names_offered](GtkFileChooserDialog* dialog) {
    host_test::answer_save_dialog(dialog, [&names_offered](GtkFileChooserDialog* shown) -> fs::path {
      GCharPtr name(gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(shown)));
      names_offered.push_back(name ? name.get() : "");
      return chosen_file();
    });
  };
  const std::string access = tokens.value("access", "");
  options.after = [&served, access](WebKitWebView* view, const nlohmann::json& report) {
    if (!report.is_object() || !report.value("pressed", false)) {
      host_test::close_window_of(view);
      return;
    }
    served = host_test::http("GET", std::string(host_test::kClinicServer) + "/api/v1/clinics/user-guide/",
                             {"Authorization: Bearer " + access, "Accept-Language: " + report.value("language", "")});
    if (served.status != 200) {
      host_test::close_window_of(view);
      return;
    }
    close_once_saved(view, served.body.size());
  };
  return host_test::run_signed_in_page(tokens, "/settings", kGuideScript, options);
}

class HostWindowUserGuide : public host_test::SignedInWindowTest {
 protected:
  HostWindowUserGuide() : SignedInWindowTest("admin@demo.korvel.test") {}
};

TEST_F(HostWindowUserGuide, TheGuideSavedThroughTheSaveDialogHoldsTheServersBytes) {
  fs::create_directories(chosen_file().parent_path());

  std::vector<std::string> names_offered;
  host_test::HttpAnswer served;
  const host_test::PageRun run = run_program_window(tokens(), names_offered, served);
  ASSERT_FALSE(run.timed_out) << "the run did not end; loads: " << run.loads;
  ASSERT_TRUE(run.report.is_object()) << run.report_error;
  SCOPED_TRACE("the page reported " + run.report.dump());
  EXPECT_EQ(run.report.value("path", ""), "/settings");
  ASSERT_EQ(run.report.value("pressed", false), true);
  const std::string language = run.report.value("language", "");
  const std::string offered = language == "en" ? "Clinic-User-Guide.pdf" : "Guide-de-la-Clinique.pdf";
  EXPECT_EQ(names_offered, std::vector<std::string>{offered});

  const std::string saved = host_test::read_text(chosen_file());
  ASSERT_EQ(served.status, 200) << served.error << served.body.substr(0, 200);
  ASSERT_EQ(served.body.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(saved.size(), served.body.size());
  EXPECT_TRUE(saved == served.body) << "the saved file differs from the server's guide";
}

}  // namespace
}  // namespace korvel::gtk

int main(int argc, char** argv) {
  return korvel::gtk::host_test::window_test_main(argc, argv, "korvel-guide-XXXXXX", korvel::gtk::test_base());
}
