#pragma once

#include <functional>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "bridge/dispatch.hpp"

namespace korvel::gtk {

// Carries the page's native command calls to the bridge and its answers
// back: requests to the bridge's own scheme, and posts to the message
// channel that the page falls back to when those requests are blocked. The
// bridge runs on a worker pool (a command may wait for a dialog or a
// download); everything WebKit sees happens on the main thread.
//
// Created, used and destroyed on the main thread; must outlive the web
// context and the content managers it is attached to. Destruction waits for
// the calls still running.
class BridgeHandler {
 public:
  // Who sent a request, from the web view it came from (main thread). A view
  // that is not a window's gets empty labels, which no grant matches.
  using CallerOf = std::function<BridgeCaller(WebKitWebView*)>;

  BridgeHandler(Bridge& bridge, CallerOf caller_of);
  ~BridgeHandler();

  BridgeHandler(const BridgeHandler&) = delete;
  BridgeHandler& operator=(const BridgeHandler&) = delete;

  // Registers the bridge's scheme, secure (the page is a secure context and
  // may fetch it) and CORS-enabled (the page's origin is another one).
  void attach(WebKitWebContext* web_context);

  // Takes the calls that the pages of `view`, the web view of the window
  // `label`, post to the message channel of `content`.
  //
  // The web view does not say which frame posted a message, and its address
  // changes as soon as a navigation starts, before the new page is there. So
  // a message is taken only while the view's last committed page is one of
  // `origins`, the pages into which the page scripts (the bridge and its
  // key) go; between a navigation's start and its commit, and on any other
  // page, messages are dropped unanswered. An answer is delivered only to
  // the page that asked: not after the view has started another load.
  void listen(WebKitUserContentManager* content, WebKitWebView* view, const std::string& label,
              std::vector<std::string> origins);

 private:
  struct Route;
  static void on_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_message(WebKitUserContentManager* content, WebKitJavascriptResult* result, gpointer route);
  static void work(gpointer job, gpointer self);
  void push(gpointer job);

  Bridge& bridge_;
  CallerOf caller_of_;
  GThreadPool* pool_;
};

}  // namespace korvel::gtk
