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
#include "signed_in_page.hpp"

namespace korvel::gtk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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
  // A chart takes its width from the size the web view reports once it has
  // laid the page out, a rendering update after the chart is first drawn.
  await until(() => charts.every(chart => Number(chart.querySelector('svg')?.getAttribute('width')) > 0), 10000);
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

class HostWindowStayCharts : public host_test::SignedInWindowTest {
 protected:
  HostWindowStayCharts() : SignedInWindowTest("nurse@demo.korvel.test") {}
};

TEST_F(HostWindowStayCharts, TheVitalSignTrendsGetAWidthDrawTheirLinesAndReadByKeyboard) {
  const host_test::PageRun run = open_signed_in(kStayPath, kChartScript);
  ASSERT_FALSE(run.timed_out) << "the run did not end; loads: " << run.loads;
  ASSERT_TRUE(run.session.is_object()) << run.session_error;
  ASSERT_TRUE(run.report.is_object()) << run.report_error;
  const nlohmann::json& report = run.report;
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
  return korvel::gtk::host_test::window_test_main(argc, argv, "korvel-stay-XXXXXX", korvel::gtk::test_base());
}
