// The UDP resolver against responders on loopback: chains, malformed and
// spoofed replies, silence, and the cache's lifetimes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "dns_responder.h"
#include "net/dns.h"
#include "net/seams.h"

namespace {

using loopback::DnsBytes;
using loopback::DnsRecord;
using loopback::dns_name;
using loopback::dns_reply;
using Chain = std::vector<std::string>;

DnsRecord cname(const std::string& owner, const std::string& target, uint32_t ttl = 300) {
  return {owner, 5, dns_name(target), ttl};
}

std::atomic<int64_t> clock_offset_seconds{0};
std::chrono::system_clock::time_point shifted_clock() {
  return std::chrono::system_clock::now() + std::chrono::seconds(clock_offset_seconds.load());
}

// The question's name, as the responder reads it.
std::string asked_name(const DnsBytes& query) {
  auto name = net::dns::read_name(query, 12);
  return name ? name->name : "";
}

// A responder that knows a fixed set of records and answers every query with all of them.
struct Zone {
  std::vector<DnsRecord> records;
  loopback::DnsResponder responder{[this](const DnsBytes& query) { return dns_reply(query, records); }};
};

class DnsResolver : public ::testing::Test {
 protected:
  void use(std::vector<std::string> resolvers) { net::seams::set_udp_resolvers(std::move(resolvers)); }
};

TEST(DnsName, ReadsLabelsPointersAndStopsOnLoops) {
  // 12 header bytes, then "a.b" at 12, then "x" + pointer to 12 at 17.
  DnsBytes message(12, 0);
  const DnsBytes ab = dns_name("a.b");
  message.insert(message.end(), ab.begin(), ab.end());
  message.insert(message.end(), {1, 'x', 0xC0, 12});
  auto plain = net::dns::read_name(message, 12);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->name, "a.b");
  EXPECT_EQ(plain->next, 17u);
  auto compressed = net::dns::read_name(message, 17);
  ASSERT_TRUE(compressed);
  EXPECT_EQ(compressed->name, "x.a.b");
  EXPECT_EQ(compressed->next, 21u);  // after the pointer, not after its target

  // A pointer to itself ends after 64 steps with what was read.
  DnsBytes loop(12, 0);
  loop.insert(loop.end(), {1, 'q', 0xC0, 12});
  auto looped = net::dns::read_name(loop, 12);
  ASSERT_TRUE(looped);
  EXPECT_EQ(looped->name.size(), 32u * 2 - 1);  // 32 labels "q" joined by dots
  // Truncated: inside a label, a pointer's second byte, or no end at all.
  for (const DnsBytes& cut : {DnsBytes{3, 'a', 'b'}, DnsBytes{0xC0}, DnsBytes{1, 'a'}, DnsBytes{}}) {
    EXPECT_FALSE(net::dns::read_name(cut, 0));
  }
  // Invalid UTF-8 becomes U+FFFD.
  const DnsBytes odd = {1, 0xFF, 0};
  EXPECT_EQ(net::dns::read_name(odd, 0)->name, "\xEF\xBF\xBD");
}

TEST(DnsQuery, BuildsTypeAQueriesAndRefusesBadLabels) {
  auto query = net::dns::build_query("ab.c", 0x1234);
  ASSERT_TRUE(query);
  const DnsBytes expected = {0x12, 0x34, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 2, 'a', 'b', 1, 'c', 0, 0, 1, 0, 1};
  EXPECT_EQ(*query, expected);
  for (const std::string& bad : {std::string(), std::string("a..b"), std::string(".a"), std::string("a."),
                                 std::string(64, 'x')}) {
    EXPECT_FALSE(net::dns::build_query(bad, 0)) << bad;
  }
  EXPECT_TRUE(net::dns::build_query(std::string(63, 'x'), 0));
}

TEST_F(DnsResolver, FollowsChainsInAnyOrderAndCutsThemAtEight) {
  Zone zone;
  zone.records = {cname("b.chain.test", "c.test"), cname("h.chain.test", "a.test"), cname("a.test", "b.chain.test"),
                  cname("loop.test", "x.test"), cname("x.test", "loop.test")};
  for (int i = 0; i < 10; ++i) {
    zone.records.push_back(cname("n" + std::to_string(i) + ".long.test", "n" + std::to_string(i + 1) + ".long.test"));
  }
  use({zone.responder.address()});
  EXPECT_EQ(net::dns::cname_chain("h.chain.test"), (Chain{"a.test", "b.chain.test", "c.test"}));
  EXPECT_EQ(net::dns::cname_chain("loop.test"), (Chain{"x.test", "loop.test"}));
  const Chain long_chain = net::dns::cname_chain("n0.long.test");
  ASSERT_EQ(long_chain.size(), 8u);
  EXPECT_EQ(long_chain.back(), "n8.long.test");
}

TEST_F(DnsResolver, CachesUnderTheLowerCaseNameWithoutCountingHits) {
  Zone zone;
  zone.records = {cname("mixed.test", "t.test")};
  use({zone.responder.address()});
  const net::DnsStats before = net::dns_stats();
  EXPECT_EQ(net::dns::cname_chain("MiXeD.Test"), Chain{"t.test"});
  EXPECT_EQ(net::dns::cname_chain("mixed.TEST"), Chain{"t.test"});
  EXPECT_EQ(net::dns_stats().lookups, before.lookups + 1);
  EXPECT_EQ(zone.responder.queries(), 1);

  // Literals and bad labels never leave the process; each counts once.
  for (const char* name : {"1.2.3.4", "::1", "a..test", ".lead.test", "trail.test."}) {
    EXPECT_TRUE(net::dns::cname_chain(name).empty()) << name;
    EXPECT_TRUE(net::dns::cname_chain(name).empty()) << name;
  }
  EXPECT_EQ(net::dns_stats().lookups, before.lookups + 6);
  EXPECT_EQ(zone.responder.queries(), 1);
}

TEST_F(DnsResolver, FollowsAPointerIntoTheQuestionAndReadsTheNextRecord) {
  // The CNAME's target is "www." + a pointer to the question's name; the next
  // record must be read after the data, not after the pointer's target.
  loopback::DnsResponder responder([](const DnsBytes& query) {
    DnsRecord first{"ptr.test", 5, {3, 'w', 'w', 'w', 0xC0, 12}};
    return dns_reply(query, {first, cname("www.ptr.test", "end.test")});
  });
  use({responder.address()});
  EXPECT_EQ(net::dns::cname_chain("ptr.test"), (Chain{"www.ptr.test", "end.test"}));
}

TEST_F(DnsResolver, IgnoresRepliesThatDoNotAnswerTheQueryAndAsksTheNext) {
  enum Fault { kWrongId, kQrClear, kWrongName, kWrongType, kPointerLoop, kTooShort };
  loopback::DnsResponder good([](const DnsBytes& query) {
    return dns_reply(query, {cname(asked_name(query), "honest.test")});
  });
  for (Fault fault : {kWrongId, kQrClear, kWrongName, kWrongType, kPointerLoop, kTooShort}) {
    loopback::DnsResponder bad([fault](const DnsBytes& query) {
      DnsBytes reply = dns_reply(query, {cname(asked_name(query), "spoofed.test")});
      switch (fault) {
        case kWrongId: reply[1] ^= 1; break;
        case kQrClear: reply[2] &= 0x7F; break;
        case kWrongName: reply[13] ^= 1; break;
        case kWrongType: reply[query.size() - 3] = 28; break;
        case kPointerLoop: {
          // An answer whose owner points at itself: read, cut at 64 steps, then records run out.
          DnsBytes loop(query.begin(), query.end());
          loop[2] = 0x81;
          loop[7] = 1;
          const uint8_t at = static_cast<uint8_t>(loop.size());
          loop.insert(loop.end(), {0xC0, at});
          return loop;
        }
        case kTooShort: reply.resize(11); break;
      }
      return reply;
    });
    use({bad.address(), good.address()});
    const std::string name = "fault" + std::to_string(fault) + ".Spoof.test";
    EXPECT_EQ(net::dns::cname_chain(name), Chain{"honest.test"}) << fault;
    EXPECT_EQ(bad.queries(), 1) << fault;
  }
}

TEST_F(DnsResolver, QueriesCarryFreshIdentifiers) {
  std::vector<uint16_t> ids;
  std::mutex lock;
  loopback::DnsResponder responder([&](const DnsBytes& query) {
    std::lock_guard guard(lock);
    ids.push_back(static_cast<uint16_t>(query[0] << 8 | query[1]));
    return dns_reply(query, {});
  });
  use({responder.address()});
  for (int i = 0; i < 8; ++i) net::dns::cname_chain("id" + std::to_string(i) + ".test");
  std::lock_guard guard(lock);
  ASSERT_EQ(ids.size(), 8u);
  std::sort(ids.begin(), ids.end());
  EXPECT_GT(std::unique(ids.begin(), ids.end()) - ids.begin(), 1);
}

TEST_F(DnsResolver, SkipsASilentServerAndRemembersFailures) {
  loopback::DnsResponder silent([](const DnsBytes&) { return DnsBytes{}; });
  use({silent.address(), silent.address(), silent.address()});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(net::dns::cname_chain("silent.test").empty());
  const auto spent = std::chrono::steady_clock::now() - start;
  EXPECT_GE(spent, std::chrono::milliseconds(790));  // two resolvers of three, 400 ms each
  EXPECT_EQ(silent.queries(), 2);
  EXPECT_TRUE(net::dns::cname_chain("silent.test").empty());
  EXPECT_EQ(silent.queries(), 2);
}

TEST_F(DnsResolver, ChainsExpireWithTheirShortestTtlAndEmptyOnesAfterAMinute) {
  net::seams::set_clock(shifted_clock);
  Zone zone;
  zone.records = {cname("ttl.test", "mid.test", 600), cname("mid.test", "end.test", 120)};
  use({zone.responder.address()});
  EXPECT_EQ(net::dns::cname_chain("ttl.test").size(), 2u);
  EXPECT_TRUE(net::dns::cname_chain("none.ttl.test").empty());
  EXPECT_EQ(zone.responder.queries(), 2);

  clock_offset_seconds = 61;  // the empty chain is stale, the other one is not
  net::dns::cname_chain("ttl.test");
  net::dns::cname_chain("none.ttl.test");
  EXPECT_EQ(zone.responder.queries(), 3);

  clock_offset_seconds = 61 + 121;  // past the smaller TTL
  zone.records = {cname("ttl.test", "moved.test", 100000000)};
  EXPECT_EQ(net::dns::cname_chain("ttl.test"), Chain{"moved.test"});
  // A huge TTL is held for a day at most.
  clock_offset_seconds = 61 + 121 + 86401;
  net::dns::cname_chain("ttl.test");
  EXPECT_EQ(zone.responder.queries(), 5);
  clock_offset_seconds = 0;
}

}  // namespace
