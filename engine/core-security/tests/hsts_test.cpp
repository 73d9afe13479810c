// HSTS store: header recording, known hosts, preload table and upgrades.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "security/hsts.h"

namespace {

using security::HstsStore;

// Drives the HSTS store through its public calls: store_header puts records in, and is_known_host,
// find, size and upgrade show what came of them. The current time is an argument wherever it
// matters, so expiry is tested by passing a later number instead of waiting. Each test that needs
// a store makes its own, so no record carries over from one test to the next, while the preloaded
// hosts are known to a fresh store as well.
constexpr uint64_t kNow = 1'700'000'000;
// The same number as the max-age in RecordsAndExpires, so kNow + kYear is the first second at
// which that record no longer counts.
constexpr uint64_t kYear = 31'536'000;

// Gives the upgraded URL as text, or nullopt when the store leaves the URL as it is, so that one
// EXPECT can check either outcome. The text has to be a URL that parses.
std::optional<std::string> upgraded(const HstsStore& store, const char* text, uint64_t now = kNow) {
  auto u = url::parse(text);
  EXPECT_TRUE(u) << text;
  auto up = store.upgrade(*u, now);
  if (!up) return std::nullopt;
  return up->serialize();
}

TEST(Hsts, PreloadTableIsSorted) {
  EXPECT_TRUE(std::is_sorted(security::HSTS_PRELOAD.begin(), security::HSTS_PRELOAD.end()));
}

TEST(Hsts, RecordsAndExpires) {
  HstsStore store = HstsStore::create();
  // Recorded with capitals and a trailing dot but looked up below in plain lower case, so both
  // sides must reach the same key.
  store.store_header("Example.COM.", "max-age=31536000; includeSubDomains", true, kNow);
  EXPECT_TRUE(store.is_known_host("example.com", kNow));
  // The end is exclusive: one second before kNow + kYear the record still holds, and at that
  // second it does not.
  EXPECT_TRUE(store.is_known_host("a.b.example.com", kNow + kYear - 1));
  EXPECT_FALSE(store.is_known_host("a.b.example.com", kNow + kYear));
  EXPECT_FALSE(store.is_known_host("example.com", kNow + kYear));
  // A subdomain match must begin at a dot; a bare suffix comparison would accept this name.
  EXPECT_FALSE(store.is_known_host("notexample.com", kNow));
  EXPECT_EQ(store.size(), 1u);  // expired entries stay, they just do not count
}

TEST(Hsts, HeaderSyntax) {
  // A value is digits with an optional plus sign or quotes, and 18446744073709551616 is 2^64, one
  // more than uint64_t holds. The last two rows show that the first max-age decides, whether it is
  // good or bad.
  const struct {
    const char* value;
    bool recorded;
  } cases[] = {
      {"max-age=\"100\"", true},
      {"max-age=+100", true},
      {"MAX-AGE = 100 ; foo=bar", true},
      {"max-age=-1", false},
      {"max-age=", false},
      {"max-age", false},
      {"max-age=+", false},
      {"max-age=10s", false},
      {"max-age=18446744073709551616", false},
      {"includeSubDomains", false},
      {"max-age=100; max-age=oops", true},
      {"max-age=oops; max-age=100", false},
  };
  for (const auto& c : cases) {
    // A fresh store for each row, or a record from an earlier row would make a refused header look
    // accepted.
    HstsStore store;
    store.store_header("h.test", c.value, true, kNow);
    EXPECT_EQ(store.is_known_host("h.test", kNow), c.recorded) << c.value;
  }
  // The table shows only that a record was made; this shows that its lifetime comes from the first
  // directive, giving 1'700'000'100.
  HstsStore first;
  first.store_header("h.test", "max-age=100; max-age=oops", true, kNow);
  EXPECT_EQ(first.find("h.test")->expires_at, kNow + 100);
}

TEST(Hsts, InsecureTransportAndIpHostsAreIgnored) {
  HstsStore store;
  store.store_header("h.test", "max-age=100", false, kNow);
  store.store_header("192.168.0.1", "max-age=100", true, kNow);
  store.store_header("[::1]", "max-age=100", true, kNow);
  store.store_header("0x7f.1", "max-age=100", true, kNow);
  EXPECT_EQ(store.size(), 0u);
  EXPECT_FALSE(upgraded(store, "http://192.168.0.1/"));
}

TEST(Hsts, RemovalAndFlags) {
  HstsStore store;
  store.store_header("h.test", "max-age=100; includeSubDomains", true, kNow);
  store.store_header("h.test", "max-age=100", true, kNow);  // the flag is replaced, not merged
  EXPECT_TRUE(store.is_known_host("h.test", kNow));
  EXPECT_FALSE(store.is_known_host("sub.h.test", kNow));
  // A max-age of zero erases the record, hence the size of 0 below, whereas a record that merely
  // expires stays in the store.
  store.store_header("h.test", "max-age=0; includeSubDomains", true, kNow);
  EXPECT_FALSE(store.is_known_host("h.test", kNow));
  EXPECT_EQ(store.size(), 0u);

  // The largest uint64_t is accepted as a max-age. Adding it to kNow would wrap round to a time in
  // the past, so the sum stops at the maximum.
  store.store_header("forever.test", "max-age=18446744073709551615", true, kNow);
  EXPECT_EQ(store.find("forever.test")->expires_at, std::numeric_limits<uint64_t>::max());
  EXPECT_TRUE(store.is_known_host("forever.test", std::numeric_limits<uint64_t>::max() - 1));
}

TEST(Hsts, PreloadCannotBeRemoved) {
  HstsStore store;
  EXPECT_TRUE(store.is_known_host("github.com", kNow));
  EXPECT_TRUE(store.is_known_host("a.b.c.github.com", kNow));
  EXPECT_FALSE(store.is_known_host("notgithub.com", kNow));
  // Zero would erase a stored record, but the preload table is consulted too, so even a deep
  // subdomain is still upgraded.
  store.store_header("github.com", "max-age=0", true, kNow);
  EXPECT_EQ(upgraded(store, "http://deep.sub.github.com/x"), "https://deep.sub.github.com/x");
}

TEST(Hsts, Upgrades) {
  HstsStore store;
  store.store_header("h.test", "max-age=100", true, kNow);
  EXPECT_EQ(upgraded(store, "http://h.test/a?b#c"), "https://h.test/a?b#c");
  EXPECT_EQ(upgraded(store, "ws://h.test/s"), "wss://h.test/s");
  EXPECT_EQ(upgraded(store, "http://h.test:8080/"), "https://h.test:8080/");
  // Port 443 is not the default of http, so the parsed URL carries it; once the scheme is https it
  // is the default and has to go. Port 8080 above is kept.
  EXPECT_EQ(upgraded(store, "http://h.test:443/"), "https://h.test/");
  EXPECT_EQ(upgraded(store, "ws://h.test:443/"), "wss://h.test/");
  EXPECT_FALSE(upgraded(store, "https://h.test/"));
  EXPECT_FALSE(upgraded(store, "ftp://h.test/"));
  EXPECT_FALSE(upgraded(store, "http://other.test/"));

  // A record carrying port 80 (made by hand: the parser never stores it).
  url::Url with_80 = *url::parse("http://h.test/");
  with_80.port = 80;
  auto up = store.upgrade(with_80, kNow);
  ASSERT_TRUE(up);
  // If port 80 were kept, the https URL would point at the port for plain http.
  EXPECT_FALSE(up->port);
  EXPECT_EQ(up->scheme, "https");
}

TEST(Hsts, HostKeys) {
  EXPECT_EQ(security::normalize_hsts_host(" Example.COM.. "), "example.com");
  EXPECT_EQ(security::normalize_hsts_host("[::1]"), "::1");
  EXPECT_EQ(security::normalize_hsts_host(""), "");
  HstsStore store;
  EXPECT_FALSE(store.is_known_host("", kNow));
  // A host made of dots alone has no name left once trailing dots are dropped, so it must match
  // nothing, like the empty host.
  EXPECT_FALSE(store.is_known_host("...", kNow));
}

}  // namespace
