// One sub-resource over the network with retries on 429 and 503, the
// network branch of the one-resource fetch, and the video fetch thread's body.
#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "base/file.h"
#include "base/invariant.h"
#include "base/unicode.h"
#include "net/cookie.h"
#include "net/fetch_pipeline.h"
#include "net/http_cache.h"
#include "shot/fetch_all.h"
#include "shot/fetch_image.h"
#include "shot/local_file_url.h"

namespace shot {

namespace {

// Without a usable Retry-After the waits run 150, 300, 600 and then 1200 ms, as far as the attempt
// limit lets them.
constexpr auto kFirstBackoff = std::chrono::milliseconds(150);
constexpr auto kMaxBackoff = std::chrono::milliseconds(1200);
constexpr auto kMaxRetryAfter = std::chrono::milliseconds(2000);

std::optional<std::string_view> referrer_view(const std::optional<std::string>& referrer) {
  if (!referrer) return std::nullopt;
  return std::string_view(*referrer);
}

std::optional<std::vector<uint8_t>> read_local_subresource(const std::string& text) {
  const std::optional<std::string> path = local_path_of_file_url(text);
  if (!path) return std::nullopt;
  auto bytes = base::read_file(*path);
  // A file over the sub-resource limit counts as unreadable, as an oversized network body does in
  // keep_body.
  if (!bytes || bytes->size() > kMaxSubresourceBytes) return std::nullopt;
  return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

}  // namespace

// Reads only the form in whole seconds; a date gives nullopt and the caller keeps its own backoff.
// "1" gives 1000 ms, and "2" or more gives the 2000 ms cap.
std::optional<std::chrono::milliseconds> retry_after_wait(std::string_view value) {
  value = base::trim_white_space(value);
  // std::from_chars does not accept a leading plus sign.
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  uint64_t seconds = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  // A number too large for 64 bits ends here, so it falls back to the backoff and not to the cap.
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  // Capping before the multiplication keeps a huge number of seconds from overflowing.
  if (seconds >= static_cast<uint64_t>(kMaxRetryAfter.count()) / 1000) return kMaxRetryAfter;
  return std::chrono::milliseconds(seconds * 1000);
}

std::optional<std::vector<uint8_t>> fetch_image(const url::Url& url, net::CookieJar& jar, net::HttpCache& cache,
                                                const std::optional<std::string>& referrer, bool local_files) {
  const std::string text = url.serialize();
  if (text.starts_with("data:")) return decode_data_url(text);
  if (text.starts_with("file:")) {
    if (!local_files) return std::nullopt;
    return read_local_subresource(text);
  }
  auto response = net::fetch_with_cache(url, jar, cache, kSubresourceAccept, referrer_view(referrer));
  // One attempt only: error statuses, 429 and 503 included, give no body here. The retries are in
  // fetch_with_retry.
  if (!response || response->status >= 400) return std::nullopt;
  return std::move(response->body);
}

std::optional<std::vector<uint8_t>> fetch_with_retry(const url::Url& url, net::CookieJar& jar,
                                                     net::HttpCache& cache, Deadline deadline,
                                                     const FetchScope& scope) {
  const std::string text = url.serialize();
  // Local schemes are answered at once, without retries and without a note in scope.readable.
  if (text.starts_with("data:") || text.starts_with("file:"))
    return fetch_image(url, jar, cache, scope.referrer, scope.local_files);
  auto backoff = kFirstBackoff;
  for (int attempt = 1;; ++attempt) {
    auto response = net::fetch_with_cache(url, jar, cache, kSubresourceAccept, referrer_view(scope.referrer));
    // A request that got no response at all is not retried; only 429 and 503 lead to another
    // attempt.
    if (!response) return std::nullopt;
    if (response->status < 400) {
      // The entry is keyed by the URL that was asked for, while the origin test uses the URL the
      // response reports.
      if (scope.readable) scope.readable->note(text, response->url, response->header("access-control-allow-origin"));
      return std::move(response->body);
    }
    if (response->status != 429 && response->status != 503) return std::nullopt;
    std::chrono::milliseconds wait = backoff;
    if (auto value = response->header("retry-after"))
      if (auto asked = retry_after_wait(*value)) wait = *asked;
    if (attempt >= kMaxFetchAttempts) return std::nullopt;
    // Gives up at once when the wait would end after the deadline, instead of sleeping for an
    // attempt that comes too late.
    if (std::chrono::steady_clock::now() + wait > deadline) return std::nullopt;
    std::this_thread::sleep_for(wait);
    // Doubles even when the server's own wait was used, so a later reply without Retry-After waits
    // longer.
    backoff = std::min(backoff * 2, kMaxBackoff);
  }
}

// Owned jointly by the channel and its senders, so a sender can outlive the channel. No senders
// left means that nothing more will arrive.
struct FetchChannel::State {
  std::mutex lock;
  std::condition_variable arrived;
  std::deque<FetchResult> items;
  int senders = 0;
};

FetchChannel::Sender::Sender(std::shared_ptr<State> state) : state_(std::move(state)) {
  std::lock_guard guard(state_->lock);
  ++state_->senders;
}

// Delegates to the counting constructor, because every destructor with a state takes one off the
// count.
FetchChannel::Sender::Sender(const Sender& other) : Sender(other.state_) {}

FetchChannel::Sender::~Sender() {
  if (!state_) return;  // moved from
  {
    std::lock_guard guard(state_->lock);
    --state_->senders;
  }
  // The last sender leaving must wake the receiver, or it would sleep until its deadline for a
  // result that cannot come.
  state_->arrived.notify_all();
}

void FetchChannel::Sender::send(FetchResult result) const {
  {
    std::lock_guard guard(state_->lock);
    state_->items.push_back(std::move(result));
  }
  state_->arrived.notify_all();
}

// The channel starts with a sender of its own, so a receive before take_sender waits instead of
// finding the channel closed.
FetchChannel::FetchChannel() : state_(std::make_shared<State>()) { first_.emplace(state_); }

FetchChannel::~FetchChannel() = default;

FetchChannel::Sender FetchChannel::take_sender() {
  base::check(first_.has_value(), "fetch channel sender taken twice");
  Sender out = std::move(*first_);
  // Moving out of an optional leaves it engaged; without the reset the check above would pass a
  // second time.
  first_.reset();
  return out;
}

// Results already queued are handed out even after the last sender has gone or the deadline has
// passed. Nullopt covers both a timeout and a closed channel.
std::optional<FetchResult> FetchChannel::receive(Deadline deadline) {
  std::unique_lock guard(state_->lock);
  state_->arrived.wait_until(guard, deadline, [&] { return !state_->items.empty() || state_->senders == 0; });
  if (state_->items.empty()) return std::nullopt;
  FetchResult out = std::move(state_->items.front());
  state_->items.pop_front();
  return out;
}

// A failed or refused body sends nothing. The receiver learns of it when the by-value sender is
// destroyed and the count drops.
void fetch_and_send(const url::Url& url, const FetchScope& scope, Deadline deadline, size_t index,
                    FetchChannel::Sender sender) {
  net::CookieJar jar;
  net::HttpCache cache;
  std::optional<std::vector<uint8_t>> body = fetch_with_retry(url, jar, cache, deadline, scope);
  if (body && keep_body(scope, body->size())) sender.send({index, std::move(*body)});
}

}  // namespace shot
