#include "scheme_handler.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gobject_ptr.hpp"
#include "main_context.hpp"
#include "scheme_response.hpp"
#include "site/scheme_answer.hpp"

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

// Runs on the main context: hands the computed answer to WebKit.
void deliver(Job& job) {
  SchemeAnswer& answer = job.answer;
  finish_scheme_request(job.request.get(), answer.status, answer.headers, std::move(answer.body));
}

}  // namespace

SchemeHandler::SchemeHandler(SiteSettings site) : site_(std::move(site)) {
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
  job->answer = answer_scheme_request(handler->site_, job->address);

  // The request object goes back to the main thread with the answer and is
  // released there.
  post_to_main([job = std::shared_ptr<Job>(std::move(job))] { deliver(*job); });
}

}  // namespace korvel::gtk
