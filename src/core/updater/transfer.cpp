#include "updater/transfer.hpp"

#include <memory>
#include <string_view>
#include <mutex>

#include <curl/curl.h>

namespace korvel {
namespace {

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct TransferState {
  CURL* handle;
  const TransferRequest* request;
  const ResponseStart* on_start;
  const ResponseBody* on_body;
  long status = 0;
  std::uint64_t received = 0;
  bool started = false;
  bool declined = false;  // the caller declined the body
  std::optional<TransferError> error = std::nullopt;
};

std::string limit_text(std::uint64_t bytes) { return std::to_string(bytes) + " bytes allowed"; }

bool start_response(TransferState& state) {
  state.started = true;
  curl_easy_getinfo(state.handle, CURLINFO_RESPONSE_CODE, &state.status);
  curl_off_t length = -1;
  curl_easy_getinfo(state.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  std::optional<std::uint64_t> announced;
  if (length >= 0) announced = static_cast<std::uint64_t>(length);
  if (*state.on_start && !(*state.on_start)(state.status, announced)) {
    state.declined = true;
    return false;
  }
  const std::uint64_t limit = state.request->bounds.max_body_bytes;
  if (announced && *announced > limit) {
    state.error = TransferError{TransferErrorKind::too_large, "announces " + std::to_string(*announced) +
                                                                  " bytes, over the " + limit_text(limit)};
    return false;
  }
  return true;
}

// The end of a final answer's headers: its status and announced length are
// judged there, so that an answer announced too long is refused before any
// of its body is awaited. Interim answers and redirects that libcurl follows
// have headers too, and are passed over.
std::size_t read_header(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  auto& state = *static_cast<TransferState*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  if (state.started || (line != "\r\n" && line != "\n")) return length;
  long status = 0;
  curl_easy_getinfo(state.handle, CURLINFO_RESPONSE_CODE, &status);
  char* redirect = nullptr;
  curl_easy_getinfo(state.handle, CURLINFO_REDIRECT_URL, &redirect);
  if (status < 200 || (status >= 300 && status < 400 && redirect != nullptr)) return length;
  try {
    return start_response(state) ? length : 0;
  } catch (...) {
    state.error = TransferError{TransferErrorKind::not_kept, "out of memory while receiving the answer"};
    return 0;
  }
}

// libcurl calls this from C: nothing may throw out of it.
std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  auto& state = *static_cast<TransferState*>(user);
  const std::size_t length = size * count;
  try {
    if (!state.started && !start_response(state)) return 0;
    const std::uint64_t limit = state.request->bounds.max_body_bytes;
    if (length > limit - state.received) {
      state.error = TransferError{TransferErrorKind::too_large, "is longer than the " + limit_text(limit)};
      return 0;
    }
    state.received += length;
    if (*state.on_body && !(*state.on_body)({reinterpret_cast<const std::uint8_t*>(data), length})) {
      state.error = TransferError{TransferErrorKind::not_kept, "the answer could not be kept"};
      return 0;
    }
  } catch (...) {
    state.error = TransferError{TransferErrorKind::not_kept, "out of memory while receiving the answer"};
    return 0;
  }
  return length;
}

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

TransferError failed(std::string text) { return {TransferErrorKind::failed, std::move(text)}; }

}  // namespace

Result<long, TransferError> https_get(const TransferRequest& request, const TransferOptions& options,
                                      const ResponseStart& on_start, const ResponseBody& on_body) {
  global_init();
  std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
  if (!handle) return failed("could not start an HTTP transfer");
  CURL* h = handle.get();

  const std::string accept = "Accept: " + request.accept;
  std::unique_ptr<curl_slist, ListDeleter> headers(curl_slist_append(nullptr, accept.c_str()));
  char error[CURL_ERROR_SIZE] = {};
  TransferState state{.handle = h, .request = &request, .on_start = &on_start, .on_body = &on_body};

  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  // Only https, for the first request and for any redirect: the updater
  // never speaks plain HTTP.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  // libcurl's defaults already, stated so that no later change loosens them.
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (options.ca_file) curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file->c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.bounds.connect_timeout.count()));
  // Less than one byte a second over the stall time: nothing is coming.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.bounds.stall_timeout.count()));
  if (request.timeout) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout->count()));
  // Worker threads must not get signals from name resolution.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &read_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &state);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &write_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);

  const CURLcode code = curl_easy_perform(h);
  if (state.error) return *state.error;
  if (state.declined) return state.status;
  if (code != CURLE_OK) return failed(error[0] != '\0' ? error : curl_easy_strerror(code));
  // An empty body: the start is told now.
  if (!state.started && !start_response(state) && state.error) return *state.error;
  return state.status;
}

}  // namespace korvel
