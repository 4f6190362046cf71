/*
 * Registers the two updater commands on a command table. Checking for an update asks the `Updater`
 * and hands back its answer as JSON. Download-and-install first validates the call's argument
 * object, taking a channel from `onEvent`, a 32-bit update number in `rid`, and optional
 * `restartAfterInstall` and `timeout`. It then streams each download event to the page as an
 * indexed channel message through `to_page`. The channel is closed with the next index once the
 * updater returns.
 */
#include "updater_commands.hpp"

#include <chrono>
#include <cstdint>
#include <limits>
#include <utility>

#include "bridge/delivery.hpp"

namespace korvel::gtk {
namespace {

CommandResult check(Updater& updater) {
  auto found = updater.check();
  // The updater's error text is passed to the page unchanged.
  if (!found) return CommandError{found.error().message};
  return CommandValue(check_answer_json(found.value()));
}

CommandResult download_and_install(const CommandCall& call, Updater& updater, InstallerLauncher& launcher,
                                   const PageScripts& to_page) {
  const nlohmann::json* args = argument_object(call);
  if (!args) return invalid_args(call, "the argument must be an object");
  const auto on_event = args->find("onEvent");
  const std::optional<std::uint32_t> channel =
      on_event == args->end() ? std::nullopt : channel_argument(*on_event);
  if (!channel) return invalid_args(call, "`onEvent` must be a channel");
  const auto rid = args->find("rid");
  // The number must be a non-negative integer that fits 32 bits. For example, 4294967296 is
  // refused while 4294967295 passes, which makes the cast below lossless.
  if (rid == args->end() || !rid->is_number_unsigned() ||
      rid->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
    return invalid_args(call, "`rid` must be the number of an update");

  DownloadOptions options;
  // An absent or null value leaves the default from `DownloadOptions`. A present value must be a
  // real boolean.
  if (const auto restart = args->find("restartAfterInstall"); restart != args->end() && !restart->is_null()) {
    if (!restart->is_boolean()) return invalid_args(call, "`restartAfterInstall` must be a boolean");
    options.restart_after_install = restart->get<bool>();
  }
  if (const auto timeout = args->find("timeout"); timeout != args->end() && !timeout->is_null()) {
    // Negative, fractional and text values are refused. The number is read as milliseconds, so
    // 30000 becomes a 30-second timeout.
    if (!timeout->is_number_unsigned()) return invalid_args(call, "`timeout` must be a number of milliseconds");
    options.timeout = std::chrono::milliseconds(timeout->get<std::uint64_t>());
  }

  // Counts the channel messages sent so far. After three events (indices 0, 1 and 2) the end
  // script carries index 3.
  std::uint64_t index = 0;
  const DownloadEventSink on_download = [&](const DownloadEvent& event) {
    to_page(channel_message_script(*channel, index++, download_event_json(event)));
  };
  // Success ends the process inside; what returns is a failure, after which
  // the page's channel is ended so that it lets go of its callback.
  auto installed = updater.download_and_install(static_cast<std::uint32_t>(rid->get<std::uint64_t>()), on_download,
                                                launcher, options);
  // Sent whether the install failed or not, after the last event, and it uses the index that
  // follows the last message.
  to_page(channel_end_script(*channel, index));
  if (!installed) return CommandError{installed.error().message};
  return CommandValue(nlohmann::json(nullptr));
}

}  // namespace

void add_updater_commands(CommandTable& table, Updater& updater, InstallerLauncher& launcher, PageScripts to_page) {
  // `updater` and `launcher` are captured by reference, so they must outlive the table and every
  // call it runs.
  table.add(bridge_commands::check_update, [&updater](const CommandCall&) { return check(updater); });
  table.add(bridge_commands::download_and_install,
            [&updater, &launcher, to_page = std::move(to_page)](const CommandCall& call) {
              return download_and_install(call, updater, launcher, to_page);
            });
}

}  // namespace korvel::gtk
