/*
 * Asks the X server what a GTK window told the window manager: whether _NET_WM_STATE holds both
 * maximized atoms, and the minimum size from its WM normal hints. has_atom reads one atom-list
 * property and searches it; read_x11_hints combines the answers and returns default facts for a
 * window without an X11 surface.
 */
#include "x11_hints.hpp"

#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace korvel::gtk {
namespace {

bool has_atom(Display* display, Window xid, const char* property, const char* wanted) {
  Atom type;
  int format;
  unsigned long count, remaining;
  unsigned char* data = nullptr;
  const Atom name = XInternAtom(display, property, False);
  // Up to 64 atoms from the start; a failed read counts as absent.
  if (XGetWindowProperty(display, xid, name, 0, 64, False, XA_ATOM, &type, &format, &count,
                         &remaining, &data) != Success) {
    return false;
  }
  const Atom target = XInternAtom(display, wanted, False);
  bool found = false;
  for (unsigned long i = 0; i < count; ++i) found |= reinterpret_cast<Atom*>(data)[i] == target;
  if (data != nullptr) XFree(data);
  return found;
}

}  // namespace

X11Hints read_x11_hints(GtkWindow* window) {
  X11Hints facts;
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (surface == nullptr || !GDK_IS_X11_WINDOW(surface)) return facts;
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(surface));
  const Window xid = GDK_WINDOW_XID(surface);
  facts.maximize_requested = has_atom(display, xid, "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT") &&
                             has_atom(display, xid, "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_HORZ");
  XSizeHints hints{};
  long supplied = 0;
  // The minimum counts only when PMinSize marks it as set.
  if (XGetWMNormalHints(display, xid, &hints, &supplied) && (hints.flags & PMinSize)) {
    facts.min_width = hints.min_width;
    facts.min_height = hints.min_height;
  }
  return facts;
}

}  // namespace korvel::gtk
