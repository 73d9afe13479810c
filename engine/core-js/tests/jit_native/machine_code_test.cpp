// The machine-code facade: functions built from blocks with parameters
// (parallel copies included), the float operations x86 has no single
// instruction for, the module's own executable pages (never writable and
// executable at once, gone with the module) and the failure seam.
#include "jit_native/machine_code.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace machine_code_test {

using namespace js::machine;

// The lines of /proc/self/maps.
std::vector<std::string> maps_lines() {
  // If the file can't be opened the loop doesn't run and the list is empty, so permissions_at then
  // answers "" and the scan below answers false.
  std::ifstream in("/proc/self/maps");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The permissions of the mapping that holds `address`, or "" when none does.
std::string permissions_at(const void* address) {
  auto a = reinterpret_cast<uintptr_t>(address);
  for (const std::string& line : maps_lines()) {
    // A mapping covers lo up to but not including hi, so an address equal to hi belongs to the
    // next one.
    uintptr_t lo = 0, hi = 0;
    // Four permission characters, such as r-xp, and the terminator, which matches the %4s width
    // below.
    char perms[5] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %4s", &lo, &hi, perms) == 3 && a >= lo && a < hi) return perms;
  }
  return "";
}

// Looks at the whole process, not only at a module's pages, so a writable and executable mapping
// made by anything else in the test binary counts too.
bool any_writable_executable_mapping() {
  for (const std::string& line : maps_lines()) {
    std::istringstream fields(line);
    std::string range, perms;
    fields >> range >> perms;
    // The field reads like rwxp: index 1 is the write flag and index 2 the execute flag. The size
    // test keeps a short or blank line from being indexed past its end.
    if (perms.size() >= 3 && perms[1] == 'w' && perms[2] == 'x') return true;
  }
  return false;
}

// The helper returns a value, so it checks with EXPECT, which records a refused setting and
// carries on; ASSERT would need a void function.
Settings speed_settings() {
  Settings s;
  EXPECT_TRUE(s.set("use_colocated_libcalls", "false"));
  EXPECT_TRUE(s.set("is_pic", "false"));
  EXPECT_TRUE(s.set("opt_level", "speed"));
  return s;
}

// A module with one function of `sig` whose body `body` builds.
template <class Body>
std::unique_ptr<Module> one_function(const Signature& sig, Body body, const void** address) {
  // The steps must keep this order: declare, build, define, finalize, and only then ask for the
  // address. A failure at any of them returns null and leaves *address as it was, so callers
  // assert on the module before using the address. They must also keep the module alive for as
  // long as they call the code, since its pages go with it.
  std::unique_ptr<Module> m = Module::create(speed_settings());
  if (!m) return nullptr;
  std::optional<FuncRef> f = m->declare_function("f", sig);
  if (!f) return nullptr;
  {
    // The inner scope destroys the builder before the module is finalized. The body also receives
    // the function's own reference, which lets it emit calls to itself.
    std::unique_ptr<FunctionBuilder> b = m->build_function(*f);
    if (!b) return nullptr;
    body(*b, *f);
    if (!m->define_function(*b)) return nullptr;
  }
  if (!m->finalize_definitions()) return nullptr;
  *address = m->function_address(*f);
  return m;
}

// set answers whether the value is accepted. The refusals matter as much as the acceptance: a
// known name with an unsupported value has to give false and not be ignored silently.
TEST(MachineCode, SettingsByName) {
  Settings s;
  EXPECT_TRUE(s.set("opt_level", "speed"));
  EXPECT_FALSE(s.set("opt_level", "none"));
  EXPECT_FALSE(s.set("enable_verifier", "true"));
  EXPECT_FALSE(s.set("is_pic", "true"));
}

// fib by iteration over block parameters: the back edge passes (b, a + b, n - 1)
// to the loop's own parameters (a, b, n), a permutation that needs the
// parallel copy.
TEST(MachineCode, BlocksWithParametersAndParallelCopies) {
  const void* address = nullptr;
  auto m = one_function(
      {{Type::F64}, Type::F64},
      [](FunctionBuilder& b, FuncRef) {
        Value n0 = b.block_params(b.entry_block())[0];
        Block loop = b.create_block();
        Value a = b.append_block_param(loop, Type::F64);
        Value c = b.append_block_param(loop, Type::F64);
        Value n = b.append_block_param(loop, Type::F64);
        Block body = b.create_block(), done = b.create_block();
        Value result = b.append_block_param(done, Type::F64);
        // The entry edge seeds the loop with fib(0) = 0, fib(1) = 1 and the count.
        b.jump(loop, {b.f64const(0), b.f64const(1), n0});
        b.switch_to_block(loop);
        // The exit edge carries the current a to done, so a count of 0 returns the seed 0 without
        // entering the body.
        b.brif(b.fcmp(FloatCC::Greater, n, b.f64const(0)), body, {}, done, {a});
        b.switch_to_block(body);
        // The pair goes (0, 1), (1, 1), (1, 2), (2, 3). The new a is the old c, so c has to be
        // read before the sum overwrites it.
        b.jump(loop, {c, b.fadd(a, c), b.fsub(n, b.f64const(1))});
        b.switch_to_block(done);
        b.ret({result});
      },
      &address);
  ASSERT_TRUE(m);
  auto fib = reinterpret_cast<double (*)(double)>(const_cast<void*>(address));
  EXPECT_EQ(fib(0), 0);
  EXPECT_EQ(fib(1), 1);
  EXPECT_EQ(fib(30), 832040);
  // Swapping two parameters on every edge.
  auto swapper = one_function(
      {{Type::I64, Type::I64, Type::I64}, Type::I64},
      [](FunctionBuilder& b, FuncRef) {
        const auto& p = b.block_params(b.entry_block());
        Block loop = b.create_block(), body = b.create_block(), done = b.create_block();
        Value x = b.append_block_param(loop, Type::I64);
        Value y = b.append_block_param(loop, Type::I64);
        Value k = b.append_block_param(loop, Type::I64);
        b.jump(loop, {p[0], p[1], p[2]});
        b.switch_to_block(loop);
        b.brif(b.icmp(IntCC::SignedGreater, k, b.iconst(Type::I64, 0)), body, {}, done, {});
        b.switch_to_block(body);
        // x and y trade places, which is a cycle: copying one after the other would leave the same
        // value in both. A correct edge needs a temporary or an exchange.
        b.jump(loop, {y, x, b.isub(k, b.iconst(Type::I64, 1))});
        b.switch_to_block(done);
        // 10 * x + y shows the order.
        b.ret({b.iadd(b.iadd(b.iadd(b.iadd(x, x), b.iadd(x, x)), b.iadd(b.iadd(x, x), b.iadd(x, x))),
                      b.iadd(b.iadd(x, x), y))});
      },
      &address);
  ASSERT_TRUE(swapper);
  auto swap = reinterpret_cast<int64_t (*)(int64_t, int64_t, int64_t)>(const_cast<void*>(address));
  EXPECT_EQ(swap(1, 2, 0), 12);
  EXPECT_EQ(swap(1, 2, 1), 21);
  EXPECT_EQ(swap(1, 2, 5), 21);
  EXPECT_EQ(swap(1, 2, 6), 12);
}

// Recursion through a direct call of the function being built, with an
// argument passed through an 8-byte stack slot.
TEST(MachineCode, DirectSelfCallsAndStackSlots) {
  const void* address = nullptr;
  auto m = one_function(
      {{Type::I64}, Type::F64},
      [](FunctionBuilder& b, FuncRef self) {
        Value at = b.block_params(b.entry_block())[0];
        // The parameter is the address of a double, not the number itself, so the value has to be
        // loaded first.
        Value n = b.load(Type::F64, at, 0);
        Block small = b.create_block(), big = b.create_block();
        b.brif(b.fcmp(FloatCC::Less, n, b.f64const(2)), small, {}, big, {});
        b.switch_to_block(small);
        b.ret({n});
        b.switch_to_block(big);
        // Each activation has its own slot, so a nested call that writes to its slot leaves the
        // caller's alone.
        StackSlot slot = b.create_stack_slot(8);
        Value s = b.stack_addr(slot, 0);
        b.store(b.fsub(n, b.f64const(1)), s, 0);
        Value r1 = *b.call(self, {s});
        // The slot can be reused because the first call has returned and its result is held in r1,
        // a value that must itself survive the second call.
        b.store(b.fsub(n, b.f64const(2)), s, 0);
        Value r2 = *b.call(self, {s});
        b.ret({b.fadd(r1, r2)});
      },
      &address);
  ASSERT_TRUE(m);
  auto fib = reinterpret_cast<double (*)(const double*)>(const_cast<void*>(address));
  double n = 25;
  EXPECT_EQ(fib(&n), 75025);
}

// A plain C++ function whose address the tests hand to the module as an import.
double twice(double x) { return 2 * x; }

TEST(MachineCode, ImportedFunctionsAreCalledThroughTheirAddress) {
  std::unique_ptr<Module> m = Module::create(speed_settings());
  ASSERT_TRUE(m);
  std::optional<FuncRef> helper = m->import_function("twice", reinterpret_cast<const void*>(&twice),
                                                      {{Type::F64}, Type::F64});
  ASSERT_TRUE(helper);
  // A second import under the same name is refused, even with an identical address and signature.
  EXPECT_FALSE(m->import_function("twice", reinterpret_cast<const void*>(&twice), {{Type::F64}, Type::F64}));
  std::optional<FuncRef> f = m->declare_function("f", {{Type::F64}, Type::F64});
  ASSERT_TRUE(f);
  {
    auto b = m->build_function(*f);
    ASSERT_TRUE(b);
    Value x = b->block_params(b->entry_block())[0];
    // For 20 the helper returns 40 and the addition makes it 41, which shows that both the
    // argument and the result pass through the call correctly.
    b->ret({b->fadd(*b->call(*helper, {x}), b->f64const(1))});
    ASSERT_TRUE(m->define_function(*b));
  }
  ASSERT_TRUE(m->finalize_definitions());
  auto fn = reinterpret_cast<double (*)(double)>(const_cast<void*>(m->function_address(*f)));
  EXPECT_EQ(fn(20), 41);
}

// Comparing bits tells -0.0 from 0.0, which == treats as equal, and lets a NaN be matched with
// itself.
uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }

// The operations x86 lacks as one instruction: saturating truncation,
// NaN-propagating min and max, ordered and unordered compares.
TEST(MachineCode, SaturatingConversionsMinMaxAndCompares) {
  const void* address = nullptr;
  auto to_i32 = one_function({{Type::F64}, Type::I32},
                             [](FunctionBuilder& b, FuncRef) {
                               // The x86 truncation gives INT32_MIN for NaN and for everything out
                               // of range, so the 0 for NaN and the INT32_MAX for 3e9 need extra
                               // code around it.
                               b.ret({b.fcvt_to_sint_sat(Type::I32, b.block_params(b.entry_block())[0])});
                             },
                             &address);
  ASSERT_TRUE(to_i32);
  auto si = reinterpret_cast<int32_t (*)(double)>(const_cast<void*>(address));
  EXPECT_EQ(si(2.9), 2);
  EXPECT_EQ(si(-2.9), -2);
  EXPECT_EQ(si(NAN), 0);
  EXPECT_EQ(si(3e9), INT32_MAX);
  EXPECT_EQ(si(-3e9), INT32_MIN);
  EXPECT_EQ(si(INFINITY), INT32_MAX);
  auto to_u32 = one_function({{Type::F64}, Type::I32},
                             [](FunctionBuilder& b, FuncRef) {
                               b.ret({b.fcvt_to_uint_sat(Type::I32, b.block_params(b.entry_block())[0])});
                             },
                             &address);
  ASSERT_TRUE(to_u32);
  auto ui = reinterpret_cast<uint32_t (*)(double)>(const_cast<void*>(address));
  // Truncation comes before the range matters: 4294967295.5 becomes 4294967295, the largest value
  // that fits, while 5e9 is clamped to the same number.
  EXPECT_EQ(ui(4294967295.5), 4294967295u);
  EXPECT_EQ(ui(5e9), 4294967295u);
  EXPECT_EQ(ui(-1), 0u);
  EXPECT_EQ(ui(-0.5), 0u);
  EXPECT_EQ(ui(NAN), 0u);
  auto to_i64 = one_function({{Type::F64}, Type::I64},
                             [](FunctionBuilder& b, FuncRef) {
                               b.ret({b.fcvt_to_sint_sat(Type::I64, b.block_params(b.entry_block())[0])});
                             },
                             &address);
  ASSERT_TRUE(to_i64);
  auto sl = reinterpret_cast<int64_t (*)(double)>(const_cast<void*>(address));
  EXPECT_EQ(sl(1e19), INT64_MAX);
  EXPECT_EQ(sl(-1e19), INT64_MIN);
  EXPECT_EQ(sl(NAN), 0);
  EXPECT_EQ(sl(-7.5), -7);

  for (bool max : {false, true}) {
    auto mm = one_function({{Type::F64, Type::F64}, Type::F64},
                           [max](FunctionBuilder& b, FuncRef) {
                             const auto& p = b.block_params(b.entry_block());
                             b.ret({max ? b.fmax(p[0], p[1]) : b.fmin(p[0], p[1])});
                           },
                           &address);
    ASSERT_TRUE(mm);
    auto f = reinterpret_cast<double (*)(double, double)>(const_cast<void*>(address));
    // NaN is tried on both sides because the x86 min and max return their second operand when
    // either one is NaN, which would lose a NaN in the first.
    EXPECT_TRUE(std::isnan(f(NAN, 1)));
    EXPECT_TRUE(std::isnan(f(1, NAN)));
    // The two zeros compare equal, so the sign must be settled separately: max gives 0.0 and min
    // -0.0 in either order.
    EXPECT_EQ(bits(f(-0.0, 0.0)), bits(max ? 0.0 : -0.0));
    EXPECT_EQ(bits(f(0.0, -0.0)), bits(max ? 0.0 : -0.0));
    EXPECT_EQ(f(2, 3), max ? 3 : 2);
    EXPECT_EQ(f(-INFINITY, 3), max ? 3 : -INFINITY);
  }

  struct Case {
    FloatCC cc;
    // NotEqual is the one relation besides Unordered that holds for NaN; the x86 compare sets the
    // equal flag for unordered operands, so Equal and NotEqual have to test parity too.
    int lt, eq, gt, unordered;  // the result for 1 ? 2, 2 ? 2, 3 ? 2 and NaN ? 2
  };
  const Case cases[] = {
      {FloatCC::Less, 1, 0, 0, 0},        {FloatCC::LessEqual, 1, 1, 0, 0}, {FloatCC::Greater, 0, 0, 1, 0},
      {FloatCC::GreaterEqual, 0, 1, 1, 0}, {FloatCC::Equal, 0, 1, 0, 0},     {FloatCC::NotEqual, 1, 0, 1, 1},
      {FloatCC::Ordered, 1, 1, 1, 0},      {FloatCC::Unordered, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    auto cmp = one_function({{Type::F64, Type::F64}, Type::I32},
                            [&](FunctionBuilder& b, FuncRef) {
                              const auto& p = b.block_params(b.entry_block());
                              // The compare yields a narrow truth value, so it is widened to fill
                              // the 32-bit result the caller reads.
                              b.ret({b.uextend(Type::I32, b.fcmp(c.cc, p[0], p[1]))});
                            },
                            &address);
    ASSERT_TRUE(cmp);
    auto f = reinterpret_cast<int32_t (*)(double, double)>(const_cast<void*>(address));
    SCOPED_TRACE(static_cast<int>(c.cc));
    EXPECT_EQ(f(1, 2), c.lt);
    EXPECT_EQ(f(2, 2), c.eq);
    EXPECT_EQ(f(3, 2), c.gt);
    EXPECT_EQ(f(NAN, 2), c.unordered);
    EXPECT_EQ(f(2, NAN), c.unordered);
  }
}

// Constants and compares are emitted where they are used: as immediates, as
// conditional jumps, before a call, and before the flags a select tests.
TEST(MachineCode, ConstantsAndComparesWhereTheyAreUsed) {
  const void* address = nullptr;
  auto m = one_function(
      {{Type::F64, Type::I64}, Type::I64},
      [](FunctionBuilder& b, FuncRef) {
        const auto& p = b.block_params(b.entry_block());
        // This result is used twice, by the select and by the widening in the no block, with
        // another compare defined in between, so it can't simply be left in the flags.
        Value small = b.fcmp(FloatCC::Less, p[0], b.f64const(2));
        Value big = b.icmp(IntCC::SignedGreater, p[1], b.iconst(Type::I64, 100));
        Value picked = b.select(small, b.iconst(Type::I64, 7), b.iconst(Type::I64, 0));
        Block yes = b.create_block(), no = b.create_block(), done = b.create_block();
        Value r = b.append_block_param(done, Type::I64);
        b.brif(big, yes, {}, no, {});
        b.switch_to_block(yes);
        b.jump(done, {b.iadd(picked, b.iconst(Type::I64, 1000))});
        b.switch_to_block(no);
        // A compare passed along an edge, then widened.
        b.jump(done, {b.iadd(picked, b.uextend(Type::I64, small))});
        b.switch_to_block(done);
        b.ret({r});
      },
      &address);
  ASSERT_TRUE(m);
  auto f = reinterpret_cast<int64_t (*)(double, int64_t)>(const_cast<void*>(address));
  // With 1 and 101 both compares hold, giving 7 + 1000. With 1 and 100 the second fails, as 100 is
  // not greater than itself, giving 7 + 1. NaN is not less than 2, so the last call adds 0 and 0.
  EXPECT_EQ(f(1, 101), 1007);
  EXPECT_EQ(f(3, 101), 1000);
  EXPECT_EQ(f(1, 100), 8);
  EXPECT_EQ(f(NAN, 5), 0);
}

TEST(MachineCode, NegativeZeroAndNaNKeepTheirBits) {
  const void* address = nullptr;
  auto m = one_function({{Type::F64}, Type::F64},
                        [](FunctionBuilder& b, FuncRef) {
                          Value x = b.block_params(b.entry_block())[0];
                          // The three operations together give -|x| and should touch only the sign
                          // bit. A negation done as 0 - x would turn 0.0 into 0.0 and miss the
                          // -0.0 expected below.
                          b.ret({b.fneg(b.fabs(b.fneg(x)))});
                        },
                        &address);
  ASSERT_TRUE(m);
  auto f = reinterpret_cast<double (*)(double)>(const_cast<void*>(address));
  EXPECT_EQ(bits(f(0.0)), bits(-0.0));
  EXPECT_EQ(bits(f(-3.0)), bits(-3.0));
  // A quiet NaN with payload 0x123; the result must have the sign bit set and the payload
  // unchanged.
  const double payload_nan = std::bit_cast<double>(uint64_t{0x7ff8000000000123});
  EXPECT_EQ(bits(f(payload_nan)), 0xfff8000000000123ull);
  auto round = one_function({{Type::F64}, Type::F64},
                            [](FunctionBuilder& b, FuncRef) {
                              Value x = b.block_params(b.entry_block())[0];
                              // The square root of 4 is 2, so 2.5 gives 2 + 3 + 2 * 2 = 9 and one
                              // sum covers all four operations.
                              b.ret({b.fadd(b.fadd(b.floor(x), b.ceil(x)), b.fmul(b.trunc(x), b.sqrt(b.f64const(4))))});
                            },
                            &address);
  ASSERT_TRUE(round);
  auto g = reinterpret_cast<double (*)(double)>(const_cast<void*>(address));
  EXPECT_EQ(g(2.5), 2 + 3 + 2 * 2);
  EXPECT_EQ(g(-2.5), -3 - 2 - 2 * 2);
  EXPECT_EQ(bits(g(-0.25)), bits(-1.0 + -0.0 + -0.0 * 2));
}

// The module's pages: read-execute while it lives, never writable and
// executable, and unmapped when it goes.
TEST(MachineCode, ExecutableMemoryIsNeverWritableAndExecutableAndGoesWithTheModule) {
  const void* address = nullptr;
  auto m = one_function({{Type::F64}, Type::F64},
                        [](FunctionBuilder& b, FuncRef) { b.ret({b.block_params(b.entry_block())[0]}); }, &address);
  ASSERT_TRUE(m);
  // Read while the module exists, because the check after the reset needs the old address.
  const void* base = m->mapped_base();
  ASSERT_NE(base, nullptr);
  EXPECT_GT(m->mapped_bytes(), 0u);
  EXPECT_EQ(permissions_at(address).substr(0, 3), "r-x");
  // Runs while the module is still mapped, so its own pages are part of the scan.
  EXPECT_FALSE(any_writable_executable_mapping());
  EXPECT_EQ(reinterpret_cast<double (*)(double)>(const_cast<void*>(address))(4.5), 4.5);
  m.reset();
  // The kernel may hand the freed range to another mapping, so an empty answer isn't the only one
  // accepted; it just must not be r-x any more.
  std::string after = permissions_at(base);
  EXPECT_TRUE(after.empty() || after.substr(0, 3) != "r-x") << after;
}

// Every step of a module fails through the seam, and the module says so.
TEST(MachineCode, InjectedFailuresAtEveryStep) {
  // A failure is armed just before the call it should hit, so that no earlier step uses it up.
  inject_failure(Step::IsaSetup);
  EXPECT_FALSE(Module::create(speed_settings()));
  EXPECT_TRUE(Module::create(speed_settings()));  // the seam fires once

  auto m = Module::create(speed_settings());
  ASSERT_TRUE(m);
  inject_failure(Step::SymbolDeclaration);
  EXPECT_FALSE(m->import_function("twice", reinterpret_cast<const void*>(&twice), {{Type::F64}, Type::F64}));
  inject_failure(Step::FunctionDeclaration);
  EXPECT_FALSE(m->declare_function("f", {{Type::F64}, Type::F64}));
  // Declaring the same name again succeeds, so the failed attempt must not have left "f"
  // registered.
  std::optional<FuncRef> f = m->declare_function("f", {{Type::F64}, Type::F64});
  ASSERT_TRUE(f);
  {
    auto b = m->build_function(*f);
    ASSERT_TRUE(b);
    b->ret({b->block_params(b->entry_block())[0]});
    inject_failure(Step::FunctionDefinition);
    EXPECT_FALSE(m->define_function(*b));
  }
  // A second module is taken up to a successful definition, which leaves the mapping as the only
  // step to fail in finalize_definitions.
  auto m2 = Module::create(speed_settings());
  ASSERT_TRUE(m2);
  std::optional<FuncRef> g = m2->declare_function("g", {{Type::F64}, Type::F64});
  {
    auto b = m2->build_function(*g);
    b->ret({b->block_params(b->entry_block())[0]});
    ASSERT_TRUE(m2->define_function(*b));
  }
  inject_failure(Step::ExecutableMapping);
  EXPECT_FALSE(m2->finalize_definitions());
  // After the failed mapping the module must report no pages of its own.
  EXPECT_EQ(m2->mapped_bytes(), 0u);
  EXPECT_STREQ(step_name(Step::IsaSetup), "isa setup");
  EXPECT_STREQ(step_name(Step::ExecutableMapping), "executable mapping");
}

// A builder misuse (a value of the wrong type) fails the definition rather
// than producing code.
TEST(MachineCode, IllTypedBuildFailsTheDefinition) {
  auto m = Module::create(speed_settings());
  ASSERT_TRUE(m);
  std::optional<FuncRef> f = m->declare_function("f", {{Type::F64}, Type::F64});
  auto b = m->build_function(*f);
  Value x = b->block_params(b->entry_block())[0];
  // An integer addition on floats. The builder gives no result to check here; the mistake is
  // reported when the function is defined.
  b->ret({b->iadd(x, x)});
  EXPECT_FALSE(m->define_function(*b));
}

// Narrow element loads: 8 and 16 bits zero- or sign-extended, a 32-bit
// float widened.
TEST(MachineCode, NarrowLoads) {
  using N = FunctionBuilder::Narrow;
  struct Case {
    N kind;
    bool is_float;
  };
  // Read as little-endian, the first two bytes are 0xFEFF: 65279 unsigned, and 65279 - 65536 =
  // -257 signed. The byte 0xFF alone is 255 or -1. The last four form 0x3FC00000, which is 1.5 as
  // a float.
  const uint8_t bytes[8] = {0xFF, 0xFE, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x3F};  // 0xFEFF, then 1.5f
  for (Case c : {Case{N::U8, false}, Case{N::S8, false}, Case{N::U16, false}, Case{N::S16, false}, Case{N::F32, true}}) {
    const void* address = nullptr;
    auto m = one_function(
        {{Type::I64}, Type::F64},
        [&](FunctionBuilder& b, FuncRef) {
          Value at = b.block_params(b.entry_block())[0];
          Value v = b.load_narrow(c.kind, at, c.is_float ? 4 : 0);
          // The float load already yields an F64, while the integer loads need a conversion to fit
          // the same return type.
          b.ret({c.is_float ? v : b.fcvt_from_sint(v)});
        },
        &address);
    ASSERT_TRUE(m);
    double got = reinterpret_cast<double (*)(const uint8_t*)>(const_cast<void*>(address))(bytes);
    // Indexed by the numeric value of the kind, so the entries must stay in the enumerators'
    // order.
    const double want[] = {255, -1, 65279, -257, 1.5};
    EXPECT_EQ(got, want[static_cast<int>(c.kind)]) << static_cast<int>(c.kind);
  }
}

// Returns a nonzero value, so the variants that branch on the result take the ok path and never
// return -1.
extern "C" int32_t machine_code_test_helper(int64_t, int32_t) { return 1; }

// A float made before a call keeps its bits across it (a spilled float's
// bits were once read through an MMX load), with and without a branch on the
// call's result and the NaN test of a canonical store word.
TEST(MachineCode, AFloatLiveAcrossACall) {
  // The variant is a pair of bits: 1 adds the branch on the call's result, 2 adds the NaN test,
  // and 3 has both.
  for (int variant = 0; variant < 4; ++variant) {
    std::unique_ptr<Module> mod = Module::create(speed_settings());
    ASSERT_TRUE(mod);
    std::optional<FuncRef> helper = mod->import_function("h", reinterpret_cast<const void*>(&machine_code_test_helper),
                                                         {{Type::I64, Type::I32}, Type::I32});
    std::optional<FuncRef> f = mod->declare_function("f", {{Type::F64}, Type::I64});
    ASSERT_TRUE(helper && f);
    {
      auto b = mod->build_function(*f);
      Value x = b->block_params(b->entry_block())[0];
      // Defined before the call and used after it. The System V calling convention preserves no
      // xmm register across calls, so the value has to be kept in memory meanwhile.
      Value v = b->fadd(x, b->f64const(0.5));
      std::optional<Value> r = b->call(*helper, {b->iconst(Type::I64, 7), b->iconst(Type::I32, 3)});
      ASSERT_TRUE(r);
      if (variant & 1) {
        Block ok = b->create_block(), bad = b->create_block();
        b->brif(b->icmp(IntCC::Equal, *r, b->iconst(Type::I32, 0)), bad, {}, ok, {});
        b->switch_to_block(bad);
        b->ret({b->iconst(Type::I64, -1)});
        b->switch_to_block(ok);
      }
      if (variant & 2) {
        // A value is unordered with itself only when it is NaN.
        Value nan = b->fcmp(FloatCC::Unordered, v, v);
        Value bits = b->bitcast(Type::I64, v);
        b->ret({b->select(nan, b->iconst(Type::I64, 0x7ff8000000000000), bits)});
      } else {
        b->ret({b->bitcast(Type::I64, v)});
      }
      ASSERT_TRUE(mod->define_function(*b));
    }
    ASSERT_TRUE(mod->finalize_definitions());
    auto fn = reinterpret_cast<int64_t (*)(double)>(const_cast<void*>(mod->function_address(*f)));
    EXPECT_EQ(fn(2.0), static_cast<int64_t>(std::bit_cast<uint64_t>(2.5))) << variant;
    // Only the variants with the select replace a NaN by the fixed pattern; the others return
    // whatever bits the addition produced, so they aren't checked.
    if (variant & 2) EXPECT_EQ(static_cast<uint64_t>(fn(NAN)), 0x7ff8000000000000ull) << variant;
  }
}

}  // namespace machine_code_test
