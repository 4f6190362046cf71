// Typed dates in the real program window, signed in as an administrator
// against the local clinic server stand-in, in French: this web view's own
// date parser is not Chromium's (it made the year 12 of "12"), so the test
// checks here that the activity report refuses the same texts under its
// field as in the browser tests, and asks the server for nothing.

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

// Runs once the report page has loaded: for each text, types it into From
// as the keyboard would (an empty text first, so no refusal is left over),
// leaves the field, presses Generate and reads what shows under the field;
// then reports whether the client asked for a report.
constexpr const char* kTypedDatesScript = R"js(
  const report = { path: location.pathname, typed: {} };
  const generate = await until(() => document.querySelector('app-activity-report button.generate'), 20000);
  report.language = document.documentElement.lang;
  const from = document.querySelector('app-activity-report .date-from input');
  if (!generate || !from) {
    report.page = document.body.innerText.slice(0, 2000);
    return JSON.stringify(report);
  }
  const fieldError = () => document.querySelector('app-activity-report .date-from mat-error');
  const type = text => {
    from.focus();
    from.select();
    if (text) document.execCommand('insertText', false, text);
    else document.execCommand('delete');
    from.blur();
  };
  for (const text of ['1/2/26', '12']) {
    type('');
    await until(() => !fieldError(), 5000);
    type(text);
    generate.click();
    const shown = await until(() => fieldError()?.textContent.trim(), 5000);
    report.typed[text] = { error: shown ?? null, value: from.value };
  }
  await sleep(500);
  const log = await (await fetch('@SERVER@/__test__/requests')).json();
  report.reportRequests = log.filter(entry => entry.path.includes('/reports/activity/')).map(entry => entry.path);
  return JSON.stringify(report);
)js";

std::string typed_dates_script() {
  std::string script = kTypedDatesScript;
  script.replace(script.find("@SERVER@"), 8, host_test::kClinicServer);
  return script;
}

class HostWindowDateFields : public host_test::SignedInWindowTest {
 protected:
  HostWindowDateFields() : SignedInWindowTest("admin@demo.korvel.test") {}
};

TEST_F(HostWindowDateFields, AYearOnTwoDigitsAndAFragmentAreRefusedUnderTheFieldAsInTheBrowser) {
  host_test::PageRunOptions options;
  // The interface in French, as the user's stored choice, before the client starts.
  options.prepare = [](WebKitWebView* view) {
    host_test::evaluate(view, "localStorage.setItem('clinic_language', 'fr'); return 'true';",
                        [](WebKitWebView*, nlohmann::json, std::string) {});
  };
  const host_test::PageRun run = open_signed_in("/reports", typed_dates_script(), options);
  ASSERT_FALSE(run.timed_out) << "the run did not end; loads: " << run.loads;
  ASSERT_TRUE(run.session.is_object()) << run.session_error;
  ASSERT_TRUE(run.report.is_object()) << run.report_error;
  const nlohmann::json& report = run.report;
  SCOPED_TRACE("the page reported " + report.dump());
  EXPECT_EQ(report.value("path", ""), "/reports");
  EXPECT_EQ(report.value("language", ""), "fr");
  const nlohmann::json typed_texts = report.value("typed", nlohmann::json::object());
  for (const std::string text : {"1/2/26", "12"}) {
    const nlohmann::json typed = typed_texts.value(text, nlohmann::json());
    ASSERT_TRUE(typed.is_object()) << text;
    EXPECT_EQ(typed.value("error", nlohmann::json()), "Date invalide") << text;
    EXPECT_EQ(typed.value("value", ""), text);
  }
  EXPECT_EQ(report.value("reportRequests", nlohmann::json()), nlohmann::json::array());
}

}  // namespace
}  // namespace korvel::gtk

int main(int argc, char** argv) {
  return korvel::gtk::host_test::window_test_main(argc, argv, "korvel-dates-XXXXXX", korvel::gtk::test_base());
}
