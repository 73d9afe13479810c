// Location over the document URL, the page origin, History with its
// same-origin rule, popstate jobs and entry bound, Web Storage with its host
// text, quota and fixed origin, URLSearchParams and URL objects, navigator.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/dom_bindings.h"
#include "js/document_state.h"
#include "js/event_objects.h"
#include "js/page_scripts.h"
#include "js/page_location.h"
#include "js/web_storage.h"
#include "logging_realm.h"
#include "script_outcome.h"

namespace page_location_test {

using js_test::Realm;

// A page of its own: the document URL, a one-entry history and fresh
// storage areas, as a page start leaves them.
struct PageScope {
  std::string saved = js::document_url();
  explicit PageScope(std::string url) {
    js::set_document_url(url);
    js::history_reset(std::move(url));
    js::start_page_storage();
  }
  ~PageScope() {
    js::set_document_url(saved);
    js::history_reset(saved);
  }
};

struct MemoryHost final : js::StorageHost {
  std::map<std::pair<std::string, std::string>, std::string> stored;
  std::vector<std::string> put_origins;
  std::optional<std::string> get(std::string_view origin, std::string_view kind) override {
    auto it = stored.find({std::string(origin), std::string(kind)});
    if (it == stored.end()) return std::nullopt;
    return it->second;
  }
  void put(std::string_view origin, std::string_view kind, std::string_view text) override {
    put_origins.emplace_back(origin);
    stored[{std::string(origin), std::string(kind)}] = std::string(text);
  }
};

struct HostScope {
  MemoryHost host;
  HostScope() { js::set_storage_host(&host); }
  ~HostScope() { js::set_storage_host(nullptr); }
};

void expect_cases(Realm& r, const std::vector<js_test::ScriptCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(r.eval(c.source), c.want) << c.source;
}

TEST(Location, SettersWriteThroughTheUrlParserAndReadOnlyMembersStay) {
  js_test::on_engine_stack([] {
    struct Case {
      const char* assignment;
      const char* href;
    };
    const std::vector<Case> cases = {
        {"location.hash = '#top'", "https://a.example/p?x=1#top"},
        {"location.hash = 'top'", "https://a.example/p?x=1#top"},
        {"location.hash = ''", "https://a.example/p?x=1"},
        {"location.hash = 'a b'", "https://a.example/p?x=1#a%20b"},
        {"location.search = '?q=1'", "https://a.example/p?q=1"},
        {"location.search = ''", "https://a.example/p"},
        {"location.search = 'a=\"'", "https://a.example/p?a=%22"},
        {"location.pathname = 'a//b/'", "https://a.example/a//b/?x=1"},
        {"location.pathname = ''", "https://a.example/?x=1"},
        {"location.pathname = '/a/../b?c'", "https://a.example/b%3Fc?x=1"},
        {"location.href = 'https://b.example/'", "https://a.example/p?x=1"},
        {"location.protocol = 'http'", "https://a.example/p?x=1"},
        {"location.host = 'b.example'", "https://a.example/p?x=1"},
        {"location.port = '8080'", "https://a.example/p?x=1"},
        {"location.assign('https://b.example/'); location.reload()", "https://a.example/p?x=1"},
    };
    for (const Case& c : cases) {
      PageScope page("https://a.example/p?x=1");
      Realm r;
      r.eval(c.assignment);
      EXPECT_EQ(js::document_url(), c.href) << c.assignment;
      EXPECT_EQ(r.eval("location.href + ' ' + location"), std::string(c.href) + " " + c.href) << c.assignment;
    }
  });
}

TEST(Location, ComponentsOfOddPageUrlsAndThePageOrigin) {
  js_test::on_engine_stack([] {
    {
      PageScope page("about:blank");
      Realm r;
      EXPECT_EQ(r.eval("[location.href, location.protocol, location.pathname, location.origin, location.host,"
                       " location.search, location.ancestorOrigins.length, location.ancestorOrigins.item(0)].join('|')"),
                "about:blank|about:|blank|null|||0|");
      EXPECT_FALSE(js::page_origin());
    }
    {
      PageScope page("not a url");
      EXPECT_EQ(js::location_part("href").to_string(), "not a url");
      EXPECT_EQ(js::location_part("origin").to_string(), "null");
      EXPECT_EQ(js::location_part("pathname").to_string(), "");
      js::navigate_location("hash", "x");
      EXPECT_EQ(js::document_url(), "not a url");
    }
    const std::vector<std::pair<const char*, std::optional<std::string>>> origins = {
        {"https://a.example/p", "https://a.example"}, {"http://a.example:8080/", "http://a.example:8080"},
        {"http://a.example:80/", "http://a.example"},  {"ftp://a.example/", std::nullopt},
        {"file:///tmp/x", std::nullopt},               {"data:text/html,x", std::nullopt},
    };
    for (const auto& [url, origin] : origins) {
      PageScope page(url);
      EXPECT_EQ(js::page_origin(), origin) << url;
    }
  });
}

TEST(History, PushReplaceAndTheSameOriginRule) {
  js_test::on_engine_stack([] {
    PageScope page("https://a.example/a");
    Realm r;
    expect_cases(r, {
        {"[history.length, history.state].join()", "1,"},
        {"history.pushState({n: 1}, '', '/x'); [history.length, history.state.n, location.pathname].join()", "2,1,/x"},
        {"history.pushState(2, 't'); [history.length, history.state, location.href].join()",
         "3,2,https://a.example/x"},
        {"history.replaceState('r', '', 'y?z'); [history.length, history.state, location.href].join()",
         "3,r,https://a.example/y?z"},
    });
    // Another origin, another scheme or port, or a URL that does not parse:
    // "SecurityError", and the list and the address stay.
    for (const char* url : {"https://b.example/", "http://a.example/x", "https://a.example:444/", "https://[/"}) {
      for (const char* method : {"pushState", "replaceState"}) {
        const std::string source = std::string("try { history.") + method + "(0, '', '" + url +
                                   "'); 'no' } catch (e) { [e.name, e instanceof Error].join() }";
        EXPECT_EQ(r.eval(source), "SecurityError,true") << source;
      }
    }
    EXPECT_EQ(r.eval("[history.length, history.state, location.href].join()"), "3,r,https://a.example/y?z");
  });
}

// The console lines of one page run at `url`.
std::string page_lines(const std::string& url, const std::string& script, js::ScriptFetcher fetcher = nullptr) {
  std::string out;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document("<body>"));
    std::vector<js::PageScript> scripts(1);
    scripts[0].text = script;
    js::store_page_string(url);
    js::set_script_fetcher(fetcher);
    js::set_console_sink([&](uint8_t, std::string_view line) { out += (out.empty() ? "" : ",") + std::string(line); });
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts, js::PageRunOptions{});
    js::set_console_sink(nullptr);
    js::end_page(std::move(vm));
    js::reset_page_bindings();
    js::set_script_fetcher(nullptr);
  });
  return out;
}

base::Result<js::ScriptResponse> json_fetcher(std::string_view url) {
  if (url.ends_with("/data.json")) return js::ScriptResponse{200, "{\"a\": [1, 2]}"};
  return js::ScriptResponse{404, "missing"};
}

TEST(PageFetch, ReadsItsOwnOriginAndRefusesOthers) {
  const std::string lines = page_lines(
      "http://127.0.0.1:8000/dir/page.html",
      "fetch('data.json').then(r => { console.log(r.ok + ' ' + r.status + ' ' + r.url); return r.json(); })"
      "  .then(j => console.log(j.a.join('+')));"
      "fetch('http://other.example/data.json').catch(e => console.log(e.name + ' other'));"
      "fetch('gone.json').catch(e => console.log(e.name + ' ' + e.message));"
      "fetch('data:text/plain,hi').then(r => r.text()).then(t => console.log(t));",
      json_fetcher);
  EXPECT_EQ(lines,
            "true 200 http://127.0.0.1:8000/dir/data.json,TypeError other,"
            "TypeError fetch failed: script load failed: status 404,1+2,hi");
}

TEST(History, PopstateRunsAsJobsInListenerOrderAfterTheMove) {
  const std::string lines = page_lines(
      "https://a.example/0",
      "history.pushState('one', '', '/1'); history.pushState('two', '', '/2');"
      "addEventListener('popstate', e => console.log('first ' + e.state + ' ' + location.pathname + ' ' + e.type));"
      "document.body.addEventListener('popstate', e => console.log('second ' + e.state + ' ' + ('bubbles' in e)));"
      "onpopstate = e => console.log('handler ' + e.state);"
      "history.back(); console.log('sync ' + location.pathname);"
      "setTimeout(() => {"
      "  console.log('moves');"
      // go(-1.9) is go(-1), go(-5) nothing, go(NaN) re-delivers the current
      // entry, the third forward is past the end; the listeners run once the
      // moves are done.
      "  history.go(-1.9); history.go(-5); history.go(NaN); history.forward(); history.forward(); history.forward();"
      "  setTimeout(() => {"
      // A push after a move drops the entries after the current one.
      "    history.go(-1); history.pushState('new', '', '/n'); console.log(history.length + ' ' + location.pathname);"
      "  });"
      "});");
  EXPECT_EQ(lines,
            "sync /1,first one /1 popstate,second one false,handler one,moves,"
            "first null /2 popstate,second null false,handler null,first null /2 popstate,second null false,handler null,"
            "first one /2 popstate,second one false,handler one,first two /2 popstate,second two false,handler two,"
            "3 /n,first one /n popstate,second one false,handler one");
}

TEST(History, AtMostAThousandEntriesTheOldestDropped) {
  js_test::on_engine_stack([] {
    PageScope page("https://a.example/");
    Realm r;
    EXPECT_EQ(r.eval("for (let i = 1; i <= 1500; i++) history.pushState(i, '', '/e' + i); history.length"), "1000");
    EXPECT_EQ(js::history_index(), 999u);
    js::history_go_to_entry(0);
    EXPECT_EQ(js::document_url(), "https://a.example/e501");
  });
}

TEST(WebStorage, TheHostTextIsOneJsonObjectKeepingEveryKey) {
  js_test::on_engine_stack([] {
    HostScope hosted;
    PageScope page("https://a.example/p");
    Realm r;
    r.eval("localStorage.setItem('__proto__', 'v'); localStorage.setItem('@@k', 1);"
           "localStorage.setItem('__get_x', 'g'); localStorage.setItem('q\"\\n', '\\u00e9');"
           "localStorage.setItem('b'); sessionStorage.setItem('s', 'only here')");
    // The changes of a pass reach the host once, at its end.
    EXPECT_FALSE(hosted.host.get("https://a.example", "local"));
    js::run_host_events_and_jobs(r.vm);
    const std::string golden = "{\"@@k\":\"1\",\"__get_x\":\"g\",\"__proto__\":\"v\",\"b\":\"undefined\",\"q\\\"\\n\":\"\u00e9\"}";
    EXPECT_EQ((hosted.host.stored[{"https://a.example", "local"}]), golden);
    expect_cases(r, {
        {"[0, 1, 2, 3, 4, 5, -1, NaN].map(i => localStorage.key(i)).join('|')",
         "@@k|__get_x|__proto__|b|q\"\n||@@k|@@k"},
        {"typeof localStorage.getItem('@@k') + ' ' + localStorage.getItem('none') + ' ' + localStorage.length",
         "string null 5"},
        {"localStorage.foo = 'x'; localStorage.getItem('foo')", "null"},
    });
    // A later page of the origin reads every key back; the session area is gone.
    PageScope next("https://a.example/q");
    Realm later;
    EXPECT_EQ(later.eval("[localStorage.getItem('__proto__'), localStorage.getItem('@@k'), localStorage.getItem('__get_x'),"
                         " localStorage.length, sessionStorage.getItem('s')].join('|')"),
              "v|1|g|5|");
    later.eval("localStorage.clear()");
    js::run_host_events_and_jobs(later.vm);
    EXPECT_EQ((hosted.host.stored[{"https://a.example", "local"}]), "{}");
  });
}

TEST(WebStorage, TheOriginIsTheOneThePageStartedWith) {
  js_test::on_engine_stack([] {
    HostScope hosted;
    PageScope page("https://a.example/p");
    Realm r;
    js::set_document_url("https://b.example/");  // however the address changes later
    r.eval("localStorage.setItem('k', 'v')");
    js::run_host_events_and_jobs(r.vm);
    EXPECT_EQ(hosted.host.put_origins, std::vector<std::string>{"https://a.example"});
    EXPECT_FALSE(hosted.host.get("https://b.example", "local"));
    // A page without an origin keeps its items to itself.
    PageScope blank("about:blank");
    Realm other;
    other.eval("localStorage.setItem('k', 'v')");
    js::run_host_events_and_jobs(other.vm);
    EXPECT_EQ(hosted.host.put_origins.size(), 1u);
  });
}

TEST(WebStorage, AnAreaHoldsAtMostFiveMebibytes) {
  js_test::on_engine_stack([] {
    PageScope page("https://a.example/p");
    Realm r;
    expect_cases(r, {
        {"const big = 'x'.repeat(5 * 1024 * 1024 - 1); localStorage.setItem('k', big); localStorage.length", "1"},
        {"try { localStorage.setItem('k2', 'y'); 'no' } catch (e) { e.name + ' ' + localStorage.length }",
         "QuotaExceededError 1"},
        // Replacing an item counts only the new text.
        {"localStorage.setItem('k', big.slice(1) + 'z'); localStorage.getItem('k').endsWith('z')", "true"},
        {"localStorage.removeItem('k'); localStorage.setItem('k2', 'y'); localStorage.length", "1"},
        // The session area has its own quota.
        {"sessionStorage.setItem('k', big); sessionStorage.length", "1"},
    });
  });
}

// A seeded run of adds, replacements and removals (keys sharing long
// prefixes, prefixes of each other, and differing past the eighth byte)
// checked against a model after every step group: getItem, length, each
// key(n) in byte order, and the saved text at the end of the pass.
TEST(WebStorage, ItemsAndTheirOrderFollowEveryChange) {
  js_test::on_engine_stack([] {
    HostScope hosted;
    PageScope page("https://a.example/p");
    Realm r;
    EXPECT_EQ(r.eval(R"(
      let seed = 7, model = new Map(), bad = [];
      const next = n => ((seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) >>> 8) % n;
      const keyOf = n => ['k', 'k' + n, 'prefix_long_' + n, 'prefix_lo', 'prefix_long_' + n + '_z', '\u00e9' + n][n % 6];
      const sorted = () => [...model.keys()].sort();
      for (let step = 0; step < 3000; step++) {
        const key = keyOf(next(400)), op = next(10);
        if (op < 6) { const v = 'v' + step; localStorage.setItem(key, v); model.set(key, v); }
        else if (op < 9) { localStorage.removeItem(key); model.delete(key); }
        else localStorage.getItem(key);
        if (step % 97 == 0 || step == 2999) {
          if (localStorage.length != model.size) bad.push('length at ' + step);
          const keys = sorted();
          for (let i = 0; i < keys.length; i++) if (localStorage.key(i) !== keys[i]) { bad.push('key(' + i + ') at ' + step); break; }
          for (const [k, v] of model) if (localStorage.getItem(k) !== v) { bad.push('getItem ' + k + ' at ' + step); break; }
          if (localStorage.key(keys.length) !== null) bad.push('key past the end at ' + step);
        }
      }
      globalThis.expected = JSON.stringify(Object.fromEntries(sorted().map(k => [k, model.get(k)])));
      bad.join('|') || model.size > 100
    )"), "true");
    js::run_host_events_and_jobs(r.vm);
    EXPECT_EQ((hosted.host.stored[{"https://a.example", "local"}]), r.eval("expected"));
    expect_cases(r, {
        // Removing every item one by one, from the front of the order.
        {"while (localStorage.length) localStorage.removeItem(localStorage.key(0)); localStorage.length", "0"},
        {"localStorage.setItem('b', 1); localStorage.setItem('a', 2); localStorage.key(0) + localStorage.key(1)", "ab"},
    });
  });
}

// The saved text is the JSON of the items in key order, whatever bytes the
// keys and values hold: each table row is one area's items, written through
// setItem and compared with JSON.stringify of the same object.
TEST(WebStorage, SavedTextIsTheJsonOfTheItemsInKeyOrder) {
  js_test::on_engine_stack([] {
    const std::vector<std::string> areas = {
        "[['b', '2'], ['a', '1'], ['', '']]",
        "[['plain', 'x'], ['quote', 'say \"hi\"'], ['back', 'a\\\\b']]",
        "[['tab', '\\t'], ['nl', 'a\\nb'], ['nul', '\\u0000'], ['del', '\\u007f']]",
        "[['caf\\u00e9', '\\u00fc'], ['z', 'plain']]",
        "[['lone', '\\ud800'], ['pair', '\\ud83d\\ude00']]",
    };
    for (const std::string& items : areas) {
      HostScope hosted;
      PageScope page("https://a.example/p");
      Realm r;
      r.eval("const items = " + items + "; for (const [k, v] of items) localStorage.setItem(k, v);"
             "globalThis.expected = JSON.stringify(Object.fromEntries(items.map(i => i[0]).sort().map("
             "k => [k, localStorage.getItem(k)])));");
      js::run_host_events_and_jobs(r.vm);
      EXPECT_EQ((hosted.host.stored[{"https://a.example", "local"}]), r.eval("expected")) << items;
    }
  });
}

TEST(UrlSearchParams, ParsingEncodingSortAndIteration) {
  js_test::on_engine_stack([] {
    Realm r;
    expect_cases(r, {
        {"const p = new URLSearchParams('?a=1&b=2&a=3'); [p.get('a'), p.getAll('a').join(), p.has('c'), p + ''].join('|')",
         "1|1,3|false|a=1&b=2&a=3"},
        {"new URLSearchParams('??x=1').get('x')", "1"},
        {"new URLSearchParams('a=b=c').get('a')", "b=c"},
        {"new URLSearchParams('&&a&&') + ''", "a="},
        {"const q = new URLSearchParams('a+b=c%20d'); [...q.keys()][0] + '|' + q.get('a b') + '|' + q", "a b|c d|a+b=c+d"},
        {"new URLSearchParams('q=%zz%4').get('q')", "%zz%4"},
        {"new URLSearchParams('q=%C3%A9').get('q') + (new URLSearchParams('q=%FF').get('q') === '\\uFFFD')", "étrue"},
        {"const e = new URLSearchParams(); e.append('1+1', 'A&B=C'); e.append('x', \"~*'()!-_.\"); e + ''",
         "1%2B1=A%26B%3DC&x=~*'()!-_."},
        {"const s = new URLSearchParams('x=1&y=2&x=3'); s.set('x', 9); s + ''", "x=9&y=2"},
        {"const o = new URLSearchParams('b=1&a=2&b=0&A=3'); o.sort(); o + ''", "A=3&a=2&b=1&b=0"},
        {"const n = new URLSearchParams(); n.append('n', 5); typeof n.get('n') + n", "stringn=5"},
        {"const f = new URLSearchParams({a: 1, __x: 2, g() {}}); f + ''", "a=1&__x=2"},
        // Each element of a sequence is a pair (WebIDL sequence<sequence<USVString>>).
        {"new URLSearchParams([[1, 2], ['3', 4]]) + ''", "1=2&3=4"},
        {"[[[3]], [[1, 2, 3]], ['ab'], [{}]].map(s => { try { return new URLSearchParams(s) + '' } catch (e) { return e.name } }).join()",
         "TypeError,TypeError,TypeError,TypeError"},
        {"const own = new URLSearchParams(); own[Symbol.iterator] = function* () { yield ['a', 'b'] };"
         " new URLSearchParams(own).get('a') + ' ' + new URLSearchParams(new URLSearchParams('x=1'))",
         "b x=1"},
        {"const c = new URLSearchParams('a=1'); const d = new URLSearchParams(c); d.append('b', 2); c + ' ' + d",
         "a=1 a=1&b=2"},
        {"JSON.stringify([...new URLSearchParams('a=1&b=2')]) + [...new URLSearchParams('a=1&b=2').values()]",
         "[[\"a\",\"1\"],[\"b\",\"2\"]]1,2"},
        {"const w = new URLSearchParams('a=1&b=2'); const seen = []; const self = {};"
         " w.forEach(function (v, k, all) { seen.push(typeof v + v + k + (all === w) + (this === self)); }, self); seen.join()",
         "string1atruetrue,string2btruetrue"},
        {"const h = new URLSearchParams('a=1&a=2&b=3'); h.delete('a', '2'); [h + '', h.has('a', '1'), h.has('a', '2')].join()",
         "a=1&b=3,true,false"},
        {"[...new URLSearchParams('a=1&b=%20&a=3').getAll('a')].join()", "1,3"},
        // Iterators and forEach read the list as it is at each step.
        {"const u = new URL('http://a.b/c?a=1&b=2&c=3&d=4'); const got = [];"
         " for (const e of u.searchParams) { u.search = 'x=1&y=2&z=3'; got.push(e.join('=')); } got.join()",
         "a=1,y=2,z=3"},
        {"const l = new URLSearchParams('p0=0&p1=1&p2=2'); const saw = [];"
         " for (const [k] of l) { saw.push(k); l.delete(k); } saw.join() + ' ' + l",
         "p0,p2 p1=1"},
        {"const k = new URLSearchParams('a=1'); const it = k.keys(); k.append('b', 2);"
         " [...it].join() + ' ' + JSON.stringify(it.next())",
         "a,b {\"done\":true}"},
        {"const g = new URLSearchParams('a=1&b=2'); const vals = [];"
         " g.forEach((v, n) => { vals.push(n + v); if (n == 'a') { g.delete('b'); g.append('c', 3); } }); vals.join()",
         "a1,c3"},
    });
  });
}

// The sort order compares UTF-16 code units (WHATWG URL §6.2): a character
// beyond U+FFFF is a surrogate pair starting at 0xD800, so it sorts before
// U+E000..U+FFFF, where its UTF-8 bytes (0xF0..) would sort it after them.
TEST(UrlSearchParams, SortOrderByCodeUnits) {
  struct Case {
    std::string_view a, b;
    bool less;
  };
  const Case cases[] = {
      {"a", "b", true},
      {"b", "a", false},
      {"Z", "a", true},  // upper-case letters before lower-case ones
      {"ab", "abc", true},
      {"abc", "ab", false},
      {"", "a", true},
      {"", "", false},
      {"same", "same", false},
      {"\u00E9", "e\u0301", false},  // é (U+00E9) after e (U+0065) and its mark
      {"\uFB03", "\U0001F308", false},  // U+FB03 after the pair 0xD83C 0xDF08
      {"\U0001F308", "\uFB03", true},
      {"\U0001F308", "\uFFFD", true},
      {"\U0001F308", "\uD7FF", false},  // below the surrogates: before the pair
      {"a\U0001F308", "a\U0001F4A9", true},  // two pairs: by their units, as code points
      {"x\U0001F308y", "x\U0001F308z", true},
      {"\U0001F308", "\U0001F308a", true},
      {"\xC3", "\xC3\xA9", false},  // a cut-off sequence reads as U+FFFD, after U+00E9
      {"\xFF", "\uFFFD", false},
      {"\uFFFD", "\xFF", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(js::search_params_key_less(c.a, c.b), c.less) << c.a << " < " << c.b;

  js_test::on_engine_stack([] {
    using js::Value;
    auto pair = [](std::string_view name) { return Value::new_array({Value::from_str(name), Value::from_str("v")}); };
    EXPECT_TRUE(js::search_params_less(pair("\U0001F308"), pair("\uFB03")));
    EXPECT_FALSE(js::search_params_less(pair("b"), pair("a")));
    // The other names of the order answer alike.
    EXPECT_TRUE(js::pair_key_less(pair("a"), pair("b")));
    EXPECT_TRUE(js::compare_entry_keys(pair("ab"), pair("abc")));
    // A value that is no pair has the key "undefined".
    EXPECT_EQ(js::search_params_sort_key(Value::number(3)), "undefined");
    EXPECT_EQ(js::search_params_sort_key(Value::new_array({})), "undefined");
    EXPECT_EQ(js::search_params_sort_key(Value::new_array({Value::number(12)})), "12");
    EXPECT_TRUE(js::search_params_less(Value::new_array({Value::from_str("a")}), Value::null()));
    EXPECT_FALSE(js::search_params_less(Value::null(), Value::new_array({Value::from_str("a")})));

    Realm r;
    expect_cases(r, {
        {"const p = new URLSearchParams('b=1&a=2&a=1'); p.sort(); p + ''", "a=2&a=1&b=1"},
        {"const q = new URLSearchParams('\\uFB03&\\u{1F308}'); q.sort(); [...q.keys()].join() === '\\u{1F308},\\uFB03'",
         "true"},
        {"const e = new URLSearchParams('\\u00E9&e\\uFFFD&e\\u0301'); e.sort();"
         " [...e.keys()].join() === 'e\\u0301,e\\uFFFD,\\u00E9'",
         "true"},
        {"const z = new URLSearchParams('z=z&a=a&z=y&a=b&z=x&a=c&z=w&a=d&z=v&a=e&z=u&a=f&z=t&a=g'); z.sort(); z + ''",
         "a=a&a=b&a=c&a=d&a=e&a=f&a=g&z=z&z=y&z=x&z=w&z=v&z=u&z=t"},
        {"const s = new URLSearchParams('bbb&bb&aaa&aa=x&aa=y'); s.sort(); s + ''", "aa=x&aa=y&aaa=&bb=&bbb="},
        {"const u = new URL('https://example.com/?z=1&\\u{1F4A9}=2&\\uFFFD=3&a=4'); u.searchParams.sort(); u.search",
         "?a=4&z=1&%F0%9F%92%A9=2&%EF%BF%BD=3"},
    });
  });
}

TEST(UrlObjects, ComponentsSettersAndTheLinkedSearchParams) {
  js_test::on_engine_stack([] {
    Realm r;
    expect_cases(r, {
        {"const u = new URL('/p?x=1#h', 'https://user:pw@a.example:8080/base');"
         " [u.href, u.origin, u.protocol, u.username, u.password, u.host, u.hostname, u.port, u.pathname, u.search, u.hash].join('|')",
         "https://user:pw@a.example:8080/p?x=1#h|https://a.example:8080|https:|user|pw|a.example:8080|a.example|8080|/p|?x=1|#h"},
        {"u.port = '443'; u.hostname = 'b.example'; u.pathname = 'q r'; u.hash = ''; u.href", "https://user:pw@b.example/q%20r?x=1"},
        {"u.searchParams.append('y', 'a b'); u.search", "?x=1&y=a+b"},
        {"u.search = '?z=2'; u.searchParams.get('z') + u.searchParams.has('x')", "2false"},
        {"u.searchParams.delete('z'); u.href", "https://user:pw@b.example/q%20r"},
        {"try { new URL('nope'); 'no' } catch (e) { e.name }", "TypeError"},
        {"try { u.href = 'nope'; 'no' } catch (e) { e.name + ' ' + u.hostname }", "TypeError b.example"},
        {"[URL.canParse('a', 'https://x/'), URL.canParse('a'), URL.parse('a'), URL.parse('/b', 'https://x/').href].join()",
         "true,false,,https://x/b"},
        {"JSON.stringify({u: new URL('https://x/a')})", "{\"u\":\"https://x/a\"}"},
        {"[u instanceof URL, u.searchParams instanceof URLSearchParams, u instanceof URLSearchParams, {} instanceof URL].join()",
         "true,true,false,false"},
    });
  });
}

TEST(Navigator, OneFixedIdentity) {
  js_test::on_engine_stack([] {
    Realm r;
    expect_cases(r, {
        {"[navigator.userAgent.length, navigator.appVersion.length, navigator.platform, navigator.languages.join(),"
         " navigator.hardwareConcurrency, navigator.deviceMemory, navigator.maxTouchPoints].join()",
         "117,109,MacIntel,en-US,8,8,0"},
        {"[navigator.sendBeacon(''), navigator.sendBeacon(), navigator.userAgentData.brands[0].brand, navigator.plugins].join()",
         "false,true,Chromium,"},
    });
    r.eval("navigator.mediaDevices.getUserMedia({video: true}).catch(e => log(e.name + ': ' + e.message));"
           "navigator.storage.estimate().then(e => log(e.usage + ' ' + e.quota));"
           "navigator.permissions.query({name: 'camera'}).then(s => log(s.state + '|' + s.name));");
    EXPECT_TRUE(r.settle());
    EXPECT_EQ(r.joined(), "NotAllowedError: Permission denied,0 2147483648,prompt|");
  });
}

}  // namespace page_location_test
