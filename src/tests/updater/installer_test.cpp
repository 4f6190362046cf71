/*
 * Checks install_package end to end, with a RecordingLauncher in place of real process starts. The
 * package is recognised, the installer is written, and it is started with the command for its
 * format. The host is ended only after a start succeeds. The failure cases check that nothing is
 * started or ended and that the temp root ends empty.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "updater/installer.hpp"
#include "updater/installer_package.hpp"
#include "updater_test_support.hpp"

namespace korvel {
namespace {

namespace fs = std::filesystem;

using testing::downloaded;
using testing::RecordingLauncher;

InstallRequest request() {
  // The host argument holds a space, so each format's quoting rule shows in the launch arguments.
  return {.version = "1.3.0", .command = {.host_args = {"C:\\My Files\\a.txt"}}, .system_root = "C:\\Windows"};
}

TEST(InstallPackage, StartsTheWrittenInstallerThenEndsTheHost) {
  testing::TempDir temp;
  RecordingLauncher launcher;
  const std::vector<std::uint8_t> setup = {'M', 'Z', 1, 2, 3};
  ASSERT_TRUE(install_package(downloaded(temp, setup), request(), launcher).ok());
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_TRUE(launcher.started[0].program.ends_with("-installer.exe"));
  EXPECT_THAT(launcher.started[0].arguments, ::testing::ElementsAre("/P", "/UPDATE", "/R", "/ARGS",
                                                                      "\"C:\\My Files\\a.txt\""));
  // file_at_start holds the installer's bytes as they were when the start was asked for, so the
  // whole package was written by then.
  EXPECT_EQ(launcher.file_at_start[0], setup);
  EXPECT_EQ(launcher.exits, 1);

  RecordingLauncher msi_launcher;
  const std::vector<std::uint8_t> msi = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  ASSERT_TRUE(install_package(downloaded(temp, msi), request(), msi_launcher).ok());
  EXPECT_EQ(msi_launcher.started[0].program, "C:\\Windows\\System32\\msiexec.exe");
  EXPECT_EQ(msi_launcher.file_at_start[0], msi);
  EXPECT_EQ(msi_launcher.started[0].arguments.back(), "LAUNCHAPPARGS=\"\"\"C:\\My Files\\a.txt\"\"\"");
}

// The launcher's system text becomes the message, and an empty text falls back to the generic
// install failure. Either way the host keeps running and the temp root ends empty.
TEST(InstallPackage, ReportsAFailedStartAndStaysUp) {
  testing::TempDir temp;
  const struct {
    std::string system_error;
    const char* message;
  } cases[] = {
      {"Access is denied.", "Access is denied."},
      {"", "Failed to install package"},
  };
  for (const auto& c : cases) {
    RecordingLauncher launcher;
    launcher.failure = c.system_error;
    const auto result = install_package(downloaded(temp, {'M', 'Z'}), request(), launcher);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, UpdaterErrorKind::install_failed);
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_EQ(launcher.exits, 0);
    EXPECT_TRUE(fs::is_empty(temp.path()));
  }
}

TEST(InstallPackage, StartsNothingForAnUnknownPackage) {
  testing::TempDir temp;
  RecordingLauncher launcher;
  // #! matches no format, so the format error comes before any folder is made or any start is
  // tried.
  const auto result = install_package(downloaded(temp, {'#', '!'}), request(), launcher);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "invalid updater binary format");
  EXPECT_TRUE(launcher.started.empty());
  EXPECT_EQ(launcher.exits, 0);
  EXPECT_TRUE(fs::is_empty(temp.path()));
}

}  // namespace
}  // namespace korvel
