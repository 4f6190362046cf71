// The real program (start-up, shell, embedded client, restart) for tests
// that must see it end on its own, with test settings read from the JSON
// file that KORVEL_TEST_HOST names:
//
//   {"launches": file, "report": file, "scripts": [text, ...],
//    "updater": {"endpoints": [...], "pubkey": "..."}, "ca_file": file}
//
// Each start appends a line {"pid", "arguments"} to "launches"; the number of
// lines before it (0 for the first start) picks the start's script from
// "scripts". The script, the body of an async function giving text, runs in
// the first page loaded; its result goes to "report" followed by "-" and the
// start's number, then the window is closed as a user would.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include "gobject_ptr.hpp"
#include "program.hpp"

namespace {

std::string read_text(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int count_lines(const std::string& file) {
  int lines = 0;
  for (char c : read_text(file)) lines += c == '\n';
  return lines;
}

struct PageScript {
  std::string body;
  std::string report;
  bool started = false;
};

void run_script(WebKitWebView* view, PageScript& script) {
  webkit_web_view_call_async_javascript_function(
      view, script.body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto& script = *static_cast<PageScript*>(data);
        auto* view = WEBKIT_WEB_VIEW(source);
        korvel::gtk::ErrorSlot error;
        auto value = korvel::gtk::adopt(webkit_web_view_call_async_javascript_function_finish(view, result, error.out()));
        std::string text = "script failed: " + std::string(error.message());
        if (value) {
          korvel::gtk::GCharPtr chars(jsc_value_to_string(value.get()));
          text = chars.get();
        }
        std::ofstream(script.report, std::ios::binary) << text;
        gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view))));
      },
      &script);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  const char* settings_file = g_getenv("KORVEL_TEST_HOST");
  if (settings_file == nullptr) {
    std::fprintf(stderr, "KORVEL_TEST_HOST names no settings file\n");
    return 2;
  }
  const nlohmann::json settings = nlohmann::json::parse(read_text(settings_file), nullptr, false);
  if (!settings.is_object()) {
    std::fprintf(stderr, "%s is not a JSON object\n", settings_file);
    return 2;
  }

  const std::string launches = settings.value("launches", "");
  const int start = count_lines(launches);
  std::ofstream(launches, std::ios::app) << nlohmann::json{{"pid", getpid()}, {"arguments", arguments}}.dump()
                                          << "\n";

  PageScript script;
  const nlohmann::json scripts = settings.value("scripts", nlohmann::json::array());
  if (start < static_cast<int>(scripts.size())) script.body = scripts[start].get<std::string>();
  script.report = settings.value("report", "") + "-" + std::to_string(start);

  korvel::gtk::ShellTestHooks hooks;
  if (settings.contains("updater")) hooks.updater_settings = korvel::updater_settings_from_json(settings["updater"]);
  if (settings.contains("ca_file")) hooks.update_transfer.ca_file = settings["ca_file"].get<std::string>();

  gtk_init(nullptr, nullptr);
  return korvel::gtk::run_program(arguments, std::move(hooks), [&script](WebKitWebView* view) {
    if (script.started || script.body.empty()) return;
    script.started = true;
    run_script(view, script);
  });
}
