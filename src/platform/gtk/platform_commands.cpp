#include "platform_commands.hpp"

#include <algorithm>
#include <future>
#include <utility>

#include "gobject_ptr.hpp"
#include "main_context.hpp"

namespace korvel::gtk {
namespace {

using DialogAnswer = Result<std::optional<std::string>, CommandError>;

// The folder and the proposed name of a default path: everything up to its
// last "/", and what follows it.
struct FolderAndName {
  std::string folder;
  std::string name;
};

FolderAndName split_default_path(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

// One save dialog that a worker waits for. Answered once: by the user, by
// the dialog going away, or by the shell shutting down, whichever comes
// first.
struct GtkPlatformCommands::PendingDialog {
  std::optional<std::string> default_path;
  GtkPlatformCommands::MainWindow main_window;
  SaveDialogShown shown;
  std::promise<DialogAnswer> answer;
  std::atomic<bool> settled = false;

  void settle(DialogAnswer value) {
    if (!settled.exchange(true)) answer.set_value(std::move(value));
  }
};

GtkPlatformCommands::GtkPlatformCommands(MainWindow main_window, SaveDialogShown dialog_shown)
    : main_window_(std::move(main_window)), dialog_shown_(std::move(dialog_shown)) {}

GtkPlatformCommands::~GtkPlatformCommands() { shut_down(); }

DialogAnswer GtkPlatformCommands::save_dialog(const std::optional<std::string>& default_path) {
  auto pending = std::make_shared<PendingDialog>();
  pending->default_path = default_path;
  pending->main_window = main_window_;
  pending->shown = dialog_shown_;
  std::future<DialogAnswer> answer = pending->answer.get_future();
  {
    std::lock_guard lock(mutex_);
    if (closed_) return std::optional<std::string>();
    pending_.push_back(pending);
  }
  // The task holds all it needs: it must not reach back into an object that
  // a later loop may have outlived.
  post_to_main([pending] { show_dialog(pending); });
  DialogAnswer result = answer.get();
  {
    std::lock_guard lock(mutex_);
    std::erase(pending_, pending);
  }
  return result;
}

void GtkPlatformCommands::show_dialog(const std::shared_ptr<PendingDialog>& pending) {
  if (pending->settled) return;  // shut down before the loop came to it
  GtkWindow* parent = pending->main_window ? pending->main_window() : nullptr;
  // GTK's own translations of its button texts, so the dialog speaks the
  // system's language like the rest of the desktop.
  auto dialog = retain(GTK_FILE_CHOOSER_DIALOG(gtk_file_chooser_dialog_new(
      nullptr, parent, GTK_FILE_CHOOSER_ACTION_SAVE, g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL,
      g_dgettext("gtk30", "_Save"), GTK_RESPONSE_ACCEPT, nullptr)));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  gtk_window_set_modal(GTK_WINDOW(dialog.get()), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog.get()), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog.get()), GTK_RESPONSE_ACCEPT);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (pending->default_path) {
    const FolderAndName start = split_default_path(*pending->default_path);
    // A folder that does not exist leaves the dialog in GTK's own choice.
    if (!start.folder.empty()) gtk_file_chooser_set_current_folder(chooser, start.folder.c_str());
    if (!start.name.empty()) gtk_file_chooser_set_current_name(chooser, start.name.c_str());
  }

  const auto holder = [](const std::shared_ptr<PendingDialog>& p) -> gpointer {
    return new std::shared_ptr<PendingDialog>(p);
  };
  const GClosureNotify release = [](gpointer data, GClosure*) {
    delete static_cast<std::shared_ptr<PendingDialog>*>(data);
  };
  g_signal_connect_data(dialog.get(), "response",
                        G_CALLBACK(+[](GtkDialog* self, gint response, gpointer data) {
                          auto& waiting = *static_cast<std::shared_ptr<PendingDialog>*>(data);
                          if (response == GTK_RESPONSE_ACCEPT) {
                            GCharPtr file(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(self)));
                            if (file) {
                              waiting->settle(std::optional<std::string>(file.get()));
                            } else {
                              waiting->settle(CommandError{"the chosen file is not on a local file system"});
                            }
                          } else {
                            waiting->settle(std::optional<std::string>());
                          }
                          gtk_widget_destroy(GTK_WIDGET(self));
                        }),
                        holder(pending), release, G_CONNECT_DEFAULT);
  // Closed with its window, or any other way than a response: cancelled.
  g_signal_connect_data(dialog.get(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                          (*static_cast<std::shared_ptr<PendingDialog>*>(data))->settle(std::optional<std::string>());
                        }),
                        holder(pending), release, G_CONNECT_DEFAULT);

  gtk_window_present(GTK_WINDOW(dialog.get()));
  if (pending->shown) pending->shown(GTK_FILE_CHOOSER_DIALOG(dialog.get()));
}

Result<Unit, CommandError> GtkPlatformCommands::open_path(const std::string& path) {
  ErrorSlot error;
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, error.out()));
  if (!uri) return CommandError{error.message()};
  // Starts the viewer and returns; the viewer is not waited for.
  if (!g_app_info_launch_default_for_uri(uri.get(), nullptr, error.out())) return CommandError{error.message()};
  return Unit{};
}

void GtkPlatformCommands::restart() {
  restart_requested_ = true;
  post_to_main([] { gtk_main_quit(); });
}

void GtkPlatformCommands::shut_down() {
  std::vector<std::shared_ptr<PendingDialog>> waiting;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    waiting = pending_;
  }
  for (const auto& pending : waiting) pending->settle(std::optional<std::string>());
}

}  // namespace korvel::gtk
