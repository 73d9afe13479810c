// Sub-resource fetches against a scripted loopback server: retries on 429
// and 503 with Retry-After, the deadline, three requests per host, duplicate
// URLs, and the byte bounds.
#include "shot/fetch_all.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "loader_sites.h"
#include "net/cookie.h"
#include "net/http_cache.h"
#include "shot/load_page.h"

namespace fetch_all_test {

using Clock = std::chrono::steady_clock;
using loader_sites::ScriptedSite;

class FetchAll : public loader_sites::ScriptedSiteSuite {
 protected:
  // The parse result is dereferenced unchecked, so path must form a valid URL. The tests count
  // requests by path on a shared site, so a new test needs paths of its own.
  static url::Url at(const std::string& path) { return *url::parse(site->url(path)); }
};

std::string text_of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST_F(FetchAll, RetryAfterIsWaitedAndTheFourthBusyAnswerFails) {
  site->write("r.txt", "rested");
  net::CookieJar jar;
  net::HttpCache cache;
  const auto start = Clock::now();
  // The site answers busy once and then sends the file, so two requests are counted, at least the
  // one second of Retry-After apart.
  auto body = shot::fetch_with_retry(at("/busy/1/r.txt"), jar, cache, Clock::now() + std::chrono::seconds(30), {});
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(text_of(*body), "rested");
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_EQ(site->count("/busy/1/r.txt"), 2);
  // Four 429s in a row: three waits of a second each, then none.
  EXPECT_FALSE(
      shot::fetch_with_retry(at("/limited/9/r.txt"), jar, cache, Clock::now() + std::chrono::seconds(30), {}));
  // One first request and three retries make four; the fourth busy answer ends the fetch.
  EXPECT_EQ(site->count("/limited/9/r.txt"), 4);
  // A wait that would end past the deadline fails at once.
  const auto short_start = Clock::now();
  EXPECT_FALSE(
      shot::fetch_with_retry(at("/busy/5/r.txt"), jar, cache, Clock::now() + std::chrono::milliseconds(500), {}));
  // The asked wait of one second would end after the 500 ms deadline. Returning in under 900 ms
  // shows that it was not even begun, and the single request shows that nothing was retried.
  EXPECT_LT(Clock::now() - short_start, std::chrono::milliseconds(900));
  EXPECT_EQ(site->count("/busy/5/r.txt"), 1);
  // A 404 is not retried.
  EXPECT_FALSE(shot::fetch_with_retry(at("/empty404"), jar, cache, Clock::now() + std::chrono::seconds(30), {}));
  EXPECT_EQ(site->count("/empty404"), 1);
}

TEST(RetryAfter, Values) {
  using std::chrono::milliseconds;
  // Waits are capped at two seconds, so "10" gives 2000 ms. 18446744073709551615 is the largest
  // 64-bit value and is still read, then capped; one more overflows and gives no wait. Signs other
  // than plus, fractions and HTTP dates give none either.
  const std::pair<const char*, std::optional<milliseconds>> cases[] = {
      {"1", milliseconds(1000)},   {" +1 ", milliseconds(1000)}, {"0", milliseconds(0)},
      {"10", milliseconds(2000)},  {"18446744073709551615", milliseconds(2000)},
      {"18446744073709551616", std::nullopt}, {"-1", std::nullopt}, {"1.5", std::nullopt},
      {"Wed, 21 Oct 2015 07:28:00 GMT", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt},
  };
  for (const auto& [value, wait] : cases) EXPECT_EQ(shot::retry_after_wait(value), wait) << value;
}

TEST_F(FetchAll, DuplicatesFetchOnceAndComeBackUnderEveryIndex) {
  site->write("d.txt", "same");
  // Indexes 2 and 5 share one URL, and 7 names a file the site does not have. The failed one is
  // missing from the results, not present with an empty body, so callers must match by index and
  // not by position.
  std::vector<shot::IndexedUrl> urls = {{2, at("/d.txt")}, {5, at("/d.txt")}, {7, at("/missing")}};
  auto results = shot::fetch_all(std::move(urls), Clock::now() + std::chrono::seconds(30), {});
  // Sorted by index first, because results may arrive in any order.
  std::sort(results.begin(), results.end());
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].first, 2u);
  EXPECT_EQ(results[1].first, 5u);
  EXPECT_EQ(text_of(results[1].second), "same");
  EXPECT_EQ(site->count("/d.txt"), 1);
  EXPECT_TRUE(shot::fetch_all({}, Clock::now() + std::chrono::seconds(30), {}).empty());
}

TEST_F(FetchAll, NoMoreThanThreeRequestsToOneHostAtOnce) {
  site->write("h.txt", "h");
  std::vector<shot::IndexedUrl> urls;
  // The differing query strings keep the twelve URLs from being merged as duplicates, while the
  // slow answers make the requests overlap.
  for (size_t i = 0; i < 12; ++i) urls.emplace_back(i, at("/slow/150/h.txt?" + std::to_string(i)));
  auto results = shot::fetch_all(std::move(urls), Clock::now() + std::chrono::seconds(60), {});
  EXPECT_EQ(results.size(), 12u);
  int most = 0;
  for (const auto& r : site->requests())
    if (r.path.starts_with("/slow/150/h.txt?")) most = std::max(most, r.in_flight);
  // The lower bound shows that requests do run side by side; without it, fetching one at a time
  // would pass as well.
  EXPECT_GE(most, 2);
  EXPECT_LE(most, 3);
}

TEST_F(FetchAll, NothingStartsPastTheDeadline) {
  std::vector<shot::IndexedUrl> late = {{0, at("/late-never")}};
  // The deadline has already passed when the call is made, so the result is empty and the server
  // must not have been asked.
  EXPECT_TRUE(shot::fetch_all(std::move(late), Clock::now() - std::chrono::seconds(1), {}).empty());
  EXPECT_EQ(site->count("/late-never"), 0);
  // A server that never answers holds three slots; the other URLs on the host
  // are dropped at the deadline without a request.
  std::vector<shot::IndexedUrl> hanging;
  for (size_t i = 0; i < 6; ++i) hanging.emplace_back(i, at("/hang/" + std::to_string(i)));
  const auto start = Clock::now();
  EXPECT_TRUE(shot::fetch_all(std::move(hanging), Clock::now() + std::chrono::milliseconds(800), {}).empty());
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
  // A set of paths, so a path asked for twice would count once. Exactly three distinct ones match
  // the limit per host.
  std::set<std::string> asked;
  for (const auto& r : site->requests())
    if (r.path.starts_with("/hang/")) asked.insert(r.path);
  EXPECT_EQ(asked.size(), 3u);
}

TEST(FetchBounds, PerResourceAndPerLoadBytes) {
  shot::FetchScope scope;
  // Without a budget only the size limit per resource applies, and a body of exactly that size is
  // still kept.
  EXPECT_TRUE(shot::keep_body(scope, shot::kMaxSubresourceBytes));
  EXPECT_FALSE(shot::keep_body(scope, shot::kMaxSubresourceBytes + 1));
  // Of the 100 bytes, 60 leaves 40. The refused 41 takes nothing from the budget, which is why 40
  // still fits afterwards and leaves 0.
  scope.budget = std::make_shared<shot::LoadByteBudget>(100);
  EXPECT_TRUE(shot::keep_body(scope, 60));
  EXPECT_FALSE(shot::keep_body(scope, 41));
  EXPECT_TRUE(shot::keep_body(scope, 40));
  EXPECT_EQ(scope.budget->left(), 0u);
  EXPECT_EQ(shot::kMaxLoadBytes, size_t{256} << 20);
}

TEST(FetchChannel, ReceivesUntilEverySenderIsGone) {
  shot::FetchChannel channel;
  {
    shot::FetchChannel::Sender first = channel.take_sender();
    shot::FetchChannel::Sender second = first;
    // The sender moves into the thread's closure and is gone once the thread has ended. Joining
    // before first sends fixes the order of the two items: 4, then 1.
    std::thread t([s = std::move(second)] { s.send({4, {1, 2}}); });
    t.join();
    first.send({1, {}});
  }
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  // The three calls run in this order. Both senders ended with the block above, so the third finds
  // the channel closed and returns empty without waiting for the 30-second deadline.
  auto a = channel.receive(deadline), b = channel.receive(deadline), c = channel.receive(deadline);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->first, 4u);
  EXPECT_EQ(b->first, 1u);
  EXPECT_FALSE(c);
  // With a sender left, receive waits only until its deadline.
  shot::FetchChannel open;
  // Must stay alive during the receive below: with it gone, the channel would be closed and the
  // deadline would not be tested.
  shot::FetchChannel::Sender held = open.take_sender();
  EXPECT_FALSE(open.receive(Clock::now() + std::chrono::milliseconds(50)));
}

}  // namespace fetch_all_test

namespace fetch_all_test {

TEST_F(FetchAll, VideoBodiesOnAtMostEightThreadsUntilTheDeadline) {
  site->write("v.webm", "video");
  std::vector<std::pair<dom::NodeId, url::Url>> videos;
  // Ten videos against a limit of eight threads. The last two are dropped and do not wait for a
  // free thread, so the ids returned are 100 to 107.
  for (uint32_t i = 0; i < 10; ++i) videos.emplace_back(100 + i, at("/v.webm?" + std::to_string(i)));
  auto bodies = shot::fetch_video_bodies(videos, Clock::now() + std::chrono::seconds(30), {});
  std::sort(bodies.begin(), bodies.end());
  ASSERT_EQ(bodies.size(), shot::kMaxVideoFetchThreads);
  EXPECT_EQ(bodies.front().first, 100u);
  EXPECT_EQ(bodies.back().first, 107u);
  EXPECT_EQ(text_of(bodies.front().second), "video");
  // A body that arrives after the deadline is not waited for.
  const auto start = Clock::now();
  // The quick body must come back even though the slow one, listed before it, misses the deadline.
  auto late = shot::fetch_video_bodies({{1, at("/slow/3000/v.webm")}, {2, at("/v.webm?fast")}},
                                       Clock::now() + std::chrono::milliseconds(1000), {});
  // The bound lies between the one-second deadline and the slow answer, so a call that waited for
  // the slow body would fail here.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(late[0].first, 2u);
}

}  // namespace fetch_all_test
