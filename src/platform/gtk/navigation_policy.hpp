#pragma once

#include <string>
#include <vector>

#include <webkit2/webkit2.h>

namespace korvel::gtk {

// Keeps the view on the host's own pages: a navigation of the page or of a
// frame in it goes ahead only to one of `origins`; any other (a link, a
// script setting the location, a file or link dropped on the window) is
// refused and written to the error stream, as is every request for a new
// window. Nothing is opened outside: the client has no way back from a page
// that is not its own, short of a restart.
void keep_on_local_pages(WebKitWebView* view, std::vector<std::string> origins);

}  // namespace korvel::gtk
