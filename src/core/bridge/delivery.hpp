#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/commands.hpp"

namespace korvel {

// Scripts that the shell evaluates in the page to hand it what the host
// sends outside an answer of the bridge's address: the result of a call that
// came through the message channel, and the messages of a channel.

// Calls the page's callback `id` once with `value`.
std::string delivery_script(std::uint32_t id, const CommandValue& value);

// Message number `index` of the channel whose callback is `channel`.
std::string channel_message_script(std::uint32_t channel, std::uint64_t index, const nlohmann::json& message);

// Ends the channel after its messages up to `index` - 1.
std::string channel_end_script(std::uint32_t channel, std::uint64_t index);

// The callback number of a channel argument ("__CHANNEL__:<number>").
std::optional<std::uint32_t> channel_argument(const nlohmann::json& value);

// JSON text that is also a safe script literal: ASCII only, invalid UTF-8
// replaced rather than thrown on.
std::string json_text(const nlohmann::json& value);

}  // namespace korvel
