/*
 * Builds the web view's user content manager. Each origin becomes a URL pattern with its port cut
 * off. Every script is added to run at document start, in the top frame only, and only on pages
 * matching those patterns.
 */
#include "page_content.hpp"

namespace korvel::gtk {

std::string page_pattern(const std::string& origin) {
  const std::size_t host = origin.find("://");
  std::string pattern = origin;
  if (host != std::string::npos) {
    // A port follows the host's last ":", outside an IPv6 address's brackets.
    const std::size_t colon = origin.rfind(':');
    if (colon > host + 2 && origin.find(']', colon) == std::string::npos) pattern.resize(colon);
  }
  return pattern + "/*";
}

GObjectPtr<WebKitUserContentManager> make_page_content(const std::vector<std::string>& scripts,
                                                       const std::vector<std::string>& origins) {
  std::vector<std::string> patterns;
  for (const std::string& origin : origins) patterns.push_back(page_pattern(origin));
  std::vector<const char*> allow_list;
  // The pointers borrow from `patterns`, so it must stay alive while the scripts are built. The
  // trailing nullptr ends the list for WebKit.
  for (const std::string& pattern : patterns) allow_list.push_back(pattern.c_str());
  allow_list.push_back(nullptr);

  auto manager = adopt(webkit_user_content_manager_new());
  for (const std::string& script : scripts) {
    UserScriptPtr user_script(webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list.data(),
                                                     nullptr));
    webkit_user_content_manager_add_script(manager.get(), user_script.get());
  }
  return manager;
}

}  // namespace korvel::gtk
