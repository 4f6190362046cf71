/*
 * Connects a permission-request handler that answers every request itself. Media requests go to
 * grants_media_request with the devices asked for and the current page address. Any other kind of
 * request is denied. The app URL is copied to the heap and deleted by the connection's destroy
 * notify, so it lives as long as the handler.
 */
#include "permission_requests.hpp"

#include "site/media_permission.hpp"

namespace korvel::gtk {

namespace {

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
  const auto& app_url = *static_cast<const std::string*>(data);
  bool granted = false;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    // A view with no address yet gives nullptr, so an empty page URL is passed instead.
    const char* page = webkit_web_view_get_uri(view);
    granted = grants_media_request({.video = webkit_user_media_permission_is_for_video_device(media) != FALSE,
                                    .audio = webkit_user_media_permission_is_for_audio_device(media) != FALSE,
                                    .screen = webkit_user_media_permission_is_for_display_device(media) != FALSE,
                                    .page_url = page != nullptr ? page : ""},
                                   app_url);
  }
  if (granted) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  // Answered here: the web view asks nothing more.
  return TRUE;
}

}  // namespace

void answer_permission_requests(WebKitWebView* view, std::string app_url) {
  g_signal_connect_data(view, "permission-request", G_CALLBACK(on_permission_request),
                        new std::string(std::move(app_url)),
                        [](gpointer data, GClosure*) { delete static_cast<std::string*>(data); },
                        GConnectFlags{});
}

}  // namespace korvel::gtk
