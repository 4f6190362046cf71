/*
 * Runs the command bridge. It checks a call's key, its grant for the calling window and origin,
 * its group and its handler, then runs the handler and wraps the result for the route the call
 * came by. Requests to the bridge address get a BridgeAnswer with headers and a body. Posted
 * messages get a script that calls the page's callback or error number. Both public entry points
 * catch exceptions and turn them into answers, so none escapes into the shell.
 */
#include "bridge/dispatch.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "bridge/delivery.hpp"
#include "common/origins.hpp"
#include "common/url_origin.hpp"

namespace korvel {
namespace {

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The HTTP status is 200 for failures too. The outcome is given by the kResponseStatusHeader value
// "ok" or "error", and an error's body is its message as a JSON string.
BridgeAnswer command_answer(const CommandResult& result) {
  BridgeAnswer answer{.status = 200, .headers = bridge_cors_headers(), .body = {}};
  answer.headers.emplace_back(kResponseStatusHeader, result.ok() ? "ok" : "error");
  if (!result.ok()) {
    answer.headers.emplace_back("Content-Type", "application/json");
    answer.body = bytes_of(json_text(result.error().message));
    return answer;
  }
  const CommandValue& value = result.value();
  if (const auto* json = std::get_if<nlohmann::json>(&value)) {
    answer.headers.emplace_back("Content-Type", "application/json");
    answer.body = bytes_of(json_text(*json));
  } else if (const auto* text = std::get_if<TextAnswer>(&value)) {
    answer.headers.emplace_back("Content-Type", "text/plain");
    answer.body = bytes_of(text->text);
  } else {
    answer.headers.emplace_back("Content-Type", "application/octet-stream");
    answer.body = std::get<Bytes>(value);
  }
  return answer;
}

// Says only that the keys differ: either key in a log would let whoever reads
// it call every granted command for the rest of the run.
std::string key_mismatch_message(std::string_view command) {
  return "command bridge: refused " + std::string(command) + ": the request's key is not this run's key\n";
}

constexpr std::string_view kInvalidKey = "invalid invoke key";

}  // namespace

// The stream is flushed at once so the message is written immediately rather than left in a
// buffer.
void write_to_error_stream(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fflush(stderr);
}

// scopes_ is built from permissions_ after the move, so permissions_ must be declared before
// scopes_ in the class for scopes_ to see the moved-in value.
Bridge::Bridge(BridgeSettings settings, std::vector<std::string> registered_groups, CommandTable commands,
               ErrorSink errors)
    : key_(std::move(settings.key)),
      permissions_(std::move(settings.permissions)),
      scopes_(permissions_),
      groups_(std::move(registered_groups)),
      local_origins_(std::move(settings.local_origins)),
      commands_(std::move(commands)),
      errors_(std::move(errors)) {
  // "path" is always treated as registered, so its commands pass the group check in run even when
  // the shell did not list that group.
  groups_.emplace_back("path");
}

// An empty key, or a key of another length, fails at once. For equal lengths every byte pair is
// compared, and the differences are ORed together so the loop never stops early.
bool Bridge::key_matches(std::string_view received) const {
  // The time taken must not tell how much of a guess was right.
  if (key_.empty() || received.size() != key_.size()) return false;
  unsigned char differ = 0;
  for (std::size_t i = 0; i < key_.size(); ++i)
    differ |= static_cast<unsigned char>(key_[i] ^ received[i]);
  return differ == 0;
}

bool Bridge::is_local(std::string_view origin) const { return is_local_address(origin, local_origins_); }

CommandResult Bridge::run(const BridgeCaller& caller, const std::string& command, bool local,
                          const Argument& argument, const HeaderList& headers) {
  // The checks run in a fixed order: grant, registered group, handler, then argument. So a
  // malformed argument to a command the caller may not use is reported as not allowed, not as
  // invalid.
  const Grant* grant =
      is_command_allowed(permissions_, command, caller.window_label, caller.webview_label, local);
  if (!grant) return CommandError{command_not_allowed_message(command)};
  const CommandName name = split_command_name(command);
  if (std::find(groups_.begin(), groups_.end(), name.group) == groups_.end())
    return CommandError{"plugin " + std::string(name.group) + " not found"};
  const CommandHandler* handler = commands_.find(name.group, name.command);
  if (!handler) return CommandError{"Command " + command + " not found"};
  if (argument.malformed)
    return CommandError{"invalid args for command " + command + ": the argument is not valid JSON"};

  // The grant's own scope applies only when the grant names one; the group scope is looked up by
  // the group's name.
  const CommandCall call{
      .name = command,
      .argument = argument.value,
      .headers = headers,
      .scope = grant->scope ? scopes_.scope(*grant->scope) : nullptr,
      .group_scope = scopes_.group_scope(name.group),
      .scopes = scopes_,
  };
  try {
    return (*handler)(call);
  } catch (const std::exception& fault) {
    // Nothing may leave through the shell's C callbacks.
    return CommandError{"command " + command + " failed: " + fault.what()};
  }
}

BridgeAnswer Bridge::answer(const BridgeCaller& caller, const BridgeRequest& request) {
  try {
    return answer_request(caller, request);
  } catch (const std::exception&) {
    // This 500 answer carries no kResponseStatusHeader.
    BridgeAnswer failed{.status = 500, .headers = bridge_cors_headers(), .body = bytes_of("internal error")};
    failed.headers.emplace_back("Content-Type", "text/plain");
    return failed;
  }
}

std::string Bridge::answer_message(const BridgeCaller& caller, std::string_view page_url, std::string_view message) {
  try {
    return answer_posted(caller, page_url, message);
  } catch (const std::exception&) {
    // A failure while handling a posted message yields an empty script.
    return {};
  }
}

BridgeAnswer Bridge::answer_request(const BridgeCaller& caller, const BridgeRequest& request) {
  auto parsed = parse_bridge_request(request);
  // A request that cannot be parsed is answered with the parse step's own BridgeAnswer.
  if (!parsed) return parsed.error();
  const BridgeCallRequest& call = parsed.value();

  // The key is checked before the body is read, and a mismatch is logged without either key.
  if (!key_matches(call.key)) {
    errors_(key_mismatch_message(call.command));
    // The refusal is a 401 that still carries the "error" status header, like other failures.
    BridgeAnswer refused{.status = 401, .headers = bridge_cors_headers(), .body = bytes_of(kInvalidKey)};
    refused.headers.emplace_back(kResponseStatusHeader, "error");
    refused.headers.emplace_back("Content-Type", "text/plain");
    return refused;
  }

  Argument argument;
  if (call.raw_bytes) {
    argument.value = request.body;
  } else {
    // An empty body stands for a null argument. A body that is not valid JSON is kept as a
    // discarded value and flagged, and run refuses it only after its other checks.
    nlohmann::json json = request.body.empty() ? nlohmann::json(nullptr)
                                               : nlohmann::json::parse(request.body, nullptr, false);
    argument.malformed = json.is_discarded();
    argument.value = std::move(json);
  }
  // Here locality is judged from the origin that the request itself states.
  return command_answer(run(caller, call.command, is_local(call.origin), argument, request.headers));
}

std::string Bridge::answer_posted(const BridgeCaller& caller, std::string_view page_url, std::string_view message) {
  // A message that is not an object holding text cmd and key, plus callback and error numbers up
  // to 0xFFFFFFFF, gets an empty script, because there may be no callback to report to.
  const nlohmann::json posted = nlohmann::json::parse(message, nullptr, false);
  if (!posted.is_object()) return {};
  const auto number = [&](const char* member) -> std::optional<std::uint32_t> {
    const auto found = posted.find(member);
    if (found == posted.end() || !found->is_number_unsigned() || found->get<std::uint64_t>() > 0xFFFFFFFFu)
      return std::nullopt;
    return static_cast<std::uint32_t>(found->get<std::uint64_t>());
  };
  const std::string* command = text_member(posted, "cmd");
  const std::string* key = text_member(posted, "key");
  const auto callback = number("callback");
  const auto error = number("error");
  if (!command || !key || !callback || !error) return {};

  if (!key_matches(*key)) {
    errors_(key_mismatch_message(*command));
    // A wrong key is reported through the error callback with the same text that a request gets.
    return delivery_script(*error, nlohmann::json(kInvalidKey));
  }

  // The headers that a request would carry travel in the options.
  HeaderList headers;
  // Only text values under options.headers become headers; values of any other kind are skipped.
  if (const auto options = posted.find("options"); options != posted.end() && options->is_object()) {
    if (const auto given = options->find("headers"); given != options->end() && given->is_object())
      for (const auto& [name, value] : given->items())
        if (value.is_string()) headers.emplace_back(name, value.get<std::string>());
  }
  // Raw bytes come as a list of byte values; anything else is left to the
  // command to refuse.
  Argument argument;
  const auto payload = posted.find("payload");
  // A missing payload is a null argument.
  argument.value = payload == posted.end() ? nlohmann::json(nullptr) : *payload;
  const std::string* type = find_header(headers, "Content-Type");
  // The list becomes raw bytes only when the Content-Type header starts with
  // application/octet-stream and every item is from 0 to 255: [1, 2] turns into two bytes, while
  // [1, 300] stays JSON.
  if (type && type->starts_with("application/octet-stream") && payload != posted.end() && payload->is_array()) {
    Bytes bytes;
    bool all_bytes = true;
    for (const auto& item : *payload) {
      all_bytes = item.is_number_unsigned() && item.get<std::uint64_t>() <= 255;
      if (!all_bytes) break;
      bytes.push_back(static_cast<std::uint8_t>(item.get<std::uint64_t>()));
    }
    if (all_bytes) argument.value = std::move(bytes);
  }

  // Here locality comes from the origin of the page URL that the shell reports, not from anything
  // in the message.
  const CommandResult result = run(caller, *command, is_local(url_origin(page_url)), argument, headers);
  // A success is delivered to the callback number, and a failure's message to the error number.
  return result.ok() ? delivery_script(*callback, result.value())
                     : delivery_script(*error, nlohmann::json(result.error().message));
}

}  // namespace korvel
