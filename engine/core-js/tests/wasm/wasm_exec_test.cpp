// The interpreter: traps, bounded execution, numerics at their edges, memory
// access at the bounds, growth, bulk copy and fill, call_indirect types.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "js/wasm.h"
#include "wasm_module_builder.h"

namespace {

using js::kWasmF32;
using js::kWasmF64;
using js::kWasmI32;
using js::kWasmI64;
using js::WasmValue;
using wasm_test::Bytes;
using wasm_test::cat;
using wasm_test::i32c;
using wasm_test::ModuleBuilder;

struct Loaded {
  std::unique_ptr<js::WasmInstance> inst;
  js::WasmRefusingHost host{"wasm: no imports here"};

  base::Result<std::vector<WasmValue>> call(uint32_t f, std::vector<WasmValue> args = {},
                                            uint64_t steps = 1'000'000) {
    if (!inst) return base::fail("no instance");
    js::WasmRunLimits limits;
    limits.steps_left = steps;
    return js::wasm_run_function(*inst, f, args, host, limits);
  }
};

Loaded load(const ModuleBuilder& b) {
  Loaded l;
  auto m = js::wasm_decode_module(b.build());
  EXPECT_TRUE(m) << m.error();
  if (!m) return l;
  js::WasmRunLimits limits;
  auto inst = js::wasm_instantiate(std::move(*m), {}, l.host, limits);
  EXPECT_TRUE(inst) << inst.error();
  if (inst) l.inst = std::move(*inst);
  return l;
}

Bytes f64c(double d) {
  Bytes out{0x44};
  uint64_t bits = std::bit_cast<uint64_t>(d);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  return out;
}
Bytes f32c(float f) {
  Bytes out{0x43};
  uint32_t bits = std::bit_cast<uint32_t>(f);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  return out;
}

// One function of no parameters: `code` then end, returning `result`.
base::Result<std::vector<WasmValue>> run_code(Bytes code, std::vector<uint8_t> results,
                                              Bytes before = {}, uint64_t steps = 1'000'000) {
  ModuleBuilder b;
  b.func(b.type({}, results), cat({code, {0x0B}}));
  b.extra_before_code = before;
  Loaded l = load(b);
  return l.call(0, {}, steps);
}

TEST(WasmExec, TrapTexts) {
  struct Case {
    Bytes code;
    std::vector<uint8_t> results;
    const char* trap;
  };
  const Case cases[] = {
      {{0x00}, {}, "wasm: unreachable"},
      {cat({i32c(1), i32c(0), {0x6D}}), {kWasmI32}, "wasm: i32 divide by zero"},
      {cat({i32c(1), i32c(0), {0x70}}), {kWasmI32}, "wasm: i32 rem by zero"},
      {cat({i32c(INT32_MIN), i32c(-1), {0x6D}}), {kWasmI32}, "wasm: integer overflow"},
      {cat({{0x42, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7F}, {0x42, 0x7F, 0x7F}}), {kWasmI64},
       "wasm: integer overflow"},
      {cat({f64c(NAN), {0xAA}}), {kWasmI32}, "wasm: invalid conversion to integer"},
      {cat({f64c(2147483648.0), {0xAA}}), {kWasmI32}, "wasm: invalid conversion to integer"},
      {cat({f32c(-1.0f), {0xA9}}), {kWasmI32}, "wasm: invalid conversion to integer"},
      {cat({f64c(1.8446744073709552e19), {0xB1}}), {kWasmI64}, "wasm: invalid conversion to integer"},
      {{0x6A}, {kWasmI32}, "wasm: stack underflow"},
      {{0x03, 0x40, 0x0C, 0x00, 0x0B}, {}, "wasm: execution step limit exceeded"},  // loop br 0
      {{0x0C, 0x01}, {}, "wasm: branch depth out of range"},
      {{}, {kWasmI32}, "wasm: result underflow"},
      {{0x20, 0x00}, {kWasmI32}, "wasm: local oob"},
      {{0x23, 0x00}, {kWasmI32}, "wasm: global oob"},
      {cat({i32c(0), {0x28, 0x02, 0x00}}), {kWasmI32}, "wasm: memory load out of bounds"},  // no memory
  };
  for (const Case& c : cases) {
    auto r = run_code(c.code, c.results);
    ASSERT_FALSE(r) << c.trap;
    EXPECT_EQ(r.error(), c.trap);
  }
}

TEST(WasmExec, DeepRecursionTrapsOnTheFrameLimit) {
  ModuleBuilder b;
  b.func(b.type({}, {}), {0x10, 0x00, 0x0B});  // calls itself forever
  Loaded l = load(b);
  auto r = l.call(0, {}, 100'000'000);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "wasm: call stack exhausted");

  // 9,999 nested calls are fine: f(n) = n == 0 ? 0 : 1 + f(n - 1).
  ModuleBuilder c;
  c.func(c.type({kWasmI32}, {kWasmI32}),
         {0x20, 0x00, 0x45, 0x04, 0x7F, 0x41, 0x00, 0x05, 0x20, 0x00, 0x41, 0x01, 0x6B, 0x10, 0x00, 0x41, 0x01,
          0x6A, 0x0B, 0x0B});
  Loaded lc = load(c);
  auto deep = lc.call(0, {WasmValue::i32(9999)}, 100'000'000);
  ASSERT_TRUE(deep) << deep.error();
  EXPECT_EQ((*deep)[0].narrow, 9999u);
  auto too_deep = lc.call(0, {WasmValue::i32(10000)}, 100'000'000);
  ASSERT_FALSE(too_deep);
  EXPECT_EQ(too_deep.error(), "wasm: call stack exhausted");
}

// Every instruction run takes one step, `end`s included; the budget is
// checked only at branches and calls, after their own step, so a run may
// end at zero but a branch or call that would go below traps.
TEST(WasmExec, StepsCountEachInstructionAndStopAtBranchesAndCalls) {
  ModuleBuilder straight;
  straight.func(straight.type({}, {}), cat({i32c(7), {0x1A, 0x0B}}));  // i32.const, drop, end
  ModuleBuilder loop;  // (loop (br_if 0 (local.tee 0 (i32.sub (local.get 0) (i32.const 1))))): 1 + 5n + 2
  loop.func(loop.type({kWasmI32}, {}), {0x03, 0x40, 0x20, 0x00, 0x41, 0x01, 0x6B, 0x22, 0x00, 0x0D, 0x00, 0x0B, 0x0B});
  ModuleBuilder call;  // call 1, drop, end; function 1: i32.const 1, end
  const uint32_t returns_one = call.type({}, {kWasmI32});
  call.func(call.type({}, {}), {0x10, 0x01, 0x1A, 0x0B});
  call.func(returns_one, cat({i32c(1), {0x0B}}));
  struct Case {
    const ModuleBuilder* module;
    std::vector<WasmValue> args;
    uint64_t budget;
    const char* trap;  // null: runs, with `left` steps left
    uint64_t left;
  };
  const Case cases[] = {
      {&straight, {}, 100, nullptr, 97},
      {&loop, {WasmValue::i32(3)}, 100, nullptr, 82},
      {&loop, {WasmValue::i32(3)}, 16, nullptr, 0},  // the last br_if leaves 0; the two ends overrun
      {&loop, {WasmValue::i32(3)}, 15, "wasm: execution step limit exceeded", 0},
      {&call, {}, 100, nullptr, 95},
      {&call, {}, 1, nullptr, 0},
      {&call, {}, 0, "wasm: execution step limit exceeded", 0},
  };
  for (const Case& c : cases) {
    Loaded l = load(*c.module);
    ASSERT_TRUE(l.inst);
    js::WasmRunLimits limits;
    limits.steps_left = c.budget;
    auto r = js::wasm_run_function(*l.inst, 0, c.args, l.host, limits);
    if (c.trap) {
      ASSERT_FALSE(r) << c.budget;
      EXPECT_EQ(r.error(), c.trap);
    } else {
      EXPECT_TRUE(r) << c.budget << ": " << r.error();
    }
    EXPECT_EQ(limits.steps_left, c.left) << c.budget;
  }
}

TEST(WasmExec, FloatRoundingMinMaxAndConversions) {
  auto f64_of = [](const base::Result<std::vector<WasmValue>>& r) {
    EXPECT_TRUE(r) << r.error();
    return std::bit_cast<double>((*r)[0].wide);
  };
  auto f32_of = [](const base::Result<std::vector<WasmValue>>& r) {
    EXPECT_TRUE(r) << r.error();
    return std::bit_cast<float>((*r)[0].narrow);
  };
  struct Case {
    double in;
    double out;
  };
  // nearest: ties to even, no tolerance, sign kept through zero.
  for (Case c : {Case{2.5, 2.0}, Case{3.5, 4.0}, Case{-2.5, -2.0}, Case{2.5000000001, 3.0}, Case{-0.5, -0.0},
                 Case{4503599627370495.5, 4503599627370496.0}}) {
    double got = f64_of(run_code(cat({f64c(c.in), {0x9E}}), {kWasmF64}));
    EXPECT_EQ(got, c.out) << c.in;
    EXPECT_EQ(std::signbit(got), std::signbit(c.out)) << c.in;
  }
  EXPECT_EQ(f32_of(run_code(cat({f32c(0.50000006f), {0x90}}), {kWasmF32})), 1.0f);

  // min and max: -0 below +0 either way round, NaN propagates.
  EXPECT_TRUE(std::signbit(f64_of(run_code(cat({f64c(0.0), f64c(-0.0), {0xA4}}), {kWasmF64}))));
  EXPECT_TRUE(std::signbit(f64_of(run_code(cat({f64c(-0.0), f64c(0.0), {0xA4}}), {kWasmF64}))));
  EXPECT_FALSE(std::signbit(f64_of(run_code(cat({f64c(-0.0), f64c(0.0), {0xA5}}), {kWasmF64}))));
  EXPECT_TRUE(std::isnan(f64_of(run_code(cat({f64c(NAN), f64c(1.0), {0xA4}}), {kWasmF64}))));
  EXPECT_TRUE(std::isnan(f32_of(run_code(cat({f32c(1.0f), f32c(NAN), {0x97}}), {kWasmF32}))));

  // Saturating truncation, one row per direction.
  struct Sat {
    Bytes code;
    uint64_t bits;
  };
  const Sat sats[] = {
      {cat({f64c(NAN), {0xFC, 0x02}}), 0},
      {cat({f64c(3e9), {0xFC, 0x02}}), 0x7FFFFFFF},
      {cat({f64c(-3e9), {0xFC, 0x02}}), 0x80000000},
      {cat({f64c(-1.5), {0xFC, 0x03}}), 0},
      {cat({f64c(5e9), {0xFC, 0x03}}), 0xFFFFFFFF},
      {cat({f64c(2e19), {0xFC, 0x07}}), 0xFFFFFFFFFFFFFFFF},
      {cat({f64c(-1e19), {0xFC, 0x06}}), 0x8000000000000000},
  };
  for (const Sat& s : sats) {
    auto r = run_code(s.code, {s.code.back() >= 4 ? kWasmI64 : kWasmI32});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)[0].bits(), s.bits);
  }
  // The trapping form at the edge of its range still converts.
  auto edge = run_code(cat({f64c(-2147483648.9), {0xAA}}), {kWasmI32});
  ASSERT_TRUE(edge) << edge.error();
  EXPECT_EQ((*edge)[0].narrow, 0x80000000u);
  // rem_s of the minimum by -1 is 0, no trap.
  auto rem = run_code(cat({i32c(INT32_MIN), i32c(-1), {0x6F}}), {kWasmI32});
  ASSERT_TRUE(rem) << rem.error();
  EXPECT_EQ((*rem)[0].narrow, 0u);
}

TEST(WasmExec, LoadsAndStoresAtTheEndOfMemory) {
  Bytes one_page = wasm_test::memory_section(1);
  auto at = [&](int32_t address, uint8_t op) {
    return run_code(cat({i32c(address), {op, 0x00, 0x00}}), {op == 0x29 ? kWasmI64 : kWasmI32}, one_page);
  };
  EXPECT_TRUE(at(65532, 0x28));
  EXPECT_EQ(at(65533, 0x28).error(), "wasm: memory load out of bounds");
  EXPECT_TRUE(at(65528, 0x29));
  EXPECT_EQ(at(65529, 0x29).error(), "wasm: memory load out of bounds");
  EXPECT_TRUE(at(65535, 0x2D));
  EXPECT_EQ(at(-1, 0x2D).error(), "wasm: memory load out of bounds");
  // A static offset of 0xFFFFFFFF plus address 1 does not wrap to 0.
  auto wrap = run_code(cat({i32c(1), {0x28, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}}), {kWasmI32}, one_page);
  EXPECT_EQ(wrap.error(), "wasm: memory load out of bounds");
  // A store out of bounds writes nothing, also not its in-bounds bytes.
  ModuleBuilder b;
  b.extra_before_code = one_page;
  b.func(b.type({}, {}), cat({i32c(65534), i32c(-1), {0x36, 0x00, 0x00, 0x0B}}));
  Loaded l = load(b);
  auto r = l.call(0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "wasm: memory store out of bounds");
  EXPECT_EQ(l.inst->memory->data()[65534], 0);
  // Sign and zero extension of a loaded byte.
  ModuleBuilder e;
  e.extra_before_code = one_page;
  e.extra_after_code = wasm_test::data_section(0, {0x80});
  e.func(e.type({}, {kWasmI32, kWasmI32}), cat({i32c(0), {0x2C, 0x00, 0x00}, i32c(0), {0x2D, 0x00, 0x00, 0x0B}}));
  Loaded le = load(e);
  auto loaded = le.call(0);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ((*loaded)[0].narrow, 0xFFFFFF80u);
  EXPECT_EQ((*loaded)[1].narrow, 0x80u);
}

TEST(WasmExec, MemoryGrowCopyAndFill) {
  // grow by 1 within a maximum of 2, then beyond it, then by 0.
  auto grow = run_code(cat({i32c(1), {0x40, 0x00}, i32c(1), {0x40, 0x00}, i32c(0), {0x40, 0x00, 0x3F, 0x00}}),
                       {kWasmI32, kWasmI32, kWasmI32, kWasmI32}, wasm_test::memory_section(1, 2));
  ASSERT_TRUE(grow) << grow.error();
  EXPECT_EQ((*grow)[0].narrow, 1u);
  EXPECT_EQ((*grow)[1].narrow, 0xFFFFFFFFu);
  EXPECT_EQ((*grow)[2].narrow, 2u);
  EXPECT_EQ((*grow)[3].narrow, 2u);
  // Without a declared maximum the limit is 65,536 pages.
  auto huge = run_code(cat({i32c(65536), {0x40, 0x00}}), {kWasmI32}, wasm_test::memory_section(1));
  ASSERT_TRUE(huge) << huge.error();
  EXPECT_EQ((*huge)[0].narrow, 0xFFFFFFFFu);

  // copy with overlap both ways, fill with a value past a byte.
  ModuleBuilder b;
  b.extra_before_code = wasm_test::memory_section(1);
  b.extra_after_code = wasm_test::data_section(0, {1, 2, 3, 4, 5});
  b.func(b.type({}, {}), cat({i32c(1), i32c(0), i32c(4), {0xFC, 0x0A, 0x00, 0x00},    // copy up by one
                              i32c(10), i32c(0x1FF), i32c(3), {0xFC, 0x0B, 0x00},    // fill 10..12 with 0xFF
                              i32c(20), i32c(0), i32c(5), {0xFC, 0x0A, 0x00, 0x00},  // copy away
                              i32c(20), i32c(21), i32c(4), {0xFC, 0x0A, 0x00, 0x00, 0x0B}}));  // copy down by one
  b.func(b.type({}, {}), cat({i32c(65536), i32c(0), i32c(0), {0xFC, 0x0A, 0x00, 0x00},  // n = 0 at the end: fine
                              i32c(65537), i32c(0), i32c(0), {0xFC, 0x0A, 0x00, 0x00, 0x0B}}));
  Loaded l = load(b);
  auto r = l.call(0);
  ASSERT_TRUE(r) << r.error();
  const uint8_t* m = l.inst->memory->data();
  EXPECT_EQ(Bytes(m, m + 5), (Bytes{1, 1, 2, 3, 4}));
  EXPECT_EQ(Bytes(m + 10, m + 14), (Bytes{0xFF, 0xFF, 0xFF, 0}));
  EXPECT_EQ(Bytes(m + 20, m + 25), (Bytes{1, 2, 3, 4, 4}));
  auto edge = l.call(1);
  ASSERT_FALSE(edge);
  EXPECT_EQ(edge.error(), "wasm: memory.copy out of bounds");
}

TEST(WasmExec, PassiveDataThroughMemoryInitAndDrop) {
  ModuleBuilder b;
  b.extra_before_code = wasm_test::memory_section(1);
  b.extra_after_code = ModuleBuilder::section(11, {0x01, 0x01, 0x03, 'a', 'b', 'c'});
  b.func(b.type({}, {}), cat({i32c(10), i32c(1), i32c(2), {0xFC, 0x08, 0x00, 0x00, 0x0B}}));  // init 10 <- "bc"
  b.func(b.type({}, {}), {0xFC, 0x09, 0x00, 0x0B});                                        // drop
  b.func(b.type({}, {}), cat({i32c(0), i32c(0), i32c(1), {0xFC, 0x08, 0x00, 0x00, 0x0B}}));  // init 1 byte
  b.func(b.type({}, {}), cat({i32c(65535), i32c(0), i32c(2), {0xFC, 0x08, 0x00, 0x00, 0x0B}}));
  Loaded l = load(b);
  EXPECT_EQ(l.inst->memory->data()[10], 0);  // passive: nothing written at instantiation
  EXPECT_EQ(l.call(3).error(), "wasm: memory.init out of bounds");
  ASSERT_TRUE(l.call(0));
  EXPECT_EQ(Bytes(l.inst->memory->data() + 10, l.inst->memory->data() + 12), (Bytes{'b', 'c'}));
  ASSERT_TRUE(l.call(1));
  EXPECT_EQ(l.call(2).error(), "wasm: memory.init out of bounds");  // dropped: now empty
}

TEST(WasmExec, TableGrowSizeFillGetAndSet) {
  ModuleBuilder b;
  // table 2 funcref, maximum 3
  b.extra_before_code = ModuleBuilder::section(4, {0x01, 0x70, 0x01, 0x02, 0x03});
  b.func(b.type({}, {kWasmI32, kWasmI32, kWasmI32}),
         cat({{0xD0, 0x70}, i32c(1), {0xFC, 0x0F, 0x00},    // grow by 1: 2
              {0xD0, 0x70}, i32c(1), {0xFC, 0x0F, 0x00},    // past the maximum: -1
              {0xFC, 0x10, 0x00, 0x0B}}));                   // size: 3
  b.func(b.type({}, {kWasmI32}), cat({i32c(1), {0xD2, 0x00, 0x26, 0x00},  // table[1] = ref.func 0
                                      i32c(1), {0x25, 0x00, 0xD1, 0x0B}}));  // is_null(table[1])
  b.func(b.type({}, {}), cat({i32c(1), {0xD2, 0x00}, i32c(3), {0xFC, 0x11, 0x00, 0x0B}}));  // fill 1..3: one too far
  Loaded l = load(b);
  auto grown = l.call(0);
  ASSERT_TRUE(grown) << grown.error();
  EXPECT_EQ((*grown)[0].narrow, 2u);
  EXPECT_EQ((*grown)[1].narrow, 0xFFFFFFFFu);
  EXPECT_EQ((*grown)[2].narrow, 3u);
  auto set = l.call(1);
  ASSERT_TRUE(set) << set.error();
  EXPECT_EQ((*set)[0].narrow, 0u);
  EXPECT_EQ(l.call(2).error(), "wasm: table access out of bounds");
  EXPECT_EQ(l.inst->tables[0]->slots[2].index, js::kWasmNullRef);  // nothing filled
}

TEST(WasmExec, CallIndirectComparesParametersAndResults) {
  ModuleBuilder b;
  uint32_t to_i32 = b.type({}, {kWasmI32});
  uint32_t to_i64 = b.type({}, {kWasmI64});
  uint32_t caller = b.type({kWasmI32}, {kWasmI32});
  b.func(to_i32, cat({i32c(5), {0x0B}}));                      // 0: () -> i32
  b.func(to_i64, {0x42, 0x06, 0x0B});                           // 1: () -> i64
  b.func(caller, {0x20, 0x00, 0x11, 0x00, 0x00, 0x0B});         // 2: call_indirect (type 0) slot
  b.extra_before_code = wasm_test::table_and_elements(3, 0, {0, 1});
  Loaded l = load(b);
  (void)to_i32;
  auto ok = l.call(2, {WasmValue::i32(0)});
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ((*ok)[0].narrow, 5u);
  struct Case {
    uint32_t slot;
    const char* trap;
  };
  for (Case c : {Case{1, "wasm: call_indirect: signature mismatch"},
                 Case{2, "wasm: call_indirect: table slot out of range"},
                 Case{3, "wasm: call_indirect: table slot out of range"}}) {
    auto r = l.call(2, {WasmValue::i32(c.slot)});
    ASSERT_FALSE(r) << c.slot;
    EXPECT_EQ(r.error(), c.trap);
  }
}

TEST(WasmExec, BranchesCarryBlockResults) {
  // block (result i32) i32.const 1 i32.const 2 br 0 end: the branch keeps
  // only the top value; a multi-value block through a type index carries two.
  auto one = run_code(cat({{0x02, 0x7F}, i32c(1), i32c(2), {0x0C, 0x00, 0x0B}}), {kWasmI32});
  ASSERT_TRUE(one) << one.error();
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ((*one)[0].narrow, 2u);

  ModuleBuilder b;
  uint32_t f = b.type({}, {kWasmI32, kWasmI32});
  uint32_t pair = b.type({kWasmI32}, {kWasmI32, kWasmI32});
  b.func(f, cat({i32c(7), {0x02, static_cast<uint8_t>(pair)}, i32c(8), {0x0C, 0x00, 0x0B, 0x0B}}));
  Loaded l = load(b);
  auto two = l.call(0);
  ASSERT_TRUE(two) << two.error();
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[0].narrow, 7u);
  EXPECT_EQ((*two)[1].narrow, 8u);

  // br_table with an index past the list takes the default; br at the
  // function's own depth returns.
  auto table = run_code(cat({{0x02, 0x40, 0x02, 0x40}, i32c(-1), {0x0E, 0x01, 0x00, 0x01, 0x0B}, i32c(1), {0x0F, 0x0B},
                             i32c(2), {0x0C, 0x00}}),
                        {kWasmI32});
  ASSERT_TRUE(table) << table.error();
  EXPECT_EQ((*table)[0].narrow, 2u);
}

TEST(WasmExec, ElseInsideALoopOrBlockJumpsToItsEnd) {
  // loop i32.const 1 else end: the else leaves the loop forward (a jump back
  // to its start would pile up values and labels without bound).
  for (uint8_t head : {uint8_t{0x03}, uint8_t{0x02}}) {
    auto r = run_code(cat({{head, 0x40}, i32c(1), {0x05, 0x0B}, i32c(2)}), {kWasmI32});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->back().narrow, 2u);
  }
}

TEST(WasmExec, OperandsOfAnotherTypeAreCoerced) {
  // i32.add of an i64 operand reads its low 32 bits; f64.add of an i32 gives NaN.
  auto add = run_code(cat({{0x42, 0x81, 0x80, 0x80, 0x80, 0x10}, i32c(1), {0x6A}}), {kWasmI32});
  ASSERT_TRUE(add) << add.error();
  EXPECT_EQ((*add)[0].narrow, 2u);
  auto nan = run_code(cat({i32c(1), f64c(1.0), {0xA0}}), {kWasmF64});
  ASSERT_TRUE(nan) << nan.error();
  EXPECT_TRUE(std::isnan(std::bit_cast<double>((*nan)[0].wide)));
}

TEST(WasmExec, TextsOfValues) {
  EXPECT_EQ(js::wasm_value_text(WasmValue::i32(0xFFFFFFFB)), "i32:4294967291");
  EXPECT_EQ(js::wasm_value_text(WasmValue::f64_bits(std::bit_cast<uint64_t>(1.5))), "f64:1.500000");
  auto v = js::wasm_parse_value("i32:-5");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->narrow, 0xFFFFFFFBu);
  auto f = js::wasm_parse_value("f32:1.5");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->tag, kWasmF32);
  EXPECT_EQ(std::bit_cast<float>(f->narrow), 1.5f);
  EXPECT_FALSE(js::wasm_parse_value("i32:4294967296"));
  EXPECT_FALSE(js::wasm_parse_value("x:1"));
}

}  // namespace
