// Input handed to a page's scripts and what dispatch does around it: the
// input entries (keys, clicks, control values, resize, scroll), the
// activation behaviours of clicks, the dispatch path's listener rules, the
// dispatch flag and nesting bound, appendChild's inline scripts and the
// tree checks of insertion.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/dom_bindings.h"
#include "js/env.h"
#include "js/event_loop.h"
#include "js/input_delivery.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace dom_input_test {

using Inputs = std::function<void(js::Vm&, const dom::SharedDocument&)>;

// Runs the script as the page's, then the inputs on the settled page, each
// followed by a drain; the console lines joined by " | ".
std::string run_page(std::string_view html, const std::string& script, const Inputs& inputs = {},
                     const std::string& url = "about:blank", uint64_t step_limit = 50'000'000) {
  std::string out;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::store_page_string(url);
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document(html));
    std::vector<js::PageScript> scripts(1);
    scripts[0].text = script;
    js::set_console_sink([&](uint8_t, std::string_view line) { out += (out.empty() ? "" : " | ") + std::string(line); });
    js::PageRunOptions options;
    options.step_limit = step_limit;
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts, options);
    if (inputs) inputs(*vm, doc);
    js::run_host_events_and_jobs(*vm);
    js::set_console_sink(nullptr);
    js::end_page(std::move(vm));
  });
  return out;
}

// The node of the first element whose id is `id`.
size_t by_id(const dom::SharedDocument& doc, std::string_view id) {
  auto d = doc->borrow();
  for (size_t n = 0; n < d->size(); ++n)
    if (d->node(n).is_element() && d->get_attribute(n, "id") == std::optional<std::string_view>(id)) return n;
  ADD_FAILURE() << "no element " << id;
  return 0;
}

void focus(const dom::SharedDocument& doc, std::string_view id) {
  const size_t n = by_id(doc, id);
  (void)doc->borrow_mut()->focus(n);
}

// Logs every listed event at the element as "type:key:value".
constexpr const char* kLogControl =
    "function logAt(el, types) { types.forEach(function (t) { el.addEventListener(t, function (e) {"
    " console.log(t + ':' + (e.key || '') + ':' + el.value + ':' + e.isTrusted) }) }) }";

TEST(DomInput, KeysEditTheFocusedControlAndFireTheirEvents) {
  const std::string script = std::string(kLogControl) +
                             "logAt(document.getElementById('q'), ['keydown', 'keypress', 'input', 'keyup', 'change']);"
                             "document.getElementById('q').addEventListener('keydown', function (e) {"
                             " if (e.key === 'x') e.preventDefault() });";
  const char* page = "<input id=q><textarea id=t>pre</textarea><input id=c type=checkbox>";
  // Typing a, b, Backspace leaves "a", each character with its input event.
  EXPECT_EQ(run_page(page, script,
                     [](js::Vm& vm, const dom::SharedDocument& doc) {
                       focus(doc, "q");
                       for (const char* key : {"a", "b", "Backspace"}) js::deliver_key(vm, doc, key);
                     }),
            "keydown:a::true | keypress:a::true | input::a:true | keyup:a:a:true | keydown:b:a:true | "
            "keypress:b:a:true | input::ab:true | keyup:b:ab:true | keydown:Backspace:ab:true | input::a:true | "
            "keyup:Backspace:a:true");
  // Backspace on nothing edits nothing; Enter commits with change; Shift
  // only goes down and up; a cancelled keydown types nothing.
  EXPECT_EQ(run_page(page, script,
                     [](js::Vm& vm, const dom::SharedDocument& doc) {
                       focus(doc, "q");
                       for (const char* key : {"Backspace", "Enter", "Shift", "x"}) js::deliver_key(vm, doc, key);
                     }),
            "keydown:Backspace::true | keyup:Backspace::true | keydown:Enter::true | keypress:Enter::true | "
            "keyup:Enter::true | change:::true | keydown:Shift::true | keyup:Shift::true | keydown:x::true | "
            "keyup:x::true");
  // A textarea starts from its text; a checkbox takes no text; no focus: nothing.
  EXPECT_EQ(run_page(page, std::string(kLogControl) + "logAt(document.getElementById('t'), ['input']);"
                     "logAt(document.getElementById('c'), ['keydown', 'input']);",
                     [](js::Vm& vm, const dom::SharedDocument& doc) {
                       js::deliver_key(vm, doc, "z");
                       focus(doc, "t");
                       js::deliver_key(vm, doc, "!");
                       focus(doc, "c");
                       js::deliver_key(vm, doc, "y");
                     }),
            "input::pre!:true | keydown:y:on:true");
}

TEST(DomInput, ClicksFocusAndRunActivationBehaviours) {
  const char* page =
      "<form id=f><input id=c type=checkbox><input id=r1 type=radio name=g checked><input id=r2 type=radio name=g>"
      "<label id=l><span id=s>tick</span><input id=inner type=checkbox></label>"
      "<label id=lf for=c>for c</label><a id=a href=next.html><i id=ai>link</i></a><p id=p>text</p>"
      "<button id=b>send</button><button id=off disabled>off</button></form>";
  const std::string script =
      "var out = []; function log(e) { out.push(e.type + ' ' + e.target.id) }"
      "['c', 'r1', 'r2', 'inner', 'b', 'off'].forEach(function (id) { var el = document.getElementById(id);"
      " ['click', 'input', 'change'].forEach(function (t) { el.addEventListener(t, log) }) });"
      "document.getElementById('f').addEventListener('submit', function (e) { out.push('submit'); e.preventDefault() });";
  struct Case {
    std::vector<const char*> ids;
    const char* want;
  };
  const std::vector<Case> cases = {
      // The checkbox toggles twice, firing click, input and change each time.
      {{"c", "c"}, "click c input c change c click c input c change c 0100 focus c"},
      // Checking r2 unchecks r1; clicking the checked r2 again changes nothing.
      {{"r2", "r2"}, "click r2 input r2 change r2 click r2 0010 focus r2"},
      // A span inside a label clicks the label's control (the focus stays
      // off it: only the clicked node's ancestors are searched); a for
      // attribute names its control.
      {{"s", "lf"}, "click inner input inner change inner click c input c change c 1101 focus none"},
      // A link's navigation is recorded, not followed; a submit button
      // fires submit at its form; a disabled button takes nothing; a click
      // on plain text clears the focus.
      {{"ai", "b", "off", "p"}, "click b submit 0100 nav http://pages.test/dir/next.html focus none"},
  };
  for (const Case& c : cases) {
    std::string got;
    (void)run_page(
        page, script,
        [&](js::Vm& vm, const dom::SharedDocument& doc) {
          for (const char* id : c.ids) js::deliver_click(vm, doc, by_id(doc, id));
          js::run_host_events_and_jobs(vm);
          js::Completion log = js::compile_and_run(
              vm, "out.join(' ') + ' ' + ['c', 'r1', 'r2', 'inner'].map(function (id) {"
                  " return document.getElementById(id).checked ? 1 : 0 }).join('')", js::Env::new_root());
          got = log.value.to_string();
          for (const std::string& url : js::take_navigation_requests()) got += " nav " + url;
          auto d = doc->borrow();
          const std::optional<size_t> f = d->focused();
          got += " focus " + (f ? std::string(*d->get_attribute(*f, "id")) : std::string("none"));
        },
        "http://pages.test/dir/page.html");
    EXPECT_EQ(got, c.want) << c.ids.front();
  }
}

// A click that moves the focus fires blur and focusout at the element
// losing it, then focus and focusin at the one gaining it, all trusted; a
// click on the focused element or on plain text with nothing focused fires
// none of them.
TEST(DomInput, ClicksMoveTheFocusWithItsEvents) {
  const char* page = "<input id=a><input id=b><p id=p>text</p>";
  const std::string script =
      "var out = []; ['a', 'b'].forEach(function (id) { var el = document.getElementById(id);"
      " ['focus', 'blur', 'focusin', 'focusout'].forEach(function (t) { el.addEventListener(t, function (e) {"
      "  out.push(t + ' ' + id + (e.isTrusted ? '' : ' untrusted')) }) }) });";
  struct Case {
    std::vector<const char*> ids;
    const char* want;
  };
  const std::vector<Case> cases = {
      {{"a"}, "focus a,focusin a"},
      {{"a", "a"}, "focus a,focusin a"},
      {{"a", "b"}, "focus a,focusin a,blur a,focusout a,focus b,focusin b"},
      {{"a", "p"}, "focus a,focusin a,blur a,focusout a"},
      {{"p"}, ""},
  };
  for (const Case& c : cases) {
    std::string got;
    (void)run_page(
        page, script,
        [&](js::Vm& vm, const dom::SharedDocument& doc) {
          for (const char* id : c.ids) js::deliver_click(vm, doc, by_id(doc, id));
          js::run_host_events_and_jobs(vm);
          got = js::compile_and_run(vm, "out.join()", js::Env::new_root()).value.to_string();
        },
        "http://pages.test/page.html");
    EXPECT_EQ(got, c.want) << c.ids.back();
  }
}

TEST(DomInput, ControlValuesResizeAndScroll) {
  const std::string script =
      "var q = document.getElementById('q'); ['input', 'change'].forEach(function (t) {"
      " q.addEventListener(t, function (e) { console.log(t, q.value, e.bubbles) }) });"
      "addEventListener('resize', function (e) { console.log('resize', innerWidth, innerHeight, e.bubbles) });"
      "document.addEventListener('scroll', function () { console.log('scroll', scrollY, window.pageYOffset) });";
  EXPECT_EQ(run_page("<input id=q value=old>", script,
                     [](js::Vm& vm, const dom::SharedDocument& doc) {
                       js::set_control_value(vm, doc, by_id(doc, "q"), "new");
                       // The same text again still fires both.
                       js::set_control_value(vm, doc, by_id(doc, "q"), "new");
                       js::dispatch_resize(vm, doc, 640, -5);
                       js::dispatch_scroll(vm, doc, 120);
                       js::dispatch_scroll(vm, doc, -20);
                     }),
            "input new true | change new true | input new true | change new true | resize 640 0 false | "
            "scroll 120 120 | scroll 0 0");
}

// The dispatch path and its listener rules, each case a script whose log
// it prints.
TEST(DomInput, DispatchPathTable) {
  const char* page = "<body><div id=o><p id=i></p></div>";
  const char* prefix =
      "var out = [], o = document.getElementById('o'), i = document.getElementById('i');"
      "function log(tag) { return function (e) { out.push(tag + e.eventPhase) } }";
  struct Case {
    const char* body;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"document.addEventListener('e', log('dc'), true); o.addEventListener('e', log('oc'), true);"
       "i.addEventListener('e', log('t')); o.addEventListener('e', log('ob')); document.addEventListener('e', log('db'));"
       "i.dispatchEvent(new Event('e', {bubbles: true}));",
       "dc1 oc1 t2 ob3 db3"},
      // At the target the capture listeners run first, as on the way down.
      {"i.addEventListener('e', log('tb')); i.addEventListener('e', log('tc'), true); i.dispatchEvent(new Event('e'));",
       "tc2 tb2"},
      // A listener removed by an earlier one of the same dispatch is not called.
      {"var g = log('g'); i.addEventListener('e', function () { out.push('f'); i.removeEventListener('e', g);"
       " o.removeEventListener('e', g) }); i.addEventListener('e', g); o.addEventListener('e', g);"
       "i.dispatchEvent(new Event('e', {bubbles: true}));",
       "f"},
      // One added during dispatch waits for the next; once runs once.
      {"i.addEventListener('e', function () { i.addEventListener('e', log('late')) }, {once: true});"
       "i.dispatchEvent(new Event('e')); i.dispatchEvent(new Event('e'));",
       "late2"},
      // passive listeners cannot cancel; the caller reads defaultPrevented.
      {"i.addEventListener('e', function (e) { e.preventDefault(); out.push('p' + e.defaultPrevented) }, {passive: true});"
       "var ev = new Event('e', {cancelable: true}); out.push(i.dispatchEvent(ev), ev.defaultPrevented);"
       "i.addEventListener('f', function (e) { e.preventDefault() }); var f = new Event('f', {cancelable: true});"
       "out.push(i.dispatchEvent(f), f.defaultPrevented);",
       "pfalse true false false true"},
      {"i.addEventListener('e', function (e) { out.push('a'); e.stopImmediatePropagation() });"
       "i.addEventListener('e', log('b')); o.addEventListener('e', log('o')); i.dispatchEvent(new Event('e', {bubbles: true}));",
       "a"},
      // Dispatching the event that is being dispatched is refused; after
      // the dispatch it may go again, its path gone.
      {"var ev = new Event('e'); i.addEventListener('e', function () { try { o.dispatchEvent(ev) } catch (x) {"
       " out.push(x.name, x instanceof DOMException) } }); i.dispatchEvent(ev); out.push(ev.composedPath().length,"
       " ev.eventPhase, ev.currentTarget); i.dispatchEvent(ev);",
       "InvalidStateError true 0 0  InvalidStateError true"},
      // Only an initialized Event goes: a plain object is a TypeError, a
      // created event before initEvent an InvalidStateError; a dispatch
      // by script is never trusted, on a node or an EventTarget.
      {"var names = [], t = new EventTarget(); [[i, {type: 'e'}], [i, document.createEvent('Event')],"
       " [t, {type: 'e'}], [t, document.createEvent('Event')]].forEach(function (p) { try { p[0].dispatchEvent(p[1]) }"
       " catch (x) { names.push(x.name) } }); out.push(names.join(' '));"
       "var made = document.createEvent('Event'); made.initEvent('e', false, false);"
       "i.addEventListener('e', function (e) { out.push(e.isTrusted) }); i.dispatchEvent(made);",
       "TypeError InvalidStateError TypeError InvalidStateError false"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run_page(page, std::string(prefix) + c.body + " console.log(out.join(' '))"), c.want) << c.body;
}

// isTrusted is one unforgeable getter on every event; a click the user
// made is trusted while it is delivered and stops being so once script
// sends it again.
TEST(DomInput, ATrustedEventSentAgainByScriptIsNotTrusted) {
  const std::string got = run_page(
      "<body><p id=p>x</p><i id=i></i>",
      "var log = [], p = document.getElementById('p'), i = document.getElementById('i');"
      "p.addEventListener('click', function (e) { log.push(e.isTrusted); setTimeout(function () {"
      " e.isTrusted = false; log.push(e.isTrusted); i.dispatchEvent(e); console.log(log.join(' ')) }) });"
      "i.addEventListener('click', function (e) { log.push('again ' + e.isTrusted) });"
      "var d = Object.getOwnPropertyDescriptor(new Event('a'), 'isTrusted');"
      "log.push(typeof d.get, d.get === Object.getOwnPropertyDescriptor(new Event('b'), 'isTrusted').get);",
      [](js::Vm& vm, const dom::SharedDocument& doc) {
        js::deliver_click(vm, doc, by_id(doc, "p"));
        js::run_until_idle(vm);
      });
  EXPECT_EQ(got, "function true true true again false");
}

// A dispatch from a listener nests only to the native call bound: the
// innermost throws RangeError, which each level's dispatch reports, and the
// page goes on; the process stack is never at risk.
TEST(DomInput, NestedDispatchEndsWithRangeError) {
  const std::string got = run_page(
      "<body>",
      "var depth = 0, names = {}; document.addEventListener('e', function () { depth++;"
      " try { document.dispatchEvent(new Event('e')) } catch (x) { names[x.name] = 1 } });"
      "document.dispatchEvent(new Event('e')); console.log('after', depth > 10, depth <= 512)");
  EXPECT_NE(got.find("RangeError"), std::string::npos) << got.substr(0, 300);
  EXPECT_NE(got.find("after true true"), std::string::npos) << got.substr(got.size() > 300 ? got.size() - 300 : 0);
}

TEST(DomInput, AppendChildRunsInsertedScriptsAndChecksTheTree) {
  const char* page = "<body><div id=d><p id=p></p></div>";
  struct Case {
    const char* script;
    const char* want;
  };
  const std::vector<Case> cases = {
      // The inline script ran, and its promise job drained, before appendChild returned.
      {"var s = document.createElement('script'); s.textContent = 'window.x = 1; Promise.resolve().then(function () {"
       " window.y = 2 })'; document.body.appendChild(s); console.log(window.x, window.y)",
       "1 2"},
      // A node into itself or its own descendant: HierarchyRequestError, nothing moved.
      {"var d = document.getElementById('d'), p = document.getElementById('p'); var names = [];"
       "[[d, d], [p, d], [d, document.body]].forEach(function (pair) { try { pair[0].appendChild(pair[1]) }"
       " catch (e) { names.push(e.name) } }); console.log(names.join(' '), d.parentNode === document.body,"
       " p.parentNode === d, d.childNodes.length)",
       "HierarchyRequestError HierarchyRequestError HierarchyRequestError true true 1"},
      // A node of another document comes into this one (the same node, now
      // in this tree, as chromium answers), and so do a template's contents.
      {"var other = new DOMParser().parseFromString('<b id=x>bold</b>', 'text/html').getElementById('x');"
       "var t = document.createElement('template'); t.innerHTML = '<i>it</i>';"
       "document.body.appendChild(other); document.body.appendChild(t.content); var x = document.getElementById('x');"
       "console.log(x.ownerDocument === document, x.textContent, other.parentNode,"
       " document.body.lastChild.textContent, t.content.childNodes.length, x === other)",
       "true bold [object HTMLBodyElement] it 0 true"},
  };
  for (const Case& c : cases) EXPECT_EQ(run_page(page, c.script), c.want) << c.script;
}

}  // namespace dom_input_test
