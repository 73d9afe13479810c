#pragma once
// The JIT's intermediate form: a small stack machine made from the bytecode,
// one op per bytecode instruction of a loop, and the records that carry a
// translated loop.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "js/bytecode.h"
#include "js/value.h"

namespace js {

// In declaration order; the order is the tag number.
enum class JitOpTag : uint8_t {
  PushNum, PushBool, PushStrVal, TypeOf, LoadReg, StoreReg, DeclareReg, DeclareLetReg, Bin, Neg, BitNot, Not,
  IterArr, GetIndex, SetIndex, ArrayPush, SetProp, GetProp, MakeObject, ArrayLen, JumpIfFalseExit,
  JumpIfFalseInner, JumpInner, Back, Pop, PopCompletion, ClearCompletion, Dup, StrCharCodeAt, MathCall, LoadArg,
  LoadLocal, StoreLocal, DeclareLocal, PushUndef, PopVal, CallInline, CallInlineRecv, SelfCall, LoadUpvalue,
  LoadThisProp, Nop,
  // The bytecode's conversions and stack shuffles: ToNumeric(mode) with the
  // four numeric modes of ToNum, the two-value Dup and Swap(k).
  ToNumeric, Dup2, Swap
};
inline constexpr int kJitOpTagCount = 45;
const char* jit_op_name(JitOpTag tag);

// The keys of an object literal, shared by the op and its copies.
using LiteralKeys = std::vector<Rc<StrData>>;

// One op. Fields by tag:
//   PushNum num; PushBool flag; PushStrVal text; Bin flag (a BinOp);
//   ToNumeric flag (kToNumber .. kDecrement); Swap a (the sink count);
//   LoadReg/StoreReg/DeclareReg/DeclareLetReg a (register);
//   GetProp/SetProp/ArrayLen a (property name); ArrayPush a (argument count);
//   MathCall a (Math name), b (argument count); CallInline a (call name),
//   b (argument count); CallInlineRecv a (call name), b (property), c (count);
//   MakeObject keys, flag (simple); JumpIfFalseInner/JumpInner target.
struct JitOp {
  JitOpTag tag = JitOpTag::Nop;
  uint8_t flag = 0;
  uint16_t a = 0, b = 0, c = 0;
  uint64_t target = 0;
  double num = 0;
  Rc<StrData> text;
  std::shared_ptr<const LiteralKeys> keys;

  JitOp() = default;
  explicit JitOp(JitOpTag t) : tag(t) {}
  JitOp(JitOpTag t, uint16_t operand) : tag(t), a(operand) {}
};

// The text form of an op: its name, then the unnamed fields in parentheses
// ("PushNum(1.0)", "LoadReg(3)", "Bin(Add)"), or for the calls the named
// fields in braces ("MathCall { method: 0, argc: 1 }").
std::string jit_op_text(const JitOp& op);

// The translation of one loop, header h to backward jump p: op i stands for
// instruction h + i, the last op is Back.
struct TranslatedLoop {
  std::vector<JitOp> ops;
  std::vector<std::string> regs;
  std::vector<bool> var_regs, let_regs;
  std::vector<std::string> math_names, prop_names, call_names;
  std::set<std::string> written_names;
};

// The translation of one function body: straight-line or forward-branching
// code, ending without Back (running past the last op returns the top of the
// stack). LoadUpvalue k reads free[k], LoadThisProp k this_props[k].
struct JitFunction {
  std::vector<JitOp> ops;
  std::vector<std::string> free;
  uint16_t locals = 0;
  std::vector<std::string> this_props;
  // Whether a SelfCall op is among the ops (set by the hot-function tier
  // when it keeps the translation, so a call need not look again).
  bool calls_itself = false;
};

// One resolved call target of a loop, for the call name of the same index:
// the callee's translated body, the current values of its free variables,
// the Function value whose definition a call at run time must match (it
// keeps the definition alive) and its declared parameter count.
struct InlineCallee {
  std::shared_ptr<const JitFunction> body;
  std::vector<Value> free_values;
  Value function;
  size_t params = 0;
};

// The listing of a translated loop: one "<i> text" line per op, then its
// name tables (used by the region dump and by tests).
std::string translated_loop_listing(const TranslatedLoop& loop);

// A name table: dense u16 indices in order of first use; full at 65,536.
class NameTable {
 public:
  std::optional<uint16_t> intern(std::string_view name);
  std::optional<uint16_t> find(std::string_view name) const;
  std::vector<std::string> take() { return std::move(names_); }
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::unordered_map<std::string, uint16_t> index_;
  std::vector<std::string> names_;
};

// The translation of instructions `header` to `jump` of `ops`; none when
// the loop holds anything the tiers do not run. The caller guarantees that
// header < jump, jump is inside the vector and ops[jump] is a Jump to header.
std::optional<TranslatedLoop> jit_translate_loop(const std::vector<Op>& ops, uint64_t header, uint64_t jump);

// The listing of a translated function: one "<i> text" line per op, then
// its locals count and its name lists.
std::string translated_function_listing(const JitFunction& fn);

struct FnDef;
// The translation of the body of `def`, which starts at its entry in `ops`;
// none when it holds anything the function tiers do not run. With self calls
// allowed, a call of the function's own name read as a free variable becomes
// SelfCall; with this-properties allowed, `this.name` reads become
// LoadThisProp. At most 256 instructions are looked at.
std::optional<JitFunction> jit_translate_function(const std::vector<Op>& ops, const FnDef& def, bool self_calls,
                                                  bool this_props);

// Swap(sink) on a stack of any entries, as the bytecode's Swap moves
// values: sink 0 swaps the two top entries, sink k moves the second entry
// down below k others (the top stays); false when the stack is too short.
template <class Stack>
bool jit_swap_entries(Stack& stack, size_t sink) {
  if (stack.size() < sink + 2) return false;
  if (sink == 0) std::swap(stack[stack.size() - 1], stack[stack.size() - 2]);
  else std::rotate(stack.end() - 2 - static_cast<ptrdiff_t>(sink), stack.end() - 2, stack.end() - 1);
  return true;
}

// The op of an instruction that both translations turn into the same op:
// the pushes of numbers, booleans and undefined, the operators, the numeric
// conversions and Swap; none for every other instruction.
std::optional<JitOp> jit_value_op(const Op& op);

// The Math functions a loop may call as MathCall: the realm's built-in Math
// natives but random (its result is not a function of its arguments).
bool jit_math_inlinable(std::string_view name);

// Whether a dotted callee text splits into a receiver and a method, both
// plain names.
std::optional<std::pair<std::string, std::string>> jit_split_member_path(std::string_view name);

}  // namespace js
