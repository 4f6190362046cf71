#include "common/url_origin.hpp"

#include <algorithm>
#include <cctype>

#include "common/origins.hpp"

namespace korvel {

std::string url_origin(std::string_view url) {
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0) return {};
  const std::size_t host_start = scheme_end + 3;
  std::size_t host_end = url.find_first_of("/?#", host_start);
  if (host_end == std::string_view::npos) host_end = url.size();
  std::string_view authority = url.substr(host_start, host_end - host_start);
  // Credentials never belong in a policy source.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  if (authority.empty()) return {};
  std::string origin(url.substr(0, scheme_end));
  origin += "://";
  origin += authority;
  std::transform(origin.begin(), origin.end(), origin.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return origin;
}

std::vector<std::string> local_origins(std::span<const std::string> window_addresses) {
  // The app origin always comes first; repeated origins and addresses without an origin are not
  // added.
  std::vector<std::string> origins{std::string(kAppOrigin)};
  for (const std::string& address : window_addresses)
    if (std::string origin = url_origin(address); !origin.empty() &&
        std::find(origins.begin(), origins.end(), origin) == origins.end())
      origins.push_back(std::move(origin));
  return origins;
}

bool is_local_address(std::string_view url, std::span<const std::string> origins) {
  const std::string origin = url_origin(url);
  // An address without an origin never counts as local, even when the list holds an empty string.
  return !origin.empty() && std::find(origins.begin(), origins.end(), origin) != origins.end();
}

}  // namespace korvel
