#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.hpp"
#include "updater/error.hpp"
#include "updater/installer.hpp"
#include "updater/installer_command.hpp"
#include "updater/target.hpp"
#include "updater/transfer.hpp"

namespace korvel {

// What the check and the download may take, fixed when the program is built.
// A manifest is a few hundred bytes; a package is an installer of a few tens
// of MiB. The stall limit is what the user waits, at most, on a server that
// stopped sending.
struct UpdaterLimits {
  std::chrono::milliseconds connect_timeout{30'000};
  std::chrono::seconds stall_timeout{30};
  std::uint64_t max_manifest_bytes = 64 * 1024;
  std::uint64_t max_package_bytes = 512ull * 1024 * 1024;
};

// The updater group's settings from the application configuration.
struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;  // minisign public key file, Base64-encoded
  InstallMode install_mode = InstallMode::passive;
  UpdaterLimits limits = {};
};

// Reads {"endpoints": [...], "pubkey": "...", "windows": {"installMode": "..."}};
// missing or mistyped members stay empty (checks then fail with their texts).
UpdaterSettings updater_settings_from_json(const nlohmann::json& settings);

// What the updater needs to know about the running host.
struct UpdaterHost {
  std::string current_version;
  UpdateTarget target;
  std::vector<std::string> host_args;      // the command line without the program name
  std::optional<std::string> system_root;  // Windows folder, where msiexec.exe lives
  std::filesystem::path temp_root;         // where an update's folder is made
};

// This build's target, the system's temporary folder and, on Windows,
// SYSTEMROOT.
UpdaterHost this_updater_host(std::string current_version, std::vector<std::string> host_args);

// An offered update, kept from the check until the process ends or the
// client closes it.
struct UpdateRecord {
  std::string current_version;
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> date;
  std::string download_url;
  std::string signature;
  nlohmann::json raw_json;
  std::optional<std::chrono::milliseconds> timeout;  // request settings: none configured
  bool relaunch = true;
};

// The check's answer for an existing update.
struct UpdateInfo {
  std::uint32_t rid;
  std::string current_version;
  std::string version;
  std::optional<std::string> date;
  std::optional<std::string> body;
  nlohmann::json raw_json;
};

// null, or {rid, currentVersion, version, date, body, rawJson}.
nlohmann::json check_answer_json(const std::optional<UpdateInfo>& info);

struct DownloadEvent {
  enum class Kind { started, progress, finished };
  Kind kind;
  std::optional<std::uint64_t> content_length = std::nullopt;  // started: the announced length
  std::size_t chunk_length = 0;                                // progress: bytes in this piece
};

// {"event": "Started", "data": {"contentLength": n|null}},
// {"event": "Progress", "data": {"chunkLength": n}} or {"event": "Finished"}.
nlohmann::json download_event_json(const DownloadEvent& event);

// Receives the download's events in order, on the downloading thread.
using DownloadEventSink = std::function<void(const DownloadEvent&)>;

struct DownloadOptions {
  std::optional<bool> restart_after_install = std::nullopt;  // overrides the record's relaunch setting
  std::optional<std::chrono::milliseconds> timeout = std::nullopt;
};

// The updater command group's state and work. Safe to use from several
// worker threads at once.
class Updater {
 public:
  // `transfer` is for tests that reach a local server; the host passes none.
  Updater(UpdaterSettings settings, UpdaterHost host, TransferOptions transfer = {});

  // The run's check for a newer version: null when there is none. The
  // program offers an update once per start, so only the first ask fetches
  // the manifest; every later ask of the run (the page loaded again, as
  // signing in does) is answered from that one: null once an update has been
  // offered, whatever became of it, and the same failure after a failed
  // check. An ask made while the first is under way waits for its outcome.
  Result<std::optional<UpdateInfo>, UpdaterError> check();

  // Downloads the update `rid`, verifies it against the configured key and
  // hands its installer to `launcher`, then ends the host through it. Returns
  // only on failure (or when a test double's exit_host returns).
  Result<Unit, UpdaterError> download_and_install(std::uint32_t rid, const DownloadEventSink& on_event,
                                                  InstallerLauncher& launcher, const DownloadOptions& options = {});

  // Forgets an update record; false when there is none under that number.
  bool close(std::uint32_t rid);

  std::shared_ptr<const UpdateRecord> record(std::uint32_t rid) const;

 private:
  // Fetches the manifest and keeps the record of a newer version.
  Result<std::optional<UpdateInfo>, UpdaterError> fetch_update();

  UpdaterSettings settings_;
  UpdaterHost host_;
  TransferOptions transfer_;
  // Held through the run's one check, so that an ask made meanwhile waits
  // for its outcome instead of fetching too.
  std::mutex check_mutex_;
  bool checked_ = false;
  std::optional<UpdaterError> check_failure_;
  mutable std::mutex mutex_;
  std::map<std::uint32_t, std::shared_ptr<const UpdateRecord>> records_;
  std::uint32_t next_rid_ = 1;
};

}  // namespace korvel
