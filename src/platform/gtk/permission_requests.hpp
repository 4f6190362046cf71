#pragma once

#include <string>

#include <webkit2/webkit2.h>

namespace korvel::gtk {

// Answers every permission request of the view's pages: the camera alone for
// the host's own page (the page at `app_url`'s origin) is granted, anything
// else is denied. WebKitGTK refuses a request the host leaves unanswered, so
// without this the client could never scan a code with the camera.
void answer_permission_requests(WebKitWebView* view, std::string app_url);

}  // namespace korvel::gtk
