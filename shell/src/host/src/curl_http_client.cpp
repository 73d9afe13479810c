// host::HttpClient over libcurl's easy interface.
#include <curl/curl.h>

#include <mutex>

#include "host/http_client.h"

namespace host {

namespace {

// What the callbacks share during one send(). curl hands it back to them as their `user` pointer,
// so it has to live until curl_easy_perform returns.
struct Transfer {
  CURL* easy = nullptr;
  const HttpRequest* request = nullptr;
  std::string body;
  size_t limit = kHttpBodyLimit;
  bool too_large = false;
  // The final response's head has arrived: a failure from here on is the body's.
  bool head_done = false;
  // Whether the head now being read has a Location line. Each status line clears it, so one
  // redirect's Location is not counted for the next response.
  bool location = false;
};

// Watches the heads go by: one that is not an interim answer (1xx) nor a
// redirect that will be followed is the response's own.
size_t read_head(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  // curl passes one header line per call, with its line end but no terminating null, so the length
  // must come from size * count.
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    t->location = false;
  } else if (line.size() >= 9 && (line.substr(0, 9) == "Location:" || line.substr(0, 9) == "location:")) {
    t->location = true;
  } else if (line == "\r\n" || line == "\n") {
    long code = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
    const bool interim = code >= 100 && code < 200;
    // A 302 with a Location is passed over, as curl goes on to the next response. A 302 without
    // one, or a 201 with one, is final and completes the head.
    const bool followed = t->location && (code == 301 || code == 302 || code == 303 || code == 307 || code == 308);
    if (!interim && !followed) {
      t->head_done = true;
      if (t->request->on_head) {
        // curl reports -1 when the length is not known, as for a chunked body; on_head then gets
        // nullopt.
        curl_off_t length = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        t->request->on_head(length >= 0 ? std::optional<uint64_t>(static_cast<uint64_t>(length)) : std::nullopt);
      }
    }
  }
  return size * count;
}

size_t write_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // The body never grows past the limit, so this subtraction cannot wrap. With a limit of 100 and
  // 90 bytes held, 10 more fit, while 11 end the transfer and none of them is stored.
  if (n > t->limit - t->body.size()) {
    t->too_large = true;
    return 0;  // CURLE_WRITE_ERROR ends the transfer
  }
  t->body.append(data, n);
  if (t->request->on_body) t->request->on_body(n);
  return n;
}

void global_init_once() {
  // First requests on several threads may arrive together; call_once makes the others wait until
  // the one initialisation is done.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(HttpProfile profile) : profile_(std::move(profile)) {}

  // Blocks the calling thread until the transfer ends. Each call makes its own handle and
  // Transfer, so nothing but the profile carries over between requests.
  std::expected<HttpResponse, HttpFailure> send(const HttpRequest& request) override {
    global_init_once();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
    if (!easy) return std::unexpected(HttpFailure{HttpStage::Send, "cannot make a request"});
    CURL* h = easy.get();
    Transfer t;
    t.easy = h;
    t.request = &request;
    t.limit = profile_.body_limit;
    char detail[CURL_ERROR_SIZE] = {};
    // Only http and https, also after a redirect: curl would fetch file:,
    // ftp: and more otherwise. These two must hold, so their failure ends the request.
    if (curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK ||
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK)
      return std::unexpected(HttpFailure{HttpStage::Send, "cannot restrict the request to http and https"});
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, profile_.max_redirects);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(profile_.timeout.count()));
    if (!profile_.user_agent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, profile_.user_agent.c_str());
    // Refuses a body whose declared length is over the limit; write_body catches one whose length
    // was not declared.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(profile_.body_limit));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, read_head);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
    for (const auto& [name, value] : request.headers) {
      std::string line = name + ": " + value;
      // Append returns the list's head, or null with the old list untouched, which `headers` then
      // still frees. On success the old pointer is released first: from the second header on it
      // equals `next`, and reset would free the list just extended.
      curl_slist* next = curl_slist_append(headers.get(), line.c_str());
      if (!next) return std::unexpected(HttpFailure{HttpStage::Send, "cannot make a request"});
      (void)headers.release();
      headers.reset(next);
    }
    if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    if (request.method == "POST") {
      curl_easy_setopt(h, CURLOPT_POST, 1L);
      // curl keeps this pointer and makes no copy; the caller's request outlives the blocking
      // transfer. The explicit size below lets the body hold null bytes.
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    const CURLcode rc = curl_easy_perform(h);
    // Checked before the general case, since a stop by write_body shows up in rc only as a write
    // error.
    if (t.too_large || rc == CURLE_FILESIZE_EXCEEDED)
      return std::unexpected(HttpFailure{HttpStage::Send, "body too large"});
    if (rc != CURLE_OK) {
      std::string text = curl_easy_strerror(rc);
      if (detail[0] != '\0') text += ": " + std::string(detail);
      // A refused connection is thus a Send failure, and a connection lost halfway through the
      // body a Read failure.
      return std::unexpected(HttpFailure{t.head_done ? HttpStage::Read : HttpStage::Send, std::move(text)});
    }
    // An error status is no failure here: a 404 is returned as a response, with its body.
    HttpResponse response;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(t.body);
    return response;
  }

 private:
  HttpProfile profile_;
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client(HttpProfile profile) {
  return std::make_unique<CurlHttpClient>(std::move(profile));
}

}  // namespace host
