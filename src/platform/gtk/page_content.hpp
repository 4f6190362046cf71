#pragma once

#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "gobject_ptr.hpp"

namespace korvel::gtk {

// A content manager that runs `scripts`, in order, at the start of every
// document of the view's own page (never of a frame inside it) that is
// served from one of `origins`, before the page's own scripts. The bridge's
// script holds the run's key: no other page may get it.
GObjectPtr<WebKitUserContentManager> make_page_content(const std::vector<std::string>& scripts,
                                                       const std::vector<std::string>& origins);

// The web view's pattern for the pages of `origin` ("scheme://host", with
// or without a port): "scheme://host/*". The web view's patterns name no
// port, so a development server's pattern matches its host on any port.
std::string page_pattern(const std::string& origin);

}  // namespace korvel::gtk
