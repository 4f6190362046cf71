/*
 * Builds a throwaway directory tree for the path-scope tests. The constructor creates folders,
 * files and symbolic links under a unique temporary root, and the destructor deletes the whole
 * tree. folders() hands out the user folders as scope roots, and path() and root() build the paths
 * the tests probe.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bridge/permissions.hpp"

namespace korvel::testing {

// A home folder in a fresh temporary folder, with the user's folders, the
// documents folder of the application cache, a folder outside all of them
// and links that lead out of the scopes.
class ScopeHome {
 public:
  ScopeHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvel-scope-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs the writable buffer of pattern,
    // and it gives back the name of the folder it created.
    root_ = mkdtemp(pattern.data());
    for (const char* folder : {"home/Downloads/a/b", "home/Documents", "home/Desktop", "home/Pictures",
                               "home/.cache/com.korvel.desktop/documents", "home/.ssh", "outside"})
      std::filesystem::create_directories(root_ / folder);
    touch("outside/x.pdf");
    touch("home/.cache/com.korvel.desktop/documents/kept.pdf");
    // Link targets are relative to the link's own folder. out leads outside the home, inside stays
    // within Downloads, loop points at itself, and dangling.csv names a file that is never
    // created. chain reaches outside through out, and link.pdf leaves the documents folder for
    // outside/x.pdf.
    link("home/Downloads/out", "../../outside");
    link("home/Downloads/inside", "a");
    link("home/Downloads/loop", "loop");
    link("home/Downloads/dangling.csv", "../../outside/new.csv");
    link("home/Downloads/chain", "out");
    link("home/.cache/com.korvel.desktop/documents/link.pdf", "../../../../outside/x.pdf");
    touch("home/Downloads/plain.csv");
  }
  ~ScopeHome() {
    // Uses the error_code overload so that a failed removal is ignored instead of throwing from
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  // Copying is deleted so that two objects never delete the same tree.
  ScopeHome(const ScopeHome&) = delete;
  ScopeHome& operator=(const ScopeHome&) = delete;

  std::string root() const { return root_.string(); }
  std::string home() const { return (root_ / "home").string(); }
  std::string path(std::string_view rest) const { return home() + "/" + std::string(rest); }

  UserFolders folders() const {
    return {.app_cache = home() + "/.cache/com.korvel.desktop",
            .download = home() + "/Downloads",
            .document = home() + "/Documents",
            .desktop = home() + "/Desktop"};
  }

  // Creates or truncates the file and writes a single "x".
  void touch(std::string_view rest) const { std::ofstream(root_ / rest) << "x"; }
  void link(std::string_view at, std::string_view target) const {
    // create_symlink takes the target first and the new link second.
    std::filesystem::create_symlink(target, root_ / at);
  }

 private:
  std::filesystem::path root_;
};

}  // namespace korvel::testing
