/*
 * Holds every web view to its allowed origins: keep_on_local_pages hangs a copy of the origins on
 * the view's "decide-policy" signal, on_decide_policy lets a page or frame navigation through only
 * when its address is local, refuses new windows outright, and every refusal is written to the
 * error stream.
 */
#include "navigation_policy.hpp"

#include <cstdio>
#include <string_view>

#include "common/url_origin.hpp"

namespace korvel::gtk {
namespace {

// Enough of an address to tell where it led; a data address can be long.
constexpr std::size_t kShownLength = 200;

// A null address prints as empty; one longer than 200 characters keeps its first 200, then "...",
// so a 250-character data address loses its last 50.
void report_refusal(std::string_view what, const char* address) {
  std::string_view shown = address != nullptr ? address : "";
  const bool cut = shown.size() > kShownLength;
  if (cut) shown = shown.substr(0, kShownLength);
  std::fprintf(stderr, "korvel: refused %.*s to %.*s%s: not the application's own page\n",
               static_cast<int>(what.size()), what.data(), static_cast<int>(shown.size()), shown.data(),
               cut ? "..." : "");
}

const char* requested_address(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  // The vector owned by the signal connection, set in keep_on_local_pages.
  const auto& origins = *static_cast<const std::vector<std::string>*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      // Asked for the page and for each frame in it alike.
      const char* address = requested_address(decision);
      // A request without an address is refused too.
      if (address != nullptr && is_local_address(address, origins)) {
        webkit_policy_decision_use(decision);
      } else {
        report_refusal("a navigation", address);
        webkit_policy_decision_ignore(decision);
      }
      // TRUE marks the decision as made, so WebKit's default handling does not run.
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // Refused whatever the address, local ones included.
      report_refusal("a new window", requested_address(decision));
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      // Answers to navigations that went ahead: the web view's own choice.
      return FALSE;
  }
}

}  // namespace

void keep_on_local_pages(WebKitWebView* view, std::vector<std::string> origins) {
  // The heap copy lives as long as the connection; the destroy notify deletes it when the handler
  // goes with the view.
  g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy),
                        new std::vector<std::string>(std::move(origins)),
                        [](gpointer data, GClosure*) { delete static_cast<std::vector<std::string>*>(data); },
                        GConnectFlags{});
}

}  // namespace korvel::gtk
