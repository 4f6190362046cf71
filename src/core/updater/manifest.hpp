#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.hpp"
#include "updater/error.hpp"
#include "updater/semver.hpp"
#include "updater/target.hpp"

namespace korvel {

struct ManifestPlatform {
  std::optional<std::string> url;
  std::optional<std::string> signature;
};

// The update server's answer, checked for shape and types.
struct UpdateManifest {
  std::string version_text;  // as the server wrote it
  SemVer version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;  // RFC 3339 date and time
  std::optional<std::map<std::string, ManifestPlatform>> platforms;
  std::optional<std::string> url;
  std::optional<std::string> signature;
  nlohmann::json raw;  // the whole manifest, handed to the client
};

// Fails with a description of what is wrong.
Result<UpdateManifest, std::string> parse_update_manifest(std::string_view body);

// True for RFC 3339 "date-time" text such as "2024-05-01T12:30:00.5+02:00".
bool is_rfc3339_date_time(std::string_view text);

// Replaces "{{current_version}}", "{{target}}", "{{arch}}" and "{{bundle_type}}",
// written plainly or percent-encoded, in an endpoint address.
std::string fill_endpoint_placeholders(std::string_view address, std::string_view current_version,
                                       const UpdateTarget& target);

// True when the address's scheme is https (in any letter case).
bool uses_https(std::string_view address);

struct PackageChoice {
  std::string url;
  std::string signature;
};

// The package for this target from `platforms`, else the top-level address.
Result<PackageChoice, UpdaterError> choose_package(const UpdateManifest& manifest, const UpdateTarget& target);

}  // namespace korvel
