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
// start's number, then the window is closed as a user would. A start's entry
// may also be a list of scripts, one for each load of the page: once one has
// given its result the page is loaded again, as signing in does, for the
// next; the report is then the JSON list of their results.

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
  std::vector<std::string> bodies;  // one for each load of the page, in order
  bool listed = false;              // given as a list: the report lists the results
  std::vector<std::string> results;
  std::string report;
  bool running = false;
};

// Runs the script of this load of the page.
void run_script(WebKitWebView* view, PageScript& script) {
  script.running = true;
  webkit_web_view_call_async_javascript_function(
      view, script.bodies[script.results.size()].c_str(), -1, nullptr, nullptr, nullptr, nullptr,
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
        script.results.push_back(std::move(text));
        script.running = false;
        if (script.results.size() < script.bodies.size()) {
          webkit_web_view_reload(view);
          return;
        }
        std::ofstream(script.report, std::ios::binary)
            << (script.listed ? nlohmann::json(script.results).dump() : script.results.front());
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
  if (start < static_cast<int>(scripts.size())) {
    const nlohmann::json& entry = scripts[start];
    script.listed = entry.is_array();
    script.bodies = script.listed ? entry.get<std::vector<std::string>>() : std::vector{entry.get<std::string>()};
  }
  script.report = settings.value("report", "") + "-" + std::to_string(start);

  korvel::gtk::ShellTestHooks hooks;
  if (settings.contains("updater")) hooks.updater_settings = korvel::updater_settings_from_json(settings["updater"]);
  if (settings.contains("ca_file")) hooks.update_transfer.ca_file = settings["ca_file"].get<std::string>();

  gtk_init(nullptr, nullptr);
  return korvel::gtk::run_program(arguments, std::move(hooks), [&script](WebKitWebView* view) {
    if (script.running || script.results.size() >= script.bodies.size()) return;
    run_script(view, script);
  });
}
