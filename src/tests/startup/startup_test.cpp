#include <pthread.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge/page_scripts.hpp"
#include "startup/startup.hpp"
#include "startup/thread_with_stack.hpp"
#include "test_tables.hpp"

namespace korvel {
namespace {

// Records what start-up asks of the shell, in order.
class RecordingShell : public WindowShell {
 public:
  std::vector<std::string> calls;
  std::vector<CommandGroup> groups;
  std::string bridge_key;
  std::string bridge;
  std::optional<AppContext> context;
  std::optional<ShellError> build_error;
  int exit_code = 0;

  void set_bridge(std::string key, std::string script) override {
    calls.push_back("bridge");
    bridge_key = std::move(key);
    bridge = std::move(script);
  }
  void register_group(CommandGroup group) override {
    calls.push_back("group " + group.name);
    groups.push_back(std::move(group));
  }
  Result<Unit, ShellError> build(AppContext c) override {
    calls.push_back("build");
    context = std::move(c);
    if (build_error) return *build_error;
    return Unit{};
  }
  int run() override {
    calls.push_back("run");
    return exit_code;
  }
};

TEST(Startup, RegistersGroupsInOrderThenBuildsAndRuns) {
  RecordingShell shell;
  shell.exit_code = 0;
  const auto result = run_desktop_host(shell, korvel_fixture_table());
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), 0);
  EXPECT_THAT(shell.calls, ::testing::ElementsAre("bridge", "group dialog", "group fs", "group opener",
                                                  "group updater", "group process", "build", "run"));
  for (const auto& g : shell.groups)
    EXPECT_EQ(g.page_script.has_value(), g.name == "opener") << g.name;
  EXPECT_EQ(shell.groups[3].settings.at("windows").at("installMode"), "passive");
  ASSERT_TRUE(shell.context.has_value());
  EXPECT_EQ(shell.context->assets, &korvel_fixture_table());
  EXPECT_FALSE(shell.context->default_icon_png.empty());
}

TEST(Startup, PutsAFreshKeyIntoTheBridgeScript) {
  RecordingShell first, second;
  ASSERT_TRUE(run_desktop_host(first, korvel_fixture_table()).ok());
  ASSERT_TRUE(run_desktop_host(second, korvel_fixture_table()).ok());
  EXPECT_NE(first.bridge, second.bridge);
  EXPECT_NE(first.bridge.find("const os = \"linux\";"), std::string::npos);
  // The host compares requests with the key the page was given.
  EXPECT_EQ(first.bridge_key.size(), 20u);
  EXPECT_NE(first.bridge.find("const key = " + nlohmann::json(first.bridge_key).dump() + ";"), std::string::npos);
  ASSERT_TRUE(first.context.has_value());
  EXPECT_EQ(first.context->permissions.grants.size(), 103u);
}

TEST(Startup, ReportsAShellThatCannotBeBuilt) {
  RecordingShell shell;
  shell.build_error = ShellError{"no display"};
  const auto result = run_desktop_host(shell, korvel_fixture_table());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, StartupErrorKind::build_application);
  EXPECT_EQ(result.error().message, "erreur au démarrage de Korvel: no display");
  EXPECT_EQ(shell.calls.back(), "build");
}

TEST(ThreadWithStack, GivesTheThreadTheAskedStack) {
  std::size_t stack = 0;
  std::string name;
  const auto ran = run_on_thread_with_stack(8 * 1024 * 1024, "app-context-creation", [&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    char buf[16];
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    name = buf;
  });
  ASSERT_TRUE(ran.ok());
  EXPECT_GE(stack, 8u * 1024 * 1024);
  EXPECT_EQ(name, "app-context-cre");

  const auto refused = run_on_thread_with_stack(1, "tiny", [] {});
  ASSERT_FALSE(refused.ok());
  EXPECT_FALSE(refused.error().description.empty());
}

TEST(PageScripts, EmbedValuesAsStringLiterals) {
  EXPECT_NE(presence_flag_script().find("\"" + std::string(kPresenceFlagName) + "\""), std::string::npos);
  // A key holding quote characters must stay one string literal.
  const std::string script = bridge_script("a\"b</script>", "linux", "fetch");
  EXPECT_NE(script.find(R"(const key = "a\"b</script>";)"), std::string::npos);
  // Z85 keys may hold "@": a key that looks like a placeholder stays the key.
  const std::string odd = bridge_script("@OS@@BRIDGE@", "linux", "fetch");
  EXPECT_NE(odd.find(R"(const key = "@OS@@BRIDGE@";)"), std::string::npos);
  EXPECT_NE(odd.find(R"(const os = "linux";)"), std::string::npos);
}

}  // namespace
}  // namespace korvel
