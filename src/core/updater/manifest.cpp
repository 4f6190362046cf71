/*
 * Checks an update server's JSON answer into an UpdateManifest, fills placeholders in endpoint
 * addresses and picks the package address and signature for the running target.
 * parse_update_manifest checks each field's type in turn and stops at the first problem with a
 * readable message. choose_package then takes a matching entry of the platforms object over the
 * top-level url and signature. The hand-written date-time check is used only for pub_date.
 */
#include "updater/manifest.hpp"

#include <array>

namespace korvel {
namespace {

// Reads exactly `count` decimal digits at `pos` into `value`. It fails if the text is too short or
// any of those characters is not a digit; for example, "ab07" at pos 2 with count 2 gives 7.
bool digits(std::string_view s, std::size_t pos, std::size_t count, int& value) {
  if (pos + count > s.size()) return false;
  value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

// A year divisible by 4 is a leap year unless it is divisible by 100 and not by 400, so 2000 gives
// February 29 days and 1900 gives 28. `month` must be 1 to 12 because it indexes the table.
int days_in_month(int year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// An optional member must be absent, null or of the expected type.
template <class T>
Result<std::optional<T>, std::string> optional_member(const nlohmann::json& object, const char* name,
                                                      bool (nlohmann::json::*is_type)() const noexcept) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return std::optional<T>{};
  // The type test is called through a member-function pointer, so one template serves any JSON
  // type.
  if (!((*it).*is_type)()) return std::string("the `") + name + "` field has the wrong type";
  return std::optional<T>(it->get<T>());
}

Result<ManifestPlatform, std::string> parse_platform(const std::string& name, const nlohmann::json& entry) {
  if (!entry.is_object()) return "the platform `" + name + "` is not an object";
  auto url = optional_member<std::string>(entry, "url", &nlohmann::json::is_string);
  // Errors from inside an entry gain the platform's name, so the message says which entry is
  // wrong.
  if (!url) return url.error() + " in the platform `" + name + "`";
  auto signature = optional_member<std::string>(entry, "signature", &nlohmann::json::is_string);
  if (!signature) return signature.error() + " in the platform `" + name + "`";
  return ManifestPlatform{std::move(url.value()), std::move(signature.value())};
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a value that itself contains the placeholder is
  // not expanded again and the loop ends.
  for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Percent-encoded braces may use either letter case for the hexadecimal digits.
void replace_encoded(std::string& text, std::string_view name, std::string_view to) {
  const std::string needle = "%7b%7b" + std::string(name) + "%7d%7d";
  std::size_t pos = 0;
  // Each start position is tried in turn, and after a replacement the scan jumps past the new
  // text. With name "arch", both "%7B%7Barch%7D%7D" and "%7b%7barch%7d%7d" match, but
  // "%7b%7bARCH%7d%7d" does not.
  while (pos + needle.size() <= text.size()) {
    bool match = true;
    for (std::size_t i = 0; i < needle.size() && match; ++i) {
      // Only the hexadecimal digits are compared without case; the name is exact.
      const bool in_escape = i < 6 || i >= 6 + name.size();
      match = in_escape ? lower(text[pos + i]) == needle[i] : text[pos + i] == needle[i];
    }
    if (match) {
      text.replace(pos, needle.size(), to);
      pos += to.size();
    } else {
      ++pos;
    }
  }
}

}  // namespace

bool is_rfc3339_date_time(std::string_view s) {
  int year, month, day, hour, minute, second;
  // The 19 fixed characters (date, "T" or "t", time) are read first. Each digits call checks
  // bounds itself, so short text fails without reading past its end.
  if (!digits(s, 0, 4, year) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, month) || s[7] != '-' ||
      !digits(s, 8, 2, day) || (s[10] != 'T' && s[10] != 't') || !digits(s, 11, 2, hour) || s[13] != ':' ||
      !digits(s, 14, 2, minute) || s[16] != ':' || !digits(s, 17, 2, second))
    return false;
  // Ranges are checked only after every field is parsed. The month test comes before
  // days_in_month, which needs 1 to 12. A second of 60, a leap second, is accepted.
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 || minute > 59 ||
      second > 60)
    return false;
  std::size_t pos = 19;
  // A fraction is optional, but when present it needs at least one digit and may have any number
  // of them.
  if (pos < s.size() && s[pos] == '.') {
    const std::size_t start = ++pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
    if (pos == start) return false;
  }
  // A zone is required: "Z" or "z" ending the text, or a "+hh:mm" or "-hh:mm" that forms exactly
  // the last six characters. For example, "+24:00" is refused.
  if (pos == s.size()) return false;
  if (s[pos] == 'Z' || s[pos] == 'z') return pos + 1 == s.size();
  int offset_hour, offset_minute;
  return (s[pos] == '+' || s[pos] == '-') && pos + 6 == s.size() && digits(s, pos + 1, 2, offset_hour) &&
         s[pos + 3] == ':' && digits(s, pos + 4, 2, offset_minute) && offset_hour <= 23 && offset_minute <= 59;
}

Result<UpdateManifest, std::string> parse_update_manifest(std::string_view body) {
  // With exceptions turned off, malformed text gives a discarded value instead of throwing.
  nlohmann::json json = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return std::string("the answer is not JSON");
  if (!json.is_object()) return std::string("the answer is not a JSON object");

  UpdateManifest m;
  const auto version = json.find("version");
  // The version is the only required field. It must be a string and must parse as a semantic
  // version, and its original text is kept beside the parsed form.
  if (version == json.end() || !version->is_string()) return std::string("the `version` field is missing");
  m.version_text = version->get<std::string>();
  auto parsed = parse_semver(m.version_text);
  if (!parsed) return "the version `" + m.version_text + "` is not a semantic version";
  m.version = std::move(*parsed);

  auto notes = optional_member<std::string>(json, "notes", &nlohmann::json::is_string);
  if (!notes) return notes.error();
  m.notes = std::move(notes.value());

  auto pub_date = optional_member<std::string>(json, "pub_date", &nlohmann::json::is_string);
  if (!pub_date) return pub_date.error();
  // pub_date is checked only when it is present and not null.
  if (pub_date.value() && !is_rfc3339_date_time(*pub_date.value()))
    return std::string("the `pub_date` field is not an RFC 3339 date and time");
  m.pub_date = std::move(pub_date.value());

  const auto platforms = json.find("platforms");
  // A null platforms field counts as absent. Each entry is parsed in turn, and the first bad entry
  // ends the whole parse.
  if (platforms != json.end() && !platforms->is_null()) {
    if (!platforms->is_object()) return std::string("the `platforms` field has the wrong type");
    std::map<std::string, ManifestPlatform> entries;
    for (const auto& [name, entry] : platforms->items()) {
      auto platform = parse_platform(name, entry);
      if (!platform) return platform.error();
      entries.emplace(name, std::move(platform.value()));
    }
    m.platforms = std::move(entries);
  }

  auto url = optional_member<std::string>(json, "url", &nlohmann::json::is_string);
  if (!url) return url.error();
  m.url = std::move(url.value());
  auto signature = optional_member<std::string>(json, "signature", &nlohmann::json::is_string);
  if (!signature) return signature.error();
  m.signature = std::move(signature.value());

  // The JSON value is moved only after every field has been read from it.
  m.raw = std::move(json);
  return m;
}

std::string fill_endpoint_placeholders(std::string_view address, std::string_view current_version,
                                       const UpdateTarget& target) {
  // Each placeholder is replaced in plain and then percent-encoded form before the next is
  // handled, in this order. For example, "/{{target}}/{{arch}}" with os "linux" and arch "x86_64"
  // becomes "/linux/x86_64".
  const std::array<std::pair<std::string_view, std::string_view>, 4> values = {{
      {"current_version", current_version},
      {"target", target.os},
      {"arch", target.arch},
      {"bundle_type", target.installer_kind},
  }};
  std::string out(address);
  for (const auto& [name, value] : values) {
    replace_all(out, "{{" + std::string(name) + "}}", value);
    replace_encoded(out, name, value);
  }
  return out;
}

bool uses_https(std::string_view address) {
  constexpr std::string_view kScheme = "https://";
  if (address.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (lower(address[i]) != kScheme[i]) return false;
  return true;
}

Result<PackageChoice, UpdaterError> choose_package(const UpdateManifest& manifest, const UpdateTarget& target) {
  std::optional<std::string> url = manifest.url;
  std::optional<std::string> signature = manifest.signature;
  // When a platforms object is present, the top-level url and signature are ignored entirely, even
  // if the chosen entry lacks them.
  if (manifest.platforms) {
    const std::vector<std::string> names = target.platform_names();
    const ManifestPlatform* found = nullptr;
    // Names are tried in the order platform_names gives, and the first one present wins.
    for (const std::string& name : names) {
      if (auto it = manifest.platforms->find(name); it != manifest.platforms->end()) {
        found = &it->second;
        break;
      }
    }
    if (found == nullptr) {
      std::string listed;
      // Every name tried is listed, as in "`a`, `b`".
      for (const std::string& name : names) listed += (listed.empty() ? "`" : ", `") + name + "`";
      return UpdaterError{UpdaterErrorKind::platform_missing,
                          "None of the fallback platforms " + listed + " were found in the response `platforms` object"};
    }
    url = found->url;
    signature = found->signature;
  }
  // A missing url is reported before a missing signature.
  if (!url) return UpdaterError{UpdaterErrorKind::url_missing, "the `url` field was not set on the updater response"};
  if (!signature)
    return UpdaterError{UpdaterErrorKind::signature_missing,
                        "the `signature` field was not set on the updater response"};
  return PackageChoice{std::move(*url), std::move(*signature)};
}

}  // namespace korvel
