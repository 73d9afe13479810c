// The WebAssembly interpreter: one dispatch per decoded instruction over a
// value stack shared by every frame of the run (a frame's locals are the
// arguments left on its caller's stack plus its declared locals), an
// explicit frame stack and a label stack. Calls, numerics and memory
// follow the WebAssembly core specification; an operand of another type is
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

struct WasmLabel {
  uint32_t height;  // value-stack offset when entered
  uint32_t cont;    // where a branch resumes
  uint32_t end;     // the matching end (else jumps there)
  uint32_t arity;   // values a branch carries: a block's results, a loop's parameters
  uint8_t is_loop;
};

struct WasmFrame {
  const WasmInstr* code;
  const uint32_t* branch_table;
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
  ~WasmScratchLease() {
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
  if (!inst.callees[function_index].type_ok) return base::fail("wasm: bad type index");
  if (mod.types[inst.callees[function_index].type_index].params.size() != args.size())
    return base::fail("wasm: call arity mismatch");
  if (limits.depth >= WasmRunLimits::kMaxFrames) return base::fail("wasm: call stack exhausted");

  WasmScratchLease lease;
  WasmValueStack& stack = lease.get().stack;
  std::vector<WasmFrame>& frames = lease.get().frames;
  std::vector<WasmLabel>& labels = lease.get().labels;
  const char* trap = nullptr;
  std::string trap_owned;
  // Every instruction takes a step; the count is checked where control
  // moves back or into a body (a branch or a call), since only those repeat,
  // so a run stops at most one body's length past its allowance.
  int64_t steps = static_cast<int64_t>(std::min<uint64_t>(limits.steps_left, INT64_MAX));
  const uint32_t outer_depth = limits.depth;

  WasmMemory* memory = inst.memory.get();
  uint8_t* mem = memory ? memory->data() : nullptr;
  uint64_t mem_size = memory ? memory->size() : 0;

  // Registers of the running frame.
  const WasmInstr* code = nullptr;
  const uint32_t* btable = nullptr;
  uint32_t pc = 0;
  WasmValue* base = nullptr;    // stack slot 0
  WasmValue* locals = nullptr;  // local 0 of the frame
  WasmValue* floor = nullptr;   // first operand of the frame
  WasmValue* sp = nullptr;      // one past the top operand
  uint32_t local_count = 0;
  uint32_t label_base = 0;
  uint32_t result_count = 0;
  uint32_t code_len = 0;

  auto rebase = [&] [[gnu::always_inline]] (WasmValue* old_base) {
    WasmValue* nb = stack.slots.get();
    locals = nb + (locals - old_base);
    floor = nb + (floor - old_base);
    sp = nb + (sp - old_base);
    base = nb;
  };
  // Makes room above the top for `need` more values.
  auto ensure = [&] [[gnu::always_inline]] (uint64_t need) -> bool {
    uint64_t used = static_cast<uint64_t>(sp - base);
    if (used + need <= stack.capacity) return true;
    WasmValue* old = base;
    if (!stack.reserve(used, need)) return false;
    rebase(old);
    return true;
  };

  // Enters a defined function whose arguments are the top values.
  auto enter = [&] [[gnu::always_inline]] (const WasmFunction& fn, uint32_t nparams, uint32_t nresults) -> bool {
    if (outer_depth + frames.size() >= WasmRunLimits::kMaxFrames) return false;
    uint32_t nlocals = static_cast<uint32_t>(fn.locals.size());
    const WasmBody& body = *fn.body;
    if (!ensure(static_cast<uint64_t>(nlocals) + body.code.size() + 1)) return false;
    if (!frames.empty()) frames.back().pc = pc;
    WasmValue* first = sp - nparams;
    for (uint8_t t : fn.locals) *sp++ = WasmValue::zero(t);
    code = body.code.data();
    btable = body.branch_table.data();
    pc = 0;
    locals = first;
    floor = sp;
    local_count = nparams + nlocals;
    label_base = static_cast<uint32_t>(labels.size());
    result_count = nresults;
    code_len = static_cast<uint32_t>(body.code.size());
    frames.push_back({code, btable, 0, static_cast<uint32_t>(locals - base), static_cast<uint32_t>(floor - base),
                      label_base, result_count, code_len});
    return true;
  };

  {
    const WasmFunction& fn = *inst.callees[function_index].function;
    const WasmFuncType& type = mod.types[inst.callees[function_index].type_index];
    if (!stack.reserve(0, args.size() + 1)) return base::fail("wasm: call stack exhausted");
    base = stack.slots.get();
    sp = floor = locals = base;
    for (const WasmValue& v : args) *sp++ = v;
    if (!enter(fn, static_cast<uint32_t>(args.size()), static_cast<uint32_t>(type.results.size())))
      return base::fail("wasm: call stack exhausted");
  }

#define WASM_TRAP(text)  \
  do {                   \
    trap = (text);       \
    goto wasm_trapped;   \
  } while (0)
#define WASM_NEED(n) \
  if (sp - floor < (n)) WASM_TRAP("wasm: stack underflow")
#define WASM_UN(get, put, expr) \
  {                             \
    WASM_NEED(1);               \
    auto x = get(sp[-1]);       \
    sp[-1] = put(expr);         \
    break;                      \
  }
#define WASM_BIN(get, put, expr) \
  {                              \
    WASM_NEED(2);                \
    auto x = get(sp[-2]);        \
    auto y = get(sp[-1]);        \
    --sp;                        \
    sp[-1] = put(expr);          \
    break;                       \
  }
#define WASM_LOAD(T, put)                                                               \
  {                                                                                     \
    WASM_NEED(1);                                                                       \
    uint64_t ea = static_cast<uint64_t>(wasm_as_i32(sp[-1])) + in.a;                    \
    if (ea + sizeof(T) > mem_size) WASM_TRAP("wasm: memory load out of bounds");        \
    sp[-1] = put(wasm_load_bytes<T>(mem + ea));                                         \
    break;                                                                              \
  }
#define WASM_STORE(T, value)                                                            \
  {                                                                                     \
    WASM_NEED(2);                                                                       \
    const WasmValue& v = sp[-1];                                                        \
    uint64_t ea = static_cast<uint64_t>(wasm_as_i32(sp[-2])) + in.a;                    \
    if (ea + sizeof(T) > mem_size) WASM_TRAP("wasm: memory store out of bounds");       \
    wasm_store_bytes<T>(mem + ea, static_cast<T>(value));                               \
    sp -= 2;                                                                            \
    break;                                                                              \
  }

  for (;;) {
    --steps;
    const WasmInstr& in = code[pc++];
    switch (in.op) {
      case 0x00: WASM_TRAP("wasm: unreachable");
      case 0x01: break;
      case 0x02:
        WASM_NEED(in.c);
        if (labels.size() >= kWasmMaxLabels) WASM_TRAP("wasm: call stack exhausted");
        labels.push_back({static_cast<uint32_t>(sp - base) - in.c, static_cast<uint32_t>(in.b >> 32) + 1,
                          static_cast<uint32_t>(in.b >> 32), in.a, 0});
        break;
      case 0x03:
        WASM_NEED(in.c);
        if (labels.size() >= kWasmMaxLabels) WASM_TRAP("wasm: call stack exhausted");
        labels.push_back({static_cast<uint32_t>(sp - base) - in.c, pc, static_cast<uint32_t>(in.b >> 32), in.c, 1});
        break;
      case 0x04: {
        WASM_NEED(1 + in.c);
        if (labels.size() >= kWasmMaxLabels) WASM_TRAP("wasm: call stack exhausted");
        uint32_t cond = wasm_as_i32(*--sp);
        labels.push_back({static_cast<uint32_t>(sp - base) - in.c, static_cast<uint32_t>(in.b >> 32) + 1,
                          static_cast<uint32_t>(in.b >> 32), in.a, 0});
        if (!cond) pc = static_cast<uint32_t>(in.b);
        break;
      }
      case 0x05:
        if (labels.size() == label_base) WASM_TRAP("wasm: else without frame");
        pc = labels.back().end;
        break;
      case 0x0B:
        if (labels.size() == label_base) goto wasm_return;
        labels.pop_back();
        break;
      case 0x0C:
      case 0x0D:
      case 0x0E: {
        if (steps < 0) WASM_TRAP("wasm: execution step limit exceeded");
        uint32_t depth;
        if (in.op == 0x0C) {
          depth = in.a;
        } else if (in.op == 0x0D) {
          WASM_NEED(1);
          if (!wasm_as_i32(*--sp)) break;
          depth = in.a;
        } else {
          WASM_NEED(1);
          uint32_t index = wasm_as_i32(*--sp);
          depth = btable[in.a + (index < in.b ? index : in.b)];
        }
        uint32_t open = static_cast<uint32_t>(labels.size()) - label_base;
        if (depth == open) goto wasm_return;  // the function body's own label
        if (depth > open) WASM_TRAP("wasm: branch depth out of range");
        const WasmLabel target = labels[labels.size() - 1 - depth];
        WasmValue* height = base + target.height;
        if (sp < height + target.arity) WASM_TRAP("wasm: branch stack underflow");
        if (target.arity == 1) *height = sp[-1];
        else if (target.arity) std::memmove(height, sp - target.arity, target.arity * sizeof(WasmValue));
        sp = height + target.arity;
        // A loop's own back edge leaves the labels as they are.
        if (const size_t drop = depth + (target.is_loop ? 0 : 1)) labels.resize(labels.size() - drop);
        pc = target.cont;
        break;
      }
      case 0x0F: goto wasm_return;
      case 0x10:
      case 0x11: {
        if (steps < 0) WASM_TRAP("wasm: execution step limit exceeded");
        uint32_t callee_index;
        WasmInstance* other = nullptr;  // a function of another instance, through a shared table
        if (in.op == 0x10) {
          callee_index = in.a;
          if (callee_index >= inst.callees.size() || !inst.callees[callee_index].type_ok)
            WASM_TRAP("wasm: bad func index");
        } else {
          WASM_NEED(1);
          uint32_t slot = wasm_as_i32(*--sp);
          if (in.b >= inst.tables.size()) WASM_TRAP("wasm: call_indirect: table slot out of range");
          const std::vector<WasmRef>& slots = inst.tables[in.b]->slots;
          if (slot >= slots.size() || slots[slot].index == kWasmNullRef)
            WASM_TRAP("wasm: call_indirect: table slot out of range");
          callee_index = slots[slot].index;
          if (slots[slot].owner && slots[slot].owner != &inst) other = slots[slot].owner;
          const WasmInstance& owner = other ? *other : inst;
          if (callee_index >= owner.callees.size() || !owner.callees[callee_index].type_ok)
            WASM_TRAP("wasm: bad func index");
          if (in.a >= inst.type_signatures.size()) WASM_TRAP("wasm: bad type index");
          bool same = other ? owner.module.types[owner.callees[callee_index].type_index] == mod.types[in.a]
                            : inst.type_signatures[in.a] == inst.callees[callee_index].signature;
          if (!same) WASM_TRAP("wasm: call_indirect: signature mismatch");
        }
        const WasmInstance& owner = other ? *other : inst;
        const WasmCallee& callee = owner.callees[callee_index];
        const WasmFuncType& type = owner.module.types[callee.type_index];
        uint32_t nparams = static_cast<uint32_t>(type.params.size());
        if (sp - floor < nparams)
          WASM_TRAP(in.op == 0x10 ? "wasm: call stack underflow" : "wasm: call_indirect stack underflow");
        if (callee.function && !other) {
          if (!enter(*callee.function, nparams, static_cast<uint32_t>(type.results.size())))
            WASM_TRAP("wasm: call stack exhausted");
          break;
        }
        // An import with a thunk of its own answers in place, numbers in
        // and out, with no nested run.
        if (!other && callee_index < inst.import_thunks.size() && type.results.size() <= 1) {
          const WasmImportThunk& thunk = inst.import_thunks[callee_index];
          WasmValue out;
          // A result with no argument below it takes a new slot: the room
          // the rest of the body may push is made, as after any call.
          if (nparams == 0 && !ensure(static_cast<uint64_t>(code_len) + 1)) WASM_TRAP("wasm: call stack exhausted");
          if (thunk.call && thunk.call(thunk.data, sp - nparams, &out)) {
            sp -= nparams;
            if (!type.results.empty()) *sp++ = out;
            break;
          }
        }
        // An import, or a function of another instance: the host or that
        // instance answers, with what is left of the budget.
        // The results are written above the arguments (no run but this one
        // uses this stack), then moved down over them.
        limits.steps_left = static_cast<uint64_t>(steps);
        limits.depth = outer_depth + static_cast<uint32_t>(frames.size());
        if (limits.host_depth >= kWasmMaxHostNesting) WASM_TRAP("wasm: call stack exhausted");
        const uint32_t nresults = static_cast<uint32_t>(type.results.size());
        if (!ensure(static_cast<uint64_t>(nresults) + code_len + 1)) WASM_TRAP("wasm: call stack exhausted");
        ++limits.host_depth;
        std::span<const WasmValue> call_args(sp - nparams, nparams);
        std::span<WasmValue> call_results(sp, nresults);
        auto answer = other ? wasm_run_function_into(*other, callee_index, call_args, call_results,
                                                     other->host ? *other->host : host, limits)
                            : host.call_into(callee_index, call_args, call_results, limits);
        --limits.host_depth;
        limits.depth = outer_depth;
        steps = static_cast<int64_t>(std::min<uint64_t>(limits.steps_left, INT64_MAX));
        if (!answer) {
          trap_owned = std::move(answer.error());
          trap = trap_owned.c_str();
          goto wasm_trapped;
        }
        sp -= nparams;
        if (*answer == 1) *sp = sp[nparams];
        else if (*answer) std::memmove(sp, sp + nparams, *answer * sizeof(WasmValue));
        sp += *answer;
        if (memory) mem_size = memory->size();
        break;
      }
      case 0x1A:
        WASM_NEED(1);
        --sp;
        break;
      case 0x1B: {
        WASM_NEED(3);
        uint32_t cond = wasm_as_i32(sp[-1]);
        if (!cond) sp[-3] = sp[-2];
        sp -= 2;
        break;
      }
      case 0x20:
        if (in.a >= local_count) WASM_TRAP("wasm: local oob");
        *sp++ = locals[in.a];
        break;
      case 0x21:
        WASM_NEED(1);
        if (in.a >= local_count) WASM_TRAP("wasm: local oob");
        locals[in.a] = *--sp;
        break;
      case 0x22:
        if (sp == floor) WASM_TRAP("wasm: tee underflow");
        if (in.a >= local_count) WASM_TRAP("wasm: local oob");
        locals[in.a] = sp[-1];
        break;
      case 0x23:
        if (in.a >= inst.globals.size()) WASM_TRAP("wasm: global oob");
        *sp++ = *inst.globals[in.a];
        break;
      case 0x24:
        WASM_NEED(1);
        if (in.a >= inst.globals.size()) WASM_TRAP("wasm: global oob");
        *inst.globals[in.a] = *--sp;
        break;

      case 0x28: WASM_LOAD(uint32_t, WasmValue::i32)
      case 0x29: WASM_LOAD(uint64_t, WasmValue::i64)
      case 0x2A: WASM_LOAD(uint32_t, WasmValue::f32_bits)
      case 0x2B: WASM_LOAD(uint64_t, WasmValue::f64_bits)
      case 0x2C: WASM_LOAD(int8_t, wasm_i32_from_signed)
      case 0x2D: WASM_LOAD(uint8_t, WasmValue::i32)
      case 0x2E: WASM_LOAD(int16_t, wasm_i32_from_signed)
      case 0x2F: WASM_LOAD(uint16_t, WasmValue::i32)
      case 0x30: WASM_LOAD(int8_t, wasm_i64_from_signed)
      case 0x31: WASM_LOAD(uint8_t, WasmValue::i64)
      case 0x32: WASM_LOAD(int16_t, wasm_i64_from_signed)
      case 0x33: WASM_LOAD(uint16_t, WasmValue::i64)
      case 0x34: WASM_LOAD(int32_t, wasm_i64_from_signed)
      case 0x35: WASM_LOAD(uint32_t, WasmValue::i64)
      case 0x36: WASM_STORE(uint32_t, wasm_as_i32(v))
      case 0x37: WASM_STORE(uint64_t, wasm_as_i64(v))
      case 0x38: WASM_STORE(uint32_t, wasm_f32_bits_of(v))
      case 0x39: WASM_STORE(uint64_t, wasm_f64_bits_of(v))
      case 0x3A: WASM_STORE(uint8_t, wasm_as_i32(v))
      case 0x3B: WASM_STORE(uint16_t, wasm_as_i32(v))
      case 0x3C: WASM_STORE(uint8_t, wasm_as_i64(v))
      case 0x3D: WASM_STORE(uint16_t, wasm_as_i64(v))
      case 0x3E: WASM_STORE(uint32_t, wasm_as_i64(v))
      case 0x3F: *sp++ = WasmValue::i32(memory ? memory->pages() : 0); break;
      case 0x40: {
        WASM_NEED(1);
        uint32_t delta = wasm_as_i32(sp[-1]);
        sp[-1] = WasmValue::i32(static_cast<uint32_t>(memory ? memory->grow(delta) : -1));
        if (memory) mem_size = memory->size();
        break;
      }
      case 0x41: *sp++ = WasmValue::i32(in.a); break;
      case 0x42: *sp++ = WasmValue::i64(in.b); break;
      case 0x43: *sp++ = WasmValue::f32_bits(in.a); break;
      case 0x44: *sp++ = WasmValue::f64_bits(in.b); break;

      // i32 tests and comparisons
      case 0x45: WASM_UN(wasm_as_i32, wasm_bool, x == 0)
      case 0x46: WASM_BIN(wasm_as_i32, wasm_bool, x == y)
      case 0x47: WASM_BIN(wasm_as_i32, wasm_bool, x != y)
      case 0x48: WASM_BIN(wasm_as_i32, wasm_bool, static_cast<int32_t>(x) < static_cast<int32_t>(y))
      case 0x49: WASM_BIN(wasm_as_i32, wasm_bool, x < y)
      case 0x4A: WASM_BIN(wasm_as_i32, wasm_bool, static_cast<int32_t>(x) > static_cast<int32_t>(y))
      case 0x4B: WASM_BIN(wasm_as_i32, wasm_bool, x > y)
      case 0x4C: WASM_BIN(wasm_as_i32, wasm_bool, static_cast<int32_t>(x) <= static_cast<int32_t>(y))
      case 0x4D: WASM_BIN(wasm_as_i32, wasm_bool, x <= y)
      case 0x4E: WASM_BIN(wasm_as_i32, wasm_bool, static_cast<int32_t>(x) >= static_cast<int32_t>(y))
      case 0x4F: WASM_BIN(wasm_as_i32, wasm_bool, x >= y)
      // i64 tests and comparisons
      case 0x50: WASM_UN(wasm_as_i64, wasm_bool, x == 0)
      case 0x51: WASM_BIN(wasm_as_i64, wasm_bool, x == y)
      case 0x52: WASM_BIN(wasm_as_i64, wasm_bool, x != y)
      case 0x53: WASM_BIN(wasm_as_i64, wasm_bool, static_cast<int64_t>(x) < static_cast<int64_t>(y))
      case 0x54: WASM_BIN(wasm_as_i64, wasm_bool, x < y)
      case 0x55: WASM_BIN(wasm_as_i64, wasm_bool, static_cast<int64_t>(x) > static_cast<int64_t>(y))
      case 0x56: WASM_BIN(wasm_as_i64, wasm_bool, x > y)
      case 0x57: WASM_BIN(wasm_as_i64, wasm_bool, static_cast<int64_t>(x) <= static_cast<int64_t>(y))
      case 0x58: WASM_BIN(wasm_as_i64, wasm_bool, x <= y)
      case 0x59: WASM_BIN(wasm_as_i64, wasm_bool, static_cast<int64_t>(x) >= static_cast<int64_t>(y))
      case 0x5A: WASM_BIN(wasm_as_i64, wasm_bool, x >= y)
      // float comparisons
      case 0x5B: WASM_BIN(wasm_as_f32, wasm_bool, x == y)
      case 0x5C: WASM_BIN(wasm_as_f32, wasm_bool, x != y)
      case 0x5D: WASM_BIN(wasm_as_f32, wasm_bool, x < y)
      case 0x5E: WASM_BIN(wasm_as_f32, wasm_bool, x > y)
      case 0x5F: WASM_BIN(wasm_as_f32, wasm_bool, x <= y)
      case 0x60: WASM_BIN(wasm_as_f32, wasm_bool, x >= y)
      case 0x61: WASM_BIN(wasm_as_f64, wasm_bool, x == y)
      case 0x62: WASM_BIN(wasm_as_f64, wasm_bool, x != y)
      case 0x63: WASM_BIN(wasm_as_f64, wasm_bool, x < y)
      case 0x64: WASM_BIN(wasm_as_f64, wasm_bool, x > y)
      case 0x65: WASM_BIN(wasm_as_f64, wasm_bool, x <= y)
      case 0x66: WASM_BIN(wasm_as_f64, wasm_bool, x >= y)
      // i32 arithmetic
      case 0x67: WASM_UN(wasm_as_i32, WasmValue::i32, static_cast<uint32_t>(std::countl_zero(x)))
      case 0x68: WASM_UN(wasm_as_i32, WasmValue::i32, static_cast<uint32_t>(std::countr_zero(x)))
      case 0x69: WASM_UN(wasm_as_i32, WasmValue::i32, static_cast<uint32_t>(std::popcount(x)))
      case 0x6A: WASM_BIN(wasm_as_i32, WasmValue::i32, x + y)
      case 0x6B: WASM_BIN(wasm_as_i32, WasmValue::i32, x - y)
      case 0x6C: WASM_BIN(wasm_as_i32, WasmValue::i32, x * y)
      case 0x6D:
      case 0x6E:
      case 0x6F:
      case 0x70: {
        WASM_NEED(2);
        uint32_t r;
        if (const char* t = wasm_int_divide<uint32_t, int32_t>(in.op - 0x6D, wasm_as_i32(sp[-2]), wasm_as_i32(sp[-1]), r,
                                                               "wasm: i32 divide by zero", "wasm: i32 rem by zero"))
          WASM_TRAP(t);
        --sp;
        sp[-1] = WasmValue::i32(r);
        break;
      }
      case 0x71: WASM_BIN(wasm_as_i32, WasmValue::i32, x & y)
      case 0x72: WASM_BIN(wasm_as_i32, WasmValue::i32, x | y)
      case 0x73: WASM_BIN(wasm_as_i32, WasmValue::i32, x ^ y)
      case 0x74: WASM_BIN(wasm_as_i32, WasmValue::i32, x << (y & 31))
      case 0x75: WASM_BIN(wasm_as_i32, WasmValue::i32, static_cast<uint32_t>(static_cast<int32_t>(x) >> (y & 31)))
      case 0x76: WASM_BIN(wasm_as_i32, WasmValue::i32, x >> (y & 31))
      case 0x77: WASM_BIN(wasm_as_i32, WasmValue::i32, std::rotl(x, static_cast<int>(y & 31)))
      case 0x78: WASM_BIN(wasm_as_i32, WasmValue::i32, std::rotr(x, static_cast<int>(y & 31)))
      // i64 arithmetic
      case 0x79: WASM_UN(wasm_as_i64, WasmValue::i64, static_cast<uint64_t>(std::countl_zero(x)))
      case 0x7A: WASM_UN(wasm_as_i64, WasmValue::i64, static_cast<uint64_t>(std::countr_zero(x)))
      case 0x7B: WASM_UN(wasm_as_i64, WasmValue::i64, static_cast<uint64_t>(std::popcount(x)))
      case 0x7C: WASM_BIN(wasm_as_i64, WasmValue::i64, x + y)
      case 0x7D: WASM_BIN(wasm_as_i64, WasmValue::i64, x - y)
      case 0x7E: WASM_BIN(wasm_as_i64, WasmValue::i64, x * y)
      case 0x7F:
      case 0x80:
      case 0x81:
      case 0x82: {
        WASM_NEED(2);
        uint64_t r;
        if (const char* t = wasm_int_divide<uint64_t, int64_t>(in.op - 0x7F, wasm_as_i64(sp[-2]), wasm_as_i64(sp[-1]), r,
                                                               "wasm: i64 divide by zero", "wasm: i64 rem by zero"))
          WASM_TRAP(t);
        --sp;
        sp[-1] = WasmValue::i64(r);
        break;
      }
      case 0x83: WASM_BIN(wasm_as_i64, WasmValue::i64, x & y)
      case 0x84: WASM_BIN(wasm_as_i64, WasmValue::i64, x | y)
      case 0x85: WASM_BIN(wasm_as_i64, WasmValue::i64, x ^ y)
      case 0x86: WASM_BIN(wasm_as_i64, WasmValue::i64, x << (y & 63))
      case 0x87: WASM_BIN(wasm_as_i64, WasmValue::i64, static_cast<uint64_t>(static_cast<int64_t>(x) >> (y & 63)))
      case 0x88: WASM_BIN(wasm_as_i64, WasmValue::i64, x >> (y & 63))
      case 0x89: WASM_BIN(wasm_as_i64, WasmValue::i64, std::rotl(x, static_cast<int>(y & 63)))
      case 0x8A: WASM_BIN(wasm_as_i64, WasmValue::i64, std::rotr(x, static_cast<int>(y & 63)))
      // f32 arithmetic; abs, neg and copysign act on the bits alone
      case 0x8B: WASM_UN(wasm_f32_bits_of, WasmValue::f32_bits, x & 0x7FFFFFFFu)
      case 0x8C: WASM_UN(wasm_f32_bits_of, WasmValue::f32_bits, x ^ 0x80000000u)
      case 0x8D: WASM_UN(wasm_as_f32, wasm_from_f32, std::ceil(x))
      case 0x8E: WASM_UN(wasm_as_f32, wasm_from_f32, std::floor(x))
      case 0x8F: WASM_UN(wasm_as_f32, wasm_from_f32, std::trunc(x))
      case 0x90: WASM_UN(wasm_as_f32, wasm_from_f32, std::nearbyint(x))
      case 0x91: WASM_UN(wasm_as_f32, wasm_from_f32, std::sqrt(x))
      case 0x92: WASM_BIN(wasm_as_f32, wasm_from_f32, x + y)
      case 0x93: WASM_BIN(wasm_as_f32, wasm_from_f32, x - y)
      case 0x94: WASM_BIN(wasm_as_f32, wasm_from_f32, x * y)
      case 0x95: WASM_BIN(wasm_as_f32, wasm_from_f32, x / y)
      case 0x96: WASM_BIN(wasm_as_f32, wasm_from_f32, wasm_fmin(x, y))
      case 0x97: WASM_BIN(wasm_as_f32, wasm_from_f32, wasm_fmax(x, y))
      case 0x98: WASM_BIN(wasm_f32_bits_of, WasmValue::f32_bits, (x & 0x7FFFFFFFu) | (y & 0x80000000u))
      // f64 arithmetic
      case 0x99: WASM_UN(wasm_f64_bits_of, WasmValue::f64_bits, x & 0x7FFFFFFFFFFFFFFFull)
      case 0x9A: WASM_UN(wasm_f64_bits_of, WasmValue::f64_bits, x ^ 0x8000000000000000ull)
      case 0x9B: WASM_UN(wasm_as_f64, wasm_from_f64, std::ceil(x))
      case 0x9C: WASM_UN(wasm_as_f64, wasm_from_f64, std::floor(x))
      case 0x9D: WASM_UN(wasm_as_f64, wasm_from_f64, std::trunc(x))
      case 0x9E: WASM_UN(wasm_as_f64, wasm_from_f64, std::nearbyint(x))
      case 0x9F: WASM_UN(wasm_as_f64, wasm_from_f64, std::sqrt(x))
      case 0xA0: WASM_BIN(wasm_as_f64, wasm_from_f64, x + y)
      case 0xA1: WASM_BIN(wasm_as_f64, wasm_from_f64, x - y)
      case 0xA2: WASM_BIN(wasm_as_f64, wasm_from_f64, x * y)
      case 0xA3: WASM_BIN(wasm_as_f64, wasm_from_f64, x / y)
      case 0xA4: WASM_BIN(wasm_as_f64, wasm_from_f64, wasm_fmin(x, y))
      case 0xA5: WASM_BIN(wasm_as_f64, wasm_from_f64, wasm_fmax(x, y))
      case 0xA6:
        WASM_BIN(wasm_f64_bits_of, WasmValue::f64_bits,
                 (x & 0x7FFFFFFFFFFFFFFFull) | (y & 0x8000000000000000ull))
      // conversions
      case 0xA7: WASM_UN(wasm_as_i64, WasmValue::i32, static_cast<uint32_t>(x))
      case 0xA8: case 0xA9: case 0xAA: case 0xAB: case 0xAE: case 0xAF: case 0xB0: case 0xB1: {
        WASM_NEED(1);
        auto converted = wasm_trunc_checked(in.op, sp[-1]);
        if (!converted) WASM_TRAP("wasm: invalid conversion to integer");
        sp[-1] = *converted;
        break;
      }
      case 0xAC: WASM_UN(wasm_as_i32, WasmValue::i64, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(x))))
      case 0xAD: WASM_UN(wasm_as_i32, WasmValue::i64, static_cast<uint64_t>(x))
      case 0xB2: WASM_UN(wasm_as_i32, wasm_from_f32, static_cast<float>(static_cast<int32_t>(x)))
      case 0xB3: WASM_UN(wasm_as_i32, wasm_from_f32, static_cast<float>(x))
      case 0xB4: WASM_UN(wasm_as_i64, wasm_from_f32, static_cast<float>(static_cast<int64_t>(x)))
      case 0xB5: WASM_UN(wasm_as_i64, wasm_from_f32, static_cast<float>(x))
      case 0xB6: WASM_UN(wasm_as_f64, wasm_from_f32, static_cast<float>(x))
      case 0xB7: WASM_UN(wasm_as_i32, wasm_from_f64, static_cast<double>(static_cast<int32_t>(x)))
      case 0xB8: WASM_UN(wasm_as_i32, wasm_from_f64, static_cast<double>(x))
      case 0xB9: WASM_UN(wasm_as_i64, wasm_from_f64, static_cast<double>(static_cast<int64_t>(x)))
      case 0xBA: WASM_UN(wasm_as_i64, wasm_from_f64, static_cast<double>(x))
      case 0xBB: WASM_UN(wasm_as_f32, wasm_from_f64, static_cast<double>(x))
      case 0xBC: WASM_UN(wasm_f32_bits_of, WasmValue::i32, x)
      case 0xBD: WASM_UN(wasm_f64_bits_of, WasmValue::i64, x)
      case 0xBE: WASM_UN(wasm_as_i32, WasmValue::f32_bits, x)
      case 0xBF: WASM_UN(wasm_as_i64, WasmValue::f64_bits, x)
      case 0xC0: WASM_UN(wasm_as_i32, WasmValue::i32, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(x))))
      case 0xC1: WASM_UN(wasm_as_i32, WasmValue::i32, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(x))))
      case 0xC2: WASM_UN(wasm_as_i64, WasmValue::i64, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(x))))
      case 0xC3: WASM_UN(wasm_as_i64, WasmValue::i64, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(x))))
      case 0xC4: WASM_UN(wasm_as_i64, WasmValue::i64, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(x))))
      // the 0xFC forms
      case kWasmOpPrefixed + 0: case kWasmOpPrefixed + 1: case kWasmOpPrefixed + 2: case kWasmOpPrefixed + 3:
      case kWasmOpPrefixed + 4: case kWasmOpPrefixed + 5: case kWasmOpPrefixed + 6: case kWasmOpPrefixed + 7:
        WASM_NEED(1);
        sp[-1] = wasm_trunc_saturating(static_cast<uint8_t>(in.op - kWasmOpPrefixed), sp[-1]);
        break;
      case kWasmOpPrefixed + 10: {
        WASM_NEED(3);
        uint64_t n = wasm_as_i32(sp[-1]);
        uint64_t s = wasm_as_i32(sp[-2]);
        uint64_t d = wasm_as_i32(sp[-3]);
        if (s + n > mem_size || d + n > mem_size) WASM_TRAP("wasm: memory.copy out of bounds");
        if (n) std::memmove(mem + d, mem + s, n);
        sp -= 3;
        break;
      }
      case kWasmOpPrefixed + 8: {  // memory.init: destination, source offset, count
        WASM_NEED(3);
        uint64_t n = wasm_as_i32(sp[-1]);
        uint64_t s = wasm_as_i32(sp[-2]);
        uint64_t d = wasm_as_i32(sp[-3]);
        if (in.a >= mod.data_segments.size()) WASM_TRAP("wasm: unknown data segment");
        const std::vector<uint8_t>& bytes = mod.data_segments[in.a].bytes;
        uint64_t length = inst.data_dropped[in.a] ? 0 : bytes.size();
        if (s + n > length || d + n > mem_size) WASM_TRAP("wasm: memory.init out of bounds");
        if (n) std::memcpy(mem + d, bytes.data() + s, n);
        sp -= 3;
        break;
      }
      case kWasmOpPrefixed + 9:
        if (in.a >= mod.data_segments.size()) WASM_TRAP("wasm: unknown data segment");
        inst.data_dropped[in.a] = 1;
        break;
      case 0x25:  // table.get
      case 0x26: {  // table.set
        if (in.a >= inst.tables.size()) WASM_TRAP("wasm: unknown table");
        WasmTable& table = *inst.tables[in.a];
        bool is_get = in.op == 0x25;
        WASM_NEED(is_get ? 1 : 2);
        uint32_t index = wasm_as_i32(sp[is_get ? -1 : -2]);
        if (index >= table.slots.size()) WASM_TRAP("wasm: table access out of bounds");
        if (is_get) {
          sp[-1] = wasm_value_of_ref(table.elem_type, table.slots[index]);
        } else {
          table.slots[index] = wasm_ref_of_value(sp[-1]);
          sp -= 2;
        }
        break;
      }
      case kWasmOpPrefixed + 12:    // table.init segment table: destination, source offset, count
      case kWasmOpPrefixed + 14: {  // table.copy to from: destination, source, count
        WASM_NEED(3);
        bool is_init = in.op == kWasmOpPrefixed + 12;
        uint32_t to_table = is_init ? static_cast<uint32_t>(in.b) : in.a;
        if (to_table >= inst.tables.size() || (!is_init && in.b >= inst.tables.size())) WASM_TRAP("wasm: unknown table");
        if (is_init && in.a >= mod.elem_segments.size()) WASM_TRAP("wasm: unknown element segment");
        uint64_t n = wasm_as_i32(sp[-1]);
        uint64_t s = wasm_as_i32(sp[-2]);
        uint64_t d = wasm_as_i32(sp[-3]);
        std::vector<WasmRef>& to = inst.tables[to_table]->slots;
        if (is_init) {
          const std::vector<uint32_t>& from = mod.elem_segments[in.a].functions;
          uint64_t from_size = inst.elem_dropped[in.a] ? 0 : from.size();
          if (s + n > from_size || d + n > to.size()) WASM_TRAP("wasm: table access out of bounds");
          for (uint64_t k = 0; k < n; ++k) to[d + k] = wasm_ref_of(inst, from[s + k]);
        } else {
          const std::vector<WasmRef>& from = inst.tables[in.b]->slots;
          if (s + n > from.size() || d + n > to.size()) WASM_TRAP("wasm: table access out of bounds");
          if (n) std::memmove(to.data() + d, from.data() + s, n * sizeof(WasmRef));
        }
        sp -= 3;
        break;
      }
      case kWasmOpPrefixed + 13:
        if (in.a >= mod.elem_segments.size()) WASM_TRAP("wasm: unknown element segment");
        inst.elem_dropped[in.a] = 1;
        break;
      case kWasmOpPrefixed + 15:    // table.grow: value, count
      case kWasmOpPrefixed + 16:    // table.size
      case kWasmOpPrefixed + 17: {  // table.fill: start, value, count
        if (in.a >= inst.tables.size()) WASM_TRAP("wasm: unknown table");
        WasmTable& table = *inst.tables[in.a];
        if (in.op == kWasmOpPrefixed + 16) {
          *sp++ = WasmValue::i32(static_cast<uint32_t>(table.slots.size()));
          break;
        }
        bool is_grow = in.op == kWasmOpPrefixed + 15;
        WASM_NEED(is_grow ? 2 : 3);
        uint64_t n = wasm_as_i32(sp[-1]);
        WasmRef value = wasm_ref_of_value(sp[-2]);
        if (is_grow) {
          uint32_t old = static_cast<uint32_t>(table.slots.size());
          --sp;
          if (old + n > table.limit) {
            sp[-1] = WasmValue::i32(0xFFFFFFFFu);
          } else {
            table.slots.resize(old + n, value);
            sp[-1] = WasmValue::i32(old);
          }
          break;
        }
        uint64_t start = wasm_as_i32(sp[-3]);
        if (start + n > table.slots.size()) WASM_TRAP("wasm: table access out of bounds");
        std::fill_n(table.slots.begin() + static_cast<ptrdiff_t>(start), n, value);
        sp -= 3;
        break;
      }
      case kWasmOpPrefixed + 11: {
        WASM_NEED(3);
        uint64_t n = wasm_as_i32(sp[-1]);
        uint8_t value = static_cast<uint8_t>(wasm_as_i32(sp[-2]));
        uint64_t d = wasm_as_i32(sp[-3]);
        if (d + n > mem_size) WASM_TRAP("wasm: memory.fill out of bounds");
        if (n) std::memset(mem + d, value, n);
        sp -= 3;
        break;
      }
      // references: ref.null, ref.is_null, ref.func
      case 0xD0: *sp++ = {in.a, kWasmNullRef, 0}; break;
      case 0xD1:
        WASM_NEED(1);
        sp[-1] = wasm_bool(sp[-1].narrow == kWasmNullRef);
        break;
      case 0xD2: *sp++ = wasm_value_of_ref(kWasmFuncRef, wasm_ref_of(inst, in.a)); break;
      case kWasmOpFallOff: goto wasm_return;
      default:
        if (in.op >= kWasmOpPrefixed && in.op < kWasmOpPrefixed + 12) {
          trap_owned = "wasm: unsupported 0xfc op " + std::to_string(in.op - kWasmOpPrefixed);
          trap = trap_owned.c_str();
          goto wasm_trapped;
        }
        WASM_TRAP("wasm: unsupported opcode");
    }
    continue;

  wasm_return: {
    if (sp - floor < result_count) WASM_TRAP("wasm: result underflow");
    WasmValue* from = sp - result_count;
    for (uint32_t i = 0; i < result_count; ++i) locals[i] = from[i];
    sp = locals + result_count;
    // A body that ends at its last `end` has closed every block already.
    if (labels.size() != label_base) labels.resize(label_base);
    frames.pop_back();
    if (frames.empty()) break;
    const WasmFrame& f = frames.back();
    code = f.code;
    btable = f.branch_table;
    pc = f.pc;
    locals = base + f.locals;
    floor = base + f.floor;
    label_base = f.label_base;
    result_count = f.results;
    local_count = f.floor - f.locals;
    if (memory) mem_size = memory->size();
    code_len = f.code_len;
    // Room for what the rest of the caller's body may push: between two
    // calls a body pushes at most one value per instruction it runs forward.
    if (!ensure(code_len + 1)) WASM_TRAP("wasm: call stack exhausted");
    continue;
  }
  }

#undef WASM_TRAP
#undef WASM_NEED
#undef WASM_UN
#undef WASM_BIN
#undef WASM_LOAD
#undef WASM_STORE

  limits.steps_left = steps < 0 ? 0 : static_cast<uint64_t>(steps);
  {
    const size_t written = std::min(results.size(), static_cast<size_t>(sp - base));
    std::copy(base, base + written, results.begin());
    return written;
  }

wasm_trapped:
  limits.steps_left = steps < 0 ? 0 : static_cast<uint64_t>(steps);
  return base::fail(trap);
}

}  // namespace js
