// A patient's account statement opened in the real program window, against
// the local clinic server stand-in: the client is built to talk to
// http://127.0.0.1:8000, so the stand-in is started there for the run. The
// program runs in this process with a home, user folders and a default PDF
// viewer of the test's own.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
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

using host_test::HttpAnswer;
using host_test::http;
using host_test::read_text;
constexpr auto kServer = host_test::kClinicServer;
constexpr auto kFileLimit = 20s;

// The test's own home, user folders and default PDF viewer, made by main().
struct TestFolders {
  fs::path base;
  fs::path app_cache;   // the application cache folder
  fs::path viewer_log;  // one line per file the default PDF viewer was started on
};

TestFolders& test_folders() {
  static TestFolders folders;
  return folders;
}

// Runs once the patient list has loaded: waits for its rows and presses the
// statement button of the first one, as a user would, then waits for the
// client's request for it to reach the server. The server stamps a statement
// with its day, so the test's own request for it gets the same bytes.
constexpr const char* kStatementScript = R"js(
  const report = { path: location.pathname };
  const firstRow = () => document.querySelector('tr.mat-mdc-row');
  const button = await until(() => firstRow()?.querySelector('button.statement'), 20000);
  if (!button) {
    report.page = document.body.innerText.slice(0, 2000);
    return JSON.stringify(report);
  }
  report.rowNumber = firstRow().querySelector('td.number')?.textContent.trim() ?? null;
  report.icon = button.querySelector('mat-icon')?.textContent.trim() ?? null;

  report.pressedAt = Date.now();
  button.click();
  const asked = await until(async () => {
    const log = await (await fetch('@SERVER@/__test__/requests')).json();
    return log.find(entry => entry.method === 'GET' && /\/patients\/[^/]+\/statement-pdf\/$/.test(entry.path));
  }, 10000);
  report.request = asked ?? null;
  return JSON.stringify(report);
)js";

std::string statement_script() {
  std::string script = kStatementScript;
  script.replace(script.find("@SERVER@"), 8, kServer);
  return script;
}

// The documents the client wrote, by name.
std::vector<fs::path> documents() {
  std::vector<fs::path> found;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(test_folders().app_cache / "documents", ignored))
    found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

// What the page's press gave (the run's `report`), and after it:
struct Delivered {
  HttpAnswer reference;  // the server's statement, asked for by the test
  std::vector<fs::path> written;
  std::string viewer;  // what the default viewer recorded
};

// How long the delivery is watched once it is complete, for a second file
// or a second start of the viewer that must not come.
constexpr auto kAfterDelivery = 300ms;

// Closes the window once a document is there and the viewer has recorded a
// whole line, and a moment more has passed, or once the time for them is
// over. The main loop keeps running meanwhile: the client's write goes
// through it.
void wait_for_document(WebKitWebView* view, Delivered& run) {
  struct Wait {
    Delivered& run;
    GObjectPtr<WebKitWebView> view;
    std::chrono::steady_clock::time_point deadline;
    std::optional<std::chrono::steady_clock::time_point> delivered;
  };
  g_timeout_add(50, [](gpointer data) -> gboolean {
    auto* wait = static_cast<Wait*>(data);
    wait->run.written = documents();
    wait->run.viewer = read_text(test_folders().viewer_log);
    const auto now = std::chrono::steady_clock::now();
    // The viewer's record is seen as it is written: complete once its line has ended.
    if (!wait->delivered && !wait->run.written.empty() && wait->run.viewer.ends_with('\n')) wait->delivered = now;
    const bool done = wait->delivered && now - *wait->delivered >= kAfterDelivery;
    if (!done && now < wait->deadline) return G_SOURCE_CONTINUE;
    gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(wait->view.get()))));
    delete wait;
    return G_SOURCE_REMOVE;
  }, new Wait{run, retain(view), std::chrono::steady_clock::now() + kFileLimit, std::nullopt});
}

// The program's run on the patient list, its statement pressed; then the
// server's own copy asked as the client asked for it, and the delivery
// awaited.
host_test::PageRun run_host(const nlohmann::json& tokens, Delivered& delivered) {
  const std::string access = tokens.value("access", "");
  host_test::PageRunOptions options;
  options.after = [&delivered, access](WebKitWebView* view, const nlohmann::json& pressed) {
    const nlohmann::json request = pressed.is_object() ? pressed.value("request", nlohmann::json()) : nlohmann::json();
    if (!request.is_object()) {
      host_test::close_window_of(view);
      return;
    }
    std::vector<std::string> headers{"Authorization: Bearer " + access};
    const nlohmann::json language = request.value("accept_language", nlohmann::json());
    if (language.is_string()) headers.push_back("Accept-Language: " + language.get<std::string>());
    delivered.reference = http("GET", kServer + request.value("path", std::string()), headers);
    wait_for_document(view, delivered);
  };
  return host_test::run_signed_in_page(tokens, "/patients", statement_script(), options);
}

// The statement requests the server saw, for a failure's message.
std::string statement_requests() {
  const HttpAnswer log = http("GET", std::string(kServer) + "/__test__/requests", {});
  const auto entries = nlohmann::json::parse(log.body, nullptr, false);
  if (!entries.is_array()) return log.body + log.error;
  nlohmann::json statements = nlohmann::json::array();
  for (const auto& entry : entries)
    if (entry.value("path", "").ends_with("/statement-pdf/")) statements.push_back(entry);
  return statements.dump(1);
}

class HostWindowStatement : public host_test::SignedInWindowTest {
 protected:
  HostWindowStatement() : SignedInWindowTest("admin@demo.korvel.test") {}
};

TEST_F(HostWindowStatement, OpeningAPatientsStatementWritesTheServersBytesIntoTheDocumentsFolderAndOpensThem) {
  const auto since = std::chrono::system_clock::now();
  Delivered delivered;
  const host_test::PageRun run = run_host(tokens(), delivered);
  const auto until = std::chrono::system_clock::now();
  ASSERT_FALSE(run.timed_out) << "the run did not end; loads: " << run.loads;
  EXPECT_EQ(run.loads, 2) << "the page loaded again after the patient list";

  ASSERT_TRUE(run.session.is_object()) << run.session_error;
  EXPECT_EQ(run.session.value("stored", false), true);

  ASSERT_TRUE(run.report.is_object()) << run.report_error;
  SCOPED_TRACE("the page reported " + run.report.dump());
  EXPECT_EQ(run.report.value("path", ""), "/patients");
  EXPECT_EQ(run.report.value("icon", ""), "picture_as_pdf");
  const nlohmann::json request = run.report.value("request", nlohmann::json());
  ASSERT_TRUE(request.is_object()) << "the client did not ask the server for the statement";
  EXPECT_EQ(request.value("status", 0), 200);

  // The statement asked for is the first row's patient's.
  const std::string path = request.value("path", "");
  std::smatch id;
  ASSERT_TRUE(std::regex_match(path, id, std::regex(R"(/api/v1/patients/(\d+)/statement-pdf/)"))) << path;
  const HttpAnswer patient = http("GET", std::string(kServer) + "/api/v1/patients/" + id[1].str() + "/",
                                  {"Authorization: Bearer " + tokens()["access"].get<std::string>()});
  const auto record = nlohmann::json::parse(patient.body, nullptr, false);
  ASSERT_TRUE(record.is_object()) << patient.error << patient.body;
  EXPECT_EQ(record.value("patient_number", "<none>"), run.report.value("rowNumber", ""));

  ASSERT_EQ(delivered.reference.status, 200) << delivered.reference.error << delivered.reference.body;
  ASSERT_TRUE(delivered.reference.body.starts_with("%PDF-")) << delivered.reference.body.substr(0, 64);

  // One file, named by the time it was written and a plain name.
  ASSERT_EQ(delivered.written.size(), 1u) << "in " << (test_folders().app_cache / "documents");
  const fs::path& file = delivered.written.front();
  std::smatch name;
  const std::string file_name = file.filename().string();
  ASSERT_TRUE(std::regex_match(file_name, name, std::regex(R"(([0-9]+)-[A-Za-z0-9_.-]+\.pdf)"))) << file_name;
  const auto stamp = std::chrono::system_clock::time_point(std::chrono::milliseconds(std::stoll(name[1].str())));
  EXPECT_GE(stamp, std::chrono::time_point_cast<std::chrono::milliseconds>(since)) << file_name;
  EXPECT_LE(stamp, until) << file_name;

  // Compared whole, but not printed whole.
  const std::string bytes = read_text(file);
  EXPECT_EQ(bytes.size(), delivered.reference.body.size());
  EXPECT_TRUE(bytes == delivered.reference.body) << "the file's bytes are not the server's statement; the server saw\n"
                                           << statement_requests();

  EXPECT_EQ(delivered.viewer, file.string() + "\n");
}

}  // namespace
}  // namespace korvel::gtk

namespace {

// A home, user folders and configuration of the test's own, so that a run
// neither reads nor leaves anything in the user's, and a default PDF viewer
// that only records what it was asked to open.
void make_test_folders(const std::string& base) {
  namespace fs = std::filesystem;
  auto& f = korvel::gtk::test_folders();
  f.base = base;
  f.app_cache = f.base / "cache" / "com.korvel.desktop";
  f.viewer_log = f.base / "viewer.log";
  korvel::gtk::host_test::use_private_home(f.base, f.base / "home", f.viewer_log);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  korvel::gtk::GCharPtr base(g_dir_make_tmp("korvel-statement-XXXXXX", nullptr));
  make_test_folders(base.get());
  gtk_init(nullptr, nullptr);
  const int failed = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(base.get(), ignored);
  curl_global_cleanup();
  return failed;
}
