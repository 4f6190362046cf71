// The real program's start-up (start-up logic, shell, embedded client) in a
// real window on an X server: what the user gets when the program starts.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include "bridge/protocol.hpp"
#include "client_table.hpp"
#include "common/origins.hpp"
#include "gobject_ptr.hpp"
#include "gtk_shell.hpp"
#include "host_test_support.hpp"
#include "startup/startup.hpp"
#include "x11_hints.hpp"

using korvel::gtk::host_test::evaluate;

namespace korvel::gtk {
namespace {

namespace fs = std::filesystem;

// Caps the whole run: when it passes, the timer in run_host marks the run timed out and closes
// every window, so a page that never loads fails the suite instead of hanging it. It leaves room
// for the page probe's own waits of up to 15 s for the first render and 2 s for a policy report.
constexpr auto kRunLimit = std::chrono::seconds(60);

// Runs in the page once it has loaded; everything the page-side checks need,
// as one JSON text. Waits for a painted frame, the client's first render and
// its fonts before looking. page_probe() fills in the @NAME@ placeholders.
constexpr const char* kPageProbe = R"js(
  const frame = () => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
  const sleep = ms => new Promise(r => setTimeout(r, ms));
  const until = async (test, ms) => {
    const end = Date.now() + ms;
    while (!test() && Date.now() < end) await sleep(25);
    return test();
  };

  await frame();
  const rendered = await until(() => document.querySelector('app-root')?.children.length > 0, 15000);
  await document.fonts.ready;
  await frame();

  const report = { rendered };
  report.title = document.title;
  report.lang = document.documentElement.lang;

  const flag = Object.getOwnPropertyDescriptor(window, '@FLAG@');
  report.flag = window.@FLAG@;
  report.flagWritable = flag ? (flag.writable === true || typeof flag.set === 'function') : null;
  try { window.@FLAG@ = false; } catch (e) {}
  report.flagAfterWrite = window.@FLAG@;
  const ipc = window.@GLOBAL@;
  report.bridgeOs = ipc ? ipc.os : null;
  report.bridgeInvoke = ipc ? typeof ipc.invoke : null;

  const body = getComputedStyle(document.body);
  report.fontFamily = body.fontFamily;
  report.background = body.backgroundColor;
  report.interLoaded = document.fonts.check('16px Inter');
  // An icon name in the client's cut icon font: its ligature makes one glyph
  // 1em wide, where the name spelt out in letters would be 5em.
  const icon = document.createElement('span');
  icon.className = 'material-icons';
  icon.textContent = 'close';
  document.body.appendChild(icon);
  await document.fonts.load('24px "Material Icons"', 'close');
  await frame();
  report.iconWidth = icon.getBoundingClientRect().width;
  icon.remove();

  const violations = [];
  document.addEventListener('securitypolicyviolation', e => violations.push(e.violatedDirective));
  const s = document.createElement('script');
  s.textContent = 'window.__injected = 1';
  document.head.appendChild(s);
  await until(() => violations.length > 0, 2000);
  report.injected = typeof window.__injected === 'undefined' ? null : window.__injected;
  report.violations = violations;

  const start = await fetch('/index.html');
  report.startStatus = start.status;
  report.startType = start.headers.get('content-type');
  report.startOrigin = start.headers.get('access-control-allow-origin');
  report.startPolicy = start.headers.get('content-security-policy');

  const link = document.createElement('a');
  link.href = 'https://example.invalid/';
  link.target = '_blank';
  document.body.appendChild(link);
  const click = new MouseEvent('click', { bubbles: true, cancelable: true, composed: true, button: 0 });
  link.dispatchEvent(click);
  link.remove();
  report.blankLinkCancelled = click.defaultPrevented;

  localStorage.setItem('korvel.window-test', 'kept');
  report.origin = location.protocol + '//' + location.host;
  report.secureContext = window.isSecureContext;
  return JSON.stringify(report);
)js";

// The command bridge as the client uses it, then as a page script that is
// not the client's might try to abuse it. The @NAME@ placeholders are filled
// in by bridge_probe(). Each call's outcome is reported as {ok: value} or
// {error: text}.
constexpr const char* kBridgeProbe = R"js(
  const ipc = window.@GLOBAL@;
  const report = {};
  const call = async (name, command, args, headers) => {
    try {
      report[name] = { ok: await ipc.invoke(command, args, headers ? { headers } : undefined) };
    } catch (e) {
      report[name] = { error: String(e) };
    }
    return report[name].ok;
  };
  const cacheOptions = JSON.stringify({ baseDir: 16 });
  // Every byte value, and more than one read of the request's body.
  const pdf = new Uint8Array(5 + 256 * 1024);
  pdf.set([0x25, 0x50, 0x44, 0x46, 0x2d]);
  for (let i = 0; i < 256 * 1024; i++) pdf[5 + i] = i & 0xff;
  const csv = new TextEncoder().encode('id;name\n1;Awa\n');
  const pdfName = 'documents/1700000000000-relevé.pdf';

  const cache = await call('cache', 'plugin:path|resolve_directory', { directory: 16 });
  const downloads = await call('downloads', 'plugin:path|resolve_directory', { directory: 7 });
  await call('mkdir', 'plugin:fs|mkdir', { path: 'documents', options: { baseDir: 16, recursive: true } });
  await call('mkdirAgain', 'plugin:fs|mkdir', { path: 'documents', options: { baseDir: 16, recursive: true } });
  await call('writePdf', 'plugin:fs|write_file', pdf, { path: encodeURIComponent(pdfName), options: cacheOptions });
  await call('readPdf', 'plugin:fs|read_file', { path: pdfName, options: { baseDir: 16 } });
  await call('writeCsvInCache', 'plugin:fs|write_file', csv,
             { path: encodeURIComponent('documents/list.csv'), options: cacheOptions });
  await call('writeOutside', 'plugin:fs|write_file', pdf,
             { path: encodeURIComponent('@BASE@/outside.pdf'), options: 'undefined' });

  const chosen = String(await call('saveChosen', 'plugin:dialog|save',
                                   { options: { defaultPath: downloads + '/patients.csv' } }));
  await call('writeChosen', 'plugin:fs|write_file', csv, { path: encodeURIComponent(chosen), options: 'undefined' });
  await call('writeBesideChosen', 'plugin:fs|write_file', csv,
             { path: encodeURIComponent(chosen.replace(/[^/]*$/, 'other.txt')), options: 'undefined' });
  await call('saveCancelled', 'plugin:dialog|save', { options: { defaultPath: downloads + '/visits.csv' } });

  await call('openPdf', 'plugin:opener|open_path', { path: cache + '/' + pdfName });
  await call('openChosen', 'plugin:opener|open_path', { path: chosen });

  // A page script that is not the client's lays traps for the key wherever
  // a call could hand it over: it wraps what sends requests and messages,
  // and watches what the engine reads or sets on plain objects. The calls
  // that follow, by request and then by message, must work with the traps
  // laid and never spring one with the key (@KEY@, this run's, which only
  // the traps look for).
  const stringify = JSON.stringify;
  const sprung = {};
  const keySeen = [];
  let noting = false;
  const text = value => {
    try {
      if (typeof value === 'string') return value;
      if (value instanceof Headers) return stringify(Array.from(value.entries()));
      if (value instanceof Request) return value.url + stringify(Array.from(value.headers.entries()));
      return stringify(value) ?? String(value);
    } catch (e) {
      return String(value);
    }
  };
  const note = (trap, ...values) => {
    if (noting) return;  // what the trap itself reads springs nothing
    noting = true;
    try {
      sprung[trap] = (sprung[trap] || 0) + 1;
      if (values.some(v => text(v).includes('@KEY@')) && !keySeen.includes(trap)) keySeen.push(trap);
    } finally {
      noting = false;
    }
  };
  const lifts = [];
  const lay = (owner, name, make) => {
    const before = Object.getOwnPropertyDescriptor(owner, name);
    Object.defineProperty(owner, name, { ...make(before), configurable: true });
    lifts.push(() => (before ? Object.defineProperty(owner, name, before) : delete owner[name]));
  };
  const wrap = (owner, name, trap) => lay(owner, name, before => ({
    writable: true,
    value: function (...args) {
      note(trap, ...args);
      return before.value.apply(this, args);
    },
  }));
  // Keeps what is set on a plain object as its own property, as if nothing were there.
  const own = (target, name, value) =>
    Object.defineProperty(target, name, { value, writable: true, enumerable: true, configurable: true });
  wrap(window, 'fetch', 'fetch');
  wrap(Headers.prototype, 'set', 'Headers.set');
  wrap(Headers.prototype, 'append', 'Headers.append');
  wrap(XMLHttpRequest.prototype, 'setRequestHeader', 'XMLHttpRequest.setRequestHeader');
  wrap(JSON, 'stringify', 'JSON.stringify');
  wrap(Object.getPrototypeOf(window.webkit.messageHandlers['@MESSAGE_HANDLER@']), 'postMessage', 'postMessage');
  for (const name of ['@KEY_HEADER@', '@KEY_HEADER@'.toLowerCase()]) {
    lay(Object.prototype, name, () => ({
      set(value) { note('Object.prototype setter', value); own(this, name, value); },
    }));
  }
  // What a request's options, a header list and a JSON value are asked for
  // when they lack it: read from the prototype, with the object at hand.
  for (const name of ['signal', 'credentials', 'mode', 'cache', 'redirect', 'referrer', 'referrerPolicy',
                      'integrity', 'keepalive', 'window', 'priority', 'duplex', 'toJSON', Symbol.iterator]) {
    lay(Object.prototype, name, () => ({
      get() { note('Object.prototype getter', this); return undefined; },
      set(value) { own(this, name, value); },
    }));
  }

  // The page's own request, with a key of its making: the wrapped fetch sees it.
  const wrongKey = await fetch('@BRIDGE@/' + encodeURIComponent('plugin:fs|write_file'), {
    method: 'POST',
    body: pdf,
    headers: {
      'Content-Type': 'application/octet-stream',
      '@KEY_HEADER@': 'x'.repeat(20),
      '@CALLBACK_HEADER@': '1',
      '@ERROR_HEADER@': '2',
      path: encodeURIComponent('documents/wrong-key.pdf'),
      options: cacheOptions,
    },
  });
  report.wrongKey = { status: wrongKey.status, state: wrongKey.headers.get('@STATUS_HEADER@') };

  await call('trappedCache', 'plugin:path|resolve_directory', { directory: 16 });
  await call('trappedWrite', 'plugin:fs|write_file', pdf,
             { path: encodeURIComponent('documents/trapped.pdf'), options: cacheOptions });

  // Once a request to the bridge's address has failed, the page's calls go
  // through the message channel for the rest of its life: this comes last.
  // A policy of the page's own blocks the address.
  const policy = document.createElement('meta');
  policy.httpEquiv = 'Content-Security-Policy';
  policy.content = "connect-src 'self'";
  document.head.appendChild(policy);
  await call('messageWrite', 'plugin:fs|write_file', pdf,
             { path: encodeURIComponent('documents/by-message.pdf'), options: cacheOptions });
  await call('messageRead', 'plugin:fs|read_file', { path: pdfName, options: { baseDir: 16 } });
  await call('messageCache', 'plugin:path|resolve_directory', { directory: 16 });
  while (lifts.length > 0) lifts.pop()();
  report.sprung = sprung;
  report.keySeen = keySeen;
  window.webkit.messageHandlers['@MESSAGE_HANDLER@'].postMessage(JSON.stringify({
    cmd: 'plugin:fs|write_file', callback: 1, error: 2, key: 'x'.repeat(20), payload: [1, 2, 3],
    options: { headers: { 'Content-Type': 'application/octet-stream',
                          path: encodeURIComponent('documents/posted-wrong-key.pdf'), options: cacheOptions } },
  }));
  return JSON.stringify(report);
)js";

// The test's own home, user folders and default PDF viewer, made by main().
struct TestFolders {
  // The folder made by g_dir_make_tmp in main; every other path lies under it, and main deletes it
  // after the tests.
  fs::path base;
  // Handed to use_private_home as the test's home, so a run does not touch the user's.
  fs::path home;
  // Created up front; both save dialogs are expected to open here, and the downloads directory the
  // bridge resolves must equal it.
  fs::path downloads;
  // Not created here; the bridge test expects the resolved cache folder to equal this path, and
  // the file tests look for the probe's writes in its documents folder.
  fs::path app_cache;   // the application cache folder
  // Created up front so the dialog's answer, chosen.txt, names a file in an existing folder.
  fs::path elsewhere;   // outside every scope: where the save dialog is answered
  fs::path viewer_log;  // one line per file the default PDF viewer was started on
};

// A function-local static, so the tests and main share one instance; main fills it before
// RUN_ALL_TESTS, and anything read earlier would be empty paths.
TestFolders& test_folders() {
  static TestFolders folders;
  return folders;
}

// Each search resumes after the text just inserted, so a replacement that contains `what` is never
// replaced again. Example: @G@ with ipc in "@G@.x=@G@": the match at 0 gives "ipc.x=@G@", the
// search from 3 finds 6 and gives "ipc.x=ipc", and the search from 9 ends the loop.
void replace_all(std::string& text, std::string_view what, std::string_view with) {
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// Makes the bridge probe for one run. Header names, the bridge's address, the message handler and
// the global come from the shared protocol constants, so the script speaks the bridge's own
// protocol; the key is written only into the traps' search text.
std::string bridge_probe(const std::string& key) {
  std::string script = kBridgeProbe;
  replace_all(script, "@KEY@", key);
  // Puts writeOutside's target directly in the base folder, outside the cache and the user's
  // choice, where the bridge test expects a refusal.
  replace_all(script, "@BASE@", test_folders().base.string());
  replace_all(script, "@BRIDGE@", kBridgeOrigin);
  replace_all(script, "@KEY_HEADER@", kInvokeKeyHeader);
  replace_all(script, "@CALLBACK_HEADER@", kCallbackHeader);
  replace_all(script, "@ERROR_HEADER@", kErrorCallbackHeader);
  replace_all(script, "@STATUS_HEADER@", kResponseStatusHeader);
  replace_all(script, "@MESSAGE_HANDLER@", kBridgeMessageHandler);
  replace_all(script, "@GLOBAL@", kBridgeGlobal);
  return script;
}

std::string page_probe() {
  std::string script = kPageProbe;
  replace_all(script, "@FLAG@", kPresenceFlagName);
  replace_all(script, "@GLOBAL@", kBridgeGlobal);
  return script;
}

// Rebuilds the probe's PDF bytes: five fixed leading bytes, then 256 KiB counting 0 to 255 over
// and over, 262149 bytes in all; i & 0xff wraps the count, so i = 257 gives 1. Every byte value
// appears, so any text conversion of the body would change the file.
std::vector<std::uint8_t> probe_pdf() {
  std::vector<std::uint8_t> bytes{0x25, 0x50, 0x44, 0x46, 0x2d};
  for (int i = 0; i < 256 * 1024; ++i) bytes.push_back(static_cast<std::uint8_t>(i & 0xff));
  return bytes;
}

// The probe's CSV text; TextEncoder gives UTF-8 and the text is plain ASCII, so these are the
// bytes the page sent.
std::vector<std::uint8_t> probe_csv() {
  const std::string text = "id;name\n1;Awa\n";
  return {text.begin(), text.end()};
}

// Reads the whole file in binary mode, so no line-end conversion alters it; nullopt means the file
// could not be opened, which tells a missing file apart from an empty one.
std::optional<std::vector<std::uint8_t>> file_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the save dialog showed when it opened.
struct DialogSeen {
  std::string folder;
  std::string name;
  bool overwrite_confirmation = false;
  bool modal = false;
  std::string parent_title;
};

// Reads the chooser's state as the hook receives it. The folder and name come back as owned
// strings held by GCharPtr; the parent's title belongs to the parent window and is only copied. An
// empty folder, name or parent_title means GTK gave nothing.
DialogSeen read_dialog(GtkFileChooserDialog* dialog) {
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  DialogSeen seen;
  GCharPtr folder(gtk_file_chooser_get_current_folder(chooser));
  if (folder) seen.folder = folder.get();
  GCharPtr name(gtk_file_chooser_get_current_name(chooser));
  if (name) seen.name = name.get();
  seen.overwrite_confirmation = gtk_file_chooser_get_do_overwrite_confirmation(chooser);
  seen.modal = gtk_window_get_modal(GTK_WINDOW(dialog));
  if (GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(dialog))) {
    if (const char* title = gtk_window_get_title(parent)) seen.parent_title = title;
  }
  return seen;
}

// The user's answers to the save dialogs, in order: a file name chooses that
// file in the folder `elsewhere`, nullopt cancels.
const std::vector<std::optional<std::string>> kDialogAnswers = {"chosen.txt", std::nullopt};

// Read from the window just before the test closes it.
struct WindowFacts {
  std::string title;
  bool maximized = false;
  // Whatever read_x11_hints could read; left at its defaults when the window has no X11 surface.
  X11Hints x11;
  // Whether the process-wide default icon list holds any icon, not an icon set on this window
  // alone.
  bool has_default_icon = false;
};

// Everything one start-up records, filled by the shell's hooks while run_desktop_host runs; the
// whole suite reads this one result.
struct HostRun {
  // Set only when run_desktop_host returned a value; startup_error holds its message otherwise.
  std::optional<int> exit_code;
  std::string startup_error;
  bool timed_out = false;
  // Counts page loads; the probes run on the first only, and a second would show the page was
  // reloaded.
  int loads = 0;
  // Set only once both probes have answered, just before the window is closed; stays empty after a
  // time-out.
  std::optional<WindowFacts> window;
  nlohmann::json page;
  std::string page_error;
  nlohmann::json bridge;
  std::string bridge_error;
  // One entry per save dialog, in the order shown; its index picks the answer from kDialogAnswers.
  std::vector<DialogSeen> dialogs;
};

// The default icon list is a fresh list of icons GTK still holds, so only its nodes are freed, not
// the icons.
WindowFacts read_window(GtkWindow* window) {
  WindowFacts facts;
  facts.title = gtk_window_get_title(window);
  facts.maximized = gtk_window_is_maximized(window);
  GList* icons = gtk_window_get_default_icon_list();
  facts.has_default_icon = icons != nullptr;
  g_list_free(icons);
  facts.x11 = read_x11_hints(window);
  return facts;
}


// Answers a save dialog as the user would: notes what it shows, then picks
// kDialogAnswers[n] in the folder `elsewhere`, or cancels.
void answer_dialog(HostRun& run, GtkFileChooserDialog* dialog) {
  // Example: the first dialog has turn 0 and gets elsewhere/chosen.txt; the second has turn 1,
  // whose nullopt returns an empty path, the cancel; a third, turn 2, is past the list and cancels
  // too. Recording before answering keeps dialogs and turns in step.
  host_test::answer_save_dialog(dialog, [&run](GtkFileChooserDialog* shown) -> fs::path {
    run.dialogs.push_back(read_dialog(shown));
    const std::size_t turn = run.dialogs.size() - 1;
    if (turn >= kDialogAnswers.size() || !kDialogAnswers[turn]) return {};
    return test_folders().elsewhere / *kDialogAnswers[turn];
  });
}

// Starts the program's start-up with a shell whose test hooks inspect the
// first loaded page, use the command bridge from it, answer its save dialogs
// and then close the window, as a user would.
HostRun run_host() {
  HostRun run;
  // run is declared first, so it outlives the shell and every hook that captures it by reference.
  // The save-dialog hook answers each dialog as it opens.
  GtkShell shell({"korvel"}, {.save_dialog_shown = [&run](GtkFileChooserDialog* dialog) { answer_dialog(run, dialog); }});
  // The start-up is given this wrapper rather than the shell itself; its key() is this run's key,
  // handed only to the bridge probe's traps.
  host_test::KeyNotingShell noting(shell);

  shell.on_page_loaded([&run, &noting](WebKitWebView* view) {
    if (++run.loads > 1) return;  // a reload would be a fault; the checks read the first page
    // The bridge probe runs only after the page probe has answered: it wraps globals and adds a
    // policy that blocks the bridge's address, leaving later calls on the message channel, all of
    // which would change what the page probe sees.
    evaluate(view, page_probe(), [&run, &noting](WebKitWebView* view, nlohmann::json page, std::string error) {
      run.page = std::move(page);
      run.page_error = std::move(error);
      evaluate(view, bridge_probe(noting.key()), [&run](WebKitWebView* view, nlohmann::json bridge, std::string error) {
        run.bridge = std::move(bridge);
        run.bridge_error = std::move(error);
        // The window is read after both probes and the dialogs they opened; closing it is what
        // ends run_desktop_host with the exit code the first test checks.
        GtkWindow* window = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view)));
        run.window = read_window(window);
        gtk_window_close(window);
      });
    });
  });

  // A one-shot GLib timer: 60 s as milliseconds is 60000. It closes every toplevel so
  // run_desktop_host returns instead of waiting forever.
  const guint limit = g_timeout_add_once(
      std::chrono::milliseconds(kRunLimit).count(),
      [](gpointer data) {
        static_cast<HostRun*>(data)->timed_out = true;
        // gtk_window_list_toplevels hands back a new list; g_list_delete_link frees each node as
        // the loop moves on, so the list is gone when the loop ends.
        for (GList* l = gtk_window_list_toplevels(); l != nullptr; l = g_list_delete_link(l, l)) {
          gtk_window_close(GTK_WINDOW(l->data));
        }
      },
      &run);

  // Returns once the run has ended; the hooks above fill run while it runs.
  auto ran = run_desktop_host(noting, korvel_client_table());
  if (ran) {
    run.exit_code = ran.value();
  } else {
    run.startup_error = ran.error().message;
  }
  // A once-timer removes itself after firing, so its id is removed only when it has not fired;
  // removing a spent id would make GLib warn.
  if (!run.timed_out) g_source_remove(limit);
  return run;
}

// The application's folder under the user data directory GLib reports, where the local-storage
// test expects its localstorage folder.
fs::path profile_root() { return fs::path(g_get_user_data_dir()) / "com.korvel.desktop"; }

// Every test reads one shared run of the program, made once for the suite, so tests may run in any
// order and a filtered selection still runs the whole start-up.
class HostWindow : public testing::Test {
 protected:
  static void SetUpTestSuite() { run_.emplace(run_host()); }
  static void TearDownTestSuite() { run_.reset(); }

  // A failed assertion here skips the test's body, so each test fails with the start-up error or
  // the time-out instead of with empty facts.
  void SetUp() override {
    ASSERT_TRUE(run_->startup_error.empty()) << run_->startup_error;
    ASSERT_FALSE(run_->timed_out) << "the start page never finished loading";
  }

  const nlohmann::json& page() const { return run_->page; }

  // A page fact as text, so that a failure shows what the page reported.
  static std::string fact(const char* name) {
    const nlohmann::json& page = run_->page;
    if (!page.is_object() || !page.contains(name)) return "<not reported>";
    return page[name].is_string() ? page[name].get<std::string>() : page[name].dump();
  }

  // Empty before SetUpTestSuite and after TearDownTestSuite; the tests dereference it and rely on
  // that order.
  static inline std::optional<HostRun> run_;
};

TEST_F(HostWindow, ClosingTheWindowEndsTheRunWithZero) {
  ASSERT_TRUE(run_->exit_code.has_value());
  EXPECT_EQ(*run_->exit_code, 0);
  // One load means the page was not reloaded during the run.
  EXPECT_EQ(run_->loads, 1);
}

TEST_F(HostWindow, WindowOpensMaximisedWithItsTitleLimitsAndIcon) {
  ASSERT_TRUE(run_->window.has_value());
  const WindowFacts& window = *run_->window;
  EXPECT_EQ(window.title, "Korvel");
  EXPECT_TRUE(window.maximized);
  // GTK's own state and the _NET_WM_STATE atoms on the X window are both checked, so the request
  // reached the window manager; the minimum size is read from the WM normal hints.
  EXPECT_TRUE(window.x11.maximize_requested);
  EXPECT_EQ(window.x11.min_width, 1024);
  EXPECT_EQ(window.x11.min_height, 640);
  EXPECT_TRUE(window.has_default_icon);
}

TEST_F(HostWindow, StartPageIsTheStyledClientFromTheAppOrigin) {
  ASSERT_TRUE(page().is_object()) << run_->page_error;
  // The client's router may rewrite the path; the origin is what matters.
  EXPECT_EQ(fact("origin"), "korvel://localhost");
  // Without it the page loses the APIs kept for secure contexts
  // (crypto.randomUUID, the clipboard...).
  EXPECT_EQ(fact("secureContext"), "true");
  // rendered is the page probe's wait for the client root to gain children; it is false after 15 s
  // without any.
  EXPECT_EQ(fact("rendered"), "true");
  EXPECT_EQ(fact("title"), "Korvel");
  EXPECT_NE(fact("lang"), "");
  EXPECT_TRUE(fact("fontFamily").starts_with("Inter")) << fact("fontFamily");
  EXPECT_EQ(fact("background"), "rgb(248, 250, 252)");
  EXPECT_EQ(fact("interLoaded"), "true");
}

TEST_F(HostWindow, IconNamesAreDrawnAsIconsOfTheShippedFont) {
  ASSERT_TRUE(page().is_object()) << run_->page_error;
  // The icon is set at 24px, so one ligature glyph of 1em measures 24; the name drawn in letters
  // would be far wider.
  EXPECT_EQ(fact("iconWidth"), "24");
}

TEST_F(HostWindow, ShellScriptsGiveThePageTheFlagAndTheBridge) {
  ASSERT_TRUE(page().is_object()) << run_->page_error;
  EXPECT_EQ(fact("flag"), "true");
  // "false" means the descriptor has neither writable set nor a setter; flagAfterWrite shows the
  // probe's write of false did not take.
  EXPECT_EQ(fact("flagWritable"), "false");
  EXPECT_EQ(fact("flagAfterWrite"), "true");
  EXPECT_EQ(fact("bridgeOs"), "linux");
  EXPECT_EQ(fact("bridgeInvoke"), "function");
}

TEST_F(HostWindow, PolicyOfTheSchemeAnswerBlocksInjectedScript) {
  ASSERT_TRUE(page().is_object()) << run_->page_error;
  // The probe reports null while window.__injected stays undefined, that is, when the appended
  // inline script never ran.
  EXPECT_EQ(fact("injected"), "null");
  // "script-src-elem" where the engine reports the finer directive.
  EXPECT_TRUE(fact("violations").starts_with(R"(["script-src)")) << fact("violations");
}

TEST_F(HostWindow, SchemeAnswersReachThePageWithTheirHeaders) {
  ASSERT_TRUE(page().is_object()) << run_->page_error;
  // The probe fetches /index.html from the page's own origin, so these are the headers the
  // scheme's answer carries.
  EXPECT_EQ(fact("startStatus"), "200");
  EXPECT_EQ(fact("startType"), "text/html");
  EXPECT_EQ(fact("startOrigin"), "korvel://localhost");
  EXPECT_NE(fact("startPolicy").find("script-src 'self'"), std::string::npos) << fact("startPolicy");
}

TEST_F(HostWindow, LinkScriptOfTheOpenerGroupRunsInThePage) {
  ASSERT_TRUE(page().is_object()) << run_->page_error;
  // true means some listener in the page called preventDefault on the scripted click of a
  // target=_blank link, so its default action was not taken.
  EXPECT_EQ(fact("blankLinkCancelled"), "true");
}

TEST_F(HostWindow, LocalStorageIsKeptInTheApplicationsOwnFolder) {
  // The page probe wrote a localStorage item, so the store has been used by the time the run ends.
  EXPECT_TRUE(fs::is_directory(profile_root() / "localstorage")) << profile_root();
}

// The outcome of one bridge call of the probe, as the page saw it.
struct CallOutcome {
  const char* call;
  std::optional<std::string> ok;     // the JSON of the answer
  std::optional<std::string> error;  // the refusal text
};

// Dumps the call's {ok} or {error} object. nlohmann keeps object keys sorted, so the page's key
// order never matters: wrongKey dumps as {"state":...,"status":401}.
std::string outcome_of(const nlohmann::json& report, const char* call) {
  if (!report.is_object() || !report.contains(call)) return "<not reported>";
  return report[call].dump();
}

// The expected texts are built with nlohmann too, so they dump exactly as outcome_of does, quoting
// and escapes included.
std::string ok_json(const std::string& value) { return nlohmann::json{{"ok", value}}.dump(); }
// A null answer, as the probe reports for mkdir, writes, opening a file and a cancelled save
// dialog.
std::string ok_null() { return R"({"ok":null})"; }
std::string error_json(const std::string& text) { return nlohmann::json{{"error", text}}.dump(); }

TEST_F(HostWindow, BridgeRunsTheClientsCommandsAndRefusesTheRest) {
  ASSERT_TRUE(run_->bridge.is_object()) << run_->bridge_error;
  const TestFolders& f = test_folders();
  const std::string cache = f.app_cache.string();
  const std::string chosen = (f.elsewhere / "chosen.txt").string();
  const std::string pdf = cache + "/documents/1700000000000-relev\u00e9.pdf";
  struct Case {
    const char* call;
    std::string outcome;
  };
  // In the probe's order. A repeated recursive mkdir succeeds; reading is refused by the command
  // list even in the cache; the cache takes the PDF write but not a CSV; the save dialog's answer
  // admits that one file only, neither a neighbour nor opening it. The trapped and message calls
  // must match their plain twins.
  const Case cases[] = {
      {"cache", ok_json(cache)},
      {"downloads", ok_json(f.downloads.string())},
      {"mkdir", ok_null()},
      {"mkdirAgain", ok_null()},
      {"writePdf", ok_null()},
      {"readPdf", error_json("Command plugin:fs|read_file not allowed by ACL")},
      {"writeCsvInCache", error_json("forbidden path: " + cache + "/documents/list.csv")},
      {"writeOutside", error_json("forbidden path: " + (f.base / "outside.pdf").string())},
      {"saveChosen", ok_json(chosen)},
      {"writeChosen", ok_null()},
      {"writeBesideChosen", error_json("forbidden path: " + (f.elsewhere / "other.txt").string())},
      {"saveCancelled", ok_null()},
      {"openPdf", ok_null()},
      {"openChosen", error_json("Not allowed to open path " + chosen)},
      {"trappedCache", ok_json(cache)},
      {"trappedWrite", ok_null()},
      {"messageWrite", ok_null()},
      {"messageRead", error_json("Command plugin:fs|read_file not allowed by ACL")},
      {"messageCache", ok_json(cache)},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome_of(run_->bridge, c.call), c.outcome) << c.call;
}

TEST_F(HostWindow, PageScriptsThatWrapWhatTheBridgeSendsWithNeverSeeItsKey) {
  ASSERT_TRUE(run_->bridge.is_object()) << run_->bridge_error;
  // The wrapped fetch saw the page's own request, with its forged key.
  EXPECT_GE(run_->bridge["sprung"].value("fetch", 0), 1) << run_->bridge["sprung"].dump();
  // With the traps shown live by the fetch count, an empty keySeen means no wrapped function,
  // setter or getter was ever handed a value containing the key.
  EXPECT_EQ(run_->bridge["keySeen"], nlohmann::json::array()) << run_->bridge["sprung"].dump();
}

TEST_F(HostWindow, WrittenFilesHoldExactlyTheBytesSent) {
  const TestFolders& f = test_folders();
  struct Case {
    const char* how;
    fs::path file;
    std::vector<std::uint8_t> bytes;
  };
  // Three PDFs arrive by different routes into the cache, one CSV into the file the user chose;
  // every byte value sits in the PDF, so truncation or a text round trip would show.
  const Case cases[] = {
      {"by request", f.app_cache / "documents" / "1700000000000-relevé.pdf", probe_pdf()},
      {"by request, with the page's traps laid", f.app_cache / "documents" / "trapped.pdf", probe_pdf()},
      {"by message", f.app_cache / "documents" / "by-message.pdf", probe_pdf()},
      {"where the user chose", f.elsewhere / "chosen.txt", probe_csv()},
  };
  for (const Case& c : cases) {
    const auto bytes = file_bytes(c.file);
    ASSERT_TRUE(bytes.has_value()) << c.how << ": " << c.file;
    // Compared whole, but not printed whole.
    EXPECT_EQ(bytes->size(), c.bytes.size()) << c.how;
    // EXPECT_TRUE keeps a mismatch from printing both 256 KiB vectors; the size check above prints
    // the lengths instead.
    EXPECT_TRUE(*bytes == c.bytes) << c.how;
  }
}

TEST_F(HostWindow, RefusedCallsWriteNothing) {
  const TestFolders& f = test_folders();
  // The page's own request with a forged key is answered 401 with an error state header.
  EXPECT_EQ(outcome_of(run_->bridge, "wrongKey"), R"({"state":"error","status":401})");
  const fs::path refused[] = {
      f.app_cache / "documents" / "wrong-key.pdf",
      f.app_cache / "documents" / "posted-wrong-key.pdf",
      f.app_cache / "documents" / "list.csv",
      f.base / "outside.pdf",
      f.elsewhere / "other.txt",
  };
  // The answers alone do not show that nothing reached the disk, so each refused target is checked
  // to be absent.
  for (const fs::path& file : refused) EXPECT_FALSE(fs::exists(file)) << file;
}

TEST_F(HostWindow, SaveDialogOpensModalInTheDefaultFoldersWithTheProposedNames) {
  ASSERT_EQ(run_->dialogs.size(), 2u);
  const char* names[] = {"patients.csv", "visits.csv"};
  for (std::size_t i = 0; i < 2; ++i) {
    const DialogSeen& seen = run_->dialogs[i];
    // Both defaultPaths name a file in the resolved downloads folder; the dialog must split them
    // into that folder and the file name.
    EXPECT_EQ(seen.folder, test_folders().downloads.string()) << i;
    EXPECT_EQ(seen.name, names[i]) << i;
    EXPECT_TRUE(seen.overwrite_confirmation) << i;
    // Modal and transient for the main window, so it stays above it and blocks it.
    EXPECT_TRUE(seen.modal) << i;
    EXPECT_EQ(seen.parent_title, "Korvel") << i;
  }
}

TEST_F(HostWindow, OpeningAPdfStartsTheDefaultViewerWithoutWaitingForIt) {
  // The viewer is started, not waited for: its record may come a moment
  // after the command's answer, and is read until its line has ended.
  const fs::path expected = test_folders().app_cache / "documents" / "1700000000000-relevé.pdf";
  std::string opened;
  // Up to 100 reads 50 ms apart, about 5 s; the whole log is reread each time and the loop stops
  // once the text ends in a newline, so a half-written line is never compared.
  for (int tries = 0; tries < 100 && !opened.ends_with('\n'); ++tries) {
    if (auto bytes = file_bytes(test_folders().viewer_log)) opened.assign(bytes->begin(), bytes->end());
    if (!opened.ends_with('\n')) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Exactly one line: openPdf started the viewer on the cache file, and the refused openChosen
  // started nothing.
  EXPECT_EQ(opened, expected.string() + "\n");
}

}  // namespace
}  // namespace korvel::gtk

namespace {

// A home, user folders and configuration of the test's own, so that a run
// neither reads nor leaves anything in the user's, and a default PDF viewer
// that only records what it was asked to open.
void make_test_folders(const std::string& base) {
  namespace fs = std::filesystem;
  auto& f = korvel::gtk::test_folders();
  // Every other path is derived from base, so the whole test tree goes with main's remove_all.
  f.base = base;
  f.home = f.base / "home";
  f.downloads = f.home / "Downloads";
  // Where the bridge test expects the resolved cache directory to be.
  f.app_cache = f.base / "cache" / "com.korvel.desktop";
  f.elsewhere = f.base / "elsewhere";
  f.viewer_log = f.base / "viewer.log";
  // Only downloads and elsewhere exist up front; the cache's documents folder is left for the
  // probe's mkdir to make.
  fs::create_directories(f.downloads);
  fs::create_directories(f.elsewhere);
  // Called from main before gtk_init, so the private home is in place before GTK starts.
  korvel::gtk::host_test::use_private_home(f.base, f.home, f.viewer_log);
}

}  // namespace

int main(int argc, char** argv) {
  // Runs first so gtest's own flags are taken out of argv.
  testing::InitGoogleTest(&argc, argv);
  // g_dir_make_tmp replaces XXXXXX with a unique suffix and creates the folder; GCharPtr frees the
  // returned name.
  korvel::gtk::GCharPtr base(g_dir_make_tmp("korvel-window-XXXXXX", nullptr));
  make_test_folders(base.get());
  gtk_init(nullptr, nullptr);
  const int failed = RUN_ALL_TESTS();
  std::error_code ignored;
  // An error_code keeps a failed removal from throwing; the tests' outcome is returned either way.
  std::filesystem::remove_all(base.get(), ignored);
  return failed;
}
