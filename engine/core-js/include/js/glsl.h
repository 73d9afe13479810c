#pragma once
// The GLSL ES 1.0 front end and interpreter of the software WebGL: a parser
// for the subset the renderer runs (no structs, no plain global variables, no
// prototypes), the program model it builds, a linker that resolves names to
// slots and refuses recursion, and a tree-walking interpreter that runs one
// vertex or fragment per call under a step budget. No realm is involved.
//
// Values carry their own kind; the operators and built-ins follow the
// renderer's fixed rules (component-wise on at most four lanes, 32-bit floats
// throughout, integers computed as floats and saturated back).
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"

namespace js {

// ---- tokens ----

enum class GlslTokenKind : uint8_t { Ident, Num, IntNum, PunctOp, Op };

struct GlslToken {
  GlslTokenKind kind = GlslTokenKind::PunctOp;
  std::string text;   // Ident and Op
  double num = 0;     // Num
  int64_t inum = 0;   // IntNum
  char punct = 0;     // PunctOp
};

// Kind(payload) as the compile log shows it: Ident("x"), Num(1.0),
// IntNum(3), PunctOp(';'), Op("+=").
std::string glsl_describe_token(const GlslToken& token);
// The whole source as tokens, with comments skipped and the preprocessor
// applied (object-like #define and #undef, #ifdef, #ifndef, #if, #elif,
// #else, #endif over defined() and integers, #version 100, #pragma,
// #extension with anything but require); other directives and
// function-like macros fail with a log line naming them.
base::Result<std::vector<GlslToken>> glsl_tokenize(std::string_view source);

// ---- the model ----

// The 17 type keywords, in this order.
enum class GlslType : uint8_t {
  Void, Bool, Int, Float, Vec2, Vec3, Vec4, IVec2, IVec3, IVec4, BVec2, BVec3, BVec4, Mat2, Mat3, Mat4, Sampler2D,
};
inline constexpr size_t kGlslTypeCount = 17;
std::optional<GlslType> glsl_type_from_name(std::string_view name);
std::string_view glsl_type_name(GlslType type);
// "vec2", "ivec2", "bvec2", "mat2" -> 2; the 3 and 4 forms -> 3, 4; others 1.
uint8_t glsl_type_components(GlslType type);

// Nesting bound of statements and expressions; deeper shaders fail to compile.
inline constexpr size_t kGlslMaxNesting = 200;
// Local arrays hold at most this many elements; a larger one fails to compile.
inline constexpr uint64_t kGlslMaxArraySize = 4096;

enum class GlslExprKind : uint8_t { FloatLit, IntLit, BoolLit, Var, Swizzle, Call, Unary, Binary, Ternary, Index };

struct GlslExpr {
  GlslExprKind kind = GlslExprKind::FloatLit;
  float fvalue = 0;      // FloatLit
  int32_t ivalue = 0;    // IntLit; BoolLit (0 or 1)
  char unary_op = 0;     // Unary: '+' or '-'
  std::string text;      // Var and Call: the name; Swizzle: the selector; Binary: the operator
  std::vector<std::unique_ptr<GlslExpr>> kids;  // operands, base first; Call: the arguments
  uint32_t height = 1;   // 1 + the height of the highest child
};
using GlslExprPtr = std::unique_ptr<GlslExpr>;

enum class GlslStmtKind : uint8_t {
  DeclInit, Decl, Assign, ExprStmt, If, For, While, ArrayDecl, Return, Block, Break, Continue, Discard,
};

struct GlslStmt {
  GlslStmtKind kind = GlslStmtKind::Break;
  std::string name;       // DeclInit, Decl, ArrayDecl
  GlslType type = GlslType::Float;  // DeclInit, Decl: the declared type; ArrayDecl: the element type
  std::string op;         // Assign: "=", "+=", "-=", "*=", "/="
  GlslExprPtr target;     // Assign
  GlslExprPtr value;      // DeclInit, Assign, Return (optional), ExprStmt; If/For/While: the condition
  std::vector<std::unique_ptr<GlslStmt>> body;       // If: then; For, While, Block: the statements
  std::vector<std::unique_ptr<GlslStmt>> else_body;  // If
  std::unique_ptr<GlslStmt> init;  // For
  std::unique_ptr<GlslStmt> step;  // For
  uint64_t size = 0;      // ArrayDecl
};
using GlslStmtPtr = std::unique_ptr<GlslStmt>;
using GlslStmtList = std::vector<GlslStmtPtr>;

struct GlslGlobal {
  GlslType type = GlslType::Float;
  std::string name;
};

// A global const: its type, name and initialiser.
struct GlslConst {
  GlslType type = GlslType::Float;
  std::string name;
  GlslExprPtr value;
};

struct GlslFunction {
  std::string name;
  std::vector<std::string> param_names;
  std::vector<GlslType> param_types;
  GlslType return_type = GlslType::Void;
  GlslStmtList body;
};

struct GlslProgram {
  std::vector<GlslGlobal> attributes;
  std::vector<GlslGlobal> uniforms;
  std::vector<GlslGlobal> varyings;
  std::vector<GlslConst> constants;  // in source order
  std::vector<GlslFunction> functions;  // all but main, in source order, duplicates kept
  GlslStmtList main_body;  // the last main's body
};

// Source text in, the program or the compile log's one error text out.
base::Result<GlslProgram> glsl_parse(std::string_view source);
// The model, one node per line, each level indented two more spaces.
std::string glsl_dump(const GlslProgram& program);

// ---- values ----

enum class GlslKind : uint8_t { Float, Vec, Mat, Int, Bool, Array };

struct GlslValue;
// The elements of an Array value: absent until an array is made and deep
// copied with their value, so values of the other kinds carry no container.
class GlslElements {
 public:
  GlslElements() = default;
  GlslElements(const GlslElements& other) : list_(other.list_ ? clone(*other.list_) : nullptr) {}
  GlslElements(GlslElements&& other) noexcept : list_(other.list_) { other.list_ = nullptr; }
  GlslElements& operator=(const GlslElements& other) {
    if (this != &other && (list_ || other.list_)) copy_from(other);
    return *this;
  }
  GlslElements& operator=(GlslElements&& other) noexcept {
    if (this != &other) {
      if (list_) release(list_);
      list_ = other.list_;
      other.list_ = nullptr;
    }
    return *this;
  }
  ~GlslElements() {
    if (list_) release(list_);
  }
  size_t size() const;
  bool empty() const { return size() == 0; }
  GlslValue& operator[](size_t i);
  const GlslValue& operator[](size_t i) const;
  // n copies of a value, in the storage already there when there is some.
  void assign(size_t n, const GlslValue& v);

 private:
  // Out of line: only arrays reach them, so the other kinds pay one test.
  static std::vector<GlslValue>* clone(const std::vector<GlslValue>& list);
  static void release(std::vector<GlslValue>* list);
  void copy_from(const GlslElements& other);

  std::vector<GlslValue>* list_ = nullptr;
};

struct GlslValue {
  GlslKind kind = GlslKind::Float;
  uint8_t count = 1;      // Vec: the component count; Mat: the dimension
  bool b = false;         // Bool
  int32_t i = 0;          // Int
  // Float: f[0]; Vec: four lanes; Mat: column-major, dim x dim. A new value
  // has its first four at 0.0 (the only ones kinds other than Mat have, and
  // all that copies of them carry); every maker of a Mat clears all sixteen
  // first (clear_matrix), so the per-fragment temporaries stay small to make.
  std::array<float, 16> f;
  GlslElements elems;     // Array

  GlslValue() { f[0] = f[1] = f[2] = f[3] = 0.0f; }
  GlslValue(const GlslValue& o) : kind(o.kind), count(o.count), b(o.b), i(o.i), elems(o.elems) { copy_lanes(o); }
  GlslValue(GlslValue&& o) noexcept
      : kind(o.kind), count(o.count), b(o.b), i(o.i), elems(std::move(o.elems)) {
    copy_lanes(o);
  }
  GlslValue& operator=(const GlslValue& o) {
    if (this == &o) return *this;
    kind = o.kind, count = o.count, b = o.b, i = o.i;
    copy_lanes(o);
    elems = o.elems;
    return *this;
  }
  GlslValue& operator=(GlslValue&& o) noexcept {
    if (this == &o) return *this;
    kind = o.kind, count = o.count, b = o.b, i = o.i;
    copy_lanes(o);
    elems = std::move(o.elems);
    return *this;
  }

  static GlslValue of_float(float v);
  static GlslValue of_int(int32_t v);
  static GlslValue of_bool(bool v);
  static GlslValue vec(std::array<float, 4> lanes, uint8_t count);
  static GlslValue mat(uint8_t dim, std::span<const float> elements);
  // The zero of a type: Float, Int or Bool zero, a zero Vec of its count,
  // a zero Mat of its dimension; a sampler is Int 0 (unit 0).
  static GlslValue zero_of(GlslType type);
  // This value as a Mat of dimension dim with all sixteen elements at 0.0.
  void clear_matrix(uint8_t dim) {
    kind = GlslKind::Mat;
    count = dim;
    f.fill(0.0f);
  }

 private:
  void copy_lanes(const GlslValue& o) {
    if (o.kind == GlslKind::Mat) f = o.f;
    else for (size_t k = 0; k < 4; ++k) f[k] = o.f[k];
  }
};

inline size_t GlslElements::size() const { return list_ ? list_->size() : 0; }
inline GlslValue& GlslElements::operator[](size_t i) { return (*list_)[i]; }
inline const GlslValue& GlslElements::operator[](size_t i) const { return (*list_)[i]; }

inline GlslValue GlslValue::of_float(float v) {
  GlslValue r;
  r.f[0] = v;
  return r;
}

inline GlslValue GlslValue::vec(std::array<float, 4> lanes, uint8_t count) {
  GlslValue r;
  r.kind = GlslKind::Vec;
  r.count = count;
  for (size_t i = 0; i < 4; ++i) r.f[i] = lanes[i];
  return r;
}

uint32_t glsl_component_count(const GlslValue& v);
// The kinds other than Float and Vec (out of line: they are rare).
std::array<float, 4> glsl_other_value_to_vec4(const GlslValue& v);
[[gnu::always_inline]] inline std::array<float, 4> glsl_value_to_vec4(const GlslValue& v) {
  if (v.kind == GlslKind::Vec) return {v.f[0], v.f[1], v.f[2], v.f[3]};
  if (v.kind == GlslKind::Float) return {v.f[0], v.f[0], v.f[0], v.f[0]};
  return glsl_other_value_to_vec4(v);
}
bool glsl_truthy(const GlslValue& v);
// Truncation toward zero, saturated to int32; NaN gives 0.
int32_t glsl_float_to_int(float f);

// ---- operators ----

base::Result<GlslValue> glsl_binary_op(std::string_view op, const GlslValue& lhs, const GlslValue& rhs);
GlslValue glsl_negate(const GlslValue& v);
// The column-major product of two n x n matrices.
GlslValue glsl_mat_mul(uint8_t n, std::span<const float> a, std::span<const float> b);

// ---- linking and running ----

enum class GlslStage : uint8_t { Vertex, Fragment };

// The texture lookups of a fragment run: four floats for a unit and a
// coordinate pair. The draw pipeline's sampler implements it.
class GlslTextureSource {
 public:
  virtual ~GlslTextureSource() = default;
  virtual std::array<float, 4> sample_texture(int32_t unit, float s, float t) const = 0;
};

struct GlslLinked;  // a program resolved for one stage (glsl_link.cpp)
struct GlslLinkedDeleter {
  void operator()(GlslLinked* p) const;
};
using GlslLinkedPtr = std::unique_ptr<GlslLinked, GlslLinkedDeleter>;

// Resolves names to slots and calls to functions or built-ins, evaluates the
// global consts, and refuses recursion, discard in a vertex shader and call
// chains nested past the bound, each with a log line.
base::Result<GlslLinkedPtr> glsl_link(const GlslProgram& program, GlslStage stage);

// The statements one run of main may execute before it is stopped as a
// runaway.
inline constexpr uint64_t kGlslStepBudget = 2'000'000;

// The record of one run, reused for every vertex or fragment of a draw:
// after the first run nothing in it allocates again for shaders without
// arrays. Inputs are the stage's attributes (vertex) or varyings
// (fragment) by slot, in declaration order; uniforms likewise.
struct GlslInvocation {
  explicit GlslInvocation(const GlslLinked& linked);

  // Slots of the program's declarations (-1 for a name it does not declare).
  int32_t input_slot(std::string_view name) const;
  int32_t uniform_slot(std::string_view name) const;
  int32_t varying_slot(std::string_view name) const;
  // The declared name of a varying slot (the pipeline hands written
  // varyings on by name).
  const std::string& varying_name(size_t slot) const;
  // Every declared uniform from the context's values by name; a name with no
  // value reads as the zero of its declared type.
  void bind_uniforms(const std::unordered_map<std::string, GlslValue>& values);
  void set_input(int32_t slot, const GlslValue& value);
  void clear_input(int32_t slot);

  const GlslLinked* linked = nullptr;
  std::optional<GlslValue> position;
  std::optional<GlslValue> frag_color;
  std::optional<GlslValue> frag_coord;
  std::vector<GlslValue> inputs;
  std::vector<uint8_t> input_present;
  std::vector<GlslValue> uniforms;
  std::vector<GlslValue> varyings_out;
  std::vector<uint8_t> varying_written;
  const GlslTextureSource* sampler = nullptr;  // none in vertex runs
  uint64_t steps_left = 0;
  uint64_t step_budget = kGlslStepBudget;  // what each run starts with
  float point_size = 1.0f;

  // Run state, kept for reuse between runs.
  std::vector<GlslValue> slots;      // locals of the active call chain
  std::vector<uint8_t> slot_bound;
  std::vector<uint8_t> slot_type;    // GlslType of the slot's last declaration, 0xFF untyped
  std::vector<GlslValue> arg_stack;  // evaluated call arguments
  std::deque<GlslValue> arg_scratch; // built-in arguments evaluated in place (stable while it grows)
  GlslValue ret;
  std::string error;
};

enum class GlslRunEnd : uint8_t { Completed, Discarded };

// Runs main: resets the record's outputs and budget, then executes. A
// discard ends the run as Discarded (the fragment writes nothing); an error
// text ends the draw. The record must have been made for `linked`.
base::Result<GlslRunEnd> glsl_run_main(const GlslLinked& linked, GlslInvocation& inv);

// ---- built-ins ----

// Index of a built-in (the 38 names, texture lookups included), or -1.
int32_t glsl_builtin_index(std::string_view name);
base::Result<GlslValue> glsl_call_builtin(std::string_view name, std::span<const GlslValue> args,
                                          const GlslInvocation& inv);
// The same by index, as linked calls dispatch.
base::Result<GlslValue> glsl_call_builtin_at(int32_t index, std::span<const GlslValue> args,
                                             const GlslInvocation& inv);
// texture2D and textureCube: (1, 1, 1, 1) without a sampler.
GlslValue glsl_texture_lookup(std::span<const GlslValue> args, const GlslInvocation& inv);

}  // namespace js
