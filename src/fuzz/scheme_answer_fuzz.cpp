// Feeds arbitrary addresses to the scheme answer: every input must yield an
// answer with a status and a content type, never a crash.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "site/scheme_answer.hpp"
#include "startup/app_context.hpp"

const korvel::EmbeddedTable& korvel_fixture_table();

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const korvel::SiteSettings site = korvel::site_settings(korvel::build_app_context(korvel_fixture_table()));
  const std::string tail(reinterpret_cast<const char*>(data), size);
  for (const std::string& address : {tail, "korvel://localhost/" + tail}) {
    const korvel::SchemeAnswer answer = korvel::answer_scheme_request(site, address);
    if (answer.status != 200 || answer.header("Content-Type") == nullptr) std::abort();
  }
  return 0;
}
