// The scan dialog in the real program window, signed in as a pharmacist
// against the local clinic server stand-in, with the web view's mock camera
// standing for the hardware: the pharmacy page's scan button opens the
// dialog, the host grants the camera, the dialog gets to its scanning line
// while the reader's worker reads the camera's pictures and, once closed,
// leaves no camera track live and the page asks the server about no code; a
// request for sound is refused.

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
#include "signed_in_page.hpp"

namespace korvel::gtk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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
// camera's tracks did. Every stream the page gets, every worker it starts and
// every picture it takes of a video are recorded on the way.
constexpr const char* kScanScript = R"js(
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

  // The reader's workers, with the answers each gave and its failures.
  const workers = [];
  const PageWorker = window.Worker;
  window.Worker = class extends PageWorker {
    constructor(...args) {
      super(...args);
      const seen = { script: String(args[0]), answers: 0, errors: 0 };
      workers.push(seen);
      this.addEventListener('message', () => seen.answers++);
      this.addEventListener('error', () => seen.errors++);
    }
  };
  // The pictures the page took of the camera's video, as frames or bitmaps.
  let pictures = 0;
  const PageVideoFrame = window.VideoFrame;
  if (PageVideoFrame) {
    window.VideoFrame = class extends PageVideoFrame {
      constructor(source, ...rest) {
        if (source instanceof HTMLVideoElement) pictures++;
        super(source, ...rest);
      }
    };
  }
  const createImageBitmap = window.createImageBitmap;
  window.createImageBitmap = function (source, ...rest) {
    if (source instanceof HTMLVideoElement) pictures++;
    return createImageBitmap.call(this, source, ...rest);
  };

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
  // Its first, blank picture and two of the camera's read by the worker.
  await until(() => workers.some(worker => worker.answers >= 3), 10000);
  report.pictures = pictures >= 2;
  report.workers = workers.map(worker => ({
    script: /^[a-z-]+:\/\/[^/]+\/worker-[A-Z0-9]+\.js$/.test(worker.script) ? 'the reader' : worker.script,
    answered: worker.answers >= 3,
    errors: worker.errors,
  }));

  document.querySelector(dialog + ' .app-dialog-header button')?.click();
  report.dialogGone = !!(await until(() => !document.querySelector(dialog), 5000));
  // Closed without a code: once every track has ended, the page opens
  // nothing further and shows no error while the test looks a moment more.
  await until(() => tracks().every(track => track.endsWith(' ended')), 5000);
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

// The pharmacy page with its scan pressed; only here, the web view's fake
// camera and microphone stand in for the hardware.
host_test::PageRun run_program_window(const nlohmann::json& tokens) {
  host_test::PageRunOptions options;
  options.prepare = [](WebKitWebView* view) {
    webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(view), TRUE);
  };
  return host_test::run_signed_in_page(tokens, "/pharmacy", scan_script(), options);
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

class HostWindowScan : public host_test::SignedInWindowTest {
 protected:
  HostWindowScan() : SignedInWindowTest("pharmacist@demo.korvel.test") {}
};

TEST_F(HostWindowScan, ThePharmacyScanOpensTheDialogOnTheMockCameraAndLeavesNoTrackLiveOnceClosed) {
  const host_test::PageRun run = run_program_window(tokens());
  ASSERT_FALSE(run.timed_out) << "the run did not end; loads: " << run.loads;
  EXPECT_EQ(run.loads, 2) << "the page loaded again after the signed-in start";
  ASSERT_TRUE(run.session.is_object()) << run.session_error;
  EXPECT_EQ(run.session.value("stored", false), true);

  ASSERT_TRUE(run.report.is_object()) << run.report_error;
  const nlohmann::json& report = run.report;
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
  // The pictures are read by the reader's worker, off the page's thread: its
  // script loads under the page's policy and the bitmaps reach it.
  EXPECT_EQ(report.value("pictures", false), true);
  EXPECT_EQ(report.value("workers", nlohmann::json()),
            nlohmann::json::array({{{"script", "the reader"}, {"answered", true}, {"errors", 0}}}));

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
  return korvel::gtk::host_test::window_test_main(argc, argv, "korvel-scan-XXXXXX", korvel::gtk::test_base());
}
