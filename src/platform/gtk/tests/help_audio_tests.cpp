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

// Opens the help panel on the patients page and reports where the first
// capsule's button stands once it has kept its place over ten drawn frames,
// the panel's opening over: a position read while the panel still moves is
// one the press would miss.
constexpr const char* kOpenScript = R"js(
  const report = { path: location.pathname };
  const button = await until(() => document.querySelector('app-shell .help-button'), 20000);
  if (!button) {
    report.page = document.body.innerText.slice(0, 2000);
    return JSON.stringify(report);
  }
  button.click();
  const capsule = () => document.querySelector('app-help-panel [data-capsule="patient-ajouter"]');
  if (!(await until(capsule, 20000))) return JSON.stringify(report);
  const box = await atRest(capsule, 10, 10000);
  if (!box) {
    report.restless = 'the capsule did not keep its place over 10 frames within 10 s';
    return JSON.stringify(report);
  }
  report.capsule = { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  return JSON.stringify(report);
)js";

// After the press: the recording the capsule started, once it has played a
// while. The panel starts a chosen capsule at once, the press being the
// user's gesture any autoplay rule asks for.
constexpr const char* kPlayingScript = R"js(
  const audio = await until(() => document.querySelector('app-help-panel app-help-player audio'), 10000);
  if (!audio) return JSON.stringify({ page: document.body.innerText.slice(0, 2000) });
  await until(() => audio.error || audio.currentTime > 1, 20000);
  return JSON.stringify({
    src: audio.currentSrc,
    duration: audio.duration,
    paused: audio.paused,
    time: audio.currentTime,
    error: audio.error ? audio.error.code : null,
  });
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

TEST_F(HostWindowHelpAudio, AChosenCapsulePlaysItsRecordingInTheWindow) {
  nlohmann::json playing;
  std::string playing_error;
  host_test::PageRunOptions options;
  options.after = [&playing, &playing_error](WebKitWebView* view, const nlohmann::json& report) {
    if (!report.is_object() || !report.contains("capsule")) {
      host_test::close_window_of(view);
      return;
    }
    press_at(view, report["capsule"].value("x", 0.0), report["capsule"].value("y", 0.0));
    host_test::evaluate_page_script(view, kPlayingScript, [&playing, &playing_error](WebKitWebView* view, nlohmann::json result, std::string error) {
      playing = std::move(result);
      playing_error = std::move(error);
      host_test::close_window_of(view);
    });
  };
  const host_test::PageRun run = open_signed_in("/patients", kOpenScript, options);
  ASSERT_FALSE(run.timed_out) << "the run did not end; loads: " << run.loads;
  ASSERT_TRUE(run.session.is_object()) << run.session_error;
  ASSERT_TRUE(run.report.is_object()) << run.report_error;
  SCOPED_TRACE("the page reported " + run.report.dump());
  ASSERT_FALSE(run.report.contains("restless")) << run.report.value("restless", "");
  ASSERT_TRUE(run.report.contains("capsule")) << "no help panel or capsule opened";
  ASSERT_TRUE(playing.is_object()) << playing_error;
  SCOPED_TRACE("once the capsule was pressed, the player reported " + playing.dump());
  ASSERT_TRUE(playing.contains("src")) << "no player opened";
  EXPECT_NE(playing.value("src", "").find("/aide-audio/"), std::string::npos);
  EXPECT_TRUE(playing["error"].is_null()) << "the recording did not load (recordings missing? run make help-audio)";
  // The length of a spoken capsule, read from the file by the web view's decoder.
  EXPECT_GT(playing.value("duration", 0.0), 3.0);
  EXPECT_FALSE(playing.value("paused", true));
  EXPECT_GT(playing.value("time", 0.0), 1.0);
}

}  // namespace
}  // namespace korvel::gtk

int main(int argc, char** argv) {
  return korvel::gtk::host_test::window_test_main(argc, argv, "korvel-help-XXXXXX", korvel::gtk::test_base());
}
