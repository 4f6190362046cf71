// A long invoice in the real program window, signed in as an accountant
// against the local clinic server stand-in: the user empties the 58th line's
// description, goes back to the top and presses Save. This web view plays
// the smooth scroll and draws the lines as they come near in its own way
// (here the scroll had ended with the field in sight but well off the
// middle), so the test checks here that once the view has come to rest the
// field stands whole in the middle of the dialog's view, the caret in it,
// and that nothing was sent.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include "clinic_server.hpp"
#include "host_test_support.hpp"
#include "signed_in_page.hpp"

namespace korvel::gtk {
namespace {

namespace fs = std::filesystem;

fs::path& test_base() {
  static fs::path base;
  return base;
}

constexpr int kLines = 60;
constexpr int kEmptied = 57;  // the 58th line

// Runs on the invoice list, the newest first: opens the new draft, empties
// the line's description as the keyboard would, scrolls back to the top,
// presses Save, then waits until the field with the caret has come to rest.
constexpr const char* kSaveScript = R"js(
  const report = {};
  const open = await until(() => document.querySelector('app-invoice-list tr[data-id="@ID@"] button.open'), 20000);
  if (!open) return JSON.stringify({ page: document.body.innerText.slice(0, 2000) });
  open.click();
  const lines = () => document.querySelectorAll('app-invoice-form app-invoice-line .description input');
  report.lines = (await until(() => lines().length === @LINES@ && lines(), 20000))?.length ?? lines().length;
  const content = document.querySelector('app-invoice-form mat-dialog-content');
  const emptied = lines()[@EMPTIED@];
  if (!content || !emptied) return JSON.stringify(report);
  emptied.focus();
  emptied.select();
  document.execCommand('delete');
  emptied.blur();
  content.scrollTop = 0;

  await atRest(() => lines()[0], 10, 20000);
  document.querySelector('app-invoice-form app-submit-button.save button').click();

  // Forty frames: longer than the half second the form gives a smooth scroll to start before it jumps.
  const focused = () => document.activeElement?.closest('app-invoice-line .description');
  const field = await atRest(focused, 40, 20000);
  const view = content.getBoundingClientRect();
  report.field = field && { top: field.top, bottom: field.bottom };
  report.view = { top: view.top + content.clientTop, bottom: view.top + content.clientTop + content.clientHeight };
  report.focusedLine = Array.from(document.querySelectorAll('app-invoice-line')).indexOf(document.activeElement?.closest('app-invoice-line'));
  report.error = focused()?.querySelector('mat-error')?.textContent.trim() ?? null;
  const log = await (await fetch('@SERVER@/__test__/requests')).json();
  report.puts = log.filter(entry => entry.method === 'PUT').length;
  return JSON.stringify(report);
)js";

class HostWindowLongInvoice : public host_test::SignedInWindowTest {
 protected:
  HostWindowLongInvoice() : SignedInWindowTest("accountant@demo.korvel.test") {}
};

TEST_F(HostWindowLongInvoice, SaveBringsAnEmptiedLineFarDownToTheMiddleOfTheViewAndSendsNothing) {
  nlohmann::json lines = nlohmann::json::array();
  for (int line = 1; line <= kLines; ++line) {
    lines.push_back({{"description", "Soin " + std::to_string(line)},
                     {"quantity", 1},
                     {"unit_price", 100},
                     {"medication", nullptr},
                     {"sale_unit", "unit"}});
  }
  const nlohmann::json invoice = {{"patient", 1}, {"doctor", nullptr}, {"issue_date", "2026-12-12"}, {"lines", lines}};
  const host_test::HttpAnswer created =
      host_test::http("POST", std::string(host_test::kClinicServer) + "/api/v1/billing/",
                      {"Authorization: Bearer " + tokens()["access"].get<std::string>(), "Content-Type: application/json"},
                      invoice.dump());
  ASSERT_EQ(created.status, 201) << created.error << created.body;
  const nlohmann::json saved = nlohmann::json::parse(created.body);
  const std::string id = std::to_string(saved.at("id").get<int>());

  std::string script = kSaveScript;
  host_test::replace_all(script, "@ID@", id);
  host_test::replace_all(script, "@LINES@", std::to_string(kLines));
  host_test::replace_all(script, "@EMPTIED@", std::to_string(kEmptied));
  host_test::replace_all(script, "@SERVER@", host_test::kClinicServer);
  host_test::PageRunOptions options;
  // The interface in French, as the user's stored choice, before the client starts.
  options.prepare = [](WebKitWebView* view) {
    host_test::evaluate(view, "localStorage.setItem('clinic_language', 'fr'); return 'true';",
                        [](WebKitWebView*, nlohmann::json, std::string) {});
  };
  const host_test::PageRun run = open_signed_in("/billing", script, options);

  ASSERT_FALSE(run.timed_out) << "the run did not end; loads: " << run.loads;
  ASSERT_TRUE(run.report.is_object()) << run.report_error;
  const nlohmann::json& report = run.report;
  SCOPED_TRACE("the page reported " + report.dump());
  ASSERT_EQ(report.value("lines", 0), kLines);
  ASSERT_TRUE(report.value("field", nlohmann::json()).is_object()) << "the field with the caret never came to rest";
  EXPECT_EQ(report.value("focusedLine", -1), kEmptied);
  EXPECT_EQ(report.value("error", nlohmann::json()), "Description requise");
  const double top = report["field"]["top"], bottom = report["field"]["bottom"];
  const double view_top = report["view"]["top"], view_bottom = report["view"]["bottom"];
  EXPECT_GE(top, view_top);
  EXPECT_LE(bottom, view_bottom);
  EXPECT_NEAR((top + bottom) / 2, (view_top + view_bottom) / 2, 1.0) << "the field is not in the middle of the view";
  EXPECT_EQ(report.value("puts", -1), 0);
}

}  // namespace
}  // namespace korvel::gtk

int main(int argc, char** argv) {
  return korvel::gtk::host_test::window_test_main(argc, argv, "korvel-long-invoice-XXXXXX",
                                                  korvel::gtk::test_base());
}
