#pragma once

// The local clinic server stand-in (testing/clinic-server) for the window
// tests that run the real client against it. The client is built to talk to
// http://127.0.0.1:8000 (build-settings.json), so the stand-in is started on
// that port for the run.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvel::gtk::host_test {

constexpr int kClinicServerPort = 8000;
constexpr const char* kClinicServer = "http://127.0.0.1:8000";

struct HttpAnswer {
  long status = 0;
  std::string body;
  std::string error;  // set when no answer came
};

HttpAnswer http(const char* method, const std::string& url, const std::vector<std::string>& headers,
                const std::string& body = {});

// Whether something already listens on the port: the stand-in could not
// start there, and whatever answers would not be the stand-in of this test.
bool port_taken(int port);

// The stand-in as a child process in a process group of its own, since npm
// starts it through further processes, all of which must go at the end.
class ClinicServer {
 public:
  // `folder`: the stand-in's package; `log`: where its output goes.
  ClinicServer(std::filesystem::path folder, std::filesystem::path log);
  ~ClinicServer() { stop(); }
  ClinicServer(const ClinicServer&) = delete;
  ClinicServer& operator=(const ClinicServer&) = delete;

  // Starts it and waits until it answers with its demo data back in place;
  // gives why not, or nothing.
  std::string start();
  void stop();

 private:
  std::filesystem::path folder_;
  std::filesystem::path log_;
  pid_t pid_ = -1;
};

struct SignedIn {
  nlohmann::json tokens;  // {access, refresh, user}
  std::string error;      // set when the stand-in did not sign the account in
};

// Signs a demo account in on the stand-in (password "korvel-demo").
SignedIn sign_in(const std::string& email);

// Runs once the start page has loaded: puts the session into the page's
// storage, where the client looks for it when it starts. Gives
// {"stored": true} once it is there.
std::string session_script(const nlohmann::json& tokens);

}  // namespace korvel::gtk::host_test
