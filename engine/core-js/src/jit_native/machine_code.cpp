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

std::atomic<int> g_injected_step{-1};

// Whether the seam asks `step` to fail now (once).
bool injected(Step step) {
  int want = static_cast<int>(step);
  return g_injected_step.load(std::memory_order_relaxed) == want &&
         g_injected_step.compare_exchange_strong(want, -1);
}

aj::TypeId type_id_of(Type t) {
  switch (t) {
    case Type::I8:
    case Type::I32: return aj::TypeId::kInt32;
    case Type::I64: return aj::TypeId::kInt64;
    case Type::F64: return aj::TypeId::kFloat64;
  }
  return aj::TypeId::kVoid;
}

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
  void handleError(asmjit::Error, const char*, asmjit::BaseEmitter*) override { failed = true; }
  bool failed = false;
};

struct FunctionInfo {
  std::string name;
  Signature sig;
  const void* address = nullptr;  // imports
  bool imported = false, defined = false;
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

void inject_failure(std::optional<Step> step) {
  g_injected_step.store(step ? static_cast<int>(*step) : -1, std::memory_order_relaxed);
}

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

struct Module::Impl {
  aj::Environment env;
  aj::CodeHolder code;
  std::vector<FunctionInfo> functions;
  bool building = false, finalized = false;
  void* base = nullptr;
  size_t mapped = 0;

  ~Impl() {
    if (base) munmap(base, mapped);
  }
};

struct FunctionBuilder::Impl {
  Module::Impl& module;
  FuncRef fn;
  ErrorFlag errors;
  x86::Compiler cc;
  aj::FuncNode* func = nullptr;

  struct ValueInfo {
    Type type;
    x86::Gp gp;
    x86::Xmm xmm;
  };
  struct BlockInfo {
    aj::Label label;
    std::vector<Value> params;
  };
  std::vector<ValueInfo> values;
  std::vector<BlockInfo> blocks;
  std::vector<Value> variables;
  std::vector<x86::Mem> slots;

  Impl(Module::Impl& m, FuncRef f) : module(m), fn(f), cc(&m.code) { cc.setErrorHandler(&errors); }

  void fail() { errors.failed = true; }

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
  bool known(Value v) const { return v.id < values.size(); }
  // The value's register when it has type `t` (any integer type when t is
  // I32 and `any_int`); a mismatch fails the definition.
  const ValueInfo& info(Value v) {
    static const ValueInfo kNone{Type::I64, {}, {}};
    if (!known(v)) {
      fail();
      return kNone;
    }
    return values[v.id];
  }
  x86::Gp gp(Value v, Type t) {
    const ValueInfo& i = info(v);
    if (i.type != t) fail();
    return i.type == Type::F64 ? cc.newGpq() : i.gp;
  }
  x86::Gp any_gp(Value v) {
    const ValueInfo& i = info(v);
    if (i.type == Type::F64) {
      fail();
      return cc.newGpq();
    }
    return i.gp;
  }
  x86::Xmm xmm(Value v) {
    const ValueInfo& i = info(v);
    if (i.type != Type::F64) {
      fail();
      return cc.newXmmSd();
    }
    return i.xmm;
  }
  Type type(Value v) { return info(v).type; }

  void copy(Value to, Value from) {
    if (type(to) != type(from)) {
      fail();
      return;
    }
    if (type(to) == Type::F64) cc.movapd(xmm(to), xmm(from));
    else cc.mov(any_gp(to), any_gp(from));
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
    bool overlap = false;
    for (size_t i = 0; i < args.size() && !overlap; ++i)
      for (size_t j = 0; j < params.size(); ++j)
        if (i != j && args[i].id == params[j].id) overlap = true;
    if (!overlap) {
      for (size_t i = 0; i < args.size(); ++i)
        if (args[i].id != params[i].id) copy(params[i], args[i]);
      return;
    }
    std::vector<Value> temps;
    for (Value a : args) {
      Value t = make(type(a));
      copy(t, a);
      temps.push_back(t);
    }
    for (size_t i = 0; i < args.size(); ++i) copy(params[i], temps[i]);
  }

  x86::Mem f64_constant(double d) { return cc.newDoubleConst(aj::ConstPoolScope::kLocal, d); }

  Value float_binary(Value a, Value b, void (*emit)(x86::Compiler&, const x86::Xmm&, const x86::Xmm&)) {
    x86::Xmm xa = xmm(a), xb = xmm(b);
    Value d = make(Type::F64);
    cc.movapd(xmm(d), xa);
    emit(cc, xmm(d), xb);
    return d;
  }
  Value int_binary(Value a, Value b, void (*emit)(x86::Compiler&, const x86::Gp&, const x86::Gp&)) {
    Type t = type(a);
    if (t == Type::F64 || type(b) != t) fail();
    Value d = make(t == Type::F64 ? Type::I64 : t);
    cc.mov(any_gp(d), any_gp(a));
    emit(cc, any_gp(d), any_gp(b));
    return d;
  }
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
  // Float bit operations through a general register: negate or clear the sign.
  Value sign_op(Value x, bool negate) {
    x86::Xmm src = xmm(x);
    x86::Gp bits = cc.newGpq();
    cc.movq(bits, src);
    if (negate) cc.btc(bits, 63);
    else cc.btr(bits, 63);
    Value d = make(Type::F64);
    cc.movq(xmm(d), bits);
    return d;
  }
  Value round_op(Value x, uint32_t mode) {
    x86::Xmm src = xmm(x);
    Value d = make(Type::F64);
    cc.roundsd(xmm(d), src, aj::Imm(mode | 8));  // 8: no precision exception
    return d;
  }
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
FunctionBuilder::~FunctionBuilder() {
  if (impl_) impl_->module.building = false;
}

Block FunctionBuilder::entry_block() const { return Block{0}; }

Block FunctionBuilder::create_block() {
  impl_->blocks.push_back({impl_->cc.newLabel(), {}});
  return Block{static_cast<uint32_t>(impl_->blocks.size() - 1)};
}

Value FunctionBuilder::append_block_param(Block block, Type type) {
  Value v = impl_->make(type);
  if (block.id == 0 || block.id >= impl_->blocks.size()) impl_->fail();
  else impl_->blocks[block.id].params.push_back(v);
  return v;
}

const std::vector<Value>& FunctionBuilder::block_params(Block block) const {
  static const std::vector<Value> kNone;
  return block.id < impl_->blocks.size() ? impl_->blocks[block.id].params : kNone;
}

void FunctionBuilder::switch_to_block(Block block) {
  if (block.id == 0 || block.id >= impl_->blocks.size()) return impl_->fail();
  impl_->cc.bind(impl_->blocks[block.id].label);
}

Type FunctionBuilder::type_of(Value v) const { return impl_->known(v) ? impl_->values[v.id].type : Type::I64; }

Value FunctionBuilder::iconst(Type type, int64_t value) {
  Impl& m = *impl_;
  if (type == Type::F64) {
    m.fail();
    type = Type::I64;
  }
  Value d = m.make(type);
  x86::Gp r = m.any_gp(d);
  if (value == 0) m.cc.xor_(r.r32(), r.r32());
  else if (type == Type::I64) m.cc.mov(r, aj::Imm(value));
  else m.cc.mov(r, aj::Imm(static_cast<int32_t>(type == Type::I8 ? (value & 0xFF) : value)));
  return d;
}

Value FunctionBuilder::f64const(double value) {
  Impl& m = *impl_;
  Value d = m.make(Type::F64);
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  if (bits == 0) m.cc.xorps(m.xmm(d), m.xmm(d));
  else m.cc.movsd(m.xmm(d), m.f64_constant(value));
  return d;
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

Value FunctionBuilder::fcmp(FloatCC cc, Value a, Value b) {
  Impl& m = *impl_;
  x86::Xmm xa = m.xmm(a), xb = m.xmm(b);
  Value d = m.make(Type::I8);
  x86::Gp r = m.any_gp(d);
  const bool two_flags = cc == FloatCC::Equal || cc == FloatCC::NotEqual;
  x86::Gp t = two_flags ? m.cc.newGpd() : x86::Gp();
  m.cc.xor_(r, r);
  if (two_flags) m.cc.xor_(t, t);
  // ucomisd sets ZF, PF and CF all to 1 for an unordered pair, so "above"
  // (CF = 0 and ZF = 0) and "above or equal" (CF = 0) are false for NaN.
  switch (cc) {
    case FloatCC::Less: m.cc.ucomisd(xb, xa); m.cc.seta(r.r8()); break;
    case FloatCC::LessEqual: m.cc.ucomisd(xb, xa); m.cc.setae(r.r8()); break;
    case FloatCC::Greater: m.cc.ucomisd(xa, xb); m.cc.seta(r.r8()); break;
    case FloatCC::GreaterEqual: m.cc.ucomisd(xa, xb); m.cc.setae(r.r8()); break;
    case FloatCC::Equal:
      m.cc.ucomisd(xa, xb);
      m.cc.sete(r.r8());
      m.cc.setnp(t.r8());
      m.cc.and_(r, t);
      break;
    case FloatCC::NotEqual:
      m.cc.ucomisd(xa, xb);
      m.cc.setne(r.r8());
      m.cc.setp(t.r8());
      m.cc.or_(r, t);
      break;
    case FloatCC::Ordered: m.cc.ucomisd(xa, xb); m.cc.setnp(r.r8()); break;
    case FloatCC::Unordered: m.cc.ucomisd(xa, xb); m.cc.setp(r.r8()); break;
  }
  return d;
}

Value FunctionBuilder::iadd(Value a, Value b) {
  return impl_->int_binary(a, b, [](x86::Compiler& c, const x86::Gp& d, const x86::Gp& s) { c.add(d, s); });
}
Value FunctionBuilder::isub(Value a, Value b) {
  return impl_->int_binary(a, b, [](x86::Compiler& c, const x86::Gp& d, const x86::Gp& s) { c.sub(d, s); });
}
Value FunctionBuilder::band(Value a, Value b) {
  return impl_->int_binary(a, b, [](x86::Compiler& c, const x86::Gp& d, const x86::Gp& s) { c.and_(d, s); });
}
Value FunctionBuilder::bor(Value a, Value b) {
  return impl_->int_binary(a, b, [](x86::Compiler& c, const x86::Gp& d, const x86::Gp& s) { c.or_(d, s); });
}
Value FunctionBuilder::bxor(Value a, Value b) {
  return impl_->int_binary(a, b, [](x86::Compiler& c, const x86::Gp& d, const x86::Gp& s) { c.xor_(d, s); });
}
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
Value FunctionBuilder::ishl(Value a, Value count) { return impl_->shift(a, count, 0); }
Value FunctionBuilder::sshr(Value a, Value count) { return impl_->shift(a, count, 1); }
Value FunctionBuilder::ushr(Value a, Value count) { return impl_->shift(a, count, 2); }

Value FunctionBuilder::icmp(IntCC cc, Value a, Value b) {
  Impl& m = *impl_;
  if (m.type(a) != m.type(b)) m.fail();
  x86::Gp ga = m.any_gp(a), gb = m.any_gp(b);
  Value d = m.make(Type::I8);
  x86::Gp r = m.any_gp(d);
  m.cc.xor_(r, r);
  m.cc.cmp(ga, gb);
  switch (cc) {
    case IntCC::Equal: m.cc.sete(r.r8()); break;
    case IntCC::NotEqual: m.cc.setne(r.r8()); break;
    case IntCC::SignedLess: m.cc.setl(r.r8()); break;
    case IntCC::SignedLessEqual: m.cc.setle(r.r8()); break;
    case IntCC::SignedGreater: m.cc.setg(r.r8()); break;
    case IntCC::SignedGreaterEqual: m.cc.setge(r.r8()); break;
    case IntCC::UnsignedLess: m.cc.setb(r.r8()); break;
    case IntCC::UnsignedLessEqual: m.cc.setbe(r.r8()); break;
    case IntCC::UnsignedGreater: m.cc.seta(r.r8()); break;
    case IntCC::UnsignedGreaterEqual: m.cc.setae(r.r8()); break;
  }
  return d;
}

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
  x86::Gp wide = m.cc.newGpq(), zero = m.cc.newGpq(), limit = m.cc.newGpq();
  m.cc.xor_(zero.r32(), zero.r32());
  m.cc.mov(limit.r32(), aj::Imm(static_cast<int32_t>(0xFFFFFFFF)));
  m.cc.cvttsd2si(wide, src);
  m.cc.ucomisd(src, m.f64_constant(4294967296.0));
  m.cc.cmovae(wide, limit);
  // Below zero (and NaN, unordered: CF = 1) saturates to 0; -0.5 truncates to 0 anyway.
  m.cc.ucomisd(src, m.f64_constant(0.0));
  m.cc.cmovb(wide, zero);
  m.cc.mov(m.any_gp(d), wide.r32());
  return d;
}

Value FunctionBuilder::fcvt_from_sint(Value x) {
  Impl& m = *impl_;
  x86::Gp src = m.any_gp(x);
  Type t = m.type(x);
  Value d = m.make(Type::F64);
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
  if (m.type(x) == Type::I64) m.fail();
  Value d = m.make(Type::F64);
  x86::Gp wide = m.cc.newGpq();
  m.cc.mov(wide.r32(), src.r32());  // zero-extends
  m.cc.xorps(m.xmm(d), m.xmm(d));
  m.cc.cvtsi2sd(m.xmm(d), wide);
  return d;
}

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
    m.cc.movq(m.any_gp(d), src);
    return d;
  }
  m.fail();
  return m.make(to);
}

Value FunctionBuilder::select(Value cond, Value if_true, Value if_false) {
  Impl& m = *impl_;
  x86::Gp c = m.any_gp(cond);
  Type t = m.type(if_true);
  if (m.type(if_false) != t) m.fail();
  Value d = m.make(t);
  if (t == Type::F64) {
    aj::Label keep = m.cc.newLabel();
    m.cc.movapd(m.xmm(d), m.xmm(if_false));
    m.cc.test(c.r32(), c.r32());
    m.cc.jz(keep);
    m.cc.movapd(m.xmm(d), m.xmm(if_true));
    m.cc.bind(keep);
  } else {
    m.cc.mov(m.any_gp(d), m.any_gp(if_false));
    m.cc.test(c.r32(), c.r32());
    m.cc.cmovnz(m.any_gp(d), m.any_gp(if_true));
  }
  return d;
}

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

void FunctionBuilder::store(Value v, Value address, int32_t offset) {
  Impl& m = *impl_;
  Type type = m.type(v);
  x86::Mem mem = m.memory(type, address, offset);
  switch (type) {
    case Type::I8: m.cc.mov(mem, m.any_gp(v).r8()); break;
    case Type::I32:
    case Type::I64: m.cc.mov(mem, m.any_gp(v)); break;
    case Type::F64: m.cc.movsd(mem, m.xmm(v)); break;
  }
}

StackSlot FunctionBuilder::create_stack_slot(uint32_t bytes) {
  Impl& m = *impl_;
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
  x86::Mem at = m.slots[slot.id];
  at.addOffset(offset);
  m.cc.lea(m.any_gp(d), at);
  return d;
}

Variable FunctionBuilder::declare_var(Type type) {
  Impl& m = *impl_;
  m.variables.push_back(m.make(type));
  return Variable{static_cast<uint32_t>(m.variables.size() - 1)};
}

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
  Value current = m.variables[var.id];
  Value d = m.make(m.type(current));
  m.copy(d, current);
  return d;
}

void FunctionBuilder::jump(Block target, const std::vector<Value>& args) {
  Impl& m = *impl_;
  m.edge_copies(target, args);
  if (target.id == 0 || target.id >= m.blocks.size()) return m.fail();
  m.cc.jmp(m.blocks[target.id].label);
}

void FunctionBuilder::brif(Value cond, Block then_block, const std::vector<Value>& then_args, Block else_block,
                           const std::vector<Value>& else_args) {
  Impl& m = *impl_;
  x86::Gp c = m.any_gp(cond);
  if (then_block.id == 0 || then_block.id >= m.blocks.size() || else_block.id == 0 ||
      else_block.id >= m.blocks.size())
    return m.fail();
  m.cc.test(c.r32(), c.r32());
  if (then_args.empty() && m.blocks[then_block.id].params.empty()) {
    m.cc.jnz(m.blocks[then_block.id].label);
  } else {
    aj::Label else_edge = m.cc.newLabel();
    m.cc.jz(else_edge);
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
  if (values.size() != (sig.result ? 1u : 0u)) return m.fail();
  if (values.empty()) {
    m.cc.ret();
    return;
  }
  if (m.type(values[0]) != *sig.result) return m.fail();
  if (*sig.result == Type::F64) m.cc.ret(m.xmm(values[0]));
  else m.cc.ret(m.any_gp(values[0]));
}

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
  aj::FuncSignatureBuilder sig = signature_of(target.sig);
  aj::InvokeNode* invoke = nullptr;
  if (target.imported) {
    m.cc.invoke(&invoke, reinterpret_cast<uint64_t>(target.address), sig);
  } else if (callee.id == m.fn.id) {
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
  for (size_t i = 0; i < args.size(); ++i) {
    if (m.type(args[i]) != target.sig.params[i] &&
        !(target.sig.params[i] == Type::I32 && m.type(args[i]) == Type::I8))
      m.fail();
    if (m.type(args[i]) == Type::F64) invoke->setArg(i, m.xmm(args[i]));
    else invoke->setArg(i, m.any_gp(args[i]));
  }
  if (!target.sig.result) return std::nullopt;
  Value d = m.make(*target.sig.result);
  if (*target.sig.result == Type::F64) invoke->setRet(0, m.xmm(d));
  else invoke->setRet(0, m.any_gp(d));
  return d;
}

// ---- Module ----

Module::Module() : impl_(std::make_unique<Impl>()) {}
Module::~Module() = default;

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
    if (sig.params[i] == Type::F64) impl->func->setArg(i, impl->xmm(v));
    else impl->func->setArg(i, impl->any_gp(v));
  }
  impl_->building = true;
  return std::unique_ptr<FunctionBuilder>(new FunctionBuilder(std::move(impl)));
}

bool Module::define_function(FunctionBuilder& builder) {
  FunctionBuilder::Impl& b = *builder.impl_;
  if (&b.module != impl_.get()) return false;
  bool ok = !injected(Step::FunctionDefinition) && !b.errors.failed;
  if (ok) ok = b.cc.endFunc() == aj::kErrorOk && !b.errors.failed;
  if (ok) ok = b.cc.finalize() == aj::kErrorOk && !b.errors.failed;
  if (!ok) return false;
  FunctionInfo& info = impl_->functions[b.fn.id];
  info.defined = true;
  info.label_id = b.func->label().id();
  return true;
}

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
  size_t bytes = (estimate + page - 1) / page * page;
  void* mem = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) return false;
  auto unmap = [&] {
    munmap(mem, bytes);
    return false;
  };
  if (m.code.relocateToBase(reinterpret_cast<uint64_t>(mem)) != aj::kErrorOk) return unmap();
  size_t size = m.code.codeSize();
  if (size > bytes) return unmap();
  if (m.code.copyFlattenedData(mem, bytes, aj::CopySectionFlags::kPadTargetBuffer) != aj::kErrorOk) return unmap();
  if (mprotect(mem, bytes, PROT_READ | PROT_EXEC) != 0) return unmap();
  m.base = mem;
  m.mapped = bytes;
  m.finalized = true;
  return true;
}

const void* Module::function_address(FuncRef fn) const {
  const Impl& m = *impl_;
  if (!m.finalized || fn.id >= m.functions.size() || !m.functions[fn.id].defined) return nullptr;
  return static_cast<const uint8_t*>(m.base) + m.code.labelOffsetFromBase(m.functions[fn.id].label_id);
}

size_t Module::mapped_bytes() const { return impl_->mapped; }
const void* Module::mapped_base() const { return impl_->base; }

}  // namespace js::machine
