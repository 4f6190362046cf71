#include "clinic_server.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <thread>

#include <curl/curl.h>

#include "host_test_support.hpp"

extern char** environ;

namespace korvel::gtk::host_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
// start() polls every 200 ms until this runs out, so about 300 polls when each is refused at once.
constexpr auto kServerStartLimit = 60s;
}  // namespace

HttpAnswer http(const char* method, const std::string& url, const std::vector<std::string>& headers,
                const std::string& body) {
  HttpAnswer answer;
  CURL* curl = curl_easy_init();
  curl_slist* list = nullptr;
  for (const std::string& header : headers) list = curl_slist_append(list, header.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  // Each call gives up after 10 s. NOPROXY "*" keeps an environment proxy out of the way to the
  // loopback server.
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
  // On a transfer failure, status stays 0 and error holds curl's description, so any 2xx check
  // fails.
  if (done == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
  } else {
    answer.error = curl_easy_strerror(done);
  }
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  return answer;
}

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
  // Only EADDRINUSE counts as taken. Any other bind failure, or a socket that cannot be made,
  // reports the port as free.
  const bool taken = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == EADDRINUSE;
  close(probe);
  return taken;
}

ClinicServer::ClinicServer(fs::path folder, fs::path log) : folder_(std::move(folder)), log_(std::move(log)) {}

std::string ClinicServer::start() {
  std::vector<std::string> argv{"npm", "--prefix", folder_.string(), "start"};
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!std::string_view(*entry).starts_with("PORT=")) environment.emplace_back(*entry);
  }
  environment.push_back("PORT=" + std::to_string(kClinicServerPort));
  std::vector<char*> raw_argv;
  for (auto& a : argv) raw_argv.push_back(a.data());
  raw_argv.push_back(nullptr);
  std::vector<char*> raw_env;
  for (auto& e : environment) raw_env.push_back(e.data());
  raw_env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Stdin comes from /dev/null. Stdout and stderr both go into the log, which is truncated on each
  // start.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Group 0 makes the child lead a new group whose id is its pid, so stop() reaches npm and its
  // children through -pid_.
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
    // An early exit is reaped, and the log is returned so that npm's output explains it.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return "the clinic server stand-in ended at start:\n" + read_text(log_);
    }
    const long reset = http("POST", std::string(kClinicServer) + "/__test__/reset", {}).status;
    if (reset >= 200 && reset < 300) return {};
    std::this_thread::sleep_for(200ms);
  }
  return "the clinic server stand-in did not answer in time:\n" + read_text(log_);
}

void ClinicServer::stop() {
  if (pid_ <= 0) return;
  // Sends SIGTERM to the group first, then waits up to 10 s, polling every 50 ms, for npm to exit.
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

SignedIn sign_in(const std::string& email) {
  const nlohmann::json credentials{{"email", email}, {"password", "korvel-demo"}};
  const HttpAnswer answer = http("POST", std::string(kClinicServer) + "/api/v1/auth/token/",
                                 {"Content-Type: application/json"}, credentials.dump());
  // Any non-200 status, including 0 when no answer came, gives null tokens with curl's message and
  // the body.
  if (answer.status != 200) return {nullptr, "sign-in answered " + std::to_string(answer.status) + ": " + answer.error + answer.body};
  auto tokens = nlohmann::json::parse(answer.body, nullptr, false);
  if (!(tokens.is_object() && tokens["access"].is_string() && tokens["refresh"].is_string() && tokens["user"].is_object()))
    return {nullptr, "sign-in answered no tokens: " + answer.body};
  return {std::move(tokens), ""};
}

std::string session_script(const nlohmann::json& tokens) {
  // The tokens are embedded as a JavaScript object literal. The trailing return means the script
  // runs as a function body, and it reports whether the access token reads back.
  return "const tokens = " + tokens.dump() + ";\n" + R"js(
  localStorage.setItem('clinic_access_token', tokens.access);
  localStorage.setItem('clinic_refresh_token', tokens.refresh);
  localStorage.setItem('clinic_user', JSON.stringify(tokens.user));
  return JSON.stringify({ stored: localStorage.getItem('clinic_access_token') === tokens.access });
)js";
}

}  // namespace korvel::gtk::host_test
