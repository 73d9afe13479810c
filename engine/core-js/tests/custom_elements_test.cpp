// Custom elements as page scripts see them: define's checks, the upgrade of
// parsed and created elements, and the order of the reactions that tree and
// attribute changes cause, nested ones included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/custom_elements.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace custom_elements_test {

std::string run_page(std::string_view html, const std::string& script) {
  std::string out;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document(html));
    std::vector<js::PageScript> scripts(1);
    scripts[0].text = script;
    js::set_console_sink([&](uint8_t, std::string_view line) { out += (out.empty() ? "" : " | ") + std::string(line); });
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
    js::set_console_sink(nullptr);
    js::end_page(std::move(vm));
  });
  return out;
}

// A class that logs its reactions into `log` under a tag.
constexpr const char* kLoggingClass =
    "var log = []; function logging(tag, observed) { var K = class extends HTMLElement {"
    " constructor() { super(); log.push(tag + ' ctor') }"
    " connectedCallback() { log.push(tag + ' connected') }"
    " disconnectedCallback() { log.push(tag + ' disconnected') }"
    " attributeChangedCallback(n, o, v) { log.push(tag + ' ' + n + ':' + o + '>' + v) } };"
    " Object.defineProperty(K, 'observedAttributes', { get: function () { return observed } }); return K }"
    "function done() { console.log(log.join(', ')) }";

struct Case {
  const char* html;
  const char* script;
  const char* want;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(run_page(c.html, std::string(kLoggingClass) + c.script), c.want) << c.script;
}

TEST(CustomElements, UpgradesRunConstructorThenAttributesThenConnected) {
  expect_cases({
      // Parsed elements upgrade in tree order at define: the constructor,
      // each observed attribute present (old value null), then connected.
      {"<x-a id=one a=1 b=2></x-a><div><x-a id=two></x-a></div>",
       "var A = logging('A', ['a']); customElements.define('x-a', A); var one = document.getElementById('one');"
       "log.push(one instanceof A, one.id); done()",
       "A ctor, A a:null>1, A connected, A ctor, A connected, true, one"},
      // createElement upgrades at once, before insertion; connected comes
      // with the insertion, disconnected with the removal.
      {"<body>",
       "customElements.define('x-b', logging('B', [])); var b = document.createElement('x-b'); log.push('made');"
       "document.body.appendChild(b); log.push('appended'); b.remove(); log.push('removed'); done()",
       "B ctor, made, B connected, appended, B disconnected, removed"},
      // Only observed attributes report, with their old and new values.
      {"<body>",
       "customElements.define('x-c', logging('C', ['on'])); var c = document.createElement('x-c');"
       "c.setAttribute('on', '1'); c.setAttribute('off', '1'); c.setAttribute('on', '2'); c.removeAttribute('on');"
       "c.toggleAttribute('on'); done()",
       "C ctor, C on:null>1, C on:1>2, C on:2>null, C on:null>"},
      // A constructor that appends a custom element: the inner one's
      // reactions run inside the outer constructor's appendChild.
      {"<x-outer></x-outer>",
       "customElements.define('x-inner', logging('In', []));"
       "class Outer extends HTMLElement { constructor() { super(); log.push('Out ctor');"
       " this.appendChild(document.createElement('x-inner')); log.push('Out ctor end') }"
       " connectedCallback() { log.push('Out connected') } }"
       "customElements.define('x-outer', Outer); done()",
       "Out ctor, In ctor, In connected, Out ctor end, Out connected"},
      // A constructor that throws leaves the element failed: no callbacks.
      {"<x-bad a=1></x-bad>",
       "class Bad extends HTMLElement { constructor() { super(); throw new Error('no') }"
       " connectedCallback() { log.push('connected') } static get observedAttributes() { return ['a'] } }"
       "customElements.define('x-bad', Bad); log.push('defined'); done()",
       "Uncaught Error: no | defined"},
      // An attribute set inside an upgrade's attributeChangedCallback runs
      // after the upgrade's reactions still waiting for that element (the
      // other attributes and connected), each with the values of its own
      // change; reads inside a callback run nothing early.
      {"<x-n id=n a=1 b=2></x-n>",
       "class N extends HTMLElement { static get observedAttributes() { return ['a', 'b'] }"
       " constructor() { super(); log.push('ctor') }"
       " attributeChangedCallback(name, was, now) { log.push(this.id + ' ' + name + ':' + was + '>' + now);"
       "  if (name === 'a' && now === '1') { this.setAttribute('b', 'inner'); log.push('set') } }"
       " connectedCallback() { log.push('connected') } }"
       "customElements.define('x-n', N); done()",
       "ctor, n a:null>1, n b:null>2, connected, n b:2>inner, set"},
      // Two elements upgraded by one define: each drains its own reactions
      // before the next one's upgrade begins.
      {"<x-p id=p1 a=1></x-p><x-p id=p2 a=2></x-p>",
       "class P extends HTMLElement { static get observedAttributes() { return ['a'] }"
       " constructor() { super(); log.push('ctor ' + this.id) }"
       " attributeChangedCallback(name, was, now) { log.push(this.id + ' ' + name + ':' + was + '>' + now) }"
       " connectedCallback() { log.push('connected ' + this.id) } }"
       "customElements.define('x-p', P); done()",
       "ctor p1, p1 a:null>1, connected p1, ctor p2, p2 a:null>2, connected p2"},
  });
}

// An element moved into another document leaves this one: it hears its
// disconnection, its connection there (as chromium calls it), and both again
// when it comes back.
// customElements.upgrade upgrades the defined elements of a tree that is
// not connected, which define leaves alone.
TEST(CustomElements, MovesOutOfTheDocumentAndExplicitUpgrades) {
  expect_cases({
      {"<x-m id=m></x-m>",
       "customElements.define('x-m', logging('M', [])); var m = document.getElementById('m');"
       "var other = document.implementation.createHTMLDocument('t'); other.body.appendChild(m); log.push('moved');"
       "document.body.appendChild(m); log.push('back'); done()",
       "M ctor, M connected, M disconnected, M connected, moved, M disconnected, M connected, back"},
      {"<body>",
       "var d = document.createElement('div'); d.innerHTML = '<x-u a=1></x-u><p><x-u></x-u></p>';"
       "customElements.define('x-u', logging('U', ['a'])); log.push('defined'); customElements.upgrade(d);"
       "log.push('upgraded'); customElements.upgrade(d); document.body.appendChild(d); done();"
       "try { customElements.upgrade(5) } catch (e) { console.log(e.name) }",
       "defined, U ctor, U a:null>1, U ctor, upgraded, U connected, U connected | TypeError"},
  });
}

TEST(CustomElements, DefineChecksAndWhenDefined) {
  expect_cases({
      {"<body>",
       "var names = []; function tryDefine(n, k) { try { customElements.define(n, k) } catch (e) { names.push(e.name) } }"
       "var K = logging('K', []); tryDefine('x-k', K); tryDefine('x-k', logging('L', [])); tryDefine('x-other', K);"
       "tryDefine('nodash', logging('M', [])); tryDefine('X-up', logging('N', [])); tryDefine('font-face', logging('O', []));"
       "tryDefine('x-five', 5); console.log(names.join(' '), customElements.get('x-k') === K, customElements.get('x-no'))",
       "NotSupportedError NotSupportedError SyntaxError SyntaxError SyntaxError TypeError true undefined"},
      {"<body>",
       "customElements.whenDefined('x-later').then(function (k) { console.log('defined', k === Later) });"
       "var Later = logging('Later', []); customElements.define('x-later', Later); console.log('sync')",
       "sync | defined true"},
  });
}

// `new C()` of a defined element's class makes an element of its name
// (HTML [HTMLConstructor]): the constructor runs on it once, it is
// disconnected until inserted, and later upgrades leave it alone.
TEST(CustomElements, NewOfADefinedClassMakesTheElement) {
  expect_cases({
      {"<body>",
       "var D = logging('D', ['a']); customElements.define('x-d', D); var d = new D(); d.setAttribute('a', '1');"
       "log.push(d instanceof D, d instanceof HTMLElement, d.tagName, d.isConnected, d.nodeType);"
       "document.body.appendChild(d); log.push(document.body.lastChild === d, document.querySelectorAll('x-d').length);"
       "done()",
       "D ctor, D a:null>1, true, true, X-D, false, 1, D connected, true, 1"},
      // Its own properties live on the element; a subclass's arguments reach it.
      {"<body>",
       "class E extends HTMLElement { constructor(n) { super(); this.n = n } } customElements.define('x-e', E);"
       "var e = new E(7); document.body.appendChild(e); console.log(document.querySelector('x-e').n, e.outerHTML)",
       "7 <x-e></x-e>"},
      // An upgraded element's constructor is its class, parsed or created.
      {"<x-f id=f></x-f>",
       "class F extends HTMLElement {} customElements.define('x-f', F);"
       "var f = document.getElementById('f'), c = document.createElement('x-f');"
       "console.log(f.constructor === F, c.constructor === F, new F().constructor === F,"
       "  document.body.constructor === HTMLBodyElement)",
       "true true true true"},
  });
}

// The element answers with its class's accessors and methods, which stay on
// the class's prototype, and keeps the class's private fields unlisted
// (the references are Debian chromium's).
TEST(CustomElements, ClassMembersAnswerForTheElement) {
  expect_cases({
      {"<x-counter id=c></x-counter>",
       "class Counter extends HTMLElement {"
       "  #count = 0; static observedAttributes = ['step'];"
       "  get count() { return this.#count; }"
       "  set count(v) { this.#count = Number(v); this.textContent = 'count ' + this.#count; }"
       "  bump() { this.count = this.#count + Number(this.getAttribute('step') || 1); return this.count; }"
       "  connectedCallback() { this.dataset.connected = 'yes'; } }"
       "customElements.define('x-counter', Counter); var c = document.getElementById('c'); c.setAttribute('step', '2');"
       "var out = [c instanceof Counter, c.bump(), c.bump(), typeof c.bump, c.hasOwnProperty('bump'), 'count' in c];"
       "c.count = 10; out.push(c.count, c.textContent);"
       "var made = document.createElement('x-counter'); document.body.appendChild(made);"
       "out.push(made.bump(), made.dataset.connected, JSON.stringify(Object.keys(c)), Object.getOwnPropertyNames(c).length);"
       "console.log(out.join(' '))",
       "true 2 4 function false true 10 count 10 1 yes [] 0"},
  });
}

}  // namespace custom_elements_test
