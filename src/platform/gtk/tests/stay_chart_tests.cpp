// A hospital stay's vital-sign trends in the real program window, signed in
// as a nurse against the local clinic server stand-in: the charts are plain
// SVG sized from their container, and this web view is not the engine the
// browser tests run, so the test checks here that each chart gets a width,
// draws its lines and answers the keyboard with its reading.

#include <chrono>
#include <filesystem>
#include <string>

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
// The demo ward's first stay: a patient admitted days ago, his vital signs
// taken every few hours since.
constexpr const char* kStayPath = "/hospitalization/stays/1";

fs::path& test_base() {
  static fs::path base;
  return base;
}

// Runs once the stay page has loaded: waits for its charts to draw, then
// reports each chart's size and lines, and what a key press on the first
// one shows.
constexpr const char* kChartScript = R"js(
  const sleep = ms => new Promise(r => setTimeout(r, ms));
  const until = async (test, ms) => {
    const end = Date.now() + ms;
    let value;
    while (!(value = await test()) && Date.now() < end) await sleep(50);
    return value;
  };
  const report = { path: location.pathname };
  const drawn = () => {
    const charts = [...document.querySelectorAll('app-line-chart')];
    return charts.length > 0 && charts.every(chart => chart.querySelector('path.line')) ? charts : null;
  };
  const charts = await until(drawn, 30000);
  if (!charts) {
    report.page = document.body.innerText.slice(0, 2000);
    return JSON.stringify(report);
  }
  report.charts = charts.map(chart => {
    const svg = chart.querySelector('svg[role="img"]') ?? chart.querySelector('svg');
    const box = svg.getBoundingClientRect();
    return {
      width: Math.round(box.width),
      height: Math.round(box.height),
      widthAttribute: Number(svg.getAttribute('width')),
      lines: [...chart.querySelectorAll('path.line')].map(path => {
        const d = path.getAttribute('d') ?? '';
        return { points: (d.match(/[ML]/g) ?? []).length, length: Math.round(path.getTotalLength()) };
      }),
    };
  });
  // The keyboard reads the chart: the focus shows the last reading.
  const first = charts[0];
  const focusable = first.querySelector('[tabindex]') ?? first;
  focusable.focus();
  focusable.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowLeft', bubbles: true }));
  report.tooltip = (await until(() => first.querySelector('.tooltip')?.textContent.trim(), 5000)) ?? null;
  return JSON.stringify(report);
)js";

struct ChartRun {
  int loads = 0;
  bool timed_out = false;
  nlohmann::json session;
  std::string session_error;
  nlohmann::json charts;
  std::string charts_error;
};

ChartRun run_program_window(const nlohmann::json& tokens) {
  ChartRun run;
  const guint limit = g_timeout_add_once(
      std::chrono::milliseconds(kRunLimit).count(),
      [](gpointer data) {
        static_cast<ChartRun*>(data)->timed_out = true;
        for (GList* l = gtk_window_list_toplevels(); l != nullptr; l = g_list_delete_link(l, l))
          gtk_window_close(GTK_WINDOW(l->data));
      },
      &run);

  run_program({"korvel"}, {}, [&run, &tokens](WebKitWebView* view) {
    const int load = ++run.loads;
    if (load == 1) {
      evaluate(view, host_test::session_script(tokens), [&run](WebKitWebView* view, nlohmann::json result, std::string error) {
        run.session = std::move(result);
        run.session_error = std::move(error);
        webkit_web_view_load_uri(view, (std::string("korvel://localhost") + kStayPath).c_str());
      });
    } else if (load == 2) {
      evaluate(view, kChartScript, [&run](WebKitWebView* view, nlohmann::json result, std::string error) {
        run.charts = std::move(result);
        run.charts_error = std::move(error);
        gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view))));
      });
    }
  });
  if (!run.timed_out) g_source_remove(limit);
  return run;
}

TEST(HostWindowStayCharts, TheVitalSignTrendsGetAWidthDrawTheirLinesAndReadByKeyboard) {
  if (host_test::port_taken(host_test::kClinicServerPort))
    GTEST_SKIP() << "port " << host_test::kClinicServerPort
                 << " is already taken; the client only talks to a clinic server there, "
                 << "so the stand-in cannot be started for this test";
  host_test::ClinicServer server(KORVEL_CLINIC_SERVER_DIR, test_base() / "clinic-server.log");
  const std::string failed_start = server.start();
  ASSERT_TRUE(failed_start.empty()) << failed_start;
  const host_test::SignedIn signed_in = host_test::sign_in("nurse@demo.korvel.test");
  ASSERT_EQ(signed_in.error, "");

  const ChartRun run = run_program_window(signed_in.tokens);
  ASSERT_FALSE(run.timed_out) << "the run did not end; loads: " << run.loads;
  ASSERT_TRUE(run.session.is_object()) << run.session_error;
  ASSERT_TRUE(run.charts.is_object()) << run.charts_error;
  const nlohmann::json& report = run.charts;
  SCOPED_TRACE("the page reported " + report.dump());
  EXPECT_EQ(report.value("path", ""), kStayPath);
  ASSERT_TRUE(report.contains("charts")) << "no chart drew";
  ASSERT_FALSE(report["charts"].empty());
  for (const auto& chart : report["charts"]) {
    // Sized from its container, as wide as its own drawing says.
    EXPECT_GT(chart.value("width", 0), 200);
    EXPECT_GT(chart.value("height", 0), 100);
    EXPECT_EQ(chart.value("width", 0), chart.value("widthAttribute", -1));
    ASSERT_FALSE(chart["lines"].empty());
    for (const auto& line : chart["lines"]) {
      // A line through the stay's readings, taken over several days.
      EXPECT_GT(line.value("points", 0), 2);
      EXPECT_GT(line.value("length", 0), 50);
    }
  }
  EXPECT_TRUE(report["tooltip"].is_string() && !report["tooltip"].get<std::string>().empty())
      << "the keyboard showed no reading";
}

}  // namespace
}  // namespace korvel::gtk

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  korvel::gtk::GCharPtr base(g_dir_make_tmp("korvel-stay-XXXXXX", nullptr));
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
