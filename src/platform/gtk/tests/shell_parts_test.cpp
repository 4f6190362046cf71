// The shell's pieces that decide something on their own, apart from a
// running window.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gobject_ptr.hpp"
#include "main_window.hpp"
#include "window_icon.hpp"

namespace korvel::gtk {
namespace {

// A valid 48 x 32 RGBA PNG, made here so the test does not depend on the
// artwork's size.
std::vector<std::uint8_t> small_png() {
  auto pixbuf = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 48, 32));
  gdk_pixbuf_fill(pixbuf.get(), 0x0f3d5eff);
  gchar* buffer = nullptr;
  gsize size = 0;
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
  auto resolved = resolve_window_address("http://[::1/");
  ASSERT_FALSE(resolved);
  EXPECT_NE(resolved.error().description.find("http://[::1/"), std::string::npos);
}

}  // namespace
}  // namespace korvel::gtk
