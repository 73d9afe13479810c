#pragma once
// Sub-resource fetches of a page: one URL with retries when the server is
// busy, a list of URLs on eight workers with at most three requests to one
// host at a time under one deadline, and the one-shot fetch thread of a video.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "url/url.h"

namespace net {
struct CookieJar;
class HttpCache;
}  // namespace net

namespace shot {

using Deadline = std::chrono::steady_clock::time_point;

// The caller's number for a resource, and its URL.
using IndexedUrl = std::pair<size_t, url::Url>;
// An index and the body that arrived for it.
using FetchResult = std::pair<size_t, std::vector<uint8_t>>;

inline constexpr size_t kFetchWorkers = 8;
inline constexpr int kMaxRequestsPerHost = 3;
inline constexpr int kMaxFetchAttempts = 4;
inline constexpr std::string_view kSubresourceAccept = "image/webp,image/apng,image/*,*/*;q=0.8";
// The largest body one sub-resource may have, and all of one page load together.
inline constexpr size_t kMaxSubresourceBytes = size_t{64} << 20;
inline constexpr size_t kMaxLoadBytes = size_t{256} << 20;

// The bytes one page load's sub-resources may still bring in. Shared by the
// fetch workers of the load; a body that does not fit is dropped.
class LoadByteBudget {
 public:
  explicit LoadByteBudget(size_t limit = kMaxLoadBytes) : left_(limit) {}
  // Takes `n` bytes from the budget; false (nothing taken) when fewer are left.
  bool take(size_t n);
  size_t left() const { return left_.load(); }

 private:
  std::atomic<size_t> left_;
};

// The sub-resource requests whose bodies the page may read back (as canvas
// pixels), by request URL text: the response came from the page's own origin
// after redirects, or its Access-Control-Allow-Origin named that origin or
// "*" (Fetch §3.2.5, the CORS check). An opaque page origin ("null") reads
// nothing back. Written by the fetch workers of one load.
class ReadableResponses {
 public:
  explicit ReadableResponses(std::string page_origin) : page_origin_(std::move(page_origin)) {}
  // Files the request when its response passes the check.
  void note(std::string request_url, const url::Url& response_url, std::optional<std::string_view> allow_origin);
  bool contains(const std::string& request_url) const;

 private:
  std::string page_origin_;
  mutable std::mutex lock_;
  std::unordered_set<std::string> readable_;
};

// What one page load lets its sub-resource fetches do.
struct FetchScope {
  // The page's origin text, sent as the referrer.
  std::optional<std::string> referrer;
  // file: sub-resources are read from disk only for a page that is itself a
  // local file; a page from the network never reads local files.
  bool local_files = false;
  // Shared by every fetch of the load (and by video threads that outlive
  // it); none: only the per-resource bound.
  std::shared_ptr<LoadByteBudget> budget;
  // When set, every network response that arrives is checked for the page's
  // right to read it back.
  std::shared_ptr<ReadableResponses> readable;
};

// Whether a body of `size` bytes may be kept: at most kMaxSubresourceBytes,
// and taken from the scope's budget when it has one.
bool keep_body(const FetchScope& scope, size_t size);

// The body bytes of one sub-resource, or none: data: URLs decode in place,
// file: URLs read only with `local_files`, anything else is one request
// through the jar and the cache; a status of 400 or more gives none.
std::optional<std::vector<uint8_t>> fetch_image(const url::Url& url, net::CookieJar& jar, net::HttpCache& cache,
                                                const std::optional<std::string>& referrer, bool local_files);

// The wait a "retry-after" value asks for: whole seconds (digits, an
// optional "+") times 1000, at most 2000 ms; none for a date or anything else.
std::optional<std::chrono::milliseconds> retry_after_wait(std::string_view value);

// One sub-resource with up to four attempts when the server answers 429 or
// 503, waiting its retry-after or a back-off of 150, 300, 600 ms, never past
// the deadline. data: and file: URLs go to fetch_image without retries.
std::optional<std::vector<uint8_t>> fetch_with_retry(const url::Url& url, net::CookieJar& jar,
                                                     net::HttpCache& cache, Deadline deadline,
                                                     const FetchScope& scope);

// Every distinct URL fetched once on eight workers, at most three requests in
// flight to one host; an index comes back once for each time it was listed,
// with a copy of its URL's body. Results in the order the fetches completed;
// what fails or would start past the deadline is missing.
std::vector<FetchResult> fetch_all(std::vector<IndexedUrl> urls, Deadline deadline, const FetchScope& scope);

// A one-way channel of fetch results: senders on any thread, one receiver
// that waits with a deadline and sees the channel end once every sender is gone.
class FetchChannel {
 public:
  struct State;
  class Sender {
   public:
    explicit Sender(std::shared_ptr<State> state);
    Sender(const Sender& other);
    Sender(Sender&&) noexcept = default;
    Sender& operator=(const Sender&) = delete;
    Sender& operator=(Sender&&) = delete;
    ~Sender();
    void send(FetchResult result) const;

   private:
    std::shared_ptr<State> state_;
  };
  FetchChannel();
  ~FetchChannel();
  FetchChannel(const FetchChannel&) = delete;
  FetchChannel& operator=(const FetchChannel&) = delete;
  // The one sender the channel was made with; copy it for each thread.
  Sender take_sender();
  // The next result, or none at the deadline or once every sender is gone
  // and nothing is left.
  std::optional<FetchResult> receive(Deadline deadline);

 private:
  std::shared_ptr<State> state_;
  std::optional<Sender> first_;
};

// The body of a video's fetch thread: fetch_with_retry with its own jar and
// cache; a body that arrives is sent as (index, bytes).
void fetch_and_send(const url::Url& url, const FetchScope& scope, Deadline deadline, size_t index,
                    FetchChannel::Sender sender);

}  // namespace shot
