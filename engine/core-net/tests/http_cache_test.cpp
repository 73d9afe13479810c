// The HTTP cache: what is kept, for how long, and how a 304 revives it.
#include <gtest/gtest.h>

#include "net/http_cache.h"

namespace {

using namespace std::chrono_literals;
using net::WallClock;

// Times are passed in as offsets from this fixed instant, so expiry can be checked to the
// nanosecond without sleeping.
const WallClock::time_point kT0 = WallClock::time_point(1'700'000'000s);

// The URL is the same in each response, so which entry is found depends only on the key given to
// store and lookup.
net::FetchResponse response(uint16_t status, net::HeaderList headers, std::string body = "page") {
  return net::FetchResponse{*url::parse("https://h.test/"), std::move(headers), net::Bytes(body.begin(), body.end()),
                            status};
}

TEST(HttpCache, FreshnessFromCacheControl) {
  struct Case {
    const char* cache_control;  // nullptr: no header
    // Seconds; nullopt means the response is stored but not served as fresh.
    std::optional<uint64_t> lifetime;
  };
  // A max-age that does not parse is skipped and the next one counts, so "max-age=abc, max-age=30"
  // gives 30. 2^64 does not fit and gives no lifetime, while 2^64 - 1 does. no-cache and
  // must-revalidate cancel a max-age beside them.
  const Case cases[] = {
      {"max-age=60", 60},
      {"MAX-AGE=60", 60},
      {"public, max-age= 60 ", 60},
      {"max-age=+60", 60},
      {"max-age = 60", std::nullopt},
      {"max-age=abc, max-age=30", 30},
      {"max-age=-1, max-age=5", 5},
      {"max-age=18446744073709551616", std::nullopt},
      {"max-age=18446744073709551615", UINT64_MAX},
      {"no-cache, max-age=60", std::nullopt},
      {"must-revalidate, max-age=60", std::nullopt},
      {"s-maxage=60", std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    net::HttpCache cache;
    net::HeaderList headers;
    if (c.cache_control) headers.emplace_back("Cache-Control", c.cache_control);
    cache.store("k", response(200, headers), kT0);
    ASSERT_EQ(cache.size(), 1u) << (c.cache_control ? c.cache_control : "none");
    const bool fresh_now = cache.lookup_fresh("k", kT0).has_value();
    EXPECT_EQ(fresh_now, c.lifetime.has_value()) << (c.cache_control ? c.cache_control : "none");
    // The limit is inclusive: with 60 the entry is fresh at kT0 + 60s and stale 1 ns later. Huge
    // lifetimes stay out of this branch because std::chrono::seconds is signed and cannot hold
    // UINT64_MAX.
    if (c.lifetime && *c.lifetime < 1000000) {
      EXPECT_TRUE(cache.lookup_fresh("k", kT0 + std::chrono::seconds(*c.lifetime)));
      EXPECT_FALSE(cache.lookup_fresh("k", kT0 + std::chrono::seconds(*c.lifetime) + 1ns));
    }
    // Adding this lifetime to the store time must not wrap round, or the entry would look long
    // expired; 100000 hours is over eleven years.
    if (c.lifetime == UINT64_MAX) {
      EXPECT_TRUE(cache.lookup_fresh("k", kT0 + 100000h));
    }
  }
}

TEST(HttpCache, ZeroLifetimeAndClockGoingBack) {
  net::HttpCache cache;
  cache.store("k", response(200, {{"cache-control", "max-age=0"}}), kT0);
  EXPECT_TRUE(cache.lookup_fresh("k", kT0));
  EXPECT_FALSE(cache.lookup_fresh("k", kT0 + 1ns));
  // An entry stored "in the future" counts as fresh, so a clock set back does not expire it.
  EXPECT_TRUE(cache.lookup_fresh("k", kT0 - 1h));
}

TEST(HttpCache, RemovalsAndKeys) {
  net::HttpCache cache;
  auto fresh = response(200, {{"Cache-Control", "max-age=60"}});
  for (const char* directives : {"private, max-age=60", "no-store", "NO-STORE"}) {
    // A good entry goes in first, so the size of 0 shows that the second response removed it and
    // was not merely refused.
    cache.store("k", fresh, kT0);
    cache.store("k", response(200, {{"cache-control", directives}}), kT0);
    EXPECT_EQ(cache.size(), 0u) << directives;
  }
  cache.store("k", fresh, kT0);
  cache.store("k", response(404, {}), kT0);
  EXPECT_EQ(cache.size(), 0u);

  // Keys are compared as given, fragment included, so these two stay separate entries and the
  // second body does not replace the first.
  cache.store("https://h.test/#a", fresh, kT0);
  cache.store("https://h.test/#b", response(200, {{"Cache-Control", "max-age=60"}}, "other"), kT0);
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.lookup_fresh("https://h.test/#a", kT0)->body, fresh.body);

  // A newer 200 replaces the entry, validators and all.
  cache.store("v", response(200, {{"ETag", "\"1\""}, {"Last-Modified", "Mon"}}), kT0);
  // This response has no Last-Modified; merging it into the old entry would leave "Mon" behind.
  cache.store("v", response(200, {{"etag", "\"2\""}}), kT0);
  EXPECT_EQ(cache.validators("v"), std::make_pair(std::optional<std::string>("\"2\""), std::optional<std::string>()));
}

TEST(HttpCache, RevalidationWith304) {
  net::HttpCache cache;
  cache.store("k", response(200, {{"ETag", "\"v1\""}, {"ETag", "\"v2\""}, {"Last-Modified", "Tue"},
                                  {"Cache-Control", "max-age=60"}}),
              kT0);
  EXPECT_TRUE(cache.lookup_fresh("k", kT0 + 30s));
  EXPECT_FALSE(cache.lookup_fresh("k", kT0 + 61s));
  EXPECT_EQ(cache.validators("k"), std::make_pair(std::optional<std::string>("\"v1\""),
                                                  std::optional<std::string>("Tue")));
  // The stored max-age of 60 starts again at kT0 + 61s, so the entry is fresh up to kT0 + 121s.
  // The caller gets the stored response with its status 200, not a 304.
  auto revived = cache.refresh("k", kT0 + 61s);
  ASSERT_TRUE(revived);
  EXPECT_EQ(revived->status, 200);
  EXPECT_TRUE(cache.lookup_fresh("k", kT0 + 120s));
  EXPECT_FALSE(cache.lookup_fresh("k", kT0 + 122s));

  // A 304 without an entry stores nothing and removes nothing.
  EXPECT_FALSE(cache.refresh("other", kT0));
  EXPECT_EQ(cache.size(), 1u);

  // Without validators or max-age: kept, but never fresh and no conditional headers.
  cache.store("plain", response(200, {}), kT0);
  EXPECT_FALSE(cache.lookup_fresh("plain", kT0));
  EXPECT_EQ(cache.validators("plain"), (std::pair<std::optional<std::string>, std::optional<std::string>>()));
  EXPECT_EQ(cache.validators("missing"), (std::pair<std::optional<std::string>, std::optional<std::string>>()));
}

}  // namespace
