#pragma once
// What the passes of the loop lowering hand each other.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "jit_native_loop/native_loop.h"

namespace js::loop_lowering {

// The abstract type of one operand-stack entry; `reg` names the register
// for the kinds that stand for one (zero for the others).
enum SlotCode : uint16_t {
  SlotNumber = 0, SlotBoolean, SlotArrayRef, SlotFunctionRef, SlotStringRef, SlotElementObject, SlotObjectRef,
  SlotUnknown
};
struct Slot {
  uint16_t code = SlotNumber;
  uint16_t reg = 0;
  bool operator==(const Slot&) const = default;
};
using SlotStack = std::vector<Slot>;

// The binary operators that give a boolean.
inline bool is_comparison(uint8_t op) {
  return op >= static_cast<uint8_t>(BinOp::Lt) && op <= static_cast<uint8_t>(BinOp::StrictNe);
}

// What the acceptance passes found.
struct LoopFacts {
  std::vector<uint8_t> element_objects;  // by op: a GetIndex whose result is an object
  std::vector<size_t> set_index_sites;   // op positions, in order
  std::vector<size_t> set_prop_sites;
  std::vector<uint64_t> jump_targets;    // ascending, 0 first
  std::vector<std::string> names;        // the name table
  std::vector<std::vector<uint16_t>> this_prop_ids;  // per call target
};

// What the inference found.
struct KindInference {
  std::vector<uint8_t> kinds;
  std::vector<uint8_t> set_index_targets;
  std::vector<uint8_t> callee_bound;
  std::vector<uint16_t> callee_of;
  std::vector<LoopReceiver> receivers;
  std::vector<std::optional<SlotStack>> entry_states;  // by op, of the last sweep
};

std::optional<KindInference> infer_register_kinds(const std::vector<JitOp>& ops, size_t reg_count,
                                                  const LoopFacts& facts, const std::vector<LoopCallTarget>& calls,
                                                  const std::vector<std::string>& prop_names,
                                                  std::vector<uint8_t> kinds);

// The body of `ombrix_loop` into `builder`; false rejects the loop.
bool emit_loop_function(machine::FunctionBuilder& builder, const std::unordered_map<std::string, machine::FuncRef>& helpers,
                        const std::vector<JitOp>& ops, const LoopFacts& facts, const KindInference& inference,
                        const std::vector<std::string>& math_names, const std::vector<LoopCallTarget>& calls);

// Whether OMBRIX_JIT_DEBUG is "2" now: the lowering's trace lines.
bool lowering_trace_on();

}  // namespace js::loop_lowering
