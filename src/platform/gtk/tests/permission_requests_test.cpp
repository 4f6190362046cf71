// The host's answers to a page's requests for the camera and the microphone,
// in a real web view whose mock capture devices stand for the hardware.

#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include "common/origins.hpp"
#include "gobject_ptr.hpp"
#include "host_test_support.hpp"
#include "main_window.hpp"

namespace korvel::gtk {
namespace {

constexpr auto kLimit = std::chrono::seconds(30);

// Asks for each set of devices in turn; a granted stream is stopped at once.
constexpr const char* kCaptureProbe = R"js(
  const ask = async (constraints) => {
    try {
      const stream = await navigator.mediaDevices.getUserMedia(constraints);
      const kinds = stream.getTracks().map((track) => track.kind).sort().join('+');
      stream.getTracks().forEach((track) => track.stop());
      return 'granted ' + kinds;
    } catch (error) {
      return error.name;
    }
  };
  return JSON.stringify({
    origin: location.protocol + '//' + location.host,
    camera: await ask({ video: true }),
    microphone: await ask({ audio: true }),
    both: await ask({ video: true, audio: true }),
  });
)js";

constexpr const char* kPage = "<!doctype html><title>capture</title><p>capture</p>";

// Serves kPage at every address of the host's scheme.
void serve_page(WebKitURISchemeRequest* request, gpointer) {
  // g_bytes_new_static keeps a pointer rather than a copy, which holds because kPage is a string
  // literal that lives as long as the program; the length leaves out the terminating NUL.
  GBytesPtr bytes(g_bytes_new_static(kPage, std::char_traits<char>::length(kPage)));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  webkit_uri_scheme_request_finish(request, stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get())), "text/html");
}

// Filled by the callbacks as the run goes: own_page from the first probe's answer, other_page from
// the second, error from the first evaluation that failed, and timed_out by the time limit. An
// optional stays empty when the run stopped before it.
struct CaptureRun {
  std::optional<nlohmann::json> own_page;
  std::optional<nlohmann::json> other_page;
  std::string error;
  bool timed_out = false;
};

TEST(PermissionRequests, TheHostsOwnPageGetsTheCameraAloneAndNoOtherPageGetsAnything) {
  auto context = adopt(webkit_web_context_new_ephemeral());
  webkit_web_context_register_uri_scheme(context.get(), "korvel", &serve_page, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  // getUserMedia is only exposed in a secure context, so the host's scheme must count as secure
  // for its own page to reach the camera at all.
  webkit_security_manager_register_uri_scheme_as_secure(security, "korvel");
  auto content = adopt(webkit_user_content_manager_new());

  WindowConfig config{};
  config.label = "capture";
  config.url = "index.html";
  config.title = "capture";
  config.width = 640;
  config.height = 480;
  config.visible = true;
  config.resizable = true;
  config.decorations = true;
  // The window is given kAppOrigin as its only origin; the https page loaded later is not in this
  // list.
  const std::vector<std::string> origins{std::string(kAppOrigin)};
  auto window = create_window(config, {context.get(), content.get(), origins});
  ASSERT_TRUE(window) << window.error().description;
  WebKitWebView* view = window.value().view.get();
  // Set on the view after the window is made and before the loop runs, so both probes see the mock
  // camera and microphone instead of hardware.
  webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(view), TRUE);

  CaptureRun run;
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  struct Step {
    CaptureRun& run;
    GMainLoop* loop;
  } step{run, loop};
  // The unary plus turns the captureless lambda into a plain function pointer for G_CALLBACK. The
  // handler acts on each finished load: first the host's page, then the https page.
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
                     if (event != WEBKIT_LOAD_FINISHED) return;
                     auto& step = *static_cast<Step*>(data);
                     host_test::evaluate(view, kCaptureProbe, [&step](WebKitWebView* view, nlohmann::json answer, std::string error) {
                       // An evaluation error ends the run at once, and the other_page result is
                       // never reached.
                       if (!error.empty()) {
                         step.run.error = error;
                         g_main_loop_quit(step.loop);
                       } else if (!step.run.own_page) {
                         step.run.own_page = std::move(answer);
                         // The same web view, now on a page the host did not serve.
                         host_test::hold_back_navigation_policy(view);
                         webkit_web_view_load_html(view, kPage, "https://clinic.example/");
                       } else {
                         step.run.other_page = std::move(answer);
                         g_main_loop_quit(step.loop);
                       }
                     });
                   }),
                   &step);
  const guint limit = g_timeout_add_once(
      std::chrono::milliseconds(kLimit).count(),
      [](gpointer data) {
        auto& step = *static_cast<Step*>(data);
        step.run.timed_out = true;
        g_main_loop_quit(step.loop);
      },
      &step);
  g_main_loop_run(loop);
  if (!run.timed_out) g_source_remove(limit);
  // Disconnected before the window is destroyed, so no load-changed emitted during teardown can
  // reach step.
  g_signal_handlers_disconnect_by_data(view, &step);
  gtk_widget_destroy(GTK_WIDGET(window.value().window.get()));
  g_main_loop_unref(loop);

  ASSERT_FALSE(run.timed_out);
  ASSERT_EQ(run.error, "");
  ASSERT_TRUE(run.own_page && run.other_page);
  // On its own page, only the camera alone is granted; the combined request fails even though its
  // video part would be allowed on its own.
  EXPECT_EQ(*run.own_page, (nlohmann::json{{"origin", "korvel://localhost"},
                                           {"camera", "granted video"},
                                           {"microphone", "NotAllowedError"},
                                           {"both", "NotAllowedError"}}));
  EXPECT_EQ(*run.other_page, (nlohmann::json{{"origin", "https://clinic.example"},
                                             {"camera", "NotAllowedError"},
                                             {"microphone", "NotAllowedError"},
                                             {"both", "NotAllowedError"}}));
}

}  // namespace
}  // namespace korvel::gtk
