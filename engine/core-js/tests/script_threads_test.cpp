// The script threads: the fetch host over its pool, workers, sockets and the
// storage host slot. Network peers are loopback servers of the test.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <span>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/thread.h"
#include "js/builtins.h"
#include "js/document_state.h"
#include "js/event_loop.h"
#include "js/page_fetch.h"
#include "js/script_threads.h"
#include "js/vm.h"
#include "js/web_storage.h"
#include "loopback.h"
#include "net/capsule.h"
#include "net/seams.h"
#include "net/sys.h"
#include "net/websocket.h"

namespace {

using ThreadsClock = std::chrono::steady_clock;

// ---- fetch host ----

struct Delivered {
  // The target is kept as text, which is enough to tell the requests of a test apart by the
  // strings they were started with.
  std::string target;
  js::ScriptFetchResult result;
};
// Has no lock, unlike g_gate: completions run inside poll(), which the tests call on their own
// thread. The order of the entries is the order of delivery.
std::vector<Delivered> g_delivered;

// The completion most tests pass to fetch_host_start. It copies the result, since the reference
// belongs to the caller.
void record_done(const js::Value& target, js::ScriptFetchResult& result) {
  g_delivered.push_back({target.to_string(), result});
}

// A transport that holds every request until the test lets them go.
struct Gate {
  // Guards the counters and the flag below, which the pool's threads and the test's thread both
  // touch. The one condition variable serves both directions: requests announcing that they
  // started, and the test opening the gate.
  std::mutex lock;
  std::condition_variable changed;
  int running = 0;
  // The highest value running has had since the last reset; it catches an excess that has already
  // passed when the test looks.
  int most = 0;
  // Grows only, until reset_gate, so a test waiting for a number of starts cannot miss it even if
  // some requests have finished.
  int started = 0;
  bool open = false;
};
Gate g_gate;

// Runs on the pool's threads in place of the network. It counts itself in, parks until the gate
// opens and then answers with the request's URL as body, by which a test knows whose answer it
// got.
js::ScriptFetchResult gated_fetch(const js::ScriptFetchRequest& request) {
  std::unique_lock hold(g_gate.lock);
  ++g_gate.started;
  // running is raised inside the call, so most already includes this request: with five parked,
  // the sixth makes both of them 6.
  g_gate.most = std::max(g_gate.most, ++g_gate.running);
  g_gate.changed.notify_all();
  // The wait gives up the lock while it sleeps, which lets further requests in to be counted. Once
  // open is true the predicate holds at once, so requests started later pass straight through.
  g_gate.changed.wait(hold, [] { return g_gate.open; });
  --g_gate.running;
  js::ScriptFetchResult out;
  out.status = 200;
  out.body = request.url;
  return out;
}

// Needs every parked request to have left first. Were one still waiting, running would be set to 0
// under it and drop to -1 when it goes on. TearDown opens the gate and drains for this reason.
void reset_gate() {
  std::lock_guard hold(g_gate.lock);
  g_gate.running = g_gate.most = g_gate.started = 0;
  g_gate.open = false;
}

// The gate stays open until reset_gate; there is no way to let a single request through.
void open_gate() {
  std::lock_guard hold(g_gate.lock);
  g_gate.open = true;
  g_gate.changed.notify_all();
}

// Returns false after 20 s without enough starts. Callers ASSERT on it, since their next checks
// mean nothing if the requests are not yet parked.
bool wait_for_started(int count) {
  std::unique_lock hold(g_gate.lock);
  return g_gate.changed.wait_for(hold, std::chrono::seconds(20), [&] { return g_gate.started >= count; });
}

// Polls the fetch host until nothing is in flight (or 20 s pass).
void drain_fetches() {
  const auto end = ThreadsClock::now() + std::chrono::seconds(20);
  // pending also counts requests of a page already left whose threads still run, so the loop waits
  // for those as well as for results to deliver. It reports nothing on a timeout; the checks after
  // it do.
  while (js::fetch_host_pending() > 0 && ThreadsClock::now() < end) {
    // A poll delivers one result, so the loop sleeps only when there was nothing to take.
    if (!js::event_hosts().fetch->poll()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

js::ScriptFetchRequest get_request(std::string url) {
  js::ScriptFetchRequest r;
  r.url = std::move(url);
  r.method = "GET";
  return r;
}

struct FetchHostTest : ::testing::Test {
  void SetUp() override {
    js::set_document_url("http://127.0.0.1/page.html");
    g_delivered.clear();
    reset_gate();
  }
  void TearDown() override {
    // The order matters: with the gate shut, parked requests would hold the drain for its full 20
    // s. The fetcher is removed only after the drain, when no request can need it, and the record
    // is cleared last because the drain may add to it.
    open_gate();
    drain_fetches();
    js::fetch_host_new_page();
    js::set_request_fetcher(nullptr);
    g_delivered.clear();
  }
};

TEST_F(FetchHostTest, DataAnswersArriveOnlyAtTheNextPoll) {
  const uint64_t first = js::fetch_host_start(get_request("data:,hi"), js::Value::from_str("a"), record_done);
  const uint64_t second = js::fetch_host_start(get_request("data:nocomma"), js::Value::from_str("b"), record_done);
  EXPECT_NE(second, first);
  // A data URL needs no network and its answer could be given at once, yet the completion must not
  // run inside fetch_host_start; the caller would see its callback before it has the id.
  EXPECT_TRUE(g_delivered.empty());
  EXPECT_EQ(js::fetch_host_pending(), 2u);
  ASSERT_TRUE(js::event_hosts().fetch->poll());
  ASSERT_EQ(g_delivered.size(), 1u);
  EXPECT_EQ(g_delivered[0].target, "a");
  EXPECT_EQ(g_delivered[0].result.status, 200);
  EXPECT_EQ(g_delivered[0].result.body, "hi");
  ASSERT_EQ(g_delivered[0].result.headers.size(), 1u);
  // "data:,hi" names no media type, so the default one is reported as its header.
  EXPECT_EQ(g_delivered[0].result.headers[0].second, "text/plain;charset=US-ASCII");
  ASSERT_TRUE(js::event_hosts().fetch->poll());
  // The URL without a comma was accepted by fetch_host_start and given an id. Its failure comes
  // the same way as a result, through the completion with error set.
  EXPECT_FALSE(g_delivered[1].result.error.empty());
  EXPECT_FALSE(js::event_hosts().fetch->poll());
  EXPECT_EQ(js::fetch_host_pending(), 0u);
}

TEST_F(FetchHostTest, APageChangeDropsTheResultsOfTheLastPage) {
  js::set_request_fetcher(gated_fetch);
  for (int i = 0; i < 3; ++i) js::fetch_host_start(get_request("http://127.0.0.1/old" + std::to_string(i)), js::Value(), record_done);
  ASSERT_TRUE(wait_for_started(3));
  js::fetch_host_new_page();
  // The two counts part here: outstanding covers what the current page still waits for, pending
  // also what the threads are still working on.
  EXPECT_EQ(js::fetch_host_outstanding(), 0u);
  EXPECT_EQ(js::fetch_host_pending(), 3u);  // still running, still counted
  js::fetch_host_start(get_request("http://127.0.0.1/new"), js::Value::from_str("new"), record_done);
  open_gate();
  drain_fetches();
  // Four transports finish once the gate opens, but the three started before the page change have
  // nobody to go to.
  ASSERT_EQ(g_delivered.size(), 1u);
  EXPECT_EQ(g_delivered[0].result.body, "http://127.0.0.1/new");
  EXPECT_EQ(js::fetch_host_pending(), 0u);
}

TEST_F(FetchHostTest, AtMostSixRequestsRunAndTheSeventhWaitsInTheQueue) {
  js::set_request_fetcher(gated_fetch);
  for (int i = 0; i < 7; ++i) js::fetch_host_start(get_request("http://127.0.0.1/" + std::to_string(i)), js::Value(), record_done);
  ASSERT_TRUE(wait_for_started(6));
  // Six starts alone would not show a limit, as the seventh might just be late. The pause gives it
  // time to start wrongly before running is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  {
    std::lock_guard hold(g_gate.lock);
    EXPECT_EQ(g_gate.running, 6);
  }
  EXPECT_EQ(js::fetch_host_queued(), 1u);
  open_gate();
  drain_fetches();
  EXPECT_EQ(g_delivered.size(), 7u);
  // After the drain this also covers the moment the seventh request took over a freed thread: the
  // peak stayed at the pool's size.
  EXPECT_EQ(g_gate.most, static_cast<int>(js::kFetchThreads));
}

// Atomic because counted_fetch raises it on the pool's threads while the test reads it.
std::atomic<int> g_pool_fetches{0};

js::ScriptFetchResult counted_fetch(const js::ScriptFetchRequest& request) {
  ++g_pool_fetches;
  js::ScriptFetchResult out;
  out.status = 200;
  out.body = "pool " + request.url;
  return out;
}

// Holds the answers of /held/ paths; a cross-origin one lacks the CORS header.
std::optional<js::ScriptFetchResult> held_answer(const js::ScriptFetchRequest& request) {
  // No value means "not at hand" and leaves the request to the pool. The status 203 and the "held"
  // body set these answers apart from the pool's 200.
  if (request.url.find("/held/") == std::string::npos) return std::nullopt;
  js::ScriptFetchResult out;
  out.status = 203;
  out.headers = {{"X-Held", "1"}, {"Set-Cookie", "a=b"}};
  out.body = "held " + request.url;
  return out;
}

TEST_F(FetchHostTest, AnswersAtHandSkipThePoolAndArriveAtTheNextPollInStartOrder) {
  g_pool_fetches = 0;
  js::set_request_fetcher(counted_fetch);
  js::set_request_answer_at_hand(held_answer);
  js::fetch_host_start(get_request("http://127.0.0.1/held/1"), js::Value::from_str("one"), record_done);
  js::fetch_host_start(get_request("data:,two"), js::Value::from_str("two"), record_done);
  js::fetch_host_start(get_request("http://127.0.0.1/held/3"), js::Value::from_str("three"), record_done);
  js::fetch_host_start(get_request("http://127.0.0.2/held/4"), js::Value::from_str("four"), record_done);
  EXPECT_TRUE(g_delivered.empty());
  EXPECT_EQ(js::fetch_host_pending(), 4u);
  // All four wait for the poll, each taken by one.
  EXPECT_EQ(js::fetch_host_ready(), 4u);
  ASSERT_TRUE(js::event_hosts().fetch->poll());
  ASSERT_EQ(g_delivered.size(), 1u);
  EXPECT_EQ(js::fetch_host_ready(), 3u);
  drain_fetches();
  // TearDown resets the fetcher but not this hook, so the test clears it itself, ahead of the
  // ASSERTs that could leave the function early.
  js::set_request_answer_at_hand(nullptr);
  // Zero shows that held and data answers never reached a pool thread; counted_fetch would have
  // counted them.
  EXPECT_EQ(g_pool_fetches.load(), 0);
  ASSERT_EQ(g_delivered.size(), 4u);
  EXPECT_EQ(g_delivered[0].target, "one");
  EXPECT_EQ(g_delivered[0].result.status, 203);
  EXPECT_EQ(g_delivered[0].result.body, "held http://127.0.0.1/held/1");
  // An answer that names no URL was answered for the one asked.
  EXPECT_EQ(g_delivered[0].result.url, "http://127.0.0.1/held/1");
  EXPECT_FALSE(g_delivered[0].result.redirected);
  // The response checks hold as for the pool's answers: no Set-Cookie.
  ASSERT_EQ(g_delivered[0].result.headers.size(), 1u);
  EXPECT_EQ(g_delivered[0].result.headers[0].first, "X-Held");
  EXPECT_EQ(g_delivered[1].result.body, "two");
  EXPECT_EQ(g_delivered[2].target, "three");
  EXPECT_EQ(g_delivered[3].result.error, "cors");
  // Not held: through the pool.
  js::fetch_host_start(get_request("http://127.0.0.1/other"), js::Value::from_str("other"), record_done);
  drain_fetches();
  EXPECT_EQ(g_pool_fetches.load(), 1);
  ASSERT_EQ(g_delivered.size(), 5u);
  EXPECT_EQ(g_delivered[4].result.body, "pool http://127.0.0.1/other");
}

// Answers for the URL asked, as a network stack gives it: without the
// fragment, which never leaves the page.
std::optional<js::ScriptFetchResult> answer_without_fragment(const js::ScriptFetchRequest& request) {
  js::ScriptFetchResult out;
  out.status = 200;
  // Sets the result's URL, unlike held_answer, so that the host has two URLs to compare when it
  // decides about a redirect.
  out.url = std::string(js::url_without_fragment(request.url));
  return out;
}

// A URL that differs from the request's only in its fragment is no redirect.
TEST_F(FetchHostTest, AnAnswerForTheUrlLessItsFragmentIsNoRedirect) {
  js::set_request_fetcher(counted_fetch);
  js::set_request_answer_at_hand(answer_without_fragment);
  // The request keeps "#part" and the answer names ".../a?q". Compared as they stand the two
  // differ, and the answer would pass for a redirect.
  js::fetch_host_start(get_request("http://127.0.0.1/a?q#part"), js::Value::from_str("frag"), record_done);
  drain_fetches();
  js::set_request_answer_at_hand(nullptr);
  ASSERT_EQ(g_delivered.size(), 1u);
  EXPECT_EQ(g_delivered[0].result.url, "http://127.0.0.1/a?q");
  EXPECT_FALSE(g_delivered[0].result.redirected);
  // The cut is at the first '#': "b#c#d" loses both parts. A URL without one comes back unchanged.
  EXPECT_EQ(js::url_without_fragment("http://a/b#c#d"), "http://a/b");
  EXPECT_EQ(js::url_without_fragment("http://a/b"), "http://a/b");
}

// Answers made on the script thread wait with their request: a page change
// drops them with the entries, and a later poll neither delivers them nor
// counts them as still in flight.
TEST_F(FetchHostTest, APageChangeDropsAnswersAlreadyAtHand) {
  js::set_request_fetcher(counted_fetch);
  js::set_request_answer_at_hand(held_answer);
  js::fetch_host_start(get_request("http://127.0.0.1/held/old"), js::Value::from_str("old"), record_done);
  js::fetch_host_start(get_request("data:,old"), js::Value::from_str("old data"), record_done);
  // Port 25 is on the fetch standard's list of blocked ports. With the two lines above, this
  // covers three kinds of early answer: held, data and refused.
  js::fetch_host_start(get_request("http://127.0.0.1:25/held/refused"), js::Value::from_str("refused"), record_done);
  js::fetch_host_new_page();
  js::fetch_host_start(get_request("http://127.0.0.1/held/new"), js::Value::from_str("new"), record_done);
  // One poll delivers the new page's answer and the next finds nothing. If old answers were still
  // queued, the first poll could take one of them or the second would return true.
  ASSERT_TRUE(js::event_hosts().fetch->poll());
  EXPECT_FALSE(js::event_hosts().fetch->poll());
  js::set_request_answer_at_hand(nullptr);
  ASSERT_EQ(g_delivered.size(), 1u);
  EXPECT_EQ(g_delivered[0].target, "new");
  EXPECT_EQ(g_delivered[0].result.body, "held http://127.0.0.1/held/new");
  EXPECT_EQ(js::fetch_host_pending(), 0u);
  EXPECT_EQ(js::fetch_host_outstanding(), 0u);
}

// An ended request's id reaches nothing, not even a later request in the
// place it held: a deadline set through it leaves the later one running.
TEST_F(FetchHostTest, AnEndedRequestsIdFindsNoLaterRequest) {
  js::set_request_fetcher(gated_fetch);
  const uint64_t ended = js::fetch_host_start(get_request("data:,first"), js::Value::from_str("first"), record_done);
  // This poll ends the first request, which frees its place before the second one starts.
  ASSERT_TRUE(js::event_hosts().fetch->poll());
  const uint64_t later = js::fetch_host_start(get_request("http://127.0.0.1/later"), js::Value::from_str("later"), record_done);
  EXPECT_NE(later, ended);
  ASSERT_TRUE(wait_for_started(1));
  // Uses the old id on purpose. The sleep gives a deadline of 1 time to pass, so if it had reached
  // the later request, the next poll would deliver a time-out.
  js::fetch_host_set_deadline(ended, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(js::event_hosts().fetch->poll());
  EXPECT_EQ(js::fetch_host_outstanding(), 1u);
  open_gate();
  drain_fetches();
  ASSERT_EQ(g_delivered.size(), 2u);
  EXPECT_EQ(g_delivered[1].target, "later");
  EXPECT_FALSE(g_delivered[1].result.timed_out);
  EXPECT_EQ(g_delivered[1].result.body, "http://127.0.0.1/later");
}

// A completion whose delivery changes the page (its handler navigates and
// starts a load of the next page): the rest of the old page's answers are
// dropped, the new page's load is delivered, and nothing stays counted.
void navigating_done(const js::Value& target, js::ScriptFetchResult& result) {
  record_done(target, result);
  if (target.to_string() != "navigates") return;
  // Called from inside the poll that is delivering this result, so the host's list of requests
  // changes under that poll. The load started next belongs to the new page and must survive.
  js::fetch_host_new_page();
  js::fetch_host_start(get_request("data:,next"), js::Value::from_str("next page"), record_done);
}

TEST_F(FetchHostTest, APageChangeDuringADeliveryKeepsOnlyTheNextPagesLoads) {
  js::fetch_host_start(get_request("data:,a"), js::Value::from_str("navigates"), navigating_done);
  // The old requests use the same completion, which records before anything else, so a wrong
  // delivery of b or c would show in g_delivered.
  js::fetch_host_start(get_request("data:,b"), js::Value::from_str("old b"), navigating_done);
  js::fetch_host_start(get_request("data:,c"), js::Value::from_str("old c"), navigating_done);
  // At most eight polls, so a host that kept reporting work would fail the checks below and not
  // hang the test.
  for (int i = 0; i < 8 && js::event_hosts().fetch->poll(); ++i) {
  }
  ASSERT_EQ(g_delivered.size(), 2u);
  EXPECT_EQ(g_delivered[0].target, "navigates");
  EXPECT_EQ(g_delivered[1].target, "next page");
  EXPECT_EQ(g_delivered[1].result.body, "next");
  EXPECT_EQ(js::fetch_host_outstanding(), 0u);
  EXPECT_EQ(js::fetch_host_pending(), 0u);
}

TEST_F(FetchHostTest, TheNetworkAnswerIsAtHandOnlyWhileACapsuleReplayAnswersTheThread) {
  const std::string url = "http://127.0.0.1:9/replayed.txt";
  // Without a replay the function gives no value at all, which is what sends a request on to the
  // pool.
  EXPECT_FALSE(js::net_script_answer_at_hand(get_request(url)).has_value());
  net::CapsuleMap map;
  // The key is made of the method and the full URL, so the same address with "?x" added is another
  // entry.
  map.emplace(net::capsule_key("GET", url), net::CapsuleResponse{200, {{"Content-Type", "text/plain"}}, {'o', 'k'}});
  const net::CapsuleToken token = net::capsule_scope_replay_start(std::move(map));
  {
    // Makes the replay answer this thread until the end of the block. The token itself outlives
    // the block and is stopped by hand afterwards.
    net::CapsuleTokenInstall installed(token);
    std::optional<js::ScriptFetchResult> held = js::net_script_answer_at_hand(get_request(url));
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->status, 200);
    EXPECT_EQ(held->body, "ok");
    // A key the capsule lacks is a miss, never the network.
    std::optional<js::ScriptFetchResult> missed = js::net_script_answer_at_hand(get_request(url + "?x"));
    ASSERT_TRUE(missed.has_value());
    EXPECT_NE(missed->error.find("capsule miss"), std::string::npos) << missed->error;
  }
  net::capsule_scope_replay_stop(token);
  EXPECT_FALSE(js::net_script_answer_at_hand(get_request(url)).has_value());
}

TEST_F(FetchHostTest, TheNetworkTransportReadsALoopbackServerWithTheCorsRules) {
  loopback::ScriptedServer server([](const std::string& request, int, int) {
    // The server tells the two requests apart by the Origin header, which a same-origin GET goes
    // without. The body thus shows what was sent, not only what the page was allowed to read.
    const bool cross = request.find("\r\nOrigin: ") != std::string::npos;
    std::string body = cross ? "cross" : "same";
    return loopback::ScriptedServer::Reply{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                           "\r\nX-Extra: 1\r\n\r\n" + body};
  });
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  js::set_document_url(base + "/page.html");
  js::set_request_fetcher(js::net_script_fetch_request);
  js::fetch_host_start(get_request(base + "/same"), js::Value::from_str("same"), record_done);
  drain_fetches();
  // Another origin (port) with no Access-Control-Allow-Origin: refused.
  js::set_document_url("http://127.0.0.1:1/page.html");
  js::fetch_host_start(get_request(base + "/cross"), js::Value::from_str("cross"), record_done);
  drain_fetches();
  // The bracket of the address is never closed, so the URL does not parse. It must end in an error
  // and, as the count of requests below shows, without reaching the server.
  js::fetch_host_start(get_request("http://[::1"), js::Value(), record_done);
  drain_fetches();
  ASSERT_EQ(g_delivered.size(), 3u);
  EXPECT_EQ(g_delivered[0].result.status, 200);
  EXPECT_EQ(g_delivered[0].result.body, "same");
  EXPECT_EQ(g_delivered[1].result.error, "cors");
  EXPECT_FALSE(g_delivered[2].result.error.empty());
  // The cross-origin request did arrive: a simple GET is sent and the refusal comes when its
  // response lacks the header. The Origin it carried is the page's scheme, host and port without
  // the path.
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_NE(server.requests()[1].find("\r\nOrigin: http://127.0.0.1:1\r\n"), std::string::npos);
  EXPECT_EQ(js::net_script_fetch_request(get_request("nonsense")).error, "invalid url: nonsense");
}

// ---- workers ----

struct WorkerTrace {
  // Events of every worker in the order they were polled. Kind 0 is a message with its JSON text
  // as payload, 1 an error and 2 the close, the last event of a worker.
  std::vector<js::WorkerEvent> events;
  bool closed(uint64_t id) const {
    for (const auto& e : events)
      if (e.worker == id && e.kind == 2) return true;
    return false;
  }
  std::vector<js::WorkerEvent> of(uint64_t id) const {
    std::vector<js::WorkerEvent> out;
    for (const auto& e : events)
      if (e.worker == id) out.push_back(e);
    return out;
  }
};

// Polls until `done` holds or 20 s pass.
void poll_workers(WorkerTrace& trace, const std::function<bool()>& done) {
  const auto end = ThreadsClock::now() + std::chrono::seconds(20);
  while (!done() && ThreadsClock::now() < end) {
    // Takes one event at a time and asks done() before each, so events after the awaited one stay
    // in the host for a later call.
    if (auto e = js::worker_host_poll_message()) {
      trace.events.push_back(*e);
      // A worker stays in worker_host_count() until it is removed here. Tests that wait for a
      // count of 0 depend on this line.
      if (e->kind == 2) js::worker_host_remove(e->worker);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

struct WorkerTest : ::testing::Test {
  void TearDown() override { js::worker_host_reset(); }
};

TEST_F(WorkerTest, PostsTwiceThenClosesAndReportsBootstrapFailures) {
  WorkerTrace trace;
  const uint64_t posting = js::spawn_worker("postMessage(1); postMessage({a: [2, 'x']}); close();");
  // 'lost' is posted before the throw and still never arrives: a worker whose first run fails
  // reports only the error and the close, which is why two events are expected below.
  const uint64_t throwing = js::spawn_worker("postMessage('lost'); throw new Error('boom');");
  const uint64_t broken = js::spawn_worker("let = ;");
  const uint64_t deep = js::spawn_worker("(function f() { f(); })();");
  poll_workers(trace, [&] {
    return trace.closed(posting) && trace.closed(throwing) && trace.closed(broken) && trace.closed(deep);
  });
  auto p = trace.of(posting);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].kind, 0);
  EXPECT_EQ(p[0].payload, "1");
  EXPECT_EQ(p[1].kind, 0);
  EXPECT_EQ(p[1].payload, "{\"a\":[2,\"x\"]}");
  EXPECT_EQ(p[2].kind, 2);
  auto t = trace.of(throwing);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].kind, 1);
  EXPECT_EQ(t[0].payload, "Uncaught Error: boom");
  EXPECT_EQ(t[1].kind, 2);
  auto b = trace.of(broken);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].kind, 1);
  // Source that does not parse is reported without "Uncaught", while the two workers that threw at
  // run time have it.
  EXPECT_TRUE(b[0].payload.starts_with("SyntaxError")) << b[0].payload;
  auto d = trace.of(deep);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_TRUE(d[0].payload.starts_with("Uncaught RangeError")) << d[0].payload;
  EXPECT_EQ(js::worker_host_count(), 0u);
}

TEST_F(WorkerTest, AnswersMessagesAndTerminateWakesItWhileIdle) {
  WorkerTrace trace;
  // Has both an onmessage handler and a listener, and each message goes to both in that order. For
  // n = 21 they post 42 and "seen". For n = 3 the handler posts 6 and the listener throws, which
  // neither ends the worker nor sends an error event, so three events come in all.
  const uint64_t id = js::spawn_worker(
      "onmessage = e => postMessage(e.data.n * 2);"
      "addEventListener('message', e => { if (e.data.n === 3) throw new Error('ignored'); postMessage('seen'); });");
  js::worker_host_post_to_worker(id, "{\"n\":21}");
  js::worker_host_post_to_worker(id, "{\"n\":3}");
  js::worker_host_post_to_worker(999, "{\"n\":1}");  // nobody: dropped
  poll_workers(trace, [&] { return trace.events.size() >= 3; });
  ASSERT_EQ(trace.events.size(), 3u);
  EXPECT_EQ(trace.events[0].payload, "42");
  EXPECT_EQ(trace.events[1].payload, "\"seen\"");
  EXPECT_EQ(trace.events[2].payload, "6");
  // Idle, the worker waits for commands; terminate reaches it at once, well
  // inside its wait (the best of a few tries, as the machine may be busy).
  std::chrono::milliseconds best{1'000'000};
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The first try ends the worker used above, the others a fresh one. The pause after it lets
    // the worker settle into its wait, as the time to wake it is what is measured.
    const uint64_t idle = attempt == 0 ? id : js::spawn_worker("onmessage = () => {};");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const auto start = ThreadsClock::now();
    js::worker_host_terminate(idle);
    EXPECT_EQ(js::worker_host_count(), 1u);  // registered until Closed is polled
    poll_workers(trace, [&] { return trace.closed(idle); });
    ASSERT_TRUE(trace.closed(idle));
    best = std::min(best, std::chrono::duration_cast<std::chrono::milliseconds>(ThreadsClock::now() - start));
  }
  EXPECT_LT(best.count(), 150);
}

TEST_F(WorkerTest, TheSixtyFifthWorkerOfAPageGetsAnErrorWithoutAThread) {
  std::vector<uint64_t> ids;
  // These workers fail at once, but nothing polls their close events, so each still holds its
  // place and the page is full whether or not their threads have ended.
  for (size_t i = 0; i < js::kMaxWorkersPerPage; ++i) ids.push_back(js::spawn_worker("throw 1;"));
  const uint64_t extra = js::spawn_worker("postMessage('never');");
  WorkerTrace trace;
  poll_workers(trace, [&] { return trace.closed(extra); });
  auto e = trace.of(extra);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].kind, 1);
  // The refusal takes the form of a failed worker, an error and then a close, so a page needs no
  // separate way to learn of it.
  EXPECT_EQ(e[0].payload, "too many workers");
  EXPECT_EQ(e[1].kind, 2);
  // Once the others are gone a new worker runs again.
  poll_workers(trace, [&] { return js::worker_host_count() == 0; });
  const uint64_t again = js::spawn_worker("postMessage('ran'); close();");
  poll_workers(trace, [&] { return trace.closed(again); });
  ASSERT_EQ(trace.of(again).size(), 2u);
  EXPECT_EQ(trace.of(again)[0].payload, "\"ran\"");
}

TEST_F(WorkerTest, AFloodOfMessagesEndsTheWorkerAtTheCap) {
  // The handler posts 100010 messages in one go, more than the cap lets wait, so the host has to
  // end the worker in the middle of its loop.
  const uint64_t id = js::spawn_worker(
      "onmessage = () => { for (let i = 0; i < 100010; i++) postMessage(i); };");
  js::worker_host_post_to_worker(id, "0");
  // Nothing is polled while the worker floods; then everything is.
  const auto end = ThreadsClock::now() + std::chrono::seconds(60);
  // Waits without polling, since a poll would make room and the cap might never be reached. The 2
  // stands for the error and the close that follow the last message accepted.
  while (js::worker_host_pending_events(id) < js::kMaxPendingWorkerEvents + 2 && ThreadsClock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  size_t messages = 0;
  std::vector<js::WorkerEvent> tail;
  while (ThreadsClock::now() < end) {
    auto e = js::worker_host_poll_message();
    if (!e) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    if (e->kind == 0) ++messages;
    else tail.push_back(*e);
    if (e->kind == 2) break;
  }
  // Exactly the cap: the messages already waiting are still delivered, and the ones beyond it are
  // dropped.
  EXPECT_EQ(messages, js::kMaxPendingWorkerEvents);
  ASSERT_EQ(tail.size(), 2u);
  EXPECT_EQ(tail[0].payload, "too many pending worker messages");
  EXPECT_EQ(tail[1].kind, 2);
}

// Each worker owns a whole engine: many realms at once, beside one on
// another thread, compute the same thing.
TEST_F(WorkerTest, RealmsSideBySideAgree) {
  // Each worker should post 2893. Over the 40 rounds the constant parts (3, 2 and the 7 characters
  // of "1,234.5") give 480, the digits of r 70, the maxima 783, and r itself is added twice, by
  // the class and by the promise, for 1560. The timer posts after the promise jobs, so their share
  // is included.
  const char* source =
      "let out = 0; for (let r = 0; r < 40; r++) {"
      "  const s = JSON.stringify({a: [1, 2, 3], b: 'x'.repeat(r), c: new Date(r).toISOString()});"
      "  out += JSON.parse(s).a.length + /(\\w+)-(\\d+)/.exec('abc-' + r)[2].length;"
      "  class A { #p = r; get p() { return this.#p; } } out += new A().p;"
      "  out += [...new Map([[1, 2], [3, 4]]).keys()].length + Math.max(...[1, 2, r]);"
      "  out += new Intl.NumberFormat('en-US').format(1234.5).length;"
      "  Promise.resolve(r).then(v => out += v);"
      "} setTimeout(() => { postMessage(out); close(); }, 0);";
  std::vector<uint64_t> ids;
  for (int i = 0; i < 48; ++i) ids.push_back(js::spawn_worker(source));
  // Its results are discarded; it only keeps another engine busy on a thread that is not a worker.
  // It must be joined before the test ends, as destroying a running std::thread terminates the
  // program.
  std::thread beside([&] {
    for (int i = 0; i < 10; ++i) (void)js::eval_in_fresh_realm(source);
  });
  WorkerTrace trace;
  poll_workers(trace, [&] { return js::worker_host_count() == 0; });
  beside.join();
  size_t messages = 0;
  for (const auto& e : trace.events) {
    // Comes first for a reason: each worker posts before it closes, so without errors events[0] is
    // a message and can serve as the value for the rest.
    EXPECT_NE(e.kind, 1) << e.payload;
    if (e.kind == 0) {
      ++messages;
      EXPECT_EQ(e.payload, trace.events[0].payload);
    }
  }
  EXPECT_EQ(messages, ids.size());
}

// A worker's realm has IndexedDB as a page's has: the factory on self and
// as a binding, the interfaces by name, requests and transactions run by
// the worker's own event loop, databases that last between its messages.
TEST_F(WorkerTest, IndexedDbWorksInsideAWorker) {
  struct Case {
    const char* name;
    const char* source;
    std::vector<std::string> messages;  // each message posted to the worker first, as JSON text
    std::vector<std::string> expected;
  };
  // The third row sends a null, "first" and null again. A null stores nothing, so the reads give
  // "none", "first" and "first" once more, the last one from the record kept since the message
  // before.
  const Case cases[] = {
      {"interfaces and factory",
       "postMessage([self.indexedDB === indexedDB, indexedDB instanceof IDBFactory, typeof IDBKeyRange,"
       "  IDBKeyRange.bound(1, 3).includes(2), indexedDB.cmp('a', 'b'), typeof self.IDBTransaction]); close();",
       {},
       {"[true,true,\"function\",true,-1,\"function\"]"}},
      {"upgrade, then success, then a put read back",
       "const seen = []; const r = indexedDB.open('db', 2);"
       "r.onupgradeneeded = e => { seen.push('upgrade ' + e.oldVersion + '>' + e.newVersion);"
       "  r.result.createObjectStore('s', {autoIncrement: true}); };"
       "r.onsuccess = () => { const db = r.result; seen.push('success ' + db.version);"
       "  const tx = db.transaction('s', 'readwrite'); const s = tx.objectStore('s');"
       "  s.put({v: 'x'}); s.put({v: 'y'}); const all = s.getAll();"
       "  tx.oncomplete = () => { seen.push(JSON.stringify(all.result)); postMessage(seen); close(); }; };",
       {},
       {"[\"upgrade 0>2\",\"success 2\",\"[{\\\"v\\\":\\\"x\\\"},{\\\"v\\\":\\\"y\\\"}]\"]"}},
      {"records kept between messages",
       "let db; const r = indexedDB.open('keep'); r.onupgradeneeded = () => r.result.createObjectStore('s');"
       "r.onsuccess = () => { db = r.result; postMessage('open'); };"
       "onmessage = e => { const s = db.transaction('s', 'readwrite').objectStore('s');"
       "  if (e.data.put) s.put(e.data.put, 'k');"
       "  const g = s.get('k'); g.onsuccess = () => postMessage(g.result === undefined ? 'none' : g.result); };",
       {"{\"put\":null}", "{\"put\":\"first\"}", "{\"put\":null}"},
       {"\"open\"", "\"none\"", "\"first\"", "\"first\""}},
      {"a lower version is a VersionError",
       "const a = indexedDB.open('v', 3); a.onsuccess = () => { a.result.close();"
       "  const b = indexedDB.open('v', 1); b.onerror = () => { postMessage(b.error.name); close(); }; };",
       {},
       {"\"VersionError\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkerTrace trace;
    const uint64_t id = js::spawn_worker(c.source);
    // Messages are sent right after the spawn, without waiting for the database. The row that
    // takes them therefore also needs its open request to finish before the first message is
    // handled, as its handler uses db.
    for (const std::string& m : c.messages) js::worker_host_post_to_worker(id, m);
    poll_workers(trace, [&] { return trace.of(id).size() >= c.expected.size(); });
    std::vector<std::string> got;
    for (const auto& e : trace.of(id)) {
      EXPECT_NE(e.kind, 1) << e.payload;
      if (e.kind == 0) got.push_back(e.payload);
    }
    EXPECT_EQ(got, c.expected);
    // The row that keeps its database open never closes itself, so it is ended here. For the rows
    // that call close() this must do no harm.
    js::worker_host_terminate(id);
    poll_workers(trace, [&] { return trace.closed(id); });
  }
}

TEST_F(WorkerTest, ResetForgetsEveryWorker) {
  js::spawn_worker("onmessage = () => postMessage(1);");
  // Its timer may fire around the reset. After the pause there must still be nothing to poll, so a
  // message that comes late is dropped.
  js::spawn_worker("setTimeout(() => postMessage('late'), 0);");
  js::worker_host_reset();
  EXPECT_EQ(js::worker_host_count(), 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(js::worker_host_poll_message());
}

// ---- sockets ----

std::vector<js::SocketEvent> poll_socket(uint64_t id) {
  std::vector<js::SocketEvent> out;
  const auto end = ThreadsClock::now() + std::chrono::seconds(30);
  while (ThreadsClock::now() < end) {
    auto e = js::ws_host_poll_event();
    if (!e) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    // Events of other sockets are taken from the host and lost here, so two sockets cannot be
    // followed by separate calls of this function.
    if (e->socket != id) continue;
    out.push_back(*e);
    // Close is the last event of a socket, and the host counts the socket until it is removed. On
    // a timeout the events so far are returned, and the comparison of kinds() then fails.
    if (e->kind == 3) {
      js::ws_host_remove(id);
      break;
    }
  }
  return out;
}

std::string kinds(const std::vector<js::SocketEvent>& events) {
  std::string out;
  // The kind is the index into the letters: 0 open, 1 message, 2 error, 3 close. A normal exchange
  // with one message reads "OMC".
  for (const auto& e : events) out += "OMEC"[e.kind];
  return out;
}

struct SocketTest : ::testing::Test {
  void SetUp() override { js::set_document_url("http://127.0.0.1/page.html"); }
  void TearDown() override { js::ws_host_reset(); }
};

TEST_F(SocketTest, EchoesInOrderAndReportsEachWayOfClosing) {
  // The 3 matches the sockets this test opens: one closed by the page, one by the peer and one
  // dropped.
  loopback::WebSocketEcho peer(3);
  // The page closes: a clean 1000 after the echoes, which keep their order.
  const uint64_t a = js::spawn_websocket(peer.url());
  // Sent straight after the spawn, before any open event was polled, so the host has to keep the
  // texts and their order until the connection stands.
  for (const char* text : {"one", "two", "three"}) js::ws_host_send(a, text);
  std::vector<js::SocketEvent> seen;
  const auto end = ThreadsClock::now() + std::chrono::seconds(30);
  // Not poll_socket, which would wait for a close that nobody has asked for yet. Four events are
  // the open and three echoes; closing earlier could cut echoes off.
  while (seen.size() < 4 && ThreadsClock::now() < end)
    if (auto e = js::ws_host_poll_event()) seen.push_back(*e);
  js::ws_host_close(a);
  auto rest = poll_socket(a);
  seen.insert(seen.end(), rest.begin(), rest.end());
  ASSERT_EQ(kinds(seen), "OMMMC");
  EXPECT_EQ(seen[1].payload, "one");
  EXPECT_EQ(seen[2].payload, "two");
  EXPECT_EQ(seen[3].payload, "three");
  EXPECT_EQ(seen[4].code, 1000);
  EXPECT_TRUE(seen[4].was_clean);
  // The peer's close frame gives its code, clean; a connection that ends
  // without one is 1006, not clean, and no error.
  struct Ending {
    const char* text;
    uint16_t code;
    bool clean;
  };
  for (const Ending& ending : {Ending{"close", 4001, true}, Ending{"drop", 1006, false}}) {
    const uint64_t id = js::spawn_websocket(peer.url());
    js::ws_host_send(id, ending.text);
    auto events = poll_socket(id);
    ASSERT_EQ(kinds(events), "OC") << ending.text;
    EXPECT_EQ(events[1].code, ending.code);
    EXPECT_EQ(events[1].was_clean, ending.clean);
  }
  peer.join();
  // Two codes for three connections: the dropped one ended without a close frame from either side.
  EXPECT_EQ(peer.client_close_codes(), (std::vector<int>{1000, 4001}));  // the page's close, then the answer
}

// Through the event loop to the socket object's handlers, as the WebSocket
// object will see them: the close event carries the peer's code.
TEST_F(SocketTest, TheEventLoopHandsTheCloseCodeToTheHandlers) {
  loopback::WebSocketEcho peer(1);
  base::run_with_stack(base::kEngineThreadStack, [&] {
    auto vm = std::make_unique<js::Vm>();
    js::install_globals(*vm);
    // The outer parentheses make the braces an object literal and not a block, so the completion
    // value is the object with its handlers.
    js::Completion made = js::compile_and_run(*vm,
        "({ seen: '', onopen: function () { this.seen += 'open,'; },"
        "   onmessage: function (e) { this.seen += e.data + ','; },"
        "   onerror: function (e) { this.seen += 'error ' + e.message + ','; },"
        "   onclose: function (e) { this.seen += e.type + ' ' + e.code + ' ' + e.wasClean; } })",
        js::Env::new_root());
    ASSERT_FALSE(made.thrown);
    js::set_document_url("http://127.0.0.1/page.html");
    const uint64_t id = js::spawn_websocket(peer.url());
    // Ties the id to the object before the first run of the event loop. Events are handed out only
    // there, so an early open is not missed.
    js::register_websocket(id, made.value);
    js::ws_host_send(id, "hi");
    js::ws_host_send(id, "close");
    const auto end = ThreadsClock::now() + std::chrono::seconds(30);
    // Nothing here removes the socket; the count falls to 0 because the event loop does so after
    // handing out the close.
    while (js::ws_host_count() > 0 && ThreadsClock::now() < end) {
      js::run_host_events_and_jobs(*vm);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(js::get_member(made.value, "seen").to_string(), "open,hi,close 4001 true");
    // 3 is CLOSED in the WebSocket standard.
    EXPECT_EQ(js::websocket_ready_state(made.value), 3);
    js::reset_host_queues();
  });
}

TEST_F(SocketTest, FailuresGiveAnErrorThenAnUncleanClose) {
  const uint16_t closed_port = loopback::free_port();
  struct Case {
    std::string url;
    std::string page;
    std::string error_start;
  } cases[] = {
      {"not a url", "http://127.0.0.1/", "invalid url: not a url"},
      {"ws://127.0.0.1:" + std::to_string(closed_port) + "/", "http://127.0.0.1/", ""},
      // A public page may not reach loopback: refused before any thread.
      {"ws://127.0.0.1:" + std::to_string(closed_port) + "/", "https://public.example/", "cors"},
  };
  for (const Case& c : cases) {
    js::set_document_url(c.page);
    const uint64_t id = js::spawn_websocket(c.url);
    auto events = poll_socket(id);
    ASSERT_EQ(kinds(events), "EC") << c.url;
    // An empty error_start matches any text, for the refused connection whose wording depends on
    // the system. The check below still demands that there is some text.
    EXPECT_TRUE(events[0].payload.starts_with(c.error_start)) << events[0].payload;
    EXPECT_FALSE(events[0].payload.empty());
    EXPECT_EQ(events[1].code, 1006);
    EXPECT_FALSE(events[1].was_clean);
  }
}

TEST_F(SocketTest, APeerThatNeverAnswersEndsAtTheStacksTimeOuts) {
  // The listener's backlog takes the connection; nobody ever reads it.
  loopback::Listener silent;
  const net::Timeouts saved = net::timeouts();
  net::Timeouts quick = saved;
  // Both limits are cut to 300 ms: the socket and the plain request are each tried against the
  // silent peer, and either would otherwise wait out its usual time.
  quick.io = quick.websocket = std::chrono::milliseconds(300);
  net::seams::set_timeouts(quick);
  const std::string at = "127.0.0.1:" + std::to_string(silent.port());
  auto events = poll_socket(js::spawn_websocket("ws://" + at + "/"));
  // EXPECT here and below, so a failure does not leave the function before the saved limits are
  // put back for later tests.
  EXPECT_EQ(kinds(events), "EC");
  js::ScriptFetchRequest request;
  request.url = "http://" + at + "/";
  request.method = "GET";
  EXPECT_FALSE(js::net_script_fetch_request(request).error.empty());
  net::seams::set_timeouts(saved);
}

TEST_F(SocketTest, ThePageHoldsAtMostTheSocketCap) {
  // Sockets that failed stay counted until their Close is taken.
  for (size_t i = 0; i < js::kMaxSocketsPerPage; ++i) js::spawn_websocket("bad url");
  EXPECT_EQ(js::ws_host_count(), js::kMaxSocketsPerPage);
  const uint64_t extra = js::spawn_websocket("also bad");
  // The host is still full of unread events from the failed sockets; poll_socket discards them on
  // its way to this one's.
  auto events = poll_socket(extra);
  ASSERT_EQ(kinds(events), "EC");
  // The URL is bad as well, so this text shows that the cap is checked before the URL.
  EXPECT_EQ(events[0].payload, "too many sockets");
  js::ws_host_reset();
  EXPECT_EQ(js::ws_host_count(), 0u);
  EXPECT_EQ(kinds(poll_socket(js::spawn_websocket("x"))), "EC");
}

// ---- storage host ----

struct FakeStorage final : js::StorageHost {
  // The counter belongs to the test and must outlive the host, whose destructor writes to it.
  explicit FakeStorage(int* released) : released_(released) {}
  ~FakeStorage() override { ++*released_; }
  std::optional<std::string> get(std::string_view origin, std::string_view kind) override {
    auto it = items.find(std::string(origin) + "|" + std::string(kind));
    if (it == items.end()) return std::nullopt;
    return it->second;
  }
  void put(std::string_view origin, std::string_view kind, std::string_view text) override {
    items[std::string(origin) + "|" + std::string(kind)] = std::string(text);
  }
  std::map<std::string, std::string> items;
  int* released_;
};

TEST(StorageHostSlot, RoundTripsAndReleasesAHostWhenReplaced) {
  // Needs the slot to be empty at the start, and the test leaves it empty again with the nullptr
  // at its end.
  EXPECT_FALSE(js::storage_host_installed());
  EXPECT_FALSE(js::storage_host_get("https://a.example", "local"));
  js::storage_host_put("https://a.example", "local", "{}");  // kept nowhere
  int first_released = 0, second_released = 0;
  js::storage_host_set(std::make_unique<FakeStorage>(&first_released));
  ASSERT_TRUE(js::storage_host_installed());
  js::storage_host_put("https://a.example", "local", "{\"k\":\"v\"}");
  EXPECT_EQ(js::storage_host_get("https://a.example", "local").value_or(""), "{\"k\":\"v\"}");
  EXPECT_FALSE(js::storage_host_get("https://a.example", "idb"));
  js::storage_host_set(std::make_unique<FakeStorage>(&second_released));
  // Exactly 1: the slot owns its host and destroys it when another takes its place. The read that
  // follows finds nothing, since the new host starts empty and nothing is carried over.
  EXPECT_EQ(first_released, 1);
  EXPECT_FALSE(js::storage_host_get("https://a.example", "local"));
  js::set_storage_host(nullptr);
  EXPECT_EQ(second_released, 1);
  EXPECT_FALSE(js::storage_host_installed());
}

}  // namespace

namespace {

// A worker's realm on a thread of the test's own: each message calls the
// handlers with the parsed data and compiles nothing, so the realm's code
// does not grow with the messages it receives.
TEST(WorkerRealm, TenThousandMessagesLeaveTheCodeAsItWas) {
  // Declared outside the lambda so that the results can be compared after the realm has ended.
  std::vector<std::string> posted;
  size_t code_before = 0, code_after = 0;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    auto realm = js::init_worker_global(
        "var n = 0; onmessage = e => { n += e.data.k; if (n % 5000 === 0) postMessage(n); };"
        "addEventListener('message', e => { if (!e.data || e.data.k !== 1) postMessage('odd ' + JSON.stringify(e.data)); });"
        "addEventListener('other', () => postMessage('never'));");
    ASSERT_TRUE(realm) << realm.error();
    // Delivered before the first measurement, so anything compiled once at the first message is
    // not taken for growth. It also counts towards n: with the 9999 in the loop the total is
    // 10000.
    js::worker_deliver_message(**realm, "{\"k\":1}");
    code_before = (*realm)->compiler.code->ops.size();
    for (int i = 1; i < 10000; ++i) js::worker_deliver_message(**realm, "{\"k\":1}");
    // Text that is not JSON arrives with data undefined. The onmessage handler then throws on
    // e.data.k and leaves n alone, but the listener still runs and posts "odd undefined".
    js::worker_deliver_message(**realm, "not json");
    code_after = (*realm)->compiler.code->ops.size();
    // The outbox is emptied while the realm still exists, and only then is the realm ended.
    posted = js::take_worker_outbox();
    js::end_worker_realm(std::move(*realm));
  });
  EXPECT_EQ(code_after, code_before);
  // n % 5000 is 0 twice, at 5000 and 10000. Payloads are JSON text, so the string has quotes and
  // the numbers do not, and 'never' is absent because no event of type 'other' is sent.
  EXPECT_EQ(posted, (std::vector<std::string>{"5000", "10000", "\"odd undefined\""}));
}

}  // namespace
