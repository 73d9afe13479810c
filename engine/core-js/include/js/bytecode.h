#pragma once
// The bytecode: fixed instruction records in one growable code vector, a line
// table, compiled-function records and the compiler that produces them from
// the syntax tree. A stack machine: names travel as text and are resolved at
// run time.
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "js/ast.h"
#include "js/value.h"

namespace js {

enum class OpCode : uint8_t {
  PushNum, PushBigInt, PushRegex, PushStr, PushBool, PushNull, PushUndef, Load, LoadOrUndefined, Store, Declare,
  DeclareLet, PushScope, PopScope, EnterWith, Debugger, Pop, PopCompletion, ClearCompletion, PushCompletion, Neg,
  Not, IterArr, Bin, ToNum, BitNot, JumpIfFalse, JumpIfNotNullish, Jump, MakeFunction, Call, CallMethod,
  CallSpread, CallMethodSpread, Dup, Swap, GetIterator, IterNextSend, Return, GetMember, SetMember, DeleteMember,
  DeleteIndex, GetIndex, SetIndex, MakeArray, MakeArraySpread, MakeObject, Throw, Typeof, Await, Yield,
  InstanceOf, In, DirectEval, New, NewSpread, PushHandler, PopHandler, PushFinally, PopFinally, EndFinally,
  SetPendingThrow, MakeObjectSpread, JumpThroughFinally, DropPending,
  IterStep
};
inline constexpr int kOpCodeCount = 67;
const char* opcode_name(OpCode op);

enum class BinOp : uint8_t {
  Add, Sub, Mul, Div, Rem, Pow, Lt, Gt, Le, Ge, LooseEq, LooseNe, StrictEq, StrictNe, BitAnd, BitOr, BitXor, Shl,
  Shr, UShr
};
inline constexpr uint8_t kNoBinOp = 0xFF;
uint8_t binop_from_punctuator(std::string_view text);
const char* binop_name(BinOp op);

enum class PropKind : uint8_t { Named, Computed, Spread };

inline constexpr uint32_t kSlotUnresolved = 0;
// A name of the function's own activation read or written at the top level
// of its body: the compiler placed it at `hint` in the innermost scope. The
// interpreter takes the binding there by one indexed test of the name
// record; a miss falls back to the search, which then caches a hop count.
inline constexpr uint32_t kSlotFrame = 0xFFFFFFFD;
inline constexpr uint32_t kSlotNeverCache = 0xFFFFFFFE;
inline constexpr uint32_t kSlotGlobal = 0xFFFFFFFF;
// The parent steps a cached scope slot names (a frame slot is the innermost
// scope's).
[[gnu::always_inline]] inline uint32_t cached_hops(uint32_t slot) { return slot == kSlotFrame ? 0 : slot - 1; }

struct CodeVec;

// The names a call of a function binds, worked out once per function literal
// and shared by its closures: counted texts with their binding hashes.
struct CallNames final : Record {
  std::vector<std::pair<Rc<StrData>, uint64_t>> params;
  Rc<StrData> this_name, arguments_name, new_target_name;
  // Distinct plain names (no rest parameter, none named this or arguments):
  // a call binds each without a search.
  bool plain = false;
  // With plain parameters: the names the body's top level declares (its var
  // names, then its lexical ones; no parameter and not "arguments"). A call
  // binds each to undefined after the parameters, with no search, and the
  // body holds no hoisting instructions for them. Those from
  // `uninitialized_from` on are lets and consts: bound uninitialized.
  std::vector<std::pair<Rc<StrData>, uint64_t>> locals;
  size_t uninitialized_from = SIZE_MAX;
};
class Compiler;
// The call names of a parameter list; the texts are the compiler's binding
// names when one is given, else fresh records.
Rc<CallNames> make_call_names(const std::vector<std::string>& params, Compiler* names = nullptr);

// What one JIT tier made of a function literal: not tried yet, rejected, or
// its product. Rejected and present are final. The literal's template and
// every closure made from it share one cell, so a body is translated (or
// compiled) once for all of them.
template <class Product>
struct TierCell {
  enum class State : uint8_t { NotTried, Rejected, Present };
  State state = State::NotTried;
  std::shared_ptr<const Product> product;
};
struct JitFunction;  // a translated body (the loop JIT's function IR)
struct NativeEntry;  // a body compiled to machine code

// A compiled function. The compiler makes one template per literal; every
// MakeFunction makes a new record from it.
struct FnDef final : Record {
  FnDef() : Record(TraceKind::FunctionDef) {}
  std::shared_ptr<const std::vector<std::string>> params;
  // The parameters before the first with a default (all: none has one).
  uint32_t expected_args = UINT32_MAX;
  uint64_t entry = 0;
  Rc<CodeVec> code;  // none: the realm's main code vector
  Value props;       // an Object holding the function's own properties (made on first write)
  // Where "prototype" was last found in `props` (a hint, checked on use).
  uint32_t prototype_at = 0;
  bool is_async = false, is_generator = false, is_arrow = false, sloppy = true;
  bool is_method = false;  // a method or accessor: no constructor, no "prototype"
  uint32_t realm = 0;  // the realm the closure was made in (Vm::realm_id)
  uint32_t hot = 0;  // calls offered to the hot-function tier, up to its threshold
  // The hot-function tier's cells, shared with the template (none: not tried).
  std::shared_ptr<TierCell<JitFunction>> fast;
  std::shared_ptr<TierCell<NativeEntry>> native_entry;
  Rc<StrData> name;
  // False when the body can never read "this" or "arguments" (the name
  // appears nowhere in it, nested functions included, and it holds no direct
  // eval): the call entry then binds no "this", or makes no "arguments" Array.
  bool reads_this = true, reads_arguments = true;
  // The same for `new.target`.
  bool reads_new_target = true;
  // The body reads only "arguments".length and its elements (or hands it to
  // apply), holds no nested function, and no element it reads is linked to
  // a parameter: the call binds a plain list of the values, which answers
  // any other key as the arguments object would.
  bool arguments_as_list = false;
  // A generator whose parameters have work of their own: a call runs the body
  // to its first (engine-made) yield before handing out the generator.
  bool params_at_call = false;
  // None until the first closure of the literal is made or called.
  Rc<CallNames> call_names;
  // The function as written, for Function.prototype.toString: the literal's
  // record holds the text, and it and every closure made from it point at
  // that (null for what the front end made). A closure's code vector, or the
  // realm's main one, holds the literal's record for as long as it lives.
  SourceSpan source;
  const SourceSpan* written = nullptr;
  std::string debug_listing() const;
};

// Whether functions of the definition get a "prototype" of their own: not
// arrows, methods or async (non-generator) functions (ECMA-262 §10.2.5,
// §15.8.5, §15.3.4).
[[gnu::always_inline]] inline bool makes_own_prototype(const FnDef& def) {
  return !def.is_arrow && !def.is_method && !(def.is_async && !def.is_generator);
}

// True once the hot-function tier refused the body (final for the literal
// and all its closures): a call need not be offered to it again.
[[gnu::always_inline]] inline bool hot_tier_refused(const FnDef& def) {
  return def.fast && def.fast->state == TierCell<JitFunction>::State::Rejected;
}

// A regular-expression literal's compiled form, shared by every object made
// from it; each object has its own lastIndex and, once a script gives it one,
// its own properties.
struct RegexRecord final : Record {
  RegexRecord() : Record(TraceKind::RegexProps) {}
  std::string source, flags;
  std::shared_ptr<const void> compiled;  // the js::Regex
  uint64_t last_index = 0;
  Value props;  // an Object holding the properties a script gave it (made on first write)
};

// Operand lists of MakeArraySpread, MakeObject and MakeObjectSpread.
struct OpList final : Record {
  std::vector<uint8_t> flags;               // MakeArraySpread; accessor-key marks of the object literals
  std::vector<Rc<StrData>> keys;            // MakeObject (none = computed) / Named keys
  std::vector<PropKind> kinds;              // MakeObjectSpread
  // Whether a MakeObject's keys are all named, distinct and outside the
  // engine's "__" namespace, so the object takes its entries as they stand
  // (0: not worked out yet, 1: plain, 2: not).
  mutable uint8_t plain_keys = 0;
};

// Small-operand modes beyond PushBool (0/1) and Bin (a BinOp code). The loop
// JIT reads the same records, so these are part of the instruction set:
//   Declare  0 assign the binding; 1 hoisting declaration: create the binding
//            (with the popped undefined) only when the target map lacks it
//   DeclareLet  kDeclareFunction: the binding is a function declaration's
//   ToNum    0 unary plus (ToNumber); 1 ToNumeric (a BigInt stays a BigInt);
//            2 ToNumeric, then add one; 3 ToNumeric, then subtract one;
//            4 ToString (a template literal's substitution)
//   Dup      0 duplicate the top value; 1 duplicate the top two values
//   Swap     0 exchange the top two values; k >= 1 the value under the top
//            sinks below the k values beneath it ([a b c] k=1 -> [b a c])
//   SetMember, SetIndex, DeleteMember, DeleteIndex  bit kStrictWrite:
//            strict code, a refused write or delete throws TypeError;
//            Store bit kStrictWrite: strict code, a name bound nowhere
//            throws ReferenceError instead of becoming a global;
//            SetIndex bit kAccessorKeyWrite: the key is an
//            accessor key the front end made (a class's computed getter);
//            DeleteMember bit kDeleteBinding: `delete name` of sloppy code,
//            the popped value unused, the binding that holds the name answers
//   DeclareLet  kDeclareUninitialized: no operand; binds the name in this
//            scope as uninitialized (a let, const or class name hoisted to
//            its scope's start, in its temporal dead zone)
//   Load, LoadOrUndefined, Store  bit kChecksUninitialized: the compiler
//            could not prove the binding initialized here, so a binding
//            found uninitialized throws a ReferenceError
//   Load     kLoadLeadsGroup: a frame slot's read that the next instructions
//            (an indexed read or write by frame slots, a numeric operator on
//            two frame slots, a step by one stored back) follow; a hint the
//            interpreter checks before it takes them together;
//            kLoadCallee: the callee name of a call in a with body or eval
//            code, an undefined pushed beneath it: a name a with object
//            binds puts that object there as the call's this (ECMA-262
//            §9.1.1.2.10 WithBaseObject)
inline constexpr uint8_t kDeclareIfMissing = 1;
// DeclareLet of a function declaration: at the top level of a script it
// binds a var-like property of the global object.
inline constexpr uint8_t kDeclareFunction = 2;
inline constexpr uint8_t kDeclareUninitialized = 4;
// DeclareLet of a const's initialisation: at the top level of a script the
// global binding refuses assignments from then on.
inline constexpr uint8_t kDeclareConstant = 8;
// Beside kStrictWrite on a Store and in place of kLoadLeadsGroup on a Load.
inline constexpr uint8_t kChecksUninitialized = 8;
inline constexpr uint8_t kAccessorKeyWrite = 1, kStrictWrite = 2, kDeleteBinding = 4;
inline constexpr uint8_t kToNumber = 0, kToNumeric = 1, kIncrement = 2, kDecrement = 3, kToString = 4,
                         kToPropertyKey = 5;
// IterArr's small operand: 0 steps a value's iterator for a pattern; the
// others work on an iterator already open: all its values left (an Array),
// IteratorClose after a normal completion, and after a throw (whatever
// "return" does, undefined).
inline constexpr uint8_t kIterRestValues = 1, kIterCloseNormal = 2, kIterCloseAfterThrow = 3;
inline constexpr uint8_t kDupTwo = 1;
inline constexpr uint8_t kLoadLeadsGroup = 1, kLoadCallee = 2;

// One instruction: 32 bytes, read in place by the interpreter and the loop
// JIT. `n` is the jump target or count; for an instruction naming a variable
// or property it holds the name's binding hash, worked out once here. The two
// reference words are counted records, chosen by the opcode.
struct Op {
  OpCode op = OpCode::PushUndef;
  uint8_t small = 0;
  // Name instructions with a cached hop count, and var declarations: the
  // binding's last position in that scope's bindings (a hint, checked by key
  // on every use).
  uint16_t hint = 0;
  uint32_t slot = kSlotNeverCache;
  uint64_t n = 0;

  Op() = default;
  explicit Op(OpCode code) : op(code) {}
  Op(const Op& o);
  Op(Op&& o) noexcept;
  Op& operator=(Op o) noexcept {
    swap(o);
    return *this;
  }
  ~Op();
  void swap(Op& o) noexcept;

  [[gnu::always_inline]] double num() const { return std::bit_cast<double>(n); }
  void set_num(double d) { n = std::bit_cast<uint64_t>(d); }
  i128 big() const;
  void set_big(i128 v);
  // The text of a name, PushStr or the callee text of a call; may be none.
  [[gnu::always_inline]] StrData* text() const { return holds_refs() ? text_ : nullptr; }
  // The same for an instruction known to hold a text (a name instruction).
  [[gnu::always_inline]] StrData* name_record() const { return text_; }
  [[gnu::always_inline]] std::string_view name() const {
    StrData* t = text();
    return t ? std::string_view(t->text) : std::string_view();
  }
  void set_text(Rc<StrData> s);
  FnDef* fn() const { return reinterpret_cast<FnDef*>(ref_); }
  RegexRecord* regex() const { return reinterpret_cast<RegexRecord*>(ref_); }
  const OpList* list() const { return reinterpret_cast<const OpList*>(ref_); }
  void set_fn(Rc<FnDef> f);
  void set_regex(Rc<RegexRecord> r);
  void set_list(Rc<OpList> l);

 private:
  bool holds_refs() const { return op != OpCode::PushBigInt; }
  void set_ref(Record* r);
  StrData* text_ = nullptr;  // PushBigInt: its high word
  Record* ref_ = nullptr;
};
static_assert(sizeof(Op) == 32);

struct LineEntry {
  uint64_t index;
  uint32_t line;
};

// The loop JIT's translated loops of one code vector (src/jit).
struct LoopCache;
struct LoopCacheDeleter {
  void operator()(LoopCache* cache) const;
};

// Where the instructions from `index` on were written: a statement's start
// or a call's, in the source of the script whose range holds it.
struct SourcePoint {
  uint64_t index;
  SourcePlace place;
};
// The script a range of instructions came from, from `first_index` to the
// next script's: its URL (empty when it has none, as eval code). A hidden
// one is the engine's own (a realm's prelude): no stack shows its frames.
struct ScriptRange {
  uint64_t first_index;
  std::string url;
  bool hidden = false;
};

struct CodeVec final : Record {
  std::vector<Op> ops;
  std::vector<LineEntry> lines;
  // Sorted by index; read only when an error records its stack.
  std::vector<SourcePoint> places;
  std::vector<ScriptRange> scripts;
  // The loop JIT's state of this vector: the arrival counter of each backward
  // jump by instruction index (grown on demand) and its translated loops.
  std::vector<int32_t> loop_counters;
  std::unique_ptr<LoopCache, LoopCacheDeleter> loop_cache;
};

// One enclosing breakable statement during compilation.
struct LoopContext {
  std::vector<uint64_t> breaks, continues;
  std::optional<std::string> label;
  uint64_t scope_depth = 0, handler_depth = 0, finally_depth = 0;
  bool is_loop = false;
  bool is_switch = false;  // its discriminant stays on the operand stack
};

// One enclosing `try` with a `finally` during compilation: its protected part
// (a jump out runs the finally block first) or its finally block (a jump out
// drops the completion the block would have resumed). `contexts` is the
// count of breakable statements around it.
struct FinallyLevel {
  bool in_block = false;
  uint64_t contexts = 0, scope_depth = 0, handler_depth = 0;
};

class StaticScopes;

class Compiler {
 public:
  Compiler();
  ~Compiler();
  Compiler(const Compiler&) = delete;
  Compiler& operator=(const Compiler&) = delete;
  Rc<CodeVec> code;
  std::optional<std::string> pending_label;
  uint64_t scope_depth = 0, handler_depth = 0, finally_depth = 0;
  std::vector<FinallyLevel> finally_levels;
  bool no_scope_cache = false;
  // Above 0 while a lowering's statements are compiled inside an
  // expression: they leave the statement value alone.
  int value_statements = 0;
  // Set for eval code: the next hoisting binds the text's function
  // declarations as var bindings of the enclosing function scope, not as
  // lexical bindings of the scope it runs in. Cleared by that hoisting.
  bool functions_as_vars = false;
  // Set while compiling strict code: the script's or an enclosing
  // function's directive prologue holds "use strict".
  bool strict_code = false;
  // The function being compiled: its parameter names and whether it is an
  // arrow (a direct eval in its defaults checks its var names against them).
  const std::vector<std::string>* function_params = nullptr;
  bool function_is_arrow = false;
  // Set when the generator being compiled met its engine-made first yield.
  bool generator_params_at_call = false;
  // Where the function being compiled finds its own bindings: the position
  // of each name its call binds in the activation scope (this, arguments,
  // new.target when read, the parameters, the top-level locals), and the
  // scope depth of the body's top level. Name instructions there start with
  // the position a first run would have cached (checked on every use like
  // any cached one). None for script and eval code and for parameter lists
  // with patterns or repeats.
  struct FrameLayout {
    std::unordered_map<std::string, uint32_t> positions;
    uint64_t base_depth = 0;
  };
  const FrameLayout* frame_layout = nullptr;
  // The names declared in the scopes around the code being compiled.
  std::unique_ptr<StaticScopes> scopes;

  uint64_t emit(Op op);
  uint64_t size() const { return code->ops.size(); }
  // The next instruction stands at `place` (one with no line is none).
  void note_place(SourcePlace place);
  // The instructions from the next on are those of the script at `url`.
  void begin_script_range(std::string url, bool hidden = false);
  // compile_program for the script at `url` (hidden: the engine's own):
  // its instructions are that script's range.
  base::Result<void> compile_script_at(const std::string& url, const std::vector<Stmt>& program, bool keep_last_value,
                                       bool push_completion, bool hidden = false);
  void patch(uint64_t at, uint64_t target) { code->ops[at].n = target; }

  void compile_expr(const Expr& e);
  // An expression whose value is popped at once (a for loop's update): the
  // same effects, with a postfix update compiled as the prefix one.
  void compile_dropped_expr(const Expr& e);
  void compile_stmt(const Stmt& s, std::vector<LoopContext>& contexts);
  void emit_hoisted_var(const std::string& name);
  void emit_function_declaration(bool as_var, const std::string& name);
  void hoist_declarations(const std::vector<Stmt>& body, const std::vector<std::string>& excluded);
  void emit_lexical_hoisting(const std::string& name, bool uninitialized);
  void compile_function(const std::vector<std::string>& params, uint32_t expected_args, const std::vector<Stmt>& body,
                        bool is_async, bool is_arrow, bool is_generator, const std::string& name);
  // The function compile_function just made keeps the text it was written as.
  void keep_source_text(const SourceSpan& source);
  // Marks the function literal just made a method (no "prototype").
  void mark_method();
  // `value` bound to `name`: an anonymous function, or a defaulted binding's
  // anonymous default, takes the name (ECMA-262 NamedEvaluation).
  void compile_named_value(const Expr& value, const std::string& name);
  // The store of the value on the stack into `name`; a const target throws
  // the TypeError of an assignment to it instead (after the ReferenceError
  // of one still uninitialized).
  void emit_name_store(const std::string& name);
  // Top-level hoisting of a script, then (when `keep_last_value`) the last
  // expression statement compiled as a bare expression.
  base::Result<void> compile_program(const std::vector<Stmt>& program, bool keep_last_value, bool push_completion);
  // The one text record of a binding name in this compiler's code: name
  // instructions and the call names of its functions share it, so a scope
  // entry and the instruction that reads it are the same record.
  Rc<StrData> binding_name(std::string_view text);

 private:
  void hint_frame_position(Op& op);
  void mark_frame_slot_group(const Op& last);
  struct NameTable;
  std::unique_ptr<NameTable> names_;
  struct Impl;
  friend struct Impl;
};

// The mode bits of a DirectEval instruction: the caller is strict code; the
// eval stands in a parameter's default value (its text then lists, one per
// line, the names a var declaration of the eval code may not take).
constexpr uint8_t kEvalCallerStrict = 1;
constexpr uint8_t kEvalInParams = 2;

// The names a script's var statements and top-level function declarations
// bind (ECMA-262 §8.2.7 VarDeclaredNames of a Script).
std::vector<std::string> var_declared_names(const std::vector<Stmt>& program);
// The names its top-level let and const declarations bind (§8.2.4
// LexicallyDeclaredNames of a Script).
std::vector<std::string> lexically_declared_names(const std::vector<Stmt>& program);
// Whether a body's directive prologue leaves it sloppy.
bool body_is_sloppy(const std::vector<Stmt>& body);

// Hoists a script's var names and its declarations.
void compile_script(Compiler& c, const std::vector<Stmt>& program);
std::optional<std::string> callee_name(const Expr& e);
std::string expr_to_text(const Expr& e);
bool is_identifier(std::string_view text);

// The listing of a code vector: one `INDEX OPNAME OPERANDS` line per
// instruction, then one `line L @INDEX` line per line-table entry.
std::string code_listing(const CodeVec& code);
// One instruction's text: its opcode name, then its operands after a blank.
std::string instruction_text(const Op& op);

}  // namespace js
