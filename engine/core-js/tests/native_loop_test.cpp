// Hot loops as machine code: which translated loops the lowering accepts,
// the register kinds it infers, the compiled function run directly on
// hand-made tables (guards, conversions, the commit and the four exits),
// and scripts whose loops run natively giving the interpreter's output, with
// the entry checks that send an arrival to the baseline tier.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/thread.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/jit.h"
#include "js/parser.h"
#include "js/vm.h"
#include "jit/loop_ir.h"
#include "jit/native_loop_run.h"
#include "jit_native_loop/native_loop.h"
#include "jit_script_run.h"

namespace native_loop_test {

using namespace js;
using js_test::run_jit_script;

uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }
double from_bits(uint64_t b) { return std::bit_cast<double>(b); }

#define SKIP_WITHOUT_NATIVE_LOOPS()                                     \
  if (!jit_allowed_for_process() || !native_jit_allowed() || jit_native_disabled()) \
  GTEST_SKIP() << "the native tier is off"

// The translation of the outermost loop of `source`.
std::optional<TranslatedLoop> first_loop(const std::string& source) {
  std::optional<TranslatedLoop> out;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    Vm vm;
    auto program = parse_program(source);
    if (!program) return;
    (void)vm.compiler.compile_program(*program, false, false);
    // The outermost loop: the backward jump to the earliest header.
    const std::vector<Op>& ops = vm.compiler.code->ops;
    std::optional<uint64_t> jump;
    for (uint64_t p = 0; p < ops.size(); ++p)
      if (ops[p].op == OpCode::Jump && ops[p].n < p && (!jump || ops[p].n <= ops[*jump].n)) jump = p;
    if (jump) out = jit_translate_loop(ops, ops[*jump].n, *jump);
  });
  return out;
}

struct Compiled {
  TranslatedLoop loop;
  std::optional<CompiledLoop> code;
  size_t reg(const std::string& name) const {
    for (size_t r = 0; r < loop.regs.size(); ++r)
      if (loop.regs[r] == name) return r;
    ADD_FAILURE() << "no register " << name;
    return 0;
  }
};

// That loop compiled with typed-array hints by name.
Compiled compile(const std::string& source, const std::vector<std::pair<std::string, uint8_t>>& hints = {}) {
  Compiled c;
  std::optional<TranslatedLoop> loop = first_loop(source);
  EXPECT_TRUE(loop) << source;
  if (!loop) return c;
  c.loop = std::move(*loop);
  std::vector<uint8_t> h(c.loop.regs.size(), kRegUnknown);
  for (const auto& [name, kind] : hints) h[c.reg(name)] = kind;
  c.code = jit_native_compile_loop(c.loop.ops, c.loop.regs.size(), c.loop.math_names, {}, h, c.loop.prop_names);
  return c;
}

std::string repeated(const std::string& piece, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) {
    std::string p = piece;
    for (size_t at; (at = p.find('#')) != std::string::npos;) p.replace(at, 1, std::to_string(k));
    out += p;
  }
  return out;
}

TEST(NativeLoop, AcceptanceRules) {
  SKIP_WITHOUT_NATIVE_LOOPS();
  struct Case {
    const char* name;
    std::string source;
    bool accepted;
  };
  const std::string arrays = "var a = [0], b = [0], o = {x: 1, y: 2, p0: 0}, i = 0, s = 0, n = 3, t; ";
  const std::vector<Case> cases = {
      {"the test first, the update after", arrays + "while (i < 10) { s += i; i++; }", true},
      {"an update before the exit test", arrays + "while ((i = i + 1) < 10) { s += i; }", false},
      {"16 element stores", arrays + "while (i < 10) { " + repeated("a[0] = i + #; ", 16) + "i++; }", true},
      {"17 element stores", arrays + "while (i < 10) { " + repeated("a[0] = i + #; ", 17) + "i++; }", false},
      {"8 property stores", arrays + "while (i < 10) { " + repeated("o.p# = i; ", 8) + "i++; }", true},
      {"9 property stores", arrays + "while (i < 10) { " + repeated("o.p# = i; ", 9) + "i++; }", false},
      {"element and property stores", arrays + "while (i < 10) { a[0] = i; o.x = i; i++; }", false},
      {"a read after a write of the name", arrays + "while (i < 10) { o.x = i; s += o.x; i++; }", false},
      {"a read before a write of the name", arrays + "while (i < 10) { s += o.x; o.x = i; i++; }", true},
      {"a read of another name after a write", arrays + "while (i < 10) { o.x = i; s += o.y; i++; }", true},
      {"a let assigned before its reads", arrays + "while (i < 10) { let u; u = i * 2; s += u; i++; }", true},
      {"a let read before it is assigned", arrays + "while (i < 10) { let u; s += u === u ? 1 : 0; u = i; i++; }", false},
      {"an inner loop storing elements",
       arrays + "while (i < 10) { for (var j = 0; j < 3; j++) a[0] = j; i++; }", false},
      {"an inner loop adding", arrays + "while (i < 10) { for (var j = 0; j < 3; j++) s += j; i++; }", true},
      {"a property of a property", "var o = {p: {x: 1}}, i = 0, s = 0; while (i < 10) { s += o.p.x; i++; }", false},
      {"no exit test", arrays + "for (;;) { i++; }", true},
      {"a number as the condition", arrays + "while (n) { n--; }", false},
      {"max of two", arrays + "while (i < 10) { s += Math.max(i, 3); i++; }", true},
      {"max of three", arrays + "while (i < 10) { s += Math.max(i, 3, 4); i++; }", false},
      {"pow of one", arrays + "while (i < 10) { s += Math.pow(i); i++; }", false},
      {"an array compared as a number", arrays + "while (i < 10) { s += a[i] + (a < 1 ? 1 : 0); i++; }", false},
      {"a string value", arrays + "while (i < 10) { t = 'x'; i++; }", false},
      {"a counting loop with let", "var s = 0; for (let k = 0; k < 10; k++) s += k;", true},
  };
  for (const Case& c : cases) {
    Compiled got = compile(c.source);
    EXPECT_EQ(got.code.has_value(), c.accepted) << c.name;
  }
}

TEST(NativeLoop, RegisterKinds) {
  SKIP_WITHOUT_NATIVE_LOOPS();
  // Nothing known beforehand: the element update types a, i and x.
  Compiled add = compile("var a = [1, 2], x = 1, i = 0; while (i < 2) { a[i] += x; i++; }");
  ASSERT_TRUE(add.code);
  EXPECT_EQ(add.code->kinds[add.reg("a")], kRegArray);
  EXPECT_EQ(add.code->kinds[add.reg("i")], kRegNumber);
  EXPECT_EQ(add.code->kinds[add.reg("x")], kRegNumber);
  EXPECT_EQ(add.code->set_index_targets[add.reg("a")], 1);
  EXPECT_EQ(add.code->set_index_targets[add.reg("x")], 0);
  // A length read alone defers the register until nothing else changes.
  Compiled len = compile("var s = [1], n = 0, i = 0; while (i < 3) { n = s.length; i++; }");
  ASSERT_TRUE(len.code);
  EXPECT_EQ(len.code->kinds[len.reg("s")], kRegArray);
  // A hint keeps its typed-array kind through GetIndex; characters make a string.
  Compiled typed = compile("var f = 0, t = 'ab', s = 0, i = 0; while (i < 3) { s += f[i] + t.charCodeAt(i); i++; }",
                           {{"f", 7}});
  ASSERT_TRUE(typed.code);
  EXPECT_EQ(typed.code->kinds[typed.reg("f")], 7);
  EXPECT_EQ(typed.code->kinds[typed.reg("t")], kRegString);
  // The object of a property read.
  Compiled prop = compile("var o = {x: 1}, s = 0, i = 0; while (i < 3) { s += o.x; i++; }");
  ASSERT_TRUE(prop.code);
  EXPECT_EQ(prop.code->kinds[prop.reg("o")], kRegObject);
  ASSERT_EQ(prop.code->names.size(), 1u);
  EXPECT_EQ(prop.code->names[0], "x");
}

// The tables of a direct call: every register a word in regs, refs and lens.
struct Tables {
  std::vector<uint64_t> regs, lens;
  std::vector<uint8_t*> refs;
  double completion = 0;
  int32_t state = 0;
  explicit Tables(const Compiled& c) : regs(c.loop.regs.size()), lens(c.loop.regs.size()), refs(c.loop.regs.size()) {}
  void number(const Compiled& c, const char* name, double d) { regs[c.reg(name)] = bits(d); }
  double get(const Compiled& c, const char* name) const { return from_bits(regs[c.reg(name)]); }
  template <class T>
  void elements(const Compiled& c, const char* name, std::vector<T>& items) {
    refs[c.reg(name)] = reinterpret_cast<uint8_t*>(items.data());
    lens[c.reg(name)] = items.size();
  }
  int64_t run(const Compiled& c, int64_t budget = 1000) {
    return c.code->entry(regs.data(), refs.data(), lens.data(), &completion, &state, budget);
  }
};

TEST(NativeLoop, ElementGuardsAndStores) {
  SKIP_WITHOUT_NATIVE_LOOPS();
  Compiled read = compile("var a = [1], k = 0, s = 0, i = 0; while (i < 1) { s = a[k]; i++; }");
  ASSERT_TRUE(read.code);
  const uint64_t text_word = Value::from_str("x").bits();
  struct ReadCase {
    double index;
    int64_t status;
    double s;
  };
  for (ReadCase c : {ReadCase{2.5, -3, 0}, ReadCase{-0.0, 1, 10}, ReadCase{1, 1, 20}, ReadCase{3, -3, 0},
                     ReadCase{-1, -3, 0}, ReadCase{NAN, -3, 0}, ReadCase{2, -3, 0}}) {
    std::vector<uint64_t> items = {bits(10), bits(20), text_word};
    Tables t(read);
    t.elements(read, "a", items);
    t.number(read, "k", c.index);
    EXPECT_EQ(t.run(read), c.status) << c.index;
    EXPECT_EQ(t.get(read, "s"), c.s) << c.index;
  }
  // A store writes at the commit, NaN as the canonical word; a string
  // element is never overwritten.
  Compiled store = compile("var a = [1], k = 0, v = 0, i = 0; while (i < 1) { a[k] = v; i++; }");
  ASSERT_TRUE(store.code);
  for (int k : {0, 2}) {
    std::vector<uint64_t> items = {bits(1), bits(2), text_word};
    Tables t(store);
    t.elements(store, "a", items);
    t.number(store, "k", k);
    t.regs[store.reg("v")] = 0xfff8000000000123ull;  // a NaN with other bits
    EXPECT_EQ(t.run(store), k == 0 ? 1 : -3);
    EXPECT_EQ(items[0], k == 0 ? 0x7ff8000000000000ull : bits(1));
    EXPECT_EQ(items[2], text_word);
  }
  // A guard after a store drops the pending store: memory holds the last commit.
  Compiled late = compile("var a = [0], b = [0], s = 0, i = 0; while (i < 5) { a[0] = i + 100; s = b[i]; i++; }");
  ASSERT_TRUE(late.code);
  std::vector<uint64_t> a = {bits(0)}, b = {bits(7), bits(8)};
  Tables t(late);
  t.elements(late, "a", a);
  t.elements(late, "b", b);
  EXPECT_EQ(t.run(late), -3);
  EXPECT_EQ(from_bits(a[0]), 101);
  EXPECT_EQ(t.get(late, "i"), 2);
  EXPECT_EQ(t.get(late, "s"), 8);
}

TEST(NativeLoop, TypedArraysAndCharacters) {
  SKIP_WITHOUT_NATIVE_LOOPS();
  Compiled two = compile("var u = 0, w = 0, s = 0, r = 0, i = 0; while (i < 1) { s = u[0]; r = w[0]; i++; }",
                         {{"u", 5}, {"w", 6}});
  ASSERT_TRUE(two.code);
  std::vector<uint32_t> raw = {0xFFFFFFFFu};
  Tables t(two);
  t.elements(two, "u", raw);
  t.elements(two, "w", raw);
  EXPECT_EQ(t.run(two), 1);
  EXPECT_EQ(t.get(two, "s"), 4294967295.0);
  EXPECT_EQ(t.get(two, "r"), -1);
  // Stores of every number kind go through the element store helper at the commit.
  Compiled f32 = compile("var f = 0, i = 0; while (i < 3) { f[i] = i + 0.25; i++; }", {{"f", 7}});
  ASSERT_TRUE(f32.code);
  std::vector<float> floats(3, -1.0f);
  Tables ft(f32);
  ft.elements(f32, "f", floats);
  EXPECT_EQ(ft.run(f32), 3);
  EXPECT_EQ(floats, (std::vector<float>{0.25f, 1.25f, 2.25f}));
  // charCodeAt: NaN and fractions read position 0 or truncate; -1 and the
  // count give NaN, as the built-in does.
  Compiled chars = compile("var t = 'ab', k = 0, s = 0, i = 0; while (i < 1) { s = t.charCodeAt(k); i++; }");
  ASSERT_TRUE(chars.code);
  std::vector<uint32_t> text = {0x68, 0xE9, 0x1F600};
  for (auto [k, want] : std::vector<std::pair<double, double>>{
           {0, 0x68}, {NAN, 0x68}, {-0.5, 0x68}, {2.9, 0x1F600}, {-1, NAN}, {3, NAN}, {1e300, NAN}}) {
    Tables c(chars);
    c.elements(chars, "t", text);
    c.number(chars, "k", k);
    EXPECT_EQ(c.run(chars), 1);
    double got = c.get(chars, "s");
    if (std::isnan(want)) EXPECT_TRUE(std::isnan(got)) << k;
    else EXPECT_EQ(got, want) << k;
  }
}

TEST(NativeLoop, IntegerConversions) {
  SKIP_WITHOUT_NATIVE_LOOPS();
  Compiled c = compile("var x = 0, y = 0, s = 0, i = 0; while (i < 1) { s = x >>> y; i++; }");
  Compiled o = compile("var x = 0, s = 0, i = 0; while (i < 1) { s = x | 0; i++; }");
  Compiled l = compile("var x = 0, y = 0, s = 0, i = 0; while (i < 1) { s = x << y; i++; }");
  ASSERT_TRUE(c.code && o.code && l.code);
  auto run2 = [](const Compiled& k, double x, double y) {
    Tables t(k);
    t.number(k, "x", x);
    if (k.loop.regs.size() > 3) t.number(k, "y", y);
    EXPECT_EQ(t.run(k), 1);
    return t.get(k, "s");
  };
  EXPECT_EQ(run2(c, -1, 0), 4294967295.0);
  EXPECT_EQ(run2(c, -8, 1), 2147483644.0);
  EXPECT_EQ(run2(o, 3e9, 0), 3e9 - 4294967296.0);
  EXPECT_EQ(run2(o, 2147483647.9, 0), 2147483647);
  EXPECT_EQ(run2(o, NAN, 0), 0);
  EXPECT_EQ(run2(o, -2147483648.5, 0), -2147483648.0);
  EXPECT_EQ(run2(l, 1, 33), 2);
}

TEST(NativeLoop, CommitsBudgetsAndExits) {
  SKIP_WITHOUT_NATIVE_LOOPS();
  Compiled count = compile("var i = 0, n = 0, s = 0; while (i < n) { s += i; i++; }");
  ASSERT_TRUE(count.code);
  Tables none(count);
  none.number(count, "i", 5);
  none.number(count, "s", 9);
  EXPECT_EQ(none.run(count), 0);
  EXPECT_EQ(none.get(count, "s"), 9);
  EXPECT_EQ(none.state, 0);
  Tables ten(count);
  ten.number(count, "n", 10);
  EXPECT_EQ(ten.run(count), 10);
  EXPECT_EQ(ten.get(count, "i"), 10);
  EXPECT_EQ(ten.get(count, "s"), 45);
  EXPECT_EQ(ten.state, 1);
  EXPECT_EQ(ten.completion, 9);  // the value of the last i++
  // No exit test: only the budget ends a call, after exactly that many commits.
  Compiled forever = compile("var i = 0; for (;;) { i++; }");
  ASSERT_TRUE(forever.code);
  Tables three(forever);
  EXPECT_EQ(three.run(forever, 3), -1);
  EXPECT_EQ(three.get(forever, "i"), 3);
  Tables zero(forever);
  EXPECT_EQ(zero.run(forever, 0), -1);
  EXPECT_EQ(zero.get(forever, "i"), 1);
  // An inner loop that spins uses the budget up without committing its outer iteration.
  Compiled spin = compile("var i = 0, j = 0; while (i < 5) { while (j < 1e9) j++; i++; }");
  ASSERT_TRUE(spin.code);
  Tables inner(spin);
  EXPECT_EQ(inner.run(spin, 100), -2);
  EXPECT_EQ(inner.get(spin, "i"), 0);
  EXPECT_EQ(inner.get(spin, "j"), 0);
  // A store site skipped by a branch stores nothing at that commit; two
  // sites writing one element: the later one wins.
  Compiled sites = compile(
      "var a = [0, 0], i = 0; while (i < 4) { if (i == 1) a[0] = 50 + i; a[1] = i; a[1] = i * 10; i++; }");
  ASSERT_TRUE(sites.code);
  std::vector<uint64_t> items = {bits(0), bits(0)};
  Tables st(sites);
  st.elements(sites, "a", items);
  EXPECT_EQ(st.run(sites), 4);
  EXPECT_EQ(from_bits(items[0]), 51);
  EXPECT_EQ(from_bits(items[1]), 30);
}

// Scripts whose loops run as machine code print what the interpreter prints.
TEST(NativeLoop, ScriptsGiveTheInterpretersOutput) {
  SKIP_WITHOUT_NATIVE_LOOPS();
  const char* kinds[] = {"Uint8Array", "Int8Array", "Uint8ClampedArray", "Uint16Array", "Int16Array",
                         "Uint32Array", "Int32Array", "Float32Array", "Float64Array"};
  std::vector<std::string> programs;
  for (const char* k : kinds) {
    programs.push_back(std::string("var t = new ") + k +
                       "(300); for (var i = 0; i < t.length; i++) t[i] = i * 37.75 - 3000;"
                       " var s = 0; for (var j = 0; j < t.length; j++) s += t[j]; console.log(s, t[5], t[299]);");
  }
  programs.insert(programs.end(), {
      "var s = 0; for (var i = 0; i < 1000; i++) s += i * i % 7; console.log(s, i);",
      "var a = []; for (var i = 0; i < 200; i++) a.push(i); for (var k = 0; k < a.length; k++) a[k] = a[k] * 2 + 0.5;"
      " var t = 0; for (var q = 0; q < a.length; q++) t += a[q]; console.log(t, a[3]);",
      "var str = 'h\\u00e9llo w\\u{1F600}rld', h = 0; for (var k = 0; k < 40; k++) for (var q = -1; q <= str.length; q++)"
      " { var c = str.charCodeAt(q); h = (h * 31 + (c === c ? c : 7)) | 0; } console.log(h);",
      "var o = {x: 1, y: 2}; for (var i = 0; i < 100; i++) { o.x = o.y + i; o.z = i / 0; } console.log(o.x, o.z, Object.keys(o).join());",
      "var m = 0; for (var i = 0; i < 300; i++) m += Math.sqrt(i) + Math.max(i, 50) + Math.floor(i / 3) + Math.sin(i) + Math.pow(i, 0.5);"
      " console.log(m);",
      "function sq(x) { return x * x + 1; } var s = 0; for (var i = 0; i < 100; i++) s += sq(i) - sq(i - 1); console.log(s);",
      "var p = {k: 3, f: function (x) { return x + this.k; }}; var s = 0; for (var i = 0; i < 100; i++) s += p.f(i); console.log(s);",
      "var pts = []; for (var i = 0; i < 50; i++) pts.push({x: i, y: -i}); var t = 0;"
      " for (var j = 0; j < pts.length; j++) t += pts[j].x * 2 + pts[j].y; console.log(t);",
      "var a = [1, 2, 3], b = [0, 0, 0]; for (var r = 0; r < 60; r++) for (var i = 0; i < 3; i++) b[i] += a[i];"
      " console.log(b.join());",
      "var x = 1, y = 0; for (var i = 0; i < 60; i++) { x = (x * 3 + 1) % 1000003; y ^= (x << 3) | (x >>> 2); y = y & 0xffff;"
      " y += 2 ** 3 / 5; y -= -x % 4; } console.log(x, y, ~y, x >= 10, x <= y, x > y, x != y, x == x);",
      "var k; for (var i = 0; i < 50; i++) { k = i * 2; }",
      // The remainder's integer path and its edges (signs, -0, zero, fractions, past 2^31).
      "var xs = [7, 8, 2147483647, 2147483648, -7, 0, -0, 0.5, 1e10, NaN, Infinity, 3, 1, 13.5, -2147483648];"
      " var n = xs.length * xs.length, a = new Float64Array(n), b = new Float64Array(n), r = new Float64Array(n);"
      " for (var p = 0; p < n; p++) { a[p] = xs[(p / xs.length) | 0]; b[p] = xs[p % xs.length]; }"
      " for (var k = 0; k < n; k++) r[k] = a[k] % b[k];"
      " var out = ''; for (var q = 0; q < n; q++) out += (1 / r[q] === -Infinity ? '-0' : r[q]) + ','; console.log(out);",
      "var s = 0, z = -0; for (var i = 0; i < 50; i++) { s = z * i; } console.log(1 / s, 0 / 0);",
  });
  for (const std::string& p : programs) {
    auto off = run_jit_script(p, false);
    auto on = run_jit_script(p, true);
    EXPECT_EQ(on.out, off.out) << p;
    EXPECT_GT(on.stats.native_runs, 0u) << p;
    EXPECT_EQ(on.stats.guard_exits, 0u) << p;
  }
}

TEST(NativeLoop, EntryChecksAndGuardsInScripts) {
  SKIP_WITHOUT_NATIVE_LOOPS();
  struct Case {
    const char* name;
    const char* source;
    uint64_t entry_failures, guard_exits;
  };
  const Case cases[] = {
      // A Number register that holds a string this time: the baseline tier
      // takes the arrival and the code stays for the next.
      {"a register of another kind",
       "function f(a, s) { for (var i = 0; i < a.length; i++) s += a[i]; return s; } var big = [];"
       " for (var k = 0; k < 100; k++) big.push(k); console.log(f(big, 0), f(big, 'x').length, f(big, 1));",
       1, 0},
      // Two registers holding the one array that is written.
      {"an aliased written array",
       "function g(a, b) { for (var i = 0; i < a.length; i++) a[i] = b[i] + 1; } var x = [], y = [];"
       " for (var k = 0; k < 100; k++) { x.push(k); y.push(-k); } g(x, y); g(x, x); g(x, y); console.log(x[0], x[99]);",
       1, 0},
      // A typed array of another kind than the code was made for.
      {"a typed array of another kind",
       "function h(t) { var s = 0; for (var i = 0; i < t.length; i++) s = s + 1; return s + t.length; }"
       " console.log(h(new Float64Array(100)), h(new Int8Array(100)), h(new Float64Array(50)));",
       1, 0},
      // A string element leaves through a guard; the loop never runs natively again.
      {"a guard drops the code",
       "function m(a) { var s = 0; for (var i = 0; i < a.length; i++) s += a[i]; return s; } var p = [], q = [];"
       " for (var k = 0; k < 100; k++) { p.push(k); q.push(k == 50 ? 'x' : k); } console.log(m(p), m(q), m(p));",
       0, 1},
  };
  for (const Case& c : cases) {
    auto off = run_jit_script(c.source, false);
    auto on = run_jit_script(c.source, true);
    EXPECT_EQ(on.out, off.out) << c.name;
    EXPECT_EQ(on.stats.native_compiled, 1u) << c.name;
    EXPECT_EQ(on.stats.entry_check_failures, c.entry_failures) << c.name;
    EXPECT_EQ(on.stats.guard_exits, c.guard_exits) << c.name;
    // The first call runs natively; so does the last one when the code was
    // kept, and the second when it left through the guard (and lost its code).
    EXPECT_EQ(on.stats.native_runs, 2u) << c.name;
  }
}

// The step limit meets a native loop: the error, with the variables written
// back as of the last commit (8 steps an iteration).
TEST(NativeLoop, TheStepLimitWritesTheVariablesBack) {
  SKIP_WITHOUT_NATIVE_LOOPS();
  base::run_with_stack(base::kEngineThreadStack, [] {
    auto vm = std::make_unique<Vm>();
    Rc<Env> env = Env::new_root();
    set_thread_jit_off(true);
    auto setup = parse_program("var i = 0, a = [0];");
    ASSERT_TRUE(setup);
    (void)vm->compiler.compile_program(*setup, false, false);
    install_globals(*vm);
    ASSERT_FALSE(enter_interpreter(*vm, vm->compiler.code, 0, {}, env).thrown);
    set_thread_jit_off(false);
    const uint64_t from = vm->compiler.code->ops.size();
    auto body = parse_program("while (i < 1e9) { a[0] = i; i++; }");
    ASSERT_TRUE(body);
    (void)vm->compiler.compile_program(*body, false, false);
    const std::vector<Op>& ops = vm->compiler.code->ops;
    std::optional<TranslatedLoop> loop;
    for (uint64_t p = from; p < ops.size() && !loop; ++p)
      if (ops[p].op == OpCode::Jump && ops[p].n < p && ops[p].n >= from) loop = jit_translate_loop(ops, ops[p].n, p);
    ASSERT_TRUE(loop);
    NativeLoopState state;
    jit_decide_native_loop(state, *loop, *vm, *env);
    ASSERT_EQ(state.kind, NativeLoopState::Kind::Code);
    vm->steps = 1000;
    vm->step_limit = 1000 + 8 * 100 + 7;
    NativeLoopOutcome out = jit_run_native_loop(state, *loop, *vm, *env, Value());
    EXPECT_EQ(out.status, NativeLoopOutcome::Threw);
    EXPECT_EQ(out.value.to_string(), "Error: execution step limit exceeded");
    EXPECT_EQ(out.iterations, 100u);
    EXPECT_EQ(vm->steps, 1800u);
    EXPECT_EQ(vm->globals.find(BindingName("i"))->second.to_string(), "100");
    EXPECT_EQ(vm->globals.find(BindingName("a"))->second.to_string(), "99");
  });
}

}  // namespace native_loop_test
