/*
 * Helpers shared by the window tests: running a script in the page and getting back its JSON,
 * blocking the view's navigation policy handlers, small file and string utilities, moving HOME and
 * the XDG folders into a test folder with a logging PDF viewer, and answering a save dialog on a
 * timer. evaluate and answer_save_dialog each hand a heap object to a GLib callback, which takes
 * ownership and frees it when it fires.
 */
#include "host_test_support.hpp"

#include <fstream>
#include <iterator>
#include <memory>

#include "gobject_ptr.hpp"

namespace korvel::gtk::host_test {

// The callback is a captureless lambda, so the Evaluated travels as the user-data pointer and is
// reclaimed by the unique_ptr inside it on both the failure and the success path.
void evaluate(WebKitWebView* view, const std::string& body, Evaluated done) {
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Evaluated> done(static_cast<Evaluated*>(data));
        auto* view = WEBKIT_WEB_VIEW(source);
        ErrorSlot error;
        auto value = adopt(webkit_web_view_call_async_javascript_function_finish(view, result, error.out()));
        // No value means the call failed: done gets a null JSON and the error message.
        if (!value) {
          (*done)(view, nullptr, error.message());
          return;
        }
        // Parsing with exceptions off: text that is not JSON gives a discarded value instead of
        // throwing out of a GLib callback.
        GCharPtr text(jsc_value_to_string(value.get()));
        (*done)(view, nlohmann::json::parse(text.get(), nullptr, false), "");
      },
      new Evaluated(std::move(done)));
}

void hold_back_navigation_policy(WebKitWebView* view) {
  const guint decide = g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW);
  // Matching only unblocked handlers is what ends the loop: each handler found is blocked, so the
  // next search skips it. Handlers connected after this call stay active.
  const auto unblocked = GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_UNBLOCKED);
  while (const gulong handler = g_signal_handler_find(view, unblocked, decide, 0, nullptr, nullptr, nullptr))
    g_signal_handler_block(view, handler);
}

void write_text(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

void replace_all(std::string& text, std::string_view what, std::string_view with) {
  // The search resumes after the inserted text, so a replacement containing `what` is not scanned
  // again: "@A@" replaced by "x@A@" in "@A@" gives "x@A@" once.
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void use_private_home(const std::filesystem::path& base, const std::filesystem::path& home,
                      const std::filesystem::path& viewer_log) {
  namespace fs = std::filesystem;
  const fs::path data = base / "data";
  const fs::path config = base / "config";
  for (const fs::path& folder : {home, data / "applications", config}) fs::create_directories(folder);

  const fs::path viewer = base / "viewer.sh";
  // The viewer only appends its first argument, one per line, so a test reads viewer_log to see
  // which files were opened.
  write_text(viewer, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + viewer_log.string() + "'\n");
  fs::permissions(viewer, fs::perms::owner_all);
  write_text(data / "applications" / "korvel-test-viewer.desktop",
             "[Desktop Entry]\nType=Application\nName=Test viewer\nExec=" + viewer.string() +
                 " %f\nMimeType=application/pdf;\nNoDisplay=true\n");
  // Makes that entry the PDF default under config, which XDG_CONFIG_HOME points at below.
  write_text(config / "mimeapps.list", "[Default Applications]\napplication/pdf=korvel-test-viewer.desktop\n");

  g_setenv("HOME", home.c_str(), TRUE);
  // The file chooser keeps its settings; no session bus here to keep them in.
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  g_setenv("XDG_DATA_HOME", data.c_str(), TRUE);
  g_setenv("XDG_CACHE_HOME", (base / "cache").c_str(), TRUE);
  g_setenv("XDG_CONFIG_HOME", config.c_str(), TRUE);
}

void answer_save_dialog(GtkFileChooserDialog* dialog, std::function<std::filesystem::path(GtkFileChooserDialog*)> choose) {
  struct Answer {
    GObjectPtr<GtkFileChooserDialog> dialog;
    std::function<std::filesystem::path(GtkFileChooserDialog*)> choose;
  };
  // Fires once after 100 ms so the dialog is on screen first; the Answer keeps its own reference
  // to the dialog until then.
  g_timeout_add_once(
      100,
      [](gpointer data) {
        std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
        const std::filesystem::path file = answer->choose(answer->dialog.get());
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(answer->dialog.get());
        // An empty path from choose cancels the dialog.
        if (file.empty()) {
          gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
          return;
        }
        gtk_file_chooser_set_current_folder(chooser, file.parent_path().c_str());
        gtk_file_chooser_set_current_name(chooser, file.filename().c_str());
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
      },
      new Answer{retain(dialog), std::move(choose)});
}

}  // namespace korvel::gtk::host_test
