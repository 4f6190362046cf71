#include "main_context.hpp"

#include <glib.h>

namespace korvel::gtk {

void post_to_main(std::function<void()> task) {
  GSource* source = g_idle_source_new();
  // Default rather than idle priority: answers to the page must not wait
  // behind every redraw.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

}  // namespace korvel::gtk
