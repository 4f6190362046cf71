#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/path_scope.hpp"
#include "bridge/path_scope_glob.hpp"
#include "bridge/path_scope_resolve.hpp"
#include "bridge/permissions.hpp"
#include "path_scope_test_home.hpp"

namespace korvel {
namespace {

using testing::ScopeHome;

struct GlobCase {
  const char* folder;
  const char* pattern;
  const char* path;
  bool matches;
};

TEST(ScopeGlob, MatchesNamesAsTheScopesAreWritten) {
  const GlobCase cases[] = {
      // "*" stays within one name, "**" crosses any number of folders, none included.
      {"/d", "*.pdf", "/d/a.pdf", true},
      {"/d", "*.pdf", "/d/s/a.pdf", false},
      {"/d", "**/*.csv", "/d/a.csv", true},
      {"/d", "**/*.csv", "/d/s/t/a.csv", true},
      {"/d", "**/*.csv", "/e/a.csv", false},
      {"/d", "**/*.csv", "/d/s/a.csv/b", false},
      {"/d", "*", "/d/.hidden", true},
      {"/d", "**/*.pdf", "/d/.git/x.pdf", true},
      {"/d", "*.pdf", "/d/.pdf", true},
      {"/d", "a*b*c.pdf", "/d/aXbYbZc.pdf", true},
      {"/d", "a*b*c.pdf", "/d/aXbYbZ.pdf", false},
      // Letters A to Z without regard to case in the file's name; other bytes
      // exactly. Folders compare exactly: on this file system a folder that
      // differs in case is another folder, outside the scope.
      {"/Users/Me", "*.pdf", "/Users/Me/RAPPORT.PDF", true},
      {"/Users/Me", "*.pdf", "/users/ME/RAPPORT.PDF", false},
      {"/d", "documents/*", "/d/DOCUMENTS/a.pdf", false},
      {"/d", "documents/*.pdf", "/d/documents/rapport.PDF", true},
      // A name without a wildcard names one folder or file: in another case
      // it is a file beside it ("**" taking no name leaves the folder).
      {"/d", "documents/RAPPORT.pdf", "/d/documents/rapport.PDF", false},
      {"/d", "documents/RAPPORT.pdf", "/d/documents/RAPPORT.pdf", true},
      {"/d", "documents", "/d/documEnts", false},
      {"/d", "documents/**", "/d/documents", true},
      {"/d", "documents/**", "/d/documEnts", false},
      {"/d/documents", "**", "/d/DOCUMENTS", false},
      {"/d/documents", "", "/d/Documents", false},
      {"/d", "é*.pdf", "/d/É.pdf", false},
      {"/d", "*.pdf", "/d/a.pdF", true},
      // Either separator on either side.
      {"/d/e", "*.pdf", "\\d\\e\\a.pdf", true},
      {"\\d\\e", "*.pdf", "/d/e/a.pdf", true},
      {"", "/d/**/*.pdf", "/d\\x/a.pdf", true},
      // The folder itself, and nothing longer or shorter.
      {"/d/documents", "", "/d/documents", true},
      {"/d/documents", "", "/d/documents2", false},
      {"/d/documents", "", "/d", false},
      {"/d/documents", "*.pdf", "/d/documents", false},
      // A resolved folder is plain text even when it holds "*".
      {"/home/*", "*.pdf", "/home/*/a.pdf", true},
      {"/home/*", "*.pdf", "/home/u/a.pdf", false},
      // Names that could climb out never match.
      {"/d", "**/*.pdf", "/d/../a.pdf", false},
      {"/d", "**/*.pdf", "/d/./a.pdf", false},
      {"/d", "**/*.pdf", "/d//a.pdf", false},
      {"/d", "*.pdf", "d/a.pdf", false},
      {"/d", "*.pdf", "", false},
  };
  for (const GlobCase& c : cases)
    EXPECT_EQ(ScopeGlob(c.folder, c.pattern).matches(c.path), c.matches)
        << c.folder << " + " << c.pattern << " vs " << c.path;
}

TEST(ScopeGlob, StaysFastOnManyStarsAndNames) {
  const ScopeGlob glob("/d", "**/*a*a*a*a*a*a*a*b/**/*a*a*a*a*a*a*c.pdf");
  std::string path = "/d";
  for (int i = 0; i < 200; ++i) path += "/" + std::string(40, 'a');
  EXPECT_FALSE(glob.matches(path + ".pdf"));
}

TEST(CanonicalPath, ResolvesWhatExistsAndKeepsTheRest) {
  ScopeHome home;
  const std::string root = canonical_path(home.root()).value();
  struct Case {
    std::string path;
    std::string expected;
  } cases[] = {
      {home.path("Downloads/new/x.csv"), root + "/home/Downloads/new/x.csv"},
      {home.path("Downloads/out/x.csv"), root + "/outside/x.csv"},
      // ".." after a link climbs out of where the link leads, as the system does.
      {home.path("Downloads/out/../x.csv"), root + "/x.csv"},
      {home.path("Downloads/inside/../x.csv"), root + "/home/Downloads/x.csv"},
      {home.path("Downloads/chain/x.pdf"), root + "/outside/x.pdf"},
      // After a missing name, ".." returns to names that exist, and those are resolved again.
      {home.path("Downloads/missing/../out/y.csv"), root + "/outside/y.csv"},
      {home.path("Downloads//./a/"), root + "/home/Downloads/a"},
  };
  for (const Case& c : cases) {
    auto real = canonical_path(c.path);
    ASSERT_TRUE(real.ok()) << c.path << ": " << real.error().description;
    EXPECT_EQ(real.value(), c.expected) << c.path;
  }
  for (const std::string& refused :
       {home.path("Downloads/loop/x.csv"), home.path("Downloads/dangling.csv"), std::string("/tmp/a\0b", 8),
        home.path("Downloads/" + std::string(300, 'n') + ".csv"), "/" + std::string(5000, 'a')})
    EXPECT_FALSE(canonical_path(refused).ok()) << refused.substr(0, 80);
}

TEST(NormalizePath, DropsDotsWithoutTouchingFiles) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/./b/../c", "/a/c"}, {"/../a", "/a"},   {"a/..", ""},        {"../a", "../a"},
      {"a/../../b", "../b"},   {"//a//b/", "/a/b"}, {"/", "/"},         {"", ""},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(normalize_path(path), expected) << path;
}

// The write commands' scope as the bridge sees it: the grant's own and the
// "fs" group's.
class WriteScope : public ::testing::Test {
 protected:
  WriteScope() : set_(make_permission_set(home_.folders())), scopes_(set_) {}

  bool allowed(const std::string& path) {
    return is_path_allowed(scopes_.scope("fs:write"), scopes_.group_scope("fs"), path).has_value();
  }
  bool opens(const std::string& path) {
    return is_path_allowed(scopes_.scope("opener:open_path"), scopes_.group_scope("opener"), path).has_value();
  }
  bool makes_folder(const std::string& path) {
    return is_path_allowed(scopes_.scope("fs:mkdir"), scopes_.group_scope("fs"), path).has_value();
  }

  ScopeHome home_;
  PermissionSet set_;
  FileScopes scopes_;
};

TEST_F(WriteScope, AnswersTheGrantsEdgeCases) {
  const std::string docs = ".cache/com.korvel.desktop/documents/";
  EXPECT_TRUE(allowed(home_.path(docs + "1700000000000-rapport.pdf")));
  EXPECT_TRUE(allowed(home_.path(docs + "RAPPORT.PDF")));
  EXPECT_FALSE(allowed(home_.path(docs + "export.csv")));
  EXPECT_FALSE(allowed(home_.path(docs + "sub/rapport.pdf")));
  EXPECT_TRUE(allowed(home_.path("Downloads/a/b/export.csv")));
  EXPECT_FALSE(allowed(home_.path("Downloads/notes.txt")));
  EXPECT_TRUE(opens(home_.path(docs + "kept.pdf")));
  EXPECT_FALSE(opens(home_.path("Downloads/a.pdf")));
  EXPECT_FALSE(opens(home_.root() + "/outside/x.pdf"));
  EXPECT_TRUE(makes_folder(home_.path(".cache/com.korvel.desktop/documents")));
  EXPECT_FALSE(makes_folder(home_.path(".cache/com.korvel.desktop/other")));
}

TEST_F(WriteScope, AdmitsExactlyTheFileChosenInTheSaveDialog) {
  const std::string chosen = home_.root() + "/outside/liste des patients.txt";
  EXPECT_FALSE(allowed(chosen));
  scopes_.allow_file(chosen);
  EXPECT_TRUE(allowed(chosen));
  EXPECT_FALSE(allowed(home_.root() + "/outside/other.txt"));
  // On this file system case makes another file.
  EXPECT_FALSE(allowed(home_.root() + "/outside/LISTE DES PATIENTS.txt"));

  // A chosen name is not a pattern.
  scopes_.allow_file(home_.root() + "/outside/*.txt");
  EXPECT_TRUE(allowed(home_.root() + "/outside/*.txt"));
  EXPECT_FALSE(allowed(home_.root() + "/outside/any.txt"));

  // Chosen through a link, the file is admitted where it really is, by either name.
  scopes_.allow_file(home_.path("Downloads/out/via-link.txt"));
  EXPECT_TRUE(allowed(home_.root() + "/outside/via-link.txt"));
  EXPECT_TRUE(allowed(home_.path("Downloads/out/via-link.txt")));
}

TEST_F(WriteScope, TakesAdditionsWhileOtherThreadsCheck) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        const std::string file = home_.root() + "/outside/f" + std::to_string(t) + "-" + std::to_string(i) + ".txt";
        scopes_.allow_file(file);
        EXPECT_TRUE(allowed(file));
      }
    });
  }
  for (auto& thread : threads) thread.join();
}

TEST_F(WriteScope, FollowsAUserFolderThatIsALink) {
  // Downloads kept on another disk and linked into the home folder.
  const std::string real = home_.root() + "/disk/Downloads";
  std::filesystem::create_directories(real);
  std::filesystem::remove_all(home_.path("Downloads"));
  home_.link("home/Downloads", "../disk/Downloads");
  FileScopes scopes(set_);
  EXPECT_TRUE(is_path_allowed(scopes.scope("fs:write"), scopes.group_scope("fs"), home_.path("Downloads/a.csv")));
  EXPECT_TRUE(is_path_allowed(scopes.scope("fs:write"), scopes.group_scope("fs"), real + "/a.csv"));
}

TEST(PathScope, LeavesOutPatternsWhoseFolderIsUnknown) {
  const PermissionSet set = make_permission_set(UserFolders{.app_cache = "/c/com.korvel.desktop"});
  FileScopes scopes(set);
  // No Downloads folder must not make "$DOWNLOAD/**/*.pdf" into "/**/*.pdf".
  EXPECT_FALSE(is_path_allowed(scopes.scope("fs:write"), nullptr, "/tmp/a.pdf"));
  EXPECT_FALSE(is_path_allowed(scopes.scope("fs:write"), nullptr, "/Downloads/a.pdf"));
  EXPECT_TRUE(is_path_allowed(scopes.scope("fs:write"), nullptr, "/c/com.korvel.desktop/documents/a.pdf"));

  const PathScope unknown(FileScopeEntries{.allow = {"$HOME/**", "relative/*.pdf"}, .deny = {}}, UserFolders{});
  EXPECT_FALSE(is_path_allowed(&unknown, nullptr, "/x/y.pdf"));
}

TEST(PathScope, DenyWinsOverAllow) {
  const UserFolders folders{.download = "/d"};
  const PathScope scope(FileScopeEntries{.allow = {"$DOWNLOAD/**/*.pdf"}, .deny = {"$DOWNLOAD/private/**"}},
                        folders);
  EXPECT_TRUE(is_path_allowed(&scope, nullptr, "/d/public/a.pdf"));
  EXPECT_FALSE(is_path_allowed(&scope, nullptr, "/d/private/a.pdf"));
}

TEST_F(WriteScope, HoldsAgainstHostilePaths) {
  const std::string H = home_.home();
  const std::string docs = H + "/.cache/com.korvel.desktop/documents";
  struct Case {
    std::string path;
    bool allowed;
  } cases[] = {
      // Climbing out with "..".
      {H + "/Downloads/../x.csv", false},
      {H + "/Downloads/../../x.csv", false},
      {H + "/Downloads/../../../../../../etc/x.csv", false},
      {H + "/Downloads/a/../../x.csv", false},
      {H + "/Downloads/./../x.csv", false},
      {H + "/Downloads/a/b/../../../Pictures/x.pdf", false},
      {H + "/Downloads/..", false},
      {docs + "/../x.pdf", false},
      {docs + "/../../com.korvel.desktop/x.pdf", false},
      {docs + "/./../documents/../x.pdf", false},
      // ".." that stays inside.
      {H + "/Downloads/a/../x.csv", true},
      {docs + "/../documents/x.pdf", true},
      // Links leaving the scope.
      {H + "/Downloads/out/x.csv", false},
      {H + "/Downloads/out/../x.csv", false},
      {H + "/Downloads/chain/x.csv", false},
      {H + "/Downloads/missing/../out/x.csv", false},
      {H + "/Downloads/loop/x.csv", false},
      {H + "/Downloads/dangling.csv", false},
      {docs + "/link.pdf", false},
      // A link that stays inside.
      {H + "/Downloads/inside/x.csv", true},
      // Backslashes: ordinary characters of a name here, never separators.
      {H + "/Downloads\\..\\..\\x.csv", false},
      {H + "/Downloads\\x.csv", false},
      {H + "/Downloads/a\\..\\..\\x.csv", false},
      {H + "\\Downloads\\x.csv", false},
      {docs + "\\x.pdf", false},
      // Mixed and repeated separators.
      {H + "//Downloads///a//x.csv", true},
      {"//" + H + "/Downloads/x.csv", true},
      // Letters compare without regard to case in patterns.
      {H + "/Downloads/x.CSV", true},
      {docs + "/X.Pdf", true},
      // Names that look like the extension but are not.
      {H + "/Downloads/x.csv.txt", false},
      {H + "/Downloads/x.csv ", false},
      {H + "/Downloads/x.cs", false},
      {H + "/Downloads/x.pdf;rm", false},
      {H + "/Downloads/x.csv%00.txt", false},
      {H + "/Downloads/x", false},
      {H + "/Downloads", false},
      {H + "/Downloads/", false},
      // Percent-encoding is not decoded here: "%2e%2e" is a name in Downloads.
      {H + "/Downloads/%2e%2e/x.csv", true},
      {H + "/Downloads/%2e%2e%2f%2e%2e/x.csv", true},
      // NUL, overlong names and paths.
      {H + std::string("/Downloads/x.csv\0.txt", 21), false},
      {H + "/Downloads/" + std::string(300, 'n') + ".csv", false},
      {H + "/Downloads/" + [] {
         std::string deep;
         for (int i = 0; i < 500; ++i) deep += "abcdefghi/";
         return deep;
       }() + "x.csv",
       false},
      // Bytes that are not UTF-8 stay inside their folder.
      {H + "/Downloads/\xff\xfe.csv", true},
      // Neighbouring folders and prefixes.
      {H + "/DownloadsX/x.csv", false},
      {H + "/Download/x.csv", false},
      {H + "/Downloads.csv", false},
      {H + "/Pictures/x.pdf", false},
      {H + "/Documents/x.pdf", true},
      {H + "/Desktop/x.csv", true},
      {H + "/Desktop/sub/x.pdf", true},
      {docs + "X/x.pdf", false},
      {H + "/.cache/com.korvel.desktop/document/x.pdf", false},
      {H + "/.cache/com.korvel.desktop/x.pdf", false},
      {docs + "/sub/x.pdf", false},
      {docs + "/x.csv", false},
      // Elsewhere on the system.
      {"/etc/passwd", false},
      {"/tmp/x.csv", false},
      {H + "/.ssh/authorized_keys", false},
      {H + "/.bashrc", false},
      {"/", false},
      {"", false},
      {"Downloads/x.csv", false},
      {".", false},
      {"..", false},
  };
  int count = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(allowed(c.path), c.allowed) << c.path.substr(0, 160);
    ++count;
  }
  EXPECT_GE(count, 50);
}

TEST_F(WriteScope, ResolvesRelativePathsAgainstTheWorkingFolder) {
  char* previous = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(home_.path("Downloads").c_str()), 0);
  const bool inside = allowed("a/x.csv");
  const bool outside = allowed("../x.csv");
  ASSERT_EQ(chdir(previous), 0);
  std::free(previous);
  EXPECT_TRUE(inside);
  EXPECT_FALSE(outside);
}

}  // namespace
}  // namespace korvel
