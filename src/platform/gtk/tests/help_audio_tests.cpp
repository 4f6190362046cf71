// A help capsule played in the real program window, signed in as a
// secretary against the local clinic server stand-in: the recording comes
// from the help-audio address, which the page's content policy must allow
// for media, and this web view decodes the MP3 through its own media
// pipeline, even on a machine without a sound card.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include "clinic_server.hpp"
#include "gobject_ptr.hpp"
#include "host_test_support.hpp"
#include "signed_in_page.hpp"

namespace korvel::gtk {
namespace {

namespace fs = std::filesystem;

fs::path& test_base() {
  static fs::path base;
  return base;
}

// Opens the help panel on the patients page and chooses the first capsule,
// then reports where its Play button is once the recording's length is
// known. A capsule chosen by a script is not a user's gesture, so the web
// view keeps it paused: the test presses Play as a user does.
constexpr const char* kOpenScript = R"js(
  const report = { path: location.pathname };
  const button = await until(() => document.querySelector('app-shell .help-button'), 20000);
  if (!button) {
    report.page = document.body.innerText.slice(0, 2000);
    return JSON.stringify(report);
  }
  button.click();
  const capsule = await until(() => document.querySelector('app-help-panel [data-capsule="patient-ajouter"]'), 20000);
  if (!capsule) return JSON.stringify(report);
  capsule.click();
  const audio = await until(() => document.querySelector('app-help-panel app-help-player audio'), 10000);
  if (!audio) return JSON.stringify(report);
  await until(() => audio.error || audio.readyState >= 1, 20000);
  report.src = audio.currentSrc;
  report.error = audio.error ? audio.error.code : null;
  report.duration = audio.duration;
  const play = document.querySelector('app-help-panel app-help-player button.play');
  if (play) {
    const box = play.getBoundingClientRect();
    report.play = { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  }
  return JSON.stringify(report);
)js";

// After the press: the recording's state once it has played a while.
constexpr const char* kPlayingScript = R"js(
  const sleep = ms => new Promise(r => setTimeout(r, ms));
  const audio = document.querySelector('app-help-panel app-help-player audio');
  if (!audio) return JSON.stringify({});
  const end = Date.now() + 20000;
  while (!audio.error && !(audio.currentTime > 1) && Date.now() < end) await sleep(50);
  return JSON.stringify({ paused: audio.paused, time: audio.currentTime, error: audio.error ? audio.error.code : null });
)js";

using EventPtr = std::unique_ptr<GdkEvent, CallFree<gdk_event_free>>;

// A left button pressed and let go at (x, y) of the view, as the pointer does.
void press_at(WebKitWebView* view, double x, double y) {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(view))));
  for (const GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    EventPtr event(gdk_event_new(type));
    GdkEventButton& button = event->button;
    button.window = GDK_WINDOW(g_object_ref(window));
    button.send_event = TRUE;
    button.time = GDK_CURRENT_TIME;
    button.x = x;
    button.y = y;
    button.button = 1;
    gdk_event_set_device(event.get(), pointer);
    gtk_main_do_event(event.get());
  }
}

class HostWindowHelpAudio : public host_test::SignedInWindowTest {
 protected:
  HostWindowHelpAudio() : SignedInWindowTest("secretary@demo.korvel.test") {}
};

TEST_F(HostWindowHelpAudio, ACapsulePlaysItsRecordingInTheWindow) {
  nlohmann::json playing;
  std::string playing_error;
  host_test::PageRunOptions options;
  options.after = [&playing, &playing_error](WebKitWebView* view, const nlohmann::json& report) {
    if (!report.is_object() || !report.contains("play")) {
      host_test::close_window_of(view);
      return;
    }
    press_at(view, report["play"].value("x", 0.0), report["play"].value("y", 0.0));
    host_test::evaluate(view, kPlayingScript, [&playing, &playing_error](WebKitWebView* view, nlohmann::json result, std::string error) {
      playing = std::move(result);
      playing_error = std::move(error);
      host_test::close_window_of(view);
    });
  };
  const host_test::PageRun run = open_signed_in("/patients", kOpenScript, options);
  ASSERT_FALSE(run.timed_out) << "the run did not end; loads: " << run.loads;
  ASSERT_TRUE(run.session.is_object()) << run.session_error;
  ASSERT_TRUE(run.report.is_object()) << run.report_error;
  const nlohmann::json& report = run.report;
  SCOPED_TRACE("the page reported " + report.dump());
  ASSERT_TRUE(report.contains("src")) << "no help panel or player opened";
  EXPECT_NE(report.value("src", "").find("/aide-audio/"), std::string::npos);
  EXPECT_TRUE(report["error"].is_null()) << "the recording did not load (recordings missing? run make help-audio)";
  // The length of a spoken capsule, read from the file by the web view's decoder.
  EXPECT_GT(report.value("duration", 0.0), 3.0);
  ASSERT_TRUE(report.contains("play")) << "no Play button";
  ASSERT_TRUE(playing.is_object()) << playing_error;
  SCOPED_TRACE("once pressed, the player reported " + playing.dump());
  EXPECT_TRUE(playing["error"].is_null());
  EXPECT_FALSE(playing.value("paused", true));
  EXPECT_GT(playing.value("time", 0.0), 1.0);
}

}  // namespace
}  // namespace korvel::gtk

int main(int argc, char** argv) {
  return korvel::gtk::host_test::window_test_main(argc, argv, "korvel-help-XXXXXX", korvel::gtk::test_base());
}
