#include "window_icon.hpp"

namespace korvel::gtk {

GObjectPtr<GdkPixbuf> decode_icon(std::span<const std::uint8_t> encoded) {
  if (encoded.empty()) return nullptr;
  auto loader = adopt(gdk_pixbuf_loader_new());
  ErrorSlot error;
  const bool written = gdk_pixbuf_loader_write(loader.get(), encoded.data(), encoded.size(), error.out());
  // The loader must be closed on every path, or it complains when finalized.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? error.out() : nullptr);
  if (!written || !closed) return nullptr;
  return retain(gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

}  // namespace korvel::gtk
