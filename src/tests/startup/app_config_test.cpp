#include <gtest/gtest.h>

#include "common/url_origin.hpp"
#include "startup/app_context.hpp"
#include "startup/build_settings.hpp"

namespace korvel {
namespace {

TEST(UrlOrigin, KeepsSchemeHostAndPortOnly) {
  struct Case {
    std::string_view url;
    std::string_view origin;
  };
  const Case cases[] = {
      {"https://clinic.example.org/api/v1", "https://clinic.example.org"},
      {"http://127.0.0.1:8000/api/v1", "http://127.0.0.1:8000"},
      {"HTTPS://Clinic.Example.org", "https://clinic.example.org"},
      {"https://user:secret@clinic.example.org/x", "https://clinic.example.org"},
      {"https://audio.example.org?x=1", "https://audio.example.org"},
      {"clinic.example.org/api", ""},
      {"https:///api", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(url_origin(c.url), c.origin) << c.url;
}

TEST(AppConfig, DescribesTheMainWindow) {
  const AppConfig config = make_app_config();
  EXPECT_EQ(config.product_name, "Korvel");
  EXPECT_EQ(config.identifier, "com.korvel.desktop");
  EXPECT_EQ(config.version, "1.2.7");
  ASSERT_EQ(config.windows.size(), 1u);
  const WindowConfig& w = config.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "Korvel");
  EXPECT_EQ(std::pair(w.width, w.height), std::pair(1280, 800));
  EXPECT_EQ(std::pair(w.min_width, w.min_height), std::pair(1024, 640));
  EXPECT_TRUE(w.centered && w.maximized && w.create && w.resizable && w.decorations && w.visible);
}

TEST(AppConfig, PolicyAllowsTheConfiguredServersAndNothingForScripts) {
  const AppConfig config = make_app_config();
  const std::string api = url_origin(build_settings::api_base_url);
  const std::string audio = url_origin(build_settings::help_audio_base_url);
  const CspDirectives expected = {
      {"default-src", {"'self'"}},
      {"connect-src", {"'self'", "ipc:", "ipc://localhost", api}},
      {"font-src", {"'self'", "data:"}},
      {"img-src", {"'self'", "data:", "blob:", api}},
      {"media-src", {"'self'", audio}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"base-uri", {"'self'"}},
      {"form-action", {"'self'"}},
      {"frame-ancestors", {"'none'"}},
  };
  EXPECT_EQ(config.csp, expected);
  EXPECT_EQ(config.csp_exempt_directives, std::vector<std::string>{"style-src"});
}

TEST(AppConfig, UpdaterSettingsComeFromTheBuild) {
  const auto updater = make_app_config().group_settings.at("updater");
  EXPECT_EQ(updater.at("endpoints"), nlohmann::json::array({build_settings::update_endpoint}));
  EXPECT_EQ(updater.at("pubkey"), build_settings::update_public_key);
  EXPECT_EQ(updater.at("windows").at("installMode"), "passive");
}

}  // namespace
}  // namespace korvel
