/*
 * Checks how installer launch commands are built from their parts. Two quoting rules turn single
 * arguments into command-line text. setup_program_command and installer_package_command build the
 * program and argument list from an install mode, a relaunch flag, extra installer arguments and
 * the host's own arguments. install_mode_from_setting maps a settings string onto a mode. Most
 * checks are tables of input and expected output, so a new case is one more row.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "updater/installer_command.hpp"

namespace korvel {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

TEST(SetupArgumentRule, QuotesAndEscapesAsTheCommandLineParserReadsThem) {
  const struct {
    const char* argument;
    const char* escaped;
  } cases[] = {
      {"plain", "plain"},
      {"", R"("")"},
      {R"(C:\My Files\a.txt)", R"("C:\My Files\a.txt")"},
      {"/x", R"("/x")"},
      {"tab\there", "\"tab\there\""},
      {R"(a"b)", R"(a\"b)"},
      {R"(a\"b)", R"(a\\\"b)"},
      {R"(a\\"b)", R"(a\\\\\"b)"},
      {R"(back\slash)", R"(back\slash)"},
      {R"(ends\\)", R"(ends\\)"},
      {R"(C:\my dir\)", R"("C:\my dir\\")"},
      {R"(say "hi" now\)", R"("say \"hi\" now\\")"},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_setup_argument(c.argument), c.escaped) << c.argument;
}

// Each literal quote becomes four quotes, and text that needs wrapping is enclosed in doubled
// quotes, so the empty argument becomes """" and a"b becomes ""a""""b"". For arguments that start
// with a dash and hold an =, only the part after the first = is wrapped (-name=a=b c gives
// -name=""a=b c""). x=my value, which has no dash, and -no equals sign, which has no =, are
// wrapped whole. Unlike the setup rule, /x and backslashes pass through unchanged.
TEST(InstallerPropertyRule, DoublesQuotesInsideTheLaunchArguments) {
  const struct {
    const char* argument;
    const char* escaped;
  } cases[] = {
      {"", R"("""")"},
      {"plain", "plain"},
      {R"(back\slash)", R"(back\slash)"},
      {"/x", "/x"},
      {R"(C:\My Files\a.txt)", R"(""C:\My Files\a.txt"")"},
      {R"(a"b)", R"(""a""""b"")"},
      {R"(say "hi")", R"(""say """"hi"""""")"},
      {"-name=my value", R"(-name=""my value"")"},
      {R"(-name=a"b)", R"(-name=""a""""b"")"},
      {"-name=a=b c", R"(-name=""a=b c"")"},
      {"x=my value", R"(""x=my value"")"},
      {"-no equals sign", R"(""-no equals sign"")"},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_installer_property(c.argument), c.escaped) << c.argument;
}

// The relaunch arguments come in a fixed order: /P /UPDATE /R /ARGS, then each host argument
// through escape_setup_argument. /ARGS stays even when there are no host arguments.
TEST(SetupProgramCommand, HandsOnTheHostArgumentsForTheRelaunch) {
  const struct {
    std::vector<std::string> host_args;
    std::vector<std::string> expected;
  } cases[] = {
      {{}, {"/P", "/UPDATE", "/R", "/ARGS"}},
      {{R"(C:\My Files\a.txt)"}, {"/P", "/UPDATE", "/R", "/ARGS", R"("C:\My Files\a.txt")"}},
      {{"/x", "", R"(a"b\)"}, {"/P", "/UPDATE", "/R", "/ARGS", R"("/x")", R"("")", R"(a\"b\)"}},
  };
  for (const auto& c : cases) {
    const InstallCommand command = setup_program_command(R"(C:\Temp\x-installer.exe)", {.host_args = c.host_args});
    EXPECT_EQ(command.program, R"(C:\Temp\x-installer.exe)");
    EXPECT_THAT(command.arguments, ElementsAreArray(c.expected));
  }
  // command_line joins the arguments with single spaces and leaves the program out. -v needs no
  // quotes, so it stays bare.
  EXPECT_EQ(setup_program_command("s.exe", {.host_args = {"C:\\My Files\\a.txt", "-v"}}).command_line(),
            R"(/P /UPDATE /R /ARGS "C:\My Files\a.txt" -v)");
}

// The defaults are passive mode with relaunch on. Passive adds /P, quiet adds /S, and basic_ui
// adds neither; basic_ui also drops /R but keeps /ARGS. With relaunch off, /R, /ARGS and the host
// arguments all go. installer_args follow after the host arguments.
TEST(SetupProgramCommand, FollowsTheInstallModeAndTheRelaunchSetting) {
  const std::vector<std::string> args = {"a b"};
  EXPECT_THAT(setup_program_command("s.exe", {.mode = InstallMode::passive, .relaunch = false, .host_args = args})
                  .arguments,
              ElementsAre("/P", "/UPDATE"));
  EXPECT_THAT(setup_program_command("s.exe", {.mode = InstallMode::quiet, .host_args = args}).arguments,
              ElementsAre("/S", "/UPDATE", "/R", "/ARGS", R"("a b")"));
  EXPECT_THAT(setup_program_command("s.exe", {.mode = InstallMode::basic_ui, .host_args = args}).arguments,
              ElementsAre("/UPDATE", "/ARGS", R"("a b")"));
  EXPECT_THAT(setup_program_command("s.exe", {.installer_args = {"/D=x"}, .host_args = args}).arguments,
              ElementsAre("/P", "/UPDATE", "/R", "/ARGS", R"("a b")", "/D=x"));
}

// The program is msiexec.exe under System32 of the given root, and the package path comes after /i
// in plain quotes. The host arguments pass through escape_installer_property, are joined with
// spaces, and the result is quoted once more as the LAUNCHAPPARGS value. For example, the path
// C:\My Files\a.txt becomes ""C:\My Files\a.txt"" and then """C:\My Files\a.txt""".
TEST(InstallerPackageCommand, RunsMsiexecWithTheLaunchProperties) {
  const std::string path = R"(C:\Temp\korvel-updater-1\korvel-1.3.0-installer.msi)";
  const std::string quoted = "\"" + path + "\"";
  const struct {
    std::vector<std::string> host_args;
    const char* launch_args;
  } cases[] = {
      {{}, R"(LAUNCHAPPARGS="")"},
      {{R"(C:\My Files\a.txt)"}, R"(LAUNCHAPPARGS="""C:\My Files\a.txt""")"},
      {{"/x", "", "-v"}, R"(LAUNCHAPPARGS="/x """" -v")"},
  };
  for (const auto& c : cases) {
    const InstallCommand command = installer_package_command(path, std::string(R"(C:\Windows)"), {.host_args = c.host_args});
    EXPECT_EQ(command.program, R"(C:\Windows\System32\msiexec.exe)");
    EXPECT_THAT(command.arguments,
                ElementsAre("/i", quoted, "/passive", "/promptrestart", "AUTOLAUNCHAPP=True", c.launch_args));
  }
}

// With no system root the program is a bare msiexec.exe. With relaunch off, AUTOLAUNCHAPP and
// LAUNCHAPPARGS are dropped, so the host argument x never appears.
TEST(InstallerPackageCommand, LeavesOutTheRelaunchWhenToldTo) {
  const InstallCommand command = installer_package_command("p.msi", std::nullopt, {.relaunch = false, .host_args = {"x"}});
  EXPECT_EQ(command.program, "msiexec.exe");
  EXPECT_EQ(command.command_line(), R"(/i "p.msi" /passive /promptrestart)");
}

TEST(InstallMode, ReadsTheSetting) {
  EXPECT_EQ(install_mode_from_setting("passive"), InstallMode::passive);
  EXPECT_EQ(install_mode_from_setting("quiet"), InstallMode::quiet);
  EXPECT_EQ(install_mode_from_setting("basicUi"), InstallMode::basic_ui);
  // An unrecognised setting such as loud falls back to passive.
  EXPECT_EQ(install_mode_from_setting("loud"), InstallMode::passive);
}

}  // namespace
}  // namespace korvel
