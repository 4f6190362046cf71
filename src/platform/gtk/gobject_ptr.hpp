#pragma once

// Owning pointers for the GLib, GObject and WebKit values the shell holds, so
// that every reference it takes is given back on every path, early returns
// included, without a hand-written unref.

#include <memory>
#include <utility>

#include <glib-object.h>
#include <glib.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

namespace korvel::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// A strong reference to a GObject of type T.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already owns (a "transfer full" return).
template <class T>
GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}

// Takes a reference of its own to an object someone else owns ("transfer
// none"). A floating reference (a fresh widget) is sunk, so the pointer owns
// it whether or not a container takes it later.
template <class T>
GObjectPtr<T> retain(T* object) {
  if (object != nullptr) {
    g_object_ref_sink(object);
  }
  return GObjectPtr<T>(object);
}

template <auto Free>
struct CallFree {
  template <class T>
  void operator()(T* value) const {
    Free(value);
  }
};

using GCharPtr = std::unique_ptr<gchar, CallFree<g_free>>;
using GStrvPtr = std::unique_ptr<gchar*, CallFree<g_strfreev>>;
using GErrorPtr = std::unique_ptr<GError, CallFree<g_error_free>>;
using GBytesPtr = std::unique_ptr<GBytes, CallFree<g_bytes_unref>>;
using SoupHeadersPtr = std::unique_ptr<SoupMessageHeaders, CallFree<soup_message_headers_unref>>;
using UserScriptPtr = std::unique_ptr<WebKitUserScript, CallFree<webkit_user_script_unref>>;

// Collects a GError out-parameter: `call(..., error.out())`.
class ErrorSlot {
 public:
  GError** out() { return &raw_; }
  GErrorPtr take() { return GErrorPtr(std::exchange(raw_, nullptr)); }
  explicit operator bool() const { return raw_ != nullptr; }
  const char* message() const { return raw_ != nullptr ? raw_->message : ""; }
  ~ErrorSlot() { take(); }

  ErrorSlot() = default;
  ErrorSlot(const ErrorSlot&) = delete;
  ErrorSlot& operator=(const ErrorSlot&) = delete;

 private:
  GError* raw_ = nullptr;
};

}  // namespace korvel::gtk
