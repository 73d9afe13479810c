// The tree-walking interpreter over a linked program. One run executes main
// for one vertex or fragment against a reused invocation record: locals live
// in slots of the record (one frame per active call), call arguments on its
// argument stack, so a run after the first allocates nothing unless the
// shader declares arrays. Every statement and every user-function call costs
// one step of the run's budget; no native recursion goes deeper than the
// linker's bound.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "glsl_internal.h"

namespace js {

// A typed local keeps its scalar type when a value of another scalar kind
// is stored (int i; i++ stays an int).
void glsl_coerce_local(uint8_t type, GlslValue& v) {
  // Scalar conversions go through lane 0 of the value's four-lane form, so an int 3 stored in a
  // Float local becomes the float 3.0. A vector, an array, a value already of the right kind and a
  // local marked kGlslUntyped match none of the branches and stay as they are.
  if (type == static_cast<uint8_t>(GlslType::Int) && (v.kind == GlslKind::Float || v.kind == GlslKind::Bool))
    v = GlslValue::of_int(glsl_float_to_int(glsl_value_to_vec4(v)[0]));
  else if (type == static_cast<uint8_t>(GlslType::Float) && (v.kind == GlslKind::Int || v.kind == GlslKind::Bool))
    v = GlslValue::of_float(glsl_value_to_vec4(v)[0]);
  else if (type == static_cast<uint8_t>(GlslType::Bool) && (v.kind == GlslKind::Int || v.kind == GlslKind::Float))
    v = GlslValue::of_bool(glsl_truthy(v));
}

namespace {

// Both texts report the same exhausted counter, steps_left. This one comes from statements and
// loops, the next from a user-function call that finds no step left to pay for its frame.
constexpr std::string_view kRunaway = "shader step budget exceeded (runaway loop?)";
constexpr std::string_view kDeep = "shader step budget exceeded (deep recursion?)";
constexpr uint8_t kUntyped = kGlslUntyped;

// Walks the linked nodes for one run. The values live in the invocation record; the runner keeps
// only the window of the current frame, the scratch mark and the discard flag. Evaluation returns
// a bool: false means that inv.error or the discarded flag tells why, and callers pass it up at
// once.
class Runner {
 public:
  // Normal lets a statement list go on; any other value ends it. The nearest loop consumes Break
  // and Continue, call_user turns Return into the call's value, and Error and Discard unwind
  // through all callers up to glsl_run_main.
  enum Flow : uint8_t { Normal, Break, Continue, Return, Discard, Error };

  Runner(const GlslLinked& linked, GlslInvocation& inv) : L(linked), inv(inv) {}

  // Expressions report failure as a bare false, so this flag is what lets aborted() tell a discard
  // inside a called function from an error.
  bool discarded = false;

  // Frames are stacked in one slot array: with main holding 3 locals, base is 0 and top 3; a call
  // with 2 locals gets base 3 and top 5. The array grows but is not shrunk here, which lets later
  // runs reuse it. Growing can move the slots, so no pointer or reference into them may be held
  // across a user call.
  void open_frame(uint32_t nlocals) {
    if (inv.slots.size() < top + nlocals) {
      inv.slots.resize(top + nlocals);
      inv.slot_bound.resize(top + nlocals);
      inv.slot_type.resize(top + nlocals);
    }
    // Only the marks are reset. The values of an earlier frame stay in the slots, so a slot's
    // content means nothing until slot_bound is set.
    for (uint32_t i = top; i < top + nlocals; ++i) {
      inv.slot_bound[i] = 0;
      inv.slot_type[i] = kUntyped;
    }
    base = top;
    top += nlocals;
  }

  Flow exec_list(uint32_t start, uint32_t len) {
    for (uint32_t i = 0; i < len; ++i) {
      Flow f = exec(L.stmt_lists[start + i]);
      if (f != Normal) return f;
    }
    return Normal;
  }

  // Returns false so that a bool evaluator can set the error and leave in one statement; find_var
  // drops the result and yields null instead.
  bool fail(std::string_view text) {
    inv.error = text;
    return false;
  }
  Flow fail_flow(std::string_view text) {
    inv.error = text;
    return Error;
  }
  // An expression that failed: an error, or a discard inside a call.
  Flow aborted() const { return discarded ? Discard : Error; }

  // Where a name's value is now, or null with the error set.
  const GlslValue* find_var(const LVar& v) {
    switch (v.special) {
      case LSpecial::Position:
        if (!inv.position) return fail("gl_Position read before write"), nullptr;
        return &*inv.position;
      case LSpecial::FragColor:
        if (!inv.frag_color) return fail("gl_FragColor read before write"), nullptr;
        return &*inv.frag_color;
      case LSpecial::FragCoord:
        if (!inv.frag_coord) return fail("gl_FragCoord unavailable"), nullptr;
        return &*inv.frag_coord;
      default: break;
    }
    // A local counts only once its declaration has run in this frame. Until then the name falls
    // through to the constant, input, uniform or varying that shares it, so the initializer in
    // "float x = x;" can still read a uniform x.
    if (v.local >= 0 && inv.slot_bound[base + v.local]) return &inv.slots[base + v.local];
    if (v.konst >= 0) return &L.consts[v.konst];
    if (v.input >= 0 && inv.input_present[v.input]) return &inv.inputs[v.input];
    if (v.uniform >= 0) return &inv.uniforms[v.uniform];
    if (v.varying >= 0 && inv.varying_written[v.varying]) return &inv.varyings_out[v.varying];
    return fail("undefined variable '" + v.name + "'"), nullptr;
  }

  bool read_var(const LVar& v, GlslValue& out) {
    const GlslValue* p = find_var(v);
    if (!p) return false;
    out = *p;
    return true;
  }

  // An operand without a copy where it is a literal or a name: the pointer
  // stays valid until the next evaluation that may run a user function.
  const GlslValue* operand(uint32_t index, GlslValue& tmp) {
    // Literals and names come back as pointers to their own storage and leave tmp untouched, so
    // callers must read through the returned pointer and not through tmp.
    const LExpr& e = L.exprs[index];
    if (e.op == LOp::Const) return &L.consts[e.ref];
    if (e.op == LOp::Var) return find_var(L.vars[e.ref]);
    if (!eval(index, tmp)) return nullptr;
    return &tmp;
  }
  // The left operand of two: copied when the right one may run a function.
  const GlslValue* left_operand(uint32_t index, bool right_pure, GlslValue& tmp) {
    // In "gl_FragColor + f()", f may write gl_FragColor or open a frame that moves the slots. The
    // copy keeps the value the left side had before the call.
    if (right_pure) return operand(index, tmp);
    if (!eval(index, tmp)) return nullptr;
    return &tmp;
  }

  // Evaluates a call's arguments onto the argument stack; the first index.
  bool push_args(const LExpr& e, size_t& first) {
    // Nested calls push above this index and drop back to it, so the arguments of the outer call
    // stay contiguous from first on. On failure the stack is cut back here, which leaves the
    // caller nothing to undo.
    first = inv.arg_stack.size();
    for (uint32_t i = 0; i < e.list_len; ++i) {
      GlslValue v;
      if (!eval(L.expr_lists[e.list + i], v)) {
        inv.arg_stack.resize(first);
        return false;
      }
      inv.arg_stack.push_back(std::move(v));
    }
    return true;
  }

  bool call_user(const LExpr& e, GlslValue& out) {
    size_t first = 0;
    if (!push_args(e, first)) return false;
    size_t nargs = inv.arg_stack.size() - first;
    // Checked before the decrement because the counter must not wrap below zero. The arguments
    // have been evaluated by now and have paid for any calls of their own.
    if (inv.steps_left == 0) {
      inv.arg_stack.resize(first);
      return fail(kDeep);
    }
    --inv.steps_left;
    const LFunction& fn = L.functions[e.ref];
    // Saved as indices, since the slot array may be moved by the new frame. They are put back on
    // the failing path as well as the normal one.
    uint32_t saved_base = base, saved_top = top;
    open_frame(fn.nlocals);
    // Parameters take the first nparams slots of the frame, so nlocals must be at least that. A
    // missing argument becomes the zero of its parameter's type, and a surplus one is evaluated
    // but dropped. Coercion makes an int argument arrive as a float in a Float parameter.
    for (uint32_t i = 0; i < fn.nparams; ++i) {
      GlslValue v = i < nargs ? inv.arg_stack[first + i] : GlslValue::zero_of(fn.param_types[i]);
      glsl_coerce_local(static_cast<uint8_t>(fn.param_types[i]), v);
      inv.slots[base + i] = std::move(v);
      inv.slot_bound[base + i] = 1;
      inv.slot_type[base + i] = static_cast<uint8_t>(fn.param_types[i]);
    }
    // The arguments now live in slots, so the stack is released before the body runs and calls
    // made there can use the same entries.
    inv.arg_stack.resize(first);
    bool ok = true;
    // This is the value of a function that ends without a return statement.
    out = GlslValue::of_float(0.0f);
    for (uint32_t i = 0; i < fn.body_len; ++i) {
      Flow f = exec(L.stmt_lists[fn.body + i]);
      if (f == Error || f == Discard) {
        ok = false;
        break;
      }
      if (f == Return) {
        out = std::move(inv.ret);
        break;
      }
    }
    base = saved_base;
    top = saved_top;
    return ok;
  }

  static bool is_leaf(const LExpr& e) { return e.op == LOp::Const || e.op == LOp::Var; }

  bool call_builtin(const LExpr& e, GlslValue& out) {
    // Up to four arguments that run no user function after the first are
    // read in place (literals and names) or into temporaries here: nothing
    // can move a slot before the call. Others go through the stack.
    constexpr uint32_t kInPlace = 4;
    bool in_place = e.list_len <= kInPlace;
    // The first argument is exempt: when it is evaluated no pointer to another argument has been
    // taken yet, so a user function it runs can invalidate none.
    for (uint32_t i = 1; i < e.list_len && in_place; ++i) in_place = L.exprs[L.expr_lists[e.list + i]].pure;
    if (in_place) {
      // Literals and names are read where they are; the other arguments
      // take temporaries from the record's scratch, kept between runs.
      uint32_t temps = 0;
      for (uint32_t i = 0; i < e.list_len; ++i) temps += !is_leaf(L.exprs[L.expr_lists[e.list + i]]);
      // Entries are reserved before any argument is evaluated, so nested built-ins take theirs
      // above. For min(a + b, abs(c * d)) from an empty scratch, min holds entries 0 and 1 and abs
      // uses entry 2, then lowers the mark back to 2.
      const size_t first = scratch_top;
      while (inv.arg_scratch.size() < first + temps) inv.arg_scratch.emplace_back();
      scratch_top += temps;
      const GlslValue* args[kInPlace];
      bool ok = true;
      for (uint32_t i = 0, t = 0; i < e.list_len && ok; ++i) {
        const uint32_t arg = L.expr_lists[e.list + i];
        const LExpr& a = L.exprs[arg];
        args[i] = a.op == LOp::Const ? &L.consts[a.ref]
                  : a.op == LOp::Var ? find_var(L.vars[a.ref])
                                     : operand(arg, inv.arg_scratch[first + t++]);
        ok = args[i] != nullptr;
      }
      // Lowering the mark releases the entries without destroying them, so the pointers in args
      // still read their values during the call below.
      scratch_top = first;
      if (!ok) return false;
      if (auto r = glsl_call_builtin_args(static_cast<int32_t>(e.ref), GlslArgs(args, e.list_len), inv, out); !r)
        return fail(r.error());
      return true;
    }
    size_t first = 0;
    if (!push_args(e, first)) return false;
    // Pointers to the stacked values: on the C++ stack for the usual counts,
    // so a run allocates nothing.
    const size_t n = inv.arg_stack.size() - first;
    const GlslValue* small[kInPlace];
    std::vector<const GlslValue*> many(n > kInPlace ? n : 0);
    const GlslValue** args = n > kInPlace ? many.data() : small;
    // Pointers are taken after the last push, so none is exposed to the stack growing. The stack
    // is cut back only after the built-in has read them.
    for (size_t i = 0; i < n; ++i) args[i] = &inv.arg_stack[first + i];
    auto r = glsl_call_builtin_args(static_cast<int32_t>(e.ref), GlslArgs(args, n), inv, out);
    inv.arg_stack.resize(first);
    if (!r) return fail(r.error());
    return true;
  }

  // Element i of a value: an array's element (bounds checked), a vector's
  // clamped lane, or any other value itself.
  bool index_value(const GlslValue& base_value, int32_t i, GlslValue& out) {
    if (base_value.kind == GlslKind::Array) {
      // The sign is tested first, because a negative index cast to size_t would turn into a huge
      // number. For a length of 3 the indices 0 to 2 pass, while -1 and 3 fail.
      if (i < 0 || static_cast<size_t>(i) >= base_value.elems.size())
        return fail("array index " + std::to_string(i) + " out of bounds (len " +
                    std::to_string(base_value.elems.size()) + ")");
      out = base_value.elems[i];
      return true;
    }
    if (base_value.kind == GlslKind::Vec) {
      // On a vector of count 3, index 7 reads lane 2 and index -1 reads lane 0. A count of 0 picks
      // lane 4, which has no storage and so yields 0.0, as does any lane past the fourth.
      int32_t lane = base_value.count == 0 ? 4 : std::clamp<int32_t>(i, 0, base_value.count - 1);
      out = GlslValue::of_float(lane < 4 ? base_value.f[lane] : 0.0f);
      return true;
    }
    out = base_value;
    return true;
  }

  // Writes the value of one expression to out and returns true, or returns false with out
  // unspecified. When the expression may run a user function, out must not be a slot, as the call
  // can move the slots; store_local is used for pure expressions for this reason.
  bool eval(uint32_t index, GlslValue& out) {
    const LExpr& e = L.exprs[index];
    switch (e.op) {
      case LOp::Const: out = L.consts[e.ref]; return true;
      case LOp::Var: return read_var(L.vars[e.ref], out);
      case LOp::Swizzle: {
        GlslValue tmp;
        const GlslValue* b = operand(e.a, tmp);
        if (!b) return false;
        // The operand is evaluated before the bad selector is reported, so a failure inside the
        // operand is the one that surfaces.
        if (e.ref) return fail(L.errors[e.ref - 1]);
        // The lanes are copied out first, so "v = v.yx" works even when out is the slot of v
        // itself. With v.zx on (1, 2, 3), lanes holds 2 and 0 and the result is the two-lane
        // vector (3, 1). A single lane gives a float, not a vector.
        std::array<float, 4> l = glsl_value_to_vec4(*b);
        if (e.nlanes == 1) {
          glsl_store_float(out, l[e.lanes[0]]);
          return true;
        }
        std::array<float, 4> r{};
        for (uint8_t i = 0; i < e.nlanes; ++i) r[i] = l[e.lanes[i]];
        glsl_store_vec(out, r, e.nlanes);
        return true;
      }
      case LOp::CallUser: return call_user(e, out);
      case LOp::CallBuiltin: return call_builtin(e, out);
      case LOp::CallUnknown: {
        size_t first = 0;
        // The arguments still run, so an error or a discard in one of them takes precedence over
        // the unsupported-function text.
        if (!push_args(e, first)) return false;
        inv.arg_stack.resize(first);
        return fail(L.errors[e.ref]);
      }
      case LOp::Negate: {
        GlslValue tmp;
        const GlslValue* v = operand(e.a, tmp);
        if (!v) return false;
        out = glsl_negate(*v);
        return true;
      }
      case LOp::Binary: {
        GlslValue ta, tb;
        const GlslValue* a = left_operand(e.a, L.exprs[e.b].pure, ta);
        if (!a) return false;
        const GlslValue* b = operand(e.b, tb);
        if (!b) return false;
        // The fast path covers float and vector arithmetic with matching counts. Comparisons,
        // logic, ints, mismatched counts and an out that still holds an array take the general
        // operator.
        if (!glsl_lanes_in_place(e.binop, *a, *b, out)) out = glsl_apply_binop(e.binop, *a, *b);
        return true;
      }
      case LOp::Ternary: {
        GlslValue tmp;
        const GlslValue* c = operand(e.a, tmp);
        if (!c) return false;
        // Only the chosen branch is evaluated, so the other one can neither fail nor write
        // anything.
        return eval(glsl_truthy(*c) ? e.b : e.c, out);
      }
      case LOp::Index: {
        // A local array is indexed in place rather than copied whole.
        const LExpr& be = L.exprs[e.a];
        // The check must require a bound local without a special slot, matching the order in which
        // find_var resolves a name; otherwise a different value than the name's would be indexed.
        if (be.op == LOp::Var) {
          const LVar& v = L.vars[be.ref];
          if (v.special == LSpecial::None && v.local >= 0 && inv.slot_bound[base + v.local] &&
              inv.slots[base + v.local].kind == GlslKind::Array) {
            GlslValue iv;
            if (!eval(e.b, iv)) return false;
            uint32_t slot = base + v.local;  // the index may have run a call: re-read the slot
            return index_value(inv.slots[slot], glsl_float_to_int(glsl_value_to_vec4(iv)[0]), out);
          }
        }
        GlslValue tb, ti;
        const GlslValue* b = left_operand(e.a, L.exprs[e.b].pure, tb);
        if (!b) return false;
        const GlslValue* iv = operand(e.b, ti);
        if (!iv) return false;
        return index_value(*b, glsl_float_to_int(glsl_value_to_vec4(*iv)[0]), out);
      }
    }
    return fail("invalid expression");
  }

  // Stores a whole value where the linker resolved the target: a special output, then a varying,
  // then a local. A varying is marked as written so that later reads find it, and a local is
  // coerced to the type its declaration recorded.
  void write_plain(const LStmt& s, GlslValue v) {
    switch (s.wspecial) {
      case LSpecial::Position: inv.position = std::move(v); return;
      case LSpecial::FragColor: inv.frag_color = std::move(v); return;
      case LSpecial::PointSize: inv.point_size = glsl_value_to_vec4(v)[0]; return;
      default: break;
    }
    if (s.wvarying >= 0) {
      inv.varyings_out[s.wvarying] = std::move(v);
      inv.varying_written[s.wvarying] = 1;
      return;
    }
    uint32_t slot = base + static_cast<uint32_t>(s.wlocal);
    glsl_coerce_local(inv.slot_type[slot], v);
    inv.slots[slot] = std::move(v);
    inv.slot_bound[slot] = 1;
  }

  // A value that runs no user function evaluated straight into the local
  // slot it is stored in: every operator reads its operands whole before it
  // writes its result, so the expression still sees the slot's old value.
  Flow store_local(uint32_t slot, uint32_t value) {
    // On failure the slot may already hold a partial result, but Error and Discard both end the
    // run, so no later statement reads it.
    if (!eval(value, inv.slots[slot])) return aborted();
    glsl_coerce_local(inv.slot_type[slot], inv.slots[slot]);
    inv.slot_bound[slot] = 1;
    return Normal;
  }

  Flow assign(const LStmt& s) {
    // The direct path needs a plain write of a pure value to a local. A user call could move the
    // slots while the result is being written, and a compound write needs the old value as a
    // separate operand.
    if (s.target == LTarget::Var && !s.compound && s.wspecial == LSpecial::None && s.wvarying < 0 && s.wlocal >= 0 &&
        L.exprs[s.value].pure)
      return store_local(base + static_cast<uint32_t>(s.wlocal), s.value);
    GlslValue v;
    if (!eval(s.value, v)) return aborted();
    if (s.compound) {
      GlslValue t;
      if (!eval(s.target_expr, t)) return aborted();
      // The target is read after the value, and becomes the left operand: with x at 10, "x -= 3"
      // computes 10 - 3 and stores 7.
      v = glsl_apply_binop(s.binop, t, v);
    }
    switch (s.target) {
      case LTarget::Var: write_plain(s, std::move(v)); return Normal;
      case LTarget::Swizzle: {
        const LVar& var = L.vars[s.var];
        GlslValue b;
        // Reading a name runs no code and so cannot discard, which is why this returns Error
        // directly.
        if (!read_var(var, b)) return Error;
        if (s.werror) return fail_flow(L.errors[s.werror - 1]);
        std::array<float, 4> l = glsl_value_to_vec4(b), w = glsl_value_to_vec4(v);
        // 0xFF marks a lane that keeps its old value. Writing (5, 6) to v.zx with v at (1, 2, 3)
        // has wsrc {1, 0xFF, 0, 0xFF}, which gives (6, 2, 5).
        for (size_t j = 0; j < 4; ++j)
          if (s.wsrc[j] != 0xFF) l[j] = w[s.wsrc[j]];
        uint32_t n = var.swizzle_count;
        // A bound local keeps its current component count, so a three-lane vector stays one; other
        // targets use the count stored with the name. The cap at 255 makes the count fit its
        // uint8_t.
        if (var.local >= 0 && inv.slot_bound[base + var.local]) n = glsl_component_count(inv.slots[base + var.local]);
        write_plain(s, GlslValue::vec(l, static_cast<uint8_t>(std::min<uint32_t>(n, 255))));
        return Normal;
      }
      case LTarget::Index: {
        const LVar& var = L.vars[s.var];
        GlslValue iv;
        // The index is evaluated before any reference to the slot is taken, because it may run a
        // user function that moves the slots.
        if (!eval(s.aux, iv)) return aborted();
        int32_t i = glsl_float_to_int(glsl_value_to_vec4(iv)[0]);
        if (var.local < 0 || !inv.slot_bound[base + var.local] || inv.slots[base + var.local].kind != GlslKind::Array)
          return fail_flow("'" + var.name + "' is not a local array");
        GlslElements& elems = inv.slots[base + var.local].elems;
        if (i < 0 || static_cast<size_t>(i) >= elems.size())
          return fail_flow("array index " + std::to_string(i) + " out of bounds (len " + std::to_string(elems.size()) +
                           ")");
        // Arrays hold no arrays, which keeps every value one level deep.
        if (v.kind == GlslKind::Array) return fail_flow("arrays of arrays are not supported");
        elems[i] = std::move(v);
        return Normal;
      }
      case LTarget::SwizzleNotVar: return fail_flow("only simple swizzle writes are supported");
      case LTarget::IndexNotVar: return fail_flow("only simple array element writes (name[i] = ...) are supported");
      case LTarget::Invalid: return fail_flow("invalid assignment target");
    }
    return Normal;
  }

  Flow exec(uint32_t index) {
    // Testing before the decrement keeps the unsigned counter from wrapping. The statement that
    // finds no step left does not run.
    if (inv.steps_left == 0) return fail_flow(kRunaway);
    --inv.steps_left;
    const LStmt& s = L.stmts[index];
    switch (s.op) {
      case LStmtOp::DeclInit: {
        if (L.exprs[s.value].pure) {
          // The type must be in place before store_local, which coerces by it. The slot is bound
          // only after the value is computed.
          inv.slot_type[base + s.slot] = static_cast<uint8_t>(s.type);
          return store_local(base + s.slot, s.value);
        }
        GlslValue v;
        // A user call in the initializer can move the slots, so the value is built outside them
        // and moved in afterwards.
        if (!eval(s.value, v)) return aborted();
        uint32_t slot = base + s.slot;
        inv.slot_type[slot] = static_cast<uint8_t>(s.type);
        glsl_coerce_local(inv.slot_type[slot], v);
        inv.slots[slot] = std::move(v);
        inv.slot_bound[slot] = 1;
        return Normal;
      }
      case LStmtOp::Decl: {
        uint32_t slot = base + s.slot;
        inv.slots[slot] = GlslValue::zero_of(s.type);
        inv.slot_bound[slot] = 1;
        inv.slot_type[slot] = static_cast<uint8_t>(s.type);
        return Normal;
      }
      case LStmtOp::ArrayDecl: {
        uint32_t slot = base + s.slot;
        GlslValue& a = inv.slots[slot];
        GlslValue zero = GlslValue::zero_of(s.type);
        a.kind = GlslKind::Array;
        // Replaces whatever the slot held, so a declaration inside a loop starts from zeros on
        // each pass. The slot is left untyped, since the declared type is that of the elements and
        // not of the array.
        a.elems.assign(s.size, zero);
        inv.slot_bound[slot] = 1;
        inv.slot_type[slot] = kUntyped;
        return Normal;
      }
      case LStmtOp::Assign: return assign(s);
      case LStmtOp::ExprStmt: {
        GlslValue v;
        if (!eval(s.value, v)) return aborted();
        return Normal;
      }
      case LStmtOp::If: {
        GlslValue tmp;
        const GlslValue* c = operand(s.value, tmp);
        if (!c) return aborted();
        // The condition is reduced to a bool before a body runs, so the pointer is not used after
        // the body's writes. An empty else list yields Normal.
        return glsl_truthy(*c) ? exec_list(s.body, s.body_len) : exec_list(s.else_body, s.else_len);
      }
      case LStmtOp::For: {
        // Init and step run as ordinary statements and cost one step each. With a budget of 5, an
        // empty body and a condition that makes no calls and stays true, the loop and init take 2,
        // three passes take 3, and the check at the top then fails.
        Flow init = exec(s.init);
        if (init == Error || init == Discard) return init;
        while (true) {
          if (inv.steps_left == 0) return fail_flow(kRunaway);
          GlslValue c;
          if (!eval(s.value, c)) return aborted();
          if (!glsl_truthy(c)) return Normal;
          Flow f = exec_list(s.body, s.body_len);
          if (f == Break) return Normal;
          if (f == Return || f == Error || f == Discard) return f;
          // Normal and Continue both arrive here, so "continue" still advances the loop.
          Flow st = exec(s.step);
          if (st == Error || st == Discard) return st;
        }
      }
      case LStmtOp::While: {
        if (inv.steps_left == 0) return fail_flow(kRunaway);
        while (true) {
          // Each pass costs a step even with an empty body, so an endless loop runs out of budget.
          // The checks before the loop and at the end of a pass guarantee a step is left to take.
          --inv.steps_left;
          GlslValue c;
          if (!eval(s.value, c)) return aborted();
          if (!glsl_truthy(c)) return Normal;
          Flow f = exec_list(s.body, s.body_len);
          if (f == Break) return Normal;
          if (f == Return || f == Error || f == Discard) return f;
          if (inv.steps_left == 0) return fail_flow(kRunaway);
        }
      }
      case LStmtOp::Return:
        if (s.has_value) {
          GlslValue v;
          // Evaluated into a local first, because calls inside the expression pass their own
          // results through inv.ret.
          if (!eval(s.value, v)) return aborted();
          inv.ret = std::move(v);
        } else {
          // Overwrites the result of an earlier call, which call_user would otherwise hand on.
          inv.ret = GlslValue::of_float(0.0f);
        }
        return Return;
      case LStmtOp::Discard:
        discarded = true;
        return Discard;
      case LStmtOp::Block: return exec_list(s.body, s.body_len);
      case LStmtOp::Break: return Break;
      case LStmtOp::Continue: return Continue;
    }
    return Normal;
  }

  // Both are references, so the program and the record must outlive the runner.
  const GlslLinked& L;
  GlslInvocation& inv;
  // The first slot of the running frame; local slot numbers in the linked nodes are relative to
  // it.
  uint32_t base = 0;
  // One past the running frame, where the next call's frame begins.
  uint32_t top = 0;
  size_t scratch_top = 0;  // the first free entry of inv.arg_scratch
};

// Returns the first exact match, or -1. set_input and clear_input ignore a negative slot, so a
// failed lookup can be passed straight to them.
int32_t find_slot(const std::vector<GlslGlobal>& list, std::string_view name) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].name == name) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

// Keeps a pointer to the program, which must outlive the record. Inputs start absent and uniforms
// at the zero of their type, while the tables for frames, arguments and scratch grow during runs.
GlslInvocation::GlslInvocation(const GlslLinked& l) : linked(&l) {
  inputs.resize(l.inputs.size());
  input_present.assign(l.inputs.size(), 0);
  uniforms.reserve(l.uniforms.size());
  for (const GlslGlobal& u : l.uniforms) uniforms.push_back(GlslValue::zero_of(u.type));
  varyings_out.resize(l.varyings.size());
  varying_written.assign(l.varyings.size(), 0);
}

int32_t GlslInvocation::input_slot(std::string_view name) const { return find_slot(linked->inputs, name); }
int32_t GlslInvocation::uniform_slot(std::string_view name) const { return find_slot(linked->uniforms, name); }
int32_t GlslInvocation::varying_slot(std::string_view name) const { return find_slot(linked->varyings, name); }
// Unlike the input setters, this throws std::out_of_range for a slot past the end.
const std::string& GlslInvocation::varying_name(size_t slot) const { return linked->varyings.at(slot).name; }

void GlslInvocation::bind_uniforms(const std::unordered_map<std::string, GlslValue>& values) {
  // Every uniform is rewritten, so one missing from the map goes back to zero instead of keeping
  // the value of an earlier bind. Names the program lacks are ignored.
  for (size_t i = 0; i < linked->uniforms.size(); ++i) {
    auto it = values.find(linked->uniforms[i].name);
    uniforms[i] = it != values.end() ? it->second : GlslValue::zero_of(linked->uniforms[i].type);
  }
}

void GlslInvocation::set_input(int32_t slot, const GlslValue& value) {
  if (slot < 0 || static_cast<size_t>(slot) >= inputs.size()) return;
  inputs[slot] = value;
  input_present[slot] = 1;
}

void GlslInvocation::clear_input(int32_t slot) {
  // Only the mark is cleared; the old value stays in place but is no longer read, and the name
  // resolves as if the input had not been supplied.
  if (slot >= 0 && static_cast<size_t>(slot) < inputs.size()) input_present[slot] = 0;
}

base::Result<GlslValue> glsl_eval_linked(const GlslLinked& linked, uint32_t e, GlslInvocation& inv) {
  // Calls inside the expression still spend steps, so the budget is refilled here too. No frame is
  // opened, so the expression itself must not refer to local slots.
  inv.steps_left = inv.step_budget;
  Runner r(linked, inv);
  GlslValue out;
  if (!r.eval(e, out)) return base::fail(inv.error);
  return out;
}

base::Result<GlslRunEnd> glsl_run_main(const GlslLinked& linked, GlslInvocation& inv) {
  // The record's slots are sized for its own program.
  if (inv.linked != &linked) return base::fail("invocation record of another program");
  // Outputs and their written marks are cleared so that nothing from the previous vertex or
  // fragment can be read or taken as a result. Inputs and uniforms are kept, so those that do not
  // change need no new binding between runs.
  inv.position.reset();
  inv.frag_color.reset();
  std::fill(inv.varying_written.begin(), inv.varying_written.end(), 0);
  inv.steps_left = inv.step_budget;
  inv.point_size = 1.0f;
  inv.arg_stack.clear();
  // A new runner per run starts with an empty frame stack, scratch mark 0 and no discard, while
  // the record's storage is reused.
  Runner r(linked, inv);
  r.open_frame(linked.functions[0].nlocals);
  Runner::Flow f = r.exec_list(linked.functions[0].body, linked.functions[0].body_len);
  if (f == Runner::Error) return base::fail(inv.error);
  if (f == Runner::Discard) return GlslRunEnd::Discarded;
  // A return statement in main ends up here as well as running off its end.
  return GlslRunEnd::Completed;
}

}  // namespace js
