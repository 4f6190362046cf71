/*
 * Turns a computed answer into a WebKit scheme response. The body is wrapped in GBytes without a
 * copy and served as a memory stream of known length. The status gets its standard reason phrase,
 * the headers are attached, and then the request is finished.
 */
#include "scheme_response.hpp"

#include <memory>
#include <string_view>

#include "gobject_ptr.hpp"

namespace korvel::gtk {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  // Header names compare regardless of ASCII case, so "content-type" matches too. The sizes are
  // checked first because the compare looks only at a.size() bytes.
  return a.size() == b.size() && g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The body moves into the GBytes instead of being copied: a PDF or a
// script bundle can be megabytes.
GBytesPtr take_body(std::vector<std::uint8_t> body) {
  auto owned = std::make_unique<std::vector<std::uint8_t>>(std::move(body));
  // Read before the call below: its arguments are evaluated in no fixed order, and owned.release()
  // in that same call leaves `owned` empty. The free function deletes the vector when the GBytes'
  // last reference goes.
  const auto* data = owned->data();
  const auto size = owned->size();
  return GBytesPtr(g_bytes_new_with_free_func(
      data, size, [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, owned.release()));
}

}  // namespace

void finish_scheme_request(WebKitURISchemeRequest* request, int status,
                           const std::vector<std::pair<std::string, std::string>>& headers,
                           std::vector<std::uint8_t> body) {
  GBytesPtr bytes = take_body(std::move(body));
  const auto length = static_cast<gint64>(g_bytes_get_size(bytes.get()));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = adopt(webkit_uri_scheme_response_new(stream.get(), length));

  const auto code = static_cast<guint>(status);
  webkit_uri_scheme_response_set_status(response.get(), code, soup_status_get_phrase(code));
  SoupHeadersPtr soup_headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  for (const auto& [name, value] : headers) {
    if (same_name(name, "Content-Type")) webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
    soup_message_headers_append(soup_headers.get(), name.c_str(), value.c_str());
  }
  // The header set is handed to the response, which takes ownership of it.
  webkit_uri_scheme_response_set_http_headers(response.get(), soup_headers.release());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace korvel::gtk
