#pragma once

// Helpers for the updater's tests: temporary folders, running the real
// minisign and openssl tools, and a local HTTPS server on 127.0.0.1.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sodium.h>

#include "updater/installer.hpp"
#include "updater/installer_package.hpp"

extern char** environ;

namespace korvel::testing {

namespace fs = std::filesystem;

inline const fs::path& updater_fixture_dir() {
  static const fs::path dir = fs::path(KORVEL_FIXTURE_DIR).parent_path() / "updater";
  return dir;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "korvel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline std::vector<std::uint8_t> read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string read_text(const fs::path& file) {
  const auto bytes = read_bytes(file);
  return {bytes.begin(), bytes.end()};
}

inline void write_file(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

inline void write_file(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string base64(const std::string& text) {
  std::string out(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

struct Spawned {
  pid_t pid = -1;
  int stdout_fd = -1;  // only when asked for
};

// Starts `argv` with standard input from /dev/null and the error stream
// silenced; its output goes to a pipe when `capture` is set, else nowhere.
inline Spawned spawn(const std::vector<std::string>& argv, bool capture = false) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int pipe_fds[2] = {-1, -1};
  if (capture) {
    if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  Spawned child;
  const int rc = posix_spawnp(&child.pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (capture) {
    close(pipe_fds[1]);
    child.stdout_fd = pipe_fds[0];
  }
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  return child;
}

// Runs `argv` to its end; throws when it fails, so that a broken tool shows
// as a test error rather than as a wrong verdict.
inline void run(const std::vector<std::string>& argv) {
  const Spawned child = spawn(argv);
  int status = 0;
  waitpid(child.pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " " + argv[1] + " failed");
}

// A minisign key pair made by the real tool, without a password.
class MinisignKeys {
 public:
  explicit MinisignKeys(const fs::path& dir) : pub_(dir / "key.pub"), sec_(dir / "key.sec") {
    run({"minisign", "-G", "-W", "-f", "-p", pub_.string(), "-s", sec_.string()});
  }

  // The key as the updater's settings hold it: the key file, Base64-encoded.
  std::string pubkey_setting() const { return base64(read_text(pub_)); }

  // The signature file of `file`, as the manifest holds it (Base64-encoded).
  std::string sign(const fs::path& file, const std::string& trusted_comment, bool legacy = false) const {
    const fs::path sig = file.string() + ".minisig";
    std::vector<std::string> argv = {"minisign", "-S", "-s", sec_.string(), "-m", file.string(), "-x", sig.string(),
                                     "-t", trusted_comment};
    if (legacy) argv.push_back("-l");
    run(argv);
    return base64(read_text(sig));
  }

 private:
  fs::path pub_;
  fs::path sec_;
};

// A certificate authority made by openssl for one test, and server
// certificates that it signs.
class TestAuthority {
 public:
  explicit TestAuthority(const fs::path& dir) : dir_(dir) {
    run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         (dir_ / "ca.key").string(), "-out", ca_file().string(), "-days", "2", "-subj", "/CN=Korvel Test CA"});
  }

  fs::path ca_file() const { return dir_ / "ca.pem"; }

  struct ServerCert {
    fs::path cert;
    fs::path key;
  };

  // `alt_name` as in a subjectAltName entry, e.g. "IP:127.0.0.1".
  ServerCert server_cert(const std::string& name, const std::string& alt_name) const {
    const ServerCert out{dir_ / (name + ".pem"), dir_ / (name + ".key")};
    const fs::path csr = dir_ / (name + ".csr");
    const fs::path ext = dir_ / (name + ".ext");
    write_file(ext, "subjectAltName=" + alt_name + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    run({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         out.key.string(), "-out", csr.string(), "-subj", "/CN=" + name});
    run({"openssl", "x509", "-req", "-in", csr.string(), "-CA", ca_file().string(), "-CAkey",
         (dir_ / "ca.key").string(), "-CAcreateserial", "-out", out.cert.string(), "-days", "2", "-extfile",
         ext.string()});
    return out;
  }

 private:
  fs::path dir_;
};

// The fixture server (https_server.py) on 127.0.0.1 with a free port,
// serving the files of `root`; it is stopped with the object.
class LocalHttpsServer {
 public:
  static constexpr std::chrono::seconds kStartLimit{120};

  LocalHttpsServer(const TestAuthority::ServerCert& cert, const fs::path& root) : root_(root) {
    child_ = spawn({"python3", (updater_fixture_dir() / "https_server.py").string(), cert.cert.string(),
                    cert.key.string(), root.string()},
                   true);
    // The server prints its port once it accepts connections. A loaded
    // machine may take long to start Python: wait for that line, not for a
    // fixed time, up to a limit that only a broken server reaches. The line
    // ends early when the server dies.
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    std::string line;
    bool ended = false;
    while (!ended) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd pfd{child_.stdout_fd, POLLIN, 0};
      char c;
      ended = left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0 ||
              read(child_.stdout_fd, &c, 1) != 1 || c == '\n';
      if (!ended) line += c;
    }
    if (line.empty()) {
      stop();
      throw std::runtime_error("the test HTTPS server did not start");
    }
    port_ = std::stoi(line);
  }
  ~LocalHttpsServer() { stop(); }
  LocalHttpsServer(const LocalHttpsServer&) = delete;
  LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;

  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

  // One line per request: the path and the "Accept" header.
  std::string request_log() const { return read_text(root_ / "requests.log"); }

  // How many requests asked for `path`.
  int requests_for(const std::string& path) const {
    std::istringstream log(request_log());
    int count = 0;
    for (std::string line; std::getline(log, line);) count += line.starts_with(path + " ");
    return count;
  }

 private:
  void stop() {
    if (child_.pid > 0) {
      kill(child_.pid, SIGTERM);
      waitpid(child_.pid, nullptr, 0);
      child_.pid = -1;
    }
    if (child_.stdout_fd >= 0) close(child_.stdout_fd);
    child_.stdout_fd = -1;
  }

  fs::path root_;
  Spawned child_;
  int port_ = 0;
};

// Records what the installer step asks of the platform, and what the file it
// starts held at that moment.
class RecordingLauncher : public InstallerLauncher {
 public:
  std::vector<InstallCommand> started;
  std::vector<std::vector<std::uint8_t>> file_at_start;
  int exits = 0;
  std::optional<std::string> failure;

  Result<Unit, std::string> start(const InstallCommand& command) override {
    started.push_back(command);
    const std::string& program = command.program.ends_with("msiexec.exe") ? command.arguments.at(1) : command.program;
    file_at_start.push_back(read_bytes(program.front() == '"' ? program.substr(1, program.size() - 2) : program));
    if (failure) return *failure;
    return Unit{};
  }
  void exit_host() override { ++exits; }
};

// A package as the updater leaves it after the download: a file in a new
// update folder under `temp`.
inline fs::path downloaded(const TempDir& temp, const std::vector<std::uint8_t>& package) {
  const fs::path file = make_update_folder(temp.path()).value() / "package";
  write_file(file, package);
  return file;
}

}  // namespace korvel::testing
