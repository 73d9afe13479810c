// The page's Worker and WebSocket objects over the real threads, the image
// size sniffer and the response body limit. Network peers are loopback
// servers of the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/thread.h"
#include "js/builtins.h"
#include "js/document_state.h"
#include "js/event_loop.h"
#include "js/event_objects.h"
#include "js/page_fetch.h"
#include "js/script_threads.h"
#include "js/vm.h"
#include "loopback.h"
#include "url/url.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Page {
  std::unique_ptr<js::Vm> vm = std::make_unique<js::Vm>();
  Page() {
    js::install_globals(*vm);
    js::set_document_url("http://127.0.0.1/page.html");
  }
  ~Page() {
    js::worker_host_reset();
    js::ws_host_reset();
    js::reset_host_queues();
    js::set_script_fetcher(nullptr);
  }
  std::string run(std::string_view source) {
    js::Completion c = js::compile_and_run(*vm, source, js::Env::new_root());
    return c.thrown ? "threw " + c.value.to_string() : c.value.to_string();
  }
  // Runs the event loop until `probe` gives `want` or 20 s pass; the last answer.
  std::string until(std::string_view probe, std::string_view want) {
    const auto end = Clock::now() + std::chrono::seconds(20);
    std::string got;
    while ((got = run(probe)) != want && Clock::now() < end) {
      js::run_host_events_and_jobs(*vm);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return got;
  }
};

template <class F>
void on_engine_stack(F f) {
  base::run_with_stack(base::kEngineThreadStack, f);
}

// A worker's realm has the streams and their strategies, as a page's has.
TEST(WorkerObject, HasTheStreamsAndQueuingStrategies) {
  on_engine_stack([] {
    Page page;
    EXPECT_EQ(page.run("var got = ''; var w = new Worker('data:,postMessage([typeof WritableStream,"
                       " new ByteLengthQueuingStrategy({highWaterMark: 2}).size(new Uint8Array(3))].join())');"
                       "w.onmessage = function (e) { got = e.data; }; 'ok'"),
              "ok");
    EXPECT_EQ(page.until("got", "function,3"), "function,3");
  });
}

TEST(WorkerObject, EchoesCopiesToHandlerAndListenersAndKeepsIdsApart) {
  on_engine_stack([] {
    Page page;
    EXPECT_EQ(page.run("var log = [];"
                       "var w = new Worker('data:,onmessage = function (e) { postMessage({echo: e.data}); }');"
                       "var keys = Object.keys(w).join();"
                       "w.onmessage = function (e) { log.push('on ' + JSON.stringify(e.data)); };"
                       "w.addEventListener('message', function (e) { log.push('listener ' + (e.target === w)); });"
                       "var sent = {a: 1}; w.postMessage(sent); sent.a = 2; w.postMessage();"
                       "var other = new Worker('data:,');"
                       "[keys, w.__worker_id !== other.__worker_id,"
                       " w.removeEventListener('nothing', null), w.postMessage.call({}, 1)].join('|')"),
              "__worker_id,onmessage,onerror,postMessage,terminate,addEventListener,removeEventListener|true||");
    EXPECT_EQ(page.until("log.join('; ')", "on {\"echo\":{\"a\":1}}; listener true; on {}; listener true"),
              "on {\"echo\":{\"a\":1}}; listener true; on {}; listener true");
  });
}

js::ScriptResponse g_answer;
base::Result<js::ScriptResponse> canned_fetch(std::string_view) { return g_answer; }

TEST(WorkerObject, LoadFailuresReachOnerrorAndTerminateStopsDelivery) {
  on_engine_stack([] {
    Page page;
    js::set_script_fetcher(canned_fetch);
    g_answer = {};
    g_answer.status = 404;
    g_answer.text = "postMessage('the 404 page ran')";
    page.run("var errors = [], got = [];"
             "function watch(w) { w.onerror = function (e) { errors.push(e.message); };"
             "  w.onmessage = function (e) { got.push(e.data); }; return w; }"
             "watch(new Worker('missing.js')); watch(new Worker('data:text/javascript'));");
    g_answer.status = 200;
    g_answer.text = "postMessage(";
    page.run("watch(new Worker('bad.js'));");
    EXPECT_EQ(page.until("errors.length", "3"), "3");
    // Each worker reports from its own thread: the order between them is free.
    EXPECT_EQ(page.run("errors.sort().join('\\n')"),
              "SyntaxError: " + page.run("try { eval('postMessage('); } catch (e) { e.message }") +
                  "\n"
                  "Uncaught Error: Worker failed to load data:text/javascript: malformed data url\n"
                  "Uncaught Error: Worker failed to load missing.js: script load failed: status 404");
    EXPECT_EQ(page.run("got.length"), "0");
    // Terminated: neither its reply nor later posts arrive.
    page.run("var t = watch(new Worker('data:,onmessage = function (e) { postMessage(e.data); }'));"
             "t.postMessage('before'); var ended = t.terminate(); t.postMessage('after');");
    for (int i = 0; i < 50; ++i) {
      js::run_host_events_and_jobs(*page.vm);
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    EXPECT_EQ(page.run("[ended, got.length, errors.length].join()"), ",0,3");
  });
}

// Scripts by URL for the workers of a test (a fragment is not sent); any
// other URL is a 404.
std::vector<std::pair<std::string, std::string>> g_scripts;
base::Result<js::ScriptResponse> scripts_fetch(std::string_view url) {
  js::ScriptResponse r;
  r.status = 404;
  for (const auto& [known, text] : g_scripts)
    if (known == url.substr(0, url.find('#'))) r = {200, text};
  return r;
}

// What the page hears from a worker: a MessageEvent and, for an error its
// handler leaves uncaught, an ErrorEvent naming the worker's script, unless
// the worker's own onerror returns true. The worker sees its URL as its
// location and loads against it.
TEST(WorkerObject, EventsNameTheirInterfacesAndUncaughtErrorsReachThePage) {
  on_engine_stack([] {
    Page page;
    js::set_script_fetcher(scripts_fetch);
    g_scripts = {
        {"http://127.0.0.1/w/throws.js", "onmessage = function (e) { throw new TypeError('bad ' + e.data); };"},
        {"http://127.0.0.1/w/handled.js",
         "onerror = function (m, f, l, c, e) { postMessage([m, f, e instanceof Error].join()); return true; };"
         "onmessage = function () { throw new Error('kept'); };"},
        {"http://127.0.0.1/w/where.js?q",
         "importScripts('lib.js');"
         "postMessage([String(self), location.href, location.search, String(location), from_lib].join());"
         "try { importScripts('gone.js'); } catch (e) { postMessage(e.name); }"},
        {"http://127.0.0.1/w/lib.js", "var from_lib = 'lib';"},
    };
    struct Case {
      const char* script;  // posts 'go' to worker w, whose events land in log
      const char* want;
    };
    const Case cases[] = {
        {"new Worker('data:,postMessage(1)')",
         "message [object MessageEvent] data=1 origin= lastEventId= source=null ports=0 bubbles=false cancelable=false"},
        {"new Worker('w/throws.js#f')",
         "error [object ErrorEvent] Uncaught TypeError: bad go http://127.0.0.1/w/throws.js 0 0 null cancelable=true"},
        {"new Worker('w/handled.js#f')", "message Uncaught Error: kept,http://127.0.0.1/w/handled.js,true"},
        {"new Worker('w/where.js?q#h')",
         "message [object DedicatedWorkerGlobalScope],http://127.0.0.1/w/where.js?q#h,?q,"
         "http://127.0.0.1/w/where.js?q#h,lib | message NetworkError"},
    };
    for (const Case& c : cases) {
      page.run(std::string("var log = []; var w = ") + c.script + ";" +
               "w.onmessage = function (e) { log.push('message ' + (typeof e.data === 'number' ?"
               " [String(e), 'data=' + e.data, 'origin=' + e.origin, 'lastEventId=' + e.lastEventId,"
               "  'source=' + e.source, 'ports=' + e.ports.length, 'bubbles=' + e.bubbles,"
               "  'cancelable=' + e.cancelable].join(' ') : e.data)); };"
               "w.onerror = function (e) { log.push(['error', String(e), e.message, e.filename, e.lineno, e.colno,"
               " String(e.error),"
               " 'cancelable=' + e.cancelable].join(' ')); };"
               "w.postMessage('go'); String(w)");
      const std::string want = c.want;
      EXPECT_EQ(page.until("log.join(' | ')", want), want) << c.script;
      page.run("w.terminate()");
    }
    EXPECT_EQ(page.run("String(w)"), "[object Worker]");
    g_scripts.clear();
  });
}

// A message keeps what JSON would lose: undefined, NaN, the infinities and
// -0, Dates and RegExps, at the top and inside; a script key that looks like
// the engine's tags stays a plain key. Both ways: the worker echoes it.
TEST(WorkerObject, MessagesKeepWhatJsonWouldLose) {
  on_engine_stack([] {
    Page page;
    struct Case {
      const char* message;
      const char* check;  // of the echoed value d
      const char* want;
    };
    const Case cases[] = {
        {"undefined", "typeof d", "undefined"},
        {"[undefined, NaN, Infinity, -Infinity, -0, 1]",
         "[typeof d[0], d[1], d[2], d[3], 1 / d[4], d[5], d.length].join()",
         "undefined,NaN,Infinity,-Infinity,-Infinity,1,6"},
        {"{u: undefined, d: new Date(5), bad: new Date(NaN), r: /a+/gi}",
         "['u' in d, typeof d.u, d.d instanceof Date, d.d.getTime(), isNaN(d.bad.getTime()),"
         " d.r instanceof RegExp, String(d.r), d.r.test('xAAx')].join()",
         "true,undefined,true,5,true,true,/a+/gi,true"},
        {"{'\\u0001date': 3, '\\u0001\\u0001x': 4, __date__: 5}",
         "[d instanceof Date, d['\\u0001date'], d['\\u0001\\u0001x'], Object.keys(d).length].join()",
         "false,3,4,3"},
        {"{f: function () {}, g: [function () {}]}", "JSON.stringify(d)", "{\"g\":[null]}"},
    };
    for (const Case& c : cases) {
      page.run(std::string("var got = 'none'; var w = new Worker('data:,onmessage = function (e) {"
                           " postMessage(e.data); }');"
                           "w.onmessage = function (e) { var d = e.data; got = String(") +
               c.check + "); }; w.postMessage(" + c.message + ");");
      EXPECT_EQ(page.until("got", c.want), c.want) << c.message;
      page.run("w.terminate()");
    }
    // The worker's own postMessage takes a transfer list of objects only.
    page.run("var got = 'none'; var w = new Worker('data:,try { postMessage(1, [null]); } catch (e) {"
             " postMessage(e.name); }'); w.onmessage = function (e) { got = e.data; };");
    EXPECT_EQ(page.until("got", "TypeError"), "TypeError");
  });
}

TEST(WorkerObject, APageHoldsSixteenWorkersAndDropsHugeMessages) {
  on_engine_stack([] {
    Page page;
    EXPECT_EQ(page.run("var ws = []; for (var i = 0; i < 16; i++) ws.push(new Worker('data:,'));"
                       "try { new Worker('data:,'); 'made' } catch (e) { e.name }"),
              "RangeError");
    (void)js::take_console_lines();
    page.run("ws[0].postMessage('x'.repeat(16 * 1024 * 1024 + 1));");
    std::vector<js::ConsoleLine> lines = js::take_console_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 4);
    EXPECT_NE(lines[0].text.find("16 MiB"), std::string::npos);
    EXPECT_EQ(page.run("try { Worker('data:,'); } catch (e) { e.name }"), "TypeError");
    page.run("ws.forEach(function (w) { w.terminate(); });");
  });
}

TEST(WebSocketObject, TalksToAnEchoPeerThroughTheEventLoop) {
  loopback::WebSocketEcho peer(1);
  on_engine_stack([&] {
    Page page;
    page.run("var log = []; var ws = new WebSocket('" + peer.url() + "');"
             "log.push(ws.readyState + ' ' + (ws.url === '" + peer.url() + "') + ' ' + ws.bufferedAmount);"
             "try { ws.send('early'); } catch (e) { log.push(e.name); }"
             "ws.addEventListener('open', function () { log.push('open ' + ws.readyState); ws.send('h\\u00ef');"
             "  log.push('buffered ' + ws.bufferedAmount); }, true);"
             // The bytes leave the count once the thread reports writing them,
             // as the echo arrives.
             "ws.onmessage = function (e) { log.push('message ' + (e.data === 'h\\u00ef') + ' ' + ws.bufferedAmount);"
             "  ws.close(); log.push('closing ' + ws.readyState); };"
             "ws.addEventListener('close', function (e) { log.push('close ' + e.code + ' ' + e.wasClean + ' ' + ws.readyState); });");
    const std::string want =
        "0 true 0,InvalidStateError,open 1,buffered 3,message true 0,closing 2,close 1005 true 3";  // close() sends no code
    EXPECT_EQ(page.until("log.join()", want), want);
  });
  peer.join();
}

// Binary messages come back as the binaryType asks; close(code, reason) goes
// to the peer, whose answering close frame gives the event its code and reason.
TEST(WebSocketObject, BinaryMessagesAndTheCloseHandshake) {
  loopback::WebSocketEcho peer(4);
  on_engine_stack([&] {
    Page page;
    page.run("var log = []; var ws = new WebSocket('" + peer.url() + "'); ws.binaryType = 'arraybuffer';"
             "ws.onopen = () => { ws.send(new Uint8Array([1, 2, 3])); ws.send(new Blob(['ab']));"
             "  ws.send(new Uint16Array([1, 2]).subarray(1)); ws.send('t'); };"
             "ws.onmessage = e => {"
             "  if (typeof e.data === 'string') { log.push('text ' + e.data); ws.binaryType = 'blob'; return; }"
             "  if (e.data instanceof ArrayBuffer) log.push('buffer ' + Array.from(new Uint8Array(e.data)).join(' '));"
             "  else { log.push('blob ' + e.data.size); ws.close(3000, 'bye'); } };"
             "ws.onclose = e => log.push('close ' + e.code + ' ' + e.reason + ' ' + e.wasClean);"
             "var other = new WebSocket('" + peer.url() + "'); other.onopen = () => other.close();"
             "other.onclose = e => log.push('bare ' + e.code + ' [' + e.reason + '] ' + e.wasClean);");
    // Handlers that are not objects read back as null; an object is kept
    // (Web IDL [LegacyTreatNonObjectAsNull]). They are the prototype's
    // accessors, not keys of the socket.
    EXPECT_EQ(page.run("var probe = new WebSocket('" + peer.url() + "'); probe.onopen = 1; var o = {}; probe.onmessage = o;"
                       "var f = () => 0; probe.onclose = f; probe.close();"
                       "[probe.onopen, probe.onmessage === o, probe.onclose === f, Object.keys(probe).includes('onopen'),"
                       " 'onopen' in probe].join()"),
              ",true,true,false,true");
    // The text message arrives after the three binary ones, so the binaryType
    // switch is seen only by the echo that follows none.
    const std::string first = "buffer 1 2 3,buffer 97 98,buffer 2 0,text t";
    EXPECT_EQ(page.until("log.filter(l => !l.startsWith('bare')).slice(0, 4).join()", first), first);
    page.run("ws.send(new Uint8Array([7]));");
    const std::string want = first + ",blob 1,close 3000 bye true";
    // Closed while connecting: error and an unclean close, never open.
    page.run("var early = []; var e2 = new WebSocket('" + peer.url() + "'); e2.onopen = () => early.push('open');"
             "e2.onerror = () => early.push('error'); e2.onclose = e => early.push('close ' + e.code + ' ' + e.wasClean);"
             "e2.close(); early.push(e2.readyState);");
    EXPECT_EQ(page.until("early.join()", "2,error,close 1006 false"), "2,error,close 1006 false");
    EXPECT_EQ(page.until("log.filter(l => !l.startsWith('bare')).join()", want), want);
    EXPECT_EQ(page.until("log.filter(l => l.startsWith('bare')).join()", "bare 1005 [] true"), "bare 1005 [] true");
  });
  peer.join();
  std::vector<int> codes = peer.client_close_codes();
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<int>{0, 3000}));
}

TEST(WebSocketObject, ConstructionAndCloseArgumentsAreChecked) {
  on_engine_stack([] {
    Page page;
    struct Case {
      const char* call;
      const char* thrown;
    };
    const Case cases[] = {
        {"new WebSocket()", "TypeError"},
        {"new WebSocket('127.0.0.1')", "SyntaxError"},
        {"new WebSocket('http://127.0.0.1:1/echo')", "SyntaxError"},
        {"new WebSocket('ws://127.0.0.1:1/echo#part')", "SyntaxError"},
        {"new WebSocket('ws://127.0.0.1:1/echo', '')", "SyntaxError"},
        {"new WebSocket('ws://127.0.0.1:1/echo', 'a b')", "SyntaxError"},
        {"new WebSocket('ws://127.0.0.1:1/echo', ['echo', 'eCho'])", "SyntaxError"},
        {"new WebSocket('ws://127.0.0.1:1/echo', ['echo', 'chat']).close(1001)", "InvalidAccessError"},
        {"new WebSocket('ws://127.0.0.1:1/echo').close(1000, 'x'.repeat(124))", "SyntaxError"},
        {"new WebSocket('ws://127.0.0.1:1/echo').close(3000, 'fine')", "none"},
    };
    for (const Case& c : cases)
      EXPECT_EQ(page.run(std::string("try { ") + c.call + "; 'none' } catch (e) { e.name }"), c.thrown) << c.call;
  });
}

// The socket's members are the accessors, constants and methods of
// WebSocket.prototype: a page cannot delete or overwrite the state the
// event loop keeps, and the prototype alone is no socket.
TEST(WebSocketObject, MembersComeFromThePrototypeAndTheStateIsOutOfReach) {
  const uint16_t closed = loopback::free_port();
  on_engine_stack([&] {
    Page page;
    const std::string url = "ws://127.0.0.1:" + std::to_string(closed) + "/";
    page.run("var ws = new WebSocket('" + url + "');");
    struct Case {
      const char* script;
      std::string want;
    };
    const Case cases[] = {
        {"[ws instanceof WebSocket, Object.getPrototypeOf(ws) === WebSocket.prototype, Object.keys(ws).length].join()",
         "true,true,0"},
        {"delete ws.readyState; ws.readyState = 3; ws.bufferedAmount = 9; [ws.readyState, ws.bufferedAmount].join()",
         "0,0"},
        {"delete ws.url; ws.url = 'x'; ws.url", url},
        {"ws.CLOSED = 9; WebSocket.OPEN = 9; WebSocket.prototype.CLOSING = 9;"
         "[ws.CONNECTING, ws.CLOSED, WebSocket.OPEN, WebSocket.prototype.CLOSING].join()",
         "0,3,1,2"},
        {"[ws.protocol, ws.extensions, ws.binaryType].join()", ",,blob"},
        // Web IDL: a value outside the enumeration leaves binaryType as it was.
        {"ws.binaryType = 'text'; var a = ws.binaryType; ws.binaryType = 'arraybuffer'; a + ' ' + ws.binaryType",
         "blob arraybuffer"},
        {"try { WebSocket.prototype.readyState; 'read' } catch (e) { e.name }", "TypeError"},
        {"try { WebSocket.prototype.send.call({ readyState: 1 }, 'x'); 'sent' } catch (e) { e.name }", "TypeError"},
        // dispatchEvent reaches the listeners, then the handler; an object
        // that is not callable is kept as the handler but never called.
        {"var seen = []; var l = e => seen.push('listener ' + (e.target === ws) + ' ' + e.eventPhase);"
         "ws.addEventListener('message', l); ws.onmessage = function (e) { seen.push('handler ' + (this === ws)); };"
         "ws.dispatchEvent(new Event('message')); ws.removeEventListener('message', l);"
         "ws.dispatchEvent(new Event('message')); seen.join()",
         "listener true 2,handler true,handler true"},
        {"var h = { handleEvent() { throw new Error('called'); } }; ws.onopen = h;"
         "ws.dispatchEvent(new Event('open')) && ws.onopen === h",
         "true"},
        {"var c = new CloseEvent('close', { code: 4000, reason: 'r', wasClean: true });"
         "[c instanceof Event, c.code, c.reason, c.wasClean, 'initCloseEvent' in CloseEvent.prototype].join()",
         "true,4000,r,true,false"},
    };
    for (const Case& c : cases) EXPECT_EQ(page.run(c.script), c.want) << c.script;
    page.run("ws.close();");
  });
}

// The event loop's events are trusted events of their interfaces; the
// state moves before each is dispatched: OPEN for open, CLOSED for the
// error of a failed connection and for close.
TEST(WebSocketObject, TheLoopsEventsAreTrustedEventsOfTheirInterfaces) {
  loopback::WebSocketEcho peer(1);
  const uint16_t closed = loopback::free_port();
  on_engine_stack([&] {
    Page page;
    page.run("var log = []; var ws = new WebSocket('" + peer.url() + "');"
             "ws.onopen = e => { log.push('open ' + (e instanceof Event) + ' ' + e.isTrusted + ' ' + ws.readyState);"
             "  ws.send('hi'); };"
             "ws.onmessage = e => { log.push('message ' + (e instanceof MessageEvent) + ' ' + e.isTrusted + ' ' +"
             "  (e.origin === new URL(ws.url).origin) + ' ' + e.data); ws.close(); };"
             "ws.addEventListener('close', e => log.push('close ' + (e instanceof CloseEvent) + ' ' + e.isTrusted +"
             "  ' ' + ws.readyState + ' ' + (e.currentTarget === ws)));"
             "var failed = []; var bad = new WebSocket('ws://127.0.0.1:" + std::to_string(closed) + "/');"
             "bad.onerror = e => failed.push('error ' + e.isTrusted + ' ' + bad.readyState);"
             "bad.onclose = e => failed.push('close ' + e.wasClean + ' ' + bad.readyState);");
    const std::string want = "open true true 1,message true true true hi,close true true 3 true";
    EXPECT_EQ(page.until("log.join()", want), want);
    EXPECT_EQ(page.until("failed.join()", "error true 3,close false 3"), "error true 3,close false 3");
  });
  peer.join();
}

TEST(WebSocketObject, APageHoldsSixtyFourSocketsAndFailuresArriveAsErrorThenClose) {
  const uint16_t closed = loopback::free_port();
  on_engine_stack([&] {
    Page page;
    const std::string url = "ws://127.0.0.1:" + std::to_string(closed) + "/";
    EXPECT_EQ(page.run("var seen = []; var all = []; for (var i = 0; i < 64; i++) all.push(new WebSocket('" + url +
                       "'));"
                       "all[0].onerror = function (e) { seen.push(e.type); };"
                       "all[0].onclose = function (e) { seen.push(e.type + ' ' + e.code + ' ' + e.wasClean); };"
                       "try { new WebSocket('" + url + "'); 'made' } catch (e) { e.name }"),
              "RangeError");
    EXPECT_EQ(page.until("seen.join()", "error,close 1006 false"), "error,close 1006 false");
  });
}

std::atomic<int> g_fetches_sent{0};
js::ScriptFetchResult counting_fetch(const js::ScriptFetchRequest&) {
  ++g_fetches_sent;
  js::ScriptFetchResult out;
  out.status = 200;
  out.headers = {{"Access-Control-Allow-Origin", "*"}};
  out.body = "sent";
  return out;
}

// A bad port fails every kind of load as a network error before anything
// is sent; a port next to one, or a default port, loads.
TEST(PortBlocking, BadPortsFailFetchXhrImagesAndSockets) {
  struct Case {
    const char* url;
    bool blocked;
  };
  const Case table[] = {
      {"http://127.0.0.1:25/", true},    {"https://127.0.0.1:6667/", true}, {"ws://127.0.0.1:0/", true},
      {"wss://127.0.0.1:10080/", true},  {"http://127.0.0.1:26/", false},   {"http://127.0.0.1/", false},
      {"http://127.0.0.1:80/", false},   {"ftp://127.0.0.1:21/", false},    {"http://127.0.0.1:4190/", true},
  };
  for (const Case& c : table) {
    std::optional<url::Url> u = url::parse(c.url);
    ASSERT_TRUE(u) << c.url;
    EXPECT_EQ(js::request_port_blocked(*u), c.blocked) << c.url;
  }
  EXPECT_TRUE(js::is_bad_port(6000));
  EXPECT_FALSE(js::is_bad_port(8080));
  on_engine_stack([] {
    Page page;
    js::set_request_fetcher(counting_fetch);
    g_fetches_sent = 0;
    EXPECT_EQ(page.run("var seen = [];"
                       "fetch('http://127.0.0.1:25/').then(r => seen.push('fetch ok'), e => seen.push('fetch ' + e.message));"
                       "var x = new XMLHttpRequest(); x.open('GET', 'http://127.0.0.1:6666/');"
                       "x.onerror = () => seen.push('xhr error ' + x.status); x.send();"
                       "var s = new XMLHttpRequest(); s.open('GET', 'http://127.0.0.1:587/', false);"
                       "try { s.send(); } catch (e) { seen.push('sync ' + e.name); }"
                       "var ws = new WebSocket('ws://127.0.0.1:6000/');"
                       "ws.onerror = () => seen.push('ws error'); ws.onclose = e => seen.push('ws close ' + e.code);"
                       "fetch('http://127.0.0.1:26/').then(r => r.text()).then(t => seen.push('next port ' + t));"
                       // Refused sockets hold no thread: they do not count against the page's 64.
                       "for (var i = 0; i < 70; i++) new WebSocket('ws://127.0.0.1:25/'); 'ok'"),
              "ok");
    const std::string want =
        "fetch fetch failed: bad port,next port sent,sync NetworkError,ws close 1006,ws error,xhr error 0";
    EXPECT_EQ(page.until("seen.slice().sort().join()", want), want);
    EXPECT_EQ(g_fetches_sent.load(), 1);
    js::set_request_fetcher(nullptr);
  });
}

js::ScriptFetchResult header_rich_fetch(const js::ScriptFetchRequest&) {
  js::ScriptFetchResult out;
  out.status = 404;
  out.status_text = "Not Found";
  // Repeated names, an empty value, bytes no separator could stand for, a
  // Set-Cookie the response filter drops and a name that is no token, which
  // never reaches script.
  out.headers = {{"X-B", "2"},          {"x-a", "1"},   {"X-Empty", ""}, {"X-A", " 3 "},
                 {"X-Odd", std::string("a\0b;c", 5)}, {"Set-Cookie", "s=1"}, {"Bad Name", "x"}};
  out.body = "{\"n\": 7}";
  return out;
}

js::ScriptFetchResult plain_203_fetch(const js::ScriptFetchRequest&) {
  js::ScriptFetchResult out;
  out.status = 203;
  out.headers = {{"Content-Type", "text/plain"}};
  out.body = "x";
  return out;
}

// Runs `before`, then fetches /x and turns its Response into an outcome
// with `on_response` (the body of `r => { ... }`); the outcome, or
// "rejected " and the error's name, once it is `want` or the wait ends.
std::string fetch_outcome(Page& page, const std::string& before, const std::string& on_response,
                          std::string_view want) {
  EXPECT_EQ(page.run("var got = ''; " + before + " fetch('/x').then(r => { " + on_response +
                     " }).then(v => { got = v; }, e => { got = 'rejected ' + e.name; }); 'ok'"),
            "ok");
  return page.until("got", want);
}

// A fetched Response and its Headers: members on the shared prototypes the
// constructors show, the header list read as it came and through a copy
// that changes, and the body read once.
TEST(FetchedResponse, MembersComeFromThePrototypesAndTheHeaderListReadsAsSent) {
  on_engine_stack([] {
    Page page;
    js::set_request_fetcher(header_rich_fetch);
    EXPECT_EQ(page.run(R"JS(
      var seen = [];
      fetch('/x').then(r => {
        const h = r.headers;
        seen.push([Object.getPrototypeOf(r) === Response.prototype, Object.getPrototypeOf(h) === Headers.prototype,
                   r instanceof Response, h instanceof Headers, Object.keys(r).includes('text'), 'text' in r,
                   Object.keys(h).length].join());
        seen.push([r.status, r.ok, r.statusText, h.get('x-a'), h.get('X-EMPTY') === '', h.get('x-none'),
                   h.has('x-b'), h.has('set-cookie'), h.get('x-odd').length].join());
        seen.push([...h].map(p => p[0]).join());
        // A fetched response's list is immutable; a copy of it is not.
        const copy = r.clone();
        let refused = 'no';
        try { h.append('x-c', '4'); } catch (e) { refused = e.name; }
        const own = new Headers(h);
        own.append('x-c', '4');
        own.delete('x-b');
        seen.push([refused, own.get('x-c'), own.has('x-b'), copy.headers.get('x-a'), [...own.keys()].join(' '),
                   [...h.keys()].length].join());
        return r.json().then(j => seen.push('json ' + j.n + ' ' + r.bodyUsed), e => seen.push('json ' + e));
      }, e => seen.push('rejected ' + e.message));
      'ok'
    )JS"),
              "ok");
    const std::string want =
        "true,true,true,true,false,true,0|404,false,Not Found,1, 3,true,,true,false,5|x-a,x-b,x-empty,x-odd|"
        "TypeError,4,false,1, 3,x-a x-c x-empty x-odd,4|json 7 true";
    EXPECT_EQ(page.until("seen.join('|')", want), want);
    js::set_request_fetcher(nullptr);
  });
}

// Bytes no UTF-8 decoder accepts, a redirect the transport followed to
// another path, and an answer naming the URL it was asked for.
js::ScriptFetchResult bytes_and_redirects_fetch(const js::ScriptFetchRequest& request) {
  js::ScriptFetchResult out;
  out.status = 200;
  if (request.url.ends_with("/bytes")) out.body = std::string("\xFF\xFE" "a\xC3", 4);
  else if (request.url.ends_with("/moved")) out.url = "http://127.0.0.1/elsewhere";
  else if (request.url.ends_with("/same")) out.url = request.url;
  return out;
}

// A response's body reaches arrayBuffer() byte for byte and text() decoded
// with U+FFFD; a clone holds its own copy; the URL and `redirected` say
// where the answer came from, and the redirect modes act on it.
TEST(FetchedResponse, BodiesReadAsSentAndRedirectsShowInTheUrl) {
  on_engine_stack([] {
    Page page;
    js::set_request_fetcher(bytes_and_redirects_fetch);
    EXPECT_EQ(page.run(R"JS(
      var seen = {};
      fetch('/bytes').then(r => {
        const copy = r.clone();
        seen.used = [r.bodyUsed, copy.bodyUsed].join();
        return r.arrayBuffer().then(b => {
          seen.bytes = [...new Uint8Array(b)].join(' ') + ' ' + r.bodyUsed + ' ' + copy.bodyUsed;
          seen.again = r.text().then(() => 'read', e => e.name);
          let refused = 'no';
          try { r.clone(); } catch (e) { refused = e.name; }
          seen.clone = refused;
          return copy.text();
        }).then(t => { seen.text = [...t].map(c => c.charCodeAt(0).toString(16)).join(' '); return seen.again; })
          .then(a => { seen.again = a; });
      });
      const where = r => [r.url, r.redirected, r.type].join(' ');
      fetch('/moved').then(r => { seen.moved = where(r); });
      fetch('/same').then(r => { seen.same = where(r); });
      fetch('/bytes').then(r => { seen.plain = where(r); });
      fetch('/moved', {redirect: 'error'}).then(r => { seen.refused = 'ok'; }, e => { seen.refused = e.message; });
      fetch('/moved', {redirect: 'manual'}).then(r => { seen.manual = [r.type, r.status, r.url === ''].join(); });
      fetch('/same', {redirect: 'error'}).then(r => { seen.unmoved = r.status; });
      'ok'
    )JS"),
              "ok");
    const std::string want =
        "used false,false|bytes 255 254 97 195 true false|again TypeError|clone TypeError|text fffd fffd 61 fffd|"
        "moved http://127.0.0.1/elsewhere true basic|same http://127.0.0.1/same false basic|"
        "plain http://127.0.0.1/bytes false basic|refused fetch failed: redirect|manual opaqueredirect,0,true|"
        "unmoved 200";
    const std::string probe =
        "['used', 'bytes', 'again', 'clone', 'text', 'moved', 'same', 'plain', 'refused', 'manual', 'unmoved']"
        ".map(k => k + ' ' + seen[k]).join('|')";
    EXPECT_EQ(page.until(probe, want), want);
    js::set_request_fetcher(nullptr);
  });
}

// ECMA-262 §27.2.1.3.2: fetch() resolves its promise with the Response, so
// a "then" a page put on the Response's chain (its prototype, a prototype
// set for that, or Object.prototype; a data property or a getter) is read
// and the Response adopted through it; without one the Response itself
// arrives.
TEST(FetchedResponse, AThenOnTheResponsesChainIsHonouredWhenTheFetchResolves) {
  struct Case {
    const char* setup;
    const char* want;
  };
  const Case cases[] = {
      {"", "response 203"},
      {"Response.prototype.then = function (ok) { ok('own then ' + this.status); };", "own then 203"},
      {"Object.defineProperty(Response.prototype, 'then', {configurable: true,"
       " get() { return ok => ok('getter then ' + this.status); }});",
       "getter then 203"},
      {"Object.setPrototypeOf(Response.prototype, {then(ok) { ok('set prototype ' + this.status); }});",
       "set prototype 203"},
      {"Object.prototype.then = function (ok) { delete Object.prototype.then; ok('object then ' + this.status); };",
       "object then 203"},
      {"Response.prototype.then = function () { throw new TypeError('no'); };", "rejected TypeError"},
  };
  on_engine_stack([&] {
    js::set_request_fetcher(plain_203_fetch);
    for (const Case& c : cases) {
      Page page;
      EXPECT_EQ(fetch_outcome(page, c.setup, "return r instanceof Response ? 'response ' + r.status : r;", c.want),
                c.want)
          << c.setup;
    }
    js::set_request_fetcher(nullptr);
  });
}

// A page whose script never names Object has no Object.prototype made yet,
// and its fetches resolve with the Response without making one; once the
// page reaches Object.prototype (through a literal here, not by name), the
// next fetch sees the "then" put there.
TEST(FetchedResponse, APageThatNeverNamesObjectGetsItsResponseWithoutMakingObject) {
  on_engine_stack([] {
    js::set_request_fetcher(plain_203_fetch);
    Page page;
    EXPECT_EQ(fetch_outcome(page, "", "return 'response ' + r.status;", "response 203"), "response 203");
    EXPECT_TRUE(page.vm->globals.holds_pending("Object"));
    EXPECT_EQ(fetch_outcome(page,
                            "({}).__proto__.then = function (ok) { delete ({}).__proto__.then;"
                            " ok('literal then ' + this.status); };",
                            "return r;", "literal then 203"),
              "literal then 203");
    js::set_request_fetcher(nullptr);
  });
}

// A fetched response's header pairs are mended when first reached, by
// whichever way comes first: a clone's list, a body reader looking for the
// type, or the response's own list.
TEST(FetchedResponse, TheFirstReachForTheHeadersFindsThemMended) {
  struct Case {
    js::RequestFetcher fetcher;
    const char* read;
    const char* want;
  };
  const Case cases[] = {
      {header_rich_fetch, "const c = r.clone(); return [c.headers.get('x-a'), [...c.headers.keys()].join(' '),"
                          " r.headers.get('X-A')].join('|');",
       "1, 3|x-a x-b x-empty x-odd|1, 3"},
      {plain_203_fetch, "return r.blob().then(b => b.type + '|' + r.headers.get('content-type'));",
       "text/plain|text/plain"},
  };
  on_engine_stack([&] {
    for (const Case& c : cases) {
      js::set_request_fetcher(c.fetcher);
      Page page;
      EXPECT_EQ(fetch_outcome(page, "", c.read, c.want), c.want) << c.read;
    }
    js::set_request_fetcher(nullptr);
  });
}

// One page's fetches in turn, each after a change to what a Response's
// chain holds: what the page changed since the last fetch decides how the
// next one resolves, and a change taken back is seen as well.
TEST(FetchedResponse, EachFetchSeesTheChainAsThePageLeftItLast) {
  struct Step {
    const char* change;
    const char* want;
  };
  const Step steps[] = {
      {"", "response 203 true"},
      {"Response.prototype.then = function (ok) { ok('own then ' + this.status); };", "own then 203"},
      {"delete Response.prototype.then;", "response 203 true"},
      {"Object.prototype.then = function (ok) { ok('object then ' + this.status); };", "object then 203"},
      {"delete Object.prototype.then; var first = Response.prototype;"
       " Response.prototype = {__proto__: first, then(ok) { ok('new prototype ' + this.status); }};",
       "new prototype 203"},
      {"Response.prototype = first;", "response 203 true"},
      {"Object.setPrototypeOf(Response.prototype, {then(ok) { ok('set prototype ' + this.status); }});",
       "set prototype 203"},
  };
  on_engine_stack([&] {
    js::set_request_fetcher(plain_203_fetch);
    Page page;
    for (const Step& step : steps)
      EXPECT_EQ(fetch_outcome(page, step.change,
                              "return r instanceof Response ? 'response ' + r.status + ' ' +"
                              " (Object.getPrototypeOf(r) === Response.prototype) : r;",
                              step.want),
                step.want)
          << step.change;
    js::set_request_fetcher(nullptr);
  });
}

// The plain answer, or a network error for a path ending in /fail.
std::optional<js::ScriptFetchResult> plain_203_at_hand(const js::ScriptFetchRequest& request) {
  js::ScriptFetchResult out;
  if (request.url.ends_with("/fail")) out.error = "refused";
  else out = plain_203_fetch(request);
  return out;
}

// HTML §8.1.7.3: each finished load is a task of its own, and the
// microtask checkpoint after it drains every microtask before the next one
// runs. All the page's loads are answered at hand, so one pass of the event
// loop finds them ready at once, in start order; the reactions log `a`,
// `b`, `c` for the loads of those paths.
TEST(FetchedResponse, CompletionsAreTasksInStartOrderEachAfterTheMicrotasksBefore) {
  struct Case {
    const char* name;
    const char* script;
    const char* want;
  };
  const Case cases[] = {
      {"each reaction's microtasks come before the next load",
       "for (const p of ['a', 'b', 'c']) fetch('/' + p).then(r => {"
       " log(p); Promise.resolve().then(() => log(p + '+')); });",
       "a a+ b b+ c c+"},
      {"one handler shared by every load",
       "function arrived(r) { const p = r.url.slice(-1); log(p); queueMicrotask(() => log(p + '+')); }"
       " for (const p of ['a', 'b', 'c']) fetch('/' + p).then(arrived);",
       "a a+ b b+ c c+"},
      {"a chain of reactions runs out before the next load",
       "for (const p of ['a', 'b']) fetch('/' + p).then(r => { log(p); return p; })"
       ".then(v => log(v + '2')).then(() => log(p + '3'));",
       "a a2 a3 b b2 b3"},
      {"a microtask queued by a microtask still comes first",
       "for (const p of ['a', 'b']) fetch('/' + p).then(r => { log(p);"
       " queueMicrotask(() => { log(p + '+'); queueMicrotask(() => log(p + '++')); }); });",
       "a a+ a++ b b+ b++"},
      {"a reaction that throws rejects its promise before the next load",
       "for (const p of ['a', 'b']) fetch('/' + p).then(r => { log(p); throw new Error(p); })"
       ".catch(e => log('caught ' + e.message));",
       "a caught a b caught b"},
      {"a load started by a reaction comes after those already answered",
       "fetch('/a').then(r => { log('a'); fetch('/c').then(() => log('c')); });"
       " fetch('/b').then(r => log('b'));",
       "a b c"},
      {"a load that waits with no reaction is still a task",
       "fetch('/a'); fetch('/b').then(r => log('b')); fetch('/c').then(r => log('c'));",
       "b c"},
      {"an awaited load resumes in its turn",
       "fetch('/a').then(r => log('a'));"
       " (async () => { await fetch('/b'); log('b'); queueMicrotask(() => log('b+')); })();"
       " fetch('/c').then(r => log('c'));",
       "a b b+ c"},
      {"a rejection handler is a reaction as any other",
       "fetch('/a').then(r => log('a'));"
       " fetch('/fail').then(r => log('b ok'), e => { log('b ' + e.name);"
       " queueMicrotask(() => log('b+')); });"
       " fetch('/c').then(r => log('c'));",
       "a b TypeError b+ c"},
      {"a then put on Response.prototype by a reaction is read for the next load",
       "fetch('/a').then(r => { log('a'); Response.prototype.then = function (ok) {"
       " delete Response.prototype.then; log('then'); ok('adopted'); }; });"
       " fetch('/b').then(v => log('b ' + (v instanceof Response ? 'response' : v)));",
       "a then b adopted"},
      {"an XMLHttpRequest load between fetches runs its handler in its turn",
       "fetch('/a').then(r => log('a'));"
       " const x = new XMLHttpRequest(); x.open('GET', '/x');"
       " x.onload = () => { log('x'); queueMicrotask(() => log('x+')); }; x.send();"
       " fetch('/b').then(r => log('b'));",
       "a x x+ b"},
  };
  on_engine_stack([&] {
    js::set_request_fetcher(plain_203_fetch);
    js::set_request_answer_at_hand(plain_203_at_hand);
    for (const Case& c : cases) {
      Page page;
      EXPECT_EQ(page.run(std::string("var seen = []; function log(s) { seen.push(s); } ") + c.script + " 'ok'"), "ok")
          << c.name;
      js::run_host_events_and_jobs(*page.vm);
      EXPECT_EQ(page.run("seen.join(' ')"), c.want) << c.name;
    }
    js::set_request_answer_at_hand(nullptr);
    js::set_request_fetcher(nullptr);
  });
}

// One pass of the event loop delivers at most its budget of host events,
// however many loads are ready and whichever way they are taken; the rest
// wait for the next pass.
TEST(FetchedResponse, OnePassDeliversAtMostItsBudgetOfLoads) {
  on_engine_stack([] {
    js::set_request_fetcher(plain_203_fetch);
    js::set_request_answer_at_hand(plain_203_at_hand);
    Page page;
    const size_t loads = js::kHostEventsPerDrain + 2;
    EXPECT_EQ(page.run("var n = 0; for (let i = 0; i < " + std::to_string(loads) +
                       "; i++) fetch('/x').then(function (r) { n++; }); 'ok'"),
              "ok");
    js::run_host_events_and_jobs(*page.vm);
    EXPECT_EQ(page.run("n"), std::to_string(js::kHostEventsPerDrain));
    EXPECT_EQ(js::fetch_host_outstanding(), 2u);
    js::run_host_events_and_jobs(*page.vm);
    EXPECT_EQ(page.run("n"), std::to_string(loads));
    js::set_request_answer_at_hand(nullptr);
    js::set_request_fetcher(nullptr);
  });
}

// XHR §3.6.7: a body with upload listeners gets the upload object's
// loadstart, then progress, load and loadend before the response's events;
// none without a body; error (or abort) and loadend when the request ends
// early, an abort from the loadstart handler included.
TEST(XhrUpload, EventsComeBeforeTheResponseAndOnFailure) {
  on_engine_stack([] {
    Page page;
    js::set_request_fetcher(counting_fetch);
    EXPECT_EQ(page.run(R"JS(
      var seen = [];
      function watch(x, tag) {
        for (const t of ['loadstart', 'progress', 'load', 'error', 'abort', 'loadend'])
          x.upload.addEventListener(t, e => seen.push(tag + ' ' + t + ' ' + e.loaded + '/' + e.total));
        x.onreadystatechange = () => seen.push(tag + ' rs' + x.readyState);
        x.addEventListener('loadend', () => seen.push(tag + ' done'));
      }
      function post(tag, url, body, method) {
        var x = new XMLHttpRequest(); x.open(method || 'POST', url); watch(x, tag); return x;
      }
      post('up', 'http://127.0.0.1:26/').send('four');
      post('bad', 'http://127.0.0.1:25/').send('xy');
      post('get', 'http://127.0.0.1:26/', null, 'GET').send();
      var a = post('ab', 'http://127.0.0.1:26/'); a.onloadstart = () => a.abort(); a.send('z');
      function of(tag) { return seen.filter(s => s.startsWith(tag + ' ')).join(); }
      'ok')JS"),
              "ok");
    const std::string want =
        "up loadstart 0/4,up progress 4/4,up load 4/4,up loadend 4/4,up rs2,up rs3,up rs4,up done|"
        "bad loadstart 0/2,bad rs4,bad error 0/0,bad loadend 0/0,bad done|"
        "get rs2,get rs3,get rs4,get done|"
        "ab rs4,ab abort 0/0,ab loadend 0/0,ab done";
    EXPECT_EQ(page.until("[of('up'), of('bad'), of('get'), of('ab')].join('|')", want), want);
    js::set_request_fetcher(nullptr);
  });
}

std::string be(uint32_t v, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}
std::string le(uint32_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

TEST(ImageSniff, ReadsEachFormatsHeaderAndRefusesTruncatedOnes) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + be(13, 4) + "IHDR" + be(640, 4) + be(480, 4);
  const std::string gif = std::string("GIF89a") + std::string("\x40\x01\x20\x00", 4);
  const std::string bmp = "BM" + std::string(16, '\0') + le(100, 4) + le(uint32_t(-50), 4);
  const std::string app0 = std::string("\xFF\xD8\xFF\xE0", 4) + be(16, 2) + std::string(14, 'j');
  const std::string app1 = std::string("\xFF\xE1", 2) + be(6, 2) + "Exif";
  auto sof = [](uint8_t marker) {
    return std::string("\xFF", 1) + static_cast<char>(marker) + be(17, 2) + "\x08" + be(240, 2) + be(320, 2) +
           std::string(10, '\0');
  };
  auto webp = [](std::string_view chunk, std::string payload) {
    payload.resize(18, '\0');
    return "RIFF" + le(30, 4) + "WEBP" + std::string(chunk) + payload;
  };
  const std::string vp8 = webp("VP8 ", le(0, 4) + le(0, 3) + "\x9d\x01\x2a" + le(800, 2) + le(600, 2));
  // VP8L: signature 0x2F, then 14 bits of width - 1 and 14 of height - 1.
  const std::string vp8l = webp("VP8L", le(0, 4) + "\x2f" + le((399u) | (299u << 14), 4));
  const std::string vp8x = webp("VP8X", le(10, 4) + le(0, 4) + le(1023, 3) + le(767, 3));
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::pair<uint32_t, uint32_t>> size;
  };
  using P = std::pair<uint32_t, uint32_t>;
  const Case cases[] = {
      {"png", png, P{640, 480}},
      {"png cut in the height", png.substr(0, 23), std::nullopt},
      {"gif", gif, P{320, 32}},
      {"bmp top-down", bmp, P{100, 50}},
      {"jpeg sof0 after app0", app0 + sof(0xC0), P{320, 240}},
      {"jpeg sof2 after app0 and app1 and fill", app0 + app1 + "\xFF" + sof(0xC2), P{320, 240}},
      {"jpeg without a frame", app0 + std::string(40, '\0'), std::nullopt},
      {"jpeg whose segment length runs past the end", std::string("\xFF\xD8\xFF\xE1\xFF\xFF", 6) + std::string(20, 'x'),
       std::nullopt},
      {"jpeg frame header cut short", app0 + sof(0xC0).substr(0, 8), std::nullopt},
      {"webp vp8", vp8, P{800, 600}},
      {"webp vp8l", vp8l, P{400, 300}},
      {"webp vp8x", vp8x, P{1024, 768}},
      {"webp cut", vp8x.substr(0, 29), std::nullopt},
      {"svg sized", "<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg' width=\"64px\" height='32'/>", P{64, 32}},
      {"svg relative sizes", "<svg width='50%' height='10em'></svg>", P{300, 150}},
      {"svg past 512 bytes", std::string(600, ' ') + "<svg>", std::nullopt},
      {"svg tag cut inside a value", "<svg width='12", P{300, 150}},
      {"text", "hello", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(js::sniff_image_size(c.bytes), c.size) << c.name;
  // Only the first 64 KiB are read: a frame marker beyond them is not found.
  std::string far = app0 + std::string(js::kImageSniffBytes, '\0') + sof(0xC0);
  EXPECT_EQ(js::sniff_image_size(far), std::nullopt);
}

}  // namespace
