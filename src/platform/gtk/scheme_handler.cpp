#include "scheme_handler.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gobject_ptr.hpp"
#include "scheme_answer.hpp"

namespace korvel::gtk {
namespace {

// Answers are small and mostly decompression: a few threads keep a page
// load's burst of module requests from queueing behind one another.
constexpr int kWorkerThreads = 4;

const std::string kScheme(kAppScheme);

// One request on its way through the pool. The request object is only
// touched, and finally released, on the main thread; the worker sees the
// address and fills in the answer.
struct Job {
  GObjectPtr<WebKitURISchemeRequest> request;
  std::string address;
  SchemeAnswer answer;
};

GBytesPtr take_body(std::vector<std::uint8_t> body) {
  auto owned = std::make_unique<std::vector<std::uint8_t>>(std::move(body));
  const auto* data = owned->data();
  const auto size = owned->size();
  return GBytesPtr(g_bytes_new_with_free_func(
      data, size, [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
      owned.release()));
}

// Runs on the main context: hands the computed answer to WebKit.
void deliver(Job& job) {
  SchemeAnswer& answer = job.answer;
  const std::string* content_type = answer.header("Content-Type");

  GBytesPtr body = take_body(std::move(answer.body));
  const auto length = static_cast<gint64>(g_bytes_get_size(body.get()));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(body.get()));
  auto response = adopt(webkit_uri_scheme_response_new(stream.get(), length));

  const auto status = static_cast<guint>(answer.status);
  webkit_uri_scheme_response_set_status(response.get(), status, soup_status_get_phrase(status));
  if (content_type != nullptr) {
    webkit_uri_scheme_response_set_content_type(response.get(), content_type->c_str());
  }
  SoupHeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers.get(), name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
  webkit_uri_scheme_request_finish_with_response(job.request.get(), response.get());
}

}  // namespace

SchemeHandler::SchemeHandler(const AppContext& context) : context_(context) {
  // Creating a non-exclusive pool cannot fail; the error is GLib's uniform
  // signature.
  pool_ = g_thread_pool_new(&SchemeHandler::answer_on_worker, this, kWorkerThreads, FALSE,
                            nullptr);
}

SchemeHandler::~SchemeHandler() {
  // Lets the queued answers finish; their deliveries are already posted to
  // the main context, which owns them from then on.
  g_thread_pool_free(pool_, FALSE, TRUE);
}

void SchemeHandler::attach(WebKitWebContext* web_context) {
  webkit_web_context_register_uri_scheme(web_context, kScheme.c_str(), &SchemeHandler::on_request,
                                         this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme.c_str());
}

void SchemeHandler::on_request(WebKitURISchemeRequest* request, gpointer self) {
  auto job = std::make_unique<Job>();
  job->request = retain(request);
  job->address = webkit_uri_scheme_request_get_uri(request);
  auto* handler = static_cast<SchemeHandler*>(self);
  // A non-exclusive pool only queues here; it never refuses a job.
  g_thread_pool_push(handler->pool_, job.release(), nullptr);
}

void SchemeHandler::answer_on_worker(gpointer raw_job, gpointer self) {
  std::unique_ptr<Job> job(static_cast<Job*>(raw_job));
  const auto* handler = static_cast<const SchemeHandler*>(self);
  job->answer = answer_scheme_request(handler->context_, job->address);

  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        deliver(*static_cast<Job*>(data));
        return G_SOURCE_REMOVE;
      },
      job.release(), [](gpointer data) { delete static_cast<Job*>(data); });
}

}  // namespace korvel::gtk
