// The per-thread network log and the capsule store, process-wide and scoped.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "net/capsule.h"
#include "net/netlog.h"

namespace {

namespace netlog = net::netlog;

// Logging must already be on in the calling thread, since begin returns nothing while it is off.
// The ASSERT then leaves this helper only, and the calling test goes on.
void log_requests(int n, const std::string& prefix) {
  for (int i = 0; i < n; ++i) {
    auto pending = netlog::begin("GET", prefix + std::to_string(i));
    ASSERT_TRUE(pending);
    // finish_ok takes the pending record by move, so each begin is ended once.
    netlog::finish_ok(std::move(*pending), 200, 10, "text/html");
  }
}

TEST(Netlog, OffByDefault) {
  // Log state belongs to the thread, so a new thread starts switched off and empty whatever other
  // tests did on theirs. The netlog tests here run on their own threads for that reason.
  std::thread([] {
    EXPECT_FALSE(netlog::begin("GET", "https://h.test/"));
    netlog::record_cached("GET", "https://h.test/", 5, "text/css");
    EXPECT_TRUE(netlog::events().empty());
    EXPECT_EQ(netlog::summary().requests, 0u);
  }).join();
}

TEST(Netlog, EventsAndSummary) {
  std::thread([] {
    netlog::set_enabled(true);
    // Both requests begin before the sleep and end after it, so each duration covers it; that is
    // what makes the lower bound of 2.0 ms hold for the first one.
    auto ok = netlog::begin("GET", "https://h.test/a");
    auto failed = netlog::begin("POST", "https://h.test/b");
    ASSERT_TRUE(ok && failed);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // A 404 still ends through finish_ok, because a response did arrive. finish with a message is
    // for requests that got none, and leaves status 0, no bytes and an empty content type, but
    // keeps the time spent.
    netlog::finish_ok(std::move(*ok), 404, 123, "text/plain");
    netlog::finish(std::move(*failed), "connect: refused");
    netlog::record_cached("GET", "https://h.test/c", 7, "image/png");
    const auto events = netlog::events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].status, 404);
    EXPECT_EQ(events[0].bytes, 123u);
    EXPECT_EQ(events[0].content_type, "text/plain");
    EXPECT_GE(events[0].ms, 2.0);
    EXPECT_FALSE(events[0].error);
    EXPECT_EQ(events[1].method, "POST");
    EXPECT_EQ(events[1].status, 0);
    EXPECT_EQ(events[1].bytes, 0u);
    EXPECT_EQ(events[1].content_type, "");
    EXPECT_EQ(events[1].error, "connect: refused");
    EXPECT_GT(events[1].ms, 0.0);
    // A cached answer is logged in one call without begin, as status 200 with zero time.
    EXPECT_EQ(events[2].status, 200);
    EXPECT_EQ(events[2].ms, 0.0);
    EXPECT_TRUE(events[2].cached);
    for (uint64_t i = 0; i < 3; ++i) EXPECT_EQ(events[i].seq, i);
    const auto s = netlog::summary();
    EXPECT_EQ(s.requests, 3u);
    // Cached bytes count towards the sum: 123 + 0 + 7 = 130. The cached event adds nothing to the
    // time, so ms is the sum of the other two.
    EXPECT_EQ(s.bytes, 130u);
    EXPECT_EQ(s.cached, 1u);
    EXPECT_DOUBLE_EQ(s.ms, events[0].ms + events[1].ms);

    // Begun while off: never stored. Ended after switching off: discarded.
    netlog::set_enabled(false);
    // Whether a request is logged is settled at begin: this one stays empty although logging is on
    // again before the check.
    auto before = netlog::begin("GET", "x");
    netlog::set_enabled(true);
    auto during = netlog::begin("GET", "y");
    EXPECT_FALSE(before);
    netlog::set_enabled(false);
    netlog::finish_ok(std::move(*during), 200, 1, "");
    // The three events checked earlier are gone as well, so the log does not survive being
    // switched off and on.
    EXPECT_TRUE(netlog::events().empty());
  }).join();
}

TEST(Netlog, CapSequenceAndClear) {
  std::thread([] {
    netlog::set_enabled(true);
    // One more than the cap of 600. The oldest event, u0 with sequence number 0, is dropped and
    // counted, which leaves the numbers 1 to 600.
    log_requests(601, "u");
    auto events = netlog::events();
    EXPECT_EQ(events.size(), netlog::kNetlogCap);
    EXPECT_EQ(netlog::dropped(), 1u);
    EXPECT_EQ(events.front().url, "u1");
    EXPECT_EQ(events.back().seq, 600u);

    // Clearing resets the events and the dropped count but not the numbering: 0 to 600 are used,
    // so the next event is 601. Only set_enabled(true) starts again from 0.
    netlog::clear();
    EXPECT_TRUE(netlog::events().empty());
    EXPECT_EQ(netlog::dropped(), 0u);
    log_requests(1, "after clear ");
    EXPECT_EQ(netlog::events().back().seq, 601u);

    netlog::set_enabled(true);  // again while on: empty, counting from 0
    log_requests(1, "restart ");
    EXPECT_EQ(netlog::events().size(), 1u);
    EXPECT_EQ(netlog::events().back().seq, 0u);
  }).join();
}

TEST(Netlog, ThreadsKeepSeparateLogs) {
  // The log can be read only on the thread that wrote it, so each thread copies its results out
  // before it ends, and the test reads them after the joins.
  auto run = [](int n, std::vector<netlog::NetlogEvent>* out, uint64_t* dropped) {
    netlog::set_enabled(true);
    log_requests(n, "t" + std::to_string(n) + "-");
    *out = netlog::events();
    *dropped = netlog::dropped();
  };
  std::vector<netlog::NetlogEvent> a, b;
  uint64_t dropped_a = 0, dropped_b = 0;
  // Both threads log at the same time. 650 events against the cap of 600 drop 50 and end at number
  // 649, while the other thread keeps its 3, numbered 0 to 2; a shared log would mix these counts.
  std::thread ta(run, 650, &a, &dropped_a), tb(run, 3, &b, &dropped_b);
  ta.join();
  tb.join();
  EXPECT_EQ(a.size(), 600u);
  EXPECT_EQ(dropped_a, 50u);
  EXPECT_EQ(a.back().seq, 649u);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(dropped_b, 0u);
  EXPECT_EQ(b[0].url, "t3-0");
  EXPECT_EQ(b.back().seq, 2u);
}

TEST(Capsule, RecordAndReplay) {
  EXPECT_TRUE(net::capsule_record_take().empty());  // nothing was being recorded
  // An empty outer optional means that no replay is active, which differs from a miss during a
  // replay.
  EXPECT_FALSE(net::capsule_replay_lookup("GET", "https://h.test/"));

  net::capsule_record_start();
  net::capsule_record("get", "https://h.test/", 200,
                      {{"Content-Type", "text/html"}, {"Set-Cookie", "sid=secret"}, {"SET-COOKIE", "x=1"}},
                      {'h', 'i'});
  net::capsule_record("GET", "https://h.test/", 500, {}, {});  // the first response wins
  net::capsule_record("post", "https://h.test/form", 302, {{"Location", "/"}}, {});
  // Taking the map also ends the recording, so the second take finds nothing.
  net::CapsuleMap map = net::capsule_record_take();
  EXPECT_TRUE(net::capsule_record_take().empty());
  ASSERT_EQ(map.size(), 2u);
  const net::CapsuleResponse& page = map.at("GET https://h.test/");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.headers, (net::HeaderList{{"Content-Type", "text/html"}}));
  EXPECT_TRUE(map.contains("POST https://h.test/form"));

  net::capsule_replay_start(std::move(map));
  // Recording is switched on during the replay to show that replayed answers do not end up in it.
  net::capsule_record_start();
  auto hit = net::capsule_replay_lookup("Get", "https://h.test/");
  // The outer optional says a replay is active; the inner result holds the recorded response or,
  // on a miss, an error.
  ASSERT_TRUE(hit && *hit);
  EXPECT_EQ((*hit)->body, (net::Bytes{'h', 'i'}));
  auto miss = net::capsule_replay_lookup("post", "https://h.test/other");
  ASSERT_TRUE(miss && !*miss);
  // The message repeats the method as the caller wrote it, although the lookup itself ignores its
  // case.
  EXPECT_EQ(miss->error(), "capsule miss: post https://h.test/other");
  EXPECT_TRUE(net::capsule_record_take().empty());  // answered from replay, not recorded again
  net::capsule_replay_stop();
  EXPECT_FALSE(net::capsule_replay_lookup("GET", "https://h.test/"));
}

// Eight threads record the same 200 URLs and one of their own each, so 200 + 8 = 208 keys must
// remain. The status 200 + t shows which thread's response was kept.
TEST(Capsule, FirstResponseWinsAcrossThreads) {
  net::capsule_record_start();
  std::vector<std::thread> threads;
  for (uint16_t t = 0; t < 8; ++t) {
    // t is copied because the loop variable changes, and then goes away, while the thread runs.
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        net::capsule_record("GET", "https://h.test/" + std::to_string(i), static_cast<uint16_t>(200 + t), {}, {});
      }
      net::capsule_record("GET", "https://h.test/own/" + std::to_string(t), 200, {}, {});
    });
  }
  for (auto& th : threads) th.join();
  const net::CapsuleMap map = net::capsule_record_take();
  EXPECT_EQ(map.size(), 208u);
  // Every key holds one thread's response whole; which thread came first varies.
  for (const auto& [key, value] : map) EXPECT_TRUE(value.status >= 200 && value.status < 208) << key;
}

// Runs `body` on a new thread that carries `token` (none when empty).
template <class Body>
void on_thread_with(const net::CapsuleToken& token, Body body) {
  // The join before returning keeps the references captured here valid. The token is installed
  // inside the new thread because it applies to the thread that installs it.
  std::thread([&] {
    net::CapsuleTokenInstall carried(token);
    body();
  }).join();
}

TEST(Capsule, AScopeSeesOnlyTheThreadsThatCarryItsToken) {
  // A scoped and a process-wide recording run side by side. Requests from a thread with the token
  // go to the scope alone, those from a thread without one to the process-wide map; neither map
  // may hold the other's entry.
  const net::CapsuleToken recording = net::capsule_scope_record_start();
  net::capsule_record_start();  // a process-wide recording at the same time
  on_thread_with(recording, [] {
    net::capsule_record("GET", "https://h.test/mine", 200, {{"Set-Cookie", "s=1"}, {"A", "b"}}, {'m'});
    net::capsule_record("GET", "https://h.test/mine", 500, {}, {});  // the first response wins here too
    EXPECT_FALSE(net::capsule_replay_lookup("GET", "https://h.test/mine"));  // recording, not replaying
  });
  on_thread_with({}, [] { net::capsule_record("GET", "https://h.test/theirs", 200, {}, {'t'}); });
  net::CapsuleMap mine = net::capsule_scope_record_take(recording);
  const net::CapsuleMap theirs = net::capsule_record_take();
  ASSERT_EQ(mine.size(), 1u);
  // Set-Cookie is dropped in scoped recordings too, and the 500 recorded second has not replaced
  // the 200.
  EXPECT_EQ(mine.at("GET https://h.test/mine"), (net::CapsuleResponse{200, {{"A", "b"}}, {'m'}}));
  ASSERT_EQ(theirs.size(), 1u);
  EXPECT_TRUE(theirs.contains("GET https://h.test/theirs"));
  // A recording that ended keeps nothing more, also for threads still carrying it.
  on_thread_with(recording, [] { net::capsule_record("GET", "https://h.test/late", 200, {}, {}); });
  EXPECT_TRUE(net::capsule_scope_record_take(recording).empty());

  const net::CapsuleToken replay = net::capsule_scope_replay_start(std::move(mine));
  on_thread_with(replay, [] {
    auto hit = net::capsule_replay_lookup("get", "https://h.test/mine");
    ASSERT_TRUE(hit && *hit);
    EXPECT_EQ((*hit)->body, net::Bytes{'m'});
    // Asked twice on purpose: both lookups miss, yet the list of misses below names the key once.
    for (int i = 0; i < 2; ++i) {
      auto miss = net::capsule_replay_lookup("GET", "https://h.test/other");
      ASSERT_TRUE(miss && !*miss);
      EXPECT_EQ(miss->error(), "capsule miss: GET https://h.test/other");
    }
    // The answer is not looked at; the call only adds a second miss to the list.
    net::capsule_replay_lookup("POST", "https://h.test/form");
    net::capsule_record("GET", "https://h.test/x", 200, {}, {});  // a replay records nothing
  });
  // The replay belongs to its scope, so a thread without the token is told that none is active.
  on_thread_with({}, [] { EXPECT_FALSE(net::capsule_replay_lookup("GET", "https://h.test/mine")); });
  // Misses are reported as keys, in the form the capsule map uses. Neither the hit nor the URL
  // passed to capsule_record appears among them.
  EXPECT_EQ(net::capsule_scope_replay_misses(replay),
            (std::vector<std::string>{"GET https://h.test/other", "POST https://h.test/form"}));
  net::capsule_scope_replay_stop(replay);
  // A thread that outlives the replay is answered with misses, never sent to the network.
  on_thread_with(replay, [] {
    // This GET was a hit before the stop. The outer optional is still set, so the caller gets an
    // error instead of a sign to go to the network.
    auto after = net::capsule_replay_lookup("GET", "https://h.test/mine");
    ASSERT_TRUE(after && !*after);
  });
}

TEST(Capsule, EntriesSeenDuringARecordingStayWhereTheTakenMapHoldsThem) {
  // A reader beside the recording keeps pointers to the entries while more
  // arrive (the map grows through several rehashes) and after the take.
  const net::CapsuleToken recording = net::capsule_scope_record_start();
  const auto url = [](int i) { return "https://h.test/r" + std::to_string(i); };
  std::vector<const net::CapsuleMap::value_type*> early;
  on_thread_with(recording, [&] {
    for (int i = 0; i < 3; ++i) net::capsule_record("GET", url(i), 200, {}, {uint8_t(i)});
    // Taken after three entries, so the remaining 497 arrive while these pointers are held.
    early = net::capsule_scope_record_entries(recording);
    for (int i = 3; i < 500; ++i) net::capsule_record("GET", url(i), 200, {}, {uint8_t(i)});
    net::capsule_record("GET", url(1), 500, {}, {});  // never replaces the entry already read
  });
  ASSERT_EQ(early.size(), 3u);
  const net::CapsuleMap taken = net::capsule_scope_record_take(recording);
  ASSERT_EQ(taken.size(), 500u);
  for (const auto* entry : early) {
    const auto it = taken.find(entry->first);
    ASSERT_NE(it, taken.end()) << entry->first;
    // Equal addresses, not just equal contents: the take must hand over the very entries that were
    // recorded. Copying them into a new map would leave the reader's pointers dangling.
    EXPECT_EQ(&*it, entry);
    EXPECT_EQ(entry->second.status, 200);
  }
  EXPECT_TRUE(net::capsule_scope_record_entries(recording).empty());
  // The replay gets a copy, because `taken` is const and still owns the entries that `early`
  // points to. A replay token has no recording behind it, so its entry list is empty.
  const net::CapsuleToken replay = net::capsule_scope_replay_start(net::CapsuleMap(taken));
  EXPECT_TRUE(net::capsule_scope_record_entries(replay).empty());
  net::capsule_scope_replay_stop(replay);
}

// Each install puts back the token that was there before it, not simply none: after the inner
// block the outer scope is current again, and after the outer block there is none, as at the
// start.
TEST(Capsule, TokenInstallsNestAndRestore) {
  const net::CapsuleToken outer = net::capsule_scope_record_start();
  const net::CapsuleToken inner = net::capsule_scope_replay_start({});
  EXPECT_FALSE(net::current_capsule_token());
  {
    net::CapsuleTokenInstall a(outer);
    EXPECT_EQ(net::current_capsule_token().scope(), outer.scope());
    {
      net::CapsuleTokenInstall b(inner);
      EXPECT_EQ(net::current_capsule_token().scope(), inner.scope());
    }
    EXPECT_EQ(net::current_capsule_token().scope(), outer.scope());
  }
  EXPECT_FALSE(net::current_capsule_token());
  net::capsule_scope_replay_stop(inner);
  net::capsule_scope_record_take(outer);
}

}  // namespace
