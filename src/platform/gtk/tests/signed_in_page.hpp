#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include "clinic_server.hpp"
#include "gtk_shell.hpp"
#include "host_test_support.hpp"

namespace korvel::gtk::host_test {

// A run of the real program signed in through the page's storage, then one
// of its pages loaded afresh (as the client starts after a restart), where a
// script acts as a user would.
struct PageRun {
  int loads = 0;
  bool timed_out = false;
  nlohmann::json session;  // what storing the session gave: {"stored": true}
  std::string session_error;
  nlohmann::json report;   // what the page's script gave
  std::string report_error;
};

struct PageRunOptions {
  ShellTestHooks hooks = {};
  // Runs on the web view before anything else (a setting only the test changes).
  std::function<void(WebKitWebView*)> prepare = {};
  // Runs once the script has reported; it closes the window when done. By
  // default the window closes at once.
  std::function<void(WebKitWebView*, const nlohmann::json& report)> after = {};
  std::chrono::seconds limit = std::chrono::seconds(90);
};

// `path`: the in-app address, "/patients"; `script`: the body of an async
// function run there, returning JSON text, which may use `sleep` and
// `until` (signed_in_page.cpp). A further load is counted, never
// acted on; a run past the limit closes every window and is marked.
PageRun run_signed_in_page(const nlohmann::json& tokens, const std::string& path, const std::string& script,
                           PageRunOptions options = {});

// A further script on the page, in an `after`, with the same `sleep` and
// `until` as the first.
void evaluate_page_script(WebKitWebView* view, const std::string& script, Evaluated done);

void close_window_of(WebKitWebView* view);

// A window test against the stand-in: before each case it starts the stand-in
// on the port the client calls (the case is skipped when something else holds
// that port) and signs `email` in; the case then opens the program's window
// signed in as that account with `open_signed_in`. The stand-in stops when
// the case ends, so each case starts from the demo data.
class SignedInWindowTest : public ::testing::Test {
 protected:
  explicit SignedInWindowTest(std::string email) : email_(std::move(email)) {}

  void SetUp() override;

  // {access, refresh, user} of the account signed in.
  const nlohmann::json& tokens() const { return tokens_; }

  PageRun open_signed_in(const std::string& path, const std::string& script, PageRunOptions options = {}) const {
    return run_signed_in_page(tokens_, path, script, std::move(options));
  }

 private:
  std::string email_;
  std::optional<ClinicServer> server_;
  nlohmann::json tokens_;
};

// The main of a window test program: a home and user folders of its own
// under a fresh folder named from `name_template` (made into `base`), so a
// run neither reads nor leaves anything in the user's; libcurl and GTK set
// up; the folder removed at the end.
int window_test_main(int argc, char** argv, const char* name_template, std::filesystem::path& base);

}  // namespace korvel::gtk::host_test
