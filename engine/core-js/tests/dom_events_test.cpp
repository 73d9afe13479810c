// Events as page scripts see them: event objects and their natives, script
// dispatch through the tree with listener options and abort signals, the
// AbortController texts, the document members and script sources.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/dom_bindings.h"
#include "js/event_objects.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace dom_events_test {

// Runs one script on an engine-sized stack against the page; its console
// lines in order.
std::vector<std::string> run_page(std::string_view html, const std::string& text, uint64_t step_limit = 50'000'000,
                                  const std::function<void()>& before = {}) {
  std::vector<std::string> lines;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document(html));
    std::vector<js::PageScript> scripts(1);
    scripts[0].text = text;
    if (before) before();
    js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
    js::PageRunOptions options;
    options.step_limit = step_limit;
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts, options);
    js::set_console_sink(nullptr);
    vm.reset();
    js::reset_page_bindings();
  });
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : " | ") + l;
  return out;
}

struct Case {
  const char* script;
  const char* want;
};

void expect_cases(std::string_view html, const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(joined(run_page(html, c.script)), c.want) << c.script;
}

TEST(DomEvents, EventObjectsHaveTheirKeysInOrderAndMergeExtras) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    js::set_fixed_clock_ms(1234);
    js::Value plain = js::make_event_object("x", {});
    js::Value merged = js::make_event_object(
        "y", {{"bubbles", js::Value::boolean(true)}, {"detail", js::Value::number(7)}, {"type", js::Value::from_str("z")}});
    js::set_fixed_clock_ms(std::nullopt);
    const std::vector<std::string> base = {"type", "bubbles", "cancelable", "defaultPrevented", "__get_isTrusted", "__trusted__",
                                           "timeStamp",
                                           "eventPhase", "composedPath", "preventDefault", "stopPropagation",
                                           "stopImmediatePropagation", "target", "currentTarget", "srcElement",
                                           "composed", "__get_returnValue", "__set_returnValue", "__get_cancelBubble",
                                           "__set_cancelBubble", "initEvent", "__event_iface__", "__class__", "NONE",
                                           "CAPTURING_PHASE", "AT_TARGET", "BUBBLING_PHASE"};
    std::vector<std::string> keys;
    for (const auto& [k, v] : plain.props()->entries) keys.push_back(k);
    EXPECT_EQ(keys, base);
    std::vector<std::string> merged_keys;
    for (const auto& [k, v] : merged.props()->entries) merged_keys.push_back(k);
    std::vector<std::string> want = base;
    want.push_back("detail");
    EXPECT_EQ(merged_keys, want);
    // A repeated base key keeps its place and takes the new value.
    EXPECT_EQ(merged.props()->entries[0].second.to_string(), "z");
    EXPECT_TRUE(merged.props()->entries[1].second.as_bool());
    EXPECT_EQ(plain.props()->entries[6].second.to_number(), 1234);
  });
}

TEST(DomEvents, ConstructorsAndTheEventNatives) {
  expect_cases("<body>", {
      // EventInit gives bubbles, cancelable and composed only (getters run,
      // in that order); other keys are not members.
      {"var e = new Event('go', {bubbles: true, __x: 1, detail: 2}); console.log(e.type, e.bubbles, e.cancelable,"
       " e.eventPhase, e.detail, '__x' in e, Object.keys(e).length, e.target, e.returnValue, e.cancelBubble)",
       "go true false 0 undefined false 22 null true false"},
      {"var seen = []; new Event('g', {get cancelable() { seen.push('c'); return 1 }, get bubbles() { seen.push('b') },"
       " get sweet() { seen.push('s') }}); console.log(seen.join(''), Event.CAPTURING_PHASE, new Event('x').AT_TARGET)",
       "bc 1 2"},
      // The interfaces need `new`; the wider ones keep their init members.
      {"var e = new MouseEvent('m', {clientX: 3}); console.log(e.type, e.clientX, typeof new KeyboardEvent('k').preventDefault);"
       " try { Event('x') } catch (err) { console.log(err.name) } try { new Event() } catch (err) { console.log(err.name) }",
       "m 3 function | TypeError | TypeError"},
      // returnValue and cancelBubble write through to the flags; initEvent
      // starts the event afresh.
      {"var e = new Event('a', {cancelable: true}); e.returnValue = false; var f = new Event('b'); f.cancelBubble = true;"
       " var g = document.createEvent('Event'); g.initEvent('h', true, true);"
       " console.log(e.defaultPrevented, e.returnValue, f.cancelBubble, g.type, g.bubbles, g.cancelable)",
       "true false true h true true"},
      {"var c = new CustomEvent('c'); var d = new CustomEvent('c', {detail: 5}); console.log(c.detail, d.detail)",
       "null 5"},
      // timeStamp is on performance.now()'s clock, not the epoch, counted
      // from the page run's start.
      {"var first = new Event('f').timeStamp, a = performance.now(), e = new MouseEvent('m'), b = performance.now();"
       " console.log(first > 0, first <= a, a <= e.timeStamp && e.timeStamp <= b, e.timeStamp < 1e9)",
       "true true true true"},
      {"var e = new Event('a'); e.preventDefault(); var f = new Event('a', {cancelable: true}); f.preventDefault();"
       " f.preventDefault(); var g = new Event('a'); g.cancelable = true; g.preventDefault();"
       " console.log(e.defaultPrevented, f.defaultPrevented, g.defaultPrevented)",
       "false true true"},
      {"var e = new Event('a'); console.log(e.composedPath().length); var d = document.createElement('div');"
       " var s = document.createElement('span'); d.appendChild(s); s.addEventListener('p', function (ev) {"
       " console.log(ev.composedPath().length, ev.composedPath()[1] === d) }); s.dispatchEvent(new Event('p'))",
       "0 | 2 true"},
  });
}

// The wider interfaces read their init dictionaries as WebIDL does: every
// member at its default when absent, converted when given (integers wrap,
// doubles refuse NaN, view must be the window), unknown keys dropped; the
// legacy init methods and getModifierState come with them.
TEST(DomEvents, UiEventInitMembersAndLegacyInits) {
  expect_cases("<body>", {
      {"var m = new MouseEvent('m'); console.log(m.clientX, m.screenY, m.button, m.buttons, m.ctrlKey, m.relatedTarget,"
       " m.detail, m.view, m.x, m.getModifierState('Shift'))",
       "0 0 0 0 false null 0 null 0 false"},
      {"var m = new MouseEvent('m', {clientX: '4.5', button: 65537, buttons: -1, detail: 2.9, which: -1, shiftKey: 1,"
       " modifierCapsLock: true, view: window, foo: 1}); console.log(m.clientX, m.x, m.button, m.buttons, m.detail,"
       " m.which, m.shiftKey, m.getModifierState('Shift'), m.getModifierState('CapsLock'), m.view === window, 'foo' in m)",
       "4.5 4.5 1 65535 2 4294967295 true true true true false"},
      {"var k = new KeyboardEvent('keydown', {key: 'a', code: 'KeyA', ctrlKey: true}); console.log(k.key, k.code,"
       " k.location, k.repeat, k.keyCode, k.getModifierState('Control'), k.DOM_KEY_LOCATION_NUMPAD)",
       "a KeyA 0 false 0 true 3"},
      {"var p = new PointerEvent('p'), w = new WheelEvent('w', {deltaY: 3}), i = new InputEvent('i'),"
       " f = new FocusEvent('f'); console.log(p.width, p.height, p.pointerType, p.isPrimary, w.deltaY, w.deltaMode,"
       " i.data, i.inputType, f.relatedTarget, new ProgressEvent('p', {loaded: 2}).loaded, new ErrorEvent('e').error)",
       "1 1  false 3 0 null  null 2 undefined"},
      // Bad members throw TypeError before an event is made.
      {"var names = []; [function () { new MouseEvent('m', {clientX: NaN}) }, function () { new UIEvent('u', {view: 7}) },"
       " function () { new FocusEvent('f', {relatedTarget: 5}) }].forEach(function (f) { try { f(); names.push('none') }"
       " catch (e) { names.push(e.name) } }); console.log(names.join(' '))",
       "TypeError TypeError TypeError"},
      // createEvent gives the interface's members; the init methods set them
      // and initialize the event, except while it is dispatched.
      {"var m = document.createEvent('MouseEvents'); console.log(m instanceof MouseEvent, m.clientY);"
       " m.initMouseEvent('click', true, true, window, 1, 2, 3, 4, 5, false, true, false, false, 2, null);"
       " console.log(m.type, m.bubbles, m.screenX, m.clientY, m.altKey, m.button, m.detail);"
       " var c = document.createEvent('CustomEvent'); c.initCustomEvent('c', false, true, {n: 1});"
       " var u = document.createEvent('UIEvents'); u.initUIEvent('u', true, false, null, 7);"
       " var k = document.createEvent('KeyboardEvent'); k.initKeyboardEvent('keyup', true, true, null, 'q', 1);"
       " console.log(c.detail.n, c.cancelable, u.detail, k.key, k.location)",
       "true 0 | click true 2 5 true 2 1 | 1 true 7 q 1"},
  });
}

// instanceof follows each event interface's parent: constructed events
// and the ones the engine makes for a dispatch alike; plain objects and
// nodes are no events.
TEST(DomEvents, EventInterfacesAnswerInstanceof) {
  expect_cases("<body><input type=checkbox id=c>", {
      {"var e = new Event('a'), c = new CustomEvent('c'), m = new MouseEvent('m'), k = new KeyboardEvent('k');"
       " console.log(e instanceof Event, c instanceof Event, c instanceof CustomEvent, e instanceof CustomEvent,"
       " m instanceof MouseEvent, m instanceof UIEvent, m instanceof Event, m instanceof KeyboardEvent,"
       " k instanceof UIEvent, k instanceof MouseEvent)",
       "true true true false true true true false true false"},
      {"console.log(new PointerEvent('p') instanceof MouseEvent, new WheelEvent('w') instanceof UIEvent,"
       " new FocusEvent('f') instanceof UIEvent, new InputEvent('i') instanceof Event,"
       " new ProgressEvent('p') instanceof UIEvent, new ProgressEvent('p') instanceof ProgressEvent,"
       " document.createEvent('Event') instanceof Event)",
       "true true true true false true true"},
      {"console.log(({type: 'x'}) instanceof Event, document.body instanceof Event, null instanceof Event,"
       " new Event('a') instanceof Node)",
       "false false false false"},
      {"var box = document.getElementById('c'); box.addEventListener('click', function (ev) {"
       " console.log(ev instanceof MouseEvent, ev instanceof UIEvent, ev instanceof Event, ev instanceof CustomEvent) });"
       " box.click(); box.addEventListener('go', function (ev) { console.log(ev instanceof Event) });"
       " box.dispatchEvent(new CustomEvent('go'))",
       "true true true false | true"},
  });
}

TEST(DomEvents, DispatchWalksCaptureTargetAndBubblePhases) {
  const char* page = "<body><div id=outer><p id=inner></p></div>";
  const char* log_fn =
      "var out = []; function log(tag) { return function (e) { out.push(tag + e.eventPhase) } }"
      "var outer = document.getElementById('outer'), inner = document.getElementById('inner');";
  auto with_log = [&](const std::string& body) { return std::string(log_fn) + body + " console.log(out.join(' '))"; };
  expect_cases(page, {
      {with_log("outer.addEventListener('e', log('oc'), true); outer.addEventListener('e', log('ob'));"
                "inner.addEventListener('e', log('t')); document.addEventListener('e', log('d'));"
                "out.push(inner.dispatchEvent(new Event('e', {bubbles: true})));").c_str(),
       "oc1 t2 ob3 d3 true"},
      // Without bubbles only capture and target listeners run.
      {with_log("outer.addEventListener('e', log('oc'), {capture: true}); outer.addEventListener('e', log('ob'));"
                "inner.addEventListener('e', log('t')); inner.dispatchEvent(new Event('e'));").c_str(),
       "oc1 t2"},
      // stopPropagation lets the node's other listeners run; the immediate
      // form ends at once.
      {with_log("inner.addEventListener('e', function (e) { out.push('a'); e.stopPropagation() });"
                "inner.addEventListener('e', log('b')); outer.addEventListener('e', log('o'));"
                "inner.dispatchEvent(new Event('e', {bubbles: true}));"
                "inner.addEventListener('f', function (e) { out.push('x'); e.stopImmediatePropagation() });"
                "inner.addEventListener('f', log('y')); inner.dispatchEvent(new Event('f'));").c_str(),
       "a b2 x"},
      // once, the duplicate check, removal and a listener added during dispatch.
      {with_log("var f = log('f'); inner.addEventListener('e', f, {once: true}); inner.addEventListener('e', f);"
                "inner.addEventListener('e', function () { inner.addEventListener('e', log('late')) });"
                "inner.dispatchEvent(new Event('e')); inner.dispatchEvent(new Event('e'));").c_str(),
       "f2 late2"},
      {with_log("var f = log('f'); inner.addEventListener('e', f, true); inner.removeEventListener('e', f);"
                "inner.dispatchEvent(new Event('e')); inner.removeEventListener('e', f, true);"
                "inner.dispatchEvent(new Event('e')); inner.addEventListener('e', f); inner.addEventListener('e', f, true);"
                "inner.removeEventListener('e'); inner.dispatchEvent(new Event('e'));").c_str(),
       "f2"},
      // A cancelled event dispatches false; one listener's error does not stop the next.
      {with_log("inner.addEventListener('e', function (e) { e.preventDefault(); throw new Error('boom') });"
                "inner.addEventListener('e', log('next'));"
                "out.push(inner.dispatchEvent(new Event('e', {cancelable: true})));").c_str(),
       "Uncaught Error: boom | next2 false"},
      // A listener's exception is reported to the window's error listeners,
      // once: an error listener that throws is only a console line.
      {with_log("addEventListener('error', function (e) { out.push('reported ' + e.message, e.error.name);"
                " throw new Error('again') }); inner.addEventListener('e', function () { throw new TypeError('bad') });"
                "inner.dispatchEvent(new Event('e'));").c_str(),
       "Uncaught TypeError: bad | Uncaught Error: again | reported Uncaught TypeError: bad TypeError"},
      {"try { document.dispatchEvent(42) } catch (e) { console.log(e.name) }", "TypeError"},
  });
}

TEST(DomEvents, EventHandlerAttributesAndTheirPlaceAmongListeners) {
  const char* page =
      "<body><p id=p onclick=\"out.push('attr ' + this.id + ' ' + event.type)\"></p>"
      "<i id=bad onclick=\"out.push(\"></i>";
  const char* prefix = "var out = []; var p = document.getElementById('p');";
  auto run = [&](const std::string& body) { return std::string(prefix) + body + " console.log(out.join(' '))"; };
  expect_cases(page, {
      // A parsed attribute was set before any script listener.
      {run("p.addEventListener('click', function () { out.push('listener') }); p.click();").c_str(),
       "attr p click listener"},
      // The IDL attribute reads the compiled handler; a new value keeps the
      // record's place, null removes it and a primitive reads as null.
      {run("out.push(typeof p.onclick, p.onclick === p.onclick);"
           "p.addEventListener('click', function () { out.push('listener') });"
           "p.onclick = function (e) { out.push('idl ' + (this === p)) }; p.click();"
           "p.onclick = null; out.push(String(p.onclick)); p.click(); p.onclick = 5; out.push(String(p.onclick));").c_str(),
       "function true idl true listener null listener null"},
      // Set again after null, the handler runs after the listeners added meanwhile.
      {run("p.onclick = null; p.addEventListener('click', function () { out.push('l') });"
           "p.setAttribute('onclick', 'out.push(\"set\")'); p.click(); p.removeAttribute('onclick');"
           "out.push(String(p.onclick)); p.click();").c_str(),
       "l set null l"},
      // removeEventListener of every listener of a type leaves the handler.
      {run("p.addEventListener('click', function () { out.push('l') }); p.removeEventListener('click'); p.click();").c_str(),
       "attr p click"},
      // false cancels a cancelable event.
      {run("var d = document.createElement('div'); d.onfoo = 1; d.setAttribute('onclick', 'return false');"
           "out.push(d.dispatchEvent(new Event('click', {cancelable: true})), d.dispatchEvent(new Event('click')));"
           "out.push(typeof d.onfoo);").c_str(),
       "false true number"},
      // A body that does not parse is reported and reads as null.
      {run("out.push(String(document.getElementById('bad').onclick));").c_str(),
       "Uncaught SyntaxError: unexpected '}' in expression (near: ( function onclick ( event ) { out . push ( } >>> ) "
       "Eof) (the onclick handler of <i id=bad>) | null"},
      // Text nodes have no handlers.
      {"console.log(typeof document.createTextNode('t').onclick)", "undefined"},
  });
}

TEST(DomEvents, WindowHandlersTheBodyForwardsAndTheErrorForm) {
  expect_cases("<body onload=\"console.log('body load ' + event.type)\">", {
      {"console.log(typeof window.onload, window.onload === onload, document.body.onload === onload)",
       "function true true | body load load"},
      // A bare assignment is the window's handler and replaces the body's.
      {"onload = function () { console.log('bare') }; console.log(window.onload === onload)", "true | bare"},
  });
  expect_cases("<body>", {
      // The window's error handler takes the error's fields; true cancels.
      {"var seen; onerror = function (message, source, line, col, error) { seen = [message, error.message]; return true };"
       "var p = document.body; p.addEventListener('e', function () { throw new Error('x') });"
       "p.dispatchEvent(new Event('e')); console.log(seen.join(','), typeof onclick, onclick)",
       "Uncaught Error: x,x object null"},
  });
}

TEST(DomEvents, ClicksToggleCheckboxesUnlessCancelled) {
  const char* page = "<body><input id=c type=checkbox><input id=r type=radio checked>";
  const char* prefix =
      "var out = []; var c = document.getElementById('c'), r = document.getElementById('r');"
      "c.oninput = function () { out.push('input') }; c.onchange = function () { out.push('change') };";
  auto run = [&](const std::string& body) { return std::string(prefix) + body + " console.log(out.join(' '))"; };
  expect_cases(page, {
      {run("out.push(c.checked, r.checked); c.onclick = function () { out.push('in ' + c.checked) }; c.click();"
           "out.push(c.checked);").c_str(),
       "false true in true input change true"},
      // Cancelled: the toggle is undone and no change fires.
      {run("c.onclick = function () { return false }; c.click(); out.push(c.checked);").c_str(), "false"},
      // Only a MouseEvent activates; one at a child activates when it bubbles.
      {run("c.dispatchEvent(new Event('click')); out.push(c.checked);"
           "var s = document.createElement('span'); var l = document.createElement('label'); l.appendChild(s);"
           "c.appendChild(s); s.dispatchEvent(new MouseEvent('click')); out.push(c.checked);"
           "s.dispatchEvent(new MouseEvent('click', {bubbles: true})); out.push(c.checked);").c_str(),
       "false false input change true"},
      // A disabled control ignores click(); script sets checked directly.
      {run("c.setAttribute('disabled', ''); c.click(); out.push(c.checked); c.checked = 1; out.push(c.checked);").c_str(),
       "false true"},
  });
}

TEST(DomEvents, AbortSignalsTheirTextsAndListenerRemoval) {
  expect_cases("<body>", {
      {"var c = new AbortController(); var s = c.signal; console.log(s.aborted, s.reason, s.onabort, s.throwIfAborted());"
       " c.abort(); console.log(s.aborted, s.reason.name, s.reason.message);"
       " try { s.throwIfAborted() } catch (e) { console.log(e === s.reason, e.name) }",
       "false undefined null undefined | true AbortError signal is aborted without reason | true AbortError"},
      {"var c = new AbortController(); var r = {}; c.abort(r); try { c.signal.throwIfAborted() } catch (e) {"
       " console.log(e === r) }",
       "true"},
      {"var a = AbortSignal.abort(42), b = AbortSignal.timeout(0); console.log(a.aborted, a.reason, b.aborted);"
       " console.log(AbortSignal.abort().reason.name)",
       "true 42 false | AbortError"},
      // A signal is an event target: abort fires one "abort" event to its
      // listeners in order, then onabort; removal takes only the matching
      // listener; a second abort fires nothing.
      {"var c = new AbortController(), out = []; function f(e) { out.push('f' + e.type + (e.target === c.signal)) }"
       " function g() { out.push('g') } c.signal.addEventListener('abort', f); c.signal.addEventListener('abort', f);"
       " c.signal.addEventListener('abort', g); c.signal.onabort = function () { out.push('on') };"
       " var r = c.signal.removeEventListener('abort', g); c.signal.removeEventListener('abort', function () {});"
       " c.signal.addEventListener('abort', function () { out.push('once') }, {once: true});"
       " c.abort(); c.abort(); console.log(out.join(' '), r, c.signal.onabort !== null)",
       "faborttrue once on undefined true"},
      // Listeners added with a signal go at its abort; an already aborted
      // signal registers nothing.
      {"var c = new AbortController(), n = 0; function f() { n++ } document.addEventListener('e', f);"
       " document.addEventListener('e', f, {signal: c.signal}); document.dispatchEvent(new Event('e')); c.abort();"
       " document.dispatchEvent(new Event('e')); document.addEventListener('e', f, {signal: c.signal});"
       " document.dispatchEvent(new Event('e')); console.log(n)",
       "1"},
  });
}

// Each inline handler compiles on its own: a text that closes the function
// early runs nothing and drops only its handler, with a console line.
// new EventTarget() and AbortSignal dispatch at the object alone.
TEST(DomEvents, ObjectEventTargets) {
  expect_cases("<body>", {
      {"var t = new EventTarget(), out = []; function f(e) { out.push(e.type + e.eventPhase + (e.target === t)) }"
       " t.addEventListener('x', f); t.addEventListener('x', f); t.addEventListener('x', function (e) { e.preventDefault() },"
       " {once: true}); var r1 = t.dispatchEvent(new Event('x', {cancelable: true}));"
       " var r2 = t.dispatchEvent(new Event('x', {cancelable: true})); t.removeEventListener('x', f);"
       " t.dispatchEvent(new Event('x')); console.log(out.join(' '), r1, r2)",
       "x2true x2true false true"},
      {"var s = new AbortController().signal, n = 0; s.onabort = function () { n++ }; s.dispatchEvent(new Event('abort'));"
       " console.log(n, s.aborted)",
       "1 false"},
      // A signal option works on object targets too: its abort removes the
      // listener from every target it was added to; an aborted one adds none.
      {"var c = new AbortController(), t = new EventTarget(), u = new EventTarget(), n = 0; function f() { n++ }"
       " t.addEventListener('x', f, {signal: c.signal}); u.addEventListener('x', f, {signal: c.signal});"
       " t.addEventListener('x', function () { n += 10 }); t.dispatchEvent(new Event('x')); c.abort();"
       " t.dispatchEvent(new Event('x')); u.dispatchEvent(new Event('x')); t.addEventListener('y', f, {signal: c.signal});"
       " t.dispatchEvent(new Event('y')); var bad; try { t.addEventListener('z', f, {signal: 1}) } catch (e) { bad = e.name }"
       " console.log(n, bad)",
       "21 TypeError"},
  });
}

// Node ids repeat across documents: listeners stay with their document.
TEST(DomEvents, ListenersBelongToTheirDocument) {
  expect_cases("<body>", {
      {"var doc = document.implementation.createHTMLDocument('x'), out = [];"
       " doc.addEventListener('e', function () { out.push('other') });"
       " document.addEventListener('e', function () { out.push('page') });"
       " document.dispatchEvent(new Event('e')); doc.dispatchEvent(new Event('e'));"
       " doc.removeEventListener('e'); document.dispatchEvent(new Event('e')); console.log(out.join(' '))",
       "page other page"},
  });
}

TEST(DomEvents, InlineHandlersCompileOneByOne) {
  const char* page =
      "<body><button id=a onclick=\"});console.log('escaped');(function(){\">a</button>"
      "<button id=b onclick=\"console.log('b ran', event.type, this.id)\">b</button>"
      "<button id=c onclick=\"console.log(\">c</button>";
  expect_cases(page, {
      {"document.getElementById('a').click(); document.getElementById('b').click(); document.getElementById('c').click();",
       "SyntaxError: the onclick handler of <button id=a> is not a valid function body | b ran click b | "
       "Uncaught SyntaxError: unexpected '}' in expression (near: ( function onclick ( event ) { console . log ( } >>> ) Eof)"
       " (the onclick handler of <button id=c>)"},
      // Assigning onclick replaces the handler in its place.
      {"var b = document.getElementById('b'); b.onclick = function () { console.log('new') }; b.click();"
       " b.onclick = null; b.click(); console.log(b.onclick)",
       "new | null"},
  });
}

TEST(DomEvents, DispatchStormsAreBounded) {
  struct Storm {
    const char* script;
    const char* stop;  // a text of the line that ends it
  };
  const std::vector<Storm> storms = {
      // Nested dispatch from a listener ends at the call depth bound.
      {"document.addEventListener('e', function () { document.dispatchEvent(new Event('e')) });"
       "document.dispatchEvent(new Event('e')); console.log('after')",
       "maximum call stack"},
      // A listener dispatching without end runs out of steps.
      {"document.addEventListener('e', function () { for (;;) document.dispatchEvent(new Event('f')) });"
       "document.dispatchEvent(new Event('e')); console.log('after')",
       "step limit"},
  };
  for (const Storm& s : storms) {
    const std::string lines = joined(run_page("<body>", s.script, 2'000'000));
    EXPECT_NE(lines.find(s.stop), std::string::npos) << lines;
  }
}

TEST(DomEvents, DocumentMembersAndCollections) {
  const char* page =
      "<!doctype html><title>  A \n title </title><body><form id=f1></form><img id=i1>"
      "<a id=a1 href=x name=n>1</a><a id=a2>2</a><area id=r1 href=y><a id=a3 name=m>3</a>"
      "<link rel='alternate  Stylesheet' href=s.css><style>p{}</style><template><style>q{}</style></template>"
      "<script id=s1>0</script>";
  expect_cases(page, {
      {"function ids(list) { return Array.from(list, function (e) { return e.id }).join(',') }"
       " console.log(ids(document.forms), ids(document.links), ids(document.anchors), ids(document.scripts))",
       "f1 a1,r1 a1,a3 s1"},
      // Collections are live and in tree order: an image inserted first comes first.
      {"var c = document.images, i = document.createElement('img'); i.id = 'new';"
       " document.body.insertBefore(i, document.body.firstChild);"
       " console.log(Array.from(c, function (e) { return e.id }).join(','), c === document.images)",
       "new,i1 true"},
      {"console.log(document.styleSheets.length, document.styleSheets[0].href, document.styleSheets[2].cssText)",
       "3 s.css q{}"},
      {"console.log(document.title, document.characterSet, document.body.characterSet, document.readyState,"
       " document.documentElement.readyState, document.contentType, document.doctype.nodeName)",
       // A script the parser runs reads the document still loading.
       "A title UTF-8 undefined loading loading text/html html"},
      {"console.log(document.currentScript === null, document.body.body, document.defaultView === window)",
       "true undefined true"},
      {"var a = document.getElementById('a1'); a.setAttribute('Data-K', 'v'); console.log(a.getAttribute('data-k'),"
       " a.hasAttribute('DATA-K'), a.getAttribute('none')); a.removeAttribute('data-k'); console.log(a.hasAttribute('data-k'))",
       "v true null | false"},
      {"console.log(Array.from(document.getElementsByName('n'), function (e) { return e.id }).join(','),"
       " document.getElementsByName('none').length, document.body.getElementsByName)",
       "a1 0 undefined"},
      {"console.log(document.getElementsByTagName('A').length, document.getElementsByTagName('*').length > 10,"
       " document.body.contains(document.getElementById('a2')), document.getElementById('a2').contains(document.body))",
       "3 true true false"},
  });
}

TEST(DomEvents, TheWindowsLocationAndURLMembers) {
  auto at_page = [] { js::store_page_string("http://a.test:81/x/y.html?q=1#h"); };
  EXPECT_EQ(joined(run_page("<body>",
                            "console.log(location.pathname, location.search, location.hash, location.host,"
                            " location.origin, document.URL, document.body.location.pathname)",
                            50'000'000, at_page)),
            "/x/y.html ?q=1 #h a.test:81 http://a.test:81 http://a.test:81/x/y.html?q=1#h /x/y.html");
}

std::string g_fetched_url;

base::Result<js::ScriptResponse> answering_fetcher(std::string_view url) {
  g_fetched_url = std::string(url);
  if (url.ends_with("/gone.js")) return js::ScriptResponse{404, "<h1>not here</h1>"};
  if (url.ends_with("/down.js")) return std::unexpected("connection refused");
  if (url.ends_with("/run.js")) return js::ScriptResponse{200, "console.log('external ran')"};
  return js::ScriptResponse{200, "ok()"};
}

TEST(DomEvents, ScriptSourcesFromDataUrlsAndTheFetcher) {
  struct SourceCase {
    const char* url;
    const char* text;   // expected text, or
    const char* error;  // the expected error
  };
  const std::vector<SourceCase> cases = {
      {"data:,a%20b%3D1", "a b=1", nullptr},
      {"data:text/javascript;charset=x-base64ish,YQ==", "a", nullptr},
      {"data:;base64,/w==", nullptr, "data url is not utf-8"},
      {"data:,%FF", "\xEF\xBF\xBD", nullptr},
      {"data:;base64,@@", nullptr, "bad base64 in data url"},
      {"data:nocomma", nullptr, "malformed data url"},
      {"http://[bad", nullptr, "cannot resolve script url http://[bad"},
      {"/a/ok.js", "ok()", nullptr},
      {"gone.js", nullptr, "script load failed: status 404"},
      {"down.js", nullptr, "connection refused"},
  };
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::store_page_string("http://127.0.0.1:9/dir/page.html");
    js::set_script_fetcher(answering_fetcher);
    js::reset_script_source_count();
    for (const SourceCase& c : cases) {
      base::Result<std::string> got = js::fetch_script_source(c.url);
      if (c.text) {
        EXPECT_TRUE(got.has_value()) << c.url << ": " << (got ? "" : got.error());
        if (got) {
          EXPECT_EQ(*got, c.text) << c.url;
        }
      } else {
        EXPECT_FALSE(got.has_value()) << c.url;
        if (!got) {
          EXPECT_EQ(got.error(), c.error) << c.url;
        }
      }
    }
    // Relative sources resolve against the page URL; upper-case DATA: is
    // not decoded here but goes to the fetcher like any other URL.
    (void)js::fetch_script_source("sub/x.js");
    EXPECT_EQ(g_fetched_url, "http://127.0.0.1:9/dir/sub/x.js");
    (void)js::fetch_script_source("DATA:,x");
    EXPECT_EQ(g_fetched_url, "data:,x");
    // A run loads at most so many external sources; data URLs do not count.
    js::reset_script_source_count();
    size_t loaded = 0;
    for (size_t i = 0; i < js::kMaxScriptSourcesPerRun + 5; ++i) loaded += js::fetch_script_source("x.js").has_value();
    EXPECT_EQ(loaded, js::kMaxScriptSourcesPerRun);
    EXPECT_EQ(js::fetch_script_source("x.js").error(), "too many script sources");
    EXPECT_TRUE(js::fetch_script_source("data:,1").has_value());
    js::set_script_fetcher(nullptr);
    js::reset_script_source_count();
  });
}

TEST(DomEvents, AScriptThatFailedToLoadFiresErrorAndRunsNothing) {
  std::vector<std::string> lines;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document("<script id=s src=gone.js></script>"));
    std::vector<js::PageScript> scripts(2);
    scripts[0].text = "document.getElementById('s').addEventListener('error', function (e) {"
                      " console.log('error event', e.type, e.target.id) })";
    scripts[1].url = "gone.js";
    scripts[1].text = "console.log('must not run')";
    js::PageRunOptions options;
    options.load_failures.push_back({1, "script load failed: status 404", std::nullopt});
    {
      auto d = doc->borrow();
      std::vector<size_t> all;
      d->descendants(d->root(), all);
      for (size_t n : all)
        if (d->get_attribute(n, "id") == "s") options.load_failures[0].node = n;
    }
    js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts, options);
    js::set_console_sink(nullptr);
    vm.reset();
    js::reset_page_bindings();
  });
  EXPECT_EQ(joined(lines), "script load failed: status 404 (in gone.js) | error event error s");
}

TEST(DomEvents, InsertedScriptsRunAfterTheScriptThatInsertedThem) {
  const std::string script =
      "function add(src) { var s = document.createElement('script'); s.src = src;"
      " s.addEventListener('load', function () { console.log('load ' + src) });"
      " s.addEventListener('error', function () { console.log('error ' + src) });"
      " document.body.appendChild(s) }"
      "add('run.js'); add('gone.js');"
      "var inline = document.createElement('script'); inline.textContent = 'console.log(\"inline ran\")';"
      "document.body.insertBefore(inline, document.body.firstChild); console.log('inserted')";
  auto with_fetcher = [] {
    js::store_page_string("http://127.0.0.1:9/page.html");
    js::set_script_fetcher(answering_fetcher);
  };
  const std::string lines = joined(run_page("<body>", script, 50'000'000, with_fetcher));
  js::set_script_fetcher(nullptr);
  EXPECT_EQ(lines,
            "inserted | external ran | load run.js | script load failed: status 404 (in gone.js) | error gone.js"
            " | inline ran");
}

}  // namespace dom_events_test
