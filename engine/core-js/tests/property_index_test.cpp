// Large property lists keep a hashed index of their keys: the index
// against a scan of the list through every way a list changes, and scripts
// over objects past the indexed size whose results were recorded from node.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "js/value.h"
#include "script_outcome.h"

namespace property_index_test {

using js::PropEntries;
using js::Value;

// The first entry of the key, found by reading every entry.
std::optional<size_t> scanned(const PropEntries& entries, const std::string& key) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].first == key) return i;
  // An empty optional equals only another empty one, so a key that is absent and a key at position
  // 0 stay distinct in the comparison.
  return std::nullopt;
}

// Asks for every key of the pool after a change, including those the list does not hold, so an
// index entry left behind by an erasure shows up as well as a wrong position. A failed ASSERT
// returns from this helper only; the caller has to look for the failure itself.
void expect_index_agrees(const PropEntries& entries, const std::vector<std::string>& keys, const std::string& step) {
  for (const std::string& key : keys) ASSERT_EQ(entries.find(key), scanned(entries, key)) << key << " after " << step;
}

// Appends, insertions, replacements, single and ranged erasures, truncation,
// copies and moves in a random order over a key set small enough that keys
// repeat (a list may hold a key twice: the first entry answers), the list
// crossing the indexed size both ways.
TEST(PropertyIndex, AgreesWithAScanThroughEveryChange) {
  // The fixed seed and the plain modulo in pick give the same sequence of changes on each run, so
  // a failing step can be reproduced.
  std::mt19937 random(205);
  std::vector<std::string> keys;
  for (int i = 0; i < 90; ++i) keys.push_back("key" + std::to_string(i));
  keys.push_back("");
  PropEntries entries;
  // Gives 0 to n - 1. n must not be 0, which the callers ensure by adding 1 or by relying on the
  // list not being empty.
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  bool indexed_seen = false;
  for (int step = 0; step < 4000; ++step) {
    // Of 100 draws about 55 add one entry and 22 remove one, while the ranged erasure and the
    // truncation can drop a large part of the list at once. That makes the size rise and fall.
    const size_t op = pick(100);
    const std::string& key = keys[pick(keys.size())];
    std::string done;
    // An empty list appends whatever was drawn, so the branches below can pick a position or pop
    // without a check of their own.
    if (op < 45 || entries.empty()) {
      entries.emplace_back(key, Value::number(step));
      done = "append " + key;
    } else if (op < 55) {
      // The extra 1 allows insertion at the end. Inserting at 2 a key already held at 4 must move
      // its answer to 2, and later entries shift up by one.
      const size_t at = pick(entries.size() + 1);
      entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), {key, Value::number(step)});
      done = "insert at " + std::to_string(at);
    } else if (op < 65) {
      const size_t at = pick(entries.size());
      // Other positions stay, but two keys may change their answer: the old key falls to a later
      // duplicate or disappears, and the new one may now come first.
      entries.replace(at, {key, Value::number(step)});
      done = "replace at " + std::to_string(at);
    } else if (op < 85) {
      const size_t at = pick(entries.size());
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
      done = "erase at " + std::to_string(at);
    } else if (op < 88) {
      // With 10 entries and from at 7, to lies between 7 and 10, so both an empty range and one
      // reaching the end occur.
      const size_t from = pick(entries.size()), to = from + pick(entries.size() - from + 1);
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(from), entries.begin() + static_cast<std::ptrdiff_t>(to));
      done = "erase range";
    } else if (op < 90) {
      entries.pop_back();
      done = "pop";
    } else if (op < 92) {
      entries.truncate(pick(entries.size() + 1));
      done = "truncate";
    } else if (op < 94) {
      entries.erase_if([&](const PropEntries::Entry& e) { return e.first == key; });
      done = "erase_if " + key;
    } else if (op < 97) {
      PropEntries copy(entries);
      // The copy is checked before it is assigned back, which tells a bad copy construction from a
      // bad assignment.
      expect_index_agrees(copy, keys, "copy");
      entries = copy;
      done = "copy back";
    } else {
      PropEntries moved(std::move(entries));
      entries = std::move(moved);
      done = "move back";
    }
    indexed_seen = indexed_seen || entries.indexed();
    expect_index_agrees(entries, keys, done);
    // Stops at the first disagreement, including one found in the copy above; otherwise the later
    // steps would bury it in repeated failures.
    if (HasFatalFailure()) return;
  }
  // Without this the test could pass on lists that never grew enough to use the index.
  EXPECT_TRUE(indexed_seen);
}

// Objects of many properties, each script's result as node gives it.
TEST(PropertyIndex, LargeObjectsBehaveAsSmallOnes) {
  // In the first script 120 keys lose 40, then k0, 7 and 3 are added, giving 83. Integer keys list
  // first in ascending order, and k0 comes last because it was deleted and added again. In the
  // second, 40 of 80 accessors are enumerable; deleting a12 leaves 39 keys and 79 names.
  js_test::expect_outcomes({
      {R"((function(){ var o = {}; for (var i = 0; i < 120; i++) o["k" + i] = i;
for (var i = 0; i < 120; i += 3) delete o["k" + i];
o.k0 = "back"; o["7"] = "seven"; o["3"] = "three";
var miss = 0; for (var i = 0; i < 120; i++) if (("k" + i in o) !== (i % 3 !== 0 || i === 0)) miss++;
return [Object.keys(o).length, Object.keys(o).slice(0, 6).join(), Object.keys(o).slice(-3).join(), miss, o.k0, o.k1, o.k3, o.hasOwnProperty("k119"), o.hasOwnProperty("k120")].join("|"); })())",
       "83|3,7,k1,k2,k4,k5|k118,k119,k0|0|back|1||true|false"},
      {R"((function(){ var o = {}; var log = [];
for (var i = 0; i < 80; i++) (function(i){ Object.defineProperty(o, "a" + i, {get: function(){ return i * 2; }, set: function(v){ log.push(i + "=" + v); }, enumerable: i % 2 === 0, configurable: true}); })(i);
o.a5 = "x"; o.a70 = "y";
Object.defineProperty(o, "a10", {value: "data", writable: false, enumerable: true, configurable: true});
o.a10 = "ignored";
var d = Object.getOwnPropertyDescriptor(o, "a10"), g = Object.getOwnPropertyDescriptor(o, "a11");
delete o.a12;
return [o.a3, o.a79, o.a10, d.writable, d.enumerable, typeof g.get, g.enumerable, "a12" in o, log.join(","), Object.keys(o).length, Object.getOwnPropertyNames(o).length, Object.keys(o).slice(0, 7).join()].join("|"); })())",
       "6|158|data|false|true|function|false|false|5=x,70=y|39|79|a0,a2,a4,a6,a8,a10,a14"},
      {R"((function(){ var p = {}; for (var i = 0; i < 70; i++) p["m" + i] = "p" + i;
var o = Object.create(p); for (var i = 0; i < 50; i++) o["m" + (i * 2)] = "o" + i;
var r1 = [o.m1, o.m2, o.m69, o.m98, Object.keys(o).length];
var f = {}; for (var i = 0; i < 40; i++) f["f" + i] = i; Object.freeze(f); f.f1 = 9; f.extra = 1; delete f.f2;
var s = {}; for (var i = 0; i < 40; i++) s["s" + i] = i; Object.seal(s); s.s1 = 9; s.extra = 1; delete s.s2;
var q = {}; for (var i = 0; i < 45; i++) q["q" + i] = i; Object.setPrototypeOf(q, {inherited: "yes"});
var n = {}; for (var i = 0; i < 45; i++) n["n" + i] = i; Object.setPrototypeOf(n, null);
var t = {}; for (var i = 0; i < 45; i++) t["t" + i] = i; t.__proto__ = {viaProto: 1};
return r1.concat([f.f1, "extra" in f, f.f2, Object.isFrozen(f), s.s1, "extra" in s, s.s2, Object.isSealed(s), q.inherited, q.q44, n.toString, n.n3, t.viaProto, Object.keys(t).length]).join("|"); })())",
       "p1|o1|p69|o49|50|1|false|2|true|9|false|2|true|yes|44||3|1|45"},
  });
}

}  // namespace property_index_test
