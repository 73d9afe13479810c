// The JIT's function tiers: body translations, the number operators of the
// function-body interpreter, its depth and budget limits, the hot-function
// tier's counting, self binding and debug lines, inline calls and Math calls
// of the loop tier, and programs (hand-written and generated) that must give
// the interpreter's output with the JIT on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "base/thread.h"
#include "js/builtins.h"
#include "js/bytecode.h"
#include "js/jit.h"
#include "js/parser.h"
#include "js/vm.h"
#include "jit/function_ir.h"
#include "jit/loop_ir.h"
#include "jit_script_run.h"

namespace function_jit_test {

using namespace js;
using js_test::JitScriptRun;
using js_test::run_jit_script;

// GTEST_SKIP returns from the function it stands in, so this belongs at the top level of a test
// body, before any JIT run. Inside a helper lambda it would leave only the lambda and the test
// would go on.
#define SKIP_WITHOUT_JIT() \
  if (!jit_allowed_for_process()) GTEST_SKIP() << "OMBRIX_NO_JIT is set"

// A script compiled (not run) into a fresh Vm, with the template of each
// function literal by name.
struct CompiledScript {
  // ops() and literal() hand out references and pointers reached through this Vm, so the struct
  // must stay alive while a caller uses them.
  std::unique_ptr<Vm> vm = std::make_unique<Vm>();

  // Assertions of the ASSERT kind cannot be used in a constructor. A source that does not parse is
  // therefore recorded with EXPECT, and the compile is skipped instead of reading an empty
  // optional.
  explicit CompiledScript(const std::string& source) {
    auto program = parse_program(source);
    EXPECT_TRUE(program.has_value()) << source;
    if (program) (void)vm->compiler.compile_program(*program, false, false);
  }
  const std::vector<Op>& ops() const { return vm->compiler.code->ops; }
  // Gives the first MakeFunction op whose literal carries this name. Unnamed literals are passed
  // over, and null means no match, so a test source should use each function name for one literal.
  const FnDef* literal(std::string_view name) const {
    for (const Op& op : ops())
      if (op.op == OpCode::MakeFunction && op.fn()->name && op.fn()->name->text == name) return op.fn();
    return nullptr;
  }
};

// The listing of the translation of function `name` of `source`, or "refused".
std::string function_listing(const std::string& source, std::string_view name, bool self_calls = true,
                             bool this_props = false) {
  std::string out;
  // The Vm, the definition and the translation all live and die inside this call. Only the
  // finished text leaves it, through the captured string, so no pointer into the script outlives
  // the script.
  base::run_with_stack(base::kEngineThreadStack, [&] {
    CompiledScript script(source);
    const FnDef* def = script.literal(name);
    if (!def) {
      // Kept apart from "refused", so that a mistyped function name in a table row fails instead
      // of passing as an expected refusal.
      out = "no such function";
      return;
    }
    std::optional<JitFunction> fn = jit_translate_function(script.ops(), *def, self_calls, this_props);
    out = fn ? translated_function_listing(*fn) : "refused";
  });
  return out;
}

// `function f(a) { return <-> a + 1 + 1 ... }` with `ones` additions: the
// body takes 2 * ones + 2 steps, one more with the negation.
std::string long_body(int ones, bool negate) {
  // With ones = 2 and negate set this builds "function f(a) { return -(a + 1 + 1); }". The
  // parentheses make the minus apply to the whole sum, which adds exactly one step whatever the
  // length.
  std::string expr = "a";
  for (int i = 0; i < ones; ++i) expr += " + 1";
  return "function f(a) { return " + std::string(negate ? "-(" : "(") + expr + "); }";
}

// The condition stays on the stack across JumpIfFalseInner, so both arms start with a PopVal (ops
// 4 and 7). The return in the first arm becomes a jump to 19, one past the last op, where the body
// ends with its result on the stack. LoadUpvalue(0) pushes the callee, entry 0 of the free names,
// below its argument, and SelfCall(1) gives the argument count.
TEST(FunctionJit, Translations) {
  // A self call, a conditional expression's jumps, a free name.
  EXPECT_EQ(function_listing("function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }", "fib"),
            "0 LoadArg(0)\n1 PushNum(2.0)\n2 Bin(Lt)\n3 JumpIfFalseInner(7)\n4 PopVal\n5 LoadArg(0)\n"
            "6 JumpInner(19)\n7 PopVal\n8 LoadUpvalue(0)\n9 LoadArg(0)\n10 PushNum(1.0)\n11 Bin(Sub)\n"
            "12 SelfCall(1)\n13 LoadUpvalue(0)\n14 LoadArg(0)\n15 PushNum(2.0)\n16 Bin(Sub)\n17 SelfCall(1)\n"
            "18 Bin(Add)\n"
            "locals: 0\n"
            "free: \"fib\"\n");
}

TEST(FunctionJit, TranslationCases) {
  struct Case {
    const char* name;
    std::string source;
    const char* function;
    // Handed unchanged to jit_translate_function. They decide the outcome as much as the source
    // does: the fib text translates in the test above and is refused here with self_calls false.
    bool self_calls, this_props;
    std::string expect;  // the listing, "refused", or a text the listing holds ("~" first)
  };
  // In the 127-addition body LoadArg is op 0 and the additions are 127 pairs at 1 to 254, so the
  // last Bin(Add) is op 254. The listing thus shows 255 ops where the step count is 256, and the
  // negation makes it 257, one past the limit.
  const std::vector<Case> cases = {
      {"256 steps", long_body(127, false), "f", true, false, "~254 Bin(Add)\nlocals: 0\n"},
      {"the 257th step refuses", long_body(127, true), "f", true, false, "refused"},
      {"a backward jump refuses", "function f(n) { var t = 0; while (n) { n = n - 1; } return t; }", "f", true, false,
       "refused"},
      // An early return inside a branch jumps to the end.
      {"a return inside a branch",
       "function g(x) { var t = x * 2; if (x > 1) { return t; } return -t; }", "g", true, false,
       "0 PushUndef\n1 DeclareLocal(0)\n2 LoadArg(0)\n3 PushNum(2.0)\n4 Bin(Mul)\n5 DeclareLocal(0)\n6 Nop\n"
       "7 LoadArg(0)\n8 PushNum(1.0)\n9 Bin(Gt)\n10 JumpIfFalseInner(15)\n11 PopVal\n12 LoadLocal(0)\n"
       "13 JumpInner(18)\n14 JumpInner(16)\n15 PopVal\n16 LoadLocal(0)\n17 Neg\n"
       "locals: 1\n"},
      // The own name as a parameter or local is that binding, not the function.
      {"a parameter named like the function", "function f(f, n) { return n ? f(f, n - 1) : 0; }", "f", true, false,
       "refused"},
      {"a local named like the function", "function h(n) { var h = 2; return n ? h(n - 1) : 0; }", "h", true, false,
       "refused"},
      {"self calls not allowed", "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }", "fib", false,
       false, "refused"},
      {"another function's call", "function k(n) { return other(n); }", "k", true, false, "refused"},
      // A repeated parameter name binds the last argument.
      {"a repeated parameter", "function d(a, a) { return a; }", "d", true, false, "0 LoadArg(1)\nlocals: 0\n"},
      {"this properties of a method", "var o = {m(k) { return this.x * k + this.y; }};", "m", false, true,
       "0 LoadThisProp(0)\n1 LoadArg(0)\n2 Bin(Mul)\n3 LoadThisProp(1)\n4 Bin(Add)\nlocals: 0\nthis: \"x\" \"y\"\n"},
      {"this without this properties", "var o = {m(k) { return this.x * k; }};", "m", false, false, "refused"},
      {"arguments", "function a() { return arguments; }", "a", true, false, "refused"},
      {"a block's let", "function b(x) { let y = 1; if (x) { let y = 2; } return y; }", "b", true, false, "refused"},
      {"a parameter written", "function w(x) { x = x + 1; return x; }", "w", true, false, "refused"},
      {"a string", "function s(x) { return 'a'; }", "s", true, false, "refused"},
      {"a rest parameter", "function r(...xs) { return 1; }", "r", true, false, "refused"},
      {"an async function", "async function y() { return 1; }", "y", true, false, "refused"},
      {"updates of a local",
       "function u(n) { var i = n; i++; --i; i += 2; return i; }", "u", true, false, "~ToNumeric(2)\n"},
  };
  for (const Case& c : cases) {
    std::string got = function_listing(c.source, c.function, c.self_calls, c.this_props);
    // A row starting with "~" passes if the rest of its text occurs anywhere in the listing; the
    // other rows must match the whole listing. The size check comes first so that indexing never
    // touches an absent character.
    if (!c.expect.empty() && c.expect[0] == '~') EXPECT_NE(got.find(c.expect.substr(1)), std::string::npos) << c.name << "\n" << got;
    else EXPECT_EQ(got, c.expect) << c.name;
  }
}

TEST(FunctionJit, TheNameTableHoldsAtMost65536Names) {
  NameTable table;
  // Ids are 16 bits wide and given in order from 0, so 65536 names use up 0 to 65535. The
  // assertion tests whether an id was given, not its value, so id 0 counts as a success. ASSERT
  // stops at the first failure instead of reporting thousands.
  for (int i = 0; i < 65536; ++i) ASSERT_TRUE(table.intern("v" + std::to_string(i))) << i;
  EXPECT_FALSE(table.intern("one more"));
  // A full table must still find the names it holds; only a new name is turned away.
  EXPECT_EQ(table.intern("v65535"), std::optional<uint16_t>(65535));
}

TEST(FunctionJit, NumericOperatorEdges) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // Shift counts use their low five bits, so 1 << 32 is 1 << 0, which is 1. Operands are first
  // reduced modulo 2^32: -1 >>> 0 reads as 4294967295, and 4294967296 + 5 becomes 5. NaN and the
  // infinities turn into 0 for the bitwise operators, so Infinity | 5 is 5.
  struct Case {
    BinOp op;
    double left, right;
    const char* expect;  // the interpreter's text of the result
  } cases[] = {
      {BinOp::UShr, -1, 0, "4294967295"}, {BinOp::Shl, 1, 32, "1"},      {BinOp::Shr, -8, 1, "-4"},
      {BinOp::BitAnd, 7, nan, "0"},       {BinOp::BitOr, inf, 5, "5"},   {BinOp::BitXor, -0.0, 3, "3"},
      // ECMA-262 §6.1.6.1.3: a NaN exponent gives NaN (C's pow(1, NaN) is 1).
      {BinOp::Pow, 1, nan, "NaN"},        {BinOp::Pow, 2, 10, "1024"},   {BinOp::Rem, -5, 3, "-2"},
      {BinOp::Rem, 5, 0, "NaN"},          {BinOp::Div, 1, -0.0, "-Infinity"}, {BinOp::LooseNe, nan, nan, "true"},
      {BinOp::StrictEq, nan, nan, "false"}, {BinOp::Lt, 1, nan, "false"}, {BinOp::Ge, 2, 2, "true"},
      {BinOp::Shl, 1, 31, "-2147483648"}, {BinOp::UShr, 4294967296.0 + 5, 0, "5"},
  };
  for (const Case& c : cases) {
    Value v = jit_numeric_binop(c.op, c.left, c.right);
    // Compared as text because NaN is unequal to itself as a number, and because the comparison
    // operators give booleans, which one column of strings can cover too.
    EXPECT_EQ(v.to_string(), c.expect) << binop_name(c.op) << " " << c.left << " " << c.right;
  }
  // Every NaN result is the canonical one; -0 keeps its sign.
  EXPECT_EQ(jit_numeric_binop(BinOp::Sub, inf, inf).bits(), Value::number(nan).bits());
  // JavaScript prints -0 as 0, so the text comparison above could not tell a lost sign; signbit
  // can.
  EXPECT_TRUE(std::signbit(jit_numeric_binop(BinOp::Rem, -0.0, 1).as_number()));
}

// The translated body of function `name` run directly with number arguments.
std::optional<Value> run_body(const std::string& source, std::string_view name, std::vector<Value> args,
                              std::vector<Value> free = {}) {
  // Stays empty when the body refuses to run. A failed ASSERT below leaves only the lambda and
  // also ends with an empty result, but it has already marked the test as failed, so a caller
  // expecting a refusal cannot pass by mistake.
  std::optional<Value> out;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    CompiledScript script(source);
    const FnDef* def = script.literal(name);
    ASSERT_TRUE(def);
    std::optional<JitFunction> fn = jit_translate_function(script.ops(), *def, true, false);
    ASSERT_TRUE(fn);
    uint64_t steps = 0;
    // The free values are matched by position to the free names of the translation. For a
    // self-recursive body with no other free name, the single entry stands for the function
    // itself.
    out = jit_run_function_ir(*fn, args.data(), args.size(), free, nullptr, StepMeter{&steps});
  });
  return out;
}

TEST(FunctionJit, BodyRuns) {
  // Self calls take the callee pushed under their arguments; without a
  // definition to check against, any value stands for the function.
  const char* down = "function down(n) { return n ? down(n - 1) + 1 : 0; }";
  // down(200) makes 200 calls below the first one, with n from 199 to 0, and each level adds 1 on
  // the way back. down(201) needs one call more and gets no result at all, not a partial one.
  std::optional<Value> at_200 = run_body(down, "down", {Value::number(200)}, {Value::number(0)});
  ASSERT_TRUE(at_200);
  EXPECT_EQ(at_200->to_string(), "200");
  // The 201st nested level refuses.
  EXPECT_FALSE(run_body(down, "down", {Value::number(201)}, {Value::number(0)}));
  const char* fib = "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }";
  EXPECT_EQ(run_body(fib, "fib", {Value::number(20)}, {Value::number(0)})->to_string(), "6765");
  // A missing argument is undefined; a string operand refuses.
  EXPECT_FALSE(run_body("function p(a, b) { return a + b; }", "p", {Value::number(1)}));
  // The interpreter would give "1x" here. The tier has no string addition, so it answers with an
  // empty optional and leaves the call to its caller.
  EXPECT_FALSE(run_body("function p(a, b) { return a + b; }", "p", {Value::number(1), Value::from_str("x")}));
  EXPECT_EQ(run_body("function q(a, b) { return b; }", "q", {Value::number(1)})->to_string(), "undefined");
  // Strict equality compares any two values; the other comparisons numbers only.
  const char* same = "function se(a, b) { return a === b; }";
  EXPECT_EQ(run_body(same, "se", {Value::from_str("ab"), Value::from_str("ab")})->to_string(), "true");
  // Operands of different types are unequal under === with no conversion, so the tier can answer.
  // In the next check == would have to convert "1" to a number, and the body refuses instead.
  EXPECT_EQ(run_body(same, "se", {Value::from_str("1"), Value::number(1)})->to_string(), "false");
  EXPECT_FALSE(run_body("function le(a, b) { return a == b; }", "le", {Value::from_str("1"), Value::number(1)}));
  // Truthiness of plain values.
  const char* negate = "function ng(a) { return !a; }";
  EXPECT_EQ(run_body(negate, "ng", {Value::from_str("")})->to_string(), "true");
  EXPECT_EQ(run_body(negate, "ng", {Value::new_bigint(0)})->to_string(), "true");
  EXPECT_EQ(run_body(negate, "ng", {Value::number(std::nan(""))})->to_string(), "true");
  // No argument is passed, so a is undefined, which is falsy, and the second arm is taken.
  EXPECT_EQ(run_body("function t(a) { return a ? 1 : 2; }", "t", {})->to_string(), "2");
}

TEST(FunctionJit, TheStepMeterRefusesPastItsLimitAndCountsTheStepsTaken) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    CompiledScript script("function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }");
    std::optional<JitFunction> fn = jit_translate_function(script.ops(), *script.literal("fib"), true, false);
    ASSERT_TRUE(fn);
    std::vector<Value> args{Value::number(15)}, free{Value::number(0)};
    // The meter adds to the caller's counter and does not restart it. Beginning at 100 with a
    // limit of 1000, the run takes 900 steps and stops on the next one, which leaves 1001.
    uint64_t steps = 100;
    EXPECT_FALSE(jit_run_function_ir(*fn, args.data(), 1, free, nullptr, StepMeter{&steps, 1000}));
    EXPECT_EQ(steps, 1001u);  // the step past the limit refuses
    // The same counter goes on from 1001, and this time no limit is passed, so fib(15) runs to its
    // end.
    EXPECT_TRUE(jit_run_function_ir(*fn, args.data(), 1, free, nullptr, StepMeter{&steps}));
    EXPECT_GT(steps, 1000u);
  });
}

// Calls of a hot function: the 49th is the first one translated.
TEST(FunctionJit, CallsTierUpAtTheFortyNinthCall) {
  SKIP_WITHOUT_JIT();
  // An eager JIT translates at the first call. Deriving the call counts from this value lets the
  // same expectations hold in both modes.
  const uint64_t hot = jit_eager() ? 1 : 49;
  // Builds a loop making exactly n calls of sq. The empty try statement belongs in the loop: loops
  // without one, as in LoopsWithInlineCalls, are taken by the loop tier with the call inlined,
  // while this test needs each call to be counted singly.
  auto calls = [](uint64_t n) {
    return "function sq(x) { return x * x; } var s = 0; for (var i = 0; i < " + std::to_string(n) +
           "; i++) { s = s + sq(i); try {} finally {} } s";
  };
  // One call short of the threshold: 48 calls, or none at all when eager.
  JitScriptRun before = run_jit_script(calls(hot - 1), true);
  EXPECT_EQ(before.calls.translated, 0u);
  JitScriptRun at = run_jit_script(calls(hot), true);
  EXPECT_EQ(at.calls.translated, 1u);
  // The call that reaches the threshold is itself run from the new translation, not just the calls
  // after it.
  EXPECT_EQ(at.calls.handled, 1u);
  JitScriptRun off = run_jit_script(calls(hot + 10), false);
  EXPECT_EQ(off.calls.translated + off.calls.handled, 0u);
  JitScriptRun on = run_jit_script(calls(hot + 10), true);
  // 59 calls are made, and calls 49 to 59 are the 11 handled ones. When eager there are 11 calls
  // and all of them are handled, so the number is the same.
  EXPECT_EQ(on.calls.handled, 11u);
  EXPECT_EQ(on.out, off.out);
}

TEST(FunctionJit, ClosuresOfOneLiteralShareOneTranslation) {
  SKIP_WITHOUT_JIT();
  JitScriptRun run = run_jit_script(
      "function make(k) { return function add(x) { return x + k; }; } var s = 0;"
      " for (var j = 0; j < 3; j++) { var f = make(j); for (var i = 0; i < 60; i++) { s = s + f(i); try {} finally {} } }"
      " s",
      true);
  // Each closure adds 0 + 1 + ... + 59 = 1770 plus 60 times its own k. That gives 3 * 1770 + 60 *
  // (0 + 1 + 2) = 5310 + 180 = 5490.
  EXPECT_EQ(run.out, "=> 5490");
  // The three closures hold different values of k, so k has to come from the closure being called.
  // A translation with the first k built in would still be one translation, but would miss the sum
  // above.
  EXPECT_EQ(run.calls.translated, 1u);
  EXPECT_GT(run.calls.handled, 0u);
}

TEST(FunctionJit, RebindingTheOwnNameLeavesCallsToTheInterpreter) {
  SKIP_WITHOUT_JIT();
  const char* source =
      "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } var a = fib(12);"
      " var saved = fib; fib = function (n) { return -1; }; var b = saved(12);"
      " fib = saved; var c = fib(12); console.log(a, b, c);";
  JitScriptRun off = run_jit_script(source, false);
  JitScriptRun on = run_jit_script(source, true);
  // saved(12) still runs the old body, but its two inner calls look up fib and find the
  // replacement, so the result is -1 + -1 = -2. A self call tied to the translation instead of the
  // current binding would print 144 three times.
  EXPECT_EQ(off.out, "144 -2 144\n=> undefined");
  EXPECT_EQ(on.out, off.out);
  EXPECT_GT(on.calls.unhandled, 0u);
  EXPECT_GT(on.calls.handled, 0u);
  EXPECT_GE(on.calls.translated, 1u);  // eagerly, the replacement too
}

// A parameter named like the function is the argument, not the function.
TEST(FunctionJit, AParameterShadowingTheOwnNameGivesNodesAnswer) {
  SKIP_WITHOUT_JIT();
  JitScriptRun on = run_jit_script(
      "function g(a, n) { return 100 + n; } function f(f, n) { return n ? f(f, n - 1) : 0; } var s = 0;"
      " for (var i = 0; i < 60; i++) { s += f(g, 3) + f(f, 2); try {} finally {} } console.log(s, f(g, 3), f(f, 9));",
      true);
  // f(g, 3) calls its parameter, which is g, with n = 2 and gets 102. f(f, 2) recurses down to 0.
  // Sixty rounds of 102 + 0 give 6120.
  EXPECT_EQ(on.out, "6120 102 0\n=> undefined");  // node's output
}

TEST(FunctionJit, ADeepRecursionLeavesItsOuterLevelsToTheInterpreter) {
  SKIP_WITHOUT_JIT();
  const char* source = "function down(n) { return n ? down(n - 1) + 1 : 0; } var t = 0;"
                       " for (var i = 0; i < 60; i++) { t = t + down(i); try {} finally {} } console.log(t, down(200), down(1500));";
  JitScriptRun off = run_jit_script(source, false);
  JitScriptRun on = run_jit_script(source, true);
  // 1770 is the sum of 0 to 59, since down(i) returns i. down(200) is the deepest call that fits
  // in the tier whole, and down(1500) needs far more levels than it allows.
  EXPECT_EQ(off.out, "1770 200 1500\n=> undefined");
  EXPECT_EQ(on.out, off.out);
  EXPECT_GT(on.calls.unhandled, 0u);  // the levels above the 200 the tier runs
}

TEST(FunctionJit, TheStepLimitStopsRecursionInBothTheSame) {
  SKIP_WITHOUT_JIT();
  const char* source = "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } fib(25)";
  // fib(25) takes 242785 calls, so a limit of 100000 steps is passed with or without the JIT.
  // Steps taken in translated bodies must count towards the same limit, or the second run would
  // finish and print a number.
  JitScriptRun off = run_jit_script(source, false, 100000);
  JitScriptRun on = run_jit_script(source, true, 100000);
  EXPECT_EQ(off.out, "Uncaught Error: execution step limit exceeded");
  EXPECT_EQ(on.out, off.out);
}

TEST(FunctionJit, TheTranslationLinesOfDebugLevelFour) {
  SKIP_WITHOUT_JIT();
  const std::string source =
      "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }"
      " function g(x) { var t = x; return t + k; } var k = 1;"
      " function s(x) { return 'a' + x; } for (var i = 0; i < 50; i++) { fib(3); g(i); s(i); try {} finally {} }";
  auto stderr_with = [&](const char* level) {
    // The environment belongs to the whole process, so the variable is removed again before the
    // lambda returns; otherwise later tests would write debug lines as well.
    setenv("OMBRIX_JIT_DEBUG", level, 1);
    testing::internal::CaptureStderr();
    run_jit_script(source, true);
    std::string err = testing::internal::GetCapturedStderr();
    unsetenv("OMBRIX_JIT_DEBUG");
    return err;
  };
  // The order follows when each function gets hot. fib(3) makes 5 calls per round and reaches its
  // 49th in round 10, while g and s reach theirs in round 49 of 50. The 19 ops of fib are the ones
  // listed in Translations, and s is turned down for its string literal.
  EXPECT_EQ(stderr_with("4"),
            "[entry] fib COMPILED: 19 ops, 0 locals, free [\"fib\"]\n"
            "[entry] g COMPILED: 7 ops, 1 locals, free [\"k\"]\n"
            "[entry] s rejected\n");
  // The level is matched as exact text, not read as a number: a leading zero or a trailing space
  // turns the lines off.
  EXPECT_EQ(stderr_with("04"), "");
  EXPECT_EQ(stderr_with("4 "), "");
}

// A realm that ran `setup` with the JIT off, for the resolutions.
struct SetUpRealm {
  std::unique_ptr<Vm> vm = std::make_unique<Vm>();
  Rc<Env> env = Env::new_root();

  explicit SetUpRealm(const std::string& setup) {
    // The switch acts on the current thread, so the constructor must run on the thread that later
    // does the resolving, and it has to be cleared again at the end.
    set_thread_jit_off(true);
    auto program = parse_program(setup);
    EXPECT_TRUE(program.has_value());
    (void)vm->compiler.compile_program(*program, false, false);
    // The globals must be in place before the setup code runs. The tests also look up Math through
    // them afterwards.
    install_globals(*vm);
    // Running the program, not just compiling it, is what binds k, h, o and loops in env, where
    // the resolutions look for them.
    EXPECT_FALSE(enter_interpreter(*vm, vm->compiler.code, 0, {}, env).thrown);
    set_thread_jit_off(false);
  }
};

TEST(FunctionJit, CalleeAndMathResolution) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    SetUpRealm realm(
        "var k = 5; function h(x, y) { return x * k + y; } var o = {w: 1, m(a) { return this.w + a; }, n: 3};"
        " function loops(n) { while (n) n--; return n; }");
    const CodeVec* main = realm.vm->main_code.get();
    // A dotted name means a method read from an object. The last argument lists the variables the
    // calling loop writes; neither callee reads s or i, so both resolve.
    std::optional<std::vector<InlineCallee>> callees =
        jit_resolve_callees({"h", "o.m"}, main, realm.vm->globals, realm.env.get(), {"s", "i"});
    ASSERT_TRUE(callees);
    ASSERT_EQ(callees->size(), 2u);
    EXPECT_EQ((*callees)[0].params, 2u);
    ASSERT_EQ((*callees)[0].free_values.size(), 1u);
    // The value of k is taken once, at resolution, and kept with the callee. That is why a free
    // variable written by the loop cannot be accepted: the kept value would be out of date after
    // the first write.
    EXPECT_EQ((*callees)[0].free_values[0].to_string(), "5");
    EXPECT_EQ((*callees)[1].body->this_props, std::vector<std::string>{"w"});
    // A free name the loop writes, a missing name, a non-function, a body
    // the translation refuses: each refuses the whole list.
    for (const char* name : {"h", "nothing", "o.n", "o.missing", "loops"}) {
      std::set<std::string> written{"k"};
      // "o.m" resolves on its own, as shown above, so an empty result must come from the second
      // name and shows that no partial list is given. For "h" the cause is k, its free variable,
      // being in the written set.
      EXPECT_FALSE(jit_resolve_callees({"o.m", name}, main, realm.vm->globals, realm.env.get(), written)) << name;
    }
    std::optional<ResolvedMath> math = jit_resolve_math({"sqrt", "max"}, realm.vm->globals, realm.env.get());
    ASSERT_TRUE(math);
    EXPECT_EQ(math->natives.size(), 2u);
    EXPECT_TRUE(math->math.is_object());
    // An empty list is a success with an undefined Math object, not a refusal, so a loop without
    // Math calls is not held back by this step.
    std::optional<ResolvedMath> none = jit_resolve_math({}, realm.vm->globals, realm.env.get());
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->math.is_undefined());
    EXPECT_FALSE(jit_resolve_math({"sqrt", "nosuch"}, realm.vm->globals, realm.env.get()));
    // Math bound in a scope is not the global one.
    Rc<Env> inner = Env::new_child(realm.env, 1);
    inner->declare("Math", Value::new_object());
    EXPECT_FALSE(jit_resolve_math({"sqrt"}, realm.vm->globals, inner.get()));
  });
}

// The expected fate of a loop in the loop tier. Runs means it iterated there and was not handed
// back; HandsBack means at least one return to the interpreter. The printed output must be the
// same either way.
enum class Tier { Runs, HandsBack };

// Loops calling script functions and Math functions inline.
TEST(FunctionJit, LoopsWithInlineCalls) {
  SKIP_WITHOUT_JIT();
  // Two rows by numbers: p(i) leaves b undefined and gives i, p(i, 1, 2) drops the 2 and gives i +
  // 1, so 60 rounds total 3600. In the rebound row f is a for i = 0 to 40 and b for the last 19,
  // so the sum is 41 + 38 = 79; a loop that kept the first callee would print 60.
  struct Case {
    const char* name;
    const char* source;
    Tier expect;
  } cases[] = {
      {"a helper with a free variable",
       "var k = 3; function h(x, y) { return (x * k + y) % 1000; } var s = 0; for (var i = 0; i < 90; i++) s = h(i, s);"
       " console.log(s);",
       Tier::Runs},
      {"a method reading this",
       "var o = {f: 2, m(x) { return this.f * x; }}, s = 0; for (var i = 0; i < 60; i++) s += o.m(i); console.log(s);",
       Tier::Runs},
      {"Math calls",
       "var s = 0; for (var i = 0; i < 60; i++) s += Math.sqrt(i) + Math.max(i, 7, -1) + Math.abs(-i) + Math.floor(i / 7);"
       " console.log(s);",
       Tier::Runs},
      {"too few and too many arguments",
       "function p(a, b) { return b === undefined ? a : a + b; } var s = 0; for (var i = 0; i < 60; i++) s += p(i) + p(i, 1, 2);"
       " console.log(s);",
       Tier::Runs},
      {"a callee reading a variable the loop writes",
       "var k = 0; function r(x) { return x + k; } var s = 0; for (var i = 0; i < 60; i++) { k = i; s += r(i); }"
       " console.log(s);",
       Tier::HandsBack},
      {"Math.sqrt replaced by a script function",
       "Math.sqrt = function (x) { return 1; }; var s = 0; for (var i = 0; i < 60; i++) s += Math.sqrt(i); console.log(s);",
       Tier::HandsBack},
      {"a Math call on a string", "var s = 0, v = 4; for (var i = 0; i < 60; i++) { s += Math.sqrt(v); if (i == 40) v = '9'; }"
       " console.log(s);",
       Tier::HandsBack},
      {"a shadowed Math",
       "function f() { var Math = {sqrt(x) { return 2; }}; var s = 0; for (var i = 0; i < 60; i++) s += Math.sqrt(i); return s; }"
       " console.log(f());",
       Tier::HandsBack},
      {"a callee rebound mid-loop",
       "function a(x) { return 1; } function b(x) { return 2; } var f = a, s = 0; for (var i = 0; i < 60; i++) { s += f(i);"
       " if (i == 40) f = b; } console.log(s);",
       Tier::HandsBack},
      {"a callee with a string result",
       "var w = 1; function c(x) { return w; } var s = 0; for (var i = 0; i < 60; i++) s += c(i); console.log(s);", Tier::Runs},
  };
  for (const Case& c : cases) {
    JitScriptRun off = run_jit_script(c.source, false);
    JitScriptRun on = run_jit_script(c.source, true);
    EXPECT_EQ(on.out, off.out) << c.name;
    if (c.expect == Tier::Runs) {
      // Equal output alone would also hold if the loop had stayed in the interpreter, so the tier
      // must show that it ran some iterations.
      EXPECT_GT(on.stats.iterations, 0u) << c.name;
      EXPECT_EQ(on.stats.handed_back, 0u) << c.name;
    } else {
      EXPECT_GT(on.stats.handed_back, 0u) << c.name;
    }
  }
}

// Function programs: the interpreter's output with the JIT on.
TEST(FunctionJit, ProgramsGiveTheInterpretersOutput) {
  SKIP_WITHOUT_JIT();
  // Each program has a trap for a translated body. In the second, base changes after every call,
  // so the sum is 10 + 59 * 59 = 3491, while a base fixed at 10 would give 2370. Others switch a
  // hot function from numbers to strings, call it with new, where a returned number is ignored in
  // favour of the new object, or negate 0, which must divide to -Infinity.
  const char* sources[] = {
      "var h = function named(k) { return k ? named(k - 1) + 2 : 0; }; var s = 0;"
      " for (var i = 0; i < 60; i++) { s += h(i % 7); try {} finally {} } console.log(s);",
      "var base = 10; function add(x) { return x + base; } var s = 0;"
      " for (var i = 0; i < 60; i++) { s += add(i); base = i; try {} finally {} } console.log(s);",
      "function f(x) { return x; } var out = []; for (var i = 0; i < 60; i++) { out.push(f(i % 3 ? 'a' + i : i));"
      " try {} finally {} } console.log(out.join());",
      "function cmp(a, b) { return a < b; } var n = 0; for (var i = 0; i < 60; i++) { if (cmp(i, 30)) n++; try {} finally {} }"
      " console.log(n, cmp(1, 2), cmp('b', 'a'));",
      "function C(n) { return n * 2; } var o; for (var i = 0; i < 60; i++) { o = new C(i); try {} finally {} }"
      " console.log(typeof o, C(4));",
      "function th(x) { return this === undefined ? 1 : 2; } var s = 0; for (var i = 0; i < 60; i++) { s += th(i); try {} finally {} }"
      " console.log(s);",
      "function bits(x, y) { return (x << y) ^ (x >>> 1) | ~y & (x >> 2); } var s = 0;"
      " for (var i = -30; i < 30; i++) { s += bits(i * 1234567, i); try {} finally {} } console.log(s);",
      "function nanny(x) { return x / 0 - x / 0; } var s = []; for (var i = 0; i < 60; i++) { s.push(nanny(i));"
      " try {} finally {} } console.log(s[0], s[59], 1 / (function (x) { return -x; })(0));",
      "function ack(m, n) { return m == 0 ? n + 1 : n == 0 ? ack(m - 1, 1) : ack(m - 1, ack(m, n - 1)); }"
      " console.log(ack(2, 3), ack(2, 9));",
      "[1, 2, 3].forEach(function (x) {}); var r = []; for (var i = 0; i < 60; i++) r.push([i].map(function (v) { return v * 3; })[0]);"
      " console.log(r[59]);",
  };
  for (const char* source : sources) {
    JitScriptRun off = run_jit_script(source, false);
    JitScriptRun on = run_jit_script(source, true);
    EXPECT_EQ(on.out, off.out) << source;
  }
}

// A generated corpus of small numeric functions, recursive and not, with and
// without free variables, each called enough to be hot.
TEST(FunctionJit, AGeneratedCorpusGivesTheInterpretersOutput) {
  SKIP_WITHOUT_JIT();
  // A fixed seed makes every run of one build test the same program, so a failure can be repeated.
  // It must not be zero, because the shifts and xors below would then yield zero for ever.
  uint64_t seed = 0x9e3779b97f4a7c15ull;
  auto next = [&](uint64_t n) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed % n;
  };
  // The order matters: next(16) draws from the whole list, while next(12) stops at "**" and so
  // leaves out the four comparisons at the end.
  const char* ops[] = {"+", "-", "*", "/", "%", "<<", ">>", ">>>", "&", "|", "^", "**", "<", "==", "!=", ">="};
  auto operand = [&](bool free) -> std::string {
    // Without a free variable the draw is 0 to 3, so the default arm, and with it k, cannot be
    // reached.
    switch (next(free ? 5 : 4)) {
      case 0: return "a";
      case 1: return "b";
      // The constants run from -3 to 5. The cast comes before the subtraction because an unsigned
      // 0 - 3 would wrap to a huge number.
      case 2: return std::to_string(static_cast<int>(next(9)) - 3);
      case 3: return "(a " + std::string(ops[next(16)]) + " 1.5)";
      default: return "k";
    }
  };
  std::string program = "var k = 7, out = [];\n";
  for (int f = 0; f < 40; ++f) {
    // The two flags repeat every six functions and cover all four combinations: 0 is recursive
    // without k, 1 reads k, 2 does neither and 3 does both.
    bool free = f % 2 == 1, recursive = f % 3 == 0;
    std::string name = "f" + std::to_string(f);
    std::string expr = operand(free) + " " + ops[next(16)] + " " + operand(free);
    std::string body = "var t = " + expr + "; ";
    if (next(2)) body += "if (t > b) { return t " + std::string(ops[next(12)]) + " " + operand(free) + "; } ";
    // The recursion ends because a drops by 1 each time and starts at 8 at most, from i % 9 in the
    // calling loop. That is far below the 200 nested levels the tier allows.
    if (recursive) body += "return a > 0 ? " + name + "(a - 1, t % 5) + 1 : t;";
    else body += "return -t + " + operand(free) + ";";
    program += "function " + name + "(a, b) { " + body + " }\n";
    // Sixty calls pass the threshold of 49 even for functions that do not recurse. The arguments
    // cover a from 0 to 8 and b from -4 to 55, so divisions by zero and negative operands occur.
    program += "for (var i = 0; i < 60; i++) { out.push(" + name + "(i % 9, i - 4)); try {} finally {} }\n";
  }
  program += "console.log(out.join());";
  JitScriptRun off = run_jit_script(program, false);
  JitScriptRun on = run_jit_script(program, true);
  EXPECT_EQ(on.out, off.out);
  // Guards against an empty comparison: if no call had been handled, both runs would be the
  // interpreter and would agree trivially.
  EXPECT_GT(on.calls.handled, 0u);
}

}  // namespace function_jit_test
