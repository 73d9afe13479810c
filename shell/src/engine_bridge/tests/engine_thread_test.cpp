/*
 * Drives a live engine thread with the same JSON command lines the batch tool reads, and checks
 * the replies. A line is decoded, sent over the bridge and waited for, so requests within a test
 * run strictly one after another and later ones see the page, band and console log that earlier
 * ones left. Requests without a command line go through call_engine with a promise. The last two
 * tests leave the fixture: one applies debugger requests directly, the other owns the channel to
 * watch the thread end.
 */
#include "engine_bridge/engine_thread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>

#include "base/json.h"
#include "base/thread.h"
#include "engine_bridge/call_engine.h"
#include "engine_bridge/session_commands.h"
#include "js/debugger_engine.h"
#include "joined_engine.h"
#include "layout/driver.h"

namespace {

using engine_bridge::EngineBridge;

// A page tall enough for bands, with a link near its top and one far below.
constexpr std::string_view kTallPage =
    "<body style='margin:0'><a href='https://top.test/' style='display:block;height:40px'>top</a>"
    "<div style='height:2000px'></div>"
    "<a href='https://bottom.test/' style='display:block;height:40px'>bottom</a></body>";

// GoogleTest builds a new fixture object for each test, so each starts with its own engine and no
// page. The engine member has to stay above bridge, whose initialiser reads from it.
struct EngineThreadTest : ::testing::Test {
  engine_bridge_test::JoinedEngine engine;
  EngineBridge* bridge = engine.bridge();
  std::filesystem::path dir;

  void SetUp() override {
    setenv("OMBRIX_NO_GPU", "1", 1);
    // The process id and test name keep test processes that run at the same time out of each
    // other's files.
    dir = std::filesystem::temp_directory_path() /
          ("engine-thread-test-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string page_url(std::string_view name, std::string_view html) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anyone gets the URL.
    std::ofstream(dir / name) << html;
    return "file://" + (dir / name).string();
  }

  // One batch line through the command table, as the tool runs it.
  base::Result<std::string> run(std::string_view line) {
    auto command = engine_bridge::decode_batch_line(line);
    // The prefix tells a badly written test line apart from an error the engine gave.
    if (!command) return base::fail("decode: " + command.error());
    return engine_bridge::run_engine_command(*bridge, *command);
  }
  // A failed command is recorded without ending the test: an empty object is parsed in its place,
  // and num then gives -1 for its keys.
  base::JsonValue frame(std::string_view line) {
    auto r = run(line);
    EXPECT_TRUE(r.has_value()) << line << ": " << (r ? "" : r.error());
    auto v = base::parse_json(r.value_or("{}"));
    EXPECT_TRUE(v.has_value());
    return v.value_or(base::JsonValue{});
  }
  // A request the session commands do not send, waited for here.
  template <class T, class Build>
  base::Result<T> ask(Build build) {
    // The callback refers to this local promise, so the function must not return before the answer
    // has arrived; get blocks until then.
    std::promise<base::Result<T>> answer;
    auto got = answer.get_future();
    engine_bridge::call_engine<T>(*bridge, build, [&](base::Result<T> r) { answer.set_value(std::move(r)); });
    return got.get();
  }
  // The answer text, or "error: " and the error.
  std::string cdp(std::string method, std::string params) {
    // The builder moves the method and params into the request, so it can run only once per call.
    auto r = ask<std::string>([&](engine_bridge::ReplyTo<std::string> reply) {
      return engine_bridge::CdpCallRequest{std::move(method), std::move(params), std::move(reply)};
    });
    return r ? *r : "error: " + r.error();
  }
  std::string load_html(std::string_view html) {
    // json_string supplies the quotes around the HTML as well as the escapes. No viewportH is
    // sent, so these pages are painted whole.
    return R"({"cmd":"engine_session_load","args":{"html":)" + base::json_string(html) + R"(,"css":"","width":300}})";
  }
};

double num(const base::JsonValue& v, std::string_view key) {
  // A missing key gives -1, which cannot pass for a real zero such as a bandY of 0.
  const base::JsonValue* m = v.find(key);
  return m ? m->number : -1;
}

// The distinct link targets, in order (a link has a rectangle per box it makes).
std::vector<std::string> hrefs(const base::JsonValue& frame) {
  std::vector<std::string> out;
  if (const base::JsonValue* links = frame.find("links"))
    for (const auto& l : links->array)
      if (std::find(out.begin(), out.end(), l.find("href")->string) == out.end()) out.push_back(l.find("href")->string);
  return out;
}

// Two texts are in use and callers can see the difference: requests that act on the page say "no
// interactive page loaded", while inspect, devtools and console eval say "no page loaded".
TEST_F(EngineThreadTest, EveryKindNeedingAPageGivesItsNoPageText) {
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {R"({"cmd":"engine_session_click","args":{"x":1,"y":1}})", "no interactive page loaded"},
      {R"({"cmd":"engine_session_hover","args":{"x":1,"y":1}})", "no interactive page loaded"},
      {R"({"cmd":"engine_session_select","args":{"x0":0,"y0":0,"x1":1,"y1":1}})", "no interactive page loaded"},
      {R"({"cmd":"engine_session_input","args":{"x":1,"y":1,"value":"v"}})", "no interactive page loaded"},
      {R"({"cmd":"engine_session_key","args":{"key":"a"}})", "no interactive page loaded"},
      {R"({"cmd":"engine_session_scroll","args":{"y":1}})", "no interactive page loaded"},
      {R"({"cmd":"engine_session_resize","args":{"width":1,"height":1}})", "no interactive page loaded"},
      {R"({"cmd":"engine_session_tick","args":{"playheadMs":1}})", "no interactive page loaded"},
      {R"({"cmd":"engine_session_pump"})", "no interactive page loaded"},
      {R"({"cmd":"engine_session_inspect"})", "no page loaded"},
      {R"({"cmd":"engine_session_devtools"})", "no page loaded"},
      {R"({"cmd":"engine_session_console_eval","args":{"source":"1"}})", "no page loaded"},
  };
  for (const Case& c : cases) {
    auto r = run(c.line);
    ASSERT_FALSE(r.has_value()) << c.line;
    EXPECT_EQ(r.error(), c.error) << c.line;
  }
  // The kinds that need no page answer.
  EXPECT_EQ(run(R"({"cmd":"engine_session_devtools_record","args":{"on":false,"clear":true}})"), "null");
  // With no page the debugger still answers with its idle state, not an error.
  auto state = ask<std::string>([](auto reply) { return engine_bridge::DebuggerStateRequest{std::move(reply)}; });
  EXPECT_EQ(state, R"({"hits":0,"paused":null})");
  auto sources = ask<std::string>([](auto reply) { return engine_bridge::DebuggerSourcesRequest{std::move(reply)}; });
  EXPECT_EQ(sources, R"({"source":"","lines":[]})");
  // Here the missing page is reported inside a successful answer, as a protocol error object; a
  // failed result would carry the "error: " prefix from the helper.
  EXPECT_EQ(cdp("Runtime.evaluate", "{}"), R"({"error":{"code":-32000,"message":"no page loaded"}})");
}

TEST_F(EngineThreadTest, WidthZeroOpensAndResizesAtOnePixel) {
  base::JsonValue f = frame(R"({"cmd":"engine_session_load","args":{"html":"<p>x</p>","css":"","width":0}})");
  EXPECT_EQ(num(f, "width"), 1);
  // No band is set, so the image covers the page from its top.
  EXPECT_EQ(num(f, "pageHeight"), num(f, "height"));
  EXPECT_EQ(num(f, "bandY"), 0);
  EXPECT_EQ(f.find("navHref"), nullptr);
  EXPECT_EQ(f.find("engine")->string, "Ombrix");
  f = frame(load_html("<p>x</p>"));
  EXPECT_EQ(num(f, "width"), 300);
  f = frame(R"({"cmd":"engine_session_resize","args":{"width":0,"height":50}})");
  EXPECT_EQ(num(f, "width"), 1);
}

TEST_F(EngineThreadTest, BandModeClampsTheTopAndFiltersLinks) {
  const std::string url = page_url("tall.html", kTallPage);
  base::JsonValue f =
      frame(R"({"cmd":"engine_session_load_url","args":{"url":")" + url + R"(","width":300,"viewportH":100}})");
  EXPECT_EQ(num(f, "height"), 100);
  const double page_height = num(f, "pageHeight");
  // Two links of 40 pixels and the 2000 pixel spacer make 2080.
  EXPECT_GE(page_height, 2080);
  EXPECT_EQ(hrefs(f), std::vector<std::string>{"https://top.test/"});

  // A top past the end comes back clamped, and the next paint starts there.
  f = frame(R"({"cmd":"engine_session_scroll","args":{"y":0,"bandY":100000}})");
  // On a page of 2080 pixels the last full band starts at 1980, which takes in the bottom link at
  // 2040 and leaves out the top one.
  EXPECT_EQ(num(f, "bandY"), page_height - 100);
  EXPECT_EQ(hrefs(f), std::vector<std::string>{"https://bottom.test/"});
  // No bandY is sent, so the band stays where it was. This shows that the clamped top was stored,
  // not the 100000 asked for.
  f = frame(R"({"cmd":"engine_session_scroll","args":{"y":0}})");
  EXPECT_EQ(num(f, "bandY"), page_height - 100);

  // bandH 0 is a band one pixel high.
  f = frame(R"({"cmd":"engine_session_resize","args":{"width":300,"height":100,"bandH":0}})");
  EXPECT_EQ(num(f, "height"), 1);
}

// In band mode a request that changes nothing visible is answered with the fixed bare frame, which
// spares a paint. Comparing whole strings also catches a failed result, since that never equals
// the text.
TEST_F(EngineThreadTest, UnchangedInputInBandModeAnswersABareFrame) {
  const std::string url = page_url("tall.html", kTallPage);
  const std::string bare = engine_bridge::EngineFrame::bare().serialize();
  ASSERT_TRUE(run(R"({"cmd":"engine_session_load_url","args":{"url":")" + url + R"(","width":300,"viewportH":100}})"));
  EXPECT_EQ(run(R"({"cmd":"engine_session_key","args":{"key":"Shift"}})"), bare);
  EXPECT_EQ(run(R"({"cmd":"engine_session_pump"})"), bare);
  // The point lies in the spacer, which runs from 40 to 2040, so neither the click nor the hover
  // meets a link.
  EXPECT_EQ(run(R"({"cmd":"engine_session_click","args":{"x":150,"y":1000}})"), bare);
  EXPECT_EQ(run(R"({"cmd":"engine_session_hover","args":{"x":150,"y":1000}})"), bare);
  // A click on a link always paints, with its target.
  base::JsonValue f = frame(R"({"cmd":"engine_session_click","args":{"x":10,"y":10}})");
  // The top link covers the first 40 pixels, so (10, 10) hits it.
  EXPECT_FALSE(f.find("unchanged")->boolean);
  EXPECT_EQ(f.find("navHref")->string, "https://top.test/");
  EXPECT_EQ(num(f, "height"), 100);

  // Without a band the same requests paint (a hover without a change still does not).
  ASSERT_TRUE(run(R"({"cmd":"engine_session_load_url","args":{"url":")" + url + R"(","width":300,"viewportH":null}})"));
  // The null viewportH in the load above turned the band off, so these requests now paint the
  // whole page, though the page itself is the same.
  for (const char* line : {R"({"cmd":"engine_session_key","args":{"key":"Shift"}})", R"({"cmd":"engine_session_pump"})",
                           R"({"cmd":"engine_session_click","args":{"x":150,"y":1000}})"}) {
    f = frame(line);
    EXPECT_FALSE(f.find("unchanged")->boolean) << line;
    EXPECT_EQ(num(f, "pageHeight"), num(f, "height")) << line;
    EXPECT_EQ(f.find("navHref"), nullptr) << line;
  }
  EXPECT_EQ(run(R"({"cmd":"engine_session_hover","args":{"x":150,"y":1000}})"), bare);
}

// A failed load touches two pieces of state differently: the page survives, but the band of the
// earlier load is gone. A caller that still shows a band must therefore expect a full-height frame
// next.
TEST_F(EngineThreadTest, FailedLoadKeepsThePreviousPageAndClearsTheBand) {
  const std::string url = page_url("tall.html", kTallPage);
  ASSERT_TRUE(run(R"({"cmd":"engine_session_load_url","args":{"url":")" + url + R"(","width":300,"viewportH":100}})"));
  auto failed = run(R"({"cmd":"engine_session_load_url","args":{"url":"file://)" + (dir / "missing.html").string() +
                    R"(","width":300}})");
  ASSERT_FALSE(failed.has_value());
  EXPECT_FALSE(failed.error().empty());
  // The earlier page answers the click, painted whole now.
  base::JsonValue f = frame(R"({"cmd":"engine_session_click","args":{"x":10,"y":10}})");
  EXPECT_EQ(f.find("navHref")->string, "https://top.test/");
  EXPECT_EQ(num(f, "bandY"), 0);
  EXPECT_EQ(num(f, "height"), num(f, "pageHeight"));
  EXPECT_GE(num(f, "height"), 2080);
  // Both links are listed because no band filters them.
  EXPECT_EQ(hrefs(f), (std::vector<std::string>{"https://top.test/", "https://bottom.test/"}));
}

TEST_F(EngineThreadTest, TextRepliesAreJsonStrings) {
  ASSERT_TRUE(run(load_html("<p id=p>hi</p><script>console.log('logged')</script>")));
  auto eval = run(R"({"cmd":"engine_session_console_eval","args":{"source":"document.getElementById('p').textContent"}})");
  // The quotes belong to the answer: the page's text is sent as a JSON string.
  EXPECT_EQ(eval, R"("hi")");
  // An exception is an ordinary answer.
  eval = run(R"({"cmd":"engine_session_console_eval","args":{"source":"null.x"}})");
  ASSERT_TRUE(eval.has_value());
  // The first character is the opening quote of that JSON string.
  EXPECT_TRUE(eval->starts_with("\"Uncaught")) << *eval;
  auto devtools = run(R"({"cmd":"engine_session_devtools"})");
  ASSERT_TRUE(devtools.has_value());
  ASSERT_EQ(devtools->front(), '"');
  // The report is text inside a JSON string, so one parse gives back the report and undoes its
  // escapes before the search.
  auto inner = base::parse_json(*devtools);
  ASSERT_TRUE(inner && inner->is_string());
  EXPECT_NE(inner->string.find("logged"), std::string::npos);
  // Recording cleared empties the console log.
  EXPECT_EQ(run(R"({"cmd":"engine_session_devtools_record","args":{"on":false,"clear":true}})"), "null");
  devtools = run(R"({"cmd":"engine_session_devtools"})");
  EXPECT_EQ(base::parse_json(*devtools)->string.find("logged"), std::string::npos);
  auto inspect = run(R"({"cmd":"engine_session_inspect"})");
  ASSERT_TRUE(inspect.has_value());
  // Parsed twice: the outer parse yields the string, the inner one checks that its content is JSON
  // as well.
  EXPECT_TRUE(base::parse_json(base::parse_json(*inspect)->string).has_value());
}

// JSON.stringify and JSON.parse for pages while the script engine lacks them
// (plain values only; parse reads the text as a script expression, so text
// that is not JSON throws).
constexpr std::string_view kJsonShim =
    "<script>try { JSON.stringify(1); } catch (e) {\n"
    "  JSON.stringify = function enc(v) {\n"
    "    if (v === null) return 'null';\n"
    "    if (typeof v === 'string') return '\"' + v + '\"';\n"
    "    if (typeof v !== 'object') return String(v);\n"
    "    if (Array.isArray(v)) return '[' + v.map(enc).join(',') + ']';\n"
    "    return '{' + Object.keys(v).map(function (k) { return '\"' + k + '\":' + enc(v[k]); }).join(',') + '}';\n"
    "  };\n"
    "  JSON.parse = function (t) { return eval('(' + t + ')'); };\n"
    "}</script>";

// A page's own protocol object (declared with var: a property set on
// globalThis is not yet seen as a global name): a pending promise answers the marker until
// `settleAfter` takeAwait queries (never when it is negative).
std::string cdp_page(int settle_after) {
  // The shim goes first so that JSON exists before the first protocol call. Only Ombrix.takeAwait
  // counts in takes; Echo returns its params, and any other method answers with the pending marker
  // and id 7.
  return std::string(kJsonShim) + "<script>var takes = 0; var settleAfter = " + std::to_string(settle_after) +
         ";\n"
         "var __cdp = {send: function (m, p) {\n"
         "  if (m === 'Ombrix.takeAwait') { takes++;\n"
         "    if (settleAfter >= 0 && takes >= settleAfter) return {result: {value: 'settled', id: p.id}};\n"
         "    return {cdpAwaitId: p.id}; }\n"
         "  if (m === 'Echo') return {echo: p};\n"
         "  return {cdpAwaitId: 7}; }};</script>";
}

TEST_F(EngineThreadTest, CdpCallWaitsForAPendingPromiseAtMostFiftyRounds) {
  ASSERT_TRUE(run(load_html(cdp_page(1))));
  // The evaluate call gets the marker with id 7, then one takeAwait query raises takes to 1 and
  // settles it. The 7 in the answer shows that the id was handed back to the page.
  EXPECT_EQ(cdp("Runtime.evaluate", R"({"awaitPromise":true})"), R"({"result":{"value":"settled","id":7}})");
  EXPECT_EQ(cdp("Echo", R"({"a":[1,"x"]})"), R"({"echo":{"a":[1,"x"]}})");

  ASSERT_TRUE(run(load_html(cdp_page(-1))));
  // A promise that never settles ends in an ordinary answer with exceptionDetails, so the caller
  // is not left waiting.
  EXPECT_EQ(cdp("Runtime.evaluate", "{}"),
            R"j({"exceptionDetails":{"text":"awaitPromise: promise did not settle (timer-bound)"}})j");
  // The page's own counter confirms the limit of 50 queries. It arrives as a JSON string because
  // console eval answers in text.
  EXPECT_EQ(run(R"({"cmd":"engine_session_console_eval","args":{"source":"takes"}})"), R"("50")");

  // Params that are not JSON never reach the page.
  EXPECT_EQ(cdp("Echo", "{not json"), R"({"error":{"code":-32602,"message":"params are not JSON"}})");

  // A page without its own __cdp gets the DevTools prelude on the first call;
  // the answer is written by the transport's own JSON writer.
  ASSERT_TRUE(run(load_html("<title>T</title><p>plain</p>")));
  EXPECT_EQ(cdp("Runtime.evaluate", R"({"expression":"1+2"})"),
            R"({"result":{"type":"number","value":3,"description":"3"}})");
  EXPECT_EQ(cdp("Runtime.evaluate",
                R"({"expression":"[document.title, 'q\\x22\\\\\\n\\u2028', {a: undefined, b: null}]","returnByValue":true})"),
            R"({"result":{"type":"object","value":["T","q\"\\\u000a\u2028",{"b":null}],"description":"T,q\"\\\u000a\u2028,[object Object]"}})");
  // An unknown method is named in data, so the caller can tell which call failed.
  EXPECT_EQ(cdp("No.such", "{}"), R"({"error":{"code":-32601,"message":"method not found","data":"No.such"}})");
  // A page that breaks what the writer calls gets an error, never broken JSON.
  EXPECT_EQ(cdp("Runtime.evaluate", R"({"expression":"String = function () { return '1,}'; }; 1"})"),
            R"({"error":{"code":-32603,"message":"page answer is not JSON"}})");
}

TEST(DebuggerControl, StepsRunInTheirOrder) {
  struct Case {
    const char* what;
    engine_bridge::DebuggerControl request;
    std::vector<uint32_t> lines;
  };
  auto request = [](std::optional<uint32_t> set, std::optional<uint32_t> clear, bool clear_all) {
    engine_bridge::DebuggerControl r;
    r.set_breakpoint = set;
    r.clear_breakpoint = clear;
    r.clear_breakpoints = clear_all;
    return r;
  };
  Case cases[] = {
      {"clear and set one line leave it set", request(4, 4, false), {3, 4}},
      {"clear all, then set", request(9, std::nullopt, true), {9}},
      {"clear one", request(std::nullopt, 3, false), {}},
  };
  for (Case& c : cases) {
    js::debugger_clear_breakpoints();
    js::debugger_add_breakpoint(3);
    engine_bridge::apply_debugger_control(c.request);
    EXPECT_EQ(js::debugger_breakpoint_lines(), c.lines) << c.what;
  }
  // Leaves no breakpoint behind for tests that run later in this process.
  js::debugger_clear_breakpoints();
}

// The engine thread's body on a thread of the test's own, to see it end.
TEST(EngineThreadLife, DroppingEverySenderEndsTheThread) {
  setenv("OMBRIX_NO_GPU", "1", 1);
  auto [tx, rx] = engine_bridge::make_channel<engine_bridge::EngineRequest>();
  std::promise<void> ended;
  // The receiver moves into the thread, so the test holds no end of it. The lambda is mutable
  // because the receiver is moved once more, into the engine's main function. The promise is
  // fulfilled only after that function has returned.
  std::thread runner([&, rx = std::move(rx)]() mutable {
    base::run_with_stack(layout::kLayoutThreadStack, [&] { engine_bridge::engine_thread_main(std::move(rx), std::nullopt); });
    ended.set_value();
  });
  // The bridge gets a copy of tx, so two senders are alive and both must go before the thread
  // ends.
  EngineBridge bridge(tx);
  auto load = engine_bridge::decode_batch_line(
      R"({"cmd":"engine_session_load","args":{"html":"<p>x</p>","css":"","width":10}})");
  ASSERT_TRUE(load.has_value());
  // A completed load shows that the thread is up and serving before the senders are dropped.
  ASSERT_TRUE(engine_bridge::run_engine_command(bridge, *load).has_value());
  auto end = ended.get_future();
  tx = {};
  EXPECT_EQ(end.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);  // the bridge still sends
  bridge.drop_sender();
  // The 30 seconds are only an upper limit; the wait returns as soon as the thread has ended.
  EXPECT_EQ(end.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  runner.join();
  // Nothing receives any more.
  auto r = engine_bridge::run_engine_command(bridge, *load);
  ASSERT_FALSE(r.has_value());
  // With the receiver gone a command fails with this text at once and does not wait for a reply.
  EXPECT_EQ(r.error(), "engine thread gone");
}

}  // namespace
