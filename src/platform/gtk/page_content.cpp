#include "page_content.hpp"

namespace korvel::gtk {

GObjectPtr<WebKitUserContentManager> make_page_content(const std::vector<std::string>& scripts) {
  auto manager = adopt(webkit_user_content_manager_new());
  for (const std::string& source : scripts) {
    UserScriptPtr script(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                nullptr, nullptr));
    webkit_user_content_manager_add_script(manager.get(), script.get());
  }
  return manager;
}

}  // namespace korvel::gtk
