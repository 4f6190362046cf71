/*
 * Finds, downloads, verifies and installs updates for the host program. check runs fetch_update at
 * most once per Updater; it fills the endpoint placeholders, fetches the first usable manifest
 * over HTTPS, compares its version with the current one, picks a package for the target and files
 * an UpdateRecord under a new rid. download_and_install looks that record up, streams the package
 * into a fresh temporary folder, verifies its signature and hands it to the installer, while close
 * forgets a record. check_mutex_ serializes checks; mutex_ guards records_ and next_rid_.
 */
#include "updater/updater.hpp"

#include <cstdlib>
#include <fstream>

#include "updater/installer_package.hpp"
#include "updater/manifest.hpp"
#include "updater/verify.hpp"

namespace korvel {
namespace {

UpdaterError no_release() {
  return {UpdaterErrorKind::no_release, "Could not fetch a valid release JSON from the remote"};
}

// Both timeouts come from the limits; only the body cap differs between manifest and package.
TransferBounds bounds(const UpdaterLimits& limits, std::uint64_t max_body_bytes) {
  return {.connect_timeout = limits.connect_timeout, .stall_timeout = limits.stall_timeout,
          .max_body_bytes = max_body_bytes};
}

// What the client is told when a transfer fails: libcurl's description, or
// which answer was too long.
UpdaterError transfer_failed(std::string_view what, const TransferError& error) {
  // A too_large message is a predicate, so the subject is put in front: "The update package is
  // longer than the 100 bytes allowed".
  if (error.kind == TransferErrorKind::too_large)
    return {UpdaterErrorKind::too_large, std::string(what) + " " + error.message};
  return {UpdaterErrorKind::transfer, error.message};
}

// Streams the package into `file`, so that the host never holds it whole.
Result<Unit, UpdaterError> download_package(const UpdateRecord& record, const std::filesystem::path& file,
                                            std::optional<std::chrono::milliseconds> timeout,
                                            const UpdaterLimits& limits, const TransferOptions& transfer,
                                            const DownloadEventSink& on_event) {
  auto emit = [&](const DownloadEvent& event) {
    if (on_event) on_event(event);
  };
  // An existing file at this path is emptied first.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return UpdaterError{UpdaterErrorKind::io, "i/o error"};
  // Stays 0 unless the start callback refuses a non-2xx status; https_get then reports success
  // with that status, so this value is how the refusal is recognised afterwards.
  long refused_status = 0;
  auto response = https_get(
      {.url = record.download_url,
       .accept = "application/octet-stream",
       .bounds = bounds(limits, limits.max_package_bytes),
       .timeout = timeout},
      transfer,
      [&](long status, std::optional<std::uint64_t> length) {
        if (status < 200 || status > 299) {
          refused_status = status;
          return false;
        }
        emit({.kind = DownloadEvent::Kind::started, .content_length = length});
        return true;
      },
      [&](std::span<const std::uint8_t> piece) {
        out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
        // A failed write returns false, which https_get reports as not_kept and which becomes an
        // i/o error below.
        if (!out) return false;
        emit({.kind = DownloadEvent::Kind::progress, .chunk_length = piece.size()});
        return true;
      });
  // Closing flushes the stream, so a failed final write shows in the check of `out` after the
  // status checks.
  out.close();
  if (!response) {
    if (response.error().kind == TransferErrorKind::not_kept) return UpdaterError{UpdaterErrorKind::io, "i/o error"};
    return transfer_failed("The update package", response.error());
  }
  // Checked only after transfer errors, since a declined answer returns no error from https_get.
  if (refused_status != 0)
    return UpdaterError{UpdaterErrorKind::download_status,
                        "Download request failed with status: " + std::to_string(refused_status)};
  if (!out) return UpdaterError{UpdaterErrorKind::io, "i/o error"};
  emit({.kind = DownloadEvent::Kind::finished});
  return Unit{};
}

}  // namespace

// Missing or mistyped keys keep the defaults; endpoints that are not strings are skipped.
UpdaterSettings updater_settings_from_json(const nlohmann::json& settings) {
  UpdaterSettings out;
  if (!settings.is_object()) return out;
  if (auto it = settings.find("endpoints"); it != settings.end() && it->is_array())
    for (const auto& endpoint : *it)
      if (endpoint.is_string()) out.endpoints.push_back(endpoint.get<std::string>());
  if (auto it = settings.find("pubkey"); it != settings.end() && it->is_string()) out.pubkey = it->get<std::string>();
  if (auto windows = settings.find("windows"); windows != settings.end() && windows->is_object())
    if (auto mode = windows->find("installMode"); mode != windows->end() && mode->is_string())
      out.install_mode = install_mode_from_setting(mode->get<std::string>());
  return out;
}

UpdaterHost this_updater_host(std::string current_version, std::vector<std::string> host_args) {
  // If no temporary directory is found, temp_root is left as an empty path.
  UpdaterHost host{std::move(current_version), this_platform_target(), std::move(host_args), std::nullopt, {}};
#ifdef _WIN32
  if (const char* root = std::getenv("SYSTEMROOT")) host.system_root = root;
#endif
  std::error_code ec;
  host.temp_root = std::filesystem::temp_directory_path(ec);
  return host;
}

// null when no update is offered; an absent date or body becomes null.
nlohmann::json check_answer_json(const std::optional<UpdateInfo>& info) {
  if (!info) return nullptr;
  auto optional_text = [](const std::optional<std::string>& text) -> nlohmann::json {
    if (text) return *text;
    return nullptr;
  };
  return {
      {"rid", info->rid},
      {"currentVersion", info->current_version},
      {"version", info->version},
      {"date", optional_text(info->date)},
      {"body", optional_text(info->body)},
      {"rawJson", info->raw_json},
  };
}

nlohmann::json download_event_json(const DownloadEvent& event) {
  switch (event.kind) {
    case DownloadEvent::Kind::started: {
      nlohmann::json length = nullptr;
      if (event.content_length) length = *event.content_length;
      return {{"event", "Started"}, {"data", {{"contentLength", length}}}};
    }
    case DownloadEvent::Kind::progress:
      return {{"event", "Progress"}, {"data", {{"chunkLength", event.chunk_length}}}};
    case DownloadEvent::Kind::finished:
      break;
  }
  // The finished kind breaks out of the switch to this answer.
  return {{"event", "Finished"}};
}

Updater::Updater(UpdaterSettings settings, UpdaterHost host, TransferOptions transfer)
    : settings_(std::move(settings)), host_(std::move(host)), transfer_(std::move(transfer)) {}

Result<std::optional<UpdateInfo>, UpdaterError> Updater::check() {
  std::lock_guard lock(check_mutex_);
  // Only the first call goes to the network; later calls repeat its failure, or answer "no update"
  // even when the first call found one, whose record stays under its rid.
  if (checked_) {
    if (check_failure_) return *check_failure_;
    return std::optional<UpdateInfo>{};
  }
  // Set before fetching, so a failed fetch still counts as the one check.
  checked_ = true;
  auto found = fetch_update();
  if (!found) check_failure_ = found.error();
  return found;
}

Result<std::optional<UpdateInfo>, UpdaterError> Updater::fetch_update() {
  if (settings_.endpoints.empty())
    return UpdaterError{UpdaterErrorKind::no_endpoints, "Updater does not have any endpoints set."};

  std::vector<std::string> addresses;
  // Every endpoint must use https before any request is made, so one plain endpoint anywhere in
  // the list fails the whole check.
  for (const std::string& endpoint : settings_.endpoints) {
    addresses.push_back(fill_endpoint_placeholders(endpoint, host_.current_version, host_.target));
    if (!uses_https(addresses.back()))
      return UpdaterError{UpdaterErrorKind::insecure_endpoint,
                          "The configured updater endpoint must use a secure protocol like `https`."};
  }

  std::optional<UpdateManifest> manifest;
  std::optional<UpdaterError> last_error;
  // Endpoints are tried in order; a transfer failure, a non-2xx status or an invalid manifest
  // moves on to the next, and the last such error is reported if none succeeds.
  for (const std::string& address : addresses) {
    std::string body;
    auto response = https_get(
        {.url = address,
         .accept = "application/json",
         .bounds = bounds(settings_.limits, settings_.limits.max_manifest_bytes)},
        transfer_, {}, [&](std::span<const std::uint8_t> piece) {
          // The collected body is bounded by max_manifest_bytes through the transfer bounds.
          body.append(reinterpret_cast<const char*>(piece.data()), piece.size());
          return true;
        });
    if (!response) {
      last_error = transfer_failed("The update manifest", response.error());
      continue;
    }
    const long status = response.value();
    // 204 means no update and ends the search at once, without asking later endpoints.
    if (status == 204) return std::optional<UpdateInfo>{};
    if (status < 200 || status > 299) {
      last_error = no_release();
      continue;
    }
    auto parsed = parse_update_manifest(body);
    if (!parsed) {
      last_error = UpdaterError{UpdaterErrorKind::invalid_manifest, "invalid update manifest: " + parsed.error()};
      continue;
    }
    manifest = std::move(parsed.value());
    break;
  }
  if (!manifest) return last_error ? *last_error : no_release();

  const auto current = parse_semver(host_.current_version);
  // The current version is a build constant; should it ever fail to parse,
  // offering nothing is the safe answer.
  if (!current || compare_precedence(manifest->version, *current) <= 0) return std::optional<UpdateInfo>{};

  auto package = choose_package(*manifest, host_.target);
  // A manifest with no usable package for this target fails the check; later endpoints are not
  // tried.
  if (!package) return package.error();

  auto record = std::make_shared<UpdateRecord>();
  record->current_version = host_.current_version;
  record->version = manifest->version_text;
  record->notes = manifest->notes;
  record->date = manifest->pub_date;
  record->download_url = std::move(package.value().url);
  record->signature = std::move(package.value().signature);
  record->raw_json = manifest->raw;
  record->relaunch = true;

  // The rid 0 is a placeholder replaced under the lock below.
  UpdateInfo info{0, record->current_version, record->version, record->date, record->notes, record->raw_json};
  {
    std::lock_guard lock(mutex_);
    info.rid = next_rid_++;
    records_.emplace(info.rid, std::move(record));
  }
  return std::optional<UpdateInfo>(std::move(info));
}

Result<Unit, UpdaterError> Updater::download_and_install(std::uint32_t rid, const DownloadEventSink& on_event,
                                                         InstallerLauncher& launcher, const DownloadOptions& options) {
  const auto update = record(rid);
  if (!update)
    return UpdaterError{UpdaterErrorKind::unknown_update, "no update is kept under the number " + std::to_string(rid)};

  // The package is written into a folder of the update's own, where its
  // installer is made too; a failure removes the folder with what it holds.
  const auto folder = make_update_folder(host_.temp_root);
  if (!folder) return UpdaterError{UpdaterErrorKind::io, "i/o error"};
  // The package file lives inside the update's folder, so removing the folder removes it too.
  const std::filesystem::path package = *folder / "package";
  const auto fail = [&](UpdaterError error) -> Result<Unit, UpdaterError> {
    std::error_code ignored;
    // A failed removal is ignored so that the original error is the one returned.
    std::filesystem::remove_all(*folder, ignored);
    return error;
  };
  // A timeout given with this call wins over the one kept in the record.
  if (auto downloaded = download_package(*update, package, options.timeout ? options.timeout : update->timeout,
                                         settings_.limits, transfer_, on_event);
      !downloaded)
    return fail(downloaded.error());
  // The signature is checked before the installer ever sees the package; a bad one removes the
  // folder.
  if (auto verified = verify_update_package(package, update->signature, settings_.pubkey, update->version); !verified)
    return fail(verified.error());

  InstallRequest request{
      .version = update->version,
      .command = {.mode = settings_.install_mode,
                  .installer_args = {},
                  .relaunch = options.restart_after_install.value_or(update->relaunch),
                  .host_args = host_.host_args},
      .system_root = host_.system_root,
  };
  return install_package(package, request, launcher);
}

bool Updater::close(std::uint32_t rid) {
  std::lock_guard lock(mutex_);
  // True only when a record existed under that rid.
  return records_.erase(rid) > 0;
}

std::shared_ptr<const UpdateRecord> Updater::record(std::uint32_t rid) const {
  std::lock_guard lock(mutex_);
  auto it = records_.find(rid);
  // A shared copy is returned, so a download in progress keeps its record even if close erases it
  // meanwhile.
  return it == records_.end() ? nullptr : it->second;
}

}  // namespace korvel
