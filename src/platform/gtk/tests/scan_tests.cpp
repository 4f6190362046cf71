// The scan dialog in the real program window, signed in as a pharmacist
// against the local clinic server stand-in, with the web view's mock camera
// standing for the hardware: the pharmacy page's scan button opens the
// dialog, the host grants the camera, the dialog gets to its scanning line
// and, once closed, leaves no camera track live and the page asks the server
// about no code; a request for sound is refused.

#include <chrono>
#include <filesystem>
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

fs::path& test_base() {
  static fs::path base;
  return base;
}

// The scanning line of the dialog, in each language of the client.
const nlohmann::json& scanning_lines() {
  static const nlohmann::json lines = {
      {"fr", "Placez le code-barres ou le carré DataMatrix de la boîte dans le cadre."},
      {"en", "Place the box's barcode or DataMatrix square inside the frame."},
  };
  return lines;
}

// Runs once the signed-in client has loaded the pharmacy page: presses its
// "find by scan" button as a user would, waits for the dialog's scanning
// line, closes the dialog with its close button, and reports what the
// camera's tracks did. Every stream the page gets is recorded on the way.
constexpr const char* kScanScript = R"js(
  const sleep = ms => new Promise(r => setTimeout(r, ms));
  const until = async (test, ms) => {
    const end = Date.now() + ms;
    let value;
    while (!(value = await test()) && Date.now() < end) await sleep(20);
    return value;
  };
  const report = {};
  const button = await until(() => document.querySelector('app-medication-list button.scan-search'), 20000);
  report.path = location.pathname;
  if (!button) {
    report.page = document.body.innerText.slice(0, 2000);
    return JSON.stringify(report);
  }
  report.language = document.documentElement.lang;
  report.button = button.querySelector('mat-icon')?.textContent.trim() ?? null;

  const streams = [];
  const getUserMedia = MediaDevices.prototype.getUserMedia;
  MediaDevices.prototype.getUserMedia = async function (constraints) {
    const stream = await getUserMedia.call(this, constraints);
    streams.push(stream);
    return stream;
  };
  const tracks = () => streams.flatMap(stream => stream.getTracks()).map(track => track.kind + ' ' + track.readyState);

  const dialog = 'app-barcode-scan-dialog';
  button.click();
  report.dialogOpened = !!(await until(() => document.querySelector(dialog), 10000));
  const status = () => document.querySelector(dialog + ' .status')?.textContent.trim() ?? null;
  // The scanning line, or a line saying why the camera is not there.
  const scanning = (@LINES@)[report.language];
  await until(() => status() === scanning || document.querySelector(dialog + ' .status.problem'), 20000);
  report.status = status();
  const video = document.querySelector(dialog + ' video');
  report.video = video?.srcObject ? video.srcObject.getTracks().map(track => track.kind + ' ' + track.readyState) : null;
  report.tracksWhileOpen = tracks();

  document.querySelector(dialog + ' .app-dialog-header button')?.click();
  report.dialogGone = !!(await until(() => !document.querySelector(dialog), 5000));
  // Closed without a code: the page opens nothing further and shows no error.
  await sleep(500);
  report.dialogsAfterClose = document.querySelectorAll('mat-dialog-container').length;
  report.pageError = document.querySelector('app-medication-list .action-error')?.textContent.trim() ?? null;
  report.tracksAfterClose = tracks();

  try {
    const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
    report.sound = 'granted ' + stream.getTracks().map(track => track.kind).join('+');
    stream.getTracks().forEach(track => track.stop());
  } catch (error) {
    report.sound = error.name;
  }
  return JSON.stringify(report);
)js";

std::string scan_script() {
  std::string script = kScanScript;
  const std::string mark = "@LINES@";
  script.replace(script.find(mark), mark.size(), scanning_lines().dump());
  return script;
}

struct ScanRun {
  int loads = 0;
  bool timed_out = false;
  nlohmann::json session;
  std::string session_error;
  nlohmann::json scanned;
  std::string scanned_error;
};

void close_window_of(WebKitWebView* view) {
  gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view))));
}

// The real program with the shipped client: the session put into the page's
// storage, the pharmacy page loaded afresh with it, then its scan pressed.
ScanRun run_program_window(const nlohmann::json& tokens) {
  ScanRun run;
  const guint limit = g_timeout_add_once(
      std::chrono::milliseconds(kRunLimit).count(),
      [](gpointer data) {
        static_cast<ScanRun*>(data)->timed_out = true;
        for (GList* l = gtk_window_list_toplevels(); l != nullptr; l = g_list_delete_link(l, l))
          gtk_window_close(GTK_WINDOW(l->data));
      },
      &run);

  run_program({"korvel"}, {}, [&run, &tokens](WebKitWebView* view) {
    const int load = ++run.loads;
    if (load == 1) {
      // Only here: the web view's fake camera and microphone in place of the hardware.
      webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(view), TRUE);
      evaluate(view, host_test::session_script(tokens), [&run](WebKitWebView* view, nlohmann::json result, std::string error) {
        run.session = std::move(result);
        run.session_error = std::move(error);
        webkit_web_view_load_uri(view, "korvel://localhost/pharmacy");
      });
    } else if (load == 2) {
      evaluate(view, scan_script(), [&run](WebKitWebView* view, nlohmann::json result, std::string error) {
        run.scanned = std::move(result);
        run.scanned_error = std::move(error);
        close_window_of(view);
      });
    }
    // A further load would be a fault; the checks see the count.
  });
  if (!run.timed_out) g_source_remove(limit);
  return run;
}

// The requests for a scanned code's meaning that the stand-in saw, or why
// they could not be listed.
nlohmann::json scan_requests() {
  const host_test::HttpAnswer log = host_test::http("GET", std::string(host_test::kClinicServer) + "/__test__/requests", {});
  const auto entries = nlohmann::json::parse(log.body, nullptr, false);
  if (!entries.is_array()) return "no request log: " + log.error + log.body;
  nlohmann::json scans = nlohmann::json::array();
  for (const auto& entry : entries)
    if (entry.value("path", "").find("/medications/scan/") != std::string::npos) scans.push_back(entry);
  return scans;
}

TEST(HostWindowScan, ThePharmacyScanOpensTheDialogOnTheMockCameraAndLeavesNoTrackLiveOnceClosed) {
  if (host_test::port_taken(host_test::kClinicServerPort))
    GTEST_SKIP() << "port " << host_test::kClinicServerPort
                 << " is already taken; the client only talks to a clinic server there, "
                 << "so the stand-in cannot be started for this test";
  host_test::ClinicServer server(KORVEL_CLINIC_SERVER_DIR, test_base() / "clinic-server.log");
  const std::string failed_start = server.start();
  ASSERT_TRUE(failed_start.empty()) << failed_start;
  const host_test::SignedIn signed_in = host_test::sign_in("pharmacist@demo.korvel.test");
  ASSERT_EQ(signed_in.error, "");

  const ScanRun run = run_program_window(signed_in.tokens);
  ASSERT_FALSE(run.timed_out) << "the run did not end; loads: " << run.loads;
  EXPECT_EQ(run.loads, 2) << "the page loaded again after the signed-in start";
  ASSERT_TRUE(run.session.is_object()) << run.session_error;
  EXPECT_EQ(run.session.value("stored", false), true);

  ASSERT_TRUE(run.scanned.is_object()) << run.scanned_error;
  const nlohmann::json& report = run.scanned;
  SCOPED_TRACE("the page reported " + report.dump());
  // Signed in: a pharmacist stays on the pharmacy page, with its scan button.
  EXPECT_EQ(report.value("path", ""), "/pharmacy");
  EXPECT_EQ(report.value("button", ""), "qr_code_scanner");
  const std::string language = report.value("language", "");
  ASSERT_TRUE(scanning_lines().contains(language)) << language;
  EXPECT_EQ(report.value("dialogOpened", false), true);
  EXPECT_EQ(report.value("status", ""), scanning_lines()[language].get<std::string>());
  EXPECT_EQ(report.value("video", nlohmann::json()), nlohmann::json::array({"video live"}));
  EXPECT_EQ(report.value("tracksWhileOpen", nlohmann::json()), nlohmann::json::array({"video live"}));

  EXPECT_EQ(report.value("dialogGone", false), true);
  EXPECT_EQ(report.value("dialogsAfterClose", -1), 0);
  EXPECT_EQ(report.value("pageError", nlohmann::json("<not reported>")), nullptr);
  EXPECT_EQ(scan_requests(), nlohmann::json::array()) << "the client asked about a code, yet none was read";
  EXPECT_EQ(report.value("tracksAfterClose", nlohmann::json()), nlohmann::json::array({"video ended"}));
  EXPECT_EQ(report.value("sound", ""), "NotAllowedError");
}

}  // namespace
}  // namespace korvel::gtk

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  korvel::gtk::GCharPtr base(g_dir_make_tmp("korvel-scan-XXXXXX", nullptr));
  korvel::gtk::test_base() = base.get();
  // A home and user folders of the test's own: the run neither reads nor leaves anything in the user's.
  korvel::gtk::host_test::use_private_home(base.get(), std::filesystem::path(base.get()) / "home",
                                           std::filesystem::path(base.get()) / "viewer.log");
  gtk_init(nullptr, nullptr);
  const int failed = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(base.get(), ignored);
  curl_global_cleanup();
  return failed;
}
