/*
 * Drives a real X server for the GTK tests. The constructor opens a display connection of its own
 * and records whether the server offers the XTest extension. Callers give focus to a window,
 * either the one `x11_window_of` finds or a window this connection creates. They set the server's
 * auto-repeat, then press and release keys by name. The destructor destroys the extra window, if
 * one was made, before it closes the connection.
 */
#include "x11_keys.hpp"

#include <gdk/gdkx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace korvel::gtk {

X11Keyboard::X11Keyboard() : display_(XOpenDisplay(nullptr)) {
  int event_base, error_base, major, minor;
  // The version and event outputs are not used. The query only decides `ready_`, and it is skipped
  // when the display could not be opened.
  ready_ = display_ != nullptr && XTestQueryExtension(display_, &event_base, &error_base, &major, &minor);
}

X11Keyboard::~X11Keyboard() {
  // Without a connection there is neither a window to destroy nor a display to close.
  if (display_ == nullptr) return;
  if (other_window_ != 0) XDestroyWindow(display_, other_window_);
  XCloseDisplay(display_);
}

void X11Keyboard::focus(unsigned long xid) {
  XSetInputFocus(display_, xid, RevertToPointerRoot, CurrentTime);
  // XSync waits until the server has applied the focus change, so a key sent right after it goes
  // to the new window.
  XSync(display_, False);
}

void X11Keyboard::focus_other_window() {
  if (other_window_ == 0) {
    // Created once, at 320 by 200 and with no border. Later calls reuse it, so the destructor has
    // a single window to destroy.
    other_window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 320, 200, 0, 0, 0);
    // MapNotify is delivered only with StructureNotifyMask selected, and the loop below waits for
    // it.
    XSelectInput(display_, other_window_, StructureNotifyMask);
    XMapRaised(display_, other_window_);
    // Focus goes only to a window the server shows.
    XEvent event;
    do {
      // Blocks until a structure event for this window arrives. Events other than MapNotify, such
      // as a configure, are read and dropped.
      XWindowEvent(display_, other_window_, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
  }
  // On repeated calls the window may lie under another one, so it is raised again before it takes
  // focus.
  XRaiseWindow(display_, other_window_);
  focus(other_window_);
}

bool X11Keyboard::repeat_held_keys(unsigned delay_ms, unsigned interval_ms) {
  // Repeat is switched on for the whole server, and the Xkb call then sets the delay and interval,
  // both in milliseconds, on the core keyboard.
  XAutoRepeatOn(display_);
  const bool set = XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, delay_ms, interval_ms);
  XSync(display_, False);
  return set;
}

void X11Keyboard::down(const char* key) { send(key, true); }

void X11Keyboard::up(const char* key) { send(key, false); }

void X11Keyboard::send(const char* key, bool pressed) {
  const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(key));
  XTestFakeKeyEvent(display_, code, pressed ? True : False, CurrentTime);
  // Flushes without waiting for the server, so a held key is not delayed by a round trip.
  XFlush(display_);
}

unsigned long x11_window_of(GtkWidget* widget) {
  GdkWindow* surface = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
  // Gives 0 when the toplevel has no GdkWindow yet or is not backed by X11.
  return surface != nullptr && GDK_IS_X11_WINDOW(surface) ? GDK_WINDOW_XID(surface) : 0;
}

}  // namespace korvel::gtk
