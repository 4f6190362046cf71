// Feeds arbitrary paths to the file scopes of the write commands. A path
// they allow must lead, once resolved, into one of the scope's folders: no
// "..", link or separator trick may leave them. The input before a first NUL
// byte is also tried as a pattern against the rest.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "bridge/path_scope.hpp"
#include "bridge/path_scope_glob.hpp"

namespace {

struct Home {
  std::string root;
  korvel::UserFolders folders;
  korvel::PermissionSet set;
  korvel::FileScopes* scopes;
};

// A home folder with the user's folders and links leading out of them.
Home& home() {
  static Home h = [] {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "korvel-scope-fuzz-XXXXXX").string();
    const std::string root = fs::canonical(mkdtemp(pattern.data())).string();
    for (const char* folder : {"/h/Downloads/a", "/h/Documents", "/h/Desktop", "/h/.cache/com.korvel.desktop/documents",
                               "/outside"})
      fs::create_directories(root + folder);
    fs::create_symlink("../../outside", root + "/h/Downloads/out");
    fs::create_symlink("a", root + "/h/Downloads/in");
    fs::create_symlink("../../../../outside/x.pdf", root + "/h/.cache/com.korvel.desktop/documents/l.pdf");
    const korvel::UserFolders folders{.app_cache = root + "/h/.cache/com.korvel.desktop",
                                      .download = root + "/h/Downloads",
                                      .document = root + "/h/Documents",
                                      .desktop = root + "/h/Desktop"};
    Home made{root, folders, korvel::make_permission_set(folders), nullptr};
    return made;
  }();
  static korvel::FileScopes scopes(h.set);
  h.scopes = &scopes;
  return h;
}

bool inside(std::string_view path, std::string_view folder) {
  return path == folder || (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  Home& h = home();

  for (const std::string& path : {input, h.root + "/h/Downloads/" + input, h.folders.app_cache + "/documents/" + input}) {
    const auto allowed = korvel::is_path_allowed(h.scopes->scope("fs:write"), h.scopes->group_scope("fs"), path);
    if (!allowed) continue;
    const std::string& real = *allowed;
    if (real.find("/../") != std::string::npos || real.find("/./") != std::string::npos ||
        real.find("//") != std::string::npos || real.find('\\') != std::string::npos)
      std::abort();
    if (!inside(real, h.folders.download) && !inside(real, h.folders.document) && !inside(real, h.folders.desktop) &&
        !inside(real, h.folders.app_cache + "/documents"))
      std::abort();
    if (inside(real, h.root + "/outside")) std::abort();
  }

  const std::size_t nul = input.find('\0');
  if (nul != std::string::npos) {
    const std::string_view pattern(input.data(), nul);
    const std::string_view path(input.data() + nul + 1, input.size() - nul - 1);
    const korvel::ScopeGlob glob("", pattern);
    if (glob.matches(path) && (path.find("/../") != std::string_view::npos || path.ends_with("/..")))
      std::abort();
  }
  return 0;
}
