// Feeds arbitrary requests to the command bridge. The input is read as a
// method line, an address line, "Name: value" header lines up to an empty
// line, and the body. Every request must get one of the bridge's answers with
// its CORS headers, and with no folder known nothing may be written.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bridge/dispatch.hpp"
#include "startup/app_context.hpp"

const korvel::EmbeddedTable& korvel_fixture_table();

namespace {

class InertPlatform : public korvel::PlatformCommands {
 public:
  korvel::Result<std::optional<std::string>, korvel::CommandError> save_dialog(
      const std::optional<std::string>&) override {
    return std::optional<std::string>();
  }
  korvel::Result<korvel::Unit, korvel::CommandError> open_path(const std::string&) override {
    std::abort();  // no path may pass the opener's scope with no folder known
  }
  void restart() override {}
};

std::string_view next_line(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line;
}

korvel::Bridge& bridge() {
  static InertPlatform platform;
  static korvel::Bridge instance = [] {
    korvel::AppContext context = korvel::build_app_context(korvel_fixture_table());
    context.permissions = korvel::make_permission_set(korvel::UserFolders{});
    context.bridge_key = "0123456789abcdefghij";
    return korvel::Bridge(context, {"dialog", "fs", "opener", "updater", "process"},
                          korvel::make_command_table(korvel::UserFolders{}, platform), [](std::string_view) {});
  }();
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  korvel::BridgeRequest request;
  request.method = next_line(rest);
  request.address = next_line(rest);
  while (!rest.empty()) {
    const std::string_view line = next_line(rest);
    if (line.empty()) break;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    if (value.starts_with(' ')) value.remove_prefix(1);
    request.headers.emplace_back(line.substr(0, colon), value);
  }
  request.body.assign(rest.begin(), rest.end());

  const korvel::BridgeAnswer answer = bridge().answer({"main", "main"}, request);
  if (answer.status != 200 && answer.status != 401 && answer.status != 405 && answer.status != 500) std::abort();
  const std::string* cors = answer.header("Access-Control-Allow-Origin");
  if (cors == nullptr || *cors != "*") std::abort();
  if (answer.status == 200 && request.method == "POST" && answer.header("Korvel-Response-Status") == nullptr)
    std::abort();

  (void)bridge().answer_message({"main", "main"}, request.address, rest);
  return 0;
}
