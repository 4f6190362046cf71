#pragma once

#include <gtk/gtk.h>

namespace korvel::gtk {

// What a window manager reads off a mapped window; kept apart from the test
// so that Xlib's macros stay out of GoogleTest's way.
struct X11Hints {
  bool maximize_requested = false;  // both _NET_WM_STATE_MAXIMIZED_* atoms
  int min_width = 0;                // WM_NORMAL_HINTS minimum size
  int min_height = 0;
};

X11Hints read_x11_hints(GtkWindow* window);

}  // namespace korvel::gtk
