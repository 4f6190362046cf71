/*
 * Runs the page-side bridge script's own Node test suite against the script exactly as the host
 * generates it. The script, filled in with a test key, is written to a per-process temporary
 * folder. Node's test runner is then pointed at it through an environment variable, and the test
 * checks the exit status and the TAP summary.
 */
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "bridge/page_scripts.hpp"

namespace korvel {
namespace {

// The script's own tests (bridge_script.test.js), run on the script as the
// host fills it in.
TEST(BridgeScript, EncodesCallsAndSettlesThemInThePage) {
  // The test is skipped rather than failed on machines without Node.
  if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
  // The process id keeps parallel runs from writing into the same folder.
  const auto folder = std::filesystem::temp_directory_path() / ("korvel-bridge-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "bridge.js") << bridge_script("test-key", kShellOsName, kChannelFetchCommand);
  const std::string command = "KORVEL_BRIDGE_SCRIPT=" + (folder / "bridge.js").string() +
                              " node --test --test-reporter=tap " KORVEL_BRIDGE_SCRIPT_TEST " 2>&1";
  FILE* run = popen(command.c_str(), "r");
  ASSERT_NE(run, nullptr);
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, run)) output.append(buffer, n);
  const int status = pclose(run);
  // Removed before the expectations so that a failing check still cleans up.
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_NE(output.find("ok 1 - the host fills in every name"), std::string::npos) << output;
  // Requiring "# fail 0" as well as a clean exit guards against a run that ran no tests.
  EXPECT_NE(output.find("# fail 0"), std::string::npos) << output;
}

}  // namespace
}  // namespace korvel
