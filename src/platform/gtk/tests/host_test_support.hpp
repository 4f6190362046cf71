#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include "gtk_shell.hpp"
#include "startup/window_shell.hpp"

namespace korvel::gtk::host_test {

// The shell as start-up drives it, noting this run's bridge key on the way:
// a test that must use the key, or look for it where a page script must not
// find it, takes it from here.
class KeyNotingShell final : public WindowShell {
 public:
  explicit KeyNotingShell(GtkShell& shell) : shell_(shell) {}

  void set_bridge(std::string key, std::string script) override {
    key_ = key;
    shell_.set_bridge(std::move(key), std::move(script));
  }
  void register_group(CommandGroup group) override { shell_.register_group(std::move(group)); }
  Result<Unit, ShellError> build(AppContext context) override { return shell_.build(std::move(context)); }
  int run() override { return shell_.run(); }

  const std::string& key() const { return key_; }

 private:
  GtkShell& shell_;
  std::string key_;
};

using Evaluated = std::function<void(WebKitWebView*, nlohmann::json, std::string error)>;

// Runs `body` in the page as the body of an async function that returns JSON
// text, and hands over the parsed value or the failure.
void evaluate(WebKitWebView* view, const std::string& body, Evaluated done);

// Holds back the view's navigation policy, so that a test can show a page of
// another origin in it, as if the view had been sent there.
void hold_back_navigation_policy(WebKitWebView* view);

// Puts `with` in place of every `what` in `text`: a page script's marks.
void replace_all(std::string& text, std::string_view what, std::string_view with);

void write_text(const std::filesystem::path& file, const std::string& text);
// The file's bytes; empty when it cannot be read.
std::string read_text(const std::filesystem::path& file);

// Points HOME and the XDG folders into `base`, so that a run neither reads nor
// leaves anything in the user's, and makes the default PDF viewer a script
// that only appends the file it was asked to open to `viewer_log`.
void use_private_home(const std::filesystem::path& base, const std::filesystem::path& home,
                      const std::filesystem::path& viewer_log);

// Answers a save dialog as a user would, once it has been on screen a
// moment: `seen` reads what it shows first, then `file` is chosen (its
// folder, then its name), or the dialog is cancelled when `file` is empty.
void answer_save_dialog(GtkFileChooserDialog* dialog, std::function<std::filesystem::path(GtkFileChooserDialog*)> choose);

}  // namespace korvel::gtk::host_test
