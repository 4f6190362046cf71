// Feeds arbitrary requests to the command bridge. The input is read as a
// method line, an address line, "Name: value" header lines up to an empty
// line, and the body; the body is also posted to the message channel. Every
// request must get one of the bridge's answers with its CORS headers. The
// user's folders exist in a temporary home, so that granted writes succeed
// and the commands run to their end; nothing may be written or opened
// outside those folders.

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "bridge/dispatch.hpp"
#include "startup/app_context.hpp"

const korvel::EmbeddedTable& korvel_fixture_table();

namespace {

namespace fs = std::filesystem;

// The user's folders, made once in a temporary home.
struct Home {
  std::string root;
  korvel::UserFolders folders;
};

const Home& home() {
  static const Home made = [] {
    std::string pattern = (fs::temp_directory_path() / "korvel-bridge-fuzz-XXXXXX").string();
    const std::string root = fs::canonical(mkdtemp(pattern.data())).string();
    const korvel::UserFolders folders{.app_cache = root + "/h/.cache/com.korvel.desktop",
                                      .download = root + "/h/Downloads",
                                      .document = root + "/h/Documents",
                                      .desktop = root + "/h/Desktop"};
    for (const std::string& folder : {folders.app_cache + "/documents", folders.download + "/a/b", folders.document,
                                      folders.desktop})
      fs::create_directories(folder);
    return Home{root, folders};
  }();
  return made;
}

bool inside(std::string_view path, std::string_view folder) {
  return path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/';
}

class InertPlatform : public korvel::PlatformCommands {
 public:
  korvel::Result<std::optional<std::string>, korvel::CommandError> save_dialog(
      const std::optional<std::string>&) override {
    return std::optional<std::string>();
  }
  korvel::Result<korvel::Unit, korvel::CommandError> open_path(const std::string& path) override {
    // The opener's scope: PDF files of the documents folder only.
    if (!inside(path, home().folders.app_cache + "/documents")) std::abort();
    return korvel::Unit{};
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
    context.permissions = korvel::make_permission_set(home().folders);
    return korvel::Bridge(korvel::bridge_settings(context, "0123456789abcdefghij"),
                          {"dialog", "fs", "opener", "updater", "process"},
                          korvel::make_command_table(home().folders, platform), [](std::string_view) {});
  }();
  return instance;
}

// Written files pile up under names the fuzzer makes; they are cleared now
// and then, the folders kept. Anything that appeared elsewhere in the home
// is a write that escaped its scope.
void clear_written_files() {
  static unsigned runs = 0;
  if (++runs % 4096 != 0) return;
  const Home& h = home();
  for (const auto& entry : fs::recursive_directory_iterator(h.root)) {
    if (entry.is_directory() && !entry.is_symlink()) continue;
    const std::string path = entry.path().string();
    const bool in_scope = inside(path, h.folders.download) || inside(path, h.folders.document) ||
                          inside(path, h.folders.desktop) || inside(path, h.folders.app_cache + "/documents");
    if (!in_scope) std::abort();
  }
  for (const std::string& folder : {h.folders.download, h.folders.document, h.folders.desktop,
                                    h.folders.app_cache + "/documents"})
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (!entry.is_directory()) fs::remove(entry.path());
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
  if (answer.status == 200 && request.method == "POST" && answer.header(korvel::kResponseStatusHeader) == nullptr)
    std::abort();

  (void)bridge().answer_message({"main", "main"}, request.address, rest);
  clear_written_files();
  return 0;
}
