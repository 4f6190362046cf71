#pragma once

#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "gobject_ptr.hpp"

namespace korvel::gtk {

struct PageScript {
  std::string source;
  // The bridge's script holds the run's key: only the window's own page gets
  // it, never a frame inside it.
  bool top_frame_only = false;
};

// A content manager that runs `scripts`, in order, at the start of every
// document, before the page's own scripts.
GObjectPtr<WebKitUserContentManager> make_page_content(const std::vector<PageScript>& scripts);

}  // namespace korvel::gtk
