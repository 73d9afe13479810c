// Member reads and writes with the inline cache, indexed access and the
// array rules: layouts that change under one instruction, accessors and
// deletes after a cached read, frozen and sealed objects, proxies, the
// constructor fallback, array length, index keys and the element cap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/thread.h"
#include "js/builtins.h"
#include "js/object.h"
#include "parser_test_util.h"
#include "script_outcome.h"
#include "js/vm.h"

namespace {

using js::Completion;
using js::Value;
using js_test::expect_outcomes;

// Engine-made objects that script cannot spell: a proxy over a target with a
// handler, and a sealed object.
Completion make_test_proxy(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::object_from_pairs(
      {{"__proxy_target__", js::arg_at(args, argc, 0)}, {"__proxy_handler__", js::arg_at(args, argc, 1)}}));
}
Completion seal_for_test(const Value&, const Value* args, size_t argc) {
  const Value& o = js::arg_at(args, argc, 0);
  js::set_property(o, "__sealed__", Value::boolean(true));
  return Completion::normal(o);
}

std::string outcome_with_helpers(const std::string& source) {
  return js_test::script_outcome_with(source, {{"makeProxy", make_test_proxy}, {"seal", seal_for_test}});
}

TEST(MemberCache, OneReadOverManyLayouts) {
  expect_outcomes({
      // One GetMember instruction meets x at positions 0, 1 and 2 in turn.
      {"var os = [{x: 1}, {a: 0, x: 2}, {a: 0, b: 0, x: 3}, {x: 4}], s = '';"
       "for (var i = 0; i < 12; i++) s += os[i % 4].x; s",
       "123412341234"},
      // The same instruction on an object without x, then with x undefined.
      {"function f(o) { return o.x; } [f({x: 1}), f({y: 1}), f({x: undefined}), f({x: 5})].join()", "1,,,5"},
      // One SetMember instruction over several layouts writes each object's own x.
      {"var os = [{x: 0}, {a: 1, x: 0}, {b: 2}]; for (var i = 0; i < 6; i++) os[i % 3].x = i;"
       "os.map(o => Object.keys(o).map(k => k + o[k]).join(' ')).join()",
       "x3,a1 x4,b2 x5"},
  });
}

TEST(MemberCache, AccessorsAndDeletesAfterACachedRead) {
  expect_outcomes({
      // A getter added after the read was cached is called on the next read.
      {"var o = {x: 1}, r = []; function rd() { return o.x; } r.push(rd(), rd());"
       "Object.defineProperty(o, 'x', {get() { return 'got'; }}); r.push(rd()); r.join()",
       "1,1,got"},
      // A delete shifts later entries: the cached position no longer holds.
      {"var o = {a: 1, b: 2, c: 3}, r = []; function rd() { return o.c; } r.push(rd()); delete o.a;"
       "r.push(rd()); delete o.c; r.push(rd()); r.join()",
       "3,3,"},
      // An own undefined value is never served from the cache, and it
      // shadows the prototype's value.
      {"function P() {} P.prototype.x = 'proto'; var o = new P(); o.x = 'own'; function rd() { return o.x; }"
       "var a = rd(); o.x = undefined; var b = rd(); delete o.x; [a, b, rd()].join()",
       "own,,proto"},
      // A getter wins over a data property of the same name.
      {"var o = {x: 1, get x() { return this === o ? 'getter' : 'other'; }}; o.x", "getter"},
      {"var o = {set x(v) { this.seen = v; }}; o.x = 4; [o.seen, o.x].join()", "4,"},
  });
}

TEST(MemberCache, FrozenSealedAndReadOnlyUnderACacheHit) {
  expect_outcomes({
      // The write instruction was warmed on an unfrozen object of the same layout.
      {"function w(o, v) { o.a = v; return o; } w({a: 0}, 1); w({a: 0}, 2);"
       "var f = Object.freeze({a: 0}); w(f, 9); w(f, 10); f.b = 1; [f.a, f.b].join()",
       "0,"},
      {"var o = {a: 1, b: 2}; Object.defineProperty(o, 'a', {writable: false}); o.a = 5; o.b = 6; [o.a, o.b].join()",
       "1,6"},
      {"var o = Object.freeze({a: 1}); [delete o.a, o.a].join()", "false,1"},
      {"var o = {a: 1}; [delete o.zz, delete o.a, o.a].join()", "true,true,"},
  });
  EXPECT_EQ(outcome_with_helpers("function w(o, v) { o.a = v; } var s = seal({a: 1}); w(s, 2); w(s, 3); s.b = 4;"
                                 "[s.a, s.b].join()"),
            "3,");
}

TEST(MemberCache, ProxyTrapsAndTheirArguments) {
  EXPECT_EQ(outcome_with_helpers("var t = {x: 1}, seen;"
                                 "var p = makeProxy(t, {get(tt, k, r) { seen = [tt === t, k, r === p].join(); return 7; }});"
                                 "[p.x, seen].join('/')"),
            "7/true,x,true");
  EXPECT_EQ(outcome_with_helpers("var t = {}, seen;"
                                 "var p = makeProxy(t, {set(tt, k, v, r) { seen = [tt === t, k, v, r === p].join(); }});"
                                 "p.y = 3; [seen, t.y].join('/')"),
            "true,y,3,true/");
  // Without traps the target answers and takes the write; computed access too.
  EXPECT_EQ(outcome_with_helpers("var t = {x: 1}; var p = makeProxy(t, {}); p.y = 2; p['z'] = 3;"
                                 "[p.x, t.y, t.z].join()"),
            "1,2,3");
}

TEST(MemberCache, InheritedReadsAndWritesFollowTheChainAsItChanges) {
  expect_outcomes({
      // One read meets the value on the object's constructor prototype, then
      // an own one that shadows it, then the prototype replaced for new objects.
      {"function F() {} F.prototype.v = 'p'; var r = [], a = new F(); function rd(o) { return o.v; }"
       "r.push(rd(a)); a.v = 'own'; r.push(rd(a)); F.prototype = {v: 'q'}; r.push(rd(new F()), rd(a)); r.join()",
       "p,own,q,own"},
      // Three levels of Object.create: the nearest level holding the name answers,
      // also after a level in between gains it.
      {"var top = {v: 1}, mid = Object.create(top), low = Object.create(mid), r = [];"
       "function rd() { return low.v; } r.push(rd()); mid.v = 2; r.push(rd()); r.join()",
       "1,2"},
      // A getter or a proxy that takes the prototype's place after plain reads.
      {"var proto = {v: 1}, o = Object.create(proto), r = []; function rd() { return o.v; } r.push(rd());"
       "Object.defineProperty(proto, 'v', {get() { return 'g' + (this === o); }}); r.push(rd());"
       "Object.setPrototypeOf(o, new Proxy({}, {get: (t, k, rcv) => 'trap' + (rcv === o)})); r.push(rd()); r.join()",
       "1,gtrue,traptrue"},
      // An inherited undefined value falls to the full read, like a missing one.
      {"var o = Object.create({v: undefined}); Object.prototype.v = 'op'; var r = o.v; delete Object.prototype.v; "
       "String(r)",
       "undefined"},
      // One write: a new own property, then an inherited setter, then a frozen
      // prototype's read-only value refuse or take it as the chain says.
      {"var proto = {}, o = Object.create(proto), log = []; function wr(v) { o.w = v; }"
       "wr(1); delete o.w; Object.defineProperty(proto, 'w', {set(v) { log.push('set' + v); }, configurable: true});"
       "wr(2); delete proto.w; proto.w = 'ro'; Object.freeze(proto); wr(3);"
       "[log.join(), Object.keys(o).join(), o.w].join('|')",
       "set2||ro"},
      // Writes through a plain chain land on the object, never on a prototype.
      {"function F() {} F.prototype.n = 0; var a = new F(), b = new F(); for (var i = 0; i < 3; i++) a.n = i;"
       "[a.n, b.n, F.prototype.n, a.hasOwnProperty('n')].join()",
       "2,0,0,true"},
  });
}

// A getter met on a prototype is called with the object as its this, from
// one instruction and from the full read alike; a nearer data property, a
// setter-only accessor of the name, a data entry beside it and a throw each
// answer as ECMA-262 §10.1.8.1 says.
TEST(MemberCache, InheritedGettersAnswerAsTheChainSays) {
  expect_outcomes({
      {"var proto = {get v() { return this.k; }}, a = Object.create(proto), b = Object.create(a), r = [];"
       "a.k = 'a'; b.k = 'b'; function rd(o) { return o.v; } r.push(rd(a), rd(b), a['v'], Reflect.get(b, 'v'));"
       "r.join()",
       "a,b,a,b"},
      // A write meeting the inherited getter alone changes nothing; a
      // setter-only accessor nearer the object hides the getter.
      {"var top = {get v() { return 'top'; }}, mid = Object.create(top), low = Object.create(mid), r = [];"
       "function rd() { return low.v; } r.push(rd()); mid.v = 'data'; r.push(rd());"
       "Object.defineProperty(mid, 'v', {set(x) {}, configurable: true}); r.push(String(rd()));"
       "Object.defineProperty(mid, 'v', {value: 'data'}); r.push(rd()); r.join()",
       "top,top,undefined,data"},
      {"var p = {get v() { throw new RangeError('no'); }}, o = Object.create(p);"
       "(() => { try { return o.v; } catch (e) { return e.name; } })()",
       "RangeError"},
      {"var p = Object.defineProperty({}, 'v', {get: undefined, set(x) {}}), o = Object.create(p);"
       "Object.prototype.v = 'op'; var r = String(o.v); delete Object.prototype.v; r",
       "undefined"},
  });
}

// One read instruction warmed on a getter that objects made by `new` inherit
// one and two prototypes up, then the chain changed under it: each later
// read answers as the chain now says, whichever level changed.
TEST(MemberCache, CachedInheritedGetterFollowsChanges) {
  const std::string classes =
      "function C(k) { this.k = k; }"
      "Object.defineProperty(C.prototype, 'v', {get() { return 'g' + this.k; }, configurable: true});"
      "function D(k) { this.k = k; } D.prototype = new C(0);"
      "function rd(o) { return o.v; } var r = [], a = new C(1), b = new C(2), d = new D(3);"
      "for (var i = 0; i < 3; i++) r.push(rd(a), rd(b), rd(d)); r = [];";
  const js_test::ScriptCase changes[] = {
      {"r.push(rd(a), rd(b), rd(d)); r.join()", "g1,g2,g3"},
      // An own data property, on one instance only.
      {"Object.defineProperty(b, 'v', {value: 'own'}); r.push(rd(a), rd(b)); r.join()", "g1,own"},
      // The getter replaced, then made a data property, then deleted.
      {"Object.defineProperty(C.prototype, 'v', {get() { return 'h' + this.k; }, configurable: true});"
       "r.push(rd(a), rd(d)); Object.defineProperty(C.prototype, 'v', {value: 'data', configurable: true});"
       "r.push(rd(a), rd(d)); delete C.prototype.v; r.push(String(rd(a))); r.join()",
       "h1,h3,data,data,undefined"},
      // A level in between gains the name (a getter, then data), and a
      // prototype set on an instance leads elsewhere.
      {"Object.defineProperty(D.prototype, 'v', {get() { return 'd'; }, configurable: true});"
       "r.push(rd(a), rd(d)); Object.defineProperty(D.prototype, 'v', {value: 'dd'}); r.push(rd(d));"
       "Object.setPrototypeOf(a, {v: 'other'}); r.push(rd(a), rd(b)); r.join()",
       "g1,d,dd,other,g2"},
      // A getter put in its place that throws.
      {"Object.defineProperty(C.prototype, 'v', {get() { throw new RangeError('no'); }, configurable: true});"
       "try { rd(a); } catch (e) { r.push(e.name); } r.join()",
       "RangeError"},
  };
  for (const js_test::ScriptCase& change : changes)
    EXPECT_EQ(js_test::script_outcome(classes + change.source), change.want) << change.source;
}

// The inherited-read caches are kept by instruction position, which two
// scripts' code can share: a read in a second script, at the position where
// the first one's read of another name was cached (both scripts declare two
// variables and two functions, so their reads sit at the same position),
// still finds its own name nearer the object (an own property here) first,
// for a data property and for a getter alike.
TEST(MemberCache, AReadAtAnotherScriptsCachedPositionKeepsItsOwnName) {
  struct Case {
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"function A() {} function f(o) { return o.foo; } A.prototype.foo = 'proto-foo'; var a = new A(), unused; f(a); f(a);",
       "function B() {} function g(p) { return p.bar; } B.prototype.bar = 'proto-bar';"
       "var b = new B(); b.z = 1; b.bar = 'own-bar'; g(b); var got = g(b);"},
      {"function A() {} function f(o) { return o.foo; }"
       "Object.defineProperty(A.prototype, 'foo', {get() { return 'proto-foo'; }}); var a = new A(), unused; f(a); f(a);",
       "function B() {} function g(p) { return p.bar; }"
       "Object.defineProperty(B.prototype, 'bar', {get() { return 'proto-bar'; }});"
       "var b = new B(); b.z = 1; Object.defineProperty(b, 'bar', {value: 'own-bar'}); g(b); var got = g(b);"},
  };
  js_test::on_engine_stack([&] {
    for (const Case& c : cases) {
      js::Vm vm;
      js::install_globals(vm);
      (void)js::compile_and_run(vm, c.first, js::Env::new_root());
      (void)js::compile_and_run(vm, c.second, js::Env::new_root());
      EXPECT_EQ(js::compile_and_run(vm, "got", js::Env::new_root()).value.to_string(), "own-bar") << c.second;
    }
  });
}

// Chains made by `new` two levels deep (an instance, its constructor's
// prototype, that prototype's own): one read instruction, warmed on the
// deep level, sees every change along the way: the level in between gaining
// and losing the name, an own property, an undefined value, a getter, a
// prototype set on the instance or on the level in between (a proxy too),
// and objects of other chains read by the same instruction.
TEST(MemberCache, CachedInheritedReadsOfConstructedChainsFollowEveryChange) {
  const std::string prelude =
      "function A() {} A.prototype.m = 'a'; function B() {} B.prototype = new A(); var o = new B(), r = [];"
      "function rd(x) { return x.m; } for (var i = 0; i < 3; i++) rd(o);";
  const js_test::ScriptCase cases[] = {
      {"B.prototype.m = 'b'; r.push(rd(o)); delete B.prototype.m; r.push(rd(o)); r.join()", "b,a"},
      {"o.m = 'own'; r.push(rd(o)); delete o.m; r.push(rd(o)); r.join()", "own,a"},
      {"A.prototype.m = undefined; r.push(String(rd(o))); Object.prototype.m = 'op'; r.push(String(rd(o)));"
       "delete A.prototype.m; r.push(rd(o)); delete Object.prototype.m; r.join()",
       "undefined,undefined,op"},
      {"Object.defineProperty(A.prototype, 'm', {get() { return 'g' + (this === o); }}); r.push(rd(o));"
       "r.join()",
       "gtrue"},
      {"Object.setPrototypeOf(o, {m: 'set'}); r.push(rd(o)); o.__proto__ = B.prototype; r.push(rd(o));"
       "r.join()",
       "set,a"},
      {"Object.setPrototypeOf(B.prototype, new Proxy({}, {get: (t, k, rcv) => 'trap' + (rcv === o)}));"
       "r.push(rd(o)); r.join()",
       "traptrue"},
      {"function C() {} C.prototype.m = 'c'; r.push(rd(new C()), String(rd({})), rd({m: 'lit'}), rd(o));"
       "A.prototype.x = 1; A.prototype.m = 'a2'; r.push(rd(o)); r.join()",
       "c,undefined,lit,a,a2"},
  };
  for (const js_test::ScriptCase& c : cases) EXPECT_EQ(js_test::script_outcome(prelude + c.source), c.want) << c.source;
}

// What a script gives a built-in prototype (a setter, a getter alone, a
// read-only value) takes or refuses the writes of every value that inherits
// from it (ECMA-262 §10.1.9.2), as node answers.
TEST(MemberWrite, InheritedAccessorsAndMarksOfBuiltInPrototypesAnswerWrites) {
  expect_outcomes({
      // A setter on Object.prototype takes the writes to objects, constructed ones, arrays and functions.
      {"var log = []; Object.defineProperty(Object.prototype, 's', {set(v) { log.push(typeof this + v); "
       "}, configurable: true}); function F() { this.s = 1; } new F(); var o = {}; o.s = 2; var a = []; "
       "a.s = 3; var f = function() {}; f.s = 4; "
       "[log.join(), [o, a, f].map(x => x.hasOwnProperty('s')).join()].join('|')",
       "object1,object2,object3,function4|false,false,false"},
      // A getter alone there refuses the write, and strict code hears it.
      {"Object.defineProperty(Object.prototype, 'g', {get() { return 'got'; }, configurable: true}); "
       "var o = {}; o.g = 1; var r = [o.g, o.hasOwnProperty('g')]; try { (function() { 'use strict'; "
       "o.g = 2; })(); r.push('no throw'); } catch (e) { r.push(e instanceof TypeError); } r.join()",
       "got,false,true"},
      // So does a read-only value there: a constructor's own write of the name is refused too.
      {"Object.defineProperty(Object.prototype, 'inheritsFrom', {value: 'proto'}); "
       "function C() { this.inheritsFrom = 'own'; } var c = new C(), o = {}; o.inheritsFrom = 1; "
       "[c.inheritsFrom, o.inheritsFrom, c.hasOwnProperty('inheritsFrom')].join()",
       "proto,proto,false"},
      // Array.prototype's setter takes an array's write, not a plain object's.
      {"var log = []; "
       "Object.defineProperty(Array.prototype, 'p', {set(v) { log.push(Array.isArray(this) + ':' + v); "
       "}, get() { return 'ap'; }, configurable: true}); var a = []; a.p = 1; var o = {}; o.p = 2; "
       "[log.join(), a.p, o.p, a.hasOwnProperty('p')].join('|')",
       "true:1|ap|2|false"},
      // Function.prototype's setter takes a function's write.
      {"var log = []; Object.defineProperty(Function.prototype, 'q', {set(v) { log.push(v); "
       "}, configurable: true}); function f() {} f.q = 1; var o = {}; o.q = 2; "
       "[log.join(), f.hasOwnProperty('q'), o.q].join('|')",
       "1|false|2"},
      // A chain cut off at null never reaches Object.prototype's setter.
      {"var log = []; Object.defineProperty(Object.prototype, 'n', {set(v) { log.push(v); "
       "}, configurable: true}); var bare = Object.create(null); bare.n = 1; var low = Object.create(bare); "
       "low.n = 2; [log.length, bare.n, low.n, Object.prototype.hasOwnProperty.call(low, 'n')].join()",
       "0,1,2,true"},
      // The accessor deleted and another defined: each write follows what Object.prototype holds now.
      {"var log = []; Object.defineProperty(Object.prototype, 'w', {set(v) { log.push(v); "
       "}, configurable: true}); function wr(o, v) { o.w = v; } wr({}, 1); delete Object.prototype.w; "
       "var o = {}; wr(o, 2); Object.prototype.__defineSetter__('w', function(v) { log.push('again' + v); "
       "}); var p = {}; wr(p, 3); [log.join(), o.w, p.hasOwnProperty('w')].join('|')",
       "1,again3|2|false"},
      // A frozen Object.prototype keeps its values; a new name still lands on the object.
      {"Object.prototype.mine = 1; Object.freeze(Object.prototype); var o = {}; o.mine = 2; o.fresh = 3; "
       "[o.mine, o.fresh].join()",
       "1,3"},
  });
}

// The key summary of a list may only ever say "absent" of a key the list
// lacks: every way entries arrive keeps each present key's bit set.
TEST(PropEntries, EveryPresentKeyIsPossiblyHeldAfterEachChange) {
  using Entry = js::PropEntries::Entry;
  const std::vector<std::string> keys = {"", "a", "b", "ab", "ba", "__ctor__", "__proto_override__", "__get_x",
                                         "constructor", "prototype", "x0", "x1", "x2", "x10", "addConstraint"};
  auto holds_all = [](const js::PropEntries& e) {
    for (const Entry& entry : e)
      if (!e.may_hold(entry.first)) return false;
    return true;
  };
  js::PropEntries e;
  for (const std::string& k : keys) EXPECT_FALSE(e.may_hold(k)) << k;
  for (const std::string& k : keys) e.emplace_back(k, Value());
  EXPECT_TRUE(holds_all(e));
  e.replace(3, Entry{"replaced", Value()});
  e.insert(e.begin() + 1, Entry{"inserted", Value()});
  e.push_back(Entry{"pushed", Value()});
  EXPECT_TRUE(holds_all(e));
  EXPECT_TRUE(e.may_hold("replaced") && e.may_hold("inserted") && e.may_hold("pushed"));
  e.erase(e.begin());
  e.erase_if([](const Entry& entry) { return entry.first == "b"; });
  e.truncate(6);
  EXPECT_EQ(e.size(), 6u);
  EXPECT_TRUE(holds_all(e));
  js::PropEntries::List handed = e.take();
  EXPECT_TRUE(e.empty());
  EXPECT_EQ(handed.size(), 6u);
  handed.emplace_back("late", Value());
  e = std::move(handed);
  EXPECT_TRUE(holds_all(e) && e.may_hold("late"));
  e.clear();
  for (const std::string& k : keys) EXPECT_FALSE(e.may_hold(k)) << k;
}

// The slot flags of a list say "no hook" or "not callable" only of a list
// that never took such a slot; removals leave them set, a rebuild or a
// clear starts again.
TEST(PropEntries, SlotFlagsFollowTheKeysTaken) {
  using Entry = js::PropEntries::Entry;
  struct Case {
    const char* key;
    bool hook, callable;
  };
  const Case cases[] = {{"x", false, false},
                        {"__xy", true, false},  // a script's public-looking key: counted as a slot
                        {"__protolink__", false, false},
                        {"__proto_override__", false, false},
                        {"__get_length", false, false},
                        {"__nonenum_constructor", false, false},
                        {"__noconf_x__", false, false},
                        {"__frozen__", false, false},
                        {"__primitive__", true, false},
                        {"__htmlcollection__", true, false},
                        {"__proxy_target__", true, false},
                        {"__call__", true, true},
                        {"__bound_target__", true, true},
                        {"__proxy_call__", true, true},
                        {"@@iterator", false, false}};
  for (const Case& c : cases) {
    js::PropEntries e;
    e.emplace_back("a", Value());
    e.emplace_back(c.key, Value());
    EXPECT_EQ(e.holds_hook_slots(), c.hook) << c.key;
    EXPECT_EQ(e.may_be_callable(), c.callable) << c.key;
    js::PropEntries copy;
    copy = e;
    EXPECT_EQ(copy.holds_hook_slots(), c.hook) << c.key;
    js::PropEntries::List list = {{"b", Value()}, {c.key, Value()}};
    js::PropEntries rebuilt(std::move(list));
    EXPECT_EQ(rebuilt.may_be_callable(), c.callable) << c.key;
    js::PropEntries replaced;
    replaced.emplace_back("a", Value());
    replaced.replace(0, Entry{c.key, Value()});
    EXPECT_EQ(replaced.holds_hook_slots(), c.hook) << c.key;
  }
  js::PropEntries e;
  e.insert(e.begin(), Entry{"__call__", Value()});
  e.erase(e.begin());
  EXPECT_TRUE(e.may_be_callable());  // a removal keeps the flag
  e.clear();
  EXPECT_FALSE(e.holds_hook_slots() || e.may_be_callable());
  e.emplace_back("__errctor__", Value());
  js::PropEntries moved;
  moved = std::move(e);
  EXPECT_TRUE(moved.may_be_callable());
  EXPECT_FALSE(e.holds_hook_slots());
  (void)moved.take();
  EXPECT_FALSE(moved.holds_hook_slots());
  // The bit of a joined key is the bit of the key joined.
  for (std::string_view name : {"x", "length", "setItem", "@@iterator", "a_rather_longer_name"})
    EXPECT_EQ(js::PropEntries::prefixed_key_bit("__get_", name),
              js::PropEntries::key_bit("__get_" + std::string(name)))
        << name;
}

TEST(IsCallable, ObjectsAreCallableByTheirSlotsAlone) {
  const Value plain = Value::object_from_pairs({{"a", Value::number(1)}, {"call", Value::number(2)}});
  const Value with_call = Value::object_from_pairs({{"a", Value::number(1)}, {"__call__", Value::boolean(true)}});
  const Value bound = Value::object_from_pairs({{"__bound_target__", with_call}});
  const Value bound_to_plain = Value::object_from_pairs({{"__bound_target__", plain}});
  EXPECT_FALSE(js::is_callable(plain));
  EXPECT_TRUE(js::is_callable(with_call));
  EXPECT_TRUE(js::is_callable(bound));
  EXPECT_FALSE(js::is_callable(bound_to_plain));
  EXPECT_STREQ(js::type_of(plain), "object");
  EXPECT_STREQ(js::type_of(with_call), "function");
  // A slot added later counts at once.
  js::set_property(plain, "__construct__", Value::boolean(true));
  EXPECT_TRUE(js::is_callable(plain));
  expect_outcomes({
      {"[typeof new Proxy(function() {}, {}), typeof new Proxy({}, {}), typeof (function() {}).bind(null),"
       " typeof class {}, typeof {call() {}}, typeof Object.create(Function.prototype)].join()",
       "function,object,function,function,object,object"},
  });
}

// A name that an object and its chain lack reads what the whole road would
// give: Object.prototype's values and getters, nothing past a null
// prototype, the global object's bindings, accessors of other names passed
// over and accessors of the name obeyed.
TEST(MemberRead, MissesOnPlainChainsAnswerAsTheWholeRead) {
  expect_outcomes({
      {"var o = {a: 1}; var r = [String(o.b)]; Object.prototype.b = 'op'; r.push(o.b, Object.create(o).b);"
       "Object.defineProperty(Object.prototype, 'g', {get() { return this === o; }, configurable: true});"
       "r.push(o.g); delete Object.prototype.b; delete Object.prototype.g; r.push(String(o.b), String(o.g)); r.join()",
       "undefined,op,op,true,undefined,undefined"},
      {"Object.prototype.q = 1; var n = Object.create(null), m = Object.create(n); var r = [n.q, m.q, m.toString];"
       "delete Object.prototype.q; r.map(String).join()",
       "undefined,undefined,undefined"},
      {"var proto = {get len() { return 'got'; }, set only(v) {}, m: 'm'}; var o = Object.create(proto);"
       "var low = Object.create(o); [low.len, low.m, String(low.only), String(low.none)].join()",
       "got,m,undefined,undefined"},
      {"function F() {} F.prototype.u = undefined; Object.prototype.u = 'op'; Object.prototype.w = 'op';"
       "var f = new F(), r = [String(f.u), f.w]; delete Object.prototype.u; delete Object.prototype.w; r.join()",
       "undefined,op"},
      {"var gv = 3; [globalThis.gv, globalThis.Array === Array, String(globalThis.no_such_global)].join()",
       "3,true,undefined"},
      {"var o = {}; [typeof o.toString, typeof o.hasOwnProperty, o.constructor === Object, typeof o.valueOf].join()",
       "function,function,true,function"},
      // An empty handler's traps are read as script reads them, so one a
      // script put on Object.prototype is the proxy's.
      {"var p = new Proxy({a: 1}, {}); var r = [p.a, String(p.b)];"
       "Object.prototype.get = function(t, k) { return 'trap ' + k; }; r.push(p.a, p.b); delete Object.prototype.get;"
       "r.push(p.a); r.join()",
       "1,undefined,trap a,trap b,1"},
  });
}

// The traps' answers are checked against the target's non-configurable
// properties, also when the target holds others of every kind.
TEST(ProxyInvariants, BrokenAnswersThrowBesidePlainProperties) {
  expect_outcomes({
      {"var t = {a: 1}; Object.defineProperty(t, 'fixed', {value: 1});"
       "var p = new Proxy(t, {get: () => 2, has: () => false, deleteProperty: () => true, set: () => true});"
       "var r = [p.a, p.other, 'a' in p, delete p.a];"
       "for (var f of [() => p.fixed, () => 'fixed' in p, () => delete p.fixed, () => { 'use strict'; p.fixed = 5; }])"
       "  try { f(); r.push('no'); } catch (e) { r.push(e instanceof TypeError); }"
       "r.join()",
       "2,2,false,true,true,true,true,true"},
      {"var t = {}; Object.defineProperty(t, 'acc', {set(v) {}}); var p = new Proxy(t, {get: () => 1});"
       "try { p.acc; 'no' } catch (e) { e instanceof TypeError }",
       "true"},
      {"var t = Object.freeze({v: 1}); var p = new Proxy(t, {get: (tt, k) => k === 'v' ? 1 : 9});"
       "[p.v, p.w].join()",
       "1,9"},
      // The global object's fixed bindings are its non-configurable properties.
      {"var p = new Proxy(globalThis, {get: () => 1}); try { p.NaN; 'no' } catch (e) { e instanceof TypeError }",
       "true"},
  });
}

TEST(MemberCache, ReadsFindKeysAddedEveryWayAfterMisses) {
  expect_outcomes({
      // A name missed at one instruction, then added to the object, to its
      // constructor's prototype and to Object.prototype, each read again.
      {"function F() { this.a = 1; } var o = new F(), r = []; function rd(x) { return x.v; }"
       "r.push(String(rd(o))); F.prototype.v = 'proto'; r.push(rd(o)); o.v = 'own'; r.push(rd(o));"
       "delete o.v; delete F.prototype.v; r.push(String(rd(o))); Object.prototype.v = 'top'; r.push(rd(o));"
       "delete Object.prototype.v; r.join()",
       "undefined,proto,own,undefined,top"},
      // Keys arriving by defineProperty, Object.assign, computed names, a
      // spread, JSON.parse and a prototype set after construction.
      {"function G() {} var g = new G(), r = []; function rd(x, k) { return x[k]; }"
       "Object.defineProperty(g, 'd', {value: 'def', enumerable: true}); Object.assign(g, {s: 'asg'});"
       "g['c' + 1] = 'cmp'; var sp = {...g}, j = JSON.parse('{\"p\": \"json\"}');"
       "Object.setPrototypeOf(g, j); r.push(rd(g, 'd'), rd(g, 's'), rd(g, 'c1'), rd(sp, 's'), g.p, j.p);"
       "r.join()",
       "def,asg,cmp,asg,json,json"},
      // A long chain of constructors, each prototype an instance of the one
      // above (the inheritance pattern of older libraries).
      {"function Base() {} Base.prototype.who = function() { return 'base' + this.n; };"
       "function inherit(C, P) { function I() {} I.prototype = P.prototype; C.prototype = new I(); }"
       "function A(n) { this.n = n; } inherit(A, Base); function B(n) { this.n = n; } inherit(B, A);"
       "function C(n) { this.n = n; } inherit(C, B); B.prototype.mid = 'm';"
       "var r = []; [new A(1), new B(2), new C(3)].forEach(function(x) { r.push(x.who(), String(x.mid)); });"
       "A.prototype.who = function() { return 'a' + this.n; }; r.push(new C(4).who()); r.join()",
       "base1,undefined,base2,m,base3,m,a4"},
      // Many keys on one object, so that the summary holds most bits: each
      // read still answers its own key, none answers a missing one.
      {"var o = {}; for (var i = 0; i < 200; i++) o['k' + i] = i; var sum = 0, miss = 0;"
       "for (var i = 0; i < 200; i++) sum += o['k' + i]; for (var i = 200; i < 400; i++) if (o['k' + i] !== undefined) miss++;"
       "sum + ',' + miss",
       "19900,0"},
  });
}

TEST(MemberRead, ConstructorFallback) {
  expect_outcomes({
      {"[(5).constructor === Number, 'a'.constructor === String, true.constructor === Boolean,"
       " [].constructor === Array, ({}).constructor === Object].join()",
       "true,true,true,true,true"},
      {"new TypeError('x').constructor === TypeError", "true"},
      {"function F() {} new F().constructor === F", "true"},
  });
}

TEST(ArrayAccess, GrowthTruncationAndLength) {
  expect_outcomes({
      {"var a = []; a[5] = 1; [a.length, a[0], a[4], a[5]].join()", "6,,,1"},
      {"var a = [1, 2, 3, 4, 5]; a.length = 2; a.join()", "1,2"},
      {"var a = [1, 2]; a.length = 5; [a.length, a[4]].join()", "5,"},
      // Lengths that are not whole numbers from 0 are refused and change nothing.
      {"var a = [1, 2]; a.length = -1; a.join()", "Uncaught RangeError: Invalid array length"},
      {"var a = [1, 2]; var r = []; for (var n of [-1, 1.5, NaN]) try { a.length = n; } catch (e) { r.push(e.name); } "
       "r.join() + a.join()", "RangeError,RangeError,RangeError1,2"},
      {"var a = [1, 2, 3]; a['length'] = 2; a.join()", "1,2"},
      {"var a = [1, 2, 3]; [delete a[1], a.length, a[1], delete a[7]].join()", "true,3,,true"},
  });
}

TEST(ArrayAccess, OnlyIndexKeysTouchElements) {
  expect_outcomes({
      {"var a = [1, 2]; a[null] = 9; a[false] = 8; a[''] = 7; a[true] = 6; a.join()", "1,2"},
      {"var a = [1, 2]; a[null] = 9; [a[0], a[null], a['null']].join()", "1,9,9"},
      {"var a = [1, 2]; a['01'] = 5; [a.length, a[1], a['01']].join()", "2,2,5"},
      {"var a = [1, 2]; a['1'] = 5; a[1.0] = 6; a[0] = 4; a.join()", "4,6"},
      {"var a = []; a['1.5'] = 1; a[-1] = 2; [a.length, a[1.5], a['-1']].join()", "0,1,2"},
      {"var a = [1]; a.foo = 'bar'; [a.foo, 'foo' in a, a.length].join()", "bar,true,1"},
      {"'abc'['01'] + '|' + 'abc'['1'] + '|' + 'abc'[1]", "undefined|b|b"},
  });
}

TEST(ArrayAccess, ElementListsAreCapped) {
  expect_outcomes({
      {"var a = [1]; try { a[4e9] = 1; } catch (e) { var m = e.name + ': ' + e.message; } [m, a.length].join()",
       "RangeError: Invalid array length,1"},
      {"var a = [1]; try { a.length = 1e10; } catch (e) { var m = e.name + ': ' + e.message; } [m, a.length].join()",
       "RangeError: Invalid array length,1"},
      {"var a = []; try { a[134217728] = 1; } catch (e) { var m = e.message; } [m, a.length].join()",
       "Invalid array length,0"},
      // An array-like handed to the array natives is refused before it is read.
      {"var r = []; for (var f of [() => Array.from({length: 1e15}), () => [].map.call({length: 1e15}, x => x),"
       " () => Math.max.apply(null, {length: 1e15})]) { try { f(); } catch (e) { r.push(e.name); } } r.join()",
       "RangeError,RangeError,RangeError"},
      {"Array.from({length: 2, 0: 'a', 1: 'b'}).join()", "a,b"},
  });
}

TEST(IndexedWrites, HonourSettersAndMarks) {
  expect_outcomes({
      {"var k = 'x', o = {set x(v) { this.seen = v; }}; o[k] = 3; [o.seen, o.x].join()", "3,"},
      {"var k = 'a', o = Object.freeze({a: 1}); o[k] = 2; o['b'] = 3; [o.a, o.b].join()", "1,"},
      {"var o = {get x() { return 'g'; }}; o['x']", "g"},
  });
  EXPECT_EQ(outcome_with_helpers("var s = seal({a: 1}); s['a'] = 2; s['b'] = 3; [s.a, s.b].join()"), "2,");
}

// An assignment the object refuses is silent in sloppy code and a TypeError
// in strict code, by dot, by index and by compound or update forms; the
// value stays as it was either way.
TEST(StrictWrites, RefusedAssignmentsThrowOnlyInStrictCode) {
  const std::string fixtures =
      "var fr = Object.freeze({a: 1}), ro = Object.defineProperty({}, 'x', {value: 1}),"
      " go = {get g() { return 1; }}, ne = Object.preventExtensions({}), arr = Object.freeze([1]),"
      " heir = Object.create(ro), getterHeir = Object.create(go),"
      " px = new Proxy({}, {set: function () { return false; }});";
  struct Row {
    const char* write;
    const char* check;  // what stays, read after the sloppy write
    const char* strict_error;
  };
  const Row rows[] = {
      {"fr.a = 2", "fr.a", "TypeError: Cannot assign to read only property 'a' of object"},
      {"fr.b = 2", "fr.b", "TypeError: Cannot add property b, object is not extensible"},
      {"ro['x'] = 2", "ro.x", "TypeError: Cannot assign to read only property 'x' of object"},
      {"ro.x += 1", "ro.x", "TypeError: Cannot assign to read only property 'x' of object"},
      {"ro.x++", "ro.x", "TypeError: Cannot assign to read only property 'x' of object"},
      {"go.g = 2", "go.g", "TypeError: Cannot set property g of #<Object> which has only a getter"},
      {"ne.n = 2", "ne.n", "TypeError: Cannot add property n, object is not extensible"},
      {"arr[0] = 2", "arr[0]", "TypeError: Cannot assign to read only property '0' of object"},
      {"arr[3] = 2", "arr.length", "TypeError: Cannot add property 3, object is not extensible"},
      {"arr.length = 0", "arr.length", "TypeError: Cannot assign to read only property 'length' of object"},
      // Inherited read-only data and inherited getters refuse the write too,
      // and no own property is made past them.
      {"heir.x = 2", "heir.x + ',' + Object.keys(heir).length", "TypeError: Cannot assign to read only property 'x' of object"},
      {"getterHeir.g = 2", "getterHeir.g + ',' + Object.keys(getterHeir).length",
       "TypeError: Cannot set property g of #<Object> which has only a getter"},
      {"px.q = 1", "'q' in px", "TypeError: 'set' on proxy: trap returned falsish for property 'q'"},
      // A primitive keeps no properties: a new one, an index or its length.
      {"'ab'.z = 1", "'ab'.z", "TypeError: Cannot create property 'z' on string 'ab'"},
      {"'ab'[0] = 'x'", "'ab'[0]", "TypeError: Cannot assign to read only property '0' of string 'ab'"},
      {"'ab'.length = 0", "'ab'.length", "TypeError: Cannot assign to read only property 'length' of string 'ab'"},
      {"'ab'[2] = 'x'", "'ab'[2]", "TypeError: Cannot create property '2' on string 'ab'"},
      {"(5).z = 1", "(5).z", "TypeError: Cannot create property 'z' on number '5'"},
      {"true.z = 1", "true.z", "TypeError: Cannot create property 'z' on boolean 'true'"},
      {"Symbol().z = 1", "Symbol().z", "TypeError: Cannot create property 'z' on symbol 'Symbol()'"},
  };
  for (const Row& r : rows) {
    std::string sloppy = fixtures + "function w() { " + r.write + "; } w(); String(" + r.check + ")";
    std::string strict = fixtures + "function w() { 'use strict'; " + r.write + "; } try { w(); 'no error' } catch (e) {"
                         " e.name + ': ' + e.message }";
    std::string kept = js_test::script_outcome(fixtures + "String(" + r.check + ")");
    EXPECT_EQ(js_test::script_outcome(sloppy), kept) << r.write;
    EXPECT_EQ(js_test::script_outcome(strict), r.strict_error) << r.write;
  }
  expect_outcomes({
      // Allowed writes in strict code go through; a cached write instruction
      // meets the freeze afterwards.
      {"'use strict'; function w(o, v) { o.a = v; } var o = {a: 0}; w(o, 1); w(o, 2); Object.freeze(o);"
       " var r; try { w(o, 3) } catch (e) { r = e.name } [o.a, r].join()",
       "2,TypeError"},
      // A setter on a primitive's prototype takes the write, with the primitive as its this.
      {"'use strict'; var seen; Object.defineProperty(String.prototype, 'tag', {set: function (v) {"
       " seen = typeof this + ':' + v; }, configurable: true}); 'q'.tag = 3; seen",
       "string:3"},
      // A strict loop whose element write is refused part way stops there.
      {"'use strict'; var a = [0]; var i = 0; try { for (; i < 100; i++) { if (i === 60) Object.freeze(a); a[0] = i; }"
       " } catch (e) { } [i, a[0]].join()",
       "60,59"},
  });
}

// A delete of what is not configurable (a frozen or sealed array's
// elements, any array's length, a defined property) answers false and keeps
// it; strict code hears it as a TypeError.
TEST(StrictWrites, RefusedDeletesKeepTheProperty) {
  expect_outcomes({
      {"var a = Object.freeze([1, 2]), s = Object.seal([5]), b = [1, 2];"
       "[delete a[0], a[0], delete a.length, a.length, delete s[0], s[0], delete b[1], b[1], delete [].length,"
       " Reflect.deleteProperty(a, '1'), a[1]].join()",
       "false,1,false,2,false,5,true,,false,false,2"},
      {"var o = {}; Object.defineProperty(o, 'x', {value: 1}); var a = Object.freeze([1]); var n = [];"
       "[function () { 'use strict'; delete o.x; }, function () { 'use strict'; delete a[0]; },"
       " function () { 'use strict'; delete a['length']; }].forEach(function (f) { try { f(); n.push('none') }"
       " catch (e) { n.push(e.message) } }); (function () { 'use strict'; n.push(delete o.y); })(); n.join(' | ')",
       "Cannot delete property 'x' of #<Object> | Cannot delete property '0' of #<Object> | Cannot delete property"
       " 'length' of #<Object> | true"},
  });
}

}  // namespace

// Indexed reads of text with characters of one to four bytes, in order,
// backwards and by jumps, all count Unicode scalar values.
TEST(StringIndex, NonAsciiReadsInAnyOrder) {
  expect_outcomes({
      {"var s = 'a\u00e9\U0001d4b3b\u20ac', r = []; for (var i = 0; i < s.length; i++) r.push(s[i]); r.join('|')",
       "a|\u00e9|\U0001d4b3|b|\u20ac"},
      {"var s = 'a\u00e9\U0001d4b3b\u20ac', r = []; for (var i = s.length - 1; i >= 0; i--) r.push(s[i]); r.join('|')",
       "\u20ac|b|\U0001d4b3|\u00e9|a"},
      {"var s = 'a\u00e9\U0001d4b3b\u20ac'; [s[4], s[0], s[2], s[1], s[3], s[5], s['2']].join('|')",
       "\u20ac|a|\U0001d4b3|\u00e9|b||\U0001d4b3"},
      {"var t = ''; for (var k = 0; k < 500; k++) t += '\u00e9' + k; var n = 0;"
       " for (var k = 0; k < t.length; k++) if (t[k] === '\u00e9') n++; [t.length, n].join()",
       "1890,500"},
  });
}

// Method reads hand out natives that compare by entry, as before.
TEST(MemberRead, MethodsCompareByEntry) {
  expect_outcomes({
      {"['a'.charAt === 'b'.charAt, [].push === [1].push, [].map === [].map, (1).toFixed === (2).toFixed,"
       " [].push === [].pop, 'a'.slice === [].slice].join()",
       "true,true,true,true,false,false"},
      {"var f = [].push; var a = [1]; f.call(a, 2); a.join()", "1,2"},
  });
}
