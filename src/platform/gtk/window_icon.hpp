#pragma once

#include <cstdint>
#include <span>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "gobject_ptr.hpp"

namespace korvel::gtk {

// Decodes the encoded window icon; an image that does not decode gives no
// icon (null), since a window without an icon is still usable.
GObjectPtr<GdkPixbuf> decode_icon(std::span<const std::uint8_t> encoded);

}  // namespace korvel::gtk
