#include "site/media_permission.hpp"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(MediaPermission, GrantsTheCameraAloneToTheHostsOwnPage) {
  struct Case {
    bool video;
    bool audio;
    bool screen;
    const char* page;
    const char* app;
    bool granted;
  };
  const Case cases[] = {
      {true, false, false, "korvel://localhost/pharmacy", "korvel://localhost/index.html", true},
      {true, false, false, "korvel://localhost/", "korvel://localhost/index.html", true},
      {true, false, false, "KORVEL://LocalHost/billing?page=2", "korvel://localhost/index.html", true},
      // A development build's page comes from its own server.
      {true, false, false, "http://localhost:4200/pharmacy", "http://localhost:4200/", true},
      {true, true, false, "korvel://localhost/pharmacy", "korvel://localhost/index.html", false},
      {false, true, false, "korvel://localhost/pharmacy", "korvel://localhost/index.html", false},
      // Neither device, or the screen.
      {false, false, false, "korvel://localhost/pharmacy", "korvel://localhost/index.html", false},
      {true, false, true, "korvel://localhost/pharmacy", "korvel://localhost/index.html", false},
      {true, false, false, "https://clinic.example/pharmacy", "korvel://localhost/index.html", false},
      {true, false, false, "korvel://localhost.example/", "korvel://localhost/index.html", false},
      {true, false, false, "http://localhost:4201/", "http://localhost:4200/", false},
      {true, false, false, "http://localhost:4200/", "korvel://localhost/index.html", false},
      {true, false, false, "about:blank", "korvel://localhost/index.html", false},
      {true, false, false, "", "korvel://localhost/index.html", false},
      {true, false, false, "", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(grants_media_request({.video = c.video, .audio = c.audio, .screen = c.screen, .page_url = c.page}, c.app), c.granted)
        << "video " << c.video << ", audio " << c.audio << ", screen " << c.screen << ", page \"" << c.page << "\", app " << c.app;
  }
}

}  // namespace
}  // namespace korvel
