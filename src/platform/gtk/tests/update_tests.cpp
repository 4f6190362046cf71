// The updater end to end: the real program, run as a child process on the X
// server, checks a local HTTPS update server, downloads and verifies a
// package signed with a key made for the test, starts its installer and
// ends itself; or, when something is wrong, stays up with the failure text.
// It is driven either by commands sent from a page script, or as a user would
// drive it: through the client's own prompt, pressed in the page.
// The restart command is here too, for the same reason: the test must see
// the program end and start again.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "bridge/protocol.hpp"
#include "updater_test_support.hpp"

extern char** environ;

namespace korvel::gtk {
namespace {

namespace fs = std::filesystem;
namespace kt = korvel::testing;
using namespace std::chrono_literals;

constexpr auto kHostLimit = 60s;

// A page script with the bridge's global put in for @GLOBAL@.
std::string with_names(std::string script) {
  const std::string_view placeholder = "@GLOBAL@";
  for (auto at = script.find(placeholder); at != std::string::npos; at = script.find(placeholder, at))
    script.replace(at, placeholder.size(), kBridgeGlobal);
  return script;
}

// Checks for an update, downloads and installs it, reporting the progress
// events, the failure text, and whether the bridge still answers afterwards.
constexpr const char* kUpdateScript = R"js(
  const ipc = window.@GLOBAL@;
  const report = { events: [] };
  let downloading = false;
  try {
    const update = await ipc.invoke('plugin:updater|check', {});
    report.version = update ? update.version : null;
    if (update) {
      const channel = new ipc.Channel(message => report.events.push(message.event));
      downloading = true;
      await ipc.invoke('plugin:updater|download_and_install', { onEvent: channel, rid: update.rid });
      report.installed = true;
    }
  } catch (e) {
    report.error = String(e);
  }
  // The channel's messages travel apart from the answer, and may all come
  // after it: once a download was asked for, wait for the last one, within
  // a bound.
  const end = Date.now() + 5000;
  while (downloading && report.events[report.events.length - 1] !== 'Finished' && Date.now() < end)
    await new Promise(r => setTimeout(r, 25));
  report.afterwards = await ipc.invoke('plugin:path|resolve_directory', { directory: 16 })
    .then(() => 'answering', e => 'refusing: ' + e);
  return JSON.stringify(report);
)js";

// What every script that plays the user in front of the client's update
// prompt begins with. It records every snack bar as it comes, since one can
// replace another between two polls, with its text, its button and the times
// it appeared and went (ms after the script started), and the console's
// warnings and errors; `promptButton` finds the prompt whose text holds the
// announced version, `checkFailed` tells whether the client warned that its
// check failed. Nothing here sends a command.
std::string watching_notices(const std::string& announced) {
  return "const announced = " + nlohmann::json(announced).dump() + ";\n" + R"js(
  const report = { language: document.documentElement.lang, notices: [], warnings: [], errors: [] };
  const started = Date.now();
  const now = () => Date.now() - started;
  const show = value => (value instanceof Error ? value.message : String(value));
  const keep = (list, original) => (...args) => {
    list.push(args.map(show).join(' '));
    original.apply(console, args);
  };
  console.warn = keep(report.warnings, console.warn);
  console.error = keep(report.errors, console.error);

  const flat = text => text.replace(/\s+/g, ' ').trim();
  const seen = new Map();
  const look = () => {
    for (const box of document.querySelectorAll('mat-snack-bar-container')) {
      let notice = seen.get(box);
      if (!notice) {
        notice = { text: '', action: null, shown: now(), gone: null };
        seen.set(box, notice);
        report.notices.push(notice);
      }
      const copy = box.cloneNode(true);
      copy.querySelectorAll('button').forEach(b => b.remove());
      if (flat(copy.textContent)) notice.text = flat(copy.textContent);
      const button = box.querySelector('button');
      if (button) notice.action = flat(button.textContent);
    }
    for (const [box, notice] of seen) if (notice.gone === null && !box.isConnected) notice.gone = now();
  };
  new MutationObserver(look).observe(document.body, { childList: true, subtree: true, characterData: true });
  look();

  const pause = ms => new Promise(r => setTimeout(r, ms));
  const until = async (done, limit) => {
    const end = Date.now() + limit;
    while (!done() && Date.now() < end) await pause(50);
    return done();
  };
  const promptButton = () => {
    for (const box of document.querySelectorAll('mat-snack-bar-container')) {
      const button = box.querySelector('.mat-mdc-snack-bar-action, button');
      if (button && box.textContent.includes(announced)) return button;
    }
    return null;
  };
  const checkFailed = () => report.warnings.some(w => w.startsWith('Vérification des mises à jour impossible'));
)js";
}

// Plays the user in front of the client's own update prompt; nothing here
// sends a command until the end, when the bridge is asked whether it still
// answers. It waits for the prompt and presses its button, then watches the
// notices that follow until none is left; or, when the check fails, it waits
// for the client's warning.
std::string prompt_script(const std::string& announced) {
  return with_names(watching_notices(announced) + R"js(
  await until(() => promptButton() !== null || checkFailed(), 20000);
  const button = promptButton();
  if (button) {
    report.pressed = now();
    button.click();
    // A good update ends the program in here; otherwise the notices run their course.
    await until(() => report.notices.length > 1 && report.notices.every(n => n.gone !== null), 30000);
  } else {
    // Give a prompt that should not come the time to come anyway.
    await pause(1500);
  }
  look();
  report.afterwards = await window.@GLOBAL@.invoke('plugin:path|resolve_directory', { directory: 16 })
    .then(() => 'answering', e => 'refusing: ' + e);
  return JSON.stringify(report);
)js");
}

// The first page of a start that is loaded again: it waits for the prompt
// and, when `press` is set, presses it and waits for the notice that follows
// the downloading one.
std::string offered_script(const std::string& announced, bool press) {
  return watching_notices(announced) + "const press = " + (press ? "true" : "false") + ";\n" + R"js(
  await until(() => promptButton() !== null || checkFailed(), 20000);
  const button = promptButton();
  report.prompted = button !== null;
  if (button && press) {
    button.click();
    await until(() => report.notices.length >= 3 && report.notices[2].text !== '', 30000);
  }
  look();
  return JSON.stringify(report);
)js";
}

// The same start's page loaded again: the client asks the host again 3 s
// after it starts, so a prompt is given that long and as long again to come;
// then the page asks the host itself.
std::string reloaded_script(const std::string& announced) {
  return with_names(watching_notices(announced) + R"js(
  await until(() => promptButton() !== null, Math.max(0, 6000 - performance.now()));
  look();
  report.askedAgain = await window.@GLOBAL@.invoke('plugin:updater|check', {})
    .then(answer => ({ answer }), e => ({ error: String(e) }));
  return JSON.stringify(report);
)js");
}

// Records its arguments, one a line, where the test reads them.
std::string setup_script(const fs::path& record) {
  return "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.string() + "'\n";
}

struct HostEnd {
  std::optional<int> exit_code;  // none when it had to be killed
  std::string error_stream;
};

// One start of the test host (and of whatever it starts in turn), in a home
// and temporary folder of its own.
class HostRun {
 public:
  explicit HostRun(const fs::path& dir) : dir_(dir) {
    for (const char* folder : {"home", "data", "cache", "config", "tmp"}) fs::create_directories(dir_ / folder);
  }

  fs::path report(int start) const { return dir_ / ("report-" + std::to_string(start)); }
  fs::path launches() const { return dir_ / "launches"; }

  HostEnd run(nlohmann::json settings, const std::vector<std::string>& arguments) {
    settings["launches"] = launches().string();
    settings["report"] = (dir_ / "report").string();
    kt::write_file(dir_ / "settings.json", settings.dump());

    // English whatever the machine's locale, so that the client's texts are
    // those the prompt tests expect; the page still reports its language.
    const std::pair<std::string, std::string> own[] = {
        {"HOME", (dir_ / "home").string()},
        {"XDG_DATA_HOME", (dir_ / "data").string()},
        {"XDG_CACHE_HOME", (dir_ / "cache").string()},
        {"XDG_CONFIG_HOME", (dir_ / "config").string()},
        {"TMPDIR", (dir_ / "tmp").string()},
        {"KORVEL_TEST_HOST", (dir_ / "settings.json").string()},
        {"GSETTINGS_BACKEND", "memory"},
        {"LANGUAGE", "en_US:en"},
        {"LANG", "C.UTF-8"},  // present on every glibc system
        {"LC_ALL", ""},  // empty: left out
        {"LC_MESSAGES", ""},
    };
    // Replaced, not added: with a name twice, which one counts is up to the reader.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view text(*entry);
      const auto name = text.substr(0, text.find('='));
      const bool replaced = std::any_of(std::begin(own), std::end(own), [&](const auto& o) { return o.first == name; });
      if (!replaced) environment.emplace_back(text);
    }
    for (const auto& [name, value] : own)
      if (!value.empty()) environment.push_back(name + "=" + value);

    std::vector<std::string> argv{KORVEL_TEST_HOST_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> raw_argv;
    for (auto& a : argv) raw_argv.push_back(a.data());
    raw_argv.push_back(nullptr);
    std::vector<char*> raw_env;
    for (auto& e : environment) raw_env.push_back(e.data());
    raw_env.push_back(nullptr);

    const fs::path errors = dir_ / "errors.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, raw_argv[0], &actions, nullptr, raw_argv.data(), raw_env.data());
    posix_spawn_file_actions_destroy(&actions);
    HostEnd end;
    if (spawned != 0) {
      end.error_stream = "cannot start the test host";
      return end;
    }
    const auto deadline = std::chrono::steady_clock::now() + kHostLimit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        end.error_stream = kt::read_text(errors);
        return end;
      }
      std::this_thread::sleep_for(50ms);
    }
    if (WIFEXITED(status)) end.exit_code = WEXITSTATUS(status);
    end.error_stream = kt::read_text(errors);
    return end;
  }

 private:
  fs::path dir_;
};

// What a file that a process which is not ours writes holds once it holds
// `expected`, or what it held when `limit` ran out; nothing when it never
// appeared. The writer makes the file before it writes into it, so a file
// seen is not yet a file written.
std::optional<std::string> wait_for_file(const fs::path& file, const std::string& expected,
                                         std::chrono::milliseconds limit = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::optional<std::string> seen;
  for (;;) {
    if (fs::exists(file)) {
      seen = kt::read_text(file);
      if (*seen == expected) return seen;
    }
    if (std::chrono::steady_clock::now() > deadline) return seen;
    std::this_thread::sleep_for(50ms);
  }
}

class Update : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    shared_ = new Shared();
    Shared& s = *shared_;
    s.authority.emplace(s.dir.path());
    s.keys.emplace(s.dir.path());
    const fs::path root = s.dir / "www";
    fs::create_directories(root / "downloads");
    fs::create_directories(root / "tampered");
    s.server.emplace(s.authority->server_cert("updates", "IP:127.0.0.1"), root);

    // The package: a zip holding the setup program, as the update server
    // keeps it.
    const fs::path setup = s.dir / "setup.exe";
    kt::write_file(setup, setup_script(s.dir / "setup-arguments"));
    const fs::path package = root / "downloads" / "korvel-setup.zip";
    kt::run({"python3", "-c",
             "import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z: z.write(sys.argv[2], 'setup.exe')",
             package.string(), setup.string()});
    const std::string signature = s.keys->sign(package, "timestamp:1\tversion:1.3.0");
    // A signature by the right key, of other bytes.
    const fs::path other = s.dir / "other.zip";
    kt::write_file(other, std::string("PK\x03\x04 not the package", 21));
    const std::string wrong_signature = s.keys->sign(other, "timestamp:1\tversion:1.3.0");

    const auto manifest = [&](const std::string& signature) {
      return nlohmann::json{
          {"version", "1.3.0"},
          {"notes", "Corrections"},
          {"pub_date", "2026-01-15T10:00:00Z"},
          {"platforms", {{"linux-x86_64", {{"url", s.server->url("/downloads/korvel-setup.zip")}, {"signature", signature}}}}},
      }
          .dump();
    };
    kt::write_file(root / "downloads" / "latest.json", manifest(signature));
    kt::write_file(root / "tampered" / "latest.json", manifest(wrong_signature));
  }

  static void TearDownTestSuite() {
    delete shared_;
    shared_ = nullptr;
  }

  // Settings that reach the local server with the test's key and authority.
  static nlohmann::json settings(const std::string& endpoint, nlohmann::json scripts) {
    return {
        {"scripts", std::move(scripts)},
        {"updater", {{"endpoints", {endpoint}}, {"pubkey", shared_->keys->pubkey_setting()}}},
        {"ca_file", shared_->authority->ca_file().string()},
    };
  }

  struct Shared {
    kt::TempDir dir;
    std::optional<kt::TestAuthority> authority;
    std::optional<kt::MinisignKeys> keys;
    std::optional<kt::LocalHttpsServer> server;
  };
  static inline Shared* shared_ = nullptr;

  kt::TempDir case_dir_;
};

TEST_F(Update, InstallingStartsTheSetupProgramWithItsArgumentsAndEndsTheHostWithZero) {
  const fs::path record = shared_->dir / "setup-arguments";
  fs::remove(record);
  HostRun host(case_dir_.path());
  const HostEnd end = host.run(settings(shared_->server->url("/downloads/latest.json"), {with_names(kUpdateScript)}),
                               {"--profile=clinic"});

  ASSERT_TRUE(end.exit_code.has_value()) << "the host did not end\n" << end.error_stream;
  EXPECT_EQ(*end.exit_code, 0) << end.error_stream;
  // The page's script never came to its end: the host ended inside the
  // install, not by its window being closed.
  EXPECT_FALSE(fs::exists(host.report(0))) << kt::read_text(host.report(0));
  const std::string expected = "/P\n/UPDATE\n/R\n/ARGS\n--profile=clinic\n";
  const auto arguments = wait_for_file(record, expected);
  ASSERT_TRUE(arguments.has_value()) << "the setup program did not run\n" << end.error_stream;
  EXPECT_EQ(*arguments, expected);
}

TEST_F(Update, FailuresLeaveTheHostRunningWithTheirText) {
  struct Case {
    const char* name;
    std::string endpoint;
    std::string error;
    bool downloads;
  };
  const std::string port_and_path = shared_->server->url("/downloads/latest.json").substr(std::string("https").size());
  const Case cases[] = {
      {"http endpoint", "http" + port_and_path,
       "The configured updater endpoint must use a secure protocol like `https`.", false},
      {"status 500", shared_->server->url("/status/500"), "Could not fetch a valid release JSON from the remote", false},
      {"bad signature", shared_->server->url("/tampered/latest.json"), "The signature verification failed", true},
  };
  const fs::path record = shared_->dir / "setup-arguments";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(record);
    kt::TempDir dir;
    HostRun host(dir.path());
    const HostEnd end = host.run(settings(c.endpoint, {with_names(kUpdateScript)}), {});
    ASSERT_TRUE(end.exit_code.has_value()) << "the host did not end\n" << end.error_stream;
    EXPECT_EQ(*end.exit_code, 0) << end.error_stream;

    const auto report = nlohmann::json::parse(kt::read_text(host.report(0)), nullptr, false);
    ASSERT_TRUE(report.is_object()) << kt::read_text(host.report(0));
    EXPECT_EQ(report.value("error", "<none>"), c.error);
    EXPECT_FALSE(report.contains("installed"));
    EXPECT_EQ(report.value("afterwards", ""), "answering");
    const auto events = report.value("events", nlohmann::json::array());
    if (c.downloads) {
      ASSERT_GE(events.size(), 3u) << events.dump();
      EXPECT_EQ(events.front(), "Started") << events.dump();
      EXPECT_EQ(events.back(), "Finished") << events.dump();
      for (std::size_t i = 1; i + 1 < events.size(); ++i) EXPECT_EQ(events[i], "Progress") << events.dump();
    } else {
      EXPECT_TRUE(events.empty()) << events.dump();
    }
    EXPECT_FALSE(fs::exists(record)) << "an installer ran";
  }
}

// The client's texts around an update, in the language the page reports.
struct PromptTexts {
  std::string available;  // for version 1.3.0
  std::string install;
  std::string downloading;
  std::string failed;
};

std::optional<PromptTexts> prompt_texts(const std::string& language) {
  if (language == "en")
    return PromptTexts{"A new version of Korvel (1.3.0) is available.", "Install",
                       "Downloading the update… Korvel will restart on its own.",
                       "The update could not be installed. It will be offered again at next start."};
  if (language == "fr")
    return PromptTexts{"Une nouvelle version de Korvel (1.3.0) est disponible.", "Installer",
                       "Téléchargement de la mise à jour… Korvel redémarrera tout seul.",
                       "La mise à jour n’a pas pu être installée. Réessayez au prochain démarrage."};
  return std::nullopt;
}

TEST_F(Update, PressingThePromptsButtonStartsTheSetupProgramWithItsArgumentsAndEndsTheHostWithZero) {
  const fs::path record = shared_->dir / "setup-arguments";
  fs::remove(record);
  HostRun host(case_dir_.path());
  const HostEnd end = host.run(settings(shared_->server->url("/downloads/latest.json"), {prompt_script("1.3.0")}),
                               {"--profile=clinic"});

  ASSERT_TRUE(end.exit_code.has_value()) << "the host did not end\n" << end.error_stream;
  EXPECT_EQ(*end.exit_code, 0) << end.error_stream;
  // A report means the prompt never came or pressing it did not end the
  // program; it tells what the page showed instead.
  EXPECT_FALSE(fs::exists(host.report(0))) << kt::read_text(host.report(0));
  const std::string expected = "/P\n/UPDATE\n/R\n/ARGS\n--profile=clinic\n";
  const auto arguments = wait_for_file(record, expected);
  ASSERT_TRUE(arguments.has_value()) << "the setup program did not run\n" << end.error_stream;
  EXPECT_EQ(*arguments, expected);
}

TEST_F(Update, AnInstallFailingAfterThePromptShowsTheFailureNoticeAndLeavesTheHostRunning) {
  const fs::path record = shared_->dir / "setup-arguments";
  fs::remove(record);
  HostRun host(case_dir_.path());
  const HostEnd end = host.run(settings(shared_->server->url("/tampered/latest.json"), {prompt_script("1.3.0")}), {});
  // The host ended only because the script closed its window.
  ASSERT_TRUE(end.exit_code.has_value()) << "the host did not end\n" << end.error_stream;
  EXPECT_EQ(*end.exit_code, 0) << end.error_stream;
  EXPECT_FALSE(fs::exists(record)) << "an installer ran";

  const auto report = nlohmann::json::parse(kt::read_text(host.report(0)), nullptr, false);
  ASSERT_TRUE(report.is_object()) << kt::read_text(host.report(0)) << "\n" << end.error_stream;
  SCOPED_TRACE(report.dump(2));
  const auto texts = prompt_texts(report.value("language", ""));
  ASSERT_TRUE(texts.has_value());
  ASSERT_TRUE(report.contains("pressed")) << "no prompt with the version";
  const auto notices = report.value("notices", nlohmann::json::array());
  ASSERT_EQ(notices.size(), 3u);

  const auto& prompt = notices[0];
  EXPECT_EQ(prompt.value("text", ""), texts->available);
  EXPECT_EQ(prompt.value("action", ""), texts->install);

  // Pressing replaced the prompt with the downloading notice, which had no
  // button and stayed until the failure took its place.
  const auto& downloading = notices[1];
  EXPECT_EQ(downloading.value("text", ""), texts->downloading);
  EXPECT_TRUE(downloading["action"].is_null());
  EXPECT_GE(downloading.value("shown", 0), report.value("pressed", 0));

  const auto& failed = notices[2];
  EXPECT_EQ(failed.value("text", ""), texts->failed);
  EXPECT_TRUE(failed["action"].is_null());
  // Up for its 8 seconds, give or take the animations and the polling.
  const int lasted = failed.value("gone", 0) - failed.value("shown", 0);
  EXPECT_GE(lasted, 7500);
  EXPECT_LE(lasted, 12000);

  // The host's own text reached the page, and the program went on.
  const auto errors = report.value("errors", nlohmann::json::array());
  EXPECT_NE(std::find(errors.begin(), errors.end(), "The signature verification failed"), errors.end());
  EXPECT_EQ(report.value("afterwards", ""), "answering");
}

TEST_F(Update, ARunOffersTheUpdateOnceThoughItsPageIsLoadedAgain) {
  struct Case {
    const char* name;
    std::string manifest;
    bool press;  // and the install fails: the manifest's signature is wrong
  };
  const Case cases[] = {
      {"a prompt left unanswered", "/downloads/latest.json", false},
      {"an install that failed", "/tampered/latest.json", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fetched_before = shared_->server->requests_for(c.manifest);
    kt::TempDir dir;
    HostRun host(dir.path());
    const nlohmann::json pages = nlohmann::json::array({offered_script("1.3.0", c.press), reloaded_script("1.3.0")});
    const HostEnd end = host.run(settings(shared_->server->url(c.manifest), nlohmann::json::array({pages})), {});
    ASSERT_TRUE(end.exit_code.has_value()) << "the host did not end\n" << end.error_stream;
    EXPECT_EQ(*end.exit_code, 0) << end.error_stream;

    const auto reports = nlohmann::json::parse(kt::read_text(host.report(0)), nullptr, false);
    ASSERT_TRUE(reports.is_array() && reports.size() == 2) << kt::read_text(host.report(0));
    const auto first = nlohmann::json::parse(reports[0].get<std::string>(), nullptr, false);
    const auto again = nlohmann::json::parse(reports[1].get<std::string>(), nullptr, false);
    ASSERT_TRUE(first.is_object() && again.is_object()) << reports.dump(2);
    SCOPED_TRACE(first.dump(2) + "\n" + again.dump(2));

    EXPECT_EQ(first.value("prompted", false), true);
    if (c.press) {
      const auto texts = prompt_texts(first.value("language", ""));
      ASSERT_TRUE(texts.has_value());
      const auto notices = first.value("notices", nlohmann::json::array());
      ASSERT_EQ(notices.size(), 3u);
      EXPECT_EQ(notices[2].value("text", ""), texts->failed);
    }
    // The page loaded again shows nothing, and the host answers from the
    // run's one check, without fetching the manifest again.
    EXPECT_EQ(again.value("notices", nlohmann::json::array()), nlohmann::json::array());
    EXPECT_EQ(again.value("askedAgain", nlohmann::json()), (nlohmann::json{{"answer", nullptr}}));
    EXPECT_EQ(shared_->server->requests_for(c.manifest) - fetched_before, 1);
  }
}

TEST_F(Update, AFailedCheckShowsNoPromptAndOnlyWarnsWithItsText) {
  struct Case {
    const char* name;
    std::string endpoint;
    std::string error;
  };
  const std::string port_and_path = shared_->server->url("/downloads/latest.json").substr(std::string("https").size());
  const Case cases[] = {
      {"http endpoint", "http" + port_and_path,
       "The configured updater endpoint must use a secure protocol like `https`."},
      {"status 500", shared_->server->url("/status/500"), "Could not fetch a valid release JSON from the remote"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kt::TempDir dir;
    HostRun host(dir.path());
    const HostEnd end = host.run(settings(c.endpoint, {prompt_script("1.3.0")}), {});
    ASSERT_TRUE(end.exit_code.has_value()) << "the host did not end\n" << end.error_stream;
    EXPECT_EQ(*end.exit_code, 0) << end.error_stream;

    const auto report = nlohmann::json::parse(kt::read_text(host.report(0)), nullptr, false);
    ASSERT_TRUE(report.is_object()) << kt::read_text(host.report(0)) << "\n" << end.error_stream;
    SCOPED_TRACE(report.dump(2));
    const auto warnings = report.value("warnings", nlohmann::json::array());
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "Vérification des mises à jour impossible " + c.error),
              warnings.end());
    EXPECT_TRUE(report.value("notices", nlohmann::json::array()).empty());
    EXPECT_EQ(report.value("afterwards", ""), "answering");
  }
}

TEST_F(Update, RestartEndsTheHostWithZeroAndStartsItAgainWithTheSameArguments) {
  HostRun host(case_dir_.path());
  const nlohmann::json scripts = {
      with_names("await window.@GLOBAL@.invoke('plugin:process|restart', {}); return 'the restart was answered';"),
      "return 'started again';",
  };
  const std::vector<std::string> arguments = {"--profile=clinic", "a b"};
  const HostEnd end = host.run({{"scripts", scripts}}, arguments);
  ASSERT_TRUE(end.exit_code.has_value()) << "the host did not end\n" << end.error_stream;
  EXPECT_EQ(*end.exit_code, 0) << end.error_stream;
  EXPECT_FALSE(fs::exists(host.report(0))) << kt::read_text(host.report(0));

  // The new instance is not our child: it is seen through what it writes.
  const auto second = wait_for_file(host.report(1), "started again", 30s);
  ASSERT_TRUE(second.has_value()) << "no second start\n" << kt::read_text(host.launches());
  EXPECT_EQ(*second, "started again");

  std::vector<nlohmann::json> starts;
  std::istringstream lines(kt::read_text(host.launches()));
  for (std::string line; std::getline(lines, line);) starts.push_back(nlohmann::json::parse(line, nullptr, false));
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_NE(starts[0]["pid"], starts[1]["pid"]);
  EXPECT_EQ(starts[0]["arguments"], starts[1]["arguments"]);
  std::vector<std::string> expected{KORVEL_TEST_HOST_PROGRAM};
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  EXPECT_EQ(starts[1]["arguments"], nlohmann::json(expected));

  // Let the second instance finish before its folders go.
  const pid_t pid = starts[1]["pid"].get<pid_t>();
  for (int tries = 0; tries < 200 && kill(pid, 0) == 0; ++tries) std::this_thread::sleep_for(50ms);
  if (kill(pid, 0) == 0) kill(pid, SIGKILL);
}

}  // namespace
}  // namespace korvel::gtk
