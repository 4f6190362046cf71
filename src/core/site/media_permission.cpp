/*
 * Decides capture requests from the device flags and an origin comparison.
 */
#include "site/media_permission.hpp"

#include <string>

#include "common/url_origin.hpp"

namespace korvel {

bool grants_media_request(const MediaRequest& request, std::string_view app_url) {
  if (!request.video || request.audio || request.screen) return false;
  const std::string page = url_origin(request.page_url);
  // An empty page origin is refused, so two empty origins never count as a match.
  return !page.empty() && page == url_origin(app_url);
}

}  // namespace korvel
