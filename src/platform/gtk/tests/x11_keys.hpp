#pragma once

#include <gtk/gtk.h>

struct _XDisplay;

namespace korvel::gtk {

// Key presses sent through the X server's test extension (XTEST), which
// reach the window as a keyboard's do: the server repeats a key held down at
// its auto-repeat rate. It has a connection of its own to the display, so a
// thread other than GTK's may use it; kept apart from the tests so that
// Xlib's macros stay out of GoogleTest's way.
class X11Keyboard {
 public:
  X11Keyboard();
  ~X11Keyboard();
  X11Keyboard(const X11Keyboard&) = delete;
  X11Keyboard& operator=(const X11Keyboard&) = delete;

  // The display answered and has the test extension.
  bool ready() const { return ready_; }

  // Gives the keyboard focus to the X window `xid` (`x11_window_of`).
  void focus(unsigned long xid);
  // Maps a window of this connection's own, on top, and gives it the
  // keyboard focus, as another program's window coming up takes it; a key
  // held meanwhile repeats into that window.
  void focus_other_window();
  // Turns the server's auto-repeat on: a key held repeats after `delay_ms`,
  // then every `interval_ms`. False when the server refused.
  bool repeat_held_keys(unsigned delay_ms, unsigned interval_ms);

  // `key`: an X key name, "Return", "Escape".
  void down(const char* key);
  void up(const char* key);

 private:
  void send(const char* key, bool pressed);

  _XDisplay* display_ = nullptr;
  bool ready_ = false;
  unsigned long other_window_ = 0;
};

// The X window of `widget`'s toplevel; call it on GTK's thread.
unsigned long x11_window_of(GtkWidget* widget);

}  // namespace korvel::gtk
