#include "page_content.hpp"

namespace korvel::gtk {

GObjectPtr<WebKitUserContentManager> make_page_content(const std::vector<PageScript>& scripts) {
  auto manager = adopt(webkit_user_content_manager_new());
  for (const PageScript& script : scripts) {
    UserScriptPtr user_script(webkit_user_script_new(
        script.source.c_str(),
        script.top_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(manager.get(), user_script.get());
  }
  return manager;
}

}  // namespace korvel::gtk
