/*
 * Tests the bridge's command handlers directly, bypassing request parsing and the ACL. The
 * `Commands` fixture builds a permission set from a temporary home, file scopes from that set, and
 * a command table whose shell operations go to `NoPlatform`. `run` looks up a handler by group and
 * command and calls it with a `CommandCall` carrying the argument, the headers and the named
 * scope. The cases cover path joining and normalising, base-folder resolution, `mkdir`, and
 * `write_file` with its header-borne path and options, modes and system errors. They also check
 * that each command the client sends is granted and handled, and percent decoding.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge/commands.hpp"
#include "bridge/commands_fs.hpp"
#include "bridge/commands_path.hpp"
#include "bridge/permissions.hpp"
#include "path_scope_test_home.hpp"

namespace korvel {
namespace {

// Every dialog and open request fails with a fixed text, so the tests can check that the
// platform's error passes through unchanged. Restarts are only counted.
class NoPlatform : public PlatformCommands {
 public:
  int restarts = 0;
  Result<std::optional<std::string>, CommandError> save_dialog(const std::optional<std::string>&) override {
    return CommandError{"no dialog here"};
  }
  Result<Unit, CommandError> open_path(const std::string&) override { return CommandError{"no viewer"}; }
  void restart() override { ++restarts; }
};

// Empty parts are skipped, and a later absolute part does not restart the path ("/a" with "/b"
// gives "/a/b"). ".." above the root stays at "/", while a leading ".." in a relative path is
// kept. A backslash is an ordinary character.
TEST(PathJoin, JoinsAndNormalisesLikeThePage) {
  struct Case {
    std::vector<std::string> parts;
    const char* joined;
  } cases[] = {
      {{"/home/u/Downloads", "patients.csv"}, "/home/u/Downloads/patients.csv"},
      {{"/home/u/Downloads/", "patients.csv"}, "/home/u/Downloads/patients.csv"},
      {{"documents", ".."}, "."},
      {{"/home/u/.cache/com.korvel.desktop", "documents", "1-a.pdf"}, "/home/u/.cache/com.korvel.desktop/documents/1-a.pdf"},
      {{"/a", "./b", "../c"}, "/a/c"},
      {{"/a", "/b"}, "/a/b"},
      {{"a", "", "b"}, "a/b"},
      {{"", "a"}, "a"},
      {{}, "."},
      {{""}, "."},
      {{"/"}, "/"},
      {{"/", ".."}, "/"},
      {{"..", "a"}, "../a"},
      {{"a\\b", "c"}, "a\\b/c"},
  };
  for (const Case& c : cases) EXPECT_EQ(join_paths(c.parts), c.joined) << ::testing::PrintToString(c.parts);
}

class Commands : public ::testing::Test {
 protected:
  // `scopes_` is built from `set_`, and member initialisation follows declaration order, so `set_`
  // must stay declared before `scopes_`.
  Commands()
      : set_(make_permission_set(home_.folders())), scopes_(set_), table_(make_command_table(home_.folders(), platform_)) {}

  CommandResult run(std::string_view group, std::string_view command, std::variant<nlohmann::json, Bytes> argument,
                    HeaderList headers = {}, std::optional<std::string> scope = std::nullopt) {
    const std::string name = "plugin:" + std::string(group) + "|" + std::string(command);
    const CommandHandler* handler = table_.find(group, command);
    EXPECT_NE(handler, nullptr) << name;
    // The scope is looked up only when the caller names one, and the group's scope always.
    // Commands run without a scope get null.
    const CommandCall call{.name = name,
                           .argument = argument,
                           .headers = headers,
                           .scope = scope ? scopes_.scope(*scope) : nullptr,
                           .group_scope = scopes_.group_scope(group),
                           .scopes = scopes_};
    return (*handler)(call);
  }
  std::string error_of(const CommandResult& result) { return result.ok() ? "(ok)" : result.error().message; }
  nlohmann::json json_of(const CommandResult& result) {
    return result.ok() ? std::get<nlohmann::json>(result.value()) : nlohmann::json("error: " + result.error().message);
  }
  // Writes go through the "fs:write" scope, with the path and the optional options sent as
  // headers, as the page sends them.
  CommandResult write(Bytes content, std::string path, std::optional<std::string> options) {
    HeaderList headers{{"path", std::move(path)}};
    if (options) headers.emplace_back("options", *options);
    return run("fs", "write_file", std::move(content), headers, "fs:write");
  }
  std::string read(const std::string& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  testing::ScopeHome home_;
  NoPlatform platform_;
  PermissionSet set_;
  FileScopes scopes_;
  CommandTable table_;
};

// The client names its commands from the same protocol file as the host: each
// one it may send must be granted to its window and, but for the updater's
// (which the shell adds), have a handler here; otherwise the page would be
// refused at run time.
TEST_F(Commands, EveryCommandTheClientSendsIsGrantedAndHandled) {
  // Each name must split back into the group and command it is declared with, so the client's text
  // and the table's key agree.
  for (const NativeCommandName& sent : bridge_commands::all) {
    const CommandName split = split_command_name(sent.name);
    EXPECT_EQ(split.group, sent.group) << sent.name;
    EXPECT_EQ(split.command, sent.command) << sent.name;
    // The opener's link script sends open_url, which stays refused: such a
    // link opens nothing.
    const bool refused = sent.name == bridge_commands::open_url.name;
    // The `true` passes the local-origin flag for the "main" window.
    EXPECT_EQ(is_command_allowed(set_, sent.name, "main", "main", true) != nullptr, !refused) << sent.name;
    if (!refused && sent.group != "updater") {
      EXPECT_NE(table_.find(sent.group, sent.command), nullptr) << sent.name;
    }
  }
}

TEST_F(Commands, ResolveDirectoryFindsTheTwoBaseFolders) {
  // Code 7 resolves to the home's Downloads folder and code 16 to the application's cache folder.
  // An optional `path` is appended to it.
  EXPECT_EQ(json_of(run("path", "resolve_directory", nlohmann::json{{"directory", 7}})), home_.path("Downloads"));
  EXPECT_EQ(json_of(run("path", "resolve_directory", nlohmann::json{{"directory", 16}})),
            home_.path(".cache/com.korvel.desktop"));
  EXPECT_EQ(json_of(run("path", "resolve_directory", nlohmann::json{{"directory", 16}, {"path", "documents"}})),
            home_.path(".cache/com.korvel.desktop/documents"));
  // Neighbouring codes, negative codes and very large codes are all "unknown path". A code sent as
  // text fails argument checking instead.
  for (int code : {0, 6, 18, -1, 1 << 30})
    EXPECT_EQ(error_of(run("path", "resolve_directory", nlohmann::json{{"directory", code}})), "unknown path") << code;
  EXPECT_THAT(error_of(run("path", "resolve_directory", nlohmann::json{{"directory", "7"}})),
              ::testing::StartsWith("invalid args for command plugin:path|resolve_directory"));

  FileScopes scopes(set_);
  // With empty `UserFolders`, even code 7 has no folder to resolve to.
  CommandTable bare = make_command_table(UserFolders{}, platform_);
  const nlohmann::json argument = {{"directory", 7}};
  const std::variant<nlohmann::json, Bytes> wrapped = argument;
  const HeaderList none;
  const CommandCall call{"plugin:path|resolve_directory", wrapped, none, nullptr, nullptr, scopes};
  EXPECT_EQ((*bare.find("path", "resolve_directory"))(call).error().message, "unknown path");
}

TEST_F(Commands, PathHelpersWorkOnText) {
  const auto one = [&](const char* command, const char* path) { return json_of(run("path", command, nlohmann::json{{"path", path}})); };
  // A trailing slash is ignored, and `extname` gives the extension without its dot. A leading dot,
  // as in ".profile", is not an extension.
  EXPECT_EQ(one("basename", "/a/b.pdf/"), "b.pdf");
  EXPECT_EQ(one("dirname", "/a/b.pdf"), "/a");
  EXPECT_EQ(one("dirname", "/a"), "/");
  EXPECT_EQ(one("dirname", "a"), ".");
  EXPECT_EQ(one("extname", "/a/b.tar.gz"), "gz");
  EXPECT_EQ(one("extname", "/a/.profile"), "");
  EXPECT_EQ(one("is_absolute", "/a"), true);
  EXPECT_EQ(one("is_absolute", "a/b"), false);
  EXPECT_EQ(one("normalize", "/a/./b/../c//"), "/a/c");
  EXPECT_EQ(one("normalize", "a/.."), ".");
  EXPECT_EQ(json_of(run("path", "basename", nlohmann::json{{"path", "/a/b.pdf"}, {"ext", ".pdf"}})), "b");
  // `resolve` restarts at each absolute part and applies "d/..", so the result is "/c". Join, by
  // contrast, never restarts.
  EXPECT_EQ(json_of(run("path", "resolve", nlohmann::json{{"paths", {"/a", "b", "/c", "d/.."}}})), "/c");
  EXPECT_THAT(error_of(run("path", "join", nlohmann::json{{"paths", {"a", 1}}})),
              "invalid args for command plugin:path|join: `paths` must be a list of texts");
}

TEST_F(Commands, MkdirMakesTheDocumentsFolderOnceAndOnlyThere) {
  // The cache folder is removed first so that the first `mkdir` really creates the folder.
  std::filesystem::remove_all(home_.path(".cache"));
  const nlohmann::json documents = {{"path", "documents"}, {"options", {{"baseDir", 16}, {"recursive", true}}}};
  EXPECT_TRUE(json_of(run("fs", "mkdir", documents, {}, "fs:mkdir")).is_null());
  EXPECT_TRUE(std::filesystem::is_directory(home_.path(".cache/com.korvel.desktop/documents")));
  // A second call on an existing folder succeeds too.
  EXPECT_TRUE(json_of(run("fs", "mkdir", documents, {}, "fs:mkdir")).is_null());

  const std::string other = home_.path(".cache/com.korvel.desktop/other");
  EXPECT_EQ(error_of(run("fs", "mkdir", nlohmann::json{{"path", "other"}, {"options", {{"baseDir", 16}}}}, {}, "fs:mkdir")),
            "forbidden path: " + other);
  // The path is normalised before the check, so the refusal names where "../../.ssh/x" would land,
  // in the home.
  EXPECT_EQ(error_of(run("fs", "mkdir", nlohmann::json{{"path", "../../.ssh/x"}, {"options", {{"baseDir", 16}}}}, {}, "fs:mkdir")),
            "forbidden path: " + home_.path(".ssh/x"));
  EXPECT_FALSE(std::filesystem::exists(other));

  // A file where the folder should be.
  std::filesystem::remove_all(home_.path(".cache/com.korvel.desktop/documents"));
  home_.touch("home/.cache/com.korvel.desktop/documents");
  // A file in the folder's place fails with the system's reason appended.
  EXPECT_EQ(error_of(run("fs", "mkdir", documents, {}, "fs:mkdir")),
            "failed to create directory at path: " + home_.path(".cache/com.korvel.desktop/documents") +
                " with error: File exists");
}

TEST_F(Commands, WriteFileReadsItsPathAndOptionsFromHeaders) {
  const std::string docs = home_.path(".cache/com.korvel.desktop/documents/");
  // The path header is percent-decoded and taken relative to base folder 16.
  EXPECT_TRUE(write({'%', 'P'}, "documents%2F1700000000000-Relev_de_compte.pdf", R"({"baseDir":16})").ok());
  EXPECT_EQ(read(docs + "1700000000000-Relev_de_compte.pdf"), "%P");
  // Created or truncated: a second write replaces the first.
  EXPECT_TRUE(write({'2'}, "documents%2F1700000000000-Relev_de_compte.pdf", R"({"baseDir":16})").ok());
  EXPECT_EQ(read(docs + "1700000000000-Relev_de_compte.pdf"), "2");

  const std::string csv = home_.path("Downloads/a/b/export.csv");
  std::string encoded;
  for (char c : csv) encoded += c == '/' ? std::string("%2F") : std::string(1, c);
  // "undefined", "null" and an empty options header are all read as no options, like an absent
  // header.
  for (const char* none : {"undefined", "null", ""}) {
    EXPECT_TRUE(write({'x'}, encoded, std::string(none)).ok()) << none;
    EXPECT_EQ(read(csv), "x");
  }
  EXPECT_TRUE(write({'y'}, csv, std::nullopt).ok());

  struct Refusal {
    std::string path;
    std::optional<std::string> options;
    std::string message;
  } refusals[] = {
      {"documents%2Fa.csv", R"({"baseDir":16})", "forbidden path: " + docs + "a.csv"},
      {"documents%2F..%2F..%2F..%2F.bashrc.pdf", R"({"baseDir":16})", "forbidden path: " + home_.path(".bashrc.pdf")},
      {"documents%2Fsub%2Fa.pdf", R"({"baseDir":16})", "forbidden path: " + docs + "sub/a.pdf"},
      {"%2Ftmp%2Fa.pdf", std::nullopt, "forbidden path: /tmp/a.pdf"},
      {"documents%2Fa.pdf", R"({"baseDir":3})", "unknown path"},
      {"a%FF.pdf", R"({"baseDir":16})", "path is not a valid UTF-8"},
      {"a%C0%AF.pdf", R"({"baseDir":16})", "path is not a valid UTF-8"},
      {"a%ED%A0%80.pdf", R"({"baseDir":16})", "path is not a valid UTF-8"},
      {"documents%2Fa.pdf", R"({"baseDir":"16"})",
       "invalid args for command plugin:fs|write_file: the `options` header holds a value of the wrong kind"},
      {"documents%2Fa.pdf", "{baseDir:16}",
       "invalid args for command plugin:fs|write_file: the `options` header is not a JSON object"},
  };
  for (const Refusal& r : refusals) EXPECT_EQ(error_of(write({'x'}, r.path, r.options)), r.message) << r.path;

  const HeaderList no_path{{"options", R"({"baseDir":16})"}};
  // The path header is required even when the options name a base folder.
  EXPECT_EQ(error_of(run("fs", "write_file", Bytes{'x'}, no_path, "fs:write")), "missing file path");
  EXPECT_THAT(error_of(run("fs", "write_file", nlohmann::json::object(), {{"path", csv}}, "fs:write")),
              ::testing::HasSubstr("must be raw bytes"));
}

TEST_F(Commands, WriteFileHonoursAppendAndCreateNew) {
  const std::string file = home_.path("Downloads/log.csv");
  EXPECT_TRUE(write({'a'}, file, R"({"append":true})").ok());
  EXPECT_TRUE(write({'b'}, file, R"({"append":true})").ok());
  EXPECT_EQ(read(file), "ab");
  // With createNew, an existing file fails with EEXIST. With create false, a missing file fails
  // with ENOENT.
  EXPECT_THAT(error_of(write({'c'}, file, R"({"createNew":true})")),
              "failed to open file at path: " + file + " with error: File exists");
  const std::string missing = home_.path("Downloads/missing.csv");
  EXPECT_THAT(error_of(write({'c'}, missing, R"({"create":false})")),
              "failed to open file at path: " + missing + " with error: No such file or directory");
}

TEST_F(Commands, WriteFileKeepsOnlyThePermissionBitsOfTheModeUnderTheUmask) {
  // A fixed umask of 022 makes the resulting mode predictable: 0777 & ~022 = 0755.
  const mode_t umask_before = umask(022);
  const struct {
    const char* name;
    unsigned mode;
    unsigned made;
  } cases[] = {
      {"setuid", 04777, 0755},
      {"setgid and sticky", 03640, 0640},
      {"plain", 0600, 0600},
      {"umask applies", 0666, 0644},
  };
  for (const auto& c : cases) {
    const std::string file = home_.path(std::string("Downloads/mode-") + std::to_string(c.mode) + ".csv");
    ASSERT_TRUE(write({'x'}, file, R"({"mode":)" + std::to_string(c.mode) + "}").ok()) << c.name;
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0) << c.name;
    EXPECT_EQ(info.st_mode & 07777, c.made) << c.name;
  }
  umask(umask_before);
  // 8191 is 017777, above 07777, so it is refused as a wrong-kind value rather than masked.
  EXPECT_THAT(error_of(write({'x'}, home_.path("Downloads/big.csv"), R"({"mode":8191})")),
              ::testing::HasSubstr("wrong kind"));
}

TEST_F(Commands, WriteFileReportsTheSystemsError) {
  const std::string nowhere = home_.path("Downloads/no/such/folder/x.csv");
  EXPECT_EQ(error_of(write({'x'}, nowhere, std::nullopt)),
            "failed to open file at path: " + nowhere + " with error: No such file or directory");
  // Root bypasses directory permissions, so this case would not fail there and is skipped.
  if (geteuid() != 0) {
    // A 0500 folder can be listed but not written, so creating x.csv fails with EACCES. The folder
    // is reset to 0700 afterwards.
    chmod(home_.path("Downloads/a").c_str(), 0500);
    const std::string locked = home_.path("Downloads/a/x.csv");
    EXPECT_EQ(error_of(write({'x'}, locked, std::nullopt)),
              "failed to open file at path: " + locked + " with error: Permission denied");
    chmod(home_.path("Downloads/a").c_str(), 0700);
  }
  if (std::filesystem::exists("/dev/full")) {
    // /dev/full opens but refuses every write with ENOSPC, which checks the write-stage error
    // message rather than the open-stage one.
    scopes_.allow_file("/dev/full");
    EXPECT_EQ(error_of(write({'x'}, "/dev/full", std::nullopt)),
              "failed to write bytes to file at path: /dev/full with error: No space left on device");
  }
}

TEST_F(Commands, ShellCommandsPassTheSystemsAnswerOn) {
  // The platform's error text reaches the page as-is.
  EXPECT_EQ(error_of(run("dialog", "save", nlohmann::json::object())), "no dialog here");
  const std::string kept = home_.path(".cache/com.korvel.desktop/documents/kept.pdf");
  EXPECT_EQ(error_of(run("opener", "open_path", nlohmann::json{{"path", kept}}, {}, "opener:open_path")), "no viewer");
  // A restart answers null and reaches the platform exactly once.
  EXPECT_TRUE(json_of(run("process", "restart", nlohmann::json::object())).is_null());
  EXPECT_EQ(platform_.restarts, 1);
}

TEST(PercentDecode, DecodesBytesAndKeepsStrayPercents) {
  // Hex digits are accepted in either case. A '%' not followed by two hex digits is kept
  // literally, and decoding resumes after it.
  EXPECT_EQ(percent_decode("a%2Fb%2fc"), "a/b/c");
  EXPECT_EQ(percent_decode("%"), "%");
  EXPECT_EQ(percent_decode("%4"), "%4");
  EXPECT_EQ(percent_decode("%zz%41"), "%zzA");
  EXPECT_EQ(percent_decode("%C3%A9"), "\xC3\xA9");
  // %00 yields a real NUL byte, so the result can hold bytes a C string would cut.
  EXPECT_EQ(percent_decode("%00"), std::string(1, '\0'));
}

}  // namespace
}  // namespace korvel
