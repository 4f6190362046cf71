/*
 * Runs the Updater against a local HTTPS server to cover the whole update flow. check fetches a
 * manifest from the configured endpoints and keeps a record of any offered update under its rid.
 * download_and_install streams the package to a file and checks its minisign signature and the
 * version in its trusted comment. It then gives the written installer to a launcher. The fixture
 * serves files from site_, signs with keys_, and gives each Updater its own temp root, which
 * failures must leave empty. Limits, concurrent checks and the settings readers come last.
 */
#include <sys/resource.h>

#include <chrono>
#include <optional>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "startup/app_context.hpp"
#include "updater/updater.hpp"
#include "updater_test_support.hpp"

namespace korvel {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using testing::RecordingLauncher;

// A local HTTPS update server whose certificate a test authority signed, and
// packages signed by the real minisign tool.
class UpdaterOverHttps : public ::testing::Test {
 protected:
  // The package is 300 KiB of varied bytes, so it arrives in several progress chunks and changing
  // one byte breaks its signature. Its first bytes are MZ, so it is recognised as a setup program.
  UpdaterOverHttps() {
    package_.resize(300 * 1024);
    for (std::size_t i = 0; i < package_.size(); ++i) package_[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    package_[0] = 'M';
    package_[1] = 'Z';
    testing::write_file(site_ / "setup.exe", package_);
  }

  // Serves a manifest offering `version` of the package signed with `comment`.
  void offer(const std::string& version, const std::string& comment = "timestamp:1\tversion:1.3.0",
             const std::string& name = "latest.json", const std::string& package_path = "/setup.exe") {
    // Only linux-x86_64 has a real signature and points at the served package. The windows entry
    // raises the platform count to two. The signature covers setup.exe as it is when offer runs,
    // so changing the file afterwards makes the signature fail.
    const nlohmann::json manifest = {
        {"version", version},
        {"notes", "Corrections"},
        {"pub_date", "2024-05-01T12:30:00Z"},
        {"platforms",
         {{"linux-x86_64", {{"url", server_.url(package_path)}, {"signature", keys_.sign(site_ / "setup.exe", comment)}}},
          {"windows-x86_64", {{"url", server_.url("/other.exe")}, {"signature", "x"}}}}},
    };
    // Nested names such as linux/x86_64/1.2.7.json need their folders made first.
    fs::create_directories((site_ / name).parent_path());
    testing::write_file(site_ / name, manifest.dump());
  }

  Updater updater(std::vector<std::string> endpoints, bool trust_test_authority = true,
                  std::vector<std::string> host_args = {}, UpdaterLimits limits = {}) {
    // The host is 1.2.7 on linux x86_64 with kind unknown, so the manifest's linux-x86_64 entry is
    // the one chosen. No system root is given.
    UpdaterHost host{"1.2.7", {"linux", "x86_64", "unknown"}, std::move(host_args), std::nullopt, temp_.path()};
    TransferOptions transfer;
    // Without the authority's CA file the server certificate is not trusted, which the
    // untrusted-certificate case relies on.
    if (trust_test_authority) transfer.ca_file = authority_.ca_file();
    return Updater({.endpoints = std::move(endpoints), .pubkey = keys_.pubkey_setting(), .limits = limits},
                   std::move(host), transfer);
  }

  testing::TempDir dir_;
  testing::TempDir site_;
  testing::TempDir temp_;
  // authority_ and keys_ write into dir_, and server_ needs authority_, so these members must stay
  // declared after the ones they use.
  testing::TestAuthority authority_{dir_.path()};
  testing::LocalHttpsServer server_{authority_.server_cert("127.0.0.1", "IP:127.0.0.1"), site_.path()};
  testing::MinisignKeys keys_{dir_.path()};
  std::vector<std::uint8_t> package_;
};

// The answer is an error, nothing newer, or an update whose rid names its kept record.
// check_answer_json shows the answer's shape: rid, currentVersion, version, date, body, and the
// whole manifest as rawJson.
TEST_F(UpdaterOverHttps, AnswersANewerVersionAndKeepsItsRecord) {
  offer("1.3.0");
  Updater u = updater({server_.url("/latest.json")});
  const auto checked = u.check();
  ASSERT_TRUE(checked.ok()) << checked.error().message;
  ASSERT_TRUE(checked.value().has_value());
  const UpdateInfo& info = *checked.value();

  const nlohmann::json answer = check_answer_json(info);
  EXPECT_EQ(answer.at("rid"), info.rid);
  EXPECT_EQ(answer.at("currentVersion"), "1.2.7");
  EXPECT_EQ(answer.at("version"), "1.3.0");
  EXPECT_EQ(answer.at("date"), "2024-05-01T12:30:00Z");
  EXPECT_EQ(answer.at("body"), "Corrections");
  EXPECT_EQ(answer.at("rawJson").at("platforms").size(), 2u);
  EXPECT_EQ(server_.request_log(), "/latest.json application/json\n");

  const auto record = u.record(info.rid);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->download_url, server_.url("/setup.exe"));
  // relaunch is on by default.
  EXPECT_TRUE(record->relaunch);

  // Closing forgets the record.
  EXPECT_TRUE(u.close(info.rid));
  // close answers whether it removed a record, so a second close is false.
  EXPECT_FALSE(u.close(info.rid));
  EXPECT_EQ(u.record(info.rid), nullptr);
}

// Only an Updater's first check reaches the server; later checks reuse its outcome. A failure is
// repeated with the same message. An offered update is not offered again, so later checks answer
// nothing newer, yet the first record stays.
TEST_F(UpdaterOverHttps, AnswersLaterChecksOfTheRunFromTheFirstWithoutFetchingAgain) {
  offer("1.3.0");
  offer("1.2.7", "version:1.2.7", "current.json");
  const struct {
    const char* name;
    std::string path;
    bool offered;                        // the first check offers an update
    std::optional<std::string> failure;  // the first check's failure, and every later one's
  } cases[] = {
      {"an update offered", "/latest.json", true, std::nullopt},
      {"nothing newer", "/current.json", false, std::nullopt},
      {"a failed check", "/status/500", false, "Could not fetch a valid release JSON from the remote"},
  };
  for (const auto& c : cases) {
    Updater u = updater({server_.url(c.path)});
    const auto first = u.check();
    ASSERT_EQ(first.ok(), !c.failure) << c.name;
    if (first.ok()) {
      EXPECT_EQ(first.value().has_value(), c.offered) << c.name;
    }
    for (int ask = 0; ask < 2; ++ask) {
      const auto later = u.check();
      if (c.failure) {
        ASSERT_FALSE(later.ok()) << c.name;
        EXPECT_EQ(later.error().message, *c.failure) << c.name;
      } else {
        ASSERT_TRUE(later.ok()) << c.name << ": " << later.error().message;
        EXPECT_FALSE(later.value().has_value()) << c.name;
      }
    }
    // One request per path across three checks shows that the first outcome was reused.
    EXPECT_EQ(server_.requests_for(c.path), 1) << c.name;
    // An offered update stays installable.
    if (c.offered) {
      EXPECT_NE(u.record(first.value()->rid), nullptr) << c.name;
    }
  }
}

TEST_F(UpdaterOverHttps, AnswersNullWhenThereIsNothingNewer) {
  for (const char* version : {"1.2.7", "1.2.6", "1.2.7-rc.1"}) {
    offer(version);
    const auto checked = updater({server_.url("/latest.json")}).check();
    ASSERT_TRUE(checked.ok()) << version << ": " << checked.error().message;
    EXPECT_FALSE(checked.value().has_value()) << version;
  }
  // A 204 answer means no update rather than an error, and check_answer_json of nothing is JSON
  // null.
  const auto no_content = updater({server_.url("/status/204")}).check();
  ASSERT_TRUE(no_content.ok());
  EXPECT_FALSE(no_content.value().has_value());
  EXPECT_EQ(check_answer_json(std::nullopt), nullptr);
}

TEST_F(UpdaterOverHttps, FillsThePlaceholdersOfTheEndpoint) {
  offer("1.3.0", "version:1.3.0", "linux/x86_64/1.2.7.json");
  // Both placeholder forms fill to /linux/x86_64/1.2.7.json, where offer put the manifest.
  const auto checked = updater({server_.url("/{{target}}/%7B%7Barch%7D%7D/{{current_version}}.json")}).check();
  ASSERT_TRUE(checked.ok()) << checked.error().message;
  EXPECT_TRUE(checked.value().has_value());
}

TEST_F(UpdaterOverHttps, TriesTheNextEndpointAfterAFailure) {
  offer("1.3.0");
  // A failing endpoint is passed over for the next one in list order.
  const auto checked = updater({server_.url("/status/500"), server_.url("/latest.json")}).check();
  ASSERT_TRUE(checked.ok()) << checked.error().message;
  EXPECT_TRUE(checked.value().has_value());
}

// Messages are compared exactly, except for transfer faults, whose text comes from the TLS layer
// and is matched on a part. https is required of every endpoint, even one listed after a working
// endpoint. When a transport error is followed by a 500, the result is no_release rather than the
// transport error. Cut-off JSON gives invalid_manifest, while a 500 or a missing file gives
// no_release.
TEST_F(UpdaterOverHttps, FailsChecksWithTheTextOfTheFault) {
  testing::TempDir other_dir;
  testing::LocalHttpsServer misnamed{authority_.server_cert("elsewhere", "DNS:elsewhere.test"), site_.path()};
  testing::write_file(site_ / "broken.json", "{\"version\": ");
  offer("1.3.0");
  const std::string no_release = "Could not fetch a valid release JSON from the remote";
  const struct {
    const char* name;
    std::vector<std::string> endpoints;
    bool trust_test_authority;
    UpdaterErrorKind kind;
    std::string message;  // exact, or a part for transfer faults
  } cases[] = {
      {"no endpoint", {}, true, UpdaterErrorKind::no_endpoints, "Updater does not have any endpoints set."},
      {"plain http", {"http://127.0.0.1:1/latest.json"}, true, UpdaterErrorKind::insecure_endpoint,
       "The configured updater endpoint must use a secure protocol like `https`."},
      {"http after https", {server_.url("/latest.json"), "http://127.0.0.1:1/x"}, true,
       UpdaterErrorKind::insecure_endpoint,
       "The configured updater endpoint must use a secure protocol like `https`."},
      {"status 500", {server_.url("/status/500")}, true, UpdaterErrorKind::no_release, no_release},
      {"missing manifest", {server_.url("/none.json")}, true, UpdaterErrorKind::no_release, no_release},
      {"broken manifest", {server_.url("/broken.json")}, true, UpdaterErrorKind::invalid_manifest,
       "invalid update manifest: the answer is not JSON"},
      {"transport error, then 500", {"https://127.0.0.1:1/latest.json", server_.url("/status/500")}, true,
       UpdaterErrorKind::no_release, no_release},
      {"untrusted certificate", {server_.url("/latest.json")}, false, UpdaterErrorKind::transfer, "certificate"},
      {"certificate for another name", {misnamed.url("/latest.json")}, true, UpdaterErrorKind::transfer,
       "127.0.0.1"},
  };
  for (const auto& c : cases) {
    const auto checked = updater(c.endpoints, c.trust_test_authority).check();
    ASSERT_FALSE(checked.ok()) << c.name;
    EXPECT_EQ(checked.error().kind, c.kind) << c.name << ": " << checked.error().message;
    if (c.kind == UpdaterErrorKind::transfer)
      EXPECT_THAT(checked.error().message, HasSubstr(c.message)) << c.name;
    else
      EXPECT_EQ(checked.error().message, c.message) << c.name;
  }
  // The refused plain-http endpoints were never asked.
  EXPECT_EQ(server_.request_log().find("/x"), std::string::npos);
}

// The events run Started with the package length, then progress chunks that add up to that length,
// then Finished. The launcher gets the exact package bytes, in a file under this Updater's temp
// root. It also gets the setup-program relaunch arguments with the host path quoted, and the host
// exits once.
TEST_F(UpdaterOverHttps, DownloadsVerifiesAndStartsTheInstaller) {
  offer("1.3.0");
  Updater u = updater({server_.url("/latest.json")}, true, {"C:\\My Files\\a.txt"});
  const auto checked = u.check();
  ASSERT_TRUE(checked.ok() && checked.value().has_value());

  std::vector<DownloadEvent> events;
  RecordingLauncher launcher;
  const auto installed = u.download_and_install(
      checked.value()->rid, [&](const DownloadEvent& e) { events.push_back(e); }, launcher);
  ASSERT_TRUE(installed.ok()) << installed.error().message;

  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(download_event_json(events.front()),
            (nlohmann::json{{"event", "Started"}, {"data", {{"contentLength", package_.size()}}}}));
  EXPECT_EQ(download_event_json(events.back()), (nlohmann::json{{"event", "Finished"}}));
  std::size_t received = 0;
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    ASSERT_EQ(events[i].kind, DownloadEvent::Kind::progress);
    EXPECT_EQ(download_event_json(events[i]).at("data").at("chunkLength"), events[i].chunk_length);
    received += events[i].chunk_length;
  }
  EXPECT_EQ(received, package_.size());
  EXPECT_GT(events.size(), 3u) << "a 300 KiB package arrives in several pieces";

  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.file_at_start[0], package_);
  EXPECT_TRUE(launcher.started[0].program.starts_with(temp_.path().string()));
  EXPECT_THAT(launcher.started[0].arguments, ElementsAre("/P", "/UPDATE", "/R", "/ARGS", "\"C:\\My Files\\a.txt\""));
  EXPECT_EQ(launcher.exits, 1);
  EXPECT_THAT(server_.request_log(), HasSubstr("/setup.exe application/octet-stream\n"));
}

TEST_F(UpdaterOverHttps, LeavesOutTheRelaunchWhenAskedTo) {
  offer("1.3.0");
  Updater u = updater({server_.url("/latest.json")}, true, {"-v"});
  const auto checked = u.check();
  ASSERT_TRUE(checked.ok() && checked.value().has_value());
  RecordingLauncher launcher;
  // An empty callback stands in for progress reporting. restart_after_install false drops /R,
  // /ARGS and -v, the same as relaunch off in the command builder.
  ASSERT_TRUE(u.download_and_install(checked.value()->rid, {}, launcher, {.restart_after_install = false}).ok());
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_THAT(launcher.started[0].arguments, ElementsAre("/P", "/UPDATE"));
}

// Each row restores the package and offers it again, then breaks one thing. In the first row the
// file is gone and the server answers 404. In the second, one byte is altered, so the signature
// fails. In the third, the trusted comment names 1.4.0 while the manifest says 1.3.0. Messages are
// compared on their start, so the version message may go on.
TEST_F(UpdaterOverHttps, InstallsNothingThatFailsTheDownloadOrTheVerification) {
  const struct {
    const char* name;
    std::string comment;
    std::function<void()> change_site;
    std::string error;
  } cases[] = {
      {"package gone", "version:1.3.0", [&] { fs::remove(site_ / "setup.exe"); },
       "Download request failed with status: 404"},
      {"one altered byte", "version:1.3.0",
       [&] {
         auto altered = package_;
         // Flipping one bit keeps the length the same, so only the signature check can notice the
         // change.
         altered[1000] ^= 0x20;
         testing::write_file(site_ / "setup.exe", altered);
       },
       "The signature verification failed"},
      {"signed for another version", "timestamp:1\tversion:1.4.0", [] {},
       "The update was signed for version 1.4.0 but the update endpoint announced version 1.3.0. "},
  };
  for (const auto& c : cases) {
    testing::write_file(site_ / "setup.exe", package_);
    offer("1.3.0", c.comment);
    c.change_site();
    Updater u = updater({server_.url("/latest.json")});
    const auto checked = u.check();
    ASSERT_TRUE(checked.ok() && checked.value().has_value()) << c.name;
    RecordingLauncher launcher;
    std::vector<DownloadEvent> events;
    const auto installed = u.download_and_install(
        checked.value()->rid, [&](const DownloadEvent& e) { events.push_back(e); }, launcher);
    ASSERT_FALSE(installed.ok()) << c.name;
    EXPECT_EQ(installed.error().message.substr(0, c.error.size()), c.error) << c.name;
    EXPECT_TRUE(launcher.started.empty()) << c.name;
    EXPECT_EQ(launcher.exits, 0) << c.name;
    EXPECT_TRUE(fs::is_empty(temp_.path())) << c.name << ": nothing is written";
    // A refused download announces nothing.
    if (c.error.starts_with("Download")) {
      EXPECT_TRUE(events.empty()) << c.name;
    }
  }
}

// Limits a test can wait for: a stall ends after 2 s. The package limit is
// large enough that holding a package in memory would show in the peak
// resident size.
constexpr std::uint64_t kTestPackageLimit = 48ull * 1024 * 1024;
// The stall limit is short so stalls end quickly. 64 KiB is below the 100 KiB huge.json, so that
// file is over the limit.
const UpdaterLimits kTestLimits{.connect_timeout = std::chrono::seconds(10),
                                .stall_timeout = std::chrono::seconds(2),
                                .max_manifest_bytes = 64 * 1024,
                                .max_package_bytes = kTestPackageLimit};
// A limit's error may come this much later than the limit on a loaded machine.
constexpr auto kLateness = std::chrono::seconds(10);

// AddressSanitizer keeps freed memory aside for a while (every TLS record
// the transfer went through, among others): under it the peak resident
// size tells nothing about what the updater holds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakSizeTells = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPeakSizeTells = false;
#else
constexpr bool kPeakSizeTells = true;
#endif
#else
// Compilers that have neither the GCC macro nor __has_feature are taken to build without
// AddressSanitizer.
constexpr bool kPeakSizeTells = true;
#endif

// On Linux, ru_maxrss is the peak resident size over the whole life of the process, in KiB. Only
// its growth from a starting value says anything.
long peak_resident_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The limit is 48 × 1024 × 1024 = 50331648 bytes, far below the 1073741824 announced in one row.
// An announced size fails at once, hence a bound of 0 s plus lateness. A body that keeps growing
// fails only when its bytes pass the limit, so that row has no time bound.
TEST_F(UpdaterOverHttps, EndsStalledAndOversizedDownloadsWithinTheirLimits) {
  const std::string limit = std::to_string(kTestPackageLimit);
  const struct {
    const char* name;
    std::string path;
    UpdaterErrorKind kind;
    std::string message;  // exact, or a part for transfer faults
    std::optional<std::chrono::seconds> within;  // for a time limit; a size limit ends with the bytes
  } cases[] = {
      {"stall after the headers", "/stall-headers", UpdaterErrorKind::transfer, "too slow",
       kTestLimits.stall_timeout},
      {"stall in the body", "/stall-body/100000", UpdaterErrorKind::transfer, "too slow", kTestLimits.stall_timeout},
      {"announced over the limit", "/announce/1073741824", UpdaterErrorKind::too_large,
       "The update package announces 1073741824 bytes, over the " + limit + " bytes allowed",
       std::chrono::seconds(0)},
      {"growing past the limit", "/endless", UpdaterErrorKind::too_large,
       "The update package is longer than the " + limit + " bytes allowed", std::nullopt},
  };
  const long peak_before = peak_resident_kib();
  for (const auto& c : cases) {
    // offer points linux-x86_64 at the row's server path instead of /setup.exe.
    offer("1.3.0", "version:1.3.0", "latest.json", c.path);
    Updater u = updater({server_.url("/latest.json")}, true, {}, kTestLimits);
    const auto checked = u.check();
    ASSERT_TRUE(checked.ok() && checked.value().has_value()) << c.name;
    RecordingLauncher launcher;
    const auto start = std::chrono::steady_clock::now();
    const auto installed = u.download_and_install(checked.value()->rid, {}, launcher);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(installed.ok()) << c.name;
    EXPECT_EQ(installed.error().kind, c.kind) << c.name << ": " << installed.error().message;
    if (c.kind == UpdaterErrorKind::transfer)
      EXPECT_THAT(installed.error().message, HasSubstr(c.message)) << c.name;
    else
      EXPECT_EQ(installed.error().message, c.message) << c.name;
    if (c.within) {
      EXPECT_LT(took, *c.within + kLateness) << c.name;
    }
    EXPECT_TRUE(launcher.started.empty()) << c.name;
    EXPECT_TRUE(fs::is_empty(temp_.path())) << c.name << ": the partial package is removed";
  }
  // The package went to a file, never whole into memory.
  if (kPeakSizeTells) {
    // Growth must stay under 8 × 1024 KiB = 8 MiB, while the endless download ran past the 48 MiB
    // limit, so it cannot have been held whole in memory.
    EXPECT_LT(peak_resident_kib() - peak_before, 8 * 1024);
  }
}

TEST_F(UpdaterOverHttps, RefusesAManifestOverItsLimitOrStalled) {
  // 100 × 1024 = 102400 spaces, so the announced length exceeds the 65536-byte manifest limit
  // before any body is read. Each case must end within the stall limit plus the allowed lateness.
  testing::write_file(site_ / "huge.json", std::string(100 * 1024, ' '));
  const struct {
    const char* name;
    std::string path;
    UpdaterErrorKind kind;
    std::string message;
  } cases[] = {
      {"announced over the limit", "/huge.json", UpdaterErrorKind::too_large,
       "The update manifest announces 102400 bytes, over the 65536 bytes allowed"},
      {"growing past the limit", "/endless", UpdaterErrorKind::too_large,
       "The update manifest is longer than the 65536 bytes allowed"},
      {"stalled", "/stall-headers", UpdaterErrorKind::transfer, "too slow"},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const auto checked = updater({server_.url(c.path)}, true, {}, kTestLimits).check();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kTestLimits.stall_timeout + kLateness) << c.name;
    ASSERT_FALSE(checked.ok()) << c.name;
    EXPECT_EQ(checked.error().kind, c.kind) << c.name << ": " << checked.error().message;
    EXPECT_THAT(checked.error().message, HasSubstr(c.message)) << c.name;
  }
}

// A second check made while the first is held by a stalled server sends no request of its own. It
// waits and answers the first check's failure, and the server sees one request.
TEST_F(UpdaterOverHttps, AChecksAskMadeWhileTheFirstIsUnderWayWaitsForItsOutcome) {
  Updater u = updater({server_.url("/stall-headers")}, true, {}, kTestLimits);
  std::optional<Result<std::optional<UpdateInfo>, UpdaterError>> first;
  // first is written only by the thread and read only after join, so it needs no lock.
  std::thread asking([&] { first.emplace(u.check()); });
  // The first check's request has reached the server, which holds it.
  for (int tries = 0; tries < 400 && server_.requests_for("/stall-headers") == 0; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  const auto meanwhile = u.check();
  asking.join();
  ASSERT_TRUE(first.has_value());
  ASSERT_FALSE(first->ok());
  ASSERT_FALSE(meanwhile.ok());
  EXPECT_EQ(meanwhile.error().message, first->error().message);
  EXPECT_EQ(server_.requests_for("/stall-headers"), 1);
}

TEST_F(UpdaterOverHttps, RefusesAnUpdateNumberItDoesNotKeep) {
  RecordingLauncher launcher;
  // No check ran, so rid 42 names no record.
  const auto installed = updater({server_.url("/latest.json")}).download_and_install(42, {}, launcher);
  ASSERT_FALSE(installed.ok());
  EXPECT_EQ(installed.error().kind, UpdaterErrorKind::unknown_update);
  EXPECT_TRUE(launcher.started.empty());
}

TEST(UpdaterSettings, ReadsTheConfiguredGroupSettings) {
  // Reads the app's own updater group, whose install mode comes out as passive. Values of the
  // wrong type are dropped to empty: endpoints given as a string, or pubkey as a number. A null
  // group gives empty endpoints.
  const UpdaterSettings settings = updater_settings_from_json(make_app_config().group_settings.at("updater"));
  ASSERT_EQ(settings.endpoints.size(), 1u);
  EXPECT_TRUE(settings.endpoints[0].ends_with("/downloads/latest.json"));
  EXPECT_EQ(settings.install_mode, InstallMode::passive);

  const UpdaterSettings odd = updater_settings_from_json({{"endpoints", "https://u"}, {"pubkey", 5}, {"windows", 1}});
  EXPECT_TRUE(odd.endpoints.empty());
  EXPECT_TRUE(odd.pubkey.empty());
  EXPECT_TRUE(updater_settings_from_json(nullptr).endpoints.empty());
}

TEST(UpdaterHost, DescribesThisHost) {
  const UpdaterHost host = this_updater_host("1.2.7", {"--flag"});
  EXPECT_EQ(host.target.os, "linux");
  EXPECT_EQ(host.host_args, std::vector<std::string>{"--flag"});
  EXPECT_FALSE(host.system_root.has_value());
  // On this Linux build no system root is set, but there is always a temp root.
  EXPECT_FALSE(host.temp_root.empty());
}

}  // namespace
}  // namespace korvel
