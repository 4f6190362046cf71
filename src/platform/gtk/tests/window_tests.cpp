// The real program's start-up (start-up logic, shell, embedded client) in a
// real window on an X server: what the user gets when the program starts.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include "client_table.hpp"
#include "gobject_ptr.hpp"
#include "gtk_shell.hpp"
#include "startup.hpp"
#include "x11_hints.hpp"

namespace korvel::gtk {
namespace {

namespace fs = std::filesystem;

constexpr auto kRunLimit = std::chrono::seconds(60);

// Runs in the page once it has loaded; everything the page-side checks need,
// as one JSON text. Waits for a painted frame, the client's first render and
// its fonts before looking.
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

  const flag = Object.getOwnPropertyDescriptor(window, '__KORVEL_DESKTOP__');
  report.flag = window.__KORVEL_DESKTOP__;
  report.flagWritable = flag ? (flag.writable === true || typeof flag.set === 'function') : null;
  try { window.__KORVEL_DESKTOP__ = false; } catch (e) {}
  report.flagAfterWrite = window.__KORVEL_DESKTOP__;
  const ipc = window.__KORVEL_IPC__;
  report.bridgeOs = ipc ? ipc.os : null;
  report.bridgeInvoke = ipc ? typeof ipc.invoke : null;

  const body = getComputedStyle(document.body);
  report.fontFamily = body.fontFamily;
  report.background = body.backgroundColor;
  report.interLoaded = document.fonts.check('16px Inter');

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

struct WindowFacts {
  std::string title;
  bool maximized = false;
  X11Hints x11;
  bool has_default_icon = false;
};

struct HostRun {
  std::optional<int> exit_code;
  std::string startup_error;
  bool timed_out = false;
  int loads = 0;
  std::optional<WindowFacts> window;
  nlohmann::json page;
  std::string page_error;
};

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

// Starts the program's start-up with a shell whose test hook inspects the
// first loaded page and then closes the window, as a user would.
HostRun run_host() {
  HostRun run;
  GtkShell shell;

  shell.on_page_loaded([&run](WebKitWebView* view) {
    if (++run.loads > 1) return;  // a reload would be a fault; the checks read the first page
    webkit_web_view_call_async_javascript_function(
        view, kPageProbe, -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto& run = *static_cast<HostRun*>(data);
          auto* view = WEBKIT_WEB_VIEW(source);
          ErrorSlot error;
          auto value = adopt(webkit_web_view_call_async_javascript_function_finish(view, result, error.out()));
          if (value) {
            GCharPtr text(jsc_value_to_string(value.get()));
            run.page = nlohmann::json::parse(text.get(), nullptr, false);
          } else {
            run.page_error = error.message();
          }
          GtkWindow* window = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view)));
          run.window = read_window(window);
          gtk_window_close(window);
        },
        &run);
  });

  const guint limit = g_timeout_add_once(
      std::chrono::milliseconds(kRunLimit).count(),
      [](gpointer data) {
        static_cast<HostRun*>(data)->timed_out = true;
        for (GList* l = gtk_window_list_toplevels(); l != nullptr; l = g_list_delete_link(l, l)) {
          gtk_window_close(GTK_WINDOW(l->data));
        }
      },
      &run);

  auto ran = run_desktop_host(shell, korvel_client_table());
  if (ran) {
    run.exit_code = ran.value();
  } else {
    run.startup_error = ran.error().message;
  }
  if (!run.timed_out) g_source_remove(limit);
  return run;
}

fs::path profile_root() { return fs::path(g_get_user_data_dir()) / "com.korvel.desktop"; }

class HostWindow : public testing::Test {
 protected:
  static void SetUpTestSuite() { run_.emplace(run_host()); }
  static void TearDownTestSuite() { run_.reset(); }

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

  static inline std::optional<HostRun> run_;
};

TEST_F(HostWindow, ClosingTheWindowEndsTheRunWithZero) {
  ASSERT_TRUE(run_->exit_code.has_value());
  EXPECT_EQ(*run_->exit_code, 0);
  EXPECT_EQ(run_->loads, 1);
}

TEST_F(HostWindow, WindowOpensMaximisedWithItsTitleLimitsAndIcon) {
  ASSERT_TRUE(run_->window.has_value());
  const WindowFacts& window = *run_->window;
  EXPECT_EQ(window.title, "Korvel");
  EXPECT_TRUE(window.maximized);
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
  EXPECT_EQ(fact("rendered"), "true");
  EXPECT_EQ(fact("title"), "Korvel");
  EXPECT_NE(fact("lang"), "");
  EXPECT_TRUE(fact("fontFamily").starts_with("Inter")) << fact("fontFamily");
  EXPECT_EQ(fact("background"), "rgb(248, 250, 252)");
  EXPECT_EQ(fact("interLoaded"), "true");
}

TEST_F(HostWindow, ShellScriptsGiveThePageTheFlagAndTheBridge) {
  ASSERT_TRUE(page().is_object()) << run_->page_error;
  EXPECT_EQ(fact("flag"), "true");
  EXPECT_EQ(fact("flagWritable"), "false");
  EXPECT_EQ(fact("flagAfterWrite"), "true");
  EXPECT_EQ(fact("bridgeOs"), "linux");
  EXPECT_EQ(fact("bridgeInvoke"), "function");
}

TEST_F(HostWindow, PolicyOfTheSchemeAnswerBlocksInjectedScript) {
  ASSERT_TRUE(page().is_object()) << run_->page_error;
  EXPECT_EQ(fact("injected"), "null");
  // "script-src-elem" where the engine reports the finer directive.
  EXPECT_TRUE(fact("violations").starts_with(R"(["script-src)")) << fact("violations");
}

TEST_F(HostWindow, SchemeAnswersReachThePageWithTheirHeaders) {
  ASSERT_TRUE(page().is_object()) << run_->page_error;
  EXPECT_EQ(fact("startStatus"), "200");
  EXPECT_EQ(fact("startType"), "text/html");
  EXPECT_EQ(fact("startOrigin"), "korvel://localhost");
  EXPECT_NE(fact("startPolicy").find("script-src 'self'"), std::string::npos) << fact("startPolicy");
}

TEST_F(HostWindow, LinkScriptOfTheOpenerGroupRunsInThePage) {
  ASSERT_TRUE(page().is_object()) << run_->page_error;
  EXPECT_EQ(fact("blankLinkCancelled"), "true");
}

TEST_F(HostWindow, LocalStorageIsKeptInTheApplicationsOwnFolder) {
  EXPECT_TRUE(fs::is_directory(profile_root() / "localstorage")) << profile_root();
}

}  // namespace
}  // namespace korvel::gtk

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // A profile of the test's own, so that a run neither reads nor leaves a
  // session in the user's.
  korvel::gtk::GCharPtr home(g_dir_make_tmp("korvel-window-XXXXXX", nullptr));
  const std::string base = home.get();
  g_setenv("XDG_DATA_HOME", (base + "/data").c_str(), TRUE);
  g_setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), TRUE);
  gtk_init(nullptr, nullptr);
  const int failed = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(base, ignored);
  return failed;
}
