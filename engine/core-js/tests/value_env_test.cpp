// Environments: with-object rules, hop-counting probes and resolving walks.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "js/env.h"
#include "js/object.h"
#include "js/value.h"
#include "script_outcome.h"

namespace value_env_test {

using js::Env;
using js::Value;

// Exercises name lookup and storage at three levels: walks along a chain of environments, the
// ScopeBindings table, and a global map whose values are made on first read. Chain supplies the
// small environment tree for the walks, and num turns an optional result into a number, with -1
// for a miss, so expected values avoid -1. The table tests compare addresses as well as values,
// because a found binding must stay where it is. The global tests share the counter g_made, which
// has to be reset after a map is set up and before its reads are counted.
double num(const std::optional<Value>& v) { return v ? v->to_number() : -1; }

// Root, function and block environments, innermost last. Members initialize in declaration order
// and each child is built from the one above it, so the order of these lines matters.
struct Chain {
  js::Rc<Env> root = Env::new_root();
  js::Rc<Env> fn = Env::new_child(root, 1);
  js::Rc<Env> block = Env::new_child(fn, 0);
};

TEST(Env, WithObjectOwnThenPrototypeAndWritesLandOwn) {
  Chain c;
  c.fn->declare("x", Value::number(1));
  c.fn->declare("y", Value::number(2));
  c.fn->declare("z", Value::number(3));
  // z is present on the prototype but holds undefined. That must count as not supplied, so reading
  // z goes on to the function's 3.
  Value proto = Value::object_from_pairs({{"y", Value::number(20)}, {"z", Value()}});
  Value obj = Value::object_from_pairs({{"x", Value::number(10)}, {"__proto_override__", proto}});
  auto with = Env::new_with_scope(c.fn, obj);

  EXPECT_EQ(num(js::env_lookup(with.get(), "x")), 10);  // own beats the enclosing binding
  EXPECT_EQ(num(js::env_lookup(with.get(), "y")), 20);  // inherited
  EXPECT_EQ(num(js::env_lookup(with.get(), "z")), 3);   // undefined on the chain does not supply it

  EXPECT_TRUE(js::env_assign(with.get(), "x", Value::number(11)));
  // y is found only through the prototype, yet the write creates an own property on obj: obj gets
  // 21 while proto keeps 20.
  EXPECT_TRUE(js::env_assign(with.get(), "y", Value::number(21)));
  EXPECT_EQ(num(js::get_own(obj, "x")), 11);
  EXPECT_EQ(num(js::get_own(obj, "y")), 21);          // now an own property
  EXPECT_EQ(num(js::get_own(proto, "y")), 20);        // the prototype is unchanged
  EXPECT_EQ(num(c.fn->own_binding("x")), 1);
  // Since the object does not supply z, the write passes it by and changes the function's binding
  // from 3 to 4, adding nothing to obj.
  EXPECT_TRUE(js::env_assign(with.get(), "z", Value::number(4)));
  EXPECT_EQ(num(c.fn->own_binding("z")), 4);
  EXPECT_FALSE(js::has_own(obj, "z"));
}

TEST(Env, WithOverPrimitiveOrArraySuppliesNothing) {
  Chain c;
  c.fn->declare("length", Value::number(7));
  // Arrays and strings have a length in script, so this name would expose a with scope that
  // consulted them. The enclosing 7 must be read for all three values.
  for (Value v : {Value::number(5), Value::new_array({Value::number(1)}), Value::from_str("abc")}) {
    auto with = Env::new_with_scope(c.fn, v);
    EXPECT_EQ(num(js::env_lookup(with.get(), "length")), 7);
    EXPECT_TRUE(js::env_assign(with.get(), "length", Value::number(8)));
    EXPECT_EQ(num(c.fn->own_binding("length")), 8);
    // Puts 7 back for the next value; otherwise its first read would see the 8 just written.
    c.fn->declare("length", Value::number(7));
  }
}

TEST(Env, HopProbesAndResolvingWalks) {
  Chain c;
  c.fn->declare("p", Value::number(1));
  c.block->declare("u", Value());
  // Starts at a value no walk here can give, so the check for 1 proves that the call wrote it.
  uint32_t hops = 99;
  EXPECT_EQ(num(js::env_resolve(c.block.get(), "p", hops)), 1);
  // Hops count from the starting environment: block is 0, fn is 1, root is 2.
  EXPECT_EQ(hops, 1u);
  EXPECT_EQ(num(js::env_lookup_at_depth(c.block.get(), 1, "p")), 1);
  EXPECT_FALSE(js::env_lookup_at_depth(c.block.get(), 0, "p"));   // that one map only
  EXPECT_FALSE(js::env_lookup_at_depth(c.block.get(), 50, "p"));  // past the root: a miss
  EXPECT_FALSE(js::env_assign_at_depth(c.block.get(), 50, "p", Value::number(2)));
  EXPECT_FALSE(js::env_assign_at_depth(c.block.get(), 0, "p", Value::number(2)));  // creates nothing
  EXPECT_FALSE(c.block->own_binding("p"));
  EXPECT_TRUE(js::env_assign_at_depth(c.block.get(), 1, "p", Value::number(3)));
  EXPECT_EQ(num(js::env_lookup_declared(c.block.get(), "p")), 3);

  auto u = js::env_lookup(c.block.get(), "u");  // a binding holding undefined is found
  // A found undefined and a miss differ only in whether the optional is filled, so that is checked
  // before the value is read.
  ASSERT_TRUE(u);
  EXPECT_TRUE(u->is_undefined());

  // hops is written even when the assignment fails, so a caller must go by the returned bool and
  // not by hops.
  EXPECT_FALSE(js::env_assign_resolve(c.block.get(), "nowhere", Value::number(1), hops));
  EXPECT_EQ(hops, 2u);  // the root, the last environment walked
  EXPECT_FALSE(js::env_lookup(c.block.get(), "nowhere"));
  EXPECT_TRUE(js::env_assign_resolve(c.block.get(), "p", Value::number(4), hops));
  EXPECT_EQ(hops, 1u);
  EXPECT_EQ(num(c.fn->own_binding("p")), 4);
}

TEST(Env, ResolvingWalksPassOverWithObjects) {
  Chain c;
  c.fn->declare("a", Value::number(1));
  // The object's 9 differs from the function's 1, so the result shows which of them answered.
  auto with = Env::new_with_scope(c.fn, Value::object_from_pairs({{"a", Value::number(9)}}));
  uint32_t hops = 0;
  EXPECT_EQ(num(js::env_resolve(with.get(), "a", hops)), 1);
  // The with environment is passed over for its names but still counts as a hop: with is 0, fn is
  // 1.
  EXPECT_EQ(hops, 1u);
  EXPECT_EQ(num(js::env_lookup_declared(with.get(), "a")), 1);
}

TEST(Env, ManyBindingsKeepTheirValues) {
  auto e = Env::new_root();
  for (int i = 0; i < 5000; ++i) e->declare("v" + std::to_string(i), Value::number(i));
  for (int i = 0; i < 5000; i += 97) EXPECT_EQ(num(e->own_binding("v" + std::to_string(i))), i);
  // An empty name mixes in no bytes, so its hash is the FNV-1a 64 starting value.
  EXPECT_EQ(js::binding_name_hash(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(js::binding_name_hash("a"), 0xaf63dc4c8601ec8cull);  // FNV-1a 64 reference value
}

TEST(Env, PositionsHoldPastTheFlatEntries) {
  // Positions are the order of binding at every size, a cache's remembered
  // position answers for spilled entries too, and no entry moves while more
  // are added (a found binding may be written through its address).
  js::ScopeBindings b;
  // Holds the name records for the whole test, because add and the position probes are given raw
  // pointers to them.
  std::vector<js::Rc<js::StrData>> names;
  for (int i = 0; i < 1000; ++i) names.push_back(js::make_str("n" + std::to_string(i)));
  auto name_of = [&](int i) { return js::BindingName(names[i]->text); };
  for (int i = 0; i < 40; ++i) b.add(names[i].get(), name_of(i).hash, Value::number(i));
  // Position 3 lies among the first eight, flat entries and position 30 among the spilled ones.
  // Both addresses are taken with 40 entries present and must still be right after 960 more are
  // added.
  Value* early = b.find(name_of(3));
  Value* spilled = b.find(name_of(30));
  for (int i = 40; i < 1000; ++i) b.add(names[i].get(), name_of(i).hash, Value::number(i));
  EXPECT_EQ(b.find(name_of(3)), early);
  EXPECT_EQ(b.find(name_of(30)), spilled);
  std::vector<double> walked;
  b.for_each_value([&](const Value& v) { walked.push_back(v.to_number()); });
  ASSERT_EQ(walked.size(), 1000u);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(walked[i], i);
    EXPECT_EQ(b.position_of(name_of(i)), i);
    // One of the two answers for each position, the other never.
    auto probe = [&](int pos, int name, const js::StrData* text) {
      Value* flat = b.find_at(pos, name_of(name), text);
      Value* spilled = b.find_spilled_at(pos, name_of(name), text);
      // Positions 0 to 7 may be answered only by find_at, and later ones only by find_spilled_at.
      // At position 8, for instance, find_at must return null even for the right name.
      EXPECT_TRUE(pos < 8 ? spilled == nullptr : flat == nullptr) << pos;
      return flat ? flat : spilled;
    };
    Value* at = probe(i, i, names[i].get());
    ASSERT_NE(at, nullptr) << i;
    EXPECT_EQ(at, b.find(name_of(i)));
    // A match can't rest on the record's address alone: an equal text in a different record has to
    // find the same entry.
    js::Rc<js::StrData> copy = js::make_str(names[i]->text);  // another record, the same text
    EXPECT_EQ(probe(i, i, copy.get()), at);
    // A remembered position must miss when another name is asked for there. The remainder wraps
    // the last case, so position 999 is probed with name 0.
    int other = (i + 1) % 1000;
    EXPECT_EQ(probe(i, other, names[other].get()), nullptr);
  }
  // With 1000 entries the last position is 999, so this probe is one past the end and must miss.
  EXPECT_EQ(b.find_spilled_at(1000, name_of(0), names[0].get()), nullptr);
  EXPECT_EQ(b.find(js::BindingName("absent")), nullptr);
  EXPECT_EQ(b.position_of(js::BindingName("absent")), -1);

  js::ScopeBindings moved(std::move(b));
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(num(*moved.find(name_of(999))), 999);
  // The spilled entry keeps its address through the move, so pointers to spilled values outlive
  // the table they were found in.
  EXPECT_EQ(moved.find(name_of(30)), spilled);
  moved.clear();
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(moved.find(name_of(30)), nullptr);
}

TEST(Env, LargeScopesReadAndWriteAsSmallOnes) {
  // Functions and blocks past eight bindings, whose reads and writes go by
  // remembered position: results as another engine gives them.
  js_test::expect_outcomes({
      {"function many(a, b, c, d, e, f, g, h, i, j, k) { var l = 12, m = 13, n = 14, o = 15, p = 16, q = 17,"
       " r = 18, s = 19, t = 20; var sum = 0; for (var z = 0; z < 3; z++) sum += a + b + c + d + e + f + g + h"
       " + i + j + k + l + m + n + o + p + q + r + s + t; k = 100; t = 200; return [sum, k, t, arguments.length]"
       ".join(); } many(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11) + '|' + many(1, 2)",
       "630,100,200,11|NaN,100,200,2"},
      {"function maker() { var v0 = 0, v1 = 1, v2 = 2, v3 = 3, v4 = 4, v5 = 5, v6 = 6, v7 = 7, v8 = 8, v9 = 9,"
       " v10 = 10, v11 = 11; return { bump: function () { v11++; v0--; return v11 * 100 + v0; }, get: function"
       " () { return [v0, v5, v8, v9, v10, v11].join(); }, set: function (x) { v9 = x; } }; }"
       " var m1 = maker(), m2 = maker(); m1.bump(); m1.bump(); m2.set(42);"
       " m1.get() + '|' + m2.get() + '|' + m1.bump()",
       "-2,5,8,9,10,13|0,5,8,42,10,11|1397"},
      {"function shadow() { var a = 1, b = 2, c = 3, d = 4, e = 5, f = 6, g = 7, h = 8, i = 9, j = 10; var r = [];"
       " { let j = 'inner'; let a = 'ia'; r.push(j + a + b); } r.push(j + a); (function () { var j = 'fn';"
       " r.push(j + i); i = 90; })(); r.push(i); try { throw 'x'; } catch (j) { r.push(j); } r.push(j);"
       " return r.join(); } shadow()",
       "inneria2,11,fn9,90,x,10"},
      {"function blocks() { var r = []; { let a = 1, b = 2, c = 3, d = 4, e = 5, f = 6, g = 7, h = 8, i = 9,"
       " j = 10; for (let k = 0; k < 3; k++) { let j = k * 100; r.push(j + i); } r.push(j); } return r.join(); }"
       " blocks()",
       "9,109,209,10"},
      {"function evals() { var a = 1, b = 2, c = 3, d = 4, e = 5, f = 6, g = 7, h = 8, i = 9; var r = [];"
       " for (var n = 0; n < 30; n++) eval('var e' + n + ' = ' + n + ';');"
       " r.push(eval('e0 + e17 + e29 + a + i'), typeof e5, e29); eval('var a = \"redeclared\"; i = 99');"
       " r.push(a, i); return r.join(); } evals()",
       "56,number,29,redeclared,99"},
      {"function withs() { var a = 1, b = 2, c = 3, d = 4, e = 5, f = 6, g = 7, h = 8, i = 9, x = 'local';"
       " var o = {x: 'obj', i: 'oi'}; var r = []; with (o) { r.push(x, i, a); x = 'set'; a = 'wa'; }"
       " r.push(x, o.x, a); return r.join(); } withs()",
       "obj,oi,1,local,set,wa"},
      {"function rec(n, a1, a2, a3, a4, a5, a6, a7, a8, a9) { var l1 = n * 2, l2 = n * 3; if (n === 0)"
       " return a9 + l1; return rec(n - 1, a1, a2, a3, a4, a5, a6, a7, a8, a9 + n) + l2; }"
       " rec(50, 0, 0, 0, 0, 0, 0, 0, 0, 0)",
       "5100"},
      {"var src = 'var s = 0;'; for (var w = 0; w < 3000; w++) src += 'var w' + w + ' = ' + w + ';';"
       " src += 'for (var w = 0; w < 3000; w += 7) s += eval(\"w\" + w); w1500 = -1;"
       " return [s, w2999, w0, w1500].join();'; Function(src)()",
       "642642,2999,0,-1"},
  });
}

}  // namespace value_env_test

// Global entries bound with their value still to make: every way of reading
// one makes it once, in place; counting, replacing and erasing need no value.
namespace lazy_globals {

using js::Value;

// Counts calls of make_named across all maps, so a test resets it before the reads it measures.
int g_made = 0;
Value make_named(std::string_view name, uint32_t tag) {
  // A zero tag is left out of the text: A gives "made A", while B, bound with 2, gives "made B 2".
  ++g_made;
  return Value::from_string("made " + std::string(name) + (tag ? " " + std::to_string(tag) : ""));
}

// One entry with its value and two still to make. Returning the map must not make them, though
// tests reset g_made only afterwards.
js::GlobalBindings two_pending() {
  js::GlobalBindings g;
  g.insert_or_assign(js::BindingKey("plain"), Value::number(1));
  g.bind_lazy("A", make_named);
  g.bind_lazy("B", make_named, 2);
  return g;
}

TEST(Env, LazyGlobalsAreMadeOnTheirFirstRead) {
  struct Read {
    const char* how;
    std::string (*read)(js::GlobalBindings&);
    int made;  // values the read makes
  };
  // Iteration makes two values, not one, because the loop visits B as well, even though it uses
  // only A's text. The lambdas capture nothing, which lets them convert to plain function
  // pointers.
  const Read reads[] = {
      {"find", [](js::GlobalBindings& g) { return g.find("A")->second.to_string(); }, 1},
      {"find through a const map",
       [](js::GlobalBindings& g) { return std::as_const(g).find(std::string_view("A"))->second.to_string(); }, 1},
      {"operator[]", [](js::GlobalBindings& g) { return g["A"].to_string(); }, 1},
      {"at", [](js::GlobalBindings& g) { return std::as_const(g).at("A").to_string(); }, 1},
      {"iteration",
       [](js::GlobalBindings& g) {
         std::string seen;
         for (const auto& [key, value] : g)
           if (key.text == "A") seen = value.to_string();
         return seen;
       },
       2},
  };
  for (const Read& r : reads) {
    // Each way of reading needs a fresh map, since the previous one has nothing left to make.
    js::GlobalBindings g = two_pending();
    g_made = 0;
    // Pending entries count towards the size: plain, A and B make 3 while g_made stays 0.
    EXPECT_EQ(g.size(), 3u) << r.how;
    EXPECT_TRUE(g.contains("A") && g.count("B") == 1) << r.how;
    EXPECT_EQ(g_made, 0) << r.how;
    EXPECT_EQ(r.read(g), "made A") << r.how;
    EXPECT_EQ(g_made, r.made) << r.how;
    // Made once: the entry keeps the value it was given, at its place.
    const Value* entry = &g.find("A")->second;
    // The address shows that the entry stayed in place, and the bits show that its value was not
    // made again.
    const uint64_t bits = entry->bits();
    EXPECT_EQ(g.find("B")->second.to_string(), "made B 2") << r.how;
    EXPECT_EQ(&g.find("A")->second, entry) << r.how;
    EXPECT_EQ(entry->bits(), bits) << r.how;
    // The total is 2 whichever read came first: B was made either by the iteration or by the find
    // above.
    EXPECT_EQ(g_made, 2) << r.how;
    EXPECT_EQ(g.pending_count(), 0u) << r.how;
  }
}

TEST(Env, LazyGlobalsReplacedErasedOrTradedBeforeTheirRead) {
  js::GlobalBindings g = two_pending();
  g_made = 0;
  // A write before the first read: the written value stands, nothing is made.
  g.insert_or_assign(js::BindingKey("A"), Value::number(7));
  EXPECT_EQ(g.find("A")->second.to_number(), 7);
  // An erase before the first read: the name is gone for good.
  EXPECT_EQ(g.erase(std::string_view("B")), 1u);
  EXPECT_FALSE(g.contains("B"));
  EXPECT_TRUE(g.find("B") == g.end());
  // The walk meets only plain and the overwritten A, both of which have values, so g_made is still
  // 0 after it.
  for (const auto& entry : g) EXPECT_NE(entry.first.text, "B");
  EXPECT_EQ(g_made, 0);
  // Entries still to make go with their map when two maps trade contents.
  js::GlobalBindings other = two_pending();
  js::GlobalBindings mine;
  // mine was empty, so after the trade other has no entries and mine holds both pending ones.
  mine.swap_contents(other);
  EXPECT_TRUE(other.find("A") == other.end());
  EXPECT_EQ(mine.find("B")->second.to_string(), "made B 2");
  // Only B was read, so A is still pending when the map is cleared below.
  EXPECT_EQ(g_made, 1);
  // A cleared map has nothing left to make.
  mine.clear();
  EXPECT_EQ(mine.pending_count(), 0u);
  EXPECT_TRUE(mine.begin() == mine.end());
}

}  // namespace lazy_globals
