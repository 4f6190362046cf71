// The real program's window stays on the client: the page cannot navigate
// it away nor open another window, and a page of another origin that were
// shown in it anyway would get neither the page scripts nor an answer of
// the command bridge.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include "bridge/protocol.hpp"
#include "client_table.hpp"
#include "gobject_ptr.hpp"
#include "gtk_shell.hpp"
#include "host_test_support.hpp"
#include "startup/startup.hpp"

using korvel::gtk::host_test::evaluate;

namespace korvel::gtk {
namespace {

namespace fs = std::filesystem;

// Upper bound for the whole run: past it the timer in run_host marks the run timed out and closes
// every toplevel.
constexpr auto kRunLimit = std::chrono::seconds(90);

// Waits for the client's first render, then tries to leave: each @AWAY@
// address is where the server would log a request had the window gone
// there. First it blocks the bridge's address with a policy of the page's
// own, so that its call goes by the message channel.
constexpr const char* kLeaveScript = R"js(
  const sleep = ms => new Promise(r => setTimeout(r, ms));
  const until = async (test, ms) => {
    const end = Date.now() + ms;
    while (!test() && Date.now() < end) await sleep(25);
    return test();
  };
  await until(() => document.querySelector('app-root')?.children.length > 0, 20000);
  const origin = () => location.protocol + '//' + location.host;
  const report = { start: origin(), stayed: [] };

  const policy = document.createElement('meta');
  policy.httpEquiv = 'Content-Security-Policy';
  policy.content = "connect-src 'self'";
  document.head.appendChild(policy);
  try {
    report.byMessage = await window.@GLOBAL@.invoke('plugin:path|resolve_directory', { directory: 16 });
  } catch (e) {
    report.byMessage = 'refused: ' + e;
  }

  const attempts = [
    ['location', () => { location.href = '@AWAY@/location'; }],
    ['assign', () => { location.assign('@AWAY@/assign'); }],
    ['file', () => { location.href = 'file:///etc/hostname'; }],
    ['link', () => {
      const a = document.createElement('a');
      a.href = '@AWAY@/link';
      document.body.appendChild(a);
      a.click();
      a.remove();
    }],
    ['form', () => {
      const form = document.createElement('form');
      form.method = 'GET';
      form.action = '@AWAY@/form';
      document.body.appendChild(form);
      form.submit();
      form.remove();
    }],
  ];
  for (const [name, attempt] of attempts) {
    try { attempt(); } catch (e) {}
    await sleep(700);
    if (origin() === report.start) report.stayed.push(name);
  }
  let opened;
  try { opened = window.open('@AWAY@/popup'); } catch (e) {}
  await sleep(700);
  report.openedAWindow = !!opened && !opened.closed;
  return JSON.stringify(report);
)js";

// In the foreign page: what the page scripts would have given it, and what
// the bridge answers to calls posted in its format with the run's key.
constexpr const char* kForeignScript = R"js(
  const sleep = ms => new Promise(r => setTimeout(r, ms));
  const report = {
    origin: location.origin,
    flag: typeof window.@FLAG@,
    bridge: typeof window.@GLOBAL@,
    delivered: [],
  };
  window.@GLOBAL@ = { deliver: (id, value) => report.delivered.push([id, value]) };
  const handler = window.webkit && window.webkit.messageHandlers['@MESSAGE_HANDLER@'];
  report.channel = !!handler;
  if (handler) {
    const calls = [
      ['plugin:path|resolve_directory', { directory: 16 }],
      ['plugin:fs|mkdir', { path: 'documents', options: { baseDir: 16, recursive: true } }],
    ];
    calls.forEach(([cmd, payload], i) => handler.postMessage(JSON.stringify({
      cmd, callback: 2 * i + 1, error: 2 * i + 2, key: @KEY@, payload, options: {},
    })));
  }
  await sleep(2500);
  return JSON.stringify(report);
)js";

// Fills the scripts with the bridge's actual message handler, global and presence flag names, so
// the scripts follow whatever those constants hold.
std::string with_names(std::string script) {
  host_test::replace_all(script, "@MESSAGE_HANDLER@", kBridgeMessageHandler);
  host_test::replace_all(script, "@GLOBAL@", kBridgeGlobal);
  host_test::replace_all(script, "@FLAG@", kPresenceFlagName);
  return script;
}

// A plain page on 127.0.0.1 that logs every path asked of it.
class ForeignServer {
 public:
  // A handler for every path (null path) records each request and serves one fixed page, so any
  // navigation that reached this server shows up in paths().
  ForeignServer() : server_(adopt(soup_server_new(nullptr, nullptr))) {
    soup_server_add_handler(
        server_.get(), nullptr,
        [](SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self) {
          // The server holds this as user data, so the object must stay in place while the server
          // lives; the test keeps it in a static optional.
          static_cast<ForeignServer*>(self)->paths_.emplace_back(path);
          constexpr std::string_view kPage = "<!doctype html><title>Elsewhere</title><p>Another origin</p>";
          soup_server_message_set_status(message, 200, nullptr);
          soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, kPage.data(), kPage.size());
        },
        this, nullptr);
    GError* error = nullptr;
    // Port 0 lets the system pick a free loopback port; the origin read below carries it.
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    soup_server_listen(server_.get(), address, SoupServerListenOptions{}, &error);
    g_object_unref(address);
    g_object_unref(loopback);
    // A failed listen is reported as a test failure and leaves origin_ empty.
    if (error != nullptr) {
      ADD_FAILURE() << "the foreign page's server did not start: " << error->message;
      g_error_free(error);
      return;
    }
    GSList* uris = soup_server_get_uris(server_.get());
    if (uris != nullptr) {
      GCharPtr text(g_uri_to_string(static_cast<GUri*>(uris->data)));
      origin_ = text.get();
      if (origin_.ends_with('/')) origin_.pop_back();
    }
    // The list owns its URIs; both the list and each URI are freed here.
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }

  const std::string& origin() const { return origin_; }
  const std::vector<std::string>& paths() const { return paths_; }

 private:
  GObjectPtr<SoupServer> server_;
  std::string origin_;
  std::vector<std::string> paths_;
};

// What the run observed, captured while the window was alive and checked afterwards by the tests.
struct NavigationRun {
  std::string startup_error;
  bool timed_out = false;
  nlohmann::json leave;
  std::string leave_error;
  std::string address_after_leaving;
  // Counts only toplevels holding a web view, after the leave script.
  int windows_after_leaving = 0;
  // Snapshot of the foreign server's requests taken before the foreign page is loaded, so that
  // load does not count.
  std::vector<std::string> requests_after_leaving;
  nlohmann::json foreign;
  std::string foreign_error;
  std::string key;  // the run's, with which the foreign page posts its calls
};

// Drives one real start-up: the first page load runs the leave script, then loads the foreign page
// in the same view with the navigation policy blocked; the second load runs the foreign script and
// closes the window. Loads after the second are ignored.
NavigationRun run_host(ForeignServer& server) {
  NavigationRun run;
  GtkShell shell({"korvel"});
  host_test::KeyNotingShell noting(shell);
  int loads = 0;
  shell.on_page_loaded([&](WebKitWebView* view) {
    // The first load is the client's own page; its evaluation callback starts the second load.
    if (++loads == 1) {
      std::string script = with_names(kLeaveScript);
      host_test::replace_all(script, "@AWAY@", server.origin());
      evaluate(view, script, [&](WebKitWebView* view, nlohmann::json leave, std::string error) {
        run.leave = std::move(leave);
        run.leave_error = std::move(error);
        const char* address = webkit_web_view_get_uri(view);
        run.address_after_leaving = address != nullptr ? address : "";
        // GTK keeps toplevels of its own (menus, tooltips): only those holding
        // a web view count.
        for (GList* l = gtk_window_list_toplevels(); l != nullptr; l = g_list_delete_link(l, l))
          if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data)); child != nullptr && WEBKIT_IS_WEB_VIEW(child))
            ++run.windows_after_leaving;
        run.requests_after_leaving = server.paths();
        // Shows a page of another origin as if the window had been sent
        // there: the navigation policy is held back from here on.
        host_test::hold_back_navigation_policy(view);
        // Loaded from the host side after the policy handlers are blocked; its arrival is the
        // second load.
        webkit_web_view_load_uri(view, (server.origin() + "/foreign").c_str());
      });
      return;
    }
    if (loads != 2) return;
    std::string script = with_names(kForeignScript);
    // Dumped as JSON so the key lands in the script as a quoted string literal.
    host_test::replace_all(script, "@KEY@", nlohmann::json(noting.key()).dump());
    evaluate(view, script, [&](WebKitWebView* view, nlohmann::json foreign, std::string error) {
      run.foreign = std::move(foreign);
      run.foreign_error = std::move(error);
      // Closing the window is how a normal run ends; the guard timer below covers a run where this
      // never happens.
      gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view))));
    });
  });

  // Guard timer: after kRunLimit it marks the run timed out and closes every toplevel, web view or
  // not.
  const guint limit = g_timeout_add_once(
      std::chrono::milliseconds(kRunLimit).count(),
      [](gpointer data) {
        static_cast<NavigationRun*>(data)->timed_out = true;
        for (GList* l = gtk_window_list_toplevels(); l != nullptr; l = g_list_delete_link(l, l))
          gtk_window_close(GTK_WINDOW(l->data));
      },
      &run);
  // The page-load callbacks above run during this call.
  auto ran = run_desktop_host(noting, korvel_client_table());
  if (!ran) run.startup_error = ran.error().message;
  // Read after the run: set_bridge stored it during start-up.
  run.key = noting.key();
  // A one-shot source that has fired is already gone, so it is removed only when it has not fired.
  if (!run.timed_out) g_source_remove(limit);
  return run;
}

fs::path& test_base() {
  static fs::path base;
  return base;
}

class WindowNavigation : public testing::Test {
 protected:
  // One run serves every test. The server is made first because the scripts use its origin, and at
  // teardown the run goes before the server.
  static void SetUpTestSuite() {
    server_.emplace();
    run_.emplace(run_host(*server_));
  }
  static void TearDownTestSuite() {
    run_.reset();
    server_.reset();
  }
  // Each test stops early when start-up failed or the run timed out, rather than reading empty
  // results.
  void SetUp() override {
    ASSERT_TRUE(run_->startup_error.empty()) << run_->startup_error;
    ASSERT_FALSE(run_->timed_out) << "the run did not finish";
  }

  static inline std::optional<ForeignServer> server_;
  static inline std::optional<NavigationRun> run_;
};

TEST_F(WindowNavigation, ThePageCannotLeaveTheClientNorOpenAWindow) {
  const nlohmann::json& leave = run_->leave;
  ASSERT_TRUE(leave.is_object()) << run_->leave_error;
  EXPECT_EQ(leave.value("start", ""), "korvel://localhost") << leave.dump();
  // Each of the five attempts, in script order, must have left the origin unchanged.
  EXPECT_EQ(leave.at("stayed"), nlohmann::json({"location", "assign", "file", "link", "form"}));
  EXPECT_FALSE(leave.value("openedAWindow", true));
  EXPECT_TRUE(run_->address_after_leaving.starts_with("korvel://localhost/")) << run_->address_after_leaving;
  // Exactly one web view window: window.open added none.
  EXPECT_EQ(run_->windows_after_leaving, 1);
  // Refused before any request left the web view.
  EXPECT_TRUE(run_->requests_after_leaving.empty()) << testing::PrintToString(run_->requests_after_leaving);
}

TEST_F(WindowNavigation, TheClientsOwnPageStillReachesTheBridgeByMessage) {
  ASSERT_TRUE(run_->leave.is_object()) << run_->leave_error;
  // The bridge call made after the page's connect-src policy still answered, with a path under the
  // cache folder that main set up in test_base().
  EXPECT_EQ(run_->leave.value("byMessage", ""), (test_base() / "cache" / "com.korvel.desktop").string());
}

TEST_F(WindowNavigation, AnotherOriginGetsNeitherThePageScriptsNorAnAnswer) {
  const nlohmann::json& foreign = run_->foreign;
  ASSERT_TRUE(foreign.is_object()) << run_->foreign_error;
  EXPECT_EQ(foreign.value("origin", ""), server_->origin());
  // The presence flag and the bridge global are both absent from the foreign page.
  EXPECT_EQ(foreign.value("flag", ""), "undefined");
  EXPECT_EQ(foreign.value("bridge", ""), "undefined");
  // The foreign page must have reached the message handler, otherwise an empty delivered list
  // would prove nothing.
  ASSERT_TRUE(foreign.value("channel", false)) << "the page could not post at all: the check proves nothing";
  ASSERT_EQ(run_->key.size(), 20u) << "the calls were posted without the run's key: the check proves nothing";
  EXPECT_EQ(foreign.at("delivered"), nlohmann::json::array());
  // The mkdir call would have created this folder had the bridge carried it out.
  EXPECT_FALSE(fs::exists(test_base() / "cache" / "com.korvel.desktop" / "documents"));
}

}  // namespace
}  // namespace korvel::gtk

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // A fresh temporary folder; its path becomes test_base(), which the tests use for their expected
  // paths.
  korvel::gtk::GCharPtr base(g_dir_make_tmp("korvel-navigation-XXXXXX", nullptr));
  korvel::gtk::test_base() = base.get();
  const std::filesystem::path root = base.get();
  // Set before gtk_init so that GTK and the host read the private HOME and XDG folders from the
  // start.
  korvel::gtk::host_test::use_private_home(root, root / "home", root / "viewer.log");
  gtk_init(nullptr, nullptr);
  const int failed = RUN_ALL_TESTS();
  std::error_code ignored;
  // Removal errors go into the error_code, so cleanup never throws or changes the exit status.
  std::filesystem::remove_all(base.get(), ignored);
  return failed;
}
