#pragma once
// The machine-code generator the native JIT tiers build on, as a small facade:
// a module owns the executable memory of the functions defined in it; a
// function is built from blocks with typed parameters (filled by parallel
// copies on every edge), SSA values of four types, mutable variables, 8-byte
// aligned stack slots, direct calls and jump / brif / return. Only
// machine_code.cpp knows the back end (asmjit's x86 Compiler), so another one
// can sit behind this header later.
//
// Executable memory is the module's own: code is copied into a private
// read-write mapping that is then made read-execute before anything runs, so
// no page is ever writable and executable; it is unmapped with the module.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace js::machine {

// I8 holds a boolean 0 or 1; I32 and I64 integers (signedness is the
// operation's); F64 a double.
enum class Type : uint8_t { I8, I32, I64, F64 };

// An SSA value, a block, a variable and a function of one module or builder.
struct Value {
  uint32_t id = ~0u;
  bool valid() const { return id != ~0u; }
};
struct Block {
  uint32_t id = ~0u;
};
struct Variable {
  uint32_t id = ~0u;
};
struct FuncRef {
  uint32_t id = ~0u;
};
struct StackSlot {
  uint32_t id = ~0u;
};

struct Signature {
  std::vector<Type> params;
  std::optional<Type> result;
};

// The steps a module can fail at, in the order they run. The names are the
// texts the native tiers report.
enum class Step : uint8_t { IsaSetup, SymbolDeclaration, FunctionDeclaration, FunctionDefinition, ExecutableMapping };
const char* step_name(Step step);
// Test seam: the next time `step` runs (on any thread) it fails as if the
// back end had refused; none clears it. A failed injected step clears it.
void inject_failure(std::optional<Step> step);

// The generator's settings, set by name and value. Known: "use_colocated_libcalls"
// ("false": helpers are called through absolute addresses), "is_pic" ("false")
// and "opt_level" ("speed"). Any other name or value is refused.
class Settings {
 public:
  bool set(std::string_view name, std::string_view value);

 private:
  bool colocated_ = true, pic_ = true;
  bool speed_ = false;
};

// Integer and float comparisons. The float ones are ordered (false when
// either operand is NaN) except NotEqual and Unordered.
enum class IntCC : uint8_t { Equal, NotEqual, SignedLess, SignedLessEqual, SignedGreater, SignedGreaterEqual,
                             UnsignedLess, UnsignedLessEqual, UnsignedGreater, UnsignedGreaterEqual };
enum class FloatCC : uint8_t { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Ordered, Unordered };

class Module;

// Builds the body of one declared function. Instructions go to the current
// block (see switch_to_block); a block ends with jump, brif or ret.
class FunctionBuilder {
 public:
  ~FunctionBuilder();
  FunctionBuilder(const FunctionBuilder&) = delete;
  FunctionBuilder& operator=(const FunctionBuilder&) = delete;

  // The entry block's parameters are the signature's.
  Block entry_block() const;
  Block create_block();
  Value append_block_param(Block block, Type type);
  // A copy: making blocks moves the builder's block records.
  std::vector<Value> block_params(Block block) const;
  void switch_to_block(Block block);
  Type type_of(Value v) const;

  // Constants.
  Value iconst(Type type, int64_t value);
  Value f64const(double value);
  // Floats.
  Value fadd(Value a, Value b);
  Value fsub(Value a, Value b);
  Value fmul(Value a, Value b);
  Value fdiv(Value a, Value b);
  Value fneg(Value x);
  Value fabs(Value x);
  Value sqrt(Value x);
  Value floor(Value x);
  Value ceil(Value x);
  Value trunc(Value x);
  // NaN when either is NaN; +0 is above -0.
  Value fmin(Value a, Value b);
  Value fmax(Value a, Value b);
  Value fcmp(FloatCC cc, Value a, Value b);  // I8
  // Integers (both operands of one type; shift counts are masked by the width).
  Value iadd(Value a, Value b);
  Value isub(Value a, Value b);
  Value band(Value a, Value b);
  Value bor(Value a, Value b);
  Value bxor(Value a, Value b);
  Value bnot(Value x);
  Value ishl(Value a, Value count);
  Value sshr(Value a, Value count);
  Value ushr(Value a, Value count);
  // The unsigned remainder of two I32 values; `b` must not be zero.
  Value urem(Value a, Value b);
  Value icmp(IntCC cc, Value a, Value b);  // I8
  // Conversions. The saturating ones truncate toward zero, give 0 for NaN and
  // the type's limit for values beyond it.
  Value fcvt_to_sint_sat(Type to, Value x);  // I32 or I64
  Value fcvt_to_uint_sat(Type to, Value x);  // I32
  Value fcvt_from_sint(Value x);             // I32 or I64 to F64
  Value fcvt_from_uint(Value x);             // I32 to F64
  Value uextend(Type to, Value x);
  Value sextend(Type to, Value x);
  Value ireduce(Type to, Value x);
  Value bitcast(Type to, Value x);  // I64 <-> F64
  Value select(Value cond, Value if_true, Value if_false);
  // Memory: `address` is an I64; offsets in bytes.
  Value load(Type type, Value address, int32_t offset);
  // A narrow element: 8 or 16 bits, zero- or sign-extended to an I32, or a
  // 32-bit float widened to an F64.
  enum class Narrow : uint8_t { U8, S8, U16, S16, F32 };
  Value load_narrow(Narrow kind, Value address, int32_t offset);
  void store(Value v, Value address, int32_t offset);
  StackSlot create_stack_slot(uint32_t bytes);  // 8-byte aligned
  Value stack_addr(StackSlot slot, int32_t offset);
  // Variables: one mutable location each; use_var reads its current value.
  Variable declare_var(Type type);
  void def_var(Variable var, Value v);
  Value use_var(Variable var);
  // Control flow.
  void jump(Block target, const std::vector<Value>& args);
  void brif(Value cond, Block then_block, const std::vector<Value>& then_args, Block else_block,
            const std::vector<Value>& else_args);
  void ret(const std::vector<Value>& values);
  // A direct call; the result, when the callee's signature has one.
  std::optional<Value> call(FuncRef callee, const std::vector<Value>& args);

  struct Impl;

 private:
  friend class Module;
  explicit FunctionBuilder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// One compilation unit: imported helpers (by name and address), functions
// declared and defined in it, and the executable memory they end in.
class Module {
 public:
  // "isa setup": the host processor must be x86-64 with SSE4.1.
  static std::unique_ptr<Module> create(const Settings& settings);
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // "symbol declaration".
  std::optional<FuncRef> import_function(std::string_view name, const void* address, const Signature& sig);
  // "function declaration".
  std::optional<FuncRef> declare_function(std::string_view name, const Signature& sig);
  // A builder for a declared function. A builder may call imports and the
  // function it builds; one builder at a time.
  std::unique_ptr<FunctionBuilder> build_function(FuncRef fn);
  // "function definition": register allocation and encoding.
  bool define_function(FunctionBuilder& builder);
  // "executable mapping": the defined code, copied to its own pages and made
  // read-execute. After it no function can be added.
  bool finalize_definitions();
  // The entry address of a defined function after finalize_definitions.
  const void* function_address(FuncRef fn) const;
  // The mapped bytes (0 before finalize_definitions).
  size_t mapped_bytes() const;
  const void* mapped_base() const;

  struct Impl;

 private:
  Module();
  std::unique_ptr<Impl> impl_;
};

}  // namespace js::machine
