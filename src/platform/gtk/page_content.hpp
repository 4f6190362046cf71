#pragma once

#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "gobject_ptr.hpp"

namespace korvel::gtk {

// A content manager that runs `scripts`, in order, at the start of every
// document in every frame, before the page's own scripts.
GObjectPtr<WebKitUserContentManager> make_page_content(const std::vector<std::string>& scripts);

}  // namespace korvel::gtk
