#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvel {

// Media type of an answer: from the body's signature, else from the key's
// extension. SVG keys skip the signature (their text could look like HTML).
std::string content_type_for(std::string_view key, std::span<const std::uint8_t> body);

}  // namespace korvel
