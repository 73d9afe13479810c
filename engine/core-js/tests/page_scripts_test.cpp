// The page entry: scripts in order with one console line per failure, a
// fresh step budget per script, "DOMContentLoaded" then "load" on the
// document, body and html only, and the console log the embedder copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/dom_bindings.h"
#include "js/event_loop.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace page_scripts_test {

struct PageRun {
  std::vector<std::string> lines;       // as written
  std::vector<js::ConsoleLine> kept;    // the log's copy afterwards
};

PageRun run_page(std::string_view html, const std::vector<std::string>& texts, uint64_t step_limit = 50'000'000) {
  PageRun run;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document(html));
    std::vector<js::PageScript> scripts;
    for (const std::string& t : texts) scripts.push_back({std::nullopt, t});
    js::set_console_sink([&](uint8_t, std::string_view line) { run.lines.emplace_back(line); });
    js::PageRunOptions options;
    options.step_limit = step_limit;
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts, options);
    js::set_console_sink(nullptr);
    run.kept = js::console_entries();
    vm.reset();
  });
  return run;
}

TEST(PageScripts, FailuresAreConsoleLinesAndLaterScriptsRun) {
  PageRun run = run_page("", {"console.log('a')", "if (", "throw 'oops'",
                              "const e = new Error('x'); e.name = 5; throw e",
                              "throw new TypeError('bad')", "console.log('z')"});
  ASSERT_EQ(run.lines.size(), 6u);
  EXPECT_EQ(run.lines[0], "a");
  EXPECT_TRUE(run.lines[1].starts_with("Uncaught SyntaxError: ")) << run.lines[1];
  EXPECT_EQ(run.lines[2], "Uncaught oops");
  EXPECT_TRUE(run.lines[3].starts_with("Uncaught ")) << run.lines[3];
  EXPECT_TRUE(run.lines[4].starts_with("Uncaught TypeError: bad")) << run.lines[4];
  EXPECT_EQ(run.lines[5], "z");
  EXPECT_EQ(run.kept[1].level, 4);
}

TEST(PageScripts, EachScriptStartsWithAFreshStepBudget) {
  // Each spin takes well over half of the limit (in a block: a top-level let
  // of the same name in a second script would be a redeclaration).
  const std::string spin = "{ let n = 0; for (let i = 0; i < 1000; i++) n += i; console.log(n) }";
  PageRun run = run_page("", {spin, spin}, 25000);
  EXPECT_EQ(run.lines, (std::vector<std::string>{"499500", "499500"}));
  PageRun over = run_page("", {"for (;;) {}", "console.log('after')"}, 25000);
  ASSERT_EQ(over.lines.size(), 2u);
  EXPECT_NE(over.lines[0].find("step limit"), std::string::npos) << over.lines[0];
  EXPECT_EQ(over.lines[1], "after");
}

TEST(PageScripts, LoadEventsReachTheDocumentBodyAndHtmlOnly) {
  PageRun run = run_page("<div id=d></div>",
                         {"for (const [name, target] of [['document', document], ['window', window],"
                          "  ['body', document.body], ['html', document.documentElement],"
                          "  ['div', document.getElementById('d')]])"
                          "  for (const type of ['load', 'DOMContentLoaded'])"
                          "    target.addEventListener(type, e => console.log(type, name, e.type,"
                          "                                                  e.target.nodeName))"});
  EXPECT_EQ(run.lines, (std::vector<std::string>{
                           "DOMContentLoaded document DOMContentLoaded #document",
                           "DOMContentLoaded window DOMContentLoaded #document",
                           "DOMContentLoaded body DOMContentLoaded BODY",
                           "DOMContentLoaded html DOMContentLoaded HTML",
                           "load document load #document",
                           "load window load #document",
                           "load body load BODY",
                           "load html load HTML",
                       }));
}

TEST(PageScripts, TheConsoleCopyKeepsTheLastTwoThousandLines) {
  PageRun run = run_page("", {"for (let i = 1; i <= 2500; i++) console.log('m' + i)"});
  EXPECT_EQ(run.lines.size(), 2500u);
  ASSERT_EQ(run.kept.size(), 2000u);
  EXPECT_EQ(run.kept.front().text, "m501");
  EXPECT_EQ(run.kept.back().text, "m2500");
}

// A page's listeners, handlers and expandos are held by the thread's tables,
// not by its realm: a cycle through them must still be freed when the page
// ends, so nothing the page made outlives it.
TEST(PageScripts, EndingAPageFreesCyclesHeldByItsTables) {
  const std::string cycles =
      "function f() {} f.self = f; window.addEventListener('foo', f);"
      "document.getElementById('d').addEventListener('click', function g() { g.again = g; }, {once: true});"
      "function h() {} h.self = h; window.onload = h;"
      "const e = {}; e.self = e; document.body.expando = e;";
  size_t before = 0, after = 0;
  std::vector<js::ConsoleLine> errors;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    auto run = [&](const std::string& text) {
      dom::SharedDocument doc = dom::make_shared_document(html::parse_document("<div id=d></div>"));
      const std::vector<js::PageScript> scripts = {{std::nullopt, text}};
      js::end_page(js::run_page_scripts(doc, scripts));
      errors = js::take_console_lines();
    };
    // The same page and an empty one first: what the thread keeps between
    // pages (its shared prototypes and caches) is made before the count.
    run(cycles);
    run("");
    before = js::live_heap_cells();
    run(cycles);
    after = js::live_heap_cells();
  });
  EXPECT_TRUE(errors.empty()) << errors.front().text;
  EXPECT_EQ(after, before);
}

}  // namespace page_scripts_test

namespace page_scripts_test {

// A live page: its Vm and document, the console lines as written.
struct LivePage {
  dom::SharedDocument doc;
  std::unique_ptr<js::Vm> vm;
  std::vector<std::string> lines;
  explicit LivePage(std::string_view html, const std::vector<std::string>& texts = {}) {
    doc = dom::make_shared_document(html::parse_document(html));
    std::vector<js::PageScript> scripts;
    for (const std::string& t : texts) scripts.push_back({std::nullopt, t});
    js::set_console_sink([this](uint8_t, std::string_view line) { lines.emplace_back(line); });
    vm = js::run_page_scripts(doc, scripts);
  }
  ~LivePage() {
    js::set_console_sink(nullptr);
    js::end_page(std::move(vm));
    (void)js::take_console_lines();
  }
  std::string eval(std::string_view text) {
    base::Result<std::string> r = js::evaluate_to_string(*vm, text);
    return r ? *r : "error: " + r.error();
  }
  size_t count(std::string_view line) const { return std::count(lines.begin(), lines.end(), line); }
};

TEST(PageScripts, InsertedScriptsBeyondTheCapWaitForTheNextPump) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    LivePage page("<body>");
    // insertBefore queues the scripts for the event loop; the last one
    // inserts one more, which runs in the same pump as its inserter.
    page.eval("var ran = 0; for (let i = 0; i < 200; i++) { const s = document.createElement('script');"
              " s.textContent = i === 199 ? \"ran++; const t = document.createElement('script');"
              " t.textContent = 'ran += 1000'; document.body.insertBefore(t, null)\" : 'ran++';"
              " document.body.insertBefore(s, null); }");
    const std::string warning = "engine: stopped after 96 injected scripts";
    std::vector<std::string> seen;
    for (int pump = 0; pump < 4; ++pump) {
      js::pump_event_loop(*page.vm, page.doc);
      seen.push_back(page.eval("ran") + "/" + std::to_string(page.count(warning)));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"96/1", "192/2", "1200/2", "1200/2"}));
  });
}

TEST(PageScripts, AMalformedHandlerLosesOnlyItself) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    LivePage page(
        "<button id=a onclick=\"console.log('a ' + event.type)\"></button>"
        "<button id=b onclick=\"}); console.log('escaped'); (function(){\"></button>"
        "<button id=c onclick=\"console.log('c ' + (this.id))\"></button>",
        {"for (const id of ['a', 'b', 'c']) document.getElementById(id).click()"});
    ASSERT_EQ(page.lines.size(), 3u) << page.lines.back();
    EXPECT_EQ(page.lines[0], "a click");
    EXPECT_TRUE(page.lines[1].starts_with("SyntaxError: ")) << page.lines[1];
    EXPECT_NE(page.lines[1].find("onclick handler"), std::string::npos) << page.lines[1];
    EXPECT_EQ(page.lines[2], "c c");
  });
}

TEST(PageScripts, ExtraScriptsAndEvaluationReportTheirOwnWay) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    LivePage page("<body>");
    EXPECT_EQ(page.eval("1+1"), "2");
    EXPECT_EQ(page.eval("var later; Promise.resolve().then(() => later = 'job'); 'first'"), "first");
    EXPECT_EQ(page.eval("later"), "job");
    EXPECT_EQ(page.eval("throw 3"), "error: Uncaught 3");
    EXPECT_TRUE(page.eval("if (").starts_with("error: ")) << page.eval("if (");
    js::run_extra_script(*page.vm, "globalThis.extra = document.body.nodeName");
    js::run_extra_script(*page.vm, "if (");
    js::run_extra_script(*page.vm, "throw new Error('boom')");
    EXPECT_EQ(page.eval("extra"), "BODY");
    EXPECT_EQ(page.lines, (std::vector<std::string>{"engine: extra script failed to parse",
                                                    "engine: extra script threw Error: boom"}));
  });
}

// What one page leaves on the thread is gone when the next one starts;
// the timer id counter goes on.
TEST(PageScripts, ThePageStartResetEmptiesWhatTheLastPageLeft) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    std::string first_timer;
    {
      LivePage first("<body>", {
          "localStorage.setItem('l', '1'); sessionStorage.setItem('s', '1'); document.cookie = 'c=1';"
          "history.pushState(null, '', '#two'); console.log('first page');"
          "window.addEventListener('load', () => console.log('stale load listener'));"
          "document.body.addEventListener('x', () => console.log('stale listener'));"
          "customElements.define('x-old', class extends HTMLElement {});"
          "const s = document.createElement('script'); s.src = 'never.js'; document.body.insertBefore(s, null);"
          "globalThis.tid = setTimeout(() => {}, 100000);"});
      first_timer = first.eval("tid");
    }
    LivePage second("<body>", {
        "console.log([localStorage.length, sessionStorage.length, JSON.stringify(document.cookie),"
        " history.length, customElements.get('x-old') === undefined, setTimeout(() => {}, 0)].join());"
        "document.body.dispatchEvent(new Event('x'));"});
    ASSERT_EQ(second.lines.size(), 1u) << second.lines.back();
    EXPECT_EQ(second.lines[0].substr(0, second.lines[0].rfind(',')), "0,0,\"\",1,true");
    EXPECT_GT(std::stoi(second.lines[0].substr(second.lines[0].rfind(',') + 1)), std::stoi(first_timer));
    for (const js::ConsoleLine& l : js::console_entries()) EXPECT_NE(l.text, "first page");
    EXPECT_TRUE(js::pending_inserted_scripts().empty());
  });
}

}  // namespace page_scripts_test

namespace page_scripts_test {

// The areas are platform objects: items are their named properties (set,
// read, "in", delete, enumerated), while the built-ins of Storage.prototype
// keep their names.
TEST(PageScripts, StorageItemsAreNamedPropertiesOfTheArea) {
  PageRun run = run_page("", {
      "for (const s of [localStorage, sessionStorage]) {"
      "  s.clear(); s.a = null; s['b'] = 2; s.setItem('key', 'k'); s.key = 'shadowed';"
      "  console.log(s.a, typeof s.b, 'a' in s, 'zz' in s, s.key === Storage.prototype.key, s.getItem('key'),"
      "              Object.keys(s).join(), s.length, s instanceof Storage);"
      "  delete s.a; s.removeItem(null); console.log(s.getItem('a'), s.length, JSON.stringify(s.zz)); }"
      "try { new Storage(); } catch (e) { console.log(e.name); }"});
  EXPECT_EQ(run.lines, (std::vector<std::string>{"null string true false true shadowed a,b,key 3 true",
                                                 "null 2 undefined",
                                                 "null string true false true shadowed a,b,key 3 true",
                                                 "null 2 undefined", "TypeError"}));
}

// Storage.prototype's methods find their area from the object they are
// called on, so one method serves both areas and refuses any other object;
// a descriptor, a definition and a symbol-named property go where HTML and
// WebIDL put them.
TEST(PageScripts, StorageMethodsServeTheAreaTheyAreCalledOn) {
  PageRun run = run_page("", {
      "localStorage.clear(); sessionStorage.clear();"
      "const p = Storage.prototype; p.setItem.call(sessionStorage, 'only', 'session');"
      "console.log(localStorage.getItem('only'), sessionStorage.getItem('only'), p.getItem.name, p.getItem.length,"
      "            p.setItem.length, Object.getOwnPropertyDescriptor(p, 'length').get.name);"
      "for (const call of [() => p.getItem.call({}, 'a'), () => p.clear.call(Object.create(p)),"
      "                    () => Object.getOwnPropertyDescriptor(p, 'length').get.call(localStorage.__proto__),"
      "                    () => localStorage.setItem('a'), () => localStorage.key()]) {"
      "  try { call(); console.log('no error'); } catch (e) { console.log(e.name + ': ' + e.message); } }"
      "Object.defineProperty(localStorage, 'd', {value: 4}); const s = Symbol('s'); localStorage[s] = 1;"
      "console.log(localStorage.getItem('d'), JSON.stringify(Object.getOwnPropertyDescriptor(localStorage, 'd')),"
      "            localStorage[s], Object.keys(localStorage).join(), localStorage.length, String(localStorage));"});
  EXPECT_EQ(run.lines,
            (std::vector<std::string>{
                "null session getItem 1 2 get length", "TypeError: Illegal invocation", "TypeError: Illegal invocation",
                "TypeError: Illegal invocation",
                "TypeError: Failed to execute 'setItem' on 'Storage': 2 arguments required, but only 1 present.",
                "TypeError: Failed to execute 'key' on 'Storage': 1 argument required, but only 0 present.",
                "4 {\"value\":\"4\",\"writable\":true,\"enumerable\":true,\"configurable\":true} 1 d 1 "
                "[object Storage]"}));
}


// A method read on an area finds what Storage.prototype holds now: a
// replaced method is the one called, a removed one leaves the name to the
// item of that name, and an object made from an area reads the same
// members.
TEST(PageScripts, StorageMembersFollowTheirPrototype) {
  PageRun run = run_page("", {
      "localStorage.clear(); localStorage.setItem('getItem', 'an item');"
      "const p = Storage.prototype, kept = p.getItem;"
      "p.getItem = function (k) { return 'replaced ' + k; };"
      "console.log(localStorage.getItem('x'), sessionStorage.getItem('y'));"
      "delete p.getItem; console.log(typeof localStorage.getItem, localStorage.getItem);"
      "p.getItem = kept; const child = Object.create(localStorage);"
      "console.log(child.getItem === kept, localStorage.getItem('getItem'), typeof child.setItem);"
      "Object.defineProperty(p, 'extra', {get() { return this === localStorage; }, configurable: true});"
      "console.log(localStorage.extra, localStorage.key(0));"});
  EXPECT_EQ(run.lines, (std::vector<std::string>{"replaced x replaced y", "string an item",
                                                 "true an item function", "true getItem"}));
}
}  // namespace page_scripts_test
