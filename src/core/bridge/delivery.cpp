/*
 * Builds the script texts that the shell runs in the page to hand over call results and channel
 * messages. Each script calls the bridge global's deliver function with a callback number and a
 * JavaScript value. JSON values are embedded as ASCII-only JSON, and bytes as an ArrayBuffer
 * literal.
 */
#include "bridge/delivery.hpp"

#include <limits>
#include <string_view>

#include "bridge/protocol.hpp"

namespace korvel {
namespace {

std::string deliver_call(std::uint32_t id, const std::string& value_script) {
  // For id 5 and the value script "null", this gives a call of deliver(5, null); on the bridge
  // global.
  return "window." + std::string(kBridgeGlobal) + ".deliver(" + std::to_string(id) + ", " + value_script + ");";
}

}  // namespace

std::string json_text(const nlohmann::json& value) {
  // An indent of -1 gives compact output. ensure_ascii escapes every non-ASCII character, and
  // error_handler_t::replace puts U+FFFD in place of invalid UTF-8 instead of throwing.
  return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

std::string delivery_script(std::uint32_t id, const CommandValue& value) {
  if (const auto* json = std::get_if<nlohmann::json>(&value)) return deliver_call(id, json_text(*json));
  if (const auto* text = std::get_if<TextAnswer>(&value)) return deliver_call(id, json_text(text->text));
  const Bytes& bytes = std::get<Bytes>(value);
  // Bytes {1, 255} become "new Uint8Array([1,255]).buffer", and no bytes become an empty buffer.
  std::string list = "new Uint8Array([";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) list.push_back(',');
    list += std::to_string(bytes[i]);
  }
  list += "]).buffer";
  return deliver_call(id, list);
}

std::string channel_message_script(std::uint32_t channel, std::uint64_t index, const nlohmann::json& message) {
  return deliver_call(channel, json_text({{"index", index}, {"message", message}}));
}

std::string channel_end_script(std::uint32_t channel, std::uint64_t index) {
  return deliver_call(channel, json_text({{"index", index}, {"end", true}}));
}

std::optional<std::uint32_t> channel_argument(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  std::string_view text = value.get_ref<const std::string&>();
  if (!text.starts_with(kChannelPrefix)) return std::nullopt;
  text.remove_prefix(kChannelPrefix.size());
  // Ten digits fit in a uint64 without overflow. The bound check below then refuses values such as
  // 9999999999 that exceed a uint32. Leading zeros are accepted, so "007" gives 7.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (number > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(number);
}

}  // namespace korvel
