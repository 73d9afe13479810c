// instanceof and in: the ladders of slot tests, with objects carrying engine
// slots made by a test native ("slotted") and DOM wrappers of a small page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dom/shared_document.h"
#include "js/runtime_helpers.h"
#include "js/thread_lookups.h"
#include "js/vm.h"
#include "script_outcome.h"

namespace relational_ops_test {

using js::Completion;
using js::Value;

// slotted(key1, value1, key2, value2, ...): an Object with those keys as
// the engine stores them, so script can build what construction and the
// built-in constructors leave.
Completion slotted(const Value&, const Value* args, size_t argc) {
  std::vector<std::pair<std::string, Value>> pairs;
  for (size_t i = 0; i + 1 < argc; i += 2) pairs.emplace_back(args[i].to_string(), args[i + 1]);
  return Completion::normal(Value::object_from_pairs(std::move(pairs)));
}

// A page with an element of a known interface, one without, an SVG element,
// a text node and a custom element.
struct Page {
  dom::SharedDocument doc = dom::make_shared_document();
  size_t div, unknown, svg, text, custom;
  Page() {
    auto d = doc->borrow_mut();
    div = d->create_element("div");
    unknown = d->create_element("main");
    svg = d->create_element_ns("circle", dom::kSvgNamespace);
    text = d->create_text("t");
    custom = d->create_element("my-el");
  }
};

size_t two_members(const Value&) { return 2; }

std::string outcome(const std::string& source) {
  Page page;
  return js_test::script_outcome(source, js::kDefaultStepLimit, [&page](js::Vm& vm) {
    auto bind = [&vm](const char* name, Value v) { vm.globals.insert_or_assign(js::BindingKey(name), std::move(v)); };
    bind("slotted", Value::new_native(slotted));
    bind("div", Value::new_dom_node(page.doc, page.div));
    bind("unknown", Value::new_dom_node(page.doc, page.unknown));
    bind("svg", Value::new_dom_node(page.doc, page.svg));
    bind("text", Value::new_dom_node(page.doc, page.text));
    bind("custom", Value::new_dom_node(page.doc, page.custom));
    bind("doc", Value::new_dom_node(page.doc, 0));
    bind("win", Value::new_window(page.doc, 0));
    bind("style", Value::new_dom_style(page.doc, page.div));
    for (const char* iface : {"HTMLDivElement", "HTMLElement", "Element", "Node", "EventTarget", "CharacterData",
                              "SVGElement", "HTMLUnknownElement", "Text"})
      bind((std::string("I") + iface).c_str(), Value::object_from_pairs({{"__dom_iface__", Value::from_str(iface)}}));
  });
}

struct Case {
  std::string source, want;
};

void expect_all(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(outcome(c.source), c.want) << c.source;
}

const char* const kBrand = "function brand(b) { return slotted('__brand__', b); } ";

TEST(InstanceOf, RuleLadder) {
  std::string b = kBrand;
  expect_all({
      // "@@hasInstance" decides first, through ToBoolean, for any right operand.
      {"class C { static [Symbol.hasInstance](v) { return v === 1 ? 'yes' : 0; } } [1 instanceof C, 2 instanceof C].join()",
       "true,false"},
      {"[5 instanceof {[Symbol.hasInstance]: v => v > 3}, 1 instanceof {[Symbol.hasInstance]: v => v > 3}].join()",
       "true,false"},
      {"class T { static [Symbol.hasInstance]() { throw new Error('no'); } } var r; try { 1 instanceof T; } catch (e) { r = e.message; } r",
       "no"},
      // Bytecode constructors: the prototype the object was made with, "__ctorchain__".
      {"function F() {} [new F() instanceof F, ({}) instanceof F, [] instanceof F].join()", "true,false,false"},
      {"function mk() { return function G() {}; } var A = mk(), B = mk(); new A() instanceof B", "false"},
      {"function F() {} function H() {} [new F() instanceof H, slotted('__ctorchain__', [H]) instanceof H].join()",
       "false,true"},
      {"class A {} class B extends A {} [new B() instanceof A, new B() instanceof B, new A() instanceof B].join()",
       "true,true,false"},
      {"function F() {} (function () {}) instanceof F", "false"},
      {"function F() {} var p = Object.create(F.prototype); [p instanceof F, Object.create(p) instanceof F, "
       "Object.create({}) instanceof F].join()",
       "true,true,false"},
      // Error classes, with "Error" taking every error object.
      {"var e = slotted('__errname__', 'TypeError'); [e instanceof TypeError, e instanceof Error, e instanceof RangeError].join()",
       "true,true,false"},
      {"[new RangeError('r') instanceof Error, new Error('e') instanceof TypeError, ({}) instanceof Error].join()",
       "true,false,false"},
      // Brands.
      {b + "[[] instanceof Array, ({}) instanceof Array, slotted('__mapdata__', 1) instanceof brand('Map'), "
           "slotted('__setdata__', 1) instanceof brand('Set'), slotted('__setdata__', 1) instanceof brand('Map')].join()",
       "true,false,true,true,false"},
      {b + "[slotted('__class__', 'Date') instanceof brand('Date'), slotted('__blob__', 1) instanceof brand('Blob'), "
           "slotted('__class__', 'File') instanceof brand('File'), slotted('__class__', 'FileReader') instanceof brand('FileReader')].join()",
       "true,true,true,true"},
      // A promise is one by its record; a key of the old slot's name makes none.
      {b + "[/x/ instanceof brand('RegExp'), ({}) instanceof brand('RegExp'), Promise.resolve(1) instanceof brand('Promise'), "
           "slotted('__promise', 1) instanceof brand('Promise'), "
           "slotted('__weakmapdata__', 1) instanceof brand('WeakMap'), slotted('__weaksetdata__', 1) instanceof brand('WeakSet')].join()",
       "true,false,true,false,true,true"},
      {b + "[slotted('__ta', 'Uint8Array') instanceof brand('Uint8Array'), slotted('__ta', 'Int8Array') instanceof brand('Uint8Array'), "
           "new ArrayBuffer(3) instanceof brand('ArrayBuffer'), slotted('__bytes_id', 3) instanceof brand('ArrayBuffer'), "
           "({}) instanceof brand('ArrayBuffer')].join()",
       "true,false,true,false,false"},
      {"[(function () {}) instanceof Function, slotted instanceof Function, [].map instanceof Function, ({}) instanceof Function].join()",
       "true,true,true,false"},
      {"[[] instanceof Object, (() => 1) instanceof Object, /x/ instanceof Object, div instanceof Object, "
       "slotted instanceof Object, style instanceof Object, 1 instanceof Object, 'o' instanceof Object].join()",
       "true,true,true,true,false,false,false,false"},
      {"['s' instanceof String, slotted('__class__', 'String') instanceof String, 1 instanceof Number, "
       "slotted('__class__', 'Number') instanceof Number, true instanceof Boolean, slotted('__class__', 'Boolean') instanceof Boolean].join()",
       "false,true,false,true,false,true"},
      {b + "[1n instanceof brand('BigInt'), Symbol() instanceof brand('Symbol'), null instanceof brand('Object')].join()",
       "false,false,false"},
      // The first text slot of the constructor decides; a non-text slot is skipped.
      {"[slotted('__errname__', 'E') instanceof slotted('__errctor__', 1, '__brand__', 'Object'), "
       "[] instanceof slotted('__brand__', 'Array', '__errctor__', 'Error')].join()",
       "true,false"},
      // Right operands that are not constructors give false without an error.
      {"var x = {}; [x instanceof undefined, x instanceof 5, x instanceof 'F', x instanceof null, x instanceof {}].join()",
       "false,false,false,false,false"},
  });
}

TEST(InstanceOf, DomInterfaces) {
  expect_all({
      {"[div instanceof IHTMLDivElement, div instanceof IHTMLElement, div instanceof IElement, div instanceof INode, "
       "div instanceof IEventTarget, div instanceof ICharacterData].join()",
       "true,true,true,true,true,false"},
      {"[unknown instanceof IHTMLUnknownElement, unknown instanceof IHTMLElement, svg instanceof ISVGElement, "
       "svg instanceof IHTMLElement, svg instanceof IElement].join()",
       "true,true,true,false,true"},
      {"[text instanceof ICharacterData, text instanceof IText, text instanceof IElement, style instanceof INode, "
       "slotted() instanceof INode].join()",
       "true,true,false,false,false"},
  });
}

TEST(InstanceOf, CustomElementClass) {
  js::ce_definitions_clear();
  Page page;
  std::string out = js_test::script_outcome(
      "class MyEl {} class Other {} register(MyEl); [custom instanceof MyEl, custom instanceof Other, div instanceof MyEl].join()",
      js::kDefaultStepLimit, [&page](js::Vm& vm) {
        vm.globals.insert_or_assign(js::BindingKey("custom"), Value::new_dom_node(page.doc, page.custom));
        vm.globals.insert_or_assign(js::BindingKey("div"), Value::new_dom_node(page.doc, page.div));
        vm.globals.insert_or_assign(js::BindingKey("register"),
                                    Value::new_native([](const Value&, const Value* args, size_t argc) {
                                      js::ce_definition_store("my-el", argc ? args[0] : Value());
                                      return Completion::normal(Value());
                                    }));
      });
  EXPECT_EQ(out, "true,false,false");
  js::ce_definitions_clear();
}

TEST(In, RuleLadder) {
  expect_all({
      // Own keys, undefined values included; the member read for the rest.
      {"['a' in {a: undefined}, 'b' in {a: 1}, 'toString' in {}].join()", "true,false,true"},
      {"var o = {get g() { return undefined; }}; 'g' in o", "true"},
      // Symbol keys are keys of their own.
      {"[Symbol.iterator in {[Symbol.iterator]: 1}, Symbol.iterator in {}, Symbol.iterator in {'Symbol()': 1}].join()",
       "true,false,false"},
      {"var s = Symbol('k'); var o = {}; o[s] = 1; [s in o, Symbol('k') in o].join()", "true,false"},
      // The constructor's prototype, and the chains beyond it.
      {"function F() { this.own = 1; } F.prototype.m = 0; var f = new F(); ['own' in f, 'm' in f, 'z' in f].join()",
       "true,true,false"},
      {"class A { am() {} } class B extends A { bm() {} } var b = new B(); ['am' in b, 'bm' in b, 'cm' in b].join()",
       "true,true,false"},
      {"var p = {x: 1}; var o = Object.create(p); ['x' in o, 'y' in o].join()", "true,false"},
      // Engine slots stay out of reach.
      {"function F() {} ['__ctor__' in new F(), '__proto_override__' in {}].join()", "false,false"},
      // Arrays: "length", indexes below the length, named properties.
      {"['0' in [7], 0 in [7], 1 in [7], -0 in [7], 0.5 in [7], 'length' in [], '00' in [7]].join()",
       "true,true,false,true,false,true,false"},
      // A write past the end leaves holes, which are no properties.
      {"var a = [1]; a.extra = undefined; a[5] = 2; ['extra' in a, 'other' in a, 5 in a, 4 in a, 6 in a].join()",
       "true,false,true,false,false"},
      // Other values answer through the member read.
      {"['length' in 'abc', 'x' in undefined, 'x' in null, 'toFixed' in 5, 'nope' in 5].join()",
       "true,false,false,true,false"},
      {"function F() {} F.own = 1; ['own' in F, 'call' in F, 'zz' in F].join()", "true,true,false"},
  });
}

TEST(In, ProxyHasTrap) {
  expect_all({
      {"var seen; var h = {has(t, k) { seen = [typeof t, t.a, typeof k, k]; return 'truthy'; }}; "
       "var p = slotted('__proxy_handler__', h, '__proxy_target__', {a: 7}); [1 in p, seen.join()].join()",
       "true,object,7,string,1"},
      {"var p = slotted('__proxy_handler__', {has() { throw new Error('trap'); }}); var r; try { 'a' in p; } catch (e) { r = e.message; } r",
       "trap"},
      // Without a trap the target answers as `in` does, its prototype chain
      // included (ECMA-262 §10.5.7 step 6).
      {"var t = {a: 1}; var p = slotted('__proxy_handler__', {}, '__proxy_target__', t); ['a' in p, 'toString' in p,"
       " 'b' in p].join()",
       "true,true,false"},
      {"'a' in slotted('__proxy_handler__', {})", "false"},
  });
}

TEST(In, LiveCollectionsAndTheDocumentRoot) {
  js::LiveCollectionCounter saved = js::set_live_collection_counter(two_members);
  expect_all({
      {"var c = slotted('__htmlcollection__', 1, 'item', 0); ['1' in c, '+1' in c, 2 in c, 'length' in c, 'item' in c, '-1' in c].join()",
       "true,true,false,true,true,false"},
      // The window holds the realm's globals; its document does not.
      {"var known = 1; ['known' in win, 'unknownName' in win, 'known' in doc, 'known' in div].join()",
       "true,false,false,false"},
  });
  js::set_live_collection_counter(saved);
}

}  // namespace relational_ops_test
