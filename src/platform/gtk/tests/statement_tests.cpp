// A patient's account statement opened in the real program window, against
// the local clinic server stand-in: the client is built to talk to
// http://127.0.0.1:8000, so the stand-in is started there for the run. The
// program runs in this process with a home, user folders and a default PDF
// viewer of the test's own.

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include "gobject_ptr.hpp"
#include "host_test_support.hpp"
#include "program.hpp"

using korvel::gtk::host_test::evaluate;

extern char** environ;

namespace korvel::gtk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The client's configured server (build-settings.json).
constexpr int kServerPort = 8000;
constexpr const char* kServer = "http://127.0.0.1:8000";
constexpr auto kServerStartLimit = 60s;
constexpr auto kRunLimit = 90s;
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

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct HttpAnswer {
  long status = 0;
  std::string body;
  std::string error;  // set when no answer came
};

HttpAnswer http(const char* method, const std::string& url, const std::vector<std::string>& headers,
                const std::string& body = {}) {
  HttpAnswer answer;
  CURL* curl = curl_easy_init();
  curl_slist* list = nullptr;
  for (const std::string& header : headers) list = curl_slist_append(list, header.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  if (!body.empty()) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
  });
  const CURLcode done = curl_easy_perform(curl);
  if (done == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
  } else {
    answer.error = curl_easy_strerror(done);
  }
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  return answer;
}

// Whether something already listens on the port: the stand-in could not
// start there, and whatever answers would not be the stand-in of this test.
bool port_taken(int port) {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  if (probe < 0) return false;
  // As the server itself binds: a closed connection's leftover does not count.
  const int yes = 1;
  setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool taken = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == EADDRINUSE;
  close(probe);
  return taken;
}

// The stand-in as a child process in a process group of its own, since npm
// starts it through further processes, all of which must go at the end.
class ClinicServer {
 public:
  explicit ClinicServer(const fs::path& log) : log_(log) {}
  ~ClinicServer() { stop(); }
  ClinicServer(const ClinicServer&) = delete;
  ClinicServer& operator=(const ClinicServer&) = delete;

  // Starts it and waits until it answers with its demo data back in place.
  std::string start() {
    std::vector<std::string> argv{"npm", "--prefix", KORVEL_CLINIC_SERVER_DIR, "start"};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (!std::string_view(*entry).starts_with("PORT=")) environment.emplace_back(*entry);
    }
    environment.push_back("PORT=" + std::to_string(kServerPort));
    std::vector<char*> raw_argv;
    for (auto& a : argv) raw_argv.push_back(a.data());
    raw_argv.push_back(nullptr);
    std::vector<char*> raw_env;
    for (auto& e : environment) raw_env.push_back(e.data());
    raw_env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int spawned = posix_spawnp(&pid_, raw_argv[0], &actions, &attributes, raw_argv.data(), raw_env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      pid_ = -1;
      return "cannot start npm: " + std::string(strerror(spawned));
    }

    const auto deadline = std::chrono::steady_clock::now() + kServerStartLimit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return "the clinic server stand-in ended at start:\n" + read_text(log_);
      }
      const long reset = http("POST", std::string(kServer) + "/__test__/reset", {}).status;
      if (reset >= 200 && reset < 300) return {};
      std::this_thread::sleep_for(200ms);
    }
    return "the clinic server stand-in did not answer in time:\n" + read_text(log_);
  }

  void stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(50ms);
    // npm may be gone before the server it started: the whole group goes.
    kill(-pid_, SIGKILL);
    waitpid(pid_, &status, WNOHANG);
    pid_ = -1;
  }

 private:
  fs::path log_;
  pid_t pid_ = -1;
};

// Runs once the start page has loaded: puts the session into the page's
// storage, where the client looks for it when it starts.
std::string session_script(const nlohmann::json& tokens) {
  return "const tokens = " + tokens.dump() + ";\n" + R"js(
  localStorage.setItem('clinic_access_token', tokens.access);
  localStorage.setItem('clinic_refresh_token', tokens.refresh);
  localStorage.setItem('clinic_user', JSON.stringify(tokens.user));
  return JSON.stringify({ stored: localStorage.getItem('clinic_access_token') === tokens.access });
)js";
}

// Runs once the patient list has loaded: waits for its rows and presses the
// statement button of the first one, as a user would, then waits for the
// client's request for it to reach the server. The server stamps a statement
// with its day, so the test's own request for it gets the same bytes.
constexpr const char* kStatementScript = R"js(
  const sleep = ms => new Promise(r => setTimeout(r, ms));
  const until = async (test, ms) => {
    const end = Date.now() + ms;
    let value;
    while (!(value = await test()) && Date.now() < end) await sleep(20);
    return value;
  };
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

struct StatementRun {
  int loads = 0;
  bool timed_out = false;
  nlohmann::json session;
  std::string session_error;
  nlohmann::json pressed;
  std::string pressed_error;
  HttpAnswer reference;  // the server's statement, asked for by the test
  std::vector<fs::path> written;
  std::string viewer;  // what the default viewer recorded
};

// Closes the window once a document is there and the viewer has recorded
// something, or once the time for them is over. The main loop must keep
// running meanwhile: the client's write goes through it.
void wait_for_document(WebKitWebView* view, StatementRun& run) {
  struct Wait {
    StatementRun& run;
    GObjectPtr<WebKitWebView> view;
    std::chrono::steady_clock::time_point deadline;
  };
  g_timeout_add(50, [](gpointer data) -> gboolean {
    auto* wait = static_cast<Wait*>(data);
    wait->run.written = documents();
    wait->run.viewer = read_text(test_folders().viewer_log);
    const bool done = !wait->run.written.empty() && !wait->run.viewer.empty();
    if (!done && std::chrono::steady_clock::now() < wait->deadline) return G_SOURCE_CONTINUE;
    // The record may still be growing when the file is there: a last look.
    g_usleep(200'000);
    wait->run.written = documents();
    wait->run.viewer = read_text(test_folders().viewer_log);
    gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(wait->view.get()))));
    delete wait;
    return G_SOURCE_REMOVE;
  }, new Wait{run, retain(view), std::chrono::steady_clock::now() + kFileLimit});
}

void close_window_of(WebKitWebView* view) {
  gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view))));
}

// The program's run: signed in through the page's storage, then the patient
// list loaded afresh, so that the client starts with the session as it does
// after a restart; then the statement pressed.
StatementRun run_host(const nlohmann::json& tokens) {
  StatementRun run;
  const std::string access = tokens.value("access", "");
  const guint limit = g_timeout_add_once(
      std::chrono::milliseconds(kRunLimit).count(),
      [](gpointer data) {
        static_cast<StatementRun*>(data)->timed_out = true;
        for (GList* l = gtk_window_list_toplevels(); l != nullptr; l = g_list_delete_link(l, l))
          gtk_window_close(GTK_WINDOW(l->data));
      },
      &run);

  run_program({"korvel"}, {}, [&run, &tokens, access](WebKitWebView* view) {
    const int load = ++run.loads;
    if (load == 1) {
      evaluate(view, session_script(tokens), [&run](WebKitWebView* view, nlohmann::json result, std::string error) {
        run.session = std::move(result);
        run.session_error = std::move(error);
        webkit_web_view_load_uri(view, "korvel://localhost/patients");
      });
    } else if (load == 2) {
      evaluate(view, statement_script(), [&run, access](WebKitWebView* view, nlohmann::json result, std::string error) {
        run.pressed = std::move(result);
        run.pressed_error = std::move(error);
        const nlohmann::json request =
            run.pressed.is_object() ? run.pressed.value("request", nlohmann::json()) : nlohmann::json();
        if (!request.is_object()) {
          close_window_of(view);
          return;
        }
        // The server's own copy, asked as the client asked for it.
        std::vector<std::string> headers{"Authorization: Bearer " + access};
        const nlohmann::json language = request.value("accept_language", nlohmann::json());
        if (language.is_string()) headers.push_back("Accept-Language: " + language.get<std::string>());
        run.reference = http("GET", kServer + request.value("path", std::string()), headers);
        wait_for_document(view, run);
      });
    }
    // A further load would be a fault; the checks see the count.
  });
  if (!run.timed_out) g_source_remove(limit);
  return run;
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

TEST(HostWindowStatement, OpeningAPatientsStatementWritesTheServersBytesIntoTheDocumentsFolderAndOpensThem) {
  if (port_taken(kServerPort))
    GTEST_SKIP() << "port " << kServerPort << " is already taken; the client only talks to a clinic server there, "
                 << "so the stand-in cannot be started for this test";
  ClinicServer server(test_folders().base / "clinic-server.log");
  const std::string failed_start = server.start();
  ASSERT_TRUE(failed_start.empty()) << failed_start;

  const HttpAnswer signed_in =
      http("POST", std::string(kServer) + "/api/v1/auth/token/", {"Content-Type: application/json"},
           R"({"email":"admin@demo.korvel.test","password":"korvel-demo"})");
  ASSERT_EQ(signed_in.status, 200) << signed_in.error << signed_in.body;
  const auto tokens = nlohmann::json::parse(signed_in.body, nullptr, false);
  ASSERT_TRUE(tokens.is_object() && tokens["access"].is_string() && tokens["refresh"].is_string() &&
              tokens["user"].is_object())
      << signed_in.body;

  const auto since = std::chrono::system_clock::now();
  const StatementRun run = run_host(tokens);
  const auto until = std::chrono::system_clock::now();
  ASSERT_FALSE(run.timed_out) << "the run did not end; loads: " << run.loads;
  EXPECT_EQ(run.loads, 2) << "the page loaded again after the patient list";

  ASSERT_TRUE(run.session.is_object()) << run.session_error;
  EXPECT_EQ(run.session.value("stored", false), true);

  ASSERT_TRUE(run.pressed.is_object()) << run.pressed_error;
  SCOPED_TRACE("the page reported " + run.pressed.dump());
  EXPECT_EQ(run.pressed.value("path", ""), "/patients");
  EXPECT_EQ(run.pressed.value("icon", ""), "picture_as_pdf");
  const nlohmann::json request = run.pressed.value("request", nlohmann::json());
  ASSERT_TRUE(request.is_object()) << "the client did not ask the server for the statement";
  EXPECT_EQ(request.value("status", 0), 200);

  // The statement asked for is the first row's patient's.
  const std::string path = request.value("path", "");
  std::smatch id;
  ASSERT_TRUE(std::regex_match(path, id, std::regex(R"(/api/v1/patients/(\d+)/statement-pdf/)"))) << path;
  const HttpAnswer patient = http("GET", std::string(kServer) + "/api/v1/patients/" + id[1].str() + "/",
                                  {"Authorization: Bearer " + tokens["access"].get<std::string>()});
  const auto record = nlohmann::json::parse(patient.body, nullptr, false);
  ASSERT_TRUE(record.is_object()) << patient.error << patient.body;
  EXPECT_EQ(record.value("patient_number", "<none>"), run.pressed.value("rowNumber", ""));

  ASSERT_EQ(run.reference.status, 200) << run.reference.error << run.reference.body;
  ASSERT_TRUE(run.reference.body.starts_with("%PDF-")) << run.reference.body.substr(0, 64);

  // One file, named by the time it was written and a plain name.
  ASSERT_EQ(run.written.size(), 1u) << "in " << (test_folders().app_cache / "documents");
  const fs::path& file = run.written.front();
  std::smatch name;
  const std::string file_name = file.filename().string();
  ASSERT_TRUE(std::regex_match(file_name, name, std::regex(R"(([0-9]+)-[A-Za-z0-9_.-]+\.pdf)"))) << file_name;
  const auto stamp = std::chrono::system_clock::time_point(std::chrono::milliseconds(std::stoll(name[1].str())));
  EXPECT_GE(stamp, std::chrono::time_point_cast<std::chrono::milliseconds>(since)) << file_name;
  EXPECT_LE(stamp, until) << file_name;

  // Compared whole, but not printed whole.
  const std::string bytes = read_text(file);
  EXPECT_EQ(bytes.size(), run.reference.body.size());
  EXPECT_TRUE(bytes == run.reference.body) << "the file's bytes are not the server's statement; the server saw\n"
                                           << statement_requests();

  EXPECT_EQ(run.viewer, file.string() + "\n");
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
