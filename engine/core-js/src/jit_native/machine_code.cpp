// The machine-code facade over asmjit's x86 Compiler (virtual registers,
// its register allocator and encoder). Values are virtual registers written
// once; a block parameter is one virtual register that every edge into the
// block fills; a variable is one virtual register that reads copy out of.
// The finished code is copied into pages of the module's own (read-write
// while copying, read-execute from then on) instead of asmjit's runtime,
// whose default maps pages writable and executable at once.
#include "jit_native/machine_code.h"

#include <sys/mman.h>
#include <unistd.h>

#include <asmjit/x86.h>

#include <atomic>
#include <cstring>

namespace js::machine {

namespace {

namespace aj = asmjit;
namespace x86 = asmjit::x86;

// Numeric value of the Step that is to fail next, or -1 when none is armed. Relaxed ordering is
// enough because no other data is published through this flag.
std::atomic<int> g_injected_step{-1};

// Whether the seam asks `step` to fail now (once).
bool injected(Step step) {
  // The plain load comes first, so an unarmed or different step does no atomic write. The exchange
  // then puts -1 back; when two threads ask about the same armed step at once, one gets true and
  // the other finds the flag already cleared.
  int want = static_cast<int>(step);
  return g_injected_step.load(std::memory_order_relaxed) == want &&
         g_injected_step.compare_exchange_strong(want, -1);
}

// An I8 travels as a 32-bit integer in signatures, matching make(), which gives it a 32-bit
// register. This is also why call() can accept an I8 argument where the callee wants an I32.
aj::TypeId type_id_of(Type t) {
  switch (t) {
    case Type::I8:
    case Type::I32: return aj::TypeId::kInt32;
    case Type::I64: return aj::TypeId::kInt64;
    case Type::F64: return aj::TypeId::kFloat64;
  }
  return aj::TypeId::kVoid;
}

// Imported functions and generated ones share the host's C calling convention, so C++ code can
// call the result through a plain function pointer and generated code can call C++ helpers. A
// missing result becomes void.
aj::FuncSignatureBuilder signature_of(const Signature& sig) {
  aj::FuncSignatureBuilder b(aj::CallConvId::kHost);
  b.setRet(sig.result ? type_id_of(*sig.result) : aj::TypeId::kVoid);
  for (Type t : sig.params) b.addArg(type_id_of(t));
  return b;
}

}  // namespace

// Remembers that the emitter refused something; the definition then fails.
class ErrorFlag : public asmjit::ErrorHandler {
 public:
  // The handler returns instead of throwing, so emission goes on after an error and the flag stays
  // set. define_function reads it to reject the whole function.
  void handleError(asmjit::Error, const char*, asmjit::BaseEmitter*) override { failed = true; }
  bool failed = false;
};

// One call argument already placed in a register: `xmm` is the valid member when is_float is set,
// `gp` otherwise.
struct ValueRegister {
  bool is_float;
  asmjit::x86::Gp gp;
  asmjit::x86::Xmm xmm;
};

// A function's index in Module::Impl::functions is its FuncRef id. Entries are appended and not
// removed, so ids stay valid as the list grows.
struct FunctionInfo {
  std::string name;
  Signature sig;
  const void* address = nullptr;  // imports
  bool imported = false, defined = false;
  // Meaningful once `defined` is set; define_function fills both in together.
  uint32_t label_id = 0;  // defined functions: their entry in the code
};

const char* step_name(Step step) {
  switch (step) {
    case Step::IsaSetup: return "isa setup";
    case Step::SymbolDeclaration: return "symbol declaration";
    case Step::FunctionDeclaration: return "function declaration";
    case Step::FunctionDefinition: return "function definition";
    case Step::ExecutableMapping: return "executable mapping";
  }
  return "";
}

// Arms one failure, replacing any step armed before; nullopt disarms. The step is consumed by the
// first injected() call that asks for it.
void inject_failure(std::optional<Step> step) {
  g_injected_step.store(step ? static_cast<int>(*step) : -1, std::memory_order_relaxed);
}

// Each known name is accepted with a single value and everything else returns false, including a
// known name with another value: ("is_pic", "true") is refused and leaves pic_ as it was.
bool Settings::set(std::string_view name, std::string_view value) {
  if (name == "use_colocated_libcalls" && value == "false") {
    colocated_ = false;
    return true;
  }
  if (name == "is_pic" && value == "false") {
    pic_ = false;
    return true;
  }
  if (name == "opt_level" && value == "speed") {
    speed_ = true;
    return true;
  }
  return false;
}

// State shared by all functions of the module. Their code collects in the one CodeHolder, which is
// why `building` lets a single FunctionBuilder exist at a time. `finalized` closes the module to
// new imports, declarations and builders.
struct Module::Impl {
  aj::Environment env;
  aj::CodeHolder code;
  std::vector<FunctionInfo> functions;
  bool building = false, finalized = false;
  void* base = nullptr;
  size_t mapped = 0;

  // `base` is set at the very end of a successful finalize_definitions, whose failure paths unmap
  // for themselves. Destroying the module therefore invalidates every address that
  // function_address handed out.
  ~Impl() {
    if (base) munmap(base, mapped);
  }
};

// Emission state of one function. It holds a reference to the module's state, so the builder has
// to be destroyed before its Module. A Value, Block, Variable or StackSlot is an index into the
// vectors below.
struct FunctionBuilder::Impl {
  Module::Impl& module;
  FuncRef fn;
  // Declared before `cc` so that it is constructed first and destroyed last: the compiler keeps a
  // pointer to it as its error handler.
  ErrorFlag errors;
  x86::Compiler cc;
  aj::FuncNode* func = nullptr;

  // A value is a register, or lazy: a constant or a compare, emitted into a
  // fresh register at each use (its operands are values written once), so a
  // constant can be an immediate and a compare that only a brif reads
  // becomes a conditional jump.
  enum class Lazy : uint8_t { No, Constant, IntCompare, FloatCompare };
  // For a lazy value gp and xmm stay empty and the fields from `lazy` on describe what to emit:
  // `imm` or `fimm` for a constant, and `cond` with operands `a` and `b` for a compare, where
  // `cond` is the number of the IntCC or FloatCC.
  struct ValueInfo {
    Type type;
    x86::Gp gp;
    x86::Xmm xmm;
    Lazy lazy = Lazy::No;
    int64_t imm = 0;
    double fimm = 0;
    uint8_t cond = 0;
    Value a, b;
  };
  // `params` are registers that edge_copies writes before control reaches `label`.
  struct BlockInfo {
    aj::Label label;
    std::vector<Value> params;
  };
  std::vector<ValueInfo> values;
  std::vector<BlockInfo> blocks;
  std::vector<Value> variables;
  std::vector<x86::Mem> slots;

  Impl(Module::Impl& m, FuncRef f) : module(m), fn(f), cc(&m.code) { cc.setErrorHandler(&errors); }

  // Marks the definition as failed without stopping. Methods go on and return placeholder values
  // of some valid type, so callers can keep building without a check after each step;
  // define_function reports the failure at the end.
  void fail() { errors.failed = true; }

  // A value with a register of its own, emitted nowhere yet: the register is undefined until the
  // caller writes it. I8 and I32 both use a 32-bit register. Pushing onto `values` may reallocate
  // it, so no reference into that vector may be held across this call.
  Value make(Type type) {
    ValueInfo info{type, {}, {}};
    switch (type) {
      case Type::I8:
      case Type::I32: info.gp = cc.newGpd(); break;
      case Type::I64: info.gp = cc.newGpq(); break;
      case Type::F64: info.xmm = cc.newXmmSd(); break;
    }
    values.push_back(info);
    return Value{static_cast<uint32_t>(values.size() - 1)};
  }
  // Allocates no register and emits nothing; materialize() or a user of the immediate does that at
  // the point of use.
  Value make_lazy(const ValueInfo& info) {
    values.push_back(info);
    return Value{static_cast<uint32_t>(values.size() - 1)};
  }
  bool known(Value v) const { return v.id < values.size(); }
  // 64-bit instructions sign-extend a 32-bit immediate, so the range is the signed one. As an I64,
  // 4294967295 does not fit: encoded in 32 bits it would be read back as -1. Such a constant goes
  // through a register instead.
  static bool fits_imm32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }
  // The value's constant when it is a lazy integer constant that fits an
  // immediate.
  std::optional<int64_t> imm32_of(Value v) const {
    if (!known(v)) return std::nullopt;
    const ValueInfo& i = values[v.id];
    if (i.lazy != Lazy::Constant || i.type == Type::F64 || !fits_imm32(i.imm)) return std::nullopt;
    return i.imm;
  }

  // A lazy value emitted into fresh registers.
  ValueInfo materialize(ValueInfo i) {
    // The result is not stored back into `values`, so every use emits the value again. A register
    // filled on one path is thus not relied on in a block reached by another path.
    ValueInfo out{i.type, {}, {}};
    switch (i.lazy) {
      case Lazy::No: return i;
      case Lazy::Constant:
        if (i.type == Type::F64) {
          out.xmm = cc.newXmmSd();
          // The test is on the bits and not on `fimm == 0`, because -0.0 compares equal to 0. Its
          // sign bit is set, so it is loaded from the constant pool, while +0.0 becomes a plain
          // xorps.
          uint64_t bits;
          std::memcpy(&bits, &i.fimm, 8);
          if (bits == 0) cc.xorps(out.xmm, out.xmm);
          else cc.movsd(out.xmm, f64_constant(i.fimm));
        } else {
          out.gp = i.type == Type::I64 ? cc.newGpq() : cc.newGpd();
          // Writing the 32-bit half clears the upper half too, so this zeroes an I64 as well. The
          // xor changes the flags, which is why constants must be in registers before a compare
          // whose flags are still to be read.
          if (i.imm == 0) cc.xor_(out.gp.r32(), out.gp.r32());
          else cc.mov(out.gp, aj::Imm(i.imm));
        }
        return out;
      // Order matters here: both operands are fetched first, since that may itself emit code that
      // changes flags; then the result is zeroed, because setcc writes just the low byte and xor
      // would destroy the flags; the cmp comes last before the setcc.
      case Lazy::IntCompare: {
        out.gp = cc.newGpd();
        x86::Gp ga = any_gp(i.a);
        std::optional<int64_t> bi = imm32_of(i.b);
        x86::Gp gb = bi ? x86::Gp() : any_gp(i.b);
        cc.xor_(out.gp, out.gp);
        if (bi) cc.cmp(ga, aj::Imm(*bi));
        else cc.cmp(ga, gb);
        // Indexed by the numeric value of IntCC, so the order must follow that enum: equal, not
        // equal, four signed orderings, four unsigned ones. kTrue and kFalse in jump_if depend on
        // the same order.
        static constexpr aj::InstId kSet[] = {x86::Inst::kIdSete,  x86::Inst::kIdSetne, x86::Inst::kIdSetl,
                                              x86::Inst::kIdSetle, x86::Inst::kIdSetg,  x86::Inst::kIdSetge,
                                              x86::Inst::kIdSetb,  x86::Inst::kIdSetbe, x86::Inst::kIdSeta,
                                              x86::Inst::kIdSetae};
        cc.emit(kSet[i.cond], out.gp.r8());
        return out;
      }
      case Lazy::FloatCompare: out.gp = float_compare(static_cast<FloatCC>(i.cond), xmm(i.a), xmm(i.b)); return out;
    }
    return out;
  }

  // (x ? y) as 0 or 1 in a new register. ucomisd sets ZF, PF and CF all to 1
  // for an unordered pair, so "above" (CF = 0 and ZF = 0) and "above or
  // equal" (CF = 0) are false for NaN.
  x86::Gp float_compare(FloatCC c, const x86::Xmm& xa, const x86::Xmm& xb) {
    // Less and LessEqual swap the operands so that they too can use "above" tests: 1 < 2 becomes
    // ucomisd(2, 1), which is above and gives 1. A "below" test would read CF = 1 and come out
    // true for NaN.
    x86::Gp r = cc.newGpd();
    // Equality needs ZF and PF together. For NaN == NaN, ZF = 1 sets r to 1, but PF = 1 leaves t
    // at 0, and the final `and` gives 0. NotEqual combines the opposite flags with `or` and gives
    // 1.
    const bool two_flags = c == FloatCC::Equal || c == FloatCC::NotEqual;
    x86::Gp t = two_flags ? cc.newGpd() : x86::Gp();
    // Both registers are cleared ahead of ucomisd, since xor would overwrite the flags it sets.
    cc.xor_(r, r);
    if (two_flags) cc.xor_(t, t);
    switch (c) {
      case FloatCC::Less: cc.ucomisd(xb, xa); cc.seta(r.r8()); break;
      case FloatCC::LessEqual: cc.ucomisd(xb, xa); cc.setae(r.r8()); break;
      case FloatCC::Greater: cc.ucomisd(xa, xb); cc.seta(r.r8()); break;
      case FloatCC::GreaterEqual: cc.ucomisd(xa, xb); cc.setae(r.r8()); break;
      case FloatCC::Equal:
        cc.ucomisd(xa, xb);
        cc.sete(r.r8());
        cc.setnp(t.r8());
        cc.and_(r, t);
        break;
      case FloatCC::NotEqual:
        cc.ucomisd(xa, xb);
        cc.setne(r.r8());
        cc.setp(t.r8());
        cc.or_(r, t);
        break;
      case FloatCC::Ordered: cc.ucomisd(xa, xb); cc.setnp(r.r8()); break;
      case FloatCC::Unordered: cc.ucomisd(xa, xb); cc.setp(r.r8()); break;
    }
    return r;
  }

  // Jumps to `target` when `cond` is (`when` true) or is not (false) non-zero;
  // a lazy compare becomes the compare and its conditional jump.
  void jump_if(Value cond, bool when, const aj::Label& target) {
    if (!known(cond)) return fail();
    const ValueInfo i = values[cond.id];
    // The compare is emitted right before its jump and no 0 or 1 is produced. Operands are fetched
    // before the cmp, so loading a lazy one cannot disturb the flags.
    if (i.lazy == Lazy::IntCompare) {
      x86::Gp ga = any_gp(i.a);
      std::optional<int64_t> bi = imm32_of(i.b);
      if (bi) cc.cmp(ga, aj::Imm(*bi));
      else cc.cmp(ga, any_gp(i.b));
      static constexpr aj::InstId kTrue[] = {x86::Inst::kIdJe, x86::Inst::kIdJne, x86::Inst::kIdJl, x86::Inst::kIdJle,
                                             x86::Inst::kIdJg, x86::Inst::kIdJge, x86::Inst::kIdJb, x86::Inst::kIdJbe,
                                             x86::Inst::kIdJa, x86::Inst::kIdJae};
      // Entry by entry the negation of kTrue: the condition that holds exactly when the one at the
      // same index does not.
      static constexpr aj::InstId kFalse[] = {x86::Inst::kIdJne, x86::Inst::kIdJe, x86::Inst::kIdJge, x86::Inst::kIdJg,
                                              x86::Inst::kIdJle, x86::Inst::kIdJl, x86::Inst::kIdJae, x86::Inst::kIdJa,
                                              x86::Inst::kIdJbe, x86::Inst::kIdJb};
      cc.emit(when ? kTrue[i.cond] : kFalse[i.cond], target);
      return;
    }
    if (i.lazy == Lazy::FloatCompare) {
      x86::Xmm xa = xmm(i.a), xb = xmm(i.b);
      auto c = static_cast<FloatCC>(i.cond);
      switch (c) {
        // a < b is b > a; an unordered pair sets CF, so "below or equal" and
        // "below" are the false sides.
        case FloatCC::Less:
        case FloatCC::Greater:
          if (c == FloatCC::Less) cc.ucomisd(xb, xa);
          else cc.ucomisd(xa, xb);
          if (when) cc.ja(target);
          else cc.jbe(target);
          return;
        case FloatCC::LessEqual:
        case FloatCC::GreaterEqual:
          if (c == FloatCC::LessEqual) cc.ucomisd(xb, xa);
          else cc.ucomisd(xa, xb);
          if (when) cc.jae(target);
          else cc.jb(target);
          return;
        case FloatCC::Equal:
        case FloatCC::NotEqual: {
          cc.ucomisd(xa, xb);
          // Equal holds when ZF = 1 and PF = 0; NotEqual is its negation.
          const bool jump_on_equal = (c == FloatCC::Equal) == when;
          // An unordered pair also sets ZF, so `je` alone would take NaN as equal; the `jp` steps
          // over it first. In the other branch NaN must count as unequal: `jne` misses it because
          // ZF = 1, and the `jp` that follows catches it.
          if (jump_on_equal) {
            aj::Label skip = cc.newLabel();
            cc.jp(skip);
            cc.je(target);
            cc.bind(skip);
          } else {
            cc.jne(target);
            cc.jp(target);
          }
          return;
        }
        case FloatCC::Ordered:
        case FloatCC::Unordered:
          cc.ucomisd(xa, xb);
          if ((c == FloatCC::Unordered) == when) cc.jp(target);
          else cc.jnp(target);
          return;
      }
      return;
    }
    // A plain register or a constant: there are no flags to reuse, so the value is tested against
    // zero.
    x86::Gp c = any_gp(cond);
    cc.test(c.r32(), c.r32());
    if (when) cc.jnz(target);
    else cc.jz(target);
  }
  // The value's register when it has type `t` (any integer type when t is
  // I32 and `any_int`); a mismatch fails the definition.
  const ValueInfo& info(Value v) {
    // An unknown id fails the definition and yields this I64 placeholder with empty registers. The
    // returned reference lasts until `values` grows, so the accessors below work on a copy.
    static const ValueInfo kNone{Type::I64, {}, {}};
    if (!known(v)) {
      fail();
      return kNone;
    }
    return values[v.id];
  }
  // Demands exactly type `t`. After a mismatch the caller still gets a general register, fresh if
  // the value was a float, so that emission can continue until the failure is reported.
  x86::Gp gp(Value v, Type t) {
    const ValueInfo i = materialize(info(v));
    if (i.type != t) fail();
    return i.type == Type::F64 ? cc.newGpq() : i.gp;
  }
  // Accepts any integer type. A value with its own register returns that register, which can be
  // written to; a lazy one returns a new register on each call, so a write to it would be lost.
  x86::Gp any_gp(Value v) {
    const ValueInfo i = materialize(info(v));
    if (i.type == Type::F64) {
      fail();
      return cc.newGpq();
    }
    return i.gp;
  }
  x86::Xmm xmm(Value v) {
    const ValueInfo i = materialize(info(v));
    if (i.type != Type::F64) {
      fail();
      return cc.newXmmSd();
    }
    return i.xmm;
  }
  Type type(Value v) { return info(v).type; }

  // `to` must come from make(), as parameters, variables and temporaries do: for a lazy
  // destination the write would land in a throwaway register. The zero case uses xor and changes
  // the flags, so copies must not sit between a compare and its jump; brif emits them after the
  // jump.
  void copy(Value to, Value from) {
    if (type(to) != type(from)) {
      fail();
      return;
    }
    if (std::optional<int64_t> k = imm32_of(from)) {
      x86::Gp r = any_gp(to);
      if (*k == 0) cc.xor_(r.r32(), r.r32());
      else cc.mov(r, aj::Imm(*k));
    } else if (type(to) == Type::F64) {
      cc.movapd(xmm(to), xmm(from));
    } else {
      cc.mov(any_gp(to), any_gp(from));
    }
  }

  // The parallel copy of an edge: through fresh temporaries when an argument
  // is itself one of the target's parameters (a permutation of them).
  void edge_copies(Block target, const std::vector<Value>& args) {
    if (target.id >= blocks.size()) {
      fail();
      return;
    }
    const std::vector<Value> params = blocks[target.id].params;
    if (params.size() != args.size()) {
      fail();
      return;
    }
    // Compares read their operands, which the copies may overwrite: they
    // are emitted first.
    std::vector<Value> args_in = args;
    for (Value& a : args_in) {
      // Constants can stay lazy because they read no register, which also lets copy() use them as
      // immediates.
      if (!known(a) || values[a.id].lazy == Lazy::No || values[a.id].lazy == Lazy::Constant) continue;
      Value t = make(type(a));
      cc.mov(any_gp(t), any_gp(a));
      a = t;
    }
    return edge_copies_in_order(params, args_in);
  }
  void edge_copies_in_order(const std::vector<Value>& params, const std::vector<Value>& args) {
    // With parameters (p0, p1) holding 1 and 2 and arguments (p1, p0), direct copies would set p0
    // = 2 and then p1 = 2. Through temporaries the result is 2 and 1. An argument equal to the
    // parameter at its own position is no overlap; that copy is skipped.
    bool overlap = false;
    for (size_t i = 0; i < args.size() && !overlap; ++i)
      for (size_t j = 0; j < params.size(); ++j)
        if (i != j && args[i].id == params[j].id) overlap = true;
    if (!overlap) {
      for (size_t i = 0; i < args.size(); ++i)
        if (args[i].id != params[i].id) copy(params[i], args[i]);
      return;
    }
    // All arguments are read before the first parameter is written, which makes the order of the
    // second set of copies irrelevant.
    std::vector<Value> temps;
    for (Value a : args) {
      Value t = make(type(a));
      copy(t, a);
      temps.push_back(t);
    }
    for (size_t i = 0; i < args.size(); ++i) copy(params[i], temps[i]);
  }

  // The constant goes into the pool of the function being compiled and is used as a memory
  // operand.
  x86::Mem f64_constant(double d) { return cc.newDoubleConst(aj::ConstPoolScope::kLocal, d); }

  // x86 arithmetic overwrites its first operand, so the left side is copied into a new register
  // and `emit` works on that; `a` and `b` keep their values for later uses.
  Value float_binary(Value a, Value b, void (*emit)(x86::Compiler&, const x86::Xmm&, const x86::Xmm&)) {
    x86::Xmm xa = xmm(a), xb = xmm(b);
    Value d = make(Type::F64);
    cc.movapd(xmm(d), xa);
    emit(cc, xmm(d), xb);
    return d;
  }
  // Both operands need the same integer type, which is also the result's. The left side is copied
  // first because the instruction overwrites it. A right side that is a small constant becomes an
  // immediate; a lazy compare is turned into a 0 or 1 in a register.
  Value int_binary(Value a, Value b, aj::InstId inst) {
    Type t = type(a);
    if (t == Type::F64 || type(b) != t) fail();
    Value d = make(t == Type::F64 ? Type::I64 : t);
    x86::Gp r = any_gp(d);
    cc.mov(r, any_gp(a));
    if (std::optional<int64_t> k = imm32_of(b)) cc.emit(inst, r, aj::Imm(*k));
    else cc.emit(inst, r, any_gp(b));
    return d;
  }
  // `kind` is 0 for left, 1 for arithmetic right and anything else for logical right. The count
  // may have a different type from `a`; the processor uses its low 5 bits for 32-bit registers and
  // low 6 for 64-bit ones, so shifting an I32 by 33 shifts it by 1.
  Value shift(Value a, Value count, int kind) {
    Type t = type(a);
    x86::Gp c = any_gp(count);
    if (t == Type::F64) fail();
    Value d = make(t == Type::F64 ? Type::I64 : t);
    x86::Gp r = any_gp(d);
    cc.mov(r, any_gp(a));
    // The count goes through a register of its own: the encoding wants it in cl.
    x86::Gp cl = cc.newGpd();
    cc.mov(cl, c.r32());
    if (kind == 0) cc.shl(r, cl.r8());
    else if (kind == 1) cc.sar(r, cl.r8());
    else cc.shr(r, cl.r8());
    return d;
  }
  // The bits of a float in a new general register. The float goes through a
  // register of its own first: when the register allocator has spilled a
  // value it rewrites the operand of `movq gp, xmm` to memory, and asmjit
  // then encodes the MMX load `movq mm, m64` instead of a load of the gp.
  x86::Gp float_bits(const x86::Xmm& src) {
    x86::Xmm held = cc.newXmmSd();
    cc.movapd(held, src);
    x86::Gp bits = cc.newGpq();
    cc.movq(bits, held);
    return bits;
  }
  // Float bit operations through a general register: negate or clear the sign.
  Value sign_op(Value x, bool negate) {
    x86::Xmm src = xmm(x);
    x86::Gp bits = float_bits(src);
    if (negate) cc.btc(bits, 63);
    else cc.btr(bits, 63);
    Value d = make(Type::F64);
    cc.movq(xmm(d), bits);
    return d;
  }
  // `mode` is the rounding field of roundsd: 1 rounds down, 2 up, 3 toward zero, so -1.5 becomes
  // -2, -1 and -1. The instruction is SSE4.1, which Module::create requires.
  Value round_op(Value x, uint32_t mode) {
    x86::Xmm src = xmm(x);
    Value d = make(Type::F64);
    cc.roundsd(xmm(d), src, aj::Imm(mode | 8));  // 8: no precision exception
    return d;
  }
  // minsd and maxsd return their second operand for NaN and for a pair of zeros, so those cases
  // are split off before them. PF is tested before ZF because an unordered pair sets both.
  Value min_max(Value a, Value b, bool max) {
    x86::Xmm xa = xmm(a), xb = xmm(b);
    Value d = make(Type::F64);
    x86::Xmm r = xmm(d);
    aj::Label differ = cc.newLabel(), nan = cc.newLabel(), done = cc.newLabel();
    cc.movapd(r, xa);
    cc.ucomisd(xa, xb);
    cc.jp(nan);
    cc.jne(differ);
    // Equal: only the signs of zeros may differ; max keeps +0, min -0.
    if (max) cc.andpd(r, xb);
    else cc.orpd(r, xb);
    cc.jmp(done);
    cc.bind(differ);
    if (max) cc.maxsd(r, xb);
    else cc.minsd(r, xb);
    cc.jmp(done);
    cc.bind(nan);
    cc.addsd(r, xb);  // a NaN operand gives a NaN
    cc.bind(done);
    return d;
  }
  // `address` must be an I64. The operand carries the access size, which is what gives a store of
  // an immediate its width.
  x86::Mem memory(Type t, Value address, int32_t offset) {
    x86::Gp base = gp(address, Type::I64);
    switch (t) {
      case Type::I8: return x86::byte_ptr(base, offset);
      case Type::I32: return x86::dword_ptr(base, offset);
      case Type::I64:
      case Type::F64: return x86::qword_ptr(base, offset);
    }
    return x86::qword_ptr(base, offset);
  }
};

// ---- FunctionBuilder ----

FunctionBuilder::FunctionBuilder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Frees the module for the next build_function and for finalize_definitions, which refuses while a
// builder is alive, even one whose function is already defined.
FunctionBuilder::~FunctionBuilder() {
  if (impl_) impl_->module.building = false;
}

Block FunctionBuilder::entry_block() const { return Block{0}; }

// The label is not bound here. Jumps may target the block before switch_to_block places it, which
// is how forward branches are built.
Block FunctionBuilder::create_block() {
  impl_->blocks.push_back({impl_->cc.newLabel(), {}});
  return Block{static_cast<uint32_t>(impl_->blocks.size() - 1)};
}

// The entry block is refused since its parameters are fixed by the signature. Parameters must be
// added before the first edge into the block is emitted: edge_copies compares argument and
// parameter counts at that moment.
Value FunctionBuilder::append_block_param(Block block, Type type) {
  Value v = impl_->make(type);
  if (block.id == 0 || block.id >= impl_->blocks.size()) impl_->fail();
  else impl_->blocks[block.id].params.push_back(v);
  return v;
}

std::vector<Value> FunctionBuilder::block_params(Block block) const {
  if (block.id >= impl_->blocks.size()) return {};
  return impl_->blocks[block.id].params;
}

// Places the block at the current position. Nothing separates it from the code before, so the
// previous block must already have ended in jump, brif or ret. Block 0 is refused: it begins where
// the function does and its label is not bound.
void FunctionBuilder::switch_to_block(Block block) {
  if (block.id == 0 || block.id >= impl_->blocks.size()) return impl_->fail();
  impl_->cc.bind(impl_->blocks[block.id].label);
}

// An unknown value reports I64 and, unlike the internal type(), does not fail the definition.
Type FunctionBuilder::type_of(Value v) const { return impl_->known(v) ? impl_->values[v.id].type : Type::I64; }

Value FunctionBuilder::iconst(Type type, int64_t value) {
  Impl& m = *impl_;
  if (type == Type::F64) {
    m.fail();
    type = Type::I64;
  }
  Impl::ValueInfo info{type, {}, {}};
  info.lazy = Impl::Lazy::Constant;
  // Stores the constant in the form its register would hold: an I8 as 0 to 255 and an I32 as a
  // signed number. An I32 given as 0xFFFFFFFF is kept as -1, which fits an immediate.
  info.imm = type == Type::I64 ? value : type == Type::I8 ? (value & 0xFF) : static_cast<int32_t>(value);
  return m.make_lazy(info);
}

Value FunctionBuilder::f64const(double value) {
  Impl::ValueInfo info{Type::F64, {}, {}};
  info.lazy = Impl::Lazy::Constant;
  info.fimm = value;
  return impl_->make_lazy(info);
}

Value FunctionBuilder::fadd(Value a, Value b) {
  return impl_->float_binary(a, b, [](x86::Compiler& c, const x86::Xmm& d, const x86::Xmm& s) { c.addsd(d, s); });
}
Value FunctionBuilder::fsub(Value a, Value b) {
  return impl_->float_binary(a, b, [](x86::Compiler& c, const x86::Xmm& d, const x86::Xmm& s) { c.subsd(d, s); });
}
Value FunctionBuilder::fmul(Value a, Value b) {
  return impl_->float_binary(a, b, [](x86::Compiler& c, const x86::Xmm& d, const x86::Xmm& s) { c.mulsd(d, s); });
}
Value FunctionBuilder::fdiv(Value a, Value b) {
  return impl_->float_binary(a, b, [](x86::Compiler& c, const x86::Xmm& d, const x86::Xmm& s) { c.divsd(d, s); });
}
Value FunctionBuilder::fneg(Value x) { return impl_->sign_op(x, true); }
Value FunctionBuilder::fabs(Value x) { return impl_->sign_op(x, false); }
Value FunctionBuilder::sqrt(Value x) {
  Impl& m = *impl_;
  x86::Xmm src = m.xmm(x);
  Value d = m.make(Type::F64);
  m.cc.sqrtsd(m.xmm(d), src);
  return d;
}
Value FunctionBuilder::floor(Value x) { return impl_->round_op(x, 1); }
Value FunctionBuilder::ceil(Value x) { return impl_->round_op(x, 2); }
Value FunctionBuilder::trunc(Value x) { return impl_->round_op(x, 3); }
Value FunctionBuilder::fmin(Value a, Value b) { return impl_->min_max(a, b, false); }
Value FunctionBuilder::fmax(Value a, Value b) { return impl_->min_max(a, b, true); }

// Checks types now but emits the compare where its result is used: as 0 or 1 in a register, or
// directly as a conditional jump in brif.
Value FunctionBuilder::fcmp(FloatCC cc, Value a, Value b) {
  Impl& m = *impl_;
  if (m.type(a) != Type::F64 || m.type(b) != Type::F64) m.fail();
  Impl::ValueInfo info{Type::I8, {}, {}};
  info.lazy = Impl::Lazy::FloatCompare;
  info.cond = static_cast<uint8_t>(cc);
  info.a = a;
  info.b = b;
  return m.make_lazy(info);
}

Value FunctionBuilder::iadd(Value a, Value b) { return impl_->int_binary(a, b, x86::Inst::kIdAdd); }
Value FunctionBuilder::isub(Value a, Value b) { return impl_->int_binary(a, b, x86::Inst::kIdSub); }
Value FunctionBuilder::band(Value a, Value b) { return impl_->int_binary(a, b, x86::Inst::kIdAnd); }
Value FunctionBuilder::bor(Value a, Value b) { return impl_->int_binary(a, b, x86::Inst::kIdOr); }
Value FunctionBuilder::bxor(Value a, Value b) { return impl_->int_binary(a, b, x86::Inst::kIdXor); }
// An I8 is treated as a truth value: inverting 1 gives 0xFFFFFFFE, and keeping bit 0 makes that 0,
// while 0 becomes 1. I32 and I64 get every bit inverted.
Value FunctionBuilder::bnot(Value x) {
  Impl& m = *impl_;
  Type t = m.type(x);
  x86::Gp src = m.any_gp(x);
  Value d = m.make(t == Type::F64 ? Type::I64 : t);
  m.cc.mov(m.any_gp(d), src);
  m.cc.not_(m.any_gp(d));
  if (t == Type::I8) m.cc.and_(m.any_gp(d), 1);
  return d;
}
// Unsigned remainder of two I32 values. The divisor must not be zero, because `div` raises a
// divide error for it; callers have to branch around that case.
Value FunctionBuilder::urem(Value a, Value b) {
  Impl& m = *impl_;
  if (m.type(a) != Type::I32 || m.type(b) != Type::I32) m.fail();
  x86::Gp divisor = m.cc.newGpd();
  m.cc.mov(divisor, m.any_gp(b));
  x86::Gp lo = m.cc.newGpd(), hi = m.cc.newGpd();
  m.cc.mov(lo, m.any_gp(a));
  // `div` takes hi:lo as a 64-bit dividend, so the upper half has to be zero. It overwrites both
  // halves, lo with the quotient and hi with the remainder: 7 by 3 leaves 2 in lo and 1 in hi.
  // Working on copies keeps `a` and `b` intact.
  m.cc.xor_(hi, hi);
  m.cc.div(hi, lo, divisor);  // the register allocator puts hi:lo in edx:eax
  Value d = m.make(Type::I32);
  m.cc.mov(m.any_gp(d), hi);
  return d;
}

Value FunctionBuilder::ishl(Value a, Value count) { return impl_->shift(a, count, 0); }
Value FunctionBuilder::sshr(Value a, Value count) { return impl_->shift(a, count, 1); }
Value FunctionBuilder::ushr(Value a, Value count) { return impl_->shift(a, count, 2); }

// Both sides need the same integer type. Signedness lies in `cc`, not in the type. Like fcmp, this
// emits nothing until the result is used.
Value FunctionBuilder::icmp(IntCC cc, Value a, Value b) {
  Impl& m = *impl_;
  if (m.type(a) != m.type(b) || m.type(a) == Type::F64) m.fail();
  Impl::ValueInfo info{Type::I8, {}, {}};
  info.lazy = Impl::Lazy::IntCompare;
  info.cond = static_cast<uint8_t>(cc);
  info.a = a;
  info.b = b;
  return m.make_lazy(info);
}

// Truncates toward zero, clamps to the range of `to` and maps NaN to 0.
Value FunctionBuilder::fcvt_to_sint_sat(Type to, Value x) {
  Impl& m = *impl_;
  x86::Xmm src = m.xmm(x);
  if (to != Type::I32 && to != Type::I64) {
    m.fail();
    to = Type::I64;
  }
  Value d = m.make(to);
  x86::Gp r = m.any_gp(d);
  x86::Gp zero = to == Type::I64 ? m.cc.newGpq() : m.cc.newGpd();
  x86::Gp limit = to == Type::I64 ? m.cc.newGpq() : m.cc.newGpd();
  m.cc.xor_(zero.r32(), zero.r32());
  if (to == Type::I64) m.cc.mov(limit, aj::Imm(INT64_MAX));
  else m.cc.mov(limit, aj::Imm(INT32_MAX));
  // cvttsd2si gives the "integer indefinite" (the type's minimum) for NaN and
  // for values out of range; only the low end of that is right.
  m.cc.cvttsd2si(r, src);
  // The constant is 2^63 or 2^31, one above the maximum, and exact as a double. For I32, 3e9 first
  // converts to -2147483648 and is replaced by 2147483647; -3e9 keeps -2147483648, the correct
  // clamp. NaN sets CF, so cmovae skips it, and the parity test below turns it into 0.
  m.cc.ucomisd(src, m.f64_constant(to == Type::I64 ? 9223372036854775808.0 : 2147483648.0));
  m.cc.cmovae(r, limit);
  m.cc.ucomisd(src, src);
  m.cc.cmovp(r, zero);
  return d;
}

Value FunctionBuilder::fcvt_to_uint_sat(Type to, Value x) {
  Impl& m = *impl_;
  x86::Xmm src = m.xmm(x);
  if (to != Type::I32) m.fail();
  Value d = m.make(Type::I32);
  // Converting to 64 bits makes the range up to 4294967295 representable as a signed result, so
  // in-range inputs need no special path.
  x86::Gp wide = m.cc.newGpq(), zero = m.cc.newGpq(), limit = m.cc.newGpq();
  m.cc.xor_(zero.r32(), zero.r32());
  // Writing the 32-bit half clears the upper one, so `limit` holds 4294967295 and not -1.
  m.cc.mov(limit.r32(), aj::Imm(static_cast<int32_t>(0xFFFFFFFF)));
  m.cc.cvttsd2si(wide, src);
  m.cc.ucomisd(src, m.f64_constant(4294967296.0));
  m.cc.cmovae(wide, limit);
  // Below zero (and NaN, unordered: CF = 1) saturates to 0; -0.5 truncates to 0 anyway.
  m.cc.ucomisd(src, m.f64_constant(0.0));
  // Covers -5, which converted to a negative number, and NaN, which the cmovae above left alone
  // because its compare sets CF.
  m.cc.cmovb(wide, zero);
  m.cc.mov(m.any_gp(d), wide.r32());
  return d;
}

Value FunctionBuilder::fcvt_from_sint(Value x) {
  Impl& m = *impl_;
  x86::Gp src = m.any_gp(x);
  Type t = m.type(x);
  Value d = m.make(Type::F64);
  // cvtsi2sd writes just the low half of the register; clearing it first removes the dependency on
  // its old contents.
  m.cc.xorps(m.xmm(d), m.xmm(d));
  if (t == Type::I8) {
    x86::Gp w = m.cc.newGpd();
    m.cc.movsx(w, src.r8());
    m.cc.cvtsi2sd(m.xmm(d), w);
  } else {
    m.cc.cvtsi2sd(m.xmm(d), src);
  }
  return d;
}

Value FunctionBuilder::fcvt_from_uint(Value x) {
  Impl& m = *impl_;
  x86::Gp src = m.any_gp(x);
  // The conversion below is a signed 64-bit one, so an I64 with its top bit set would come out
  // negative. An I32 fits once widened: 0xFFFFFFFF becomes 4294967295.0.
  if (m.type(x) == Type::I64) m.fail();
  Value d = m.make(Type::F64);
  x86::Gp wide = m.cc.newGpq();
  m.cc.mov(wide.r32(), src.r32());  // zero-extends
  m.cc.xorps(m.xmm(d), m.xmm(d));
  m.cc.cvtsi2sd(m.xmm(d), wide);
  return d;
}

// A write to a 32-bit register clears the upper 32 bits, so the same two instructions serve I32
// and I64 results. An I32 of -1 extended to I64 becomes 4294967295.
Value FunctionBuilder::uextend(Type to, Value x) {
  Impl& m = *impl_;
  Type from = m.type(x);
  x86::Gp src = m.any_gp(x);
  if (to == Type::F64) m.fail();
  Value d = m.make(to == Type::F64 ? Type::I64 : to);
  x86::Gp r = m.any_gp(d);
  if (from == Type::I8) m.cc.movzx(r.r32(), src.r8());
  else m.cc.mov(r.r32(), src.r32());
  return d;
}

// Copies the sign bit upward: an I8 of 0xFF becomes -1, and an I32 of -1 becomes an I64 of -1.
Value FunctionBuilder::sextend(Type to, Value x) {
  Impl& m = *impl_;
  Type from = m.type(x);
  x86::Gp src = m.any_gp(x);
  if (to == Type::F64) m.fail();
  Value d = m.make(to == Type::F64 ? Type::I64 : to);
  x86::Gp r = m.any_gp(d);
  if (from == Type::I8) m.cc.movsx(r, src.r8());
  else if (from == Type::I32 && to == Type::I64) m.cc.movsxd(r, src.r32());
  else m.cc.mov(r, src);
  return d;
}

// Keeps the low bits. Reducing to I8 also clears the rest of the register, so 0x1FF becomes 0xFF,
// in the same zero-extended form that load and iconst produce.
Value FunctionBuilder::ireduce(Type to, Value x) {
  Impl& m = *impl_;
  x86::Gp src = m.any_gp(x);
  if (to == Type::F64) m.fail();
  Value d = m.make(to == Type::F64 ? Type::I32 : to);
  x86::Gp r = m.any_gp(d);
  if (to == Type::I8) m.cc.movzx(r.r32(), src.r8());
  else m.cc.mov(r.r32(), src.r32());
  return d;
}

// Moves the 64 bits unchanged between I64 and F64. Any other pair of types fails the definition
// and returns an unset value of the requested type.
Value FunctionBuilder::bitcast(Type to, Value x) {
  Impl& m = *impl_;
  Type from = m.type(x);
  if (to == Type::F64 && from == Type::I64) {
    x86::Gp src = m.any_gp(x);
    Value d = m.make(Type::F64);
    m.cc.movq(m.xmm(d), src);
    return d;
  }
  if (to == Type::I64 && from == Type::F64) {
    x86::Xmm src = m.xmm(x);
    Value d = m.make(Type::I64);
    m.cc.mov(m.any_gp(d), m.float_bits(src));
    return d;
  }
  m.fail();
  return m.make(to);
}

// Both alternatives are evaluated whatever the condition is. Integers use cmov; SSE has no
// conditional move for doubles, so they take a short branch over the second copy.
Value FunctionBuilder::select(Value cond, Value if_true, Value if_false) {
  Impl& m = *impl_;
  Type t = m.type(if_true);
  if (m.type(if_false) != t) m.fail();
  // Every register first: emitting a lazy value may change the flags.
  x86::Gp c = m.any_gp(cond);
  Value d = m.make(t);
  if (t == Type::F64) {
    x86::Xmm yes = m.xmm(if_true), no = m.xmm(if_false);
    aj::Label keep = m.cc.newLabel();
    m.cc.movapd(m.xmm(d), no);
    m.cc.test(c.r32(), c.r32());
    m.cc.jz(keep);
    m.cc.movapd(m.xmm(d), yes);
    m.cc.bind(keep);
  } else {
    x86::Gp yes = m.any_gp(if_true), no = m.any_gp(if_false);
    m.cc.mov(m.any_gp(d), no);
    m.cc.test(c.r32(), c.r32());
    m.cc.cmovnz(m.any_gp(d), yes);
  }
  return d;
}

// An I8 is zero-extended to 0 to 255; the other types are read at full width.
Value FunctionBuilder::load(Type type, Value address, int32_t offset) {
  Impl& m = *impl_;
  x86::Mem mem = m.memory(type, address, offset);
  Value d = m.make(type);
  switch (type) {
    case Type::I8: m.cc.movzx(m.any_gp(d), mem); break;
    case Type::I32:
    case Type::I64: m.cc.mov(m.any_gp(d), mem); break;
    case Type::F64: m.cc.movsd(m.xmm(d), mem); break;
  }
  return d;
}

// Reads an element narrower than the result: F32 is widened to F64, the integer kinds to I32. The
// byte 0xFF gives 255 as U8 and -1 as S8. The default case is the signed 16-bit read.
Value FunctionBuilder::load_narrow(Narrow kind, Value address, int32_t offset) {
  Impl& m = *impl_;
  x86::Gp base = m.gp(address, Type::I64);
  if (kind == Narrow::F32) {
    Value d = m.make(Type::F64);
    m.cc.xorps(m.xmm(d), m.xmm(d));  // no dependency on the register's old value
    m.cc.cvtss2sd(m.xmm(d), x86::dword_ptr(base, offset));
    return d;
  }
  Value d = m.make(Type::I32);
  x86::Gp r = m.any_gp(d);
  switch (kind) {
    case Narrow::U8: m.cc.movzx(r, x86::byte_ptr(base, offset)); break;
    case Narrow::S8: m.cc.movsx(r, x86::byte_ptr(base, offset)); break;
    case Narrow::U16: m.cc.movzx(r, x86::word_ptr(base, offset)); break;
    default: m.cc.movsx(r, x86::word_ptr(base, offset)); break;
  }
  return d;
}

void FunctionBuilder::store(Value v, Value address, int32_t offset) {
  Impl& m = *impl_;
  Type type = m.type(v);
  x86::Mem mem = m.memory(type, address, offset);
  // A small integer constant is written straight from the instruction at the operand's width; for
  // an I64 it is sign-extended, so -1 fills all eight bytes. Floats and larger constants fall
  // through to the register forms.
  if (std::optional<int64_t> k = m.imm32_of(v)) {
    m.cc.mov(mem, aj::Imm(*k));
    return;
  }
  switch (type) {
    case Type::I8: m.cc.mov(mem, m.any_gp(v).r8()); break;
    case Type::I32:
    case Type::I64: m.cc.mov(mem, m.any_gp(v)); break;
    case Type::F64: m.cc.movsd(mem, m.xmm(v)); break;
  }
}

StackSlot FunctionBuilder::create_stack_slot(uint32_t bytes) {
  Impl& m = *impl_;
  // The size is rounded up to a multiple of 8, with at least 8 bytes: 12 becomes 16 and 0 becomes
  // 8.
  m.slots.push_back(m.cc.newStack(bytes ? (bytes + 7) / 8 * 8 : 8, 8));
  return StackSlot{static_cast<uint32_t>(m.slots.size() - 1)};
}

Value FunctionBuilder::stack_addr(StackSlot slot, int32_t offset) {
  Impl& m = *impl_;
  Value d = m.make(Type::I64);
  if (slot.id >= m.slots.size()) {
    m.fail();
    return d;
  }
  // A copy of the operand, so the offset is not added to the stored slot and does not pile up over
  // several calls. The offset is not checked against the slot's size.
  x86::Mem at = m.slots[slot.id];
  at.addOffset(offset);
  m.cc.lea(m.any_gp(d), at);
  return d;
}

// The register holds nothing defined until def_var writes it, so every path to a use_var needs a
// def_var first.
Variable FunctionBuilder::declare_var(Type type) {
  Impl& m = *impl_;
  m.variables.push_back(m.make(type));
  return Variable{static_cast<uint32_t>(m.variables.size() - 1)};
}

// Overwrites the variable's register in place. This is what lets a value change around a loop
// without block parameters. A value of another type fails the definition in copy().
void FunctionBuilder::def_var(Variable var, Value v) {
  Impl& m = *impl_;
  if (var.id >= m.variables.size()) return m.fail();
  m.copy(m.variables[var.id], v);
}

Value FunctionBuilder::use_var(Variable var) {
  Impl& m = *impl_;
  if (var.id >= m.variables.size()) {
    m.fail();
    return m.make(Type::I64);
  }
  // The copy keeps the value read apart from later writes: after reading x as v and then defining
  // x as v + 1, v is still the old number.
  Value current = m.variables[var.id];
  Value d = m.make(m.type(current));
  m.copy(d, current);
  return d;
}

void FunctionBuilder::jump(Block target, const std::vector<Value>& args) {
  Impl& m = *impl_;
  // The target's parameters have to be filled before the jump is taken. A count mismatch between
  // arguments and parameters fails here.
  m.edge_copies(target, args);
  if (target.id == 0 || target.id >= m.blocks.size()) return m.fail();
  m.cc.jmp(m.blocks[target.id].label);
}

void FunctionBuilder::brif(Value cond, Block then_block, const std::vector<Value>& then_args, Block else_block,
                           const std::vector<Value>& else_args) {
  Impl& m = *impl_;
  if (then_block.id == 0 || then_block.id >= m.blocks.size() || else_block.id == 0 ||
      else_block.id >= m.blocks.size())
    return m.fail();
  // With nothing to copy, the branch can go straight to the block. Otherwise the copies must run
  // on the taken side alone, so the condition is inverted to skip over them to the else edge. A
  // count mismatch also takes that route and is refused by edge_copies.
  if (then_args.empty() && m.blocks[then_block.id].params.empty()) {
    m.jump_if(cond, true, m.blocks[then_block.id].label);
  } else {
    aj::Label else_edge = m.cc.newLabel();
    m.jump_if(cond, false, else_edge);
    m.edge_copies(then_block, then_args);
    m.cc.jmp(m.blocks[then_block.id].label);
    m.cc.bind(else_edge);
  }
  m.edge_copies(else_block, else_args);
  m.cc.jmp(m.blocks[else_block.id].label);
}

void FunctionBuilder::ret(const std::vector<Value>& values) {
  Impl& m = *impl_;
  const Signature& sig = m.module.functions[m.fn.id].sig;
  // Exactly one value for a function with a result and none for one without; the type must match
  // too.
  if (values.size() != (sig.result ? 1u : 0u)) return m.fail();
  if (values.empty()) {
    m.cc.ret();
    return;
  }
  if (m.type(values[0]) != *sig.result) return m.fail();
  if (*sig.result == Type::F64) m.cc.ret(m.xmm(values[0]));
  else m.cc.ret(m.any_gp(values[0]));
}

// Returns nullopt both for a callee without a result and for a refused call; the two are told
// apart by the builder's failure flag. A function can call imports and itself.
std::optional<Value> FunctionBuilder::call(FuncRef callee, const std::vector<Value>& args) {
  Impl& m = *impl_;
  if (callee.id >= m.module.functions.size()) {
    m.fail();
    return std::nullopt;
  }
  const FunctionInfo& target = m.module.functions[callee.id];
  if (target.sig.params.size() != args.size()) {
    m.fail();
    return std::nullopt;
  }
  // The arguments' registers first: a lazy value is emitted where it is
  // asked for, which must be before the call.
  std::vector<ValueRegister> regs;
  for (size_t i = 0; i < args.size(); ++i) {
    // An I8 may stand in for an I32 parameter because both occupy a 32-bit register; other types
    // must match exactly.
    if (m.type(args[i]) != target.sig.params[i] &&
        !(target.sig.params[i] == Type::I32 && m.type(args[i]) == Type::I8))
      m.fail();
    if (m.type(args[i]) == Type::F64) regs.push_back({true, {}, m.xmm(args[i])});
    else regs.push_back({false, m.any_gp(args[i]), {}});
  }
  aj::FuncSignatureBuilder sig = signature_of(target.sig);
  aj::InvokeNode* invoke = nullptr;
  if (target.imported) {
    m.cc.invoke(&invoke, reinterpret_cast<uint64_t>(target.address), sig);
  } else if (callee.id == m.fn.id) {
    // A self-call goes to the function's own label, since its final address is not known until
    // finalize_definitions relocates the code.
    m.cc.invoke(&invoke, m.func->label(), sig);
  } else {
    // Calls between two functions of one module are not needed yet.
    m.fail();
    return std::nullopt;
  }
  if (!invoke) {
    m.fail();
    return std::nullopt;
  }
  for (size_t i = 0; i < regs.size(); ++i) {
    if (regs[i].is_float) invoke->setArg(i, regs[i].xmm);
    else invoke->setArg(i, regs[i].gp);
  }
  if (!target.sig.result) return std::nullopt;
  // Made after the invoke node exists; setRet ties this register to the return value.
  Value d = m.make(*target.sig.result);
  if (*target.sig.result == Type::F64) invoke->setRet(0, m.xmm(d));
  else invoke->setRet(0, m.any_gp(d));
  return d;
}

// ---- Module ----

Module::Module() : impl_(std::make_unique<Impl>()) {}
Module::~Module() = default;

// Returns null where machine code cannot be used, so callers need a fallback: a host that is not
// x86-64, or a processor without SSE4.1, which roundsd needs.
std::unique_ptr<Module> Module::create(const Settings&) {
  if (injected(Step::IsaSetup)) return nullptr;
  aj::Environment env = aj::Environment::host();
  if (env.arch() != aj::Arch::kX64) return nullptr;
  const aj::CpuInfo& cpu = aj::CpuInfo::host();
  if (!cpu.hasFeature(aj::CpuFeatures::X86::kSSE2) || !cpu.hasFeature(aj::CpuFeatures::X86::kSSE4_1))
    return nullptr;
  std::unique_ptr<Module> module(new Module());
  module->impl_->env = env;
  if (module->impl_->code.init(env) != aj::kErrorOk) return nullptr;
  return module;
}

// Refuses a null address, a finalized module and a name already taken by an import or a
// declaration, as both share one list. The address is used as it is, so the function must stay in
// place for as long as the generated code may run.
std::optional<FuncRef> Module::import_function(std::string_view name, const void* address, const Signature& sig) {
  if (injected(Step::SymbolDeclaration) || !address || impl_->finalized) return std::nullopt;
  for (const FunctionInfo& f : impl_->functions)
    if (f.name == name) return std::nullopt;
  FunctionInfo info;
  info.name = std::string(name);
  info.sig = sig;
  info.address = address;
  info.imported = true;
  impl_->functions.push_back(std::move(info));
  return FuncRef{static_cast<uint32_t>(impl_->functions.size() - 1)};
}

// Gives the function an id before it has a body. Each declaration must be followed by a successful
// define_function, or finalize_definitions fails.
std::optional<FuncRef> Module::declare_function(std::string_view name, const Signature& sig) {
  if (injected(Step::FunctionDeclaration) || impl_->finalized) return std::nullopt;
  for (const FunctionInfo& f : impl_->functions)
    if (f.name == name) return std::nullopt;
  FunctionInfo info;
  info.name = std::string(name);
  info.sig = sig;
  impl_->functions.push_back(std::move(info));
  return FuncRef{static_cast<uint32_t>(impl_->functions.size() - 1)};
}

std::unique_ptr<FunctionBuilder> Module::build_function(FuncRef fn) {
  // Refuses a second builder while one is alive, since all of them emit into the same CodeHolder.
  // Imports and functions already defined cannot be built either.
  if (impl_->building || impl_->finalized || fn.id >= impl_->functions.size() ||
      impl_->functions[fn.id].imported || impl_->functions[fn.id].defined)
    return nullptr;
  auto impl = std::make_unique<FunctionBuilder::Impl>(*impl_, fn);
  const Signature& sig = impl_->functions[fn.id].sig;
  impl->func = impl->cc.addFunc(signature_of(sig));
  if (!impl->func) return nullptr;
  // The entry block: its parameters are the function's arguments.
  impl->blocks.push_back({impl->cc.newLabel(), {}});
  for (size_t i = 0; i < sig.params.size(); ++i) {
    Value v = impl->make(sig.params[i]);
    impl->blocks[0].params.push_back(v);
    // make() gave `v` a real register, so this binds the argument to the register that later uses
    // of the parameter read.
    if (sig.params[i] == Type::F64) impl->func->setArg(i, impl->xmm(v));
    else impl->func->setArg(i, impl->any_gp(v));
  }
  // Set after the last early return, so a failed start does not leave the module locked; the
  // builder's destructor clears it.
  impl_->building = true;
  return std::unique_ptr<FunctionBuilder>(new FunctionBuilder(std::move(impl)));
}

// Ends the function and compiles it into the module's CodeHolder. On false the function stays
// undefined, and so finalize_definitions will fail as long as that is the case.
bool Module::define_function(FunctionBuilder& builder) {
  FunctionBuilder::Impl& b = *builder.impl_;
  if (&b.module != impl_.get()) return false;
  bool ok = !injected(Step::FunctionDefinition) && !b.errors.failed;
  // The flag is read before and after each step: a refusal during building stops it here, and
  // finalize, which runs register allocation and encoding, can report errors of its own.
  if (ok) ok = b.cc.endFunc() == aj::kErrorOk && !b.errors.failed;
  if (ok) ok = b.cc.finalize() == aj::kErrorOk && !b.errors.failed;
  if (!ok) return false;
  FunctionInfo& info = impl_->functions[b.fn.id];
  info.defined = true;
  info.label_id = b.func->label().id();
  return true;
}

// Succeeds at most once, and needs every declared function defined and no builder alive. Function
// addresses become available after it.
bool Module::finalize_definitions() {
  Impl& m = *impl_;
  if (m.finalized || m.building) return false;
  for (const FunctionInfo& f : m.functions)
    if (!f.imported && !f.defined) return false;
  if (injected(Step::ExecutableMapping)) return false;
  if (m.code.flatten() != aj::kErrorOk || m.code.resolveUnresolvedLinks() != aj::kErrorOk) return false;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Relocation may add an address table for far helpers, so the estimate
  // comes first and the final size after relocating to the mapping's address.
  size_t estimate = m.code.codeSize();
  if (estimate == 0) return false;
  // Rounds up to whole pages: with 4096-byte pages an estimate of 5000 maps 8192 bytes.
  size_t bytes = (estimate + page - 1) / page * page;
  void* mem = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) return false;
  auto unmap = [&] {
    munmap(mem, bytes);
    return false;
  };
  // Absolute and relative references are resolved for this exact address, so the mapping has to
  // exist first and the code cannot be moved afterwards.
  if (m.code.relocateToBase(reinterpret_cast<uint64_t>(mem)) != aj::kErrorOk) return unmap();
  size_t size = m.code.codeSize();
  if (size > bytes) return unmap();
  if (m.code.copyFlattenedData(mem, bytes, aj::CopySectionFlags::kPadTargetBuffer) != aj::kErrorOk) return unmap();
  // Done after the last write, as the pages cannot be written to from here on.
  if (mprotect(mem, bytes, PROT_READ | PROT_EXEC) != 0) return unmap();
  // Set once nothing can fail any more; from here the destructor of Impl owns the mapping.
  m.base = mem;
  m.mapped = bytes;
  m.finalized = true;
  return true;
}

// Null before finalization, for an unknown id and for an import, whose `defined` is not set. The
// pointer is valid while the Module lives.
const void* Module::function_address(FuncRef fn) const {
  const Impl& m = *impl_;
  if (!m.finalized || fn.id >= m.functions.size() || !m.functions[fn.id].defined) return nullptr;
  return static_cast<const uint8_t*>(m.base) + m.code.labelOffsetFromBase(m.functions[fn.id].label_id);
}

// Size in whole pages, not the size of the code; 0 until finalize_definitions succeeds, and
// mapped_base is null until then.
size_t Module::mapped_bytes() const { return impl_->mapped; }
const void* Module::mapped_base() const { return impl_->base; }

}  // namespace js::machine
