// The WebAssembly interpreter: one dispatch per decoded instruction over a
// value stack shared by every frame of the run (a frame's locals are the
// arguments left on its caller's stack plus its declared locals), an
// explicit stack of the callers' saved frames and a label stack. Calls, numerics and memory
// follow the WebAssembly Core standard (§4.4); an operand of another type is
// read by the coercion rule in wasm_exec_values.h instead of being rejected,
// since nothing was validated.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

#include "js/wasm.h"
#include "wasm/wasm_exec_values.h"

namespace js {

namespace {

constexpr uint32_t kWasmMaxStackSlots = 1u << 22;  // values of one run, all frames
constexpr uint32_t kWasmMaxLabels = 1u << 20;      // open blocks of one run, all frames
constexpr uint32_t kWasmMaxHostNesting = 64;       // runs nested through host calls

// Sixteen bytes, so the label stack indexes by shifts. A branch to a block
// or an if resumes just past its end; one to a loop resumes at its first
// instruction, which is never there.
struct WasmLabel {
  uint32_t height;  // value-stack offset when entered
  uint32_t cont;    // where a branch resumes
  uint32_t end;     // the matching end (else jumps there)
  uint32_t arity;   // values a branch carries: a block's results, a loop's parameters
  bool is_loop() const { return cont != end + 1; }
};
static_assert(sizeof(WasmLabel) == 16);

// What a call saves of its caller.
struct WasmFrame {
  const WasmBody* body;
  uint32_t pc;
  uint32_t locals;  // value-stack offset of local 0
  uint32_t floor;   // value-stack offset of the first operand
  uint32_t label_base;
  uint32_t results;
  uint32_t code_len;
};

// The growable value stack; offsets stay valid when it moves.
struct WasmValueStack {
  std::unique_ptr<WasmValue[]> slots;
  uint32_t capacity = 0;

  // Makes room for `need` slots from offset `used`; false past the bound.
  bool reserve(uint64_t used, uint64_t need) {
    if (used + need <= capacity) return true;
    if (used + need > kWasmMaxStackSlots) return false;
    // A small first block: every call from script starts a run, and a large
    // one would be cleared each time; deep runs double it as they go.
    uint64_t grown = std::max<uint64_t>(used + need, std::max<uint32_t>(capacity * 2, 64));
    grown = std::min<uint64_t>(grown, kWasmMaxStackSlots);
    auto fresh = std::make_unique<WasmValue[]>(grown);
    if (used) std::memcpy(fresh.get(), slots.get(), used * sizeof(WasmValue));
    slots = std::move(fresh);
    capacity = static_cast<uint32_t>(grown);
    return true;
  }
};

// The stacks of one run. Each thread keeps one set aside between runs, so a
// run started from script (one per exported call) allocates nothing for
// them; a run nested inside another's host call makes its own.
struct WasmRunScratch {
  WasmValueStack stack;
  std::vector<WasmFrame> frames;
  std::vector<WasmLabel> labels;
};

struct WasmSpareScratch {
  WasmRunScratch scratch;
  bool lent = false;
};
thread_local WasmSpareScratch t_spare_scratch;

// Lends the thread's spare stacks in place (nothing moves), or stacks of its
// own to a run nested inside another; the spare ones are emptied, their
// room kept, when the run ends.
class WasmScratchLease {
 public:
  WasmScratchLease() : lent_(!t_spare_scratch.lent), scratch_(lent_ ? &t_spare_scratch.scratch : &own_) {
    if (lent_) t_spare_scratch.lent = true;
  }
  [[gnu::always_inline]] ~WasmScratchLease() {
    if (!lent_) return;
    scratch_->frames.clear();
    scratch_->labels.clear();
    t_spare_scratch.lent = false;
  }
  WasmScratchLease(const WasmScratchLease&) = delete;
  WasmScratchLease& operator=(const WasmScratchLease&) = delete;
  WasmRunScratch& get() { return *scratch_; }

 private:
  bool lent_;
  WasmRunScratch own_;  // empty, and unused, when the spare ones are lent
  WasmRunScratch* scratch_;
};

template <class T>
T wasm_load_bytes(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
void wasm_store_bytes(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

}  // namespace

base::Result<size_t> WasmHostHandler::call_into(uint32_t import_index, std::span<const WasmValue> args,
                                                std::span<WasmValue> results, WasmRunLimits& limits) {
  auto answer = call(import_index, args, limits);
  if (!answer) return std::unexpected(std::move(answer.error()));
  const size_t written = std::min(results.size(), answer->size());
  std::copy(answer->begin(), answer->begin() + static_cast<std::ptrdiff_t>(written), results.begin());
  return written;
}

base::Result<std::vector<WasmValue>> wasm_run_function(WasmInstance& inst, uint32_t function_index,
                                                       std::span<const WasmValue> args, WasmHostHandler& host,
                                                       WasmRunLimits& limits) {
  const WasmModule& mod = inst.module;
  if (function_index < mod.imported_function_count) {
    if (limits.host_depth >= kWasmMaxHostNesting) return base::fail("wasm: call stack exhausted");
    ++limits.host_depth;
    auto answer = host.call(function_index, args, limits);
    --limits.host_depth;
    return answer;
  }
  size_t count = 0;
  if (function_index < inst.callees.size() && inst.callees[function_index].type_ok)
    count = mod.types[inst.callees[function_index].type_index].results.size();
  std::vector<WasmValue> results(count);
  auto ran = wasm_run_function_into(inst, function_index, args, results, host, limits);
  if (!ran) return std::unexpected(std::move(ran.error()));
  results.resize(*ran);
  return results;
}

// Dispatch is threaded where the compiler takes label addresses (a GNU
// extension): every handler ends in an indirect jump of its own through a
// table of 256 labels, one per opcode byte, so the branch predictor learns
// each handler's successors. OMBRIX_WASM_SWITCH_DISPATCH, or another
// compiler, gives the portable switch over the same handlers.
#if defined(__GNUC__) && !defined(OMBRIX_WASM_SWITCH_DISPATCH)
#define WASM_THREADED_DISPATCH 1
#else
#define WASM_THREADED_DISPATCH 0
#endif

base::Result<size_t> wasm_run_function_into(WasmInstance& inst, uint32_t function_index,
                                            std::span<const WasmValue> args, std::span<WasmValue> results,
                                            WasmHostHandler& host, WasmRunLimits& limits) {
  const WasmModule& mod = inst.module;
  if (function_index < mod.imported_function_count) {
    if (limits.host_depth >= kWasmMaxHostNesting) return base::fail("wasm: call stack exhausted");
    ++limits.host_depth;
    auto answer = host.call_into(function_index, args, results, limits);
    --limits.host_depth;
    return answer;
  }
  if (function_index >= inst.callees.size() || !inst.callees[function_index].function)
    return base::fail("wasm: no function index " + std::to_string(function_index));
  const WasmCallee& entry = inst.callees[function_index];
  if (!entry.type_ok) return base::fail("wasm: bad type index");
  if (entry.params != args.size()) return base::fail("wasm: call arity mismatch");
  if (limits.depth >= WasmRunLimits::kMaxFrames) return base::fail("wasm: call stack exhausted");

  WasmScratchLease lease;
  WasmValueStack& stack = lease.get().stack;
  std::vector<WasmFrame>& frames = lease.get().frames;
  std::vector<WasmLabel>& labels = lease.get().labels;
  const char* trap = nullptr;
  // Every instruction takes a step; the count is checked where control
  // moves back or into a body (a branch or a call), since only those repeat,
  // so a run stops at most one body's length past its allowance.
  int64_t steps = static_cast<int64_t>(std::min<uint64_t>(limits.steps_left, INT64_MAX));
  const uint32_t outer_depth = limits.depth;

  WasmMemory* memory = inst.memory.get();
  uint8_t* mem = memory ? memory->data() : nullptr;
  uint64_t mem_size = memory ? memory->size() : 0;

  // Registers of the running frame: plain locals whose address is never
  // taken, so the compiler keeps the hot ones (ip, sp, locals, steps) in
  // machine registers across the handlers.
  const WasmBody* body_now = nullptr;
  const WasmInstr* code = nullptr;
  const WasmInstr* ip = nullptr;  // the instruction running
  const uint32_t* btable = nullptr;
  WasmValue* base = nullptr;    // stack slot 0
  WasmValue* locals = nullptr;  // local 0 of the frame
  WasmValue* floor = nullptr;   // first operand of the frame, one past its last local
  WasmValue* sp = nullptr;      // one past the top operand
  uint32_t label_base = 0;
  uint32_t result_count = 0;
  uint32_t code_len = 0;

  // What the shared call and branch sequences take.
  const WasmFunction* enter_fn = nullptr;
  uint32_t enter_params = 0;
  uint32_t enter_results = 0;
  uint32_t call_index = 0;
  WasmInstance* call_owner = nullptr;  // a function of another instance, through a shared table
  uint32_t br_depth = 0;

#define WASM_TRAP(text)  \
  do {                   \
    trap = (text);       \
    goto wasm_trapped;   \
  } while (0)
#define WASM_NEED(n) \
  if (sp - floor < (n)) WASM_TRAP("wasm: stack underflow")
// Makes room above the top for `need` more values, else runs `on_fail`;
// the frame's pointers follow the stack when it moves.
#define WASM_ROOM(need, on_fail)                                                       \
  if (static_cast<uint64_t>(sp - base) + (need) > stack.capacity) {                    \
    WasmValue* old_base = base;                                                        \
    if (!stack.reserve(static_cast<uint64_t>(sp - base), (need))) on_fail;             \
    base = stack.slots.get();                                                          \
    locals = base + (locals - old_base);                                               \
    floor = base + (floor - old_base);                                                 \
    sp = base + (sp - old_base);                                                       \
  }
#if WASM_THREADED_DISPATCH
#define WASM_OP(hex) op_##hex:
#define WASM_DISPATCH()         \
  do {                          \
    --steps;                    \
    goto* kDispatch[ip->op];    \
  } while (0)
#else
#define WASM_OP(hex) case 0x##hex:
#define WASM_DISPATCH() goto wasm_dispatch
#endif
#define WASM_NEXT() \
  do {              \
    ++ip;           \
    WASM_DISPATCH(); \
  } while (0)
#define WASM_JUMP(index)      \
  do {                        \
    ip = code + (index);      \
    WASM_DISPATCH();          \
  } while (0)
#define WASM_UN(get, put, expr) \
  {                             \
    WASM_NEED(1);               \
    auto x = get(sp[-1]);       \
    sp[-1] = put(expr);         \
    WASM_NEXT();                \
  }
#define WASM_BIN(get, put, expr) \
  {                              \
    WASM_NEED(2);                \
    auto x = get(sp[-2]);        \
    auto y = get(sp[-1]);        \
    --sp;                        \
    sp[-1] = put(expr);          \
    WASM_NEXT();                 \
  }
#define WASM_LOAD(T, put)                                                               \
  {                                                                                     \
    WASM_NEED(1);                                                                       \
    uint64_t ea = static_cast<uint64_t>(wasm_as_i32(sp[-1])) + ip->a;                   \
    if (ea + sizeof(T) > mem_size) WASM_TRAP("wasm: memory load out of bounds");        \
    sp[-1] = put(wasm_load_bytes<T>(mem + ea));                                         \
    WASM_NEXT();                                                                        \
  }
#define WASM_STORE(T, value)                                                            \
  {                                                                                     \
    WASM_NEED(2);                                                                       \
    const WasmValue& v = sp[-1];                                                        \
    uint64_t ea = static_cast<uint64_t>(wasm_as_i32(sp[-2])) + ip->a;                   \
    if (ea + sizeof(T) > mem_size) WASM_TRAP("wasm: memory store out of bounds");       \
    wasm_store_bytes<T>(mem + ea, static_cast<T>(value));                               \
    sp -= 2;                                                                            \
    WASM_NEXT();                                                                        \
  }

#if WASM_THREADED_DISPATCH
#define WASM_T(hex) &&op_##hex,
#define WASM_ROW(r)                                                                                              \
  WASM_T(r##0) WASM_T(r##1) WASM_T(r##2) WASM_T(r##3) WASM_T(r##4) WASM_T(r##5) WASM_T(r##6) WASM_T(r##7)       \
  WASM_T(r##8) WASM_T(r##9) WASM_T(r##A) WASM_T(r##B) WASM_T(r##C) WASM_T(r##D) WASM_T(r##E) WASM_T(r##F)
  // Indexed by WasmInstr::op; every byte has its label below (the compiler
  // refuses a missing or doubled one), unknown ones at the refusal.
  static const void* const kDispatch[256] = {WASM_ROW(0) WASM_ROW(1) WASM_ROW(2) WASM_ROW(3) WASM_ROW(4) WASM_ROW(5)
                                             WASM_ROW(6) WASM_ROW(7) WASM_ROW(8) WASM_ROW(9) WASM_ROW(A) WASM_ROW(B)
                                             WASM_ROW(C) WASM_ROW(D) WASM_ROW(E) WASM_ROW(F)};
#undef WASM_ROW
#undef WASM_T
#endif

  if (!stack.reserve(0, args.size() + 1)) return base::fail("wasm: call stack exhausted");
  base = stack.slots.get();
  sp = floor = locals = base;
  for (const WasmValue& v : args) *sp++ = v;
  enter_fn = entry.function;
  enter_params = entry.params;
  enter_results = entry.results;
  goto wasm_frame;  // the depth was checked above

  // A call from the running body: its registers are saved for the return.
  // The running frame is not on the frame stack, so a run that makes no
  // call pushes none.
wasm_enter:
  if (outer_depth + frames.size() + 1 >= WasmRunLimits::kMaxFrames) WASM_TRAP("wasm: call stack exhausted");
  frames.push_back({body_now, static_cast<uint32_t>(ip - code) + 1, static_cast<uint32_t>(locals - base),
                    static_cast<uint32_t>(floor - base), label_base, result_count, code_len});

  // Enters defined function `enter_fn`, whose arguments are the top values.
wasm_frame: {
  const WasmFunction& fn = *enter_fn;
  const uint32_t nlocals = static_cast<uint32_t>(fn.locals.size());
  const WasmBody& body = *fn.body;
  WASM_ROOM(static_cast<uint64_t>(nlocals) + body.code.size() + 1, WASM_TRAP("wasm: call stack exhausted"));
  locals = sp - enter_params;
  for (uint8_t t : fn.locals) *sp++ = WasmValue::zero(t);
  body_now = &body;
  code = body.code.data();
  btable = body.branch_table.data();
  ip = code;
  floor = sp;
  label_base = static_cast<uint32_t>(labels.size());
  result_count = enter_results;
  code_len = static_cast<uint32_t>(body.code.size());
  WASM_DISPATCH();
}

#if !WASM_THREADED_DISPATCH
wasm_dispatch:
  --steps;
  switch (ip->op) {
#endif
    WASM_OP(00) WASM_TRAP("wasm: unreachable");
    WASM_OP(01) WASM_NEXT();
    WASM_OP(02) {
      WASM_NEED(ip->c);
      if (labels.size() >= kWasmMaxLabels) WASM_TRAP("wasm: call stack exhausted");
      labels.push_back({static_cast<uint32_t>(sp - base) - ip->c, static_cast<uint32_t>(ip->b >> 32) + 1,
                        static_cast<uint32_t>(ip->b >> 32), ip->a});
      WASM_NEXT();
    }
    WASM_OP(03) {
      WASM_NEED(ip->c);
      if (labels.size() >= kWasmMaxLabels) WASM_TRAP("wasm: call stack exhausted");
      labels.push_back({static_cast<uint32_t>(sp - base) - ip->c, static_cast<uint32_t>(ip - code) + 1,
                        static_cast<uint32_t>(ip->b >> 32), ip->c});
      WASM_NEXT();
    }
    WASM_OP(04) {
      WASM_NEED(1 + ip->c);
      if (labels.size() >= kWasmMaxLabels) WASM_TRAP("wasm: call stack exhausted");
      const uint32_t cond = wasm_as_i32(*--sp);
      labels.push_back({static_cast<uint32_t>(sp - base) - ip->c, static_cast<uint32_t>(ip->b >> 32) + 1,
                        static_cast<uint32_t>(ip->b >> 32), ip->a});
      if (!cond) WASM_JUMP(static_cast<uint32_t>(ip->b));
      WASM_NEXT();
    }
    WASM_OP(05) {
      if (labels.size() == label_base) WASM_TRAP("wasm: else without frame");
      WASM_JUMP(labels.back().end);
    }
    WASM_OP(0B) {
      if (labels.size() == label_base) goto wasm_return;
      labels.pop_back();
      WASM_NEXT();
    }
    WASM_OP(0C) {
      if (steps < 0) WASM_TRAP("wasm: execution step limit exceeded");
      br_depth = ip->a;
      goto wasm_branch;
    }
    WASM_OP(0D) {
      if (steps < 0) WASM_TRAP("wasm: execution step limit exceeded");
      WASM_NEED(1);
      if (!wasm_as_i32(*--sp)) WASM_NEXT();
      br_depth = ip->a;
      goto wasm_branch;
    }
    WASM_OP(0E) {
      if (steps < 0) WASM_TRAP("wasm: execution step limit exceeded");
      WASM_NEED(1);
      const uint32_t index = wasm_as_i32(*--sp);
      br_depth = btable[ip->a + (index < ip->b ? index : ip->b)];
      goto wasm_branch;
    }
    WASM_OP(0F) goto wasm_return;
    WASM_OP(10) {
      if (steps < 0) WASM_TRAP("wasm: execution step limit exceeded");
      call_index = ip->a;
      if (call_index >= inst.callees.size() || !inst.callees[call_index].type_ok) WASM_TRAP("wasm: bad func index");
      call_owner = nullptr;
      goto wasm_call;
    }
    WASM_OP(11) {
      if (steps < 0) WASM_TRAP("wasm: execution step limit exceeded");
      WASM_NEED(1);
      const uint32_t slot = wasm_as_i32(*--sp);
      if (ip->b >= inst.tables.size()) WASM_TRAP("wasm: call_indirect: table slot out of range");
      const std::vector<WasmRef>& slots = inst.tables[ip->b]->slots;
      if (slot >= slots.size() || slots[slot].index == kWasmNullRef)
        WASM_TRAP("wasm: call_indirect: table slot out of range");
      call_index = slots[slot].index;
      call_owner = slots[slot].owner && slots[slot].owner != &inst ? slots[slot].owner : nullptr;
      const WasmInstance& owner = call_owner ? *call_owner : inst;
      if (call_index >= owner.callees.size() || !owner.callees[call_index].type_ok) WASM_TRAP("wasm: bad func index");
      if (ip->a >= inst.type_signatures.size()) WASM_TRAP("wasm: bad type index");
      const bool same = call_owner ? owner.module.types[owner.callees[call_index].type_index] == mod.types[ip->a]
                                   : inst.type_signatures[ip->a] == inst.callees[call_index].signature;
      if (!same) WASM_TRAP("wasm: call_indirect: signature mismatch");
      goto wasm_call;
    }
    WASM_OP(1A) {
      WASM_NEED(1);
      --sp;
      WASM_NEXT();
    }
    WASM_OP(1B) {
      WASM_NEED(3);
      const uint32_t cond = wasm_as_i32(sp[-1]);
      if (!cond) sp[-3] = sp[-2];
      sp -= 2;
      WASM_NEXT();
    }
    WASM_OP(20) {
      if (ip->a >= static_cast<size_t>(floor - locals)) WASM_TRAP("wasm: local oob");
      *sp++ = locals[ip->a];
      WASM_NEXT();
    }
    WASM_OP(21) {
      WASM_NEED(1);
      if (ip->a >= static_cast<size_t>(floor - locals)) WASM_TRAP("wasm: local oob");
      locals[ip->a] = *--sp;
      WASM_NEXT();
    }
    WASM_OP(22) {
      if (sp == floor) WASM_TRAP("wasm: tee underflow");
      if (ip->a >= static_cast<size_t>(floor - locals)) WASM_TRAP("wasm: local oob");
      locals[ip->a] = sp[-1];
      WASM_NEXT();
    }
    WASM_OP(23) {
      if (ip->a >= inst.globals.size()) WASM_TRAP("wasm: global oob");
      *sp++ = *inst.globals[ip->a];
      WASM_NEXT();
    }
    WASM_OP(24) {
      WASM_NEED(1);
      if (ip->a >= inst.globals.size()) WASM_TRAP("wasm: global oob");
      *inst.globals[ip->a] = *--sp;
      WASM_NEXT();
    }
    WASM_OP(25)    // table.get
    WASM_OP(26) {  // table.set
      if (ip->a >= inst.tables.size()) WASM_TRAP("wasm: unknown table");
      WasmTable& table = *inst.tables[ip->a];
      const bool is_get = ip->op == 0x25;
      WASM_NEED(is_get ? 1 : 2);
      const uint32_t index = wasm_as_i32(sp[is_get ? -1 : -2]);
      if (index >= table.slots.size()) WASM_TRAP("wasm: table access out of bounds");
      if (is_get) {
        sp[-1] = wasm_value_of_ref(table.elem_type, table.slots[index]);
      } else {
        table.slots[index] = wasm_ref_of_value(sp[-1]);
        sp -= 2;
      }
      WASM_NEXT();
    }

    WASM_OP(28) WASM_LOAD(uint32_t, WasmValue::i32)
    WASM_OP(29) WASM_LOAD(uint64_t, WasmValue::i64)
    WASM_OP(2A) WASM_LOAD(uint32_t, WasmValue::f32_bits)
    WASM_OP(2B) WASM_LOAD(uint64_t, WasmValue::f64_bits)
    WASM_OP(2C) WASM_LOAD(int8_t, wasm_i32_from_signed)
    WASM_OP(2D) WASM_LOAD(uint8_t, WasmValue::i32)
    WASM_OP(2E) WASM_LOAD(int16_t, wasm_i32_from_signed)
    WASM_OP(2F) WASM_LOAD(uint16_t, WasmValue::i32)
    WASM_OP(30) WASM_LOAD(int8_t, wasm_i64_from_signed)
    WASM_OP(31) WASM_LOAD(uint8_t, WasmValue::i64)
    WASM_OP(32) WASM_LOAD(int16_t, wasm_i64_from_signed)
    WASM_OP(33) WASM_LOAD(uint16_t, WasmValue::i64)
    WASM_OP(34) WASM_LOAD(int32_t, wasm_i64_from_signed)
    WASM_OP(35) WASM_LOAD(uint32_t, WasmValue::i64)
    WASM_OP(36) WASM_STORE(uint32_t, wasm_as_i32(v))
    WASM_OP(37) WASM_STORE(uint64_t, wasm_as_i64(v))
    WASM_OP(38) WASM_STORE(uint32_t, wasm_f32_bits_of(v))
    WASM_OP(39) WASM_STORE(uint64_t, wasm_f64_bits_of(v))
    WASM_OP(3A) WASM_STORE(uint8_t, wasm_as_i32(v))
    WASM_OP(3B) WASM_STORE(uint16_t, wasm_as_i32(v))
    WASM_OP(3C) WASM_STORE(uint8_t, wasm_as_i64(v))
    WASM_OP(3D) WASM_STORE(uint16_t, wasm_as_i64(v))
    WASM_OP(3E) WASM_STORE(uint32_t, wasm_as_i64(v))
    WASM_OP(3F) {
      *sp++ = WasmValue::i32(memory ? memory->pages() : 0);
      WASM_NEXT();
    }
    WASM_OP(40) {
      WASM_NEED(1);
      const uint32_t delta = wasm_as_i32(sp[-1]);
      sp[-1] = WasmValue::i32(static_cast<uint32_t>(memory ? memory->grow(delta) : -1));
      if (memory) mem_size = memory->size();
      WASM_NEXT();
    }
    WASM_OP(41) {
      *sp++ = WasmValue::i32(ip->a);
      WASM_NEXT();
    }
    WASM_OP(42) {
      *sp++ = WasmValue::i64(ip->b);
      WASM_NEXT();
    }
    WASM_OP(43) {
      *sp++ = WasmValue::f32_bits(ip->a);
      WASM_NEXT();
    }
    WASM_OP(44) {
      *sp++ = WasmValue::f64_bits(ip->b);
      WASM_NEXT();
    }

    // i32 tests and comparisons
    WASM_OP(45) WASM_UN(wasm_as_i32, wasm_bool, x == 0)
    WASM_OP(46) WASM_BIN(wasm_as_i32, wasm_bool, x == y)
    WASM_OP(47) WASM_BIN(wasm_as_i32, wasm_bool, x != y)
    WASM_OP(48) WASM_BIN(wasm_as_i32, wasm_bool, static_cast<int32_t>(x) < static_cast<int32_t>(y))
    WASM_OP(49) WASM_BIN(wasm_as_i32, wasm_bool, x < y)
    WASM_OP(4A) WASM_BIN(wasm_as_i32, wasm_bool, static_cast<int32_t>(x) > static_cast<int32_t>(y))
    WASM_OP(4B) WASM_BIN(wasm_as_i32, wasm_bool, x > y)
    WASM_OP(4C) WASM_BIN(wasm_as_i32, wasm_bool, static_cast<int32_t>(x) <= static_cast<int32_t>(y))
    WASM_OP(4D) WASM_BIN(wasm_as_i32, wasm_bool, x <= y)
    WASM_OP(4E) WASM_BIN(wasm_as_i32, wasm_bool, static_cast<int32_t>(x) >= static_cast<int32_t>(y))
    WASM_OP(4F) WASM_BIN(wasm_as_i32, wasm_bool, x >= y)
    // i64 tests and comparisons
    WASM_OP(50) WASM_UN(wasm_as_i64, wasm_bool, x == 0)
    WASM_OP(51) WASM_BIN(wasm_as_i64, wasm_bool, x == y)
    WASM_OP(52) WASM_BIN(wasm_as_i64, wasm_bool, x != y)
    WASM_OP(53) WASM_BIN(wasm_as_i64, wasm_bool, static_cast<int64_t>(x) < static_cast<int64_t>(y))
    WASM_OP(54) WASM_BIN(wasm_as_i64, wasm_bool, x < y)
    WASM_OP(55) WASM_BIN(wasm_as_i64, wasm_bool, static_cast<int64_t>(x) > static_cast<int64_t>(y))
    WASM_OP(56) WASM_BIN(wasm_as_i64, wasm_bool, x > y)
    WASM_OP(57) WASM_BIN(wasm_as_i64, wasm_bool, static_cast<int64_t>(x) <= static_cast<int64_t>(y))
    WASM_OP(58) WASM_BIN(wasm_as_i64, wasm_bool, x <= y)
    WASM_OP(59) WASM_BIN(wasm_as_i64, wasm_bool, static_cast<int64_t>(x) >= static_cast<int64_t>(y))
    WASM_OP(5A) WASM_BIN(wasm_as_i64, wasm_bool, x >= y)
    // float comparisons
    WASM_OP(5B) WASM_BIN(wasm_as_f32, wasm_bool, x == y)
    WASM_OP(5C) WASM_BIN(wasm_as_f32, wasm_bool, x != y)
    WASM_OP(5D) WASM_BIN(wasm_as_f32, wasm_bool, x < y)
    WASM_OP(5E) WASM_BIN(wasm_as_f32, wasm_bool, x > y)
    WASM_OP(5F) WASM_BIN(wasm_as_f32, wasm_bool, x <= y)
    WASM_OP(60) WASM_BIN(wasm_as_f32, wasm_bool, x >= y)
    WASM_OP(61) WASM_BIN(wasm_as_f64, wasm_bool, x == y)
    WASM_OP(62) WASM_BIN(wasm_as_f64, wasm_bool, x != y)
    WASM_OP(63) WASM_BIN(wasm_as_f64, wasm_bool, x < y)
    WASM_OP(64) WASM_BIN(wasm_as_f64, wasm_bool, x > y)
    WASM_OP(65) WASM_BIN(wasm_as_f64, wasm_bool, x <= y)
    WASM_OP(66) WASM_BIN(wasm_as_f64, wasm_bool, x >= y)
    // i32 arithmetic
    WASM_OP(67) WASM_UN(wasm_as_i32, WasmValue::i32, static_cast<uint32_t>(std::countl_zero(x)))
    WASM_OP(68) WASM_UN(wasm_as_i32, WasmValue::i32, static_cast<uint32_t>(std::countr_zero(x)))
    WASM_OP(69) WASM_UN(wasm_as_i32, WasmValue::i32, static_cast<uint32_t>(std::popcount(x)))
    WASM_OP(6A) WASM_BIN(wasm_as_i32, WasmValue::i32, x + y)
    WASM_OP(6B) WASM_BIN(wasm_as_i32, WasmValue::i32, x - y)
    WASM_OP(6C) WASM_BIN(wasm_as_i32, WasmValue::i32, x * y)
    WASM_OP(6D)
    WASM_OP(6E)
    WASM_OP(6F)
    WASM_OP(70) {
      WASM_NEED(2);
      uint32_t r;
      if (const char* t = wasm_int_divide<uint32_t, int32_t>(ip->op - 0x6D, wasm_as_i32(sp[-2]), wasm_as_i32(sp[-1]), r,
                                                             "wasm: i32 divide by zero", "wasm: i32 rem by zero"))
        WASM_TRAP(t);
      --sp;
      sp[-1] = WasmValue::i32(r);
      WASM_NEXT();
    }
    WASM_OP(71) WASM_BIN(wasm_as_i32, WasmValue::i32, x & y)
    WASM_OP(72) WASM_BIN(wasm_as_i32, WasmValue::i32, x | y)
    WASM_OP(73) WASM_BIN(wasm_as_i32, WasmValue::i32, x ^ y)
    WASM_OP(74) WASM_BIN(wasm_as_i32, WasmValue::i32, x << (y & 31))
    WASM_OP(75) WASM_BIN(wasm_as_i32, WasmValue::i32, static_cast<uint32_t>(static_cast<int32_t>(x) >> (y & 31)))
    WASM_OP(76) WASM_BIN(wasm_as_i32, WasmValue::i32, x >> (y & 31))
    WASM_OP(77) WASM_BIN(wasm_as_i32, WasmValue::i32, std::rotl(x, static_cast<int>(y & 31)))
    WASM_OP(78) WASM_BIN(wasm_as_i32, WasmValue::i32, std::rotr(x, static_cast<int>(y & 31)))
    // i64 arithmetic
    WASM_OP(79) WASM_UN(wasm_as_i64, WasmValue::i64, static_cast<uint64_t>(std::countl_zero(x)))
    WASM_OP(7A) WASM_UN(wasm_as_i64, WasmValue::i64, static_cast<uint64_t>(std::countr_zero(x)))
    WASM_OP(7B) WASM_UN(wasm_as_i64, WasmValue::i64, static_cast<uint64_t>(std::popcount(x)))
    WASM_OP(7C) WASM_BIN(wasm_as_i64, WasmValue::i64, x + y)
    WASM_OP(7D) WASM_BIN(wasm_as_i64, WasmValue::i64, x - y)
    WASM_OP(7E) WASM_BIN(wasm_as_i64, WasmValue::i64, x * y)
    WASM_OP(7F)
    WASM_OP(80)
    WASM_OP(81)
    WASM_OP(82) {
      WASM_NEED(2);
      uint64_t r;
      if (const char* t = wasm_int_divide<uint64_t, int64_t>(ip->op - 0x7F, wasm_as_i64(sp[-2]), wasm_as_i64(sp[-1]), r,
                                                             "wasm: i64 divide by zero", "wasm: i64 rem by zero"))
        WASM_TRAP(t);
      --sp;
      sp[-1] = WasmValue::i64(r);
      WASM_NEXT();
    }
    WASM_OP(83) WASM_BIN(wasm_as_i64, WasmValue::i64, x & y)
    WASM_OP(84) WASM_BIN(wasm_as_i64, WasmValue::i64, x | y)
    WASM_OP(85) WASM_BIN(wasm_as_i64, WasmValue::i64, x ^ y)
    WASM_OP(86) WASM_BIN(wasm_as_i64, WasmValue::i64, x << (y & 63))
    WASM_OP(87) WASM_BIN(wasm_as_i64, WasmValue::i64, static_cast<uint64_t>(static_cast<int64_t>(x) >> (y & 63)))
    WASM_OP(88) WASM_BIN(wasm_as_i64, WasmValue::i64, x >> (y & 63))
    WASM_OP(89) WASM_BIN(wasm_as_i64, WasmValue::i64, std::rotl(x, static_cast<int>(y & 63)))
    WASM_OP(8A) WASM_BIN(wasm_as_i64, WasmValue::i64, std::rotr(x, static_cast<int>(y & 63)))
    // f32 arithmetic; abs, neg and copysign act on the bits alone
    WASM_OP(8B) WASM_UN(wasm_f32_bits_of, WasmValue::f32_bits, x & 0x7FFFFFFFu)
    WASM_OP(8C) WASM_UN(wasm_f32_bits_of, WasmValue::f32_bits, x ^ 0x80000000u)
    WASM_OP(8D) WASM_UN(wasm_as_f32, wasm_from_f32, std::ceil(x))
    WASM_OP(8E) WASM_UN(wasm_as_f32, wasm_from_f32, std::floor(x))
    WASM_OP(8F) WASM_UN(wasm_as_f32, wasm_from_f32, std::trunc(x))
    WASM_OP(90) WASM_UN(wasm_as_f32, wasm_from_f32, std::nearbyint(x))
    WASM_OP(91) WASM_UN(wasm_as_f32, wasm_from_f32, std::sqrt(x))
    WASM_OP(92) WASM_BIN(wasm_as_f32, wasm_from_f32, x + y)
    WASM_OP(93) WASM_BIN(wasm_as_f32, wasm_from_f32, x - y)
    WASM_OP(94) WASM_BIN(wasm_as_f32, wasm_from_f32, x * y)
    WASM_OP(95) WASM_BIN(wasm_as_f32, wasm_from_f32, x / y)
    WASM_OP(96) WASM_BIN(wasm_as_f32, wasm_from_f32, wasm_fmin(x, y))
    WASM_OP(97) WASM_BIN(wasm_as_f32, wasm_from_f32, wasm_fmax(x, y))
    WASM_OP(98) WASM_BIN(wasm_f32_bits_of, WasmValue::f32_bits, (x & 0x7FFFFFFFu) | (y & 0x80000000u))
    // f64 arithmetic
    WASM_OP(99) WASM_UN(wasm_f64_bits_of, WasmValue::f64_bits, x & 0x7FFFFFFFFFFFFFFFull)
    WASM_OP(9A) WASM_UN(wasm_f64_bits_of, WasmValue::f64_bits, x ^ 0x8000000000000000ull)
    WASM_OP(9B) WASM_UN(wasm_as_f64, wasm_from_f64, std::ceil(x))
    WASM_OP(9C) WASM_UN(wasm_as_f64, wasm_from_f64, std::floor(x))
    WASM_OP(9D) WASM_UN(wasm_as_f64, wasm_from_f64, std::trunc(x))
    WASM_OP(9E) WASM_UN(wasm_as_f64, wasm_from_f64, std::nearbyint(x))
    WASM_OP(9F) WASM_UN(wasm_as_f64, wasm_from_f64, std::sqrt(x))
    WASM_OP(A0) WASM_BIN(wasm_as_f64, wasm_from_f64, x + y)
    WASM_OP(A1) WASM_BIN(wasm_as_f64, wasm_from_f64, x - y)
    WASM_OP(A2) WASM_BIN(wasm_as_f64, wasm_from_f64, x * y)
    WASM_OP(A3) WASM_BIN(wasm_as_f64, wasm_from_f64, x / y)
    WASM_OP(A4) WASM_BIN(wasm_as_f64, wasm_from_f64, wasm_fmin(x, y))
    WASM_OP(A5) WASM_BIN(wasm_as_f64, wasm_from_f64, wasm_fmax(x, y))
    WASM_OP(A6)
    WASM_BIN(wasm_f64_bits_of, WasmValue::f64_bits, (x & 0x7FFFFFFFFFFFFFFFull) | (y & 0x8000000000000000ull))
    // conversions
    WASM_OP(A7) WASM_UN(wasm_as_i64, WasmValue::i32, static_cast<uint32_t>(x))
    WASM_OP(A8) WASM_OP(A9) WASM_OP(AA) WASM_OP(AB) WASM_OP(AE) WASM_OP(AF) WASM_OP(B0) WASM_OP(B1) {
      WASM_NEED(1);
      auto converted = wasm_trunc_checked(ip->op, sp[-1]);
      if (!converted) WASM_TRAP("wasm: invalid conversion to integer");
      sp[-1] = *converted;
      WASM_NEXT();
    }
    WASM_OP(AC) WASM_UN(wasm_as_i32, WasmValue::i64, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(x))))
    WASM_OP(AD) WASM_UN(wasm_as_i32, WasmValue::i64, static_cast<uint64_t>(x))
    WASM_OP(B2) WASM_UN(wasm_as_i32, wasm_from_f32, static_cast<float>(static_cast<int32_t>(x)))
    WASM_OP(B3) WASM_UN(wasm_as_i32, wasm_from_f32, static_cast<float>(x))
    WASM_OP(B4) WASM_UN(wasm_as_i64, wasm_from_f32, static_cast<float>(static_cast<int64_t>(x)))
    WASM_OP(B5) WASM_UN(wasm_as_i64, wasm_from_f32, static_cast<float>(x))
    WASM_OP(B6) WASM_UN(wasm_as_f64, wasm_from_f32, static_cast<float>(x))
    WASM_OP(B7) WASM_UN(wasm_as_i32, wasm_from_f64, static_cast<double>(static_cast<int32_t>(x)))
    WASM_OP(B8) WASM_UN(wasm_as_i32, wasm_from_f64, static_cast<double>(x))
    WASM_OP(B9) WASM_UN(wasm_as_i64, wasm_from_f64, static_cast<double>(static_cast<int64_t>(x)))
    WASM_OP(BA) WASM_UN(wasm_as_i64, wasm_from_f64, static_cast<double>(x))
    WASM_OP(BB) WASM_UN(wasm_as_f32, wasm_from_f64, static_cast<double>(x))
    WASM_OP(BC) WASM_UN(wasm_f32_bits_of, WasmValue::i32, x)
    WASM_OP(BD) WASM_UN(wasm_f64_bits_of, WasmValue::i64, x)
    WASM_OP(BE) WASM_UN(wasm_as_i32, WasmValue::f32_bits, x)
    WASM_OP(BF) WASM_UN(wasm_as_i64, WasmValue::f64_bits, x)
    WASM_OP(C0) WASM_UN(wasm_as_i32, WasmValue::i32, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(x))))
    WASM_OP(C1) WASM_UN(wasm_as_i32, WasmValue::i32, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(x))))
    WASM_OP(C2) WASM_UN(wasm_as_i64, WasmValue::i64, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(x))))
    WASM_OP(C3) WASM_UN(wasm_as_i64, WasmValue::i64, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(x))))
    WASM_OP(C4) WASM_UN(wasm_as_i64, WasmValue::i64, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(x))))
    // references: ref.null, ref.is_null, ref.func
    WASM_OP(D0) {
      *sp++ = {ip->a, kWasmNullRef, 0};
      WASM_NEXT();
    }
    WASM_OP(D1) {
      WASM_NEED(1);
      sp[-1] = wasm_bool(sp[-1].narrow == kWasmNullRef);
      WASM_NEXT();
    }
    WASM_OP(D2) {
      *sp++ = wasm_value_of_ref(kWasmFuncRef, wasm_ref_of(inst, ip->a));
      WASM_NEXT();
    }
    // The 0xFC forms, at kWasmOpPrefixed (0xE0) + their sub-opcode:
    // 0..7 the saturating truncations
    WASM_OP(E0) WASM_OP(E1) WASM_OP(E2) WASM_OP(E3) WASM_OP(E4) WASM_OP(E5) WASM_OP(E6) WASM_OP(E7) {
      WASM_NEED(1);
      sp[-1] = wasm_trunc_saturating(static_cast<uint8_t>(ip->op - kWasmOpPrefixed), sp[-1]);
      WASM_NEXT();
    }
    WASM_OP(E8) {  // memory.init: destination, source offset, count
      WASM_NEED(3);
      const uint64_t n = wasm_as_i32(sp[-1]);
      const uint64_t s = wasm_as_i32(sp[-2]);
      const uint64_t d = wasm_as_i32(sp[-3]);
      if (ip->a >= mod.data_segments.size()) WASM_TRAP("wasm: unknown data segment");
      const std::vector<uint8_t>& bytes = mod.data_segments[ip->a].bytes;
      const uint64_t length = inst.data_dropped[ip->a] ? 0 : bytes.size();
      if (s + n > length || d + n > mem_size) WASM_TRAP("wasm: memory.init out of bounds");
      if (n) std::memcpy(mem + d, bytes.data() + s, n);
      sp -= 3;
      WASM_NEXT();
    }
    WASM_OP(E9) {  // data.drop
      if (ip->a >= mod.data_segments.size()) WASM_TRAP("wasm: unknown data segment");
      inst.data_dropped[ip->a] = 1;
      WASM_NEXT();
    }
    WASM_OP(EA) {  // memory.copy
      WASM_NEED(3);
      const uint64_t n = wasm_as_i32(sp[-1]);
      const uint64_t s = wasm_as_i32(sp[-2]);
      const uint64_t d = wasm_as_i32(sp[-3]);
      if (s + n > mem_size || d + n > mem_size) WASM_TRAP("wasm: memory.copy out of bounds");
      if (n) std::memmove(mem + d, mem + s, n);
      sp -= 3;
      WASM_NEXT();
    }
    WASM_OP(EB) {  // memory.fill
      WASM_NEED(3);
      const uint64_t n = wasm_as_i32(sp[-1]);
      const uint8_t value = static_cast<uint8_t>(wasm_as_i32(sp[-2]));
      const uint64_t d = wasm_as_i32(sp[-3]);
      if (d + n > mem_size) WASM_TRAP("wasm: memory.fill out of bounds");
      if (n) std::memset(mem + d, value, n);
      sp -= 3;
      WASM_NEXT();
    }
    WASM_OP(EC)    // table.init segment table: destination, source offset, count
    WASM_OP(EE) {  // table.copy to from: destination, source, count
      WASM_NEED(3);
      const bool is_init = ip->op == kWasmOpPrefixed + 12;
      const uint32_t to_table = is_init ? static_cast<uint32_t>(ip->b) : ip->a;
      if (to_table >= inst.tables.size() || (!is_init && ip->b >= inst.tables.size())) WASM_TRAP("wasm: unknown table");
      if (is_init && ip->a >= mod.elem_segments.size()) WASM_TRAP("wasm: unknown element segment");
      const uint64_t n = wasm_as_i32(sp[-1]);
      const uint64_t s = wasm_as_i32(sp[-2]);
      const uint64_t d = wasm_as_i32(sp[-3]);
      std::vector<WasmRef>& to = inst.tables[to_table]->slots;
      if (is_init) {
        const std::vector<uint32_t>& from = mod.elem_segments[ip->a].functions;
        const uint64_t from_size = inst.elem_dropped[ip->a] ? 0 : from.size();
        if (s + n > from_size || d + n > to.size()) WASM_TRAP("wasm: table access out of bounds");
        for (uint64_t k = 0; k < n; ++k) to[d + k] = wasm_ref_of(inst, from[s + k]);
      } else {
        const std::vector<WasmRef>& from = inst.tables[ip->b]->slots;
        if (s + n > from.size() || d + n > to.size()) WASM_TRAP("wasm: table access out of bounds");
        if (n) std::memmove(to.data() + d, from.data() + s, n * sizeof(WasmRef));
      }
      sp -= 3;
      WASM_NEXT();
    }
    WASM_OP(ED) {  // elem.drop
      if (ip->a >= mod.elem_segments.size()) WASM_TRAP("wasm: unknown element segment");
      inst.elem_dropped[ip->a] = 1;
      WASM_NEXT();
    }
    WASM_OP(EF)    // table.grow: value, count
    WASM_OP(F0)    // table.size
    WASM_OP(F1) {  // table.fill: start, value, count
      if (ip->a >= inst.tables.size()) WASM_TRAP("wasm: unknown table");
      WasmTable& table = *inst.tables[ip->a];
      if (ip->op == kWasmOpPrefixed + 16) {
        *sp++ = WasmValue::i32(static_cast<uint32_t>(table.slots.size()));
        WASM_NEXT();
      }
      const bool is_grow = ip->op == kWasmOpPrefixed + 15;
      WASM_NEED(is_grow ? 2 : 3);
      const uint64_t n = wasm_as_i32(sp[-1]);
      const WasmRef value = wasm_ref_of_value(sp[-2]);
      if (is_grow) {
        const uint32_t old = static_cast<uint32_t>(table.slots.size());
        --sp;
        if (old + n > table.limit) {
          sp[-1] = WasmValue::i32(0xFFFFFFFFu);
        } else {
          table.slots.resize(old + n, value);
          sp[-1] = WasmValue::i32(old);
        }
        WASM_NEXT();
      }
      const uint64_t start = wasm_as_i32(sp[-3]);
      if (start + n > table.slots.size()) WASM_TRAP("wasm: table access out of bounds");
      std::fill_n(table.slots.begin() + static_cast<ptrdiff_t>(start), n, value);
      sp -= 3;
      WASM_NEXT();
    }
    WASM_OP(FF) goto wasm_return;  // the fall-off every body ends with
    // Bytes the decoder never gives an instruction.
    WASM_OP(06) WASM_OP(07) WASM_OP(08) WASM_OP(09) WASM_OP(0A)
    WASM_OP(12) WASM_OP(13) WASM_OP(14) WASM_OP(15) WASM_OP(16) WASM_OP(17) WASM_OP(18) WASM_OP(19)
    WASM_OP(1C) WASM_OP(1D) WASM_OP(1E) WASM_OP(1F) WASM_OP(27)
    WASM_OP(C5) WASM_OP(C6) WASM_OP(C7) WASM_OP(C8) WASM_OP(C9) WASM_OP(CA) WASM_OP(CB) WASM_OP(CC) WASM_OP(CD)
    WASM_OP(CE) WASM_OP(CF) WASM_OP(D3) WASM_OP(D4) WASM_OP(D5) WASM_OP(D6) WASM_OP(D7) WASM_OP(D8) WASM_OP(D9)
    WASM_OP(DA) WASM_OP(DB) WASM_OP(DC) WASM_OP(DD) WASM_OP(DE) WASM_OP(DF)
    WASM_OP(F2) WASM_OP(F3) WASM_OP(F4) WASM_OP(F5) WASM_OP(F6) WASM_OP(F7) WASM_OP(F8) WASM_OP(F9) WASM_OP(FA)
    WASM_OP(FB) WASM_OP(FC) WASM_OP(FD) WASM_OP(FE)
    WASM_TRAP("wasm: unsupported opcode");
#if !WASM_THREADED_DISPATCH
  }
#endif

  // A taken branch of depth `br_depth`: the label's values move down to
  // its height and control goes to its continuation.
wasm_branch: {
  const uint32_t open = static_cast<uint32_t>(labels.size()) - label_base;
  if (br_depth == open) goto wasm_return;  // the function body's own label
  if (br_depth > open) WASM_TRAP("wasm: branch depth out of range");
  const WasmLabel target = labels[labels.size() - 1 - br_depth];
  WasmValue* height = base + target.height;
  if (sp < height + target.arity) WASM_TRAP("wasm: branch stack underflow");
  if (target.arity == 1) *height = sp[-1];
  else if (target.arity) std::memmove(height, sp - target.arity, target.arity * sizeof(WasmValue));
  sp = height + target.arity;
  // A loop's own back edge leaves the labels as they are.
  if (const size_t drop = br_depth + (target.is_loop() ? 0 : 1)) labels.resize(labels.size() - drop);
  WASM_JUMP(target.cont);
}

  // A call of function `call_index` of `call_owner` (null: this instance),
  // its arguments on top.
wasm_call: {
  const WasmInstance& owner = call_owner ? *call_owner : inst;
  const WasmCallee& callee = owner.callees[call_index];
  const uint32_t nparams = callee.params;
  if (sp - floor < nparams)
    WASM_TRAP(ip->op == 0x10 ? "wasm: call stack underflow" : "wasm: call_indirect stack underflow");
  if (callee.function && !call_owner) {
    enter_fn = callee.function;
    enter_params = nparams;
    enter_results = callee.results;
    goto wasm_enter;
  }
  // An import with a thunk of its own answers in place, numbers in and
  // out, with no nested run.
  if (!call_owner && call_index < inst.import_thunks.size() && callee.results <= 1) {
    const WasmImportThunk& thunk = inst.import_thunks[call_index];
    // A result with no argument below it takes a new slot: the room the
    // rest of the body may push is made, as after any call.
    if (nparams == 0) WASM_ROOM(static_cast<uint64_t>(code_len) + 1, WASM_TRAP("wasm: call stack exhausted"));
    WasmValue out;
    if (thunk.call && thunk.call(thunk.data, sp - nparams, &out)) {
      sp -= nparams;
      if (callee.results) *sp++ = out;
      WASM_NEXT();
    }
  }
  // An import, or a function of another instance: the host or that
  // instance answers, with what is left of the budget. The results are
  // written above the arguments (no run but this one uses this stack),
  // then moved down over them.
  limits.steps_left = static_cast<uint64_t>(steps);
  limits.depth = outer_depth + static_cast<uint32_t>(frames.size()) + 1;
  if (limits.host_depth >= kWasmMaxHostNesting) WASM_TRAP("wasm: call stack exhausted");
  const uint32_t nresults = callee.results;
  WASM_ROOM(static_cast<uint64_t>(nresults) + code_len + 1, WASM_TRAP("wasm: call stack exhausted"));
  ++limits.host_depth;
  std::span<const WasmValue> call_args(sp - nparams, nparams);
  std::span<WasmValue> call_results(sp, nresults);
  auto answer = call_owner ? wasm_run_function_into(*call_owner, call_index, call_args, call_results,
                                                    call_owner->host ? *call_owner->host : host, limits)
                           : host.call_into(call_index, call_args, call_results, limits);
  --limits.host_depth;
  limits.depth = outer_depth;
  steps = static_cast<int64_t>(std::min<uint64_t>(limits.steps_left, INT64_MAX));
  if (!answer) {
    limits.steps_left = steps < 0 ? 0 : static_cast<uint64_t>(steps);
    return std::unexpected(std::move(answer.error()));
  }
  sp -= nparams;
  if (*answer == 1) *sp = sp[nparams];
  else if (*answer) std::memmove(sp, sp + nparams, *answer * sizeof(WasmValue));
  sp += *answer;
  if (memory) mem_size = memory->size();
  WASM_NEXT();
}

wasm_return: {
  if (sp - floor < result_count) WASM_TRAP("wasm: result underflow");
  WasmValue* from = sp - result_count;
  for (uint32_t i = 0; i < result_count; ++i) locals[i] = from[i];
  sp = locals + result_count;
  // A body that ends at its last `end` has closed every block already.
  if (labels.size() != label_base) labels.resize(label_base);
  if (frames.empty()) goto wasm_done;
  const WasmFrame f = frames.back();
  frames.pop_back();
  body_now = f.body;
  code = f.body->code.data();
  btable = f.body->branch_table.data();
  ip = code + f.pc;
  locals = base + f.locals;
  floor = base + f.floor;
  label_base = f.label_base;
  result_count = f.results;
  if (memory) mem_size = memory->size();
  code_len = f.code_len;
  // Room for what the rest of the caller's body may push: between two
  // calls a body pushes at most one value per instruction it runs forward.
  WASM_ROOM(static_cast<uint64_t>(code_len) + 1, WASM_TRAP("wasm: call stack exhausted"));
  WASM_DISPATCH();
}

#undef WASM_TRAP
#undef WASM_NEED
#undef WASM_ROOM
#undef WASM_OP
#undef WASM_DISPATCH
#undef WASM_NEXT
#undef WASM_JUMP
#undef WASM_UN
#undef WASM_BIN
#undef WASM_LOAD
#undef WASM_STORE

wasm_done: {
  limits.steps_left = steps < 0 ? 0 : static_cast<uint64_t>(steps);
  const size_t written = std::min(results.size(), static_cast<size_t>(sp - base));
  for (size_t i = 0; i < written; ++i) results[i] = base[i];
  return written;
}

wasm_trapped:
  limits.steps_left = steps < 0 ? 0 : static_cast<uint64_t>(steps);
  return base::fail(trap);
}

#undef WASM_THREADED_DISPATCH

}  // namespace js
