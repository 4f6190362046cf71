#include "bridge_handler.hpp"

#include <memory>
#include <string_view>
#include <utility>

#include "common/origins.hpp"
#include "common/url_origin.hpp"
#include "gobject_ptr.hpp"
#include "main_context.hpp"
#include "scheme_response.hpp"

namespace korvel::gtk {
namespace {

// A command may hold its thread for as long as a dialog stays open or a
// download runs; enough threads that a few such calls do not hold up the
// quick ones behind them.
constexpr int kWorkerThreads = 8;

constexpr gsize kReadChunk = 64 * 1024;

const std::string kScheme(kBridgeScheme);
const std::string kMessageSignal = "script-message-received::" + std::string(kBridgeMessageHandler);

HeaderList request_headers(WebKitURISchemeRequest* request) {
  HeaderList list;
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (headers == nullptr) return list;
  soup_message_headers_foreach(
      headers,
      [](const char* name, const char* value, gpointer out) {
        static_cast<HeaderList*>(out)->emplace_back(name, value);
      },
      &list);
  return list;
}

Result<Bytes, std::string> read_all(GInputStream* stream) {
  Bytes bytes;
  if (stream == nullptr) return bytes;
  while (true) {
    const std::size_t filled = bytes.size();
    bytes.resize(filled + kReadChunk);
    ErrorSlot error;
    const gssize got = g_input_stream_read(stream, bytes.data() + filled, kReadChunk, nullptr, error.out());
    if (got < 0) return std::string(error.message());
    bytes.resize(filled + static_cast<std::size_t>(got));
    if (got == 0) return bytes;
  }
}

// One call on its way through the pool: gathered on the main thread, worked
// on a worker, delivered (and released, with the WebKit objects it holds)
// back on the main thread.
struct Job {
  virtual ~Job() = default;
  virtual void work(Bridge& bridge) = 0;
  virtual void deliver() = 0;
};

struct RequestJob final : Job {
  GObjectPtr<WebKitURISchemeRequest> request;
  GObjectPtr<GInputStream> body;  // read on the worker: an upload can be large
  BridgeCaller caller;
  BridgeRequest call;
  BridgeAnswer answer;

  void work(Bridge& bridge) override {
    auto read = read_all(body.get());
    if (!read) {
      answer = {.status = 500, .headers = bridge_cors_headers(), .body = {}};
      answer.headers.emplace_back("Content-Type", "text/plain");
      const std::string text = "cannot read the request's body: " + read.error();
      answer.body.assign(text.begin(), text.end());
      return;
    }
    call.body = std::move(read).value();
    answer = bridge.answer(caller, call);
  }

  void deliver() override {
    finish_scheme_request(request.get(), answer.status, answer.headers, std::move(answer.body));
  }
};

// What the view shows, as far as the message channel is concerned; read and
// written on the main thread only.
struct ShownPage {
  std::vector<std::string> origins;
  std::uint64_t load = 0;  // counts the loads started in the view
  bool local = false;      // the load `load` committed a page of `origins`
  std::string address;     // that page's address, when local
};

struct MessageJob final : Job {
  GObjectPtr<WebKitWebView> view;
  std::shared_ptr<const ShownPage> page;
  std::uint64_t load;  // of the page that posted the message
  BridgeCaller caller;
  std::string page_url;
  std::string message;
  std::string script;

  void work(Bridge& bridge) override { script = bridge.answer_message(caller, page_url, message); }

  void deliver() override {
    // The page that asked is gone: the answer would reach another one.
    if (script.empty() || page->load != load || !page->local) return;
    webkit_web_view_evaluate_javascript(view.get(), script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  }
};

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  ShownPage& page = **static_cast<std::shared_ptr<ShownPage>*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      // From here until the commit the view's address is the one asked for,
      // while the page still shown is the previous one.
      ++page.load;
      page.local = false;
      page.address.clear();
      break;
    case WEBKIT_LOAD_COMMITTED: {
      // The committed address decides, as it decides whether the page
      // scripts went into the page.
      const char* address = webkit_web_view_get_uri(view);
      page.local = address != nullptr && is_local_address(address, page.origins);
      page.address = page.local ? address : "";
      break;
    }
    default:
      break;
  }
}

}  // namespace

// What a content manager's message signal needs: the view is held weakly,
// since the content manager may outlive it.
struct BridgeHandler::Route {
  BridgeHandler* handler;
  std::string label;
  GWeakRef view;
  std::shared_ptr<ShownPage> page;
};

BridgeHandler::BridgeHandler(Bridge& bridge, CallerOf caller_of) : bridge_(bridge), caller_of_(std::move(caller_of)) {
  pool_ = g_thread_pool_new(&BridgeHandler::work, this, kWorkerThreads, FALSE, nullptr);
}

BridgeHandler::~BridgeHandler() {
  // Lets the queued calls finish; their deliveries are posted to the main
  // context, which owns them from then on.
  g_thread_pool_free(pool_, FALSE, TRUE);
}

void BridgeHandler::attach(WebKitWebContext* web_context) {
  webkit_web_context_register_uri_scheme(web_context, kScheme.c_str(), &BridgeHandler::on_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme.c_str());
}

void BridgeHandler::listen(WebKitUserContentManager* content, WebKitWebView* view, const std::string& label,
                           std::vector<std::string> origins) {
  auto page = std::make_shared<ShownPage>();
  page->origins = std::move(origins);
  g_signal_connect_data(view, "load-changed", G_CALLBACK(&on_load_changed), new std::shared_ptr<ShownPage>(page),
                        [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<ShownPage>*>(data); },
                        G_CONNECT_DEFAULT);
  auto* route = new Route{this, label, {}, std::move(page)};
  g_weak_ref_init(&route->view, view);
  g_signal_connect_data(content, kMessageSignal.c_str(), G_CALLBACK(&BridgeHandler::on_message), route,
                        [](gpointer data, GClosure*) {
                          auto* route = static_cast<Route*>(data);
                          g_weak_ref_clear(&route->view);
                          delete route;
                        },
                        G_CONNECT_DEFAULT);
  webkit_user_content_manager_register_script_message_handler(content, std::string(kBridgeMessageHandler).c_str());
}

void BridgeHandler::push(gpointer job) {
  // A non-exclusive pool only queues here; it never refuses a job.
  g_thread_pool_push(pool_, job, nullptr);
}

void BridgeHandler::on_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* handler = static_cast<BridgeHandler*>(self);
  auto job = std::make_unique<RequestJob>();
  job->request = retain(request);
  job->body = adopt(webkit_uri_scheme_request_get_http_body(request));
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  job->call.method = method != nullptr ? method : "GET";
  job->call.address = webkit_uri_scheme_request_get_uri(request);
  job->call.headers = request_headers(request);
  job->caller = handler->caller_of_(webkit_uri_scheme_request_get_web_view(request));
  handler->push(static_cast<Job*>(job.release()));
}

void BridgeHandler::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* route = static_cast<Route*>(data);
  auto view = adopt(static_cast<WebKitWebView*>(g_weak_ref_get(&route->view)));
  if (!view) return;
  if (!route->page->local) {
    write_to_error_stream("command bridge: dropped a message: the view shows no page of the application\n");
    return;
  }
  // The page posts its call as JSON text; anything else is not a call.
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  auto job = std::make_unique<MessageJob>();
  GCharPtr text(jsc_value_to_string(value));
  job->message = text.get();
  job->page = route->page;
  job->load = route->page->load;
  job->page_url = route->page->address;
  job->caller = {route->label, route->label};
  job->view = std::move(view);
  route->handler->push(static_cast<Job*>(job.release()));
}

void BridgeHandler::work(gpointer raw_job, gpointer self) {
  std::shared_ptr<Job> job(static_cast<Job*>(raw_job));
  job->work(static_cast<BridgeHandler*>(self)->bridge_);
  post_to_main([job] { job->deliver(); });
}

}  // namespace korvel::gtk
