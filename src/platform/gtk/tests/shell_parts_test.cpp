// The shell's pieces that decide something on their own, apart from a
// running window.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/delivery.hpp"
#include "gobject_ptr.hpp"
#include "installer_launcher.hpp"
#include "main_window.hpp"
#include "page_content.hpp"
#include "updater_commands.hpp"
#include "window_icon.hpp"

namespace korvel::gtk {
namespace {

// A valid 48 x 32 RGBA PNG, made here so the test does not depend on the
// artwork's size.
std::vector<std::uint8_t> small_png() {
  // The pixbuf has an alpha channel and 8 bits per sample; the fill value only needs to give the
  // PNG some pixels.
  auto pixbuf = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 48, 32));
  gdk_pixbuf_fill(pixbuf.get(), 0x0f3d5eff);
  gchar* buffer = nullptr;
  gsize size = 0;
  // GLib allocates the buffer; GCharPtr takes ownership, and the vector below copies the bytes
  // before that pointer frees them.
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", nullptr, nullptr));
  GCharPtr owned(buffer);
  return {owned.get(), owned.get() + size};
}

TEST(WindowIcon, DecodesAPngAndGivesNoIconForAnythingElse) {
  const std::vector<std::uint8_t> png = small_png();
  // Not tried: a truncated PNG, which the PNG loader accepts as a partial
  // image without an error.
  const std::vector<std::uint8_t> header_only(png.begin(), png.begin() + 8);
  const std::vector<std::uint8_t> garbage{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};

  auto icon = decode_icon(png);
  ASSERT_TRUE(icon);
  EXPECT_EQ(gdk_pixbuf_get_width(icon.get()), 48);
  EXPECT_EQ(gdk_pixbuf_get_height(icon.get()), 32);

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // Each input must give no icon: empty bytes, the signature alone, and text that is not an image
  // at all.
  for (const Case& c : {Case{"empty", {}}, Case{"signature only", header_only}, Case{"garbage", garbage}}) {
    EXPECT_FALSE(decode_icon(c.bytes)) << c.name;
  }
}

TEST(WindowAddress, RelativeAddressesResolveUnderTheAppOrigin) {
  struct Case {
    const char* address;
    const char* opened;
  };
  const Case cases[] = {
      {"index.html", "korvel://localhost/index.html"},
      {"/index.html", "korvel://localhost/index.html"},
      {"", "korvel://localhost/"},
      {"patients?page=2#top", "korvel://localhost/patients?page=2#top"},
      {"http://localhost:4200/", "http://localhost:4200/"},
  };
  for (const Case& c : cases) {
    auto resolved = resolve_window_address(c.address);
    ASSERT_TRUE(resolved) << c.address << ": " << resolved.error().description;
    EXPECT_EQ(resolved.value(), c.opened) << c.address;
  }
}

TEST(WindowAddress, MalformedAbsoluteAddressIsAnError) {
  // The IPv6 bracket is never closed; the error must quote the address as it was given.
  auto resolved = resolve_window_address("http://[::1/");
  ASSERT_FALSE(resolved);
  EXPECT_NE(resolved.error().description.find("http://[::1/"), std::string::npos);
}


TEST(PageContent, PatternsNameTheHostsOfTheOwnPagesWithoutPorts) {
  const struct {
    const char* origin;
    const char* pattern;
  } cases[] = {
      {"korvel://localhost", "korvel://localhost/*"},
      {"http://localhost:4200", "http://localhost/*"},
      {"http://[::1]", "http://[::1]/*"},
      {"http://[::1]:4200", "http://[::1]/*"},
  };
  for (const auto& c : cases) EXPECT_EQ(page_pattern(c.origin), c.pattern) << c.origin;
}

TEST(InstallerLauncher, RefusesWindowsInstallerPackagesWhateverTheFolder) {
  // The command of an installer package runs msiexec.exe from the Windows
  // folder when one is known, else by its bare name.
  const char* programs[] = {"msiexec.exe", "C:\\Windows\\System32\\msiexec.exe", "MSIEXEC.EXE"};
  GtkInstallerLauncher launcher;
  // Every spelling is refused with the same message, whether it is a bare name, a full path, or
  // upper case.
  for (const char* program : programs) {
    auto started = launcher.start({program, {"/i", "/tmp/korvel-1.3.0-installer.msi", "/passive"}});
    ASSERT_FALSE(started) << program;
    EXPECT_EQ(started.error(),
              "a Windows Installer package (.msi) cannot be installed on this system: it has no msiexec.exe")
        << program;
  }
}

// A launcher that must never be reached: the calls below fail before.
class NoLauncher final : public InstallerLauncher {
 public:
  // It returns success after recording the failure, so a wrongly reached launcher does not hide
  // the failures checked after it.
  Result<Unit, std::string> start(const InstallCommand&) override {
    ADD_FAILURE() << "an installer was started";
    return Unit{};
  }
  void exit_host() override { ADD_FAILURE() << "the host was ended"; }
};

TEST(UpdaterCommands, DownloadRefusesMalformedArgumentsAndEndsTheChannelOfAFailedCall) {
  Updater updater({}, this_updater_host("1.2.7", {}));
  NoLauncher launcher;
  std::vector<std::string> to_page;
  CommandTable table;
  add_updater_commands(table, updater, launcher, [&](std::string script) { to_page.push_back(std::move(script)); });
  const CommandHandler* handler = table.find("updater", "download_and_install");
  ASSERT_NE(handler, nullptr);

  struct Case {
    std::string argument;
    const char* error;
    std::vector<std::string> to_page;
  };
  // Every refusal of a malformed argument starts with this prefix; the last case's message does
  // not.
  const std::string prefix = "invalid args for command plugin:updater|download_and_install: ";
  // A channel argument as the page's bridge writes it, numbered 7.
  const std::string channel = "\"" + std::string(kChannelPrefix) + "7\"";
  // Each malformed case breaks one more rule than the one before it; a bare "7" without the
  // channel prefix is not a channel. Only the last case is well formed. It reaches the update
  // lookup, which fails, and it ends channel 7 through the page.
  const Case cases[] = {
      {R"([1, 2])", "the argument must be an object", {}},
      {R"({"rid": 1})", "`onEvent` must be a channel", {}},
      {R"({"onEvent": "7", "rid": 1})", "`onEvent` must be a channel", {}},
      {R"({"onEvent": )" + channel + "}", "`rid` must be the number of an update", {}},
      {R"({"onEvent": )" + channel + R"(, "rid": -1})", "`rid` must be the number of an update", {}},
      {R"({"onEvent": )" + channel + R"(, "rid": 1, "restartAfterInstall": "no"})",
       "`restartAfterInstall` must be a boolean", {}},
      {R"({"onEvent": )" + channel + R"(, "rid": 1, "timeout": 1.5})", "`timeout` must be a number of milliseconds", {}},
      // Well formed, but no update was offered under that number.
      {R"({"onEvent": )" + channel + R"(, "rid": 99})", nullptr, {channel_end_script(7, 0)}},
  };
  const HeaderList headers;
  FileScopes scopes{PermissionSet{}};
  for (const Case& c : cases) {
    // Cleared for each case, so every case checks only the scripts it sent itself.
    to_page.clear();
    const std::variant<nlohmann::json, Bytes> argument = nlohmann::json::parse(c.argument);
    const CommandCall call{"plugin:updater|download_and_install", argument, headers, nullptr, nullptr, scopes};
    const CommandResult result = (*handler)(call);
    // Every case fails, the well-formed one included.
    ASSERT_FALSE(result) << c.argument;
    EXPECT_EQ(result.error().message,
              c.error ? prefix + c.error : std::string("no update is kept under the number 99"))
        << c.argument;
    // Only the well-formed call writes to the page; a refused argument sends nothing.
    EXPECT_EQ(to_page, c.to_page) << c.argument;
  }
}

}  // namespace
}  // namespace korvel::gtk
