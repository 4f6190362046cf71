// Feeds arbitrary answers to the update manifest reader and what follows it:
// every input must give a manifest or a failure text, never a crash.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "updater/manifest.hpp"
#include "updater/semver.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  static const korvel::UpdateTarget targets[] = {{"linux", "x86_64", "unknown"}, {"windows", "x86_64", "nsis"}};

  const auto manifest = korvel::parse_update_manifest(body);
  if (manifest.ok()) {
    const korvel::UpdateManifest& m = manifest.value();
    // A parsed version must read back as itself.
    const auto again = korvel::parse_semver(m.version_text);
    if (!again || !(*again == m.version) || korvel::compare_precedence(m.version, *again) != 0) std::abort();
    if (m.pub_date && !korvel::is_rfc3339_date_time(*m.pub_date)) std::abort();
    for (const auto& target : targets) {
      const auto choice = korvel::choose_package(m, target);
      if (!choice.ok() && choice.error().message.empty()) std::abort();
    }
  } else if (manifest.error().empty()) {
    std::abort();
  }

  // The same bytes as an endpoint address with placeholders.
  const std::string filled = korvel::fill_endpoint_placeholders(body, "1.2.7", targets[1]);
  if (filled.find("{{target}}") != std::string::npos) std::abort();
  return 0;
}
