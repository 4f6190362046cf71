#include "updater/transfer.hpp"

#include <memory>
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
  const ResponseStart* on_start;
  const ResponseChunk* on_chunk;
  TransferResponse response;
  bool started = false;
  bool stopped = false;  // the caller declined the body
  bool out_of_memory = false;
};

bool start_response(TransferState& state) {
  state.started = true;
  curl_easy_getinfo(state.handle, CURLINFO_RESPONSE_CODE, &state.response.status);
  curl_off_t length = -1;
  curl_easy_getinfo(state.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (!*state.on_start) return true;
  std::optional<std::uint64_t> announced;
  if (length >= 0) announced = static_cast<std::uint64_t>(length);
  return (*state.on_start)(state.response.status, announced);
}

// libcurl calls this from C: nothing may throw out of it.
std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  auto& state = *static_cast<TransferState*>(user);
  const std::size_t length = size * count;
  try {
    if (!state.started && !start_response(state)) {
      state.stopped = true;
      return 0;
    }
    state.response.body.insert(state.response.body.end(), data, data + length);
    if (*state.on_chunk) (*state.on_chunk)(length);
  } catch (...) {
    state.out_of_memory = true;
    return 0;
  }
  return length;
}

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

Result<TransferResponse, std::string> https_get(const TransferRequest& request, const TransferOptions& options,
                                                const ResponseStart& on_start, const ResponseChunk& on_chunk) {
  global_init();
  std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
  if (!handle) return std::string("could not start an HTTP transfer");
  CURL* h = handle.get();

  const std::string accept = "Accept: " + request.accept;
  std::unique_ptr<curl_slist, ListDeleter> headers(curl_slist_append(nullptr, accept.c_str()));
  char error[CURL_ERROR_SIZE] = {};
  TransferState state{h, &on_start, &on_chunk, {}};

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
  if (request.timeout) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout->count()));
  // Worker threads must not get signals from name resolution.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &write_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);

  const CURLcode code = curl_easy_perform(h);
  if (state.out_of_memory) return std::string("out of memory while receiving the answer");
  if (state.stopped) {
    state.response.body.clear();
    return std::move(state.response);
  }
  if (code != CURLE_OK) return std::string(error[0] != '\0' ? error : curl_easy_strerror(code));
  if (!state.started && !start_response(state)) state.response.body.clear();
  return std::move(state.response);
}

}  // namespace korvel
