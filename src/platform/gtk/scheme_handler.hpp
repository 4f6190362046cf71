#pragma once

#include <webkit2/webkit2.h>

#include "site/site_settings.hpp"

namespace korvel::gtk {

// Serves the host's own origin to the web views of one web context: each
// request is answered on a small worker pool from the embedded client, and
// the answer is handed to WebKit back on the main context.
//
// Must outlive the web context it is registered with, and is destroyed on the
// main thread; destruction waits for the answers still being computed.
class SchemeHandler {
 public:
  explicit SchemeHandler(SiteSettings site);
  ~SchemeHandler();

  SchemeHandler(const SchemeHandler&) = delete;
  SchemeHandler& operator=(const SchemeHandler&) = delete;

  // Registers the app scheme with `web_context` and marks it as secure and
  // CORS-enabled, so that the client's module scripts and fetches to its own
  // origin are allowed.
  void attach(WebKitWebContext* web_context);

 private:
  static void on_request(WebKitURISchemeRequest* request, gpointer self);
  static void answer_on_worker(gpointer job, gpointer self);

  const SiteSettings site_;
  GThreadPool* pool_;
};

}  // namespace korvel::gtk
