// The event loop: timers on the virtual time line and their per-call cap, the
// combinator bookkeeping, every host source through an in-memory fake in the
// drain's order with its caps, the waits on a clock of the test's own, and a
// one-shot evaluation beside a live realm.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/event_loop.h"
#include "js/fifo_ring.h"
#include "js/object.h"
#include "js/page_scripts.h"
#include "js/parser.h"
#include "js/script_threads.h"
#include "js/vm.h"
#include "js/wait_host.h"
#include "logging_realm.h"

namespace event_loop_test {

using js::Value;

using js_test::native_keep;
using js_test::native_log;
using js_test::t_log;
using js_test::on_engine_stack;
using js_test::Realm;

TEST(Timers, OneRunTakesAtMostAThousandCallbacks) {
  on_engine_stack([] {
    Realm r;
    r.eval("var n = 0; var id = setInterval(() => n++, 0); globalThis.read = () => n; globalThis.halt = () => clearInterval(id);");
    EXPECT_EQ(js::run_due_timers(r.vm), js::kTimerCallbacksPerRun);
    EXPECT_TRUE(js::has_queued_timers(r.vm));
    EXPECT_EQ(js::run_due_timers(r.vm), js::kTimerCallbacksPerRun);
    EXPECT_EQ(r.eval("read()"), "2000");
    r.eval("halt()");
    EXPECT_EQ(js::run_due_timers(r.vm), 0u);
    EXPECT_FALSE(js::has_queued_timers(r.vm));
  });
}

TEST(Timers, ScheduledFromACallbackCountsFromTheRunningTimer) {
  on_engine_stack([] {
    Realm r;
    // Without the running timer's position a 100 ms poll would always come
    // before the 1000 ms timeout queued first, and never stop.
    r.eval("var polls = 0, done = false;"
           "function poll() { polls++; if (!done) setTimeout(poll, 100); }"
           "setTimeout(() => { done = true; log('done at poll ' + polls); }, 1000); poll();");
    r.with_log([&] { EXPECT_TRUE(js::settle_event_loop(r.vm)); });
    EXPECT_EQ(r.joined(), "done at poll 10");
    // An interval comes back one period after its own position, so it
    // interleaves with timeouts queued from its callbacks.
    Realm i;
    i.eval("var k = 0; var id = setInterval(() => { k++; log('i' + k); setTimeout(() => log('t' + k), 15);"
           " if (k == 3) clearInterval(id); }, 10);");
    i.with_log([&] { EXPECT_TRUE(js::settle_event_loop(i.vm)); });
    EXPECT_EQ(i.joined(), "i1,i2,t2,i3,t3,t3");
  });
}

TEST(Timers, AnimationFramesStepByFrameAndShareTheIdCounter) {
  on_engine_stack([] {
    Realm r;
    std::string ids = r.eval("[setTimeout(() => {}), setInterval(() => {}, 5), requestAnimationFrame(() => {})].join()");
    uint64_t first = std::stoull(ids);
    EXPECT_EQ(ids, std::to_string(first) + "," + std::to_string(first + 1) + "," + std::to_string(first + 2));
    Realm f;
    f.eval("requestAnimationFrame(t => { log('a' + t); requestAnimationFrame(u => log('c' + u)); });"
           "requestAnimationFrame(t => log('b' + t));");
    f.with_log([&] { EXPECT_TRUE(js::settle_event_loop(f.vm)); });
    EXPECT_EQ(f.joined(), "a16,b32,c48");
  });
}

TEST(Timers, ClearingAndOddArguments) {
  on_engine_stack([] {
    Realm r;
    r.eval("var a = setTimeout(() => log('a'), 5); setTimeout(() => log('b'), 5);"
           "clearTimeout(); clearTimeout(NaN); clearTimeout(-1); clearTimeout(1e300); clearTimeout('x');"
           "setTimeout((x, y) => log('args', x, y), 1, 1, 2);"
           "setTimeout(() => log('neg'), -5); setTimeout(() => log('str'), 'x'); setTimeout(() => log('never'), 3);"
           "clearTimeout(a + 5); setTimeout('not a function', 0); setTimeout(() => { throw 1; }, 0);"
           "setTimeout(() => log('after throw'), 0);");
    r.with_log([&] { EXPECT_TRUE(js::settle_event_loop(r.vm)); });
    EXPECT_EQ(r.joined(), "neg,str,after throw,args 1 2,a,b");
  });
}

// A handler that is no function runs as script text at the global scope,
// its text taken when the timer is set.
TEST(Timers, TextHandlersRunAsScripts) {
  on_engine_stack([] {
    Realm r;
    // A function of a script the page ran, whose code is the realm's own.
    auto script = js::parse_program("function from_script(x) { log('called', x); }");
    ASSERT_TRUE(script);
    const uint64_t start = r.vm.compiler.size();
    (void)r.vm.compiler.compile_program(*script, false, false);
    ASSERT_FALSE(js::enter_interpreter(r.vm, r.vm.compiler.code, start, {}, js::Env::new_root()).thrown);
    r.eval("var h = {toString() { return \"log('object text', typeof made)\"; }};"
           "setTimeout(\"var made = 1; log('text', typeof this)\", 2); setTimeout(h, 3);"
           "h.toString = () => 'log(\\'changed\\')';"
           "setTimeout('syntax error (', 4); setTimeout(\"log('after', made); from_script(2)\", 5);"
           "var i = setInterval(\"log('tick'); if (++ticks == 2) clearInterval(i)\", 1), ticks = 0;"
           "setTimeout({toString() { throw 1; }}, 6); log('set');");
    r.with_log([&] { EXPECT_TRUE(js::settle_event_loop(r.vm)); });
    EXPECT_EQ(r.joined(), "set,tick,text object,tick,object text number,after 1,called 2");
  });
}

TEST(Timers, ClearedTimersGiveTheirMemoryBack) {
  on_engine_stack([] {
    Realm r;
    r.eval("var ids = []; for (var i = 0; i < 20000; i++) ids.push(setTimeout(() => {}, i));"
           "for (var j = 0; j < 19990; j++) clearTimeout(ids[j]);");
    EXPECT_LT(r.vm.timer_queue.heap.size(), 12000u);
    EXPECT_EQ(r.vm.timer_queue.live.size(), 10u);
    EXPECT_EQ(js::run_due_timers(r.vm), 10u);
  });
}

// ---- combinators ----

struct CombinatorCase {
  const char* mode;
  std::vector<Value> items;
};

std::string settled_text(const Value& promise) {
  double state = js::promise_state(promise);
  if (state == 0) return "pending";
  Value v = js::promise_result(promise);
  std::string text = state == 1 ? "fulfilled " : "rejected ";
  if (v.is_array()) {
    text += "[";
    bool first = true;
    for (const Value& item : v.array_data()->items) {
      if (!first) text += ",";
      first = false;
      if (item.is_object()) {
        text += js::get_member(item, "status").to_string() + ":";
        Value inner = js::get_member(item, "value");
        text += (inner.is_undefined() ? js::get_member(item, "reason") : inner).to_string();
      } else {
        item.to_string(text);
      }
    }
    return text + "]";
  }
  v.to_string(text);
  return text;
}

TEST(Combinators, EmptyInputsAndSettledInputs) {
  on_engine_stack([] {
    js::Vm vm;
    js::install_globals(vm);
    js::Vm* saved = js::exchange_current_vm(&vm);
    struct Case {
      const char* mode;
      std::vector<Value> items;
      const char* want;
    };
    std::vector<Case> cases = {
        {"all", {}, "fulfilled []"},
        {"allSettled", {}, "fulfilled []"},
        {"any", {}, "rejected AggregateError: All promises were rejected"},
        {"race", {}, "pending"},
        {"all", {Value::number(1), js::new_promise(1, Value::number(2)), Value::from_str("x")}, "fulfilled [1,2,x]"},
        {"all", {Value::number(1), js::new_promise(2, Value::from_str("no")), js::new_promise(2, Value::from_str("later"))},
         "rejected no"},
        {"allSettled", {js::new_promise(1, Value::number(1)), js::new_promise(2, Value::number(2))},
         "fulfilled [fulfilled:1,rejected:2]"},
        {"any", {js::new_promise(2, Value::number(1)), js::new_promise(2, Value::number(2))},
         "rejected AggregateError: All promises were rejected"},
        {"any", {js::new_promise(2, Value::number(1)), js::new_promise(1, Value::number(2))}, "fulfilled 2"},
        {"race", {js::new_promise(0, Value()), js::new_promise(2, Value::from_str("r"))}, "rejected r"},
    };
    for (Case& c : cases)
      EXPECT_EQ(settled_text(js::settle_promise_combinator(std::move(c.items), c.mode)), c.want) << c.mode;
    js::exchange_current_vm(saved);
  });
}

TEST(Combinators, PendingInputsSettleTheResultOnce) {
  on_engine_stack([] {
    js::Vm vm;
    js::install_globals(vm);
    js::Vm* saved = js::exchange_current_vm(&vm);
    Value p = js::new_promise(0, Value());
    Value q = js::new_promise(0, Value());
    Value all = js::settle_promise_combinator({Value::number(1), p, Value::number(3)}, "all");
    EXPECT_EQ(settled_text(all), "pending");
    js::settle_promise(p, true, Value::from_str("v"));
    EXPECT_EQ(settled_text(all), "fulfilled [1,v,3]");
    // One element rejecting rejects at once; what settles later changes nothing.
    Value a = js::new_promise(0, Value());
    Value b = js::new_promise(0, Value());
    Value rejected = js::settle_promise_combinator({a, b}, "all");
    js::settle_promise(b, false, Value::from_str("bad"));
    EXPECT_EQ(settled_text(rejected), "rejected bad");
    js::settle_promise(a, true, Value::number(1));
    EXPECT_EQ(settled_text(rejected), "rejected bad");
    // A race settles with the first input to settle, whichever way.
    Value race = js::settle_promise_combinator({q, js::new_promise(0, Value())}, "race");
    js::settle_promise(q, true, Value::from_str("first"));
    EXPECT_EQ(settled_text(race), "fulfilled first");
    // A thenable input is adopted through the job queue.
    vm.globals["log"] = Value::new_native(native_log);
    js::Completion t = js::compile_and_run(vm, "({ then(ok) { ok('thenable'); } })", js::Env::new_root());
    Value adopted = js::settle_promise_combinator({t.value}, "all");
    EXPECT_EQ(settled_text(adopted), "pending");
    js::run_host_events_and_jobs(vm);
    EXPECT_EQ(settled_text(adopted), "fulfilled [thenable]");
    js::exchange_current_vm(saved);
  });
}

// ---- host sources ----

template <class T>
std::optional<T> pop_front(std::deque<T>& q) {
  if (q.empty()) return std::nullopt;
  T item = std::move(q.front());
  q.pop_front();
  return item;
}

struct FakeFetchHost final : js::FetchHost {
  std::deque<js::FinishedFetch> done;
  size_t pending = 0;  // outstanding beyond what `done` holds
  size_t outstanding() override { return pending + done.size(); }
  std::optional<js::FinishedFetch> poll() override { return pop_front(done); }
};
struct FakeWebSocketHost final : js::WebSocketHost {
  std::deque<js::SocketEvent> events;
  std::vector<uint64_t> removed;
  std::optional<js::SocketEvent> poll_event() override { return pop_front(events); }
  void remove(uint64_t id) override { removed.push_back(id); }
};
struct FakeWorkerHost final : js::WorkerHost {
  std::deque<js::WorkerEvent> messages;
  std::vector<uint64_t> removed;
  size_t live = 0;
  size_t busy = 0;
  uint64_t counter = 0;
  // A worker posting without pause: every poll has a message.
  bool endless = false;
  std::optional<js::WorkerEvent> poll_message() override {
    if (endless) {
      ++counter;
      return js::WorkerEvent{1, 0, "1"};
    }
    auto m = pop_front(messages);
    if (m) ++counter;
    return m;
  }
  void remove(uint64_t id) override { removed.push_back(id); }
  size_t live_workers() override { return live; }
  uint64_t message_counter() override { return counter; }
  size_t busy_workers() override { return busy; }
};
struct FakePortHost final : js::MessagePortHost {
  std::deque<js::PortMessage> messages;
  std::optional<js::PortMessage> poll() override { return pop_front(messages); }
};
struct FakeMediaSourceHost final : js::MediaSourceHost {
  std::deque<js::MediaSourceEvent> events;
  std::vector<std::string>* log = nullptr;
  std::optional<js::MediaSourceEvent> poll_event() override { return pop_front(events); }
  void on_update_end(const Value&, std::string_view name) override {
    if (log && name == "updateend") log->push_back("buffer updated");
  }
};
struct FakeMediaElementHost final : js::MediaElementHost {
  std::vector<size_t> cleared;
  void clear_seeking(size_t node) override { cleared.push_back(node); }
};

struct FakeHosts {
  FakeFetchHost fetch;
  FakeWebSocketHost ws;
  FakeWorkerHost worker;
  FakePortHost port;
  FakeMediaSourceHost mse;
  FakeMediaElementHost media;
  FakeHosts() { js::set_event_hosts({&fetch, &ws, &worker, &port, &mse, &media, nullptr}); }
  ~FakeHosts() {
    js::set_event_hosts({});
    js::reset_host_queues();
  }
};

// A global that script kept, or set on globalThis.
Value global(js::Vm& vm, const char* name) {
  if (auto it = vm.globals.find(name); it != vm.globals.end()) return it->second;
  return js::compile_and_run(vm, name, js::Env::new_root()).value;
}

// An observer as the observer natives make it: script cannot write the
// engine's hidden slots itself.
Value observer_object(const Value& callback, std::vector<Value> pending = {}) {
  return Value::object_from_pairs({{"__cb__", callback},
                                   {"__observed", Value::new_array(pending)},
                                   {"__pending", Value::new_array(pending)}});
}

TEST(HostEvents, EachSourceInTheDrainsOrderWithJobsBetween) {
  on_engine_stack([] {
    FakeHosts hosts;
    // The page's document, for the media-element event.
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document("<video id=v></video>"));
    std::vector<js::PageScript> none;
    std::unique_ptr<js::Vm> page = js::run_page_scripts(doc, none);
    js::Vm& vm = *page;
    vm.globals["log"] = Value::new_native(native_log);
    vm.globals["keep"] = Value::new_native(native_keep);
    std::vector<std::string> log;
    hosts.mse.log = &log;
    t_log = &log;
    // Every handler logs its source and queues a job that logs after it.
    js::Completion setup = js::compile_and_run(vm,
        "function h(name) { return function (e) { log(name + ':' + e.type); queueMicrotask(() => log('job ' + name)); }; }"
        "keep('req', { result: 'db', onsuccess: h('idb') });"
        "keep('sock', { onopen: h('ws') });"
        "keep('wk', { onmessage: function (e) { log('worker:' + e.data.a); } });"
        "keep('port', { onmessage: h('port'), __listeners_message: [h('port listener')] });"
        "keep('buf', { onupdateend: h('mse') });"
        "keep('fetched', new Promise(r => 0)).then(v => log('fetch:' + v));"
        "keep('seen', (entries, o) => log('observer:' + entries.length + ':' + (o.x !== undefined)));"
        "document.getElementById('v').addEventListener('seeked', h('media'));",
        js::Env::new_root());
    ASSERT_FALSE(setup.thrown) << setup.value.to_string();
    js::queue_idb_result(global(vm, "req"), 1);
    js::register_websocket(7, global(vm, "sock"));
    hosts.ws.events.push_back({7, 0, ""});
    js::register_worker(3, global(vm, "wk"));
    hosts.worker.messages.push_back({3, 0, "{\"a\":1}"});
    hosts.fetch.done.push_back({global(vm, "fetched"), true, Value::from_str("body")});
    hosts.mse.events.push_back({global(vm, "buf"), "updateend"});
    hosts.port.messages.push_back({global(vm, "port"), Value::number(5)});
    const size_t video =
        js::compile_and_run(vm, "document.getElementById('v')", js::Env::new_root()).value.dom_node();
    js::queue_media_event(video, "seeked");
    Value video_node = Value::new_dom_node(doc, video);
    Value obs = observer_object(global(vm, "seen"), {video_node});
    js::set_property(obs, "x", video_node);
    js::queue_observer_due(obs);
    js::run_host_events_and_jobs(vm);
    t_log = nullptr;
    std::vector<std::string> want = {"idb:success",  "job idb",        "ws:open",       "job ws",
                                     "worker:1",     "fetch:body",     "buffer updated", "mse:updateend",
                                     "job mse",      "port:message",   "port listener:message", "job port",
                                     "job port listener", "media:seeked", "job media",  "observer:1:true"};
    EXPECT_EQ(log, want);
    EXPECT_EQ(hosts.media.cleared, std::vector<size_t>{video});
    EXPECT_EQ(js::websocket_ready_state(global(vm, "sock")), 1);
    page.reset();
  });
}

TEST(HostEvents, IndexedDbResultsFirstInFirstOut) {
  on_engine_stack([] {
    FakeHosts hosts;
    Realm r;
    r.eval("globalThis.a = { result: { name: 'db' }, onupgradeneeded(e) { log('upgrade ' + (this === a) + ' ' + e.type); },"
           "  onsuccess(e) { log('a ' + (this === a) + ' ' + (e.target === a)); } };"
           "globalThis.b = { onsuccess() { log('b'); }, onupgradeneeded() { log('not for b'); } };"
           "globalThis.c = { onsuccess: (function () { log('bound'); }).bind(null) };");
    js::queue_idb_result(global(r.vm, "a"), 0);
    js::queue_idb_result(global(r.vm, "b"), 1);
    js::queue_idb_result(global(r.vm, "c"), 1);
    r.with_log([&] { js::run_host_events_and_jobs(r.vm); });
    // A request is an event target: its handlers run with the request as
    // this, and any callable serves, a bound function too.
    EXPECT_EQ(r.joined(), "upgrade true upgradeneeded,a true true,b,bound");
  });
}

TEST(HostEvents, SocketsAndWorkersLeaveTheirRegistries) {
  on_engine_stack([] {
    FakeHosts hosts;
    Realm r;
    r.eval("globalThis.s = { onerror(e) { log('error ' + e.message); },"
           "  onclose(e) { log('close ' + e.code + ' ' + e.wasClean + ' ' + (e instanceof CloseEvent)); },"
           "  onmessage(e) { log('message ' + e.data); } };"
           "globalThis.w = { onmessage(e) { log('on ' + (e.data ? e.data.a[1].b + '/' + e.data.__cb__ : e.data)); },"
           "  __listeners_message: [e => { log('listener ' + e.data); w.__listeners_message.push(() => log('added')); }],"
           "  onerror(e) { log('werror ' + e.message); } };");
    js::register_websocket(1, global(r.vm, "s"));
    hosts.ws.events = {{1, 1, "hi"}, {1, 2, "refused"}, {1, 3, ""}, {1, 1, "after close"}, {9, 1, "nobody"}};
    js::register_worker(2, global(r.vm, "w"));
    // Keys in the engine's namespace stay the script's own.
    hosts.worker.messages = {{2, 0, "{\"a\": [1, {\"b\": true}], \"__cb__\": 5}"}, {2, 0, "not json"}, {2, 1, "bad"}, {2, 2, ""}, {2, 0, "3"}};
    r.with_log([&] { js::run_host_events_and_jobs(r.vm); });
    EXPECT_EQ(r.joined(),
              "message hi,error refused,close 1000 true true,on true/5,listener [object Object],on undefined,"
              // The listener added during the first message runs from the second on.
              "listener undefined,added,werror bad");
    EXPECT_EQ(js::websocket_ready_state(global(r.vm, "s")), 3);
    EXPECT_EQ(hosts.ws.removed, std::vector<uint64_t>{1});
    EXPECT_EQ(hosts.worker.removed, std::vector<uint64_t>{2});
  });
}

TEST(HostEvents, OneDrainDeliversAtMostTenThousandEvents) {
  on_engine_stack([] {
    FakeHosts hosts;
    Realm r;
    r.eval("globalThis.n = 0; globalThis.w = { onmessage() { n++; } };");
    js::register_worker(1, global(r.vm, "w"));
    hosts.worker.endless = true;
    js::run_host_events_and_jobs(r.vm);
    EXPECT_EQ(r.eval("n"), "10000");
    js::run_host_events_and_jobs(r.vm);
    EXPECT_EQ(r.eval("n"), "20000");
  });
}

TEST(HostEvents, MutationRecordsOneCallbackPerObserver) {
  on_engine_stack([] {
    FakeHosts hosts;
    Realm r;
    r.eval("globalThis.m1 = function (records) { log('m1 ' + records.join('+') + ' ' + arguments.length); };"
           "globalThis.m2 = records => log('m2 ' + records.join('+'));");
    Value m1 = observer_object(global(r.vm, "m1"));
    Value m2 = observer_object(global(r.vm, "m2"));
    js::queue_mutation_record(m1, Value::from_str("a"));
    js::queue_mutation_record(m2, Value::from_str("b"));
    js::queue_mutation_record(m1, Value::from_str("c"));
    r.with_log([&] { js::run_host_events_and_jobs(r.vm); });
    EXPECT_EQ(r.joined(), "m1 a+c 1,m2 b");
  });
}

// ---- waits ----

// A clock that moves only when the loop sleeps.
struct ManualClock final : js::WaitHost {
  uint64_t now = 5000;
  uint64_t sleeps = 0;
  std::function<void()> on_sleep;
  uint64_t now_ms() override { return now; }
  void sleep_ms(uint64_t ms) override {
    now += ms;
    ++sleeps;
    if (on_sleep) on_sleep();
  }
  void run_due_timers(js::Vm& vm) override { (void)js::run_due_timers(vm); }
  bool requests_in_flight() override { return false; }
};

TEST(Waits, FetchesGetEightSecondsOfTheWaitClock) {
  on_engine_stack([] {
    FakeHosts hosts;
    Realm r;
    ManualClock clock;
    r.vm.wait_host = &clock;
    js::wait_for_fetches(r.vm);
    EXPECT_EQ(clock.sleeps, 0u);
    // A fetch that never finishes holds the wait for the whole budget, no more.
    hosts.fetch.pending = 1;
    js::wait_for_fetches(r.vm);
    EXPECT_GE(clock.now - 5000, js::kFetchWaitBudgetMs);
    EXPECT_LT(clock.now - 5000, js::kFetchWaitBudgetMs + 10);
    // One that finishes after 30 ms of waiting is delivered and ends the wait.
    r.eval("globalThis.p = new Promise(() => {}); p.then(v => log('got ' + v));");
    hosts.fetch.pending = 0;
    hosts.fetch.done.clear();
    uint64_t start = clock.now;
    clock.on_sleep = [&] {
      if (clock.now - start >= 30 && hosts.fetch.pending == 1) {
        hosts.fetch.pending = 0;
        hosts.fetch.done.push_back({global(r.vm, "p"), true, Value::from_str("it")});
      }
    };
    hosts.fetch.pending = 1;
    r.with_log([&] { js::wait_for_fetches(r.vm); });
    EXPECT_EQ(r.joined(), "got it");
    EXPECT_LT(clock.now - start, 40u);
  });
}

TEST(Waits, ATimerWaitsForLoadsInFlightUpToItsDelay) {
  on_engine_stack([] {
    FakeHosts hosts;
    Realm r;
    ManualClock clock;
    r.vm.wait_host = &clock;
    r.eval("globalThis.p = new Promise(() => {}); p.then(v => log('loaded ' + v));"
           "setTimeout(() => log('timer'), 300); setTimeout(() => log('at once'), 0.5);");
    // A load that never finishes holds the 300 ms timer its whole delay (a
    // response sooner than that would have come first), the one below 1 ms
    // not at all.
    hosts.fetch.pending = 1;
    r.with_log([&] { EXPECT_EQ(js::run_due_timers(r.vm), 2u); });
    EXPECT_EQ(r.joined(), "at once,timer");
    EXPECT_GE(clock.now - 5000, 300u);
    EXPECT_LT(clock.now - 5000, 305u);
    // One that finishes within the wait is delivered, with its jobs, first.
    r.log.clear();
    r.eval("setTimeout(() => log('second timer'), 300);");
    uint64_t start = clock.now;
    clock.on_sleep = [&] {
      if (clock.now - start >= 20 && hosts.fetch.pending == 1) {
        hosts.fetch.pending = 0;
        hosts.fetch.done.push_back({global(r.vm, "p"), true, Value::from_str("it")});
      }
    };
    r.with_log([&] { EXPECT_EQ(js::run_due_timers(r.vm), 1u); });
    EXPECT_EQ(r.joined(), "loaded it,second timer");
    EXPECT_LT(clock.now - start, 30u);
  });
}

// What a load delivers while a timer waits for it came first: a timer its
// handler queues at an earlier position runs before the waiting one, and a
// waiting timer the handler clears does not run.
TEST(Waits, TimersQueuedWhileATimerWaitsRunInTheirOrder) {
  on_engine_stack([] {
    FakeHosts hosts;
    Realm r;
    ManualClock clock;
    r.vm.wait_host = &clock;
    r.eval("globalThis.p = new Promise(() => {});"
           "globalThis.late = setTimeout(() => log('late'), 10000);"
           "setTimeout(() => log('after'), 20000);"
           "p.then(v => { log('loaded'); setTimeout(() => log('soon'), 50); clearTimeout(late); });");
    uint64_t start = clock.now;
    clock.on_sleep = [&] {
      if (clock.now - start >= 20 && hosts.fetch.pending == 1) {
        hosts.fetch.pending = 0;
        hosts.fetch.done.push_back({global(r.vm, "p"), true, Value::from_str("it")});
      }
    };
    hosts.fetch.pending = 1;
    r.with_log([&] { EXPECT_EQ(js::run_due_timers(r.vm), 2u); });
    EXPECT_EQ(r.joined(), "loaded,soon,after");
  });
}

TEST(Waits, WorkersGetFiveSecondsOrSixtyQuietMilliseconds) {
  on_engine_stack([] {
    FakeHosts hosts;
    Realm r;
    ManualClock clock;
    r.vm.wait_host = &clock;
    js::wait_for_workers(r.vm);
    EXPECT_EQ(clock.sleeps, 0u);
    // A live worker that stays quiet ends the wait after 60 ms.
    hosts.worker.live = 1;
    js::wait_for_workers(r.vm);
    EXPECT_GE(clock.now - 5000, js::kWorkerQuietMs);
    EXPECT_LT(clock.now - 5000, js::kWorkerQuietMs + 10);
    // One that keeps talking is cut off after 5 seconds.
    r.eval("globalThis.w = { onmessage() {} };");
    js::register_worker(4, global(r.vm, "w"));
    clock.on_sleep = [&] { hosts.worker.messages.push_back({4, 0, "0"}); };
    uint64_t start = clock.now;
    js::wait_for_workers(r.vm);
    EXPECT_GE(clock.now - start, js::kWorkerWaitBudgetMs);
    EXPECT_LT(clock.now - start, js::kWorkerWaitBudgetMs + 10);
  });
}

// A worker still running its script (its thread slow to be scheduled) is
// silent but not quiet: the settle and a timer's wait hold for its report.
TEST(Waits, ABusyWorkerIsWaitedForPastTheQuietSpell) {
  on_engine_stack([] {
    FakeHosts hosts;
    Realm r;
    ManualClock clock;
    r.vm.wait_host = &clock;
    r.eval("globalThis.w = { onerror(e) { log('error ' + e.message); } };");
    js::register_worker(4, global(r.vm, "w"));
    hosts.worker.live = 1;
    hosts.worker.busy = 1;
    uint64_t start = clock.now;
    clock.on_sleep = [&] {
      if (clock.now - start >= 400 && hosts.worker.busy == 1) {
        hosts.worker.busy = 0;
        hosts.worker.messages.push_back({4, 1, "failed to load"});
      }
    };
    r.with_log([&] { js::wait_for_workers(r.vm); });
    EXPECT_EQ(r.joined(), "error failed to load");
    EXPECT_GE(clock.now - start, 400 + js::kWorkerQuietMs);
    EXPECT_LT(clock.now - start, 400 + js::kWorkerQuietMs + 10);

    // A one-second timer waits the 400 ms for it; a 100 ms timer only its delay.
    r.log.clear();
    r.eval("setTimeout(() => log('short timer'), 100); setTimeout(() => log('timer'), 1000);");
    hosts.worker.busy = 1;
    start = clock.now;
    r.with_log([&] { EXPECT_EQ(js::run_due_timers(r.vm), 2u); });
    EXPECT_EQ(r.joined(), "short timer,error failed to load,timer");
    EXPECT_GE(clock.now - start, 400u);
    EXPECT_LT(clock.now - start, 410u);
  });
}

// A message that arrives while a long timer waits for a busy worker sets a
// shorter one: that one is earlier on the time line and runs first.
TEST(Waits, ATimerSetDuringTheWaitForAWorkerRunsInItsPlace) {
  on_engine_stack([] {
    FakeHosts hosts;
    Realm r;
    ManualClock clock;
    r.vm.wait_host = &clock;
    r.eval("globalThis.w = { onmessage(e) { log('message'); setTimeout(() => log('set by the message'), 10); } };"
           "setTimeout(() => log('long timer'), 1000);");
    js::register_worker(4, global(r.vm, "w"));
    hosts.worker.live = 1;
    hosts.worker.busy = 1;
    const uint64_t start = clock.now;
    clock.on_sleep = [&] {
      if (clock.now - start >= 50 && hosts.worker.busy == 1) {
        hosts.worker.busy = 0;
        hosts.worker.messages.push_back({4, 0, "1"});
      }
    };
    r.with_log([&] { EXPECT_EQ(js::run_due_timers(r.vm), 2u); });
    EXPECT_EQ(r.joined(), "message,set by the message,long timer");
  });
}

// ---- the job queue ----

// A script and the log node gives for it once its event loop settled.
struct LoggedScript {
  const char* source;
  const char* want;
};

// Runs each script in a realm of its own until its loop settles and
// compares what it logged.
template <size_t N>
void expect_settled_logs(const LoggedScript (&cases)[N]) {
  on_engine_stack([&] {
    for (const LoggedScript& c : cases) {
      Realm realm;
      (void)realm.eval(c.source);
      EXPECT_TRUE(realm.settle()) << c.source;
      EXPECT_EQ(realm.joined(), c.want) << c.source;
    }
  });
}

// Reaction jobs of every kind of handler, with throws, awaits, adoption,
// thenables, handlers of other code vectors (new Function, eval), long
// chains of one handler and timers between, log in the order node gives.
TEST(JobQueue, ReactionOrderMatchesNode) {
  const LoggedScript cases[] = {
      {"const p = Promise.resolve(1); p.then(v => log(\"arrow\", v)); p.then(function (v) { log(\"fn\", v); "
       "}); p.then({ m(v) { log(\"method\", v); } }.m); p.then(function (v) { log(\"bound\", this.k, v); "
       "}.bind({ k: 2 })); p.then(log); p.then(async v => { log(\"async\", v); await null; "
       "log(\"async after\", v); }); p.then(function* (v) { log(\"never\"); "
       "}).then(g => log(\"gen\", typeof g.next)); p.then(class { static s(v) { log(\"static\", v); } }.s); "
       "log(\"sync\");",
       "sync,arrow 1,fn 1,method 1,bound 2 1,1,async 1,static 1,async after 1,gen function"},
      {"Promise.resolve().then(() => { log(1); throw new Error(\"e1\"); "
       "}).then(() => log(\"no\"), e => log(\"caught\", e.message)); Promise.resolve().then(() => log(2)); "
       "Promise.reject(new Error(\"e2\")).then(null).then(() => log(\"no\")).catch(e => log(\"late\", e.message)); "
       "Promise.resolve().then(() => { try { throw 3; } catch (x) { log(\"inner\", x); "
       "} finally { log(\"fin\"); } }); Promise.resolve().then(() => { try { return \"r\"; "
       "} finally { log(\"fin2\"); } }).then(v => log(\"got\", v));",
       "1,2,inner 3,fin,fin2,caught e1,got r,late e2"},
      {"let a = 0, b = 0; function pa() { log(\"a\" + a); if (++a < 4) Promise.resolve().then(pa); "
       "} function pb() { log(\"b\" + b); if (++b < 4) Promise.resolve().then(pb); "
       "} Promise.resolve().then(pa); Promise.resolve().then(pb); queueMicrotask(() => log(\"q\"));",
       "a0,b0,q,a1,b1,a2,b2,a3,b3"},
      {"(async () => { log(\"x0\"); await null; log(\"x1\"); await Promise.resolve(); log(\"x2\"); "
       "await { then(r) { log(\"thenable\"); r(); } }; log(\"x3\"); })(); "
       "Promise.resolve().then(() => log(\"t1\")).then(() => log(\"t2\")).then(() => log(\"t3\")).then(() => log(\"t4\")).then(() => log(\"t5\"));",
       "x0,x1,t1,x2,t2,thenable,t3,x3,t4,t5"},
      {"Promise.resolve().then(() => Promise.resolve(\"adopted\")).then(v => log(v)); "
       "Promise.resolve().then(() => log(\"p1\")).then(() => log(\"p2\")).then(() => log(\"p3\")).then(() => log(\"p4\"));",
       "p1,p2,p3,adopted,p4"},
      {"const f = new Function(\"v\", \"log('new fn', v)\"); Promise.resolve(1).then(f); "
       "Promise.resolve(2).then(v => log(\"arrow\", v)); Promise.resolve(3).then(f); "
       "Promise.resolve(4).then(eval(\"(function (v) { log('eval fn', v); })\")); "
       "Promise.resolve(5).then(v => log(\"arrow\", v));",
       "new fn 1,arrow 2,new fn 3,eval fn 4,arrow 5"},
      {"function inc(v) { return v + 1; } let q = Promise.resolve(0); for (let i = 0; i < 300; "
       "i++) q = q.then(inc); q.then(v => log(\"sum\", v)); let r = Promise.resolve(0); for (let i = 0; "
       "i < 300; i++) r = r.then(v => { if (v === 150) throw v; return v + 1; }); "
       "r.catch(v => log(\"threw at\", v));",
       "sum 300,threw at 150"},
      {"setTimeout(() => { log(\"timer\"); Promise.resolve().then(() => log(\"after timer\")); }, 0); "
       "Promise.resolve().then(() => setTimeout(() => log(\"timer2\"), 0)); "
       "Promise.resolve().then(() => log(\"job\"));",
       "job,timer,after timer,timer2"},
      {"function deep(n) { return n === 0 ? 0 : 1 + deep(n - 1); "
       "} Promise.resolve().then(() => { try { deep(1e6); } catch (e) { log(e.constructor.name); } }); "
       "Promise.resolve().then(() => log(\"next\"));",
       "RangeError,next"},
      {"let ps = []; for (let i = 0; i < 3; i++) ps.push(new Promise(r => setTimeout(() => r(i), 3 - i))); "
       "Promise.all(ps).then(v => log(\"all\", v.join())); Promise.race(ps).then(v => log(\"race\", v)); "
       "Promise.allSettled([Promise.reject(1), 2]).then(v => log(v.map(x => x.status).join()));",
       "rejected,fulfilled,race 2,all 0,1,2"},
  };
  expect_settled_logs(cases);
}

// A then on a settled promise nothing else holds, and promises made from
// the ones finished jobs let go, answer as fresh promises do (node's
// answers): a new pending result, never one a script still holds, with
// nothing of its earlier life left (state, value, marks, reactions).
TEST(JobQueue, ReusedPromisesAnswerAsFreshOnes) {
  const LoggedScript cases[] = {
      {"const p = Promise.resolve(1); const q = p.then(v => v + 1); log(p === q, q instanceof Promise); "
       "q.then(v => log('q', v)); p.then(v => log('p', v));",
       "false true,p 1,q 2"},
      {"const q = Promise.resolve(1).then(v => { log('in', v); return v * 10; }); log('made'); "
       "q.then(v => log('then', v)); Promise.reject(2).then(null, e => log('caught', e)); "
       "Promise.reject(3).then(v => log('no')).catch(e => log('late', e));",
       "made,in 1,caught 2,then 10,late 3"},
      {"const f = Object.freeze(Promise.resolve(1)); log(Object.isFrozen(f.then(() => {})), "
       "Object.isFrozen(Object.freeze(Promise.resolve(2)).then(() => {})));",
       "false false"},
      {"const r = Promise.resolve(4).then(() => {}); r.extra = 1; log(Object.keys(Promise.resolve(5).then()).length);"
       "Promise.resolve(6).then(v => v).then(v => log('chain', v));",
       "0,chain 6"},
      // Jobs let their results go; the promises made after them start empty.
      {"let n = 0; function step() { if (++n < 5) Promise.resolve(n).then(step); else { "
       "const a = new Promise(() => {}), b = Promise.resolve(7), c = Promise.reject(8); c.catch(() => {}); "
       "log(Object.keys(a).length, Object.keys(b).length); a.then(() => log('never')); "
       "b.then(v => log('b', v)); c.then(null, e => log('c', e)); } } Promise.resolve(0).then(step);",
       "0 0,b 7,c 8"},
      {"const ws = new WeakSet(); const p = Promise.resolve(9); ws.add(p); const q = p.then(v => v); "
       "log(ws.has(p), ws.has(q), p !== q); q.then(v => log('q', v));",
       "true false true,q 9"},
  };
  expect_settled_logs(cases);
}

// More chains than the realm keeps spare promises for, each with its own
// handler, take turns in the order node gives (round robin), and a chain of
// one handler queuing itself gives back every reference it took: what is
// live once the realm ends does not depend on how many chains ran or how
// long they were.
TEST(JobQueue, ManyChainsTakeTurnsAndLeaveNothingBehind) {
  const int kChains = 70, kSteps = 3;
  std::string want;
  for (int step = 0; step < kSteps; ++step)
    for (int chain = 0; chain < kChains; ++chain) want += (want.empty() ? "" : ",") + std::to_string(chain);
  const std::string turns =
      "const seen = []; for (let c = 0; c < " + std::to_string(kChains) +
      "; c++) { let n = 0; const step = () => { seen.push(c); if (++n < " + std::to_string(kSteps) +
      ") Promise.resolve(n).then(step); }; Promise.resolve(0).then(step); }"
      "setTimeout(() => log(seen.join()), 0);";
  on_engine_stack([&] {
    Realm realm;
    (void)realm.eval(turns);
    EXPECT_TRUE(realm.settle());
    EXPECT_EQ(realm.joined(), want);
  });

  auto cells_after = [](int chains, int steps) {
    size_t live = 0;
    on_engine_stack([&] {
      {
        Realm realm;
        (void)realm.eval("for (let c = 0; c < " + std::to_string(chains) +
                         "; c++) { let n = 0; function step(v) { if (++n < " + std::to_string(steps) +
                         ") Promise.resolve(v).then(step); } Promise.resolve(c).then(step); }"
                         "function alone(v) { if (v < " + std::to_string(steps) +
                         ") Promise.resolve(v + 1).then(alone); } Promise.resolve(0).then(alone);");
        EXPECT_TRUE(realm.settle());
      }
      live = js::live_heap_cells();
    });
    return live;
  };
  // The first runs make what the thread keeps between realms.
  (void)cells_after(2, 5);
  (void)cells_after(150, 40);
  const size_t few = cells_after(2, 5);
  EXPECT_EQ(cells_after(2, 5000), few);
  EXPECT_EQ(cells_after(150, 40), few);
}

// One run serves the jobs queued one after another: the drain's cap of
// 100,000 jobs a call still holds, and a job that runs past the step limit
// ends its run: the jobs after it stop at the limit as before.
TEST(JobQueue, ServedJobsKeepTheDrainsCapAndTheStepLimit) {
  on_engine_stack([] {
    Realm forever;
    (void)forever.eval("var n = 0; function again() { n++; Promise.resolve().then(again); } again();");
    forever.with_log([&] { js::run_host_events_and_jobs(forever.vm); });
    EXPECT_EQ(forever.eval("n"), "100001");
    EXPECT_EQ(forever.vm.jobs.size(), 1u);

    // Jobs after the limit do not get the hundred steps their loops need,
    // whichever tier runs the loops.
    Realm limited;
    limited.vm.step_limit = 20'000;
    (void)limited.eval(
        "Promise.resolve().then(() => log('first'));"
        "Promise.resolve().then(() => { for (;;) {} })"
        "  .catch(() => { for (let i = 0; i < 100; i++); log('caught'); });"
        "Promise.resolve().then(() => { for (let i = 0; i < 100; i++); log('after'); });");
    limited.with_log([&] { js::run_host_events_and_jobs(limited.vm); });
    EXPECT_EQ(limited.joined(), "first");
    EXPECT_TRUE(limited.vm.jobs.empty());
  });
}

// Handlers served one after another by one run each start in a scope of
// their own, as a fresh call has it, whatever the last one left: closures
// that kept it, a binding eval added, `arguments`, `this` (node's answers).
TEST(JobQueue, ServedHandlersStartInFreshScopes) {
  const LoggedScript cases[] = {
      {"const fs = []; function h(v) { let w = v * 2; fs.push(() => v + w); }"
       "for (let i = 0; i < 3; i++) Promise.resolve(i).then(h);"
       "Promise.resolve().then(() => {}).then(() => log(fs.map(f => f()).join(' ')));",
       "0 3 6"},
      {"function g(v) { if (v === 0) eval('var extra = 1'); log(v, typeof extra); }"
       "Promise.resolve(0).then(g); Promise.resolve(1).then(g);",
       "0 number,1 undefined"},
      {"function a(v) { let seen = typeof w; var w = v; log(v, seen, w, arguments.length); }"
       "Promise.resolve(1).then(a); Promise.resolve(2).then(a);",
       "1 undefined 1 1,2 undefined 2 1"},
      {"let kept; function k(v) { var local; if (v === 1) { local = 'one'; kept = () => local; } log(v, local); }"
       "Promise.resolve(1).then(k); Promise.resolve(2).then(k); Promise.resolve(3).then(() => log(kept()));",
       "1 one,2 undefined,one"},
      // Handlers taking turns whose names agree in the parameter only: the
      // scope the last one left is found not to fit once its parameter was
      // already written, and the next handler gets a scope of its own.
      {"function f(v) { let x = v * 10; log('f', v, x); } function g(v) { let y; log('g', v, typeof y, typeof x); }"
       "for (let i = 0; i < 2; i++) { Promise.resolve(i).then(f); Promise.resolve(i).then(g); }",
       "f 0 0,g 0 undefined undefined,f 1 10,g 1 undefined undefined"},
      {"function t(v) { log(v, this === undefined || this === globalThis); }"
       "Promise.resolve(5).then(t); Promise.resolve(6).then(t);",
       "5 true,6 true"},
  };
  expect_settled_logs(cases);
}

// Handlers served one after another in the frame the last one returned
// from: a stack names the handler running now, whether the last one returned
// plainly, through a finally block or out of a nested call, or threw
// (node's answers).
TEST(JobQueue, ServedHandlersNameTheirOwnFrame) {
  const LoggedScript cases[] = {
      {"const where = e => e.stack.split('\\n')[1].trim().split(' ').slice(0, 2).join(' ');"
       "function first(v) { return v + 1; } function second(v) { try { null.x; } catch (e) { log(v, where(e)); } }"
       "for (let i = 0; i < 2; i++) { Promise.resolve(i).then(first); Promise.resolve(i).then(second); }",
       "0 at second,1 at second"},
      {"const where = e => e.stack.split('\\n')[1].trim().split(' ').slice(0, 2).join(' ');"
       "function guarded(v) { try { return v * 2; } finally { log('finally', v); } }"
       "function thrower(v) { throw new Error('bad ' + v); }"
       "Promise.resolve(1).then(guarded); Promise.resolve(2).then(thrower).catch(e => log(e.message, where(e)));",
       "finally 1,bad 2 at thrower"},
      {"const where = e => e.stack.split('\\n')[1].trim().split(' ').slice(0, 2).join(' ');"
       "function helper(v) { return v + 100; } function outer(v) { return helper(v); }"
       "function thrower(v) { throw v; } function after(v) { log('after', v, where(new Error())); }"
       "Promise.resolve(3).then(outer).then(after); Promise.resolve(4).then(thrower).then(null, after);",
       "after 103 at after,after 4 at after"},
  };
  expect_settled_logs(cases);
}

// A promise with no property of its own reads what Promise.prototype holds
// now: a replaced, restored or getter `then`, and Object.prototype's
// properties past it (node's answers).
TEST(JobQueue, FreshPromisesReadThePrototypeAsItIsNow) {
  const LoggedScript cases[] = {
      {"const own = Promise.prototype.then;"
       "Promise.prototype.then = function (f) { log('mine'); return own.call(this, f); };"
       "Promise.resolve(1).then(v => log('got', v));",
       "mine,got 1"},
      {"const own = Promise.prototype.then;"
       "Object.defineProperty(Promise.prototype, 'then', { get() { log('get'); return own; }, configurable: true });"
       "Promise.resolve(2).then(v => log('got', v));",
       "get,got 2"},
      {"const own = Promise.prototype.then; Promise.prototype.then = function () { log('other'); };"
       "Promise.resolve(3).then(() => log('no')); Promise.prototype.then = own;"
       "Promise.resolve(4).then(v => log('back', v));",
       "other,back 4"},
      {"Object.prototype.shared = 7; log(Promise.resolve(1).shared, Promise.resolve(1).missing);", "7 undefined"},
  };
  expect_settled_logs(cases);
}

// The job queue's ring: first in first out across its growth and its wrap
// past the end, every element it held destroyed once, whether taken,
// cleared or left at the end.
TEST(JobQueue, RingKeepsOrderAndDestroysEachElementOnce) {
  struct Counted {
    int id;
    std::shared_ptr<int> alive;
  };
  struct Case {
    int first_pushes, pops, second_pushes;
  };
  const Case cases[] = {{0, 0, 1}, {16, 0, 1}, {10, 7, 40}, {16, 16, 17}, {100, 99, 300}};
  for (const Case& c : cases) {
    auto alive = std::make_shared<int>(0);
    std::deque<int> model;
    int next = 0;
    {
      js::FifoRing<Counted> ring;
      auto push = [&] {
        ring.emplace_back(next, alive);
        model.push_back(next++);
      };
      for (int i = 0; i < c.first_pushes; ++i) push();
      for (int i = 0; i < c.pops; ++i) {
        ASSERT_EQ(ring.front().id, model.front());
        ring.pop_front();
        model.pop_front();
      }
      for (int i = 0; i < c.second_pushes; ++i) push();
      EXPECT_EQ(ring.size(), model.size());
      EXPECT_EQ(alive.use_count(), static_cast<long>(model.size()) + 1);
      js::FifoRing<Counted> moved = std::move(ring);
      EXPECT_TRUE(ring.empty());
      for (size_t i = 0; i < model.size() / 2; ++i) {
        ASSERT_EQ(moved.front().id, model.front());
        moved.pop_front();
        model.pop_front();
      }
      EXPECT_EQ(alive.use_count(), static_cast<long>(model.size()) + 1);
      if (c.pops % 2) moved.clear();
      EXPECT_EQ(moved.empty(), c.pops % 2 == 1 || model.empty());
    }
    EXPECT_EQ(alive.use_count(), 1) << c.first_pushes << " " << c.pops << " " << c.second_pushes;
  }
}

// ---- realms side by side ----

TEST(Evaluation, AFreshRealmLeavesALiveRealmsQueuesAlone) {
  on_engine_stack([] {
    FakeHosts hosts;
    Realm page;
    page.eval("setTimeout(() => log('page timer'), 50); Promise.resolve().then(() => log('page job'));"
              "globalThis.req = { onsuccess() { log('page idb'); } };");
    js::queue_idb_result(global(page.vm, "req"), 1);
    js::ConsoleEvalResult fresh = js::eval_with_console(
        "setTimeout(() => console.log('fresh timer'), 10); queueMicrotask(() => console.log('fresh job'));"
        "setInterval(() => {}, 1); 7");
    EXPECT_TRUE(fresh.result.ok);
    EXPECT_FALSE(fresh.result.settled);
    EXPECT_EQ(fresh.lines, (std::vector<std::string>{"fresh job", "fresh timer"}));
    EXPECT_TRUE(js::has_queued_timers(page.vm));
    page.with_log([&] { EXPECT_TRUE(js::settle_event_loop(page.vm)); });
    EXPECT_EQ(page.joined(), "page job,page idb,page timer");
  });
}

TEST(PageSettle, TimersOfThePageRunBeforeItIsHandedBack) {
  on_engine_stack([] {
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document("<body></body>"));
    std::vector<js::PageScript> scripts = {
        {std::nullopt,
         "setTimeout(() => { var d = document.createElement('div'); d.id = 'late';"
         " document.body.appendChild(d); }, 100);"
         "var n = 0; var id = setInterval(() => { if (++n == 5000) clearInterval(id); }, 0);"}};
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
    // The late element is there; the busy interval had three turns' worth of
    // callbacks and stays queued for the live page.
    js::Completion c = js::compile_and_run(*vm, "[document.getElementById('late') !== null, n].join()",
                                           js::Env::new_root());
    EXPECT_EQ(c.value.to_string(), "true,2999");
    EXPECT_TRUE(js::has_queued_timers(*vm));
    vm.reset();
  });
}

}  // namespace event_loop_test

namespace event_loop_test {

// The settle loop's rounds on the test's clock: none for an idle page,
// eight of the fetch wait's full budget for a load that never ends, eight
// quiet-worker waits for a worker that stays alive, and as many as it took
// for a load that ends in the third round.
TEST(PageSettle, EightRoundsOfWaitsAtMost) {
  on_engine_stack([] {
    FakeHosts hosts;
    Realm r;
    ManualClock clock;
    r.vm.wait_host = &clock;
    js::run_until_idle(r.vm);
    EXPECT_EQ(clock.sleeps, 0u);

    hosts.fetch.pending = 1;
    uint64_t start = clock.now;
    js::run_until_idle(r.vm);
    EXPECT_GE(clock.now - start, 8 * js::kFetchWaitBudgetMs);
    EXPECT_LT(clock.now - start, 8 * (js::kFetchWaitBudgetMs + 10));

    hosts.fetch.pending = 0;
    hosts.worker.live = 1;
    start = clock.now;
    js::run_until_idle(r.vm);
    EXPECT_GE(clock.now - start, 8 * js::kWorkerQuietMs);
    EXPECT_LT(clock.now - start, 8 * (js::kWorkerQuietMs + 10));

    hosts.worker.live = 0;
    hosts.fetch.pending = 1;
    start = clock.now;
    clock.on_sleep = [&] {
      if (clock.now - start >= 2 * js::kFetchWaitBudgetMs + 100) hosts.fetch.pending = 0;
    };
    js::run_until_idle(r.vm);
    // Two full waits, the third cut short, then one round that sees nothing.
    EXPECT_GE(clock.now - start, 2 * js::kFetchWaitBudgetMs + 100);
    EXPECT_LT(clock.now - start, 2 * js::kFetchWaitBudgetMs + 120);
  });
}

}  // namespace event_loop_test
