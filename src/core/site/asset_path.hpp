#pragma once

#include <array>
#include <string>
#include <string_view>

namespace korvel {

// Percent-decodes `text` into raw bytes. A "%" without two hex digits stays as
// it is.
std::string percent_decode(std::string_view text);

// Percent-decodes `text`; the bytes are read as UTF-8 with every invalid
// sequence replaced by U+FFFD. A "%" without two hex digits stays as it is.
std::string percent_decode_lossy(std::string_view text);

// Replaces every invalid UTF-8 sequence by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The file path a request address asks for: cut at "?" or "#", what follows
// the origin, one trailing "/" dropped, percent-decoded, one leading "/"
// dropped; "index.html" when nothing is left.
std::string request_path(std::string_view address, std::string_view origin);

// "/"-rooted key of a path: "/" and "\" both separate segments; empty and "."
// segments are dropped, ".." segments kept.
std::string asset_key(std::string_view path);

// The keys tried in order for a path; the last one always exists in a client
// build, so any client route yields the start page.
std::array<std::string, 4> candidate_keys(std::string_view path);

}  // namespace korvel
