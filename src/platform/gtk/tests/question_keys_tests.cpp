// The question before deactivating a patient, asked in the real program
// window by the keyboard and answered by real key presses: they come through
// the X server's test extension, so WebKitGTK turns them into page events as
// it does a keyboard's, and a key held down repeats at the server's rate.
// The key that asked, pressed again a quarter second later or held down,
// must answer nothing, nor may it once another window has taken the focus
// for a moment and given it back while the key stayed down; pressed anew
// once the question has settled, it answers yes, once. After no, the
// keyboard is back on the button that asked; after yes, on the list.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include "clinic_server.hpp"
#include "signed_in_page.hpp"
#include "x11_keys.hpp"

namespace korvel::gtk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path& test_base() {
  static fs::path base;
  return base;
}

// The patient list with Awa Diop's row alone: her Deactivate button focused,
// as a keyboard user reaches it.
// The window's focus changes are counted, to tell that a switch reached the page.
constexpr const char* kFocusDeactivate = R"js(
  const button = await until(() => document.querySelector('app-patient-list button.deactivate'), 20000);
  if (!button) return JSON.stringify({ page: document.body.innerText.slice(0, 2000) });
  if (!window.focusChanges) {
    window.focusChanges = { blur: 0, focus: 0 };
    addEventListener('blur', () => window.focusChanges.blur++);
    addEventListener('focus', () => window.focusChanges.focus++);
  }
  button.focus();
  return JSON.stringify({ focused: document.activeElement === button, windowFocused: document.hasFocus() });
)js";

// Once the window has the keyboard focus.
constexpr const char* kWindowFocused = R"js(
  return JSON.stringify({ focused: !!(await until(() => document.hasFocus(), 5000)) });
)js";

// Where the question stands, and the deactivations the stand-in received;
// with `@WAIT@` 1, once the question shows, as a press that opens it may
// take its time on a busy machine.
constexpr const char* kQuestionState = R"js(
  if (@WAIT@) await until(() => document.querySelector('app-confirm-dialog'), 5000);
  const log = await (await fetch('@SERVER@/__test__/requests')).json();
  return JSON.stringify({
    open: document.querySelector('app-confirm-dialog') !== null,
    focused: document.activeElement?.className ?? null,
    focusChanges: window.focusChanges ?? null,
    deactivations: log.filter(entry => entry.method === 'DELETE' && /\/patients\/1\/$/.test(entry.path)).length,
  });
)js";

// Once no has been answered: the question gone, the keyboard back on the Deactivate that asked.
constexpr const char* kClosed = R"js(
  const closed = await until(() => document.querySelector('app-confirm-dialog') === null, 5000);
  const backOnButton = !!(await until(() => document.activeElement?.matches('app-patient-list button.deactivate'), 5000));
  return JSON.stringify({ closed, backOnButton });
)js";

// Once yes has been answered: the question gone, the row deactivated and
// drawn anew, the keyboard on the list.
constexpr const char* kDeactivated = R"js(
  const closed = await until(() => document.querySelector('app-confirm-dialog') === null, 5000);
  const reactivate = await until(() => document.querySelector('app-patient-list button.reactivate') !== null, 5000);
  const onList = !!(await until(() => document.activeElement?.matches('app-patient-list [data-list-rows]'), 5000));
  return JSON.stringify({ closed, reactivate, onList });
)js";

std::string with_server(std::string script) {
  const std::string mark = "@SERVER@";
  const auto at = script.find(mark);
  if (at != std::string::npos) script.replace(at, mark.size(), host_test::kClinicServer);
  return script;
}

// The question's state at once, or once it shows.
std::string question_state(bool once_shown) {
  std::string script = kQuestionState;
  script.replace(script.find("@WAIT@"), 6, once_shown ? "1" : "0");
  return script;
}

// How both cases end: Enter, held down, let go; then pressed anew once the
// question has settled.
struct HeldThenYes {
  nlohmann::json after_held = nlohmann::json::object();   // Enter let go, the page given time to answer
  nlohmann::json after_yes = nlohmann::json::object();    // then Enter pressed anew
  nlohmann::json final_state = nlohmann::json::object();
};

// What the keys left, step by step, in the first case.
// Each page report stays an empty object when the run stopped before it.
struct Outcome {
  std::string failure;                                  // why the run stopped short
  nlohmann::json ready = nlohmann::json::object();        // the button focused before the first key
  nlohmann::json after_twice = nlohmann::json::object();  // Enter, then Enter again 250 ms later
  nlohmann::json after_no = nlohmann::json::object();     // then, settled, Escape
  int held_presses = 0;                                   // the presses the window took while Enter was held
  HeldThenYes end;                                        // Enter held down, the server repeating it, then pressed anew
};

// Runs page scripts for the thread that sends the keys: each on GTK's thread,
// waited for, while the window goes on drawing and taking keys. Made on
// GTK's thread; once the window is gone, a script gives an error at once.
class PageFromThread {
  using Flag = std::shared_ptr<std::atomic<bool>>;

 public:
  explicit PageFromThread(WebKitWebView* view) : view_(view) {
    g_signal_connect_data(
        view, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer open) { *static_cast<Flag*>(open)->get() = false; }),
        new Flag(open_), [](gpointer open, GClosure*) { delete static_cast<Flag*>(open); }, GConnectFlags{});
  }

  nlohmann::json run(const std::string& script) {
    struct Call {
      WebKitWebView* view;
      std::string script;
      Flag open;
      std::shared_ptr<std::promise<nlohmann::json>> done;
    };
    auto done = std::make_shared<std::promise<nlohmann::json>>();
    std::future<nlohmann::json> answer = done->get_future();
    g_idle_add_once(
        [](gpointer data) {
          std::unique_ptr<Call> call(static_cast<Call*>(data));
          if (!*call->open) {
            call->done->set_value(nlohmann::json{{"error", "the window is gone"}});
            return;
          }
          host_test::evaluate_page_script(call->view, call->script,
                                          [done = call->done](WebKitWebView*, nlohmann::json result, std::string error) {
                                            done->set_value(error.empty() ? std::move(result) : nlohmann::json{{"error", error}});
                                          });
        },
        new Call{view_, with_server(script), open_, done});
    for (auto waited = 0ms; answer.wait_for(100ms) != std::future_status::ready; waited += 100ms) {
      if (!*open_ || waited > 30s) return nlohmann::json{{"error", "the page did not answer"}};
    }
    return answer.get();
  }

  // Closes the window, unless it is already gone.
  void close() {
    struct Closing {
      WebKitWebView* view;
      Flag open;
    };
    g_idle_add_once(
        [](gpointer data) {
          std::unique_ptr<Closing> closing(static_cast<Closing*>(data));
          if (*closing->open) host_test::close_window_of(closing->view);
        },
        new Closing{view_, open_});
  }

 private:
  WebKitWebView* view_;
  Flag open_ = std::make_shared<std::atomic<bool>>(true);
};

// The Enter presses the view takes from GTK, repeats included.
gboolean count_enter(GtkWidget*, GdkEventKey* event, gpointer count) {
  if (event->keyval == GDK_KEY_Return) ++*static_cast<std::atomic<int>*>(count);
  return FALSE;
}

void tap(X11Keyboard& keys, const char* key) {
  keys.down(key);
  std::this_thread::sleep_for(30ms);
  keys.up(key);
}

// Once Enter, held, has been let go: the question as the page left it, then
// Enter pressed anew, which answers yes.
void then_yes(PageFromThread& page, X11Keyboard& keys, HeldThenYes& end) {
  std::this_thread::sleep_for(300ms);
  end.after_held = page.run(question_state(true));
  tap(keys, "Return");
  end.after_yes = page.run(kDeactivated);
  end.final_state = page.run(question_state(false));
}

// The keyboard ready, the window focused: why not, or nothing.
std::string ready_keyboard(X11Keyboard& keys, unsigned long xid, PageFromThread& page) {
  if (!keys.ready()) return "no X display with the XTEST extension";
  if (!keys.repeat_held_keys(200, 30)) return "the X server kept its auto-repeat rate";
  keys.focus(xid);
  if (!page.run(kWindowFocused).value("focused", false)) return "the window did not get the keyboard focus";
  return "";
}

void send_keys(std::shared_ptr<PageFromThread> on_page, unsigned long xid, const std::atomic<int>& enter_presses,
               Outcome& outcome) {
  PageFromThread& page = *on_page;
  X11Keyboard keys;
  outcome.failure = ready_keyboard(keys, xid, page);
  if (outcome.failure.empty()) {
    outcome.ready = page.run(kFocusDeactivate);

    tap(keys, "Return");
    std::this_thread::sleep_for(250ms);
    tap(keys, "Return");
    std::this_thread::sleep_for(800ms);
    outcome.after_twice = page.run(question_state(true));
    tap(keys, "Escape");
    outcome.after_no = page.run(kClosed);

    page.run(kFocusDeactivate);
    const int before = enter_presses.load();
    keys.down("Return");
    std::this_thread::sleep_for(1500ms);
    keys.up("Return");
    outcome.held_presses = enter_presses.load() - before;
    then_yes(page, keys, outcome.end);
  }
  page.close();
}

// What the keys left in the second case: Enter held while another window
// had the focus for a moment.
struct SwitchOutcome {
  std::string failure;
  nlohmann::json settled = nlohmann::json::object();        // Enter held until the question settled
  int presses_after_return = 0;                             // the presses the window took once it had the focus back
  HeldThenYes end;                                          // let go well past the question's new settling, then pressed anew
};

void hold_across_window_switch(std::shared_ptr<PageFromThread> on_page, unsigned long xid,
                               const std::atomic<int>& enter_presses, SwitchOutcome& outcome) {
  PageFromThread& page = *on_page;
  X11Keyboard keys;
  outcome.failure = ready_keyboard(keys, xid, page);
  if (outcome.failure.empty()) {
    page.run(kFocusDeactivate);
    keys.down("Return");
    std::this_thread::sleep_for(800ms);
    outcome.settled = page.run(question_state(true));
    // Another program's window comes up for a moment, the key still down.
    keys.focus_other_window();
    std::this_thread::sleep_for(300ms);
    const int before = enter_presses.load();
    keys.focus(xid);
    std::this_thread::sleep_for(1500ms);
    keys.up("Return");
    outcome.presses_after_return = enter_presses.load() - before;
    then_yes(page, keys, outcome.end);
  }
  page.close();
}

// Enter, held, answered nothing: the question still open, nothing sent.
// Pressed anew once settled, it answered yes: one deactivation, the
// keyboard on the list.
void expect_nothing_then_yes(const HeldThenYes& end) {
  EXPECT_EQ(end.after_held.value("open", false), true) << end.after_held.dump();
  EXPECT_EQ(end.after_held.value("deactivations", -1), 0) << end.after_held.dump();
  EXPECT_EQ(end.after_yes.value("reactivate", false), true) << end.after_yes.dump();
  EXPECT_EQ(end.after_yes.value("onList", false), true) << end.after_yes.dump();
  EXPECT_EQ(end.final_state.value("deactivations", -1), 1) << end.final_state.dump();
}

class HostWindowQuestionKeys : public host_test::SignedInWindowTest {
 protected:
  HostWindowQuestionKeys() : SignedInWindowTest("admin@demo.korvel.test") {}

  // Opens the patient list on Awa Diop's row, Deactivate focused, and hands
  // the window to `keys` on a thread of its own, counting the Enter presses
  // the view takes.
  template <typename Keys, typename Outcome>
  host_test::PageRun run_keys(Keys keys, Outcome& outcome) {
    std::atomic<int> enter_presses = 0;
    std::thread sender;
    host_test::PageRunOptions options;
    options.prepare = [&enter_presses](WebKitWebView* view) {
      g_signal_connect(view, "key-press-event", G_CALLBACK(count_enter), &enter_presses);
    };
    options.after = [&](WebKitWebView* view, const nlohmann::json& report) {
      if (!report.is_object() || !report.value("focused", false)) {
        host_test::close_window_of(view);
        return;
      }
      sender = std::thread(keys, std::make_shared<PageFromThread>(view), x11_window_of(GTK_WIDGET(view)),
                           std::cref(enter_presses), std::ref(outcome));
    };
    host_test::PageRun run = open_signed_in("/patients?search=awa%20diop", kFocusDeactivate, options);
    if (sender.joinable()) sender.join();
    return run;
  }
};

TEST_F(HostWindowQuestionKeys, TheKeyThatAskedAnswersNothingPressedAgainOrHeldAndYesOnceSettled) {
  Outcome outcome;
  const host_test::PageRun run = run_keys(send_keys, outcome);

  ASSERT_FALSE(run.timed_out) << "the run did not end; loads: " << run.loads;
  ASSERT_TRUE(run.report.is_object()) << run.report_error;
  ASSERT_TRUE(run.report.value("focused", false)) << "no Deactivate button to focus: " << run.report.dump();
  ASSERT_EQ(outcome.failure, "");
  SCOPED_TRACE("before the keys: " + outcome.ready.dump());

  // Enter twice: the second found the question open and answered nothing.
  EXPECT_EQ(outcome.after_twice.value("open", false), true) << outcome.after_twice.dump();
  EXPECT_EQ(outcome.after_twice.value("deactivations", -1), 0) << outcome.after_twice.dump();
  // Settled, Escape answers no, and the keyboard is back where it was.
  EXPECT_EQ(outcome.after_no.value("closed", false), true) << outcome.after_no.dump();
  EXPECT_EQ(outcome.after_no.value("backOnButton", false), true) << outcome.after_no.dump();

  // Held, Enter repeated past the question's settling, and answered nothing.
  EXPECT_GT(outcome.held_presses, 10) << "the X server did not repeat the key held down";
  expect_nothing_then_yes(outcome.end);
}

TEST_F(HostWindowQuestionKeys, EnterHeldWhileAnotherWindowTookTheFocusForAMomentAnswersNothingAndYesOncePressedAnew) {
  SwitchOutcome outcome;
  const host_test::PageRun run = run_keys(hold_across_window_switch, outcome);

  ASSERT_FALSE(run.timed_out) << "the run did not end; loads: " << run.loads;
  ASSERT_TRUE(run.report.is_object()) << run.report_error;
  ASSERT_TRUE(run.report.value("focused", false)) << "no Deactivate button to focus: " << run.report.dump();
  ASSERT_EQ(outcome.failure, "");

  EXPECT_EQ(outcome.settled.value("open", false), true) << outcome.settled.dump();
  // The page heard the window lose the focus and get it back, and the key
  // went on repeating into it past the question's new settling.
  const nlohmann::json changes = outcome.end.after_held.value("focusChanges", nlohmann::json::object());
  EXPECT_GE(changes.value("blur", 0), 1) << outcome.end.after_held.dump();
  EXPECT_GE(changes.value("focus", 0), 1) << outcome.end.after_held.dump();
  EXPECT_GT(outcome.presses_after_return, 10) << "Enter did not repeat into the window once it had the focus back";
  expect_nothing_then_yes(outcome.end);
}

}  // namespace
}  // namespace korvel::gtk

int main(int argc, char** argv) {
  return korvel::gtk::host_test::window_test_main(argc, argv, "korvel-question-keys-XXXXXX",
                                                  korvel::gtk::test_base());
}
