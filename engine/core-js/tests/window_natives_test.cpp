// The window-level natives: the order of console lines, microtasks and
// timers, the timer cap, CSS.escape and CSS.supports, matchMedia,
// getComputedStyle, customElements.get, the engine's own helpers callable by
// name (__ystar, __iterarr, __make_generator, __object_rest) and import()
// without a module loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/dom_bindings.h"
#include "js/document_state.h"
#include "js/page_scripts.h"
#include "js/thread_lookups.h"
#include "logging_realm.h"
#include "script_outcome.h"

namespace window_natives_test {

using js_test::Realm;

TEST(WindowNatives, MicrotasksRunBeforeTimersAndEachTimerTurnDrainsJobs) {
  // The test body runs through on_engine_stack with its Realm made inside, so the eval, the timers
  // and the Realm's teardown all happen on that stack.
  js_test::on_engine_stack([] {
    Realm r;
    // Each log call adds one entry that joined() later strings together with commas, so the text
    // below is the exact order of events. The three bad queueMicrotask arguments throw inside the
    // calling script, which is why their TypeErrors come ahead of 'sync'.
    r.eval("setTimeout(() => { log('t10'); queueMicrotask(() => log('m-in-t10')); }, 10);"
           "setTimeout(() => log('t0'));"
           "Promise.resolve().then(() => log('p'));"
           "queueMicrotask(function () { log('m ' + arguments.length); });"
           "for (const bad of [undefined, 1, {}]) try { queueMicrotask(bad); } catch (e) { log(e.name); }"
           "queueMicrotask(() => { throw new Error('in job'); }); queueMicrotask(() => log('after throw'));"
           // A Web IDL long: 2^32 is 0, 2^32 + 5 is 5, -1 is 0.
           "setTimeout(() => log('t 2^32'), 2 ** 32); setTimeout(() => log('t 2^32+5'), 2 ** 32 + 5);"
           "setTimeout(() => log('t -1'), -1); log('sync');");
    EXPECT_TRUE(r.settle());
    // Jobs come first, in the order they were queued, and the job that throws does not hold back
    // 'after throw'. Timers follow by delay and, within one delay, by creation: t0, 2^32 and -1
    // all count as 0, then 5, then 10. The job queued inside t10 runs after its callback ends.
    EXPECT_EQ(r.joined(), "TypeError,TypeError,TypeError,sync,p,m 0,after throw,t0,t 2^32,t -1,t 2^32+5,t10,m-in-t10");
  });
}

TEST(WindowNatives, ARepeatingZeroIntervalDoesNotStarveJobs) {
  js_test::on_engine_stack([] {
    Realm r;
    // Each turn queues a promise job carrying the current n. The callback clears its own interval
    // at n == 5, which ends the repetition; the job queued in that same fifth turn still has to
    // run.
    r.eval("var n = 0, seen = [];"
           "var id = setInterval(() => { n++; Promise.resolve(n).then(v => seen.push(v)); if (n == 5) clearInterval(id); }, 0);");
    EXPECT_TRUE(r.settle());
    // A value missing here would mean a job was lost or still waiting when settle() returned.
    EXPECT_EQ(r.eval("seen.join()"), "1,2,3,4,5");
  });
}

TEST(WindowNatives, PendingTimersAreCapped) {
  js_test::on_engine_stack([] {
    Realm r;
    // The loop fills the cap using setTimeout alone, yet setInterval and requestAnimationFrame are
    // refused as well, so the three draw on one shared count. The refusal is a catchable
    // RangeError, and 100000 pending timers are still accepted.
    EXPECT_EQ(r.eval("for (var i = 0; i < 100000; i++) setTimeout(() => {}, 1);"
                     "var out = []; for (const f of [setTimeout, setInterval, requestAnimationFrame])"
                     "  try { f(() => {}); } catch (e) { out.push(e.name + ': ' + e.message); } out.join('|')"),
              "RangeError: too many timers|RangeError: too many timers|RangeError: too many timers");
    // Once they ran there is room again.
    EXPECT_TRUE(r.settle());
    // A successful call gives a numeric id, so 'number' tells an accepted timer from a throw.
    EXPECT_EQ(r.eval("typeof setTimeout(() => {})"), "number");
  });
}

TEST(WindowNatives, CssEscapeSerializesIdentifiers) {
  // The expected texts are C++ literals, so each doubled backslash stands for one in the result. A
  // leading digit becomes its hex code point and a space that ends the escape: '1a b' gives \31, a
  // space, a, then an escaped space. The same holds for a digit after a leading dash, while a dash
  // is escaped only when it stands alone. NUL turns into U+FFFD, and other control characters take
  // the hex form.
  const std::vector<js_test::ScriptCase> cases = {
      {"CSS.escape('1a b')", "\\31 a\\ b"},
      {"CSS.escape('a.b#c')", "a\\.b\\#c"},
      {"CSS.escape('-')", "\\-"},
      {"CSS.escape('-1x')", "-\\31 x"},
      {"CSS.escape('--x')", "--x"},
      {"CSS.escape('-foo_x')", "-foo_x"},
      {"CSS.escape('a1')", "a1"},
      {"CSS.escape('\\0') === '\\uFFFD'", "true"},
      {"CSS.escape('a\\x01b\\x1f\\x7f')", "a\\1 b\\1f \\7f "},
      {"CSS.escape('é中')", "é中"},
      {"CSS.escape()", "undefined"},
      {"CSS.escape(12)", "\\31 2"},
  };
  js_test::expect_outcomes(cases);
}

TEST(WindowNatives, CssSupportsAndMatchMedia) {
  // CSS.supports takes a property and value pair or one condition text, with or without
  // parentheses and outer spaces. In the joined results an undefined value shows as an empty slot,
  // so the two empty places after the media text are the returns of addListener and
  // removeListener. For something that is not an element, getComputedStyle gives an object without
  // keys instead of throwing.
  const std::vector<js_test::ScriptCase> cases = {
      {"CSS.supports('display', 'grid')", "true"},
      {"CSS.supports('display: grid')", "true"},
      {"CSS.supports('  (display: grid) ')", "true"},
      {"CSS.supports('display', 'nonsense')", "false"},
      {"CSS.supports()", "false"},
      {"var m = matchMedia('(min-width: 100000px)'); [m.matches, m.media, m.addListener(() => {}),"
       " m.removeListener(), m.dispatchEvent({})].join()",
       "false,(min-width: 100000px),,,false"},
      {"Object.keys(matchMedia('all')).join()",
       "matches,media,addListener,removeListener,addEventListener,removeEventListener,dispatchEvent"},
      {"matchMedia().media", "undefined"},
      {"[getComputedStyle({}), getComputedStyle('x'), getComputedStyle()].map(o => Object.keys(o).length).join()",
       "0,0,0"},
  };
  js_test::expect_outcomes(cases);
}

TEST(WindowNatives, GetComputedStyleReadsThePageAndCustomElementsGetFindsDefinitions) {
  js_test::on_engine_stack([] {
    dom::SharedDocument doc = dom::make_shared_document(
        html::parse_document("<style>p { color: rgb(1, 2, 3); margin-left: 4px }</style><p id=x>hi</p>"));
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, {});
    // The definition is stored straight into the registry under its lower-case name, with a plain
    // string in place of a class. The lookup of 'X-FOO' below must therefore fold case and hand
    // the stored value back unchanged.
    js::ce_definition_store("x-foo", js::Value::from_str("the x-foo class"));
    js::Completion c = js::compile_and_run(
        *vm,
        "var s = getComputedStyle(document.getElementById('x'));"
        "[s.color, s.getPropertyValue('margin-left'), s.marginLeft, s.getPropertyValue('no-such'),"
        " customElements.get('X-FOO'), customElements.get('x-bar')].join('|')",
        js::Env::new_root());
    // The empty text between the third and fourth values is the unknown property 'no-such', and
    // the one after the last bar is the unregistered 'x-bar', whose missing value join() writes as
    // nothing.
    EXPECT_EQ(c.value.to_string(), "rgb(1, 2, 3)|4px|4px||the x-foo class|");
    // A change by script is seen by the next snapshot (its colour resolved);
    // the old one stays as it was.
    c = js::compile_and_run(*vm,
                            "document.getElementById('x').setAttribute('style', 'color: red');"
                            "[s.color, getComputedStyle(document.getElementById('x')).color].join('|')",
                            js::Env::new_root());
    // The variable s was declared by the earlier run but is read here under a fresh root Env, so
    // it lives with the Vm and not with the Env that was passed in.
    EXPECT_EQ(c.value.to_string(), "rgb(1, 2, 3)|rgb(255, 0, 0)");
    vm.reset();
  });
}

// window.postMessage (HTML §9.3.3): the message is cloned at the call and
// arrives later as a trusted MessageEvent with the page's origin and the
// window as its source; one for another origin is dropped; bad arguments
// throw in the caller.
TEST(WindowNatives, PostMessageQueuesAClonedMessageForTheWindow) {
  js_test::on_engine_stack([] {
    // The document URL outlives this test's own objects, so the earlier value is kept and put back
    // at the end; otherwise later tests would run with this page's origin.
    const std::string saved = js::document_url();
    js::set_document_url("https://a.example/page");
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document("<body>"));
    std::vector<std::string> lines;
    js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
    std::vector<js::PageScript> scripts(1);
    // Changing sent.n to 99 right after the call shows that the copy is taken at once, since the
    // listener must still see 1. The third message names the default https port and a path, and it
    // arrives because only the origin is compared. The three bad calls fail for different reasons:
    // a function cannot be cloned, 'no origin' is not a URL, and the message is absent.
    scripts[0].text =
        "addEventListener('message', e => console.log('got', e.data.n, e.origin, e.source === window, e.isTrusted,"
        " e instanceof MessageEvent, e.cancelable));"
        "onmessage = e => console.log('handler', e.data.n);"
        "var sent = {n: 1}; postMessage(sent, '*'); sent.n = 99;"
        "window.postMessage({n: 2}); window.postMessage({n: 3}, {targetOrigin: 'https://a.example:443/x'});"
        "window.postMessage({n: 4}, 'https://b.example');"
        "for (const bad of [[() => 1, '*'], [1, 'no origin'], []]) try { postMessage(...bad) } catch (e) { console.log(e.name) }"
        "setTimeout(() => console.log('timer'));"
        "console.log('sync')";
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
    // The sink appends to the local lines by reference, so it is taken out before that vector goes
    // away.
    js::set_console_sink(nullptr);
    js::end_page(std::move(vm));
    js::set_document_url(saved);
    // The errors and 'sync' come from the running script itself. Each message then reaches the
    // addEventListener listener before the onmessage handler, as they were registered in that
    // order. Message 4 leaves no line, and the timer, though set after the messages were posted,
    // runs last.
    EXPECT_EQ(lines, (std::vector<std::string>{"DataCloneError", "SyntaxError", "TypeError", "sync",
                                               "got 1 https://a.example true true true false", "handler 1",
                                               "got 2 https://a.example true true true false", "handler 2",
                                               "got 3 https://a.example true true true false", "handler 3", "timer"}));
  });
}

TEST(WindowNatives, EngineHelpersCallableByName) {
  // Each case compares the text of its result, so an undefined or null joined into a list shows as
  // an empty slot. __ystar on a plain object returns undefined and adds no key, hence ',0'. A
  // generator-array built from 'x', which is not an Array, has no values and gives its return
  // value on the first next(). Calling return(4) on one hands back 4 but does not end it, as the
  // following next() is not done.
  const std::vector<js_test::ScriptCase> cases = {
      // __ystar collects whole before appending: an Array appended to itself doubles once.
      {"var a = [1]; __ystar(a, a); __ystar(a, 'xy'); a.join()", "1,1,x,y"},
      {"var a = [0]; function* g() { yield 1; yield 2; } __ystar(a, g()); a.join()", "0,1,2"},
      {"var o = {}; [__ystar(o, [1]), Object.keys(o).length].join()", ",0"},
      // A generator-array gives its values from where it stands, never its return value.
      {"var a = [], g = __make_generator([1, 2, 3], 9); g.next(); __ystar(a, g); a.join()", "2,3"},
      {"var a = [1]; var s = 'ab'; [__iterarr(a) === a, __iterarr(s) === s, __iterarr(null), __iterarr(5).length].join()",
       "true,true,,0"},
      {"function* g() { yield 3; } __iterarr(g()).join()", "3"},
      // A generator-array: the values, the return value once, then done.
      {"var g = __make_generator([1, 2], 9), out = [];"
       "for (var i = 0; i < 4; i++) { var r = g.next(); out.push(r.value + ':' + r.done); } out.join()",
       "1:false,2:false,9:true,undefined:true"},
      {"var g = __make_generator('x', 7); var r = g.next(); r.value + ':' + r.done", "7:true"},
      {"var g = __make_generator([1]); [g.return(4).value, g.next().done, g[Symbol.iterator]() === g].join()",
       "4,false,true"},
      {"[...__make_generator([5, 6])].join()", "5,6"},
      // __object_rest leaves out the taken keys and the hidden slots.
      {"var o = {a: 1, b: 2, c: 3}; o[Symbol('s')] = 4; Object.keys(__object_rest(o, ['b'])).join()", "a,c"},
      {"Object.keys(__object_rest([7, 8], ['0'])).join()", "1"},
  };
  js_test::expect_outcomes(cases);
}

TEST(WindowNatives, DynamicImportWithoutALoaderRejects) {
  js_test::on_engine_stack([] {
    Realm r;
    // import() returns its promise even though nothing can load the module; the failure reaches
    // script only through the rejection.
    r.eval("var p = import('./m.js'); log(p instanceof Promise);"
           "p.catch(e => log(e instanceof TypeError, e.message));");
    EXPECT_TRUE(r.settle());
    // The message ends with the specifier exactly as script wrote it, not resolved against a page
    // URL.
    EXPECT_EQ(r.joined(), "true,true dynamic import not supported: ./m.js");
  });
}

}  // namespace window_natives_test

namespace window_natives_test {

// A copy's shape as text: objects as {k:v}, Arrays as [..], a part seen
// before on the way down as "^".
std::string shape_of(const js::Value& v, std::vector<const void*>& path) {
  if (!v.is_array() && !v.is_object()) return v.to_string();
  // Only the ancestors of the current part are in path, so '^' marks a real cycle. A part shared
  // by two siblings is written out in full both times: {a: s, b: s} with s = {a: 1} gives
  // {a:{a:1},b:{a:1}}.
  if (std::find(path.begin(), path.end(), v.cell()) != path.end()) return "^";
  // Entered before the children are walked, so that a child pointing back to this part finds it.
  path.push_back(v.cell());
  std::string out;
  if (v.is_array()) {
    for (const js::Value& item : v.array_data()->items) out += (out.empty() ? "" : ",") + shape_of(item, path);
    out = "[" + out + "]";
  } else {
    for (const auto& [key, item] : v.props()->entries) out += (out.empty() ? "" : ",") + key + ":" + shape_of(item, path);
    out = "{" + out + "}";
  }
  // Each push is undone on the way out, which keeps siblings from seeing each other and leaves the
  // caller's vector as it came, ready for the next call.
  path.pop_back();
  return out;
}

TEST(ValueCopies, DeepCopyKeepsAllowedKeysSharesLeavesAndGuardsCycles) {
  js_test::on_engine_stack([] {
    Realm r;
    // The cyclic object points to itself through b, and the loop builds a chain of 200000 objects
    // nested through a, with at moving to the innermost one each time.
    r.eval("var nested = {a: 1, b: {a: 2, c: 3}, arr: [{a: 4, z: 5}, 'x']};"
           "var shared = {a: 1}; var twice = {a: shared, b: shared};"
           "var cyclic = {a: 1}; cyclic.b = cyclic; var deep = {}; var at = deep;"
           "for (var i = 0; i < 200000; i++) { at.a = {}; at = at.a; }");
    // Top-level var names of the evaluated script are found in the Vm's globals, which lets the
    // C++ side pick up the very objects script made.
    auto global = [&](const char* name) { return r.vm.globals[name]; };
    const std::vector<std::string> ab = {"a", "b"};
    const std::vector<std::string> ab_arr = {"a", "b", "arr"};
    std::vector<const void*> path;
    js::Completion c = js::deep_copy_value(global("nested"), ab_arr, js::CopyCycles::Refuse);
    ASSERT_FALSE(c.thrown);
    // The key list applies at each level: c is dropped inside b and z inside the object in arr.
    // Array items are kept whatever their index, and the leaf 'x' passes through as it is.
    EXPECT_EQ(shape_of(c.value, path), "{a:1,b:{a:2},arr:[{a:4},x]}");
    EXPECT_FALSE(js::strict_equals(c.value, global("nested")));
    c = js::deep_copy_value(global("nested"), {}, js::CopyCycles::Refuse);
    // An empty list allows no key at all; it does not mean that there is no filter.
    EXPECT_EQ(shape_of(c.value, path), "{}");
    // A part reached twice is one copy.
    c = js::deep_copy_value(global("twice"), ab, js::CopyCycles::Refuse);
    // strict_equals compares objects by identity, so this holds only if the walk remembers the
    // copy it made of a part and uses it again. Sharing is accepted even under Refuse, which turns
    // down cycles only.
    EXPECT_TRUE(js::strict_equals(js::get_member(c.value, "a"), js::get_member(c.value, "b")));
    // A cycle: refused for JSON, the same cycle for structured data.
    c = js::deep_copy_value(global("cyclic"), ab, js::CopyCycles::Refuse);
    ASSERT_TRUE(c.thrown);
    // When the copy is refused, the completion's value is the error object itself, so its message
    // can be read directly from it.
    EXPECT_EQ(js::get_member(c.value, "message").to_string(), "Converting circular structure to JSON");
    c = js::deep_copy_value(global("cyclic"), ab, js::CopyCycles::Keep);
    ASSERT_FALSE(c.thrown);
    // The copy's b must lead to the copy, not back to the source; the next check rules out that
    // the source was simply handed back.
    EXPECT_TRUE(js::strict_equals(js::get_member(c.value, "b"), c.value));
    EXPECT_FALSE(js::strict_equals(c.value, global("cyclic")));
    // Depth is the walk's own stack, not the native one.
    c = js::deep_copy_value(global("deep"), ab, js::CopyCycles::Refuse);
    EXPECT_FALSE(c.thrown);
    // Overwriting the global drops its hold on the 200000-level chain while the Realm is still
    // alive.
    r.vm.globals["deep"] = js::Value();
  });
}

}  // namespace window_natives_test
