#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "bridge/commands.hpp"

namespace korvel::gtk {

// Called on the main thread with the save dialog once it is shown. Only
// tests set it, to answer the dialog (gtk_dialog_response) as a user would.
using SaveDialogShown = std::function<void(GtkFileChooserDialog* dialog)>;

// What the native commands need from GTK. The calls arrive on the bridge's
// worker threads; whatever touches GTK is done on the main thread while the
// worker waits.
class GtkPlatformCommands final : public PlatformCommands {
 public:
  // `main_window` (main thread) gives the window "main", or nullptr once it
  // is gone.
  using MainWindow = std::function<GtkWindow*()>;

  explicit GtkPlatformCommands(MainWindow main_window, SaveDialogShown dialog_shown = {});
  ~GtkPlatformCommands() override;

  GtkPlatformCommands(const GtkPlatformCommands&) = delete;
  GtkPlatformCommands& operator=(const GtkPlatformCommands&) = delete;

  Result<std::optional<std::string>, CommandError> save_dialog(
      const std::optional<std::string>& default_path) override;
  Result<Unit, CommandError> open_path(const std::string& path) override;
  void restart() override;

  // Whether a restart ended the loop: the program then starts itself again.
  bool restart_requested() const { return restart_requested_; }

  // Main thread, once the loop has ended: every dialog still waiting is
  // answered as cancelled, so that no worker waits for a loop that no longer
  // runs, and no dialog opens from now on.
  void shut_down();

 private:
  struct PendingDialog;
  static void show_dialog(const std::shared_ptr<PendingDialog>& pending);

  MainWindow main_window_;
  SaveDialogShown dialog_shown_;
  std::atomic<bool> restart_requested_ = false;

  std::mutex mutex_;
  bool closed_ = false;
  std::vector<std::shared_ptr<PendingDialog>> pending_;
};

}  // namespace korvel::gtk
