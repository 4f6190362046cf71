#pragma once

#include <string_view>

namespace korvel {

// A page's request for capture devices, as the web view reports it.
struct MediaRequest {
  bool video = false;
  bool audio = false;
  // A capture of the screen rather than of a device.
  bool screen = false;
  // The address of the page that asked.
  std::string_view page_url;
};

// The host answers such requests itself, for the web view refuses any it
// leaves unanswered. Only the camera alone, asked by the host's own page
// (the page at `app_url`'s origin), is granted: the client scans codes and
// records nothing. A microphone, with or without a camera, the screen and
// any other page are refused.
bool grants_media_request(const MediaRequest& request, std::string_view app_url);

}  // namespace korvel
