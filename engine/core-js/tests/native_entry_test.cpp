// The native tiers' runtime: every helper on its edge values and against the
// Math native it stands for, the property helpers, the Math lowering table,
// the entry type pass and its refusals, hot recursive functions as machine
// code (depth limit, bail-outs, the bits of -0 and NaN), the executable pages
// and every code-generator failure with its one line.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "base/numeric.h"
#include "base/thread.h"
#include "js/bytecode.h"
#include "js/jit.h"
#include "js/interp_ops.h"
#include "js/object.h"
#include "js/parser.h"
#include "js/vm.h"
#include "jit/loop_ir.h"
#include "jit_native/machine_code.h"
#include "jit_native/runtime/native_runtime.h"
#include "jit_native_entry/native_entry.h"
#include "jit_script_run.h"
#include "realm/global_natives.h"

namespace native_entry_test {

using namespace js;
using js_test::run_jit_script;

// Comparing bit patterns tells -0 from 0, which == does not, and lets a NaN equal itself.
uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }
// Builds doubles that have no literal, such as a NaN with a chosen sign and payload.
double from_bits(uint64_t b) { return std::bit_cast<double>(b); }

TEST(NativeHelpers, TableAndSetUp) {
  const auto& table = jit_helper_table();
  ASSERT_EQ(table.size(), 36u);
  EXPECT_STREQ(table[0].name, "ombrix_to_int32");
  EXPECT_STREQ(table[1].name, "ombrix_to_uint32");
  // ToInt32 and ToUint32 produce the same 32 bits and differ only in how the caller reads them, so
  // one function serves both names.
  EXPECT_EQ(table[0].function, table[1].function);
  EXPECT_STREQ(table[35].name, "ombrix_set_prop");
  EXPECT_EQ(table[32].kind, 3);
  std::optional<NativeModule> m = jit_native_setup();
  ASSERT_TRUE(m);
  // The module's helpers are looked up by name, so two table entries sharing a name would leave
  // fewer than 36 here.
  EXPECT_EQ(m->helpers.size(), 36u);
  EXPECT_TRUE(m->helpers.count("ombrix_to_uint32"));
  EXPECT_TRUE(m->helpers.count("ombrix_m_expm1"));
}

TEST(NativeHelpers, ToInt32EdgeValues) {
  struct Case {
    double x;
    int32_t want;
  };
  // The value is truncated toward zero, reduced modulo 2^32 and read as signed. 3e9 becomes
  // 3000000000 - 4294967296 = -1294967296, and -2147483649 wraps up to 2147483647. 2^53 and 1e300
  // are multiples of 2^32 and give 0, as do NaN and the infinities.
  const Case cases[] = {{0.0, 0},           {-0.0, 0},
                        {NAN, 0},           {INFINITY, 0},
                        {-INFINITY, 0},     {2147483648.0, INT32_MIN},
                        {3e9, static_cast<int32_t>(3000000000u)},
                        {4294967295.0, -1}, {-1.0, -1},
                        {9007199254740992.0, 0}, {2147483647.9, 2147483647},
                        {-2147483649.0, 2147483647}, {1e300, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(ombrix_to_int32(c.x), c.want);
    // The interpreter-side conversion must agree with the helper, or a result could change when a
    // function moves between tiers.
    EXPECT_EQ(ombrix_to_int32(c.x), base::to_int32(c.x));
  }
}

TEST(NativeHelpers, TypedArrayStoresClampAndWrap) {
  uint8_t bytes[16] = {};
  // The arguments are the data pointer, the element kind, the index in elements and the value.
  // Kind 0 wraps modulo 256, so 300 becomes 300 - 256 = 44; kind 2 below clamps to 0..255, so the
  // same 300 becomes 255.
  ombrix_ta_store(bytes, 0, 1, 300);
  EXPECT_EQ(bytes[1], 44);
  ombrix_ta_store(bytes, 0, 2, -1);
  EXPECT_EQ(bytes[2], 255);
  ombrix_ta_store(bytes, 2, 3, 2.5);  // halves to even, as node stores them
  EXPECT_EQ(bytes[3], 2);
  ombrix_ta_store(bytes, 2, 4, 300);
  EXPECT_EQ(bytes[4], 255);
  ombrix_ta_store(bytes, 2, 5, NAN);
  EXPECT_EQ(bytes[5], 0);
  // Both words start nonzero so that a stored 0 can be told from a store that did nothing.
  int32_t words[2] = {7, 7};
  ombrix_ta_store(reinterpret_cast<uint8_t*>(words), 6, 1, NAN);
  EXPECT_EQ(words[1], 0);
  // Modulo 2^32 however large, as node stores it.
  ombrix_ta_store(reinterpret_cast<uint8_t*>(words), 6, 0, 1e30);
  EXPECT_EQ(words[0], 0);
  // Doubles are 2048 apart at this size, so the sum is exact. It is too large for int64, so a
  // plain cast could not do the reduction; modulo 2^32 only the 4096 is left.
  ombrix_ta_store(reinterpret_cast<uint8_t*>(words), 6, 0, 9223372036854779904.0);  // 2^63 + 4096
  EXPECT_EQ(words[0], 4096);
  ombrix_ta_store(reinterpret_cast<uint8_t*>(words), 6, 0, -9223372036854779904.0);
  EXPECT_EQ(words[0], -4096);
  uint64_t big[1] = {42};
  ombrix_ta_store(reinterpret_cast<uint8_t*>(big), 9, 0, 5);  // BigInt64Array: nothing
  EXPECT_EQ(big[0], 42u);
  float f[1] = {};
  ombrix_ta_store(reinterpret_cast<uint8_t*>(f), 7, 0, 0.1);
  // The double is rounded to the nearest float; comparing with the double 0.1 would fail.
  EXPECT_EQ(f[0], 0.1f);
}

// Every Math helper against the native it stands for, on the same edge
// values: the helper must give the native's bits (NaN against NaN).
TEST(NativeHelpers, MathHelpersGiveTheNativesBits) {
  // 0.49999999999999994 is the largest double below 0.5: adding 0.5 rounds up to 1, so floor(x +
  // 0.5) would give the wrong answer. The values around 2^31 and 2^32 exercise the integer
  // conversions, and those near 1e300 overflow when squared.
  const double edges[] = {0.0,   -0.0,  0.49999999999999994, -0.4, 0.5, -0.5, 2.5, -2.5, 1, -1, 27,
                          1e300, -1e300, 1e-300, INFINITY, -INFINITY, NAN, 3e9, 4294967296.0, 2147483648.0,
                          -7.25, 0.1};
  // argc selects both the C signature used to call the helper and the number of arguments passed
  // to the native. One native can have a helper for each count, as min and max do.
  struct Row {
    const char* helper;
    const char* native;
    int argc;
  };
  const Row rows[] = {
      {"ombrix_pow", "pow", 2},       {"ombrix_m_round", "round", 1}, {"ombrix_m_sign", "sign", 1},
      {"ombrix_m_cbrt", "cbrt", 1},   {"ombrix_m_sin", "sin", 1},     {"ombrix_m_cos", "cos", 1},
      {"ombrix_m_tan", "tan", 1},     {"ombrix_m_exp", "exp", 1},     {"ombrix_m_log", "log", 1},
      {"ombrix_m_log2", "log2", 1},   {"ombrix_m_log10", "log10", 1}, {"ombrix_m_atan2", "atan2", 2},
      {"ombrix_m_min1", "min", 1},    {"ombrix_m_max1", "max", 1},    {"ombrix_m_min2", "min", 2},
      {"ombrix_m_max2", "max", 2},    {"ombrix_m_hypot1", "hypot", 1}, {"ombrix_m_hypot2", "hypot", 2},
      {"ombrix_m_imul", "imul", 2},   {"ombrix_m_clz32", "clz32", 1}, {"ombrix_m_fround", "fround", 1},
      {"ombrix_m_asin", "asin", 1},   {"ombrix_m_acos", "acos", 1},   {"ombrix_m_atan", "atan", 1},
      {"ombrix_m_sinh", "sinh", 1},   {"ombrix_m_cosh", "cosh", 1},   {"ombrix_m_tanh", "tanh", 1},
      {"ombrix_m_log1p", "log1p", 1}, {"ombrix_m_expm1", "expm1", 1},
  };
  // Gives null for a name missing from the table, which the ASSERT below turns into a failure
  // naming the helper.
  auto helper_of = [](const char* name) -> const void* {
    for (const JitHelperEntry& e : jit_helper_table())
      if (std::string_view(e.name) == name) return e.function;
    return nullptr;
  };
  // The natives run on a stack of the engine's own size. An ASSERT inside the lambda returns from
  // the lambda only, so the checks after it still run.
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (const Row& r : rows) {
      const void* h = helper_of(r.helper);
      NativeFn native = math_function_by_name(r.native);
      ASSERT_TRUE(h && native) << r.helper;
      for (double a : edges) {
        // A helper with one argument runs this loop once and ignores b; one with two arguments
        // sees all 22 x 22 = 484 pairs.
        for (double b : r.argc == 2 ? std::vector<double>(std::begin(edges), std::end(edges)) : std::vector<double>{0}) {
          // The table stores untyped addresses, so the cast must match the helper's real
          // signature; calling through the wrong one is undefined behaviour.
          double got = r.argc == 1 ? reinterpret_cast<double (*)(double)>(const_cast<void*>(h))(a)
                                   : reinterpret_cast<double (*)(double, double)>(const_cast<void*>(h))(a, b);
          Value args[2] = {Value::number(a), Value::number(b)};
          Completion c = native(Value(), args, static_cast<size_t>(r.argc));
          ASSERT_FALSE(c.thrown);
          double want = c.value.as_number();
          // Two NaNs count as equal here whatever their payloads. A single NaN against a number
          // still falls through and fails.
          if (std::isnan(want) && std::isnan(got)) continue;
          EXPECT_EQ(bits(got), bits(want)) << r.helper << "(" << a << (r.argc == 2 ? ", " + std::to_string(b) : "")
                                           << ") = " << got << ", the native gives " << want;
        }
      }
    }
  });
  // The cases where the naive formulas differ from the natives.
  EXPECT_EQ(ombrix_m_round(0.49999999999999994), 0);
  // Checked by bits, since -0.0 == 0.0 would hide a lost sign.
  EXPECT_EQ(bits(ombrix_m_round(-0.4)), bits(-0.0));
  // Halves go toward positive infinity, unlike C's round, which gives -3.
  EXPECT_EQ(ombrix_m_round(-2.5), -2);
  // Squaring 1e200 overflows to infinity, so the helper has to scale its operands first.
  EXPECT_EQ(ombrix_m_hypot2(1e200, 1e200), 1e200 * std::sqrt(2.0));
  // The two zeros compare equal, so a plain a > b choice would depend on argument order; max must
  // give +0 and min must give -0.
  EXPECT_EQ(bits(ombrix_m_max2(-0.0, 0.0)), bits(0.0));
  EXPECT_EQ(bits(ombrix_m_min2(0.0, -0.0)), bits(-0.0));
  // A NaN with its sign bit and a payload set comes back as the one plain quiet NaN.
  EXPECT_EQ(bits(ombrix_m_min1(from_bits(0xfff8000000000001ull))), 0x7ff8000000000000ull);
  // 4294967295 converts to -1 before the multiplication, so the product is -5.
  EXPECT_EQ(ombrix_m_imul(4294967295.0, 5), -5);
  EXPECT_EQ(ombrix_m_clz32(1), 31);
  EXPECT_EQ(ombrix_m_clz32(0.5), 32);
  // 0.5 and 2^32 both convert to 0, and zero has 32 leading zero bits.
  EXPECT_EQ(ombrix_m_clz32(4294967296.0), 32);
  EXPECT_EQ(ombrix_m_fround(5.5), 5.5);
  EXPECT_EQ(ombrix_m_fround(5.05), static_cast<double>(5.05f));
}

TEST(NativeHelpers, PropertyHelpers) {
  base::run_with_stack(base::kEngineThreadStack, [&] {
    Value obj = Value::object_from_pairs({{"s", Value::from_str("text")}, {"x", Value::number(4)}});
    // The helpers take an index into this list in place of a name, so it must be installed before
    // the first call. It is shared state, and the test empties it again at the end.
    jit_set_native_prop_names({"s", "x", "y", "__proto__", "__proxy_target__", "__get_a", "__a", "__proxy"});
    // Compiled code passes a Value as its raw 64 bits.
    const auto o = static_cast<int64_t>(obj.bits());
    double out = 0;
    // A return of 0 means the fast path does not apply, and `out` then holds nothing to use.
    EXPECT_EQ(ombrix_get_prop(o, 0, &out), 0);  // a string
    EXPECT_EQ(ombrix_get_prop(o, 1, &out), 1);
    EXPECT_EQ(out, 4);
    EXPECT_EQ(ombrix_get_prop(o, 1, &out), 1);  // through the cache
    EXPECT_EQ(ombrix_get_prop(o, 2, &out), 0);  // missing
    // An index past the end of the name list is answered with 0 like a missing property, and so is
    // a receiver that is not an object.
    EXPECT_EQ(ombrix_get_prop(o, 99, &out), 0);
    EXPECT_EQ(ombrix_get_prop(static_cast<int64_t>(Value::number(1).bits()), 1, &out), 0);
    // Refused are __proto__, __proxy_target__ and the name beginning with __get_. __a and __proxy
    // pass, so two leading underscores are not enough to refuse a name. y passes although the
    // object lacks it: adding a property is allowed.
    const int32_t ok[] = {1, 1, 1, 0, 0, 0, 1, 1};
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(ombrix_set_prop_ok(o, i), ok[i]) << i;
    // The number travels as the bits of its double. A new property goes to the end of the entries,
    // and NaN is stored in its plain quiet form.
    ombrix_set_prop(o, 2, static_cast<int64_t>(bits(NAN)));
    const auto& entries = obj.props()->entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].first, "y");
    EXPECT_EQ(entries[2].second.bits(), 0x7ff8000000000000ull);
    // Overwriting keeps the slot: x stays at position 1, and the reference to the entries taken
    // above remains usable.
    ombrix_set_prop(o, 1, static_cast<int64_t>(bits(9)));
    EXPECT_EQ(entries[1].second.as_number(), 9);
    jit_set_native_prop_names({});
  });
}

// A compiled loop's answer decoded: the returned word gives the exit kind or
// the count, the completion state word whether the value is read back.
TEST(NativeHelpers, CompiledLoopExitsAreDecoded) {
  using machine::Type;
  std::optional<NativeModule> native = jit_native_setup();
  ASSERT_TRUE(native);
  machine::Module& m = *native->module;
  // Six 64-bit parameters and a 64-bit result must match CompiledLoopFn, because the address is
  // cast to that type below and called through it. The body uses the last three: the completion
  // value's address, the state word's address and the budget.
  std::optional<machine::FuncRef> f =
      m.declare_function("loop", {{Type::I64, Type::I64, Type::I64, Type::I64, Type::I64, Type::I64}, Type::I64});
  ASSERT_TRUE(f);
  {
    auto b = m.build_function(*f);
    ASSERT_TRUE(b);
    const auto& p = b->block_params(b->entry_block());
    // completion := 2.5; state := budget & 3; return budget - 10.
    b->store(b->f64const(2.5), p[3], 0);
    // The state word is 32 bits wide; storing the full 64-bit value would overwrite whatever
    // follows it.
    b->store(b->ireduce(Type::I32, b->band(p[5], b->iconst(Type::I64, 3))), p[4], 0);
    b->ret({b->isub(p[5], b->iconst(Type::I64, 10))});
    ASSERT_TRUE(m.define_function(*b));
  }
  // The function's address can be taken only after this step.
  ASSERT_TRUE(m.finalize_definitions());
  auto entry = reinterpret_cast<CompiledLoopFn>(const_cast<void*>(m.function_address(*f)));
  struct Case {
    int64_t budget;
    uint8_t kind;
    uint64_t count;
    uint8_t state;
  };
  // The stub returns budget - 10. A budget of 7 gives -3: a negative word is the exit kind
  // negated, so kind 3, and the count is then the budget itself. 14 gives 4: a word of zero or
  // more is the count, with kind 0. The state is budget & 3, so 7 stores 3, which is reported as
  // 0.
  const Case cases[] = {{7, 3, 7, 0}, {9, 1, 9, 1}, {8, 2, 8, 0}, {14, 0, 4, 2}, {25, 0, 15, 1}};
  for (const Case& c : cases) {
    CompiledLoopExit e = jit_invoke_compiled_loop(entry, nullptr, nullptr, nullptr, c.budget);
    EXPECT_EQ(e.kind, c.kind) << c.budget;
    EXPECT_EQ(e.count, c.count) << c.budget;
    EXPECT_EQ(e.completion_state, c.state) << c.budget;
    // The stub writes 2.5 on every run, but the value is read back only for state 1; otherwise it
    // reads as 0.
    EXPECT_EQ(e.completion_value, c.state == 1 ? 2.5 : 0.0) << c.budget;
  }
}

TEST(NativeHelpers, MathLoweringTable) {
  // The choice depends on the argument count as well as the name: floor with a second argument is
  // refused, and max picks a different helper for one argument than for two, with none for three.
  EXPECT_EQ(jit_math_lowering("floor", 1).kind, MathLowering::Inline);
  EXPECT_EQ(jit_math_lowering("floor", 2).kind, MathLowering::Refused);
  EXPECT_EQ(jit_math_lowering("round", 1).name, "ombrix_m_round");
  EXPECT_EQ(jit_math_lowering("max", 2).name, "ombrix_m_max2");
  EXPECT_EQ(jit_math_lowering("hypot", 1).name, "ombrix_m_hypot1");
  EXPECT_EQ(jit_math_lowering("pow", 2).name, "ombrix_pow");
  EXPECT_EQ(jit_math_lowering("pow", 1).kind, MathLowering::Refused);
  EXPECT_EQ(jit_math_lowering("max", 3).kind, MathLowering::Refused);
  EXPECT_EQ(jit_math_lowering("random", 0).kind, MathLowering::Refused);
  EXPECT_EQ(jit_math_lowering("asinh", 1).kind, MathLowering::Refused);
}

// The translation of function `name` of `source`.
std::optional<JitFunction> translate(const std::string& source, std::string_view name) {
  std::optional<JitFunction> out;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    // The Vm ends with this lambda, while the translation is copied out and used after it.
    Vm vm;
    auto program = parse_program(source);
    if (!program) return;
    (void)vm.compiler.compile_program(*program, false, false);
    // Only the program's own ops are searched, so a function nested in another is not found. With
    // two functions of one name the later wins. A parse error, or a name that is not there, leaves
    // the result empty.
    for (const Op& op : vm.compiler.code->ops)
      if (op.op == OpCode::MakeFunction && op.fn()->name && op.fn()->name->text == name)
        out = jit_translate_function(vm.compiler.code->ops, *op.fn(), true, false);
  });
  return out;
}

// False also covers a function that could not be translated at all, so a refusal may come from
// either step.
bool passes(const std::string& source, std::string_view name, size_t params) {
  std::optional<JitFunction> fn = translate(source, name);
  if (!fn) return false;
  return jit_entry_type_pass(fn->ops.data(), fn->ops.size(), params, fn->free, name);
}

TEST(NativeEntry, TypePassRefusals) {
  EXPECT_TRUE(passes("function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }", "fib", 1));
  // Not recursive.
  EXPECT_FALSE(passes("function f(n) { return n + 1; }", "f", 1));
  // A number and a boolean meet at the join.
  EXPECT_FALSE(passes("function f(n) { return (n < 2 ? 1 : true) + f(n - 1); }", "f", 1));
  // Two numbers meet: one block parameter.
  EXPECT_TRUE(passes("function f(n) { return n < 1 ? 0 : (n > 5 ? 1 : 2) + f(n - 1); }", "f", 1));
  // A self call with another argument count.
  EXPECT_FALSE(passes("function f(n, m) { return n < 1 ? 0 : f(n - 1); }", "f", 2));
  // A free variable that is a number is fine; the end needs one number.
  EXPECT_TRUE(passes("var k = 3; function f(n) { return n < 1 ? k : f(n - 1); }", "f", 1));
  // Both arms agree on a type here, but it is boolean, and an entry has to return a number.
  EXPECT_FALSE(passes("function f(n) { return n < 1 ? true : f(n - 1) > 0; }", "f", 1));
  // Hand-made bodies: a local written on one side only and read after the
  // join; two values left at the end; a loop op.
  auto op = [](JitOpTag t, uint16_t a = 0, uint64_t target = 0) {
    // Jump targets are absolute op indexes within the body, so inserting ops means moving them.
    JitOp o(t, a);
    o.target = target;
    return o;
  };
  JitOp lt(JitOpTag::Bin);
  lt.flag = static_cast<uint8_t>(BinOp::Lt);
  JitOp sub(JitOpTag::Bin);
  sub.flag = static_cast<uint8_t>(BinOp::Sub);
  JitOp one(JitOpTag::PushNum);
  one.num = 1;
  // LoadUpvalue with index 0 loads this name, which is how a body refers to itself for SelfCall.
  const std::vector<std::string> free = {"f"};
  // n < 1 ? (s = n) : 0; pop; s + f(n - 1)
  std::vector<JitOp> one_sided = {op(JitOpTag::LoadArg), one, lt, op(JitOpTag::JumpIfFalseInner, 0, 8),
                                  op(JitOpTag::PopVal), op(JitOpTag::LoadArg), op(JitOpTag::StoreLocal),
                                  op(JitOpTag::JumpInner, 0, 10), op(JitOpTag::PopVal), one,
                                  op(JitOpTag::PopVal), op(JitOpTag::LoadLocal), op(JitOpTag::LoadUpvalue),
                                  op(JitOpTag::LoadArg), one, sub, op(JitOpTag::SelfCall, 1), lt};
  one_sided.back() = JitOp(JitOpTag::Bin);
  one_sided.back().flag = static_cast<uint8_t>(BinOp::Add);
  // The true arm, ops 4 to 7, stores the local and jumps to op 10, while the false arm, ops 8 and
  // 9, never touches it. At the join the local has a type on one side only, and op 11 reads it.
  EXPECT_FALSE(jit_entry_type_pass(one_sided.data(), one_sided.size(), 1, free, "f"));
  // The same with the local set before the branch: accepted.
  std::vector<JitOp> both = one_sided;
  // The two new ops give the local a number before the branch. They also move every later op by
  // two, so the targets 8 and 10 become 10 and 12 in the loop below.
  both.insert(both.begin(), {op(JitOpTag::PushNum), op(JitOpTag::DeclareLocal)});
  for (JitOp& o : both)
    if (o.tag == JitOpTag::JumpIfFalseInner || o.tag == JitOpTag::JumpInner) o.target += 2;
  EXPECT_TRUE(jit_entry_type_pass(both.data(), both.size(), 1, free, "f"));
  // PushUndef; DeclareLocal leaves the local unknown: reading it is refused,
  // storing a number first is accepted.
  std::vector<JitOp> undef_read = {op(JitOpTag::PushUndef), op(JitOpTag::DeclareLocal), op(JitOpTag::LoadLocal),
                                   op(JitOpTag::LoadUpvalue), op(JitOpTag::LoadArg), op(JitOpTag::SelfCall, 1),
                                   JitOp(JitOpTag::Bin)};
  EXPECT_FALSE(jit_entry_type_pass(undef_read.data(), undef_read.size(), 1, free, "f"));
  std::vector<JitOp> undef_store = undef_read;
  // The store goes in right after DeclareLocal, ahead of the read. StoreLocal leaves its value on
  // the stack, so a PopVal has to follow.
  undef_store.insert(undef_store.begin() + 2, {op(JitOpTag::LoadArg), op(JitOpTag::StoreLocal), op(JitOpTag::PopVal)});
  EXPECT_TRUE(jit_entry_type_pass(undef_store.data(), undef_store.size(), 1, free, "f"));
  // Two values at the end.
  std::vector<JitOp> two = {op(JitOpTag::LoadUpvalue), op(JitOpTag::LoadArg), op(JitOpTag::SelfCall, 1),
                            op(JitOpTag::LoadArg)};
  // The call's result and the argument are both still on the stack; removing the last op leaves
  // the single number that is accepted next.
  EXPECT_FALSE(jit_entry_type_pass(two.data(), two.size(), 1, free, "f"));
  two.pop_back();
  EXPECT_TRUE(jit_entry_type_pass(two.data(), two.size(), 1, free, "f"));
  // Each op is put in front of a body that has just been accepted, so the added op alone makes the
  // difference.
  for (JitOpTag loop_op : {JitOpTag::Back, JitOpTag::GetProp, JitOpTag::MakeObject, JitOpTag::Dup}) {
    std::vector<JitOp> with = two;
    with.insert(with.begin(), op(loop_op));
    EXPECT_FALSE(jit_entry_type_pass(with.data(), with.size(), 1, free, "f")) << static_cast<int>(loop_op);
  }
}

// Compiles function `name` of `source` (parameter count `params`).
std::optional<NativeEntry> compile(const std::string& source, std::string_view name, size_t params) {
  // Empty when either the translation or the native compilation refuses the function.
  std::optional<JitFunction> fn = translate(source, name);
  if (!fn) return std::nullopt;
  return jit_native_compile_entry(fn->ops.data(), fn->ops.size(), params, fn->free, name);
}

// status reads 1 for a run that finished and 0 for one that bailed out, in which case result is
// not the function's value. budget[0] counts the self calls still allowed and budget[1] the steps;
// the code lowers both in place.
struct NativeRun {
  double result = 0;
  int32_t status = 1;
  int64_t budget[2] = {kNativeSelfCallBudget, kNativeUnlimitedSteps};
};
// `free` holds one number for each free variable. The default single 0.0 fills the slot of the
// function's own name, the only free variable of the functions compiled in these tests.
NativeRun run(const NativeEntry& e, std::vector<double> args, std::vector<double> free = {0.0},
              int64_t calls = kNativeSelfCallBudget, int64_t steps = kNativeUnlimitedSteps) {
  NativeRun r;
  r.budget[0] = calls;
  r.budget[1] = steps;
  r.result = e.code(args.data(), free.data(), 0, r.budget, &r.status);
  return r;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, which has
// to be the test body.
#define SKIP_WITHOUT_NATIVE() \
  if (!native_jit_allowed() || jit_native_disabled()) GTEST_SKIP() << "the native tier is off"

TEST(NativeEntry, RecursiveFunctionsRunAsMachineCode) {
  SKIP_WITHOUT_NATIVE();
  std::optional<NativeEntry> fib = compile("function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }", "fib", 1);
  ASSERT_TRUE(fib);
  EXPECT_EQ(fib->params, 1u);
  // The one free variable is fib itself.
  EXPECT_EQ(fib->free_count, 1u);
  NativeRun r = run(*fib, {20});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.result, 6765);
  // fib(20) takes 21,891 calls in all, and the outermost is not a self call. Of these, 10,946 are
  // leaves and 10,945 are inner calls, the counts used for the steps below.
  EXPECT_EQ(r.budget[0], kNativeSelfCallBudget - 21890);  // fib(20) makes 21,890 self calls
  // The steps of the function-body interpreter: 7 ops a leaf call, 16 an inner one.
  EXPECT_EQ(kNativeUnlimitedSteps - r.budget[1], 10946 * 7 + 10945 * 16);
  // An allowance that runs out reads below zero; one at a self call bails out.
  NativeRun over = run(*fib, {2}, {0.0}, kNativeSelfCallBudget, 25);  // fib(2) takes 30 steps
  // 25 - 30 = -5. No self call came after the allowance ran out, so the run still finished.
  EXPECT_EQ(over.status, 1);
  EXPECT_EQ(over.budget[1], -5);
  EXPECT_EQ(run(*fib, {3}, {0.0}, kNativeSelfCallBudget, 20).status, 0);
  // fib(3) has two inner calls and three leaves, 53 steps together, so this allowance is just
  // enough; the 20 above runs out with self calls still to make.
  EXPECT_EQ(run(*fib, {3}, {0.0}, kNativeSelfCallBudget, 16 + 16 + 7 + 7 + 7).status, 1);
  // Depths 0 to 200 exist; a self call at depth 200 bails out.
  std::optional<NativeEntry> depth = compile("function d(n) { return n == 0 ? 0 : 1 + d(n - 1); }", "d", 1);
  ASSERT_TRUE(depth);
  // The call d(0) happens at depth 200, the deepest one allowed. Starting from 201 needs one level
  // more.
  r = run(*depth, {200});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.result, 200);
  r = run(*depth, {201});
  EXPECT_EQ(r.status, 0);
  // The self-call budget: exhausted before a self call, the run bails out.
  EXPECT_EQ(run(*depth, {10}, {0.0}, 5).status, 0);
  // d(10) makes exactly ten self calls, so a budget of 10 suffices: a call is refused when nothing
  // is left, not when it uses the last unit.
  EXPECT_EQ(run(*depth, {10}, {0.0}, 10).status, 1);
  // Operators through the helpers and the inline conversions, -0 and NaN.
  std::optional<NativeEntry> ops = compile(
      "function g(a, b) { return a < 0 ? ((a | 0) + (b >>> 0) + (a << 33) + (b % 7) + (2 ** a) + ~a) : g(a - 1, b); }",
      "g", 2);
  ASSERT_TRUE(ops);
  // All values of a are negative, so the first call goes straight to the operators. The other arm
  // is there because the type pass refuses a function that does not call itself.
  for (double a : {-1.0, -3e9, -0.5, -2147483648.5}) {
    for (double b : {-1.0, 5.5, 1e10, double(NAN)}) {
      // The expected value is built from the shared conversions. A shift count is taken modulo 32,
      // so a << 33 is a << 1, done on unsigned values because the signed shift could overflow.
      // With a = -2147483648.5 the integer is -2^31, and shifting it by one leaves 0.
      double want = (base::to_int32(a) + static_cast<double>(base::to_uint32(b)) +
                     static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(base::to_int32(a)) << 1)) +
                     std::fmod(b, 7) + number_exponentiate(2, a) + ~base::to_int32(a));
      NativeRun got = run(*ops, {a, b});
      ASSERT_EQ(got.status, 1);
      if (std::isnan(want)) EXPECT_TRUE(std::isnan(got.result));
      else EXPECT_EQ(got.result, want) << a << " " << b;
    }
  }
  std::optional<NativeEntry> zero = compile("function z(n) { return n > 0 ? z(n - 1) : n * -1; }", "z", 1);
  ASSERT_TRUE(zero);
  // The recursion ends at n = 0, and 0 * -1 is -0, which only the bit comparison can tell from 0.
  EXPECT_EQ(bits(run(*zero, {3}).result), bits(-0.0));
  std::optional<NativeEntry> nan = compile("function q(n) { return n > 0 ? q(n - 1) : n / n; }", "q", 1);
  ASSERT_TRUE(nan);
  EXPECT_TRUE(std::isnan(run(*nan, {2}).result));
  std::optional<NativeEntry> logic = compile("function t(n) { return n > 9 ? t(n - 1) : (!n ? 1 : 0) + (!(n > 1) ? 10 : 0); }", "t", 1);
  ASSERT_TRUE(logic);
  EXPECT_EQ(run(*logic, {0}).result, 11);
  EXPECT_EQ(run(*logic, {-0.0}).result, 11);
  // !NaN is true and gives 1; NaN > 1 is false, so its negation gives 10. Turning !(n > 1) into n
  // <= 1 would lose the 10.
  EXPECT_EQ(run(*logic, {NAN}).result, 11);
  EXPECT_EQ(run(*logic, {2}).result, 0);
}

// The second field of each line in /proc/self/maps holds the permissions, such as rwxp, with the
// write flag at index 1 and the execute flag at index 2. If the file cannot be opened the loop
// reads nothing and the answer is false.
bool any_writable_executable_mapping() {
  std::ifstream in("/proc/self/maps");
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string range, perms;
    fields >> range >> perms;
    if (perms.size() >= 3 && perms[1] == 'w' && perms[2] == 'x') return true;
  }
  return false;
}

TEST(NativeEntry, NoWritableExecutableMappingWhileCodeExists) {
  SKIP_WITHOUT_NATIVE();
  std::optional<NativeEntry> fib = compile("function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }", "fib", 1);
  ASSERT_TRUE(fib);
  // Running the code first shows that its pages are mapped and executable; `fib` stays alive until
  // after the check, so they are still there when the mappings are read.
  EXPECT_EQ(run(*fib, {10}).result, 55);
  EXPECT_FALSE(any_writable_executable_mapping());
}

#define SKIP_WITHOUT_JIT() \
  if (!jit_allowed_for_process()) GTEST_SKIP() << "OMBRIX_NO_JIT is set"

// Sixty calls of d(3) make the function hot and sum to 180. Then come the deepest native run, one
// level too deep, a string argument, and -0, which equals 0 and returns 0, so the division prints
// Infinity.
const char* const kDepthScript =
    "function d(n) { return n == 0 ? 0 : 1 + d(n - 1); }\n"
    "var s = 0; for (var i = 0; i < 60; i++) s += d(3);\n"
    "console.log(s, d(200), d(201), d('7'), 1 / d(-0));";

TEST(NativeEntry, HotRecursiveFunctionsInScripts) {
  SKIP_WITHOUT_JIT();
  SKIP_WITHOUT_NATIVE();
  // The flag turns the native tier on or off for the same script, so the second run supplies the
  // expected output.
  auto native = run_jit_script(kDepthScript, true);
  auto off = run_jit_script(kDepthScript, false);
  EXPECT_EQ(native.out, off.out);
  // Equal output alone would also pass if nothing had been compiled, so the counter must show that
  // native code ran.
  EXPECT_GT(native.calls.native, 0u);
  // d(201) (a self call 201 deep) and d('7') (not a number) go to the baseline tier.
  EXPECT_EQ(native.calls.bailed_out, 2u);
  auto fib = run_jit_script(
      "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }\nconsole.log(fib(25), fib(0), fib(-1));", true);
  EXPECT_EQ(fib.out, "75025 0 -1\n=> undefined");
}

// Each generator step failing: the one line, once per process, and the
// baseline tier still giving the same results.
TEST(NativeEntry, EveryGeneratorFailureTurnsTheTierOffWithOneLine) {
  SKIP_WITHOUT_JIT();
  SKIP_WITHOUT_NATIVE();
  // The threadsafe style starts the test program afresh for each child instead of only forking, so
  // a child does not inherit threads or native-tier state from tests that ran before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const machine::Step steps[] = {machine::Step::IsaSetup, machine::Step::SymbolDeclaration,
                                 machine::Step::FunctionDeclaration, machine::Step::FunctionDefinition,
                                 machine::Step::ExecutableMapping};
  for (machine::Step step : steps) {
    SCOPED_TRACE(machine::step_name(step));
    // The tier is turned off for the whole process, so each step needs a process of its own. The
    // child injects the failure before both scripts, and the captured text must equal one line
    // exactly, which shows that the second script and the direct report print nothing more. The
    // second script sums 60 x g(4) = 60 x 8 = 480. The parent sees only the exit code, so a
    // mismatch prints its details to stdout before exiting with 1.
    EXPECT_EXIT(
        {
          testing::internal::CaptureStderr();
          machine::inject_failure(step);
          auto first = run_jit_script(kDepthScript, true);
          machine::inject_failure(step);
          auto second = run_jit_script(
              "function g(n) { return n < 1 ? 0 : 2 + g(n - 1); } var t = 0;"
              "for (var i = 0; i < 60; i++) t += g(4); console.log(t);",
              true);
          jit_native_report_failure("function definition");  // a later failure prints nothing
          std::string err = testing::internal::GetCapturedStderr();
          const std::string line = std::string("ombrix core-js: native JIT disabled for this process (") +
                                   machine::step_name(step) + " failed; the baseline tier takes over)\n";
          bool ok = err == line && first.out == "180 200 201 7 Infinity\n=> undefined" &&
                    second.out == "480\n=> undefined" && first.calls.native == 0 && second.calls.native == 0 &&
                    jit_native_disabled();
          if (!ok) std::fprintf(stdout, "stderr: %s\nfirst: %s\nsecond: %s\n", err.c_str(), first.out.c_str(),
                                second.out.c_str());
          std::fflush(stdout);
          std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
  }
}

}  // namespace native_entry_test
