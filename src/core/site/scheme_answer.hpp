#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/origins.hpp"
#include "site/site_settings.hpp"

namespace korvel {

struct SchemeAnswer {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;

  const std::string* header(std::string_view name) const;
};

// Answers one web view request for the host's origin from the embedded table.
// Every address, however malformed, gets an answer.
SchemeAnswer answer_scheme_request(const SiteSettings& site, std::string_view address);

}  // namespace korvel
