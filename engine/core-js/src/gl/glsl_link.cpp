// Linking one stage's program: every name resolved to its slots once, calls
// bound to the first function of their name or to a built-in index, global
// consts evaluated, and what GLSL ES forbids refused with a log line:
// recursion (§6.1: no function may call itself, directly or indirectly),
// discard outside fragment shaders (§6.4), swizzle writes that repeat a
// component (§5.8), and call chains whose nesting
// would exceed the interpreter's bound.
#include <unordered_map>

#include "glsl_internal.h"

namespace js {

namespace {

// Native recursion levels one run may take: statement nesting plus
// expression height, summed along the deepest call chain.
constexpr uint32_t kMaxRunDepth = 2000;
// Elements of all local arrays of a program together. Without recursion each
// function has at most one frame alive, so this bounds a run's arrays.
constexpr uint64_t kMaxArrayElements = 65536;

// One call as seen from its caller: the called function's index in out_.functions, and the nesting
// depth inside the caller at which the call stands. check_call_graph adds up these depths.
struct CallSite {
  uint32_t callee;
  uint32_t depth;
};

// The first entry of that name wins, and -1 stands for none. Callers store the result directly, so
// the linked records carry the same -1.
int32_t find_global(const std::vector<GlslGlobal>& list, const std::string& name) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].name == name) return static_cast<int32_t>(i);
  return -1;
}

// The lanes of a selector, or the error text of its first bad letter.
std::optional<std::string> selector_lanes(std::string_view sel, std::vector<uint8_t>& lanes) {
  // Lanes found before a bad letter stay in the vector. For example "bgr" gives 2, 1, 0.
  for (char c : sel) {
    switch (c) {
      case 'x': case 'r': case 's': lanes.push_back(0); break;
      case 'y': case 'g': case 't': lanes.push_back(1); break;
      case 'z': case 'b': case 'p': lanes.push_back(2); break;
      case 'w': case 'a': case 'q': lanes.push_back(3); break;
      default: return "bad swizzle component '" + std::string(1, c) + "'";
    }
  }
  return std::nullopt;
}

class Linker {
 public:
  // A stage reads attributes when it is the vertex stage and varyings otherwise. The program is
  // held by reference and must live until run returns.
  Linker(const GlslProgram& prog, GlslStage stage) : prog_(prog) {
    out_.stage = stage;
    out_.inputs = stage == GlslStage::Vertex ? prog.attributes : prog.varyings;
    out_.uniforms = prog.uniforms;
    out_.varyings = prog.varyings;
  }

  base::Result<GlslLinkedPtr> run() {
    // Calls bind to the first function of a name; main is function 0.
    for (size_t i = 0; i < prog_.functions.size(); ++i)
      first_of_.try_emplace(prog_.functions[i].name, static_cast<uint32_t>(i + 1));
    // Needs first_of_ filled, to recognise calls to user functions, and must come before the
    // function bodies, which replace const names by indexes into out_.consts.
    if (auto r = link_consts(); !r) return std::unexpected(r.error());
    // Sized once and not grown afterwards, because fn_ points into this vector while a body is
    // lowered. The extra entry is main at index 0, so prog_.functions[i] sits at i + 1.
    out_.functions.resize(prog_.functions.size() + 1);
    sites_.resize(out_.functions.size());
    own_depth_.assign(out_.functions.size(), 0);
    link_function(0, {}, {}, prog_.main_body);
    for (size_t i = 0; i < prog_.functions.size(); ++i) {
      const GlslFunction& f = prog_.functions[i];
      link_function(static_cast<uint32_t>(i + 1), f.param_names, f.param_types, f.body);
    }
    // Lowering runs to the end even after a refusal, and the first one noted is reported here,
    // ahead of any complaint about the call graph.
    if (!error_.empty()) return base::fail(error_);
    if (auto r = check_call_graph(); !r) return std::unexpected(r.error());
    auto linked = GlslLinkedPtr(new GlslLinked(std::move(out_)));
    return linked;
  }

 private:
  base::Result<void> link_consts() {
    for (const GlslConst& c : prog_.constants) {
      // A null fn_ marks the const phase: var_ref then looks up no inputs, uniforms or varyings,
      // and lower_expr turns a call to a user function into an error node.
      fn_ = nullptr;
      locals_.clear();
      uint32_t e = lower_expr(*c.value, 0);
      if (!error_.empty()) return base::fail(error_);
      GlslInvocation scratch(out_);
      // Evaluates with the interpreter itself on the half-built out_. That works because an
      // expression refers only to entries added before it.
      auto v = glsl_eval_linked(out_, e, scratch);
      if (!v) return base::fail("const " + c.name + ": " + v.error());
      GlslValue value = std::move(*v);
      // A const keeps its declared scalar type.
      if (c.type == GlslType::Float && value.kind == GlslKind::Int) value = GlslValue::of_float(static_cast<float>(value.i));
      // Converted before it is stored, so every use of the name gets the declared type: const
      // float a = 2 is kept as 2.0, not as the integer.
      if (c.type == GlslType::Int && value.kind == GlslKind::Float) value = GlslValue::of_int(glsl_float_to_int(value.f[0]));
      // Entered only after evaluation, so an initialiser can use just the consts declared above
      // it. The index is the place the next push fills; out_.consts also holds literals and folded
      // values, so named consts need not be adjacent.
      const_index_[c.name] = static_cast<int32_t>(out_.consts.size());
      out_.consts.push_back(std::move(value));
    }
    return {};
  }

  // Locals of a function: its parameters, then every name it declares or
  // assigns as a plain variable, in order of appearance.
  void collect_locals(const GlslStmtList& list) {
    for (const GlslStmtPtr& s : list) collect_local(*s);
  }
  void add_local(const std::string& name) {
    // The current size serves as the next free slot. A name already present keeps its slot, so
    // declaring it and assigning to it later share one.
    if (locals_.find(name) == locals_.end()) locals_.emplace(name, static_cast<int32_t>(locals_.size()));
  }
  // The variable a write goes to, for targets such as v or v.xy. An indexed target gives null, so
  // an assignment to a[i] does not add a as a local.
  static const GlslExpr* plain_base(const GlslExpr& target) {
    if (target.kind == GlslExprKind::Var) return &target;
    if (target.kind == GlslExprKind::Swizzle && target.kids[0]->kind == GlslExprKind::Var) return target.kids[0].get();
    return nullptr;
  }
  // Must exclude the same names as plain_write sends elsewhere. That method finds any other name
  // with locals_.at, which throws if collection has left it out.
  bool writes_local(const std::string& name) const {
    return name != "gl_Position" && name != "gl_FragColor" && name != "gl_PointSize" &&
           find_global(prog_.varyings, name) < 0;
  }
  // Has to reach each statement that lower_stmt will reach, loop headers and both branches
  // included, since lowering looks slots up and never adds them.
  void collect_local(const GlslStmt& s) {
    switch (s.kind) {
      case GlslStmtKind::DeclInit: case GlslStmtKind::Decl: case GlslStmtKind::ArrayDecl: add_local(s.name); break;
      case GlslStmtKind::Assign:
        if (const GlslExpr* b = plain_base(*s.target); b && writes_local(b->text)) add_local(b->text);
        break;
      case GlslStmtKind::For:
        collect_local(*s.init);
        collect_local(*s.step);
        collect_locals(s.body);
        break;
      case GlslStmtKind::If:
        collect_locals(s.body);
        collect_locals(s.else_body);
        break;
      case GlslStmtKind::While: case GlslStmtKind::Block: collect_locals(s.body); break;
      default: break;
    }
  }

  void link_function(uint32_t index, const std::vector<std::string>& params, const std::vector<GlslType>& types,
                     const GlslStmtList& body) {
    fn_ = &out_.functions[index];
    fn_index_ = index;
    locals_.clear();
    // The cache holds for one function only: a name can be a local here and a uniform in the next
    // function, and entries made in the const phase have no input, uniform or varying looked up.
    vars_.clear();
    for (const std::string& p : params) locals_.emplace(p, static_cast<int32_t>(locals_.size()));
    // A repeated parameter name binds its last position.
    for (size_t i = 0; i < params.size(); ++i) locals_[params[i]] = static_cast<int32_t>(i);
    uint32_t nparams = static_cast<uint32_t>(params.size());
    uint32_t next = nparams;
    for (auto& [name, slot] : locals_) (void)name, next = std::max(next, static_cast<uint32_t>(slot + 1));
    size_t before = locals_.size();
    collect_locals(body);
    // Slots for the collected names follow the parameters.
    if (locals_.size() > before) {
      std::vector<std::pair<int32_t, std::string>> added;
      for (auto& [name, slot] : locals_)
        if (slot >= static_cast<int32_t>(before)) added.emplace_back(slot, name);
      for (auto& [slot, name] : added) locals_[name] = slot - static_cast<int32_t>(before) + static_cast<int32_t>(next);
      next += static_cast<uint32_t>(added.size());
    }
    fn_->nparams = nparams;
    // The frame size, parameters included: a function of (a, b) whose body declares c and d has
    // nparams 2 and nlocals 4, with c and d in slots 2 and 3.
    fn_->nlocals = next;
    fn_->param_types = types;
    // Comes after all names are collected, as lowering needs the complete slot table. The body
    // starts at depth 1.
    auto [start, len] = lower_list(body, 1);
    fn_->body = start;
    fn_->body_len = len;
  }

  // Makes one LVar for each name in a function and returns the same index for later uses. It
  // records every binding it finds side by side instead of choosing one.
  uint32_t var_ref(const std::string& name) {
    auto it = vars_.find(name);
    if (it != vars_.end()) return it->second;
    LVar v;
    v.name = name;
    if (name == "gl_Position") v.special = LSpecial::Position;
    else if (name == "gl_FragColor") v.special = LSpecial::FragColor;
    else if (name == "gl_FragCoord") v.special = LSpecial::FragCoord;
    if (auto l = locals_.find(name); l != locals_.end()) v.local = l->second;
    if (auto c = const_index_.find(name); c != const_index_.end()) v.konst = c->second;
    // Skipped for const initialisers, whose value may not depend on anything supplied at run time.
    if (fn_) {
      v.input = find_global(out_.inputs, name);
      v.uniform = find_global(out_.uniforms, name);
      v.varying = find_global(out_.varyings, name);
    }
    // Four unless the name is a declared varying, attribute or uniform, whose type then decides.
    // The lists come from the program, not the stage, so an attribute is found in the fragment
    // stage too.
    v.swizzle_count = 4;
    for (const std::vector<GlslGlobal>* list : {&prog_.varyings, &prog_.attributes, &prog_.uniforms}) {
      int32_t g = find_global(*list, name);
      if (g >= 0) {
        v.swizzle_count = glsl_type_components((*list)[g].type);
        break;
      }
    }
    uint32_t index = static_cast<uint32_t>(out_.vars.size());
    out_.vars.push_back(std::move(v));
    vars_.emplace(name, index);
    return index;
  }

  // Appends a node whose operands are already in out_.exprs, as their pure flags are read here.
  // Use the returned index and not the last position assumed by counting: a folded node is
  // replaced by a new Const.
  uint32_t add_expr(LExpr e) {
    auto kid_pure = [&](uint32_t k) { return out_.exprs[k].pure; };
    switch (e.op) {
      case LOp::Swizzle: case LOp::Negate: e.pure = kid_pure(e.a); break;
      case LOp::Binary: case LOp::Index: e.pure = kid_pure(e.a) && kid_pure(e.b); break;
      case LOp::Ternary: e.pure = kid_pure(e.a) && kid_pure(e.b) && kid_pure(e.c); break;
      // Never pure, whatever the body or the arguments are, so each expression that contains a
      // user call is impure as well.
      case LOp::CallUser: e.pure = false; break;
      case LOp::CallBuiltin: case LOp::CallUnknown:
        for (uint32_t i = 0; i < e.list_len; ++i) e.pure = e.pure && kid_pure(out_.expr_lists[e.list + i]);
        break;
      default: break;
    }
    // Stored before folding because the evaluator is given an index. After a successful fold the
    // original stays in the vector, merely unreferenced by the caller.
    out_.exprs.push_back(e);
    const uint32_t index = static_cast<uint32_t>(out_.exprs.size() - 1);
    // For 2.0 * 3.0 the literals are nodes 0 and 1 and the product is node 2; folding adds the
    // value 6.0 as Const node 3 and returns 3. The parent then sees a Const and can fold in turn.
    return folds(e) ? fold(index) : index;
  }

  // Operators and built-ins (texture lookups aside) on literals and consts
  // only: their value is the same on every run.
  bool folds(const LExpr& e) const {
    auto is_const = [&](uint32_t k) { return out_.exprs[k].op == LOp::Const; };
    switch (e.op) {
      // A nonzero ref is an error text's number, so a faulty selector stays in place and is not
      // evaluated at link time.
      case LOp::Swizzle: return e.ref == 0 && is_const(e.a);
      case LOp::Negate: return is_const(e.a);
      case LOp::Binary: return is_const(e.a) && is_const(e.b);
      case LOp::CallBuiltin: {
        // A lookup depends on the texture bound for the run, so constant coordinates do not make
        // its result constant.
        if (static_cast<int32_t>(e.ref) == glsl_builtin_index("texture2D") ||
            static_cast<int32_t>(e.ref) == glsl_builtin_index("textureCube"))
          return false;
        for (uint32_t i = 0; i < e.list_len; ++i)
          if (!is_const(out_.expr_lists[e.list + i])) return false;
        return true;
      }
      default: return false;
    }
  }
  // The expression replaced by its value, computed as a run computes it;
  // one that fails stays, to fail when it runs.
  uint32_t fold(uint32_t index) {
    GlslInvocation scratch(out_);
    auto v = glsl_eval_linked(out_, index, scratch);
    // A failed evaluation is not reported here: the expression may stand in a branch that no run
    // takes.
    return v ? add_const(std::move(*v)) : index;
  }
  uint32_t add_const(GlslValue v) {
    out_.consts.push_back(std::move(v));
    LExpr e;
    e.op = LOp::Const;
    e.ref = static_cast<uint32_t>(out_.consts.size() - 1);
    // Ends the recursion through add_expr, since folds answers false for a Const.
    return add_expr(e);
  }
  uint32_t add_error(std::string text) {
    out_.errors.push_back(std::move(text));
    // Returns the position plus one, leaving 0 free to mean no error in Swizzle.ref and werror.
    // CallUnknown always has a text, so its users subtract one: the first error is 1 for a swizzle
    // and 0 for a call.
    return static_cast<uint32_t>(out_.errors.size());
  }

  // Turns a syntax tree node into entries of out_.exprs, operands first, and returns its index.
  // depth is the nesting at which it will be evaluated and is kept only for the call sites.
  uint32_t lower_expr(const GlslExpr& x, uint32_t depth) {
    LExpr e;
    switch (x.kind) {
      case GlslExprKind::FloatLit: return add_const(GlslValue::of_float(x.fvalue));
      case GlslExprKind::IntLit: return add_const(GlslValue::of_int(x.ivalue));
      case GlslExprKind::BoolLit: return add_const(GlslValue::of_bool(x.ivalue != 0));
      case GlslExprKind::Var: {
        uint32_t v = var_ref(x.text);
        const LVar& var = out_.vars[v];
        // A local of the same name hides the const, so only a name without a slot in this function
        // is replaced by the value.
        if (var.special == LSpecial::None && var.local < 0 && var.konst >= 0) {
          e.op = LOp::Const;
          e.ref = static_cast<uint32_t>(var.konst);
          return add_expr(e);
        }
        e.op = LOp::Var;
        e.ref = v;
        return add_expr(e);
      }
      case GlslExprKind::Swizzle: {
        e.op = LOp::Swizzle;
        e.a = lower_expr(*x.kids[0], depth + 1);
        std::vector<uint8_t> lanes;
        if (auto err = selector_lanes(x.text, lanes)) e.ref = add_error(*err);
        else if (lanes.empty() || lanes.size() > 4) e.ref = add_error("swizzle too long");
        // Clamped to the size of lanes, so an over-long selector cannot write past it; the error
        // noted above stays with the node.
        e.nlanes = static_cast<uint8_t>(std::min<size_t>(lanes.size(), 4));
        for (size_t i = 0; i < e.nlanes; ++i) e.lanes[i] = lanes[i];
        return add_expr(e);
      }
      case GlslExprKind::Call: {
        std::vector<uint32_t> args;
        // Arguments are lowered into a separate vector first because nested calls append their own
        // lists. For f(g(a), b) the list of g is stored first, then that of f in one unbroken run.
        for (const GlslExprPtr& k : x.kids) args.push_back(lower_expr(*k, depth + 1));
        e.list = static_cast<uint32_t>(out_.expr_lists.size());
        e.list_len = static_cast<uint32_t>(args.size());
        out_.expr_lists.insert(out_.expr_lists.end(), args.begin(), args.end());
        int32_t builtin = glsl_builtin_index(x.text);
        bool texture = x.text == "texture2D" || x.text == "textureCube";
        auto user = first_of_.find(x.text);
        // A user function takes precedence over a built-in of its name, except for the two texture
        // lookups, which never bind to user code.
        if (!texture && user != first_of_.end() && fn_) {
          e.op = LOp::CallUser;
          e.ref = user->second;
          // The only place edges of the call graph are recorded; a call lowered by another route
          // would escape the recursion check and the depth bound.
          sites_[fn_index_].push_back({user->second, depth});
        } else if (!texture && user != first_of_.end()) {
          // A const initialiser calling a user function is no constant.
          e.op = LOp::CallUnknown;
          e.ref = add_error("const initialiser calls function '" + x.text + "'") - 1;
        } else if (builtin >= 0) {
          e.op = LOp::CallBuiltin;
          e.ref = static_cast<uint32_t>(builtin);
        } else {
          e.op = LOp::CallUnknown;
          e.ref = add_error("unsupported GLSL function '" + x.text + "'") - 1;
        }
        return add_expr(e);
      }
      case GlslExprKind::Unary:
        // Unary plus gets no node of its own; the operand's index is returned in its place.
        if (x.unary_op == '+') return lower_expr(*x.kids[0], depth + 1);
        e.op = LOp::Negate;
        e.a = lower_expr(*x.kids[0], depth + 1);
        return add_expr(e);
      case GlslExprKind::Binary:
        e.op = LOp::Binary;
        e.binop = glsl_binop_from_text(x.text).value_or(GlslBinOp::Add);
        e.a = lower_expr(*x.kids[0], depth + 1);
        e.b = lower_expr(*x.kids[1], depth + 1);
        return add_expr(e);
      case GlslExprKind::Ternary:
        e.op = LOp::Ternary;
        e.a = lower_expr(*x.kids[0], depth + 1);
        e.b = lower_expr(*x.kids[1], depth + 1);
        e.c = lower_expr(*x.kids[2], depth + 1);
        return add_expr(e);
      case GlslExprKind::Index:
        e.op = LOp::Index;
        e.a = lower_expr(*x.kids[0], depth + 1);
        e.b = lower_expr(*x.kids[1], depth + 1);
        return add_expr(e);
    }
    return add_const(GlslValue{});
  }

  // Same pattern as for call arguments: nested blocks append their lists while the items are
  // lowered, so this list is written only when all are done and stays contiguous.
  std::pair<uint32_t, uint32_t> lower_list(const GlslStmtList& list, uint32_t depth) {
    std::vector<uint32_t> items;
    for (const GlslStmtPtr& s : list) items.push_back(lower_stmt(*s, depth));
    uint32_t start = static_cast<uint32_t>(out_.stmt_lists.size());
    out_.stmt_lists.insert(out_.stmt_lists.end(), items.begin(), items.end());
    return {start, static_cast<uint32_t>(items.size())};
  }

  void note_depth(uint32_t depth) { own_depth_[fn_index_] = std::max(own_depth_[fn_index_], depth); }

  uint32_t lower_stmt(const GlslStmt& s, uint32_t depth) {
    // Uses the height stored with each tree instead of walking it. A statement at depth 2 whose
    // value has height 3 and which has no target counts as 5.
    note_depth(depth + (s.value ? s.value->height : 0) + (s.target ? s.target->height : 0));
    LStmt l;
    l.type = s.type;
    auto local_slot = [&](const std::string& name) { return static_cast<uint32_t>(locals_.at(name)); };
    switch (s.kind) {
      case GlslStmtKind::DeclInit:
        l.op = LStmtOp::DeclInit;
        l.slot = local_slot(s.name);
        l.value = lower_expr(*s.value, depth + 1);
        break;
      case GlslStmtKind::Decl:
        l.op = LStmtOp::Decl;
        l.slot = local_slot(s.name);
        break;
      case GlslStmtKind::ArrayDecl:
        l.op = LStmtOp::ArrayDecl;
        l.slot = local_slot(s.name);
        l.size = s.size;
        // Summed over all functions and counted once for each declaration, so a declaration in a
        // loop adds its size a single time.
        array_elements_ += s.size;
        if (array_elements_ > kMaxArrayElements && error_.empty())
          error_ = "the shader's arrays hold more than " + std::to_string(kMaxArrayElements) + " elements";
        break;
      case GlslStmtKind::Assign: lower_assign(s, l, depth); break;
      case GlslStmtKind::ExprStmt:
        l.op = LStmtOp::ExprStmt;
        l.value = lower_expr(*s.value, depth + 1);
        break;
      case GlslStmtKind::If: {
        l.op = LStmtOp::If;
        l.value = lower_expr(*s.value, depth + 1);
        std::tie(l.body, l.body_len) = lower_list(s.body, depth + 1);
        std::tie(l.else_body, l.else_len) = lower_list(s.else_body, depth + 1);
        break;
      }
      case GlslStmtKind::For:
        // Initialiser, condition and step are dereferenced without a test, here and in
        // collect_local, so the parser must supply all three for each loop.
        l.op = LStmtOp::For;
        l.init = lower_stmt(*s.init, depth + 1);
        l.value = lower_expr(*s.value, depth + 1);
        l.step = lower_stmt(*s.step, depth + 1);
        std::tie(l.body, l.body_len) = lower_list(s.body, depth + 1);
        break;
      case GlslStmtKind::While:
        l.op = LStmtOp::While;
        l.value = lower_expr(*s.value, depth + 1);
        std::tie(l.body, l.body_len) = lower_list(s.body, depth + 1);
        break;
      case GlslStmtKind::Return:
        l.op = LStmtOp::Return;
        // Needed beside value because 0 is a valid expression index and could not mark a bare
        // return.
        l.has_value = s.value != nullptr;
        if (s.value) l.value = lower_expr(*s.value, depth + 1);
        break;
      case GlslStmtKind::Discard:
        l.op = LStmtOp::Discard;
        // Refused wherever it is written, even in a function that main never calls, since every
        // body is lowered.
        if (out_.stage == GlslStage::Vertex && error_.empty()) error_ = "discard is only allowed in a fragment shader";
        break;
      case GlslStmtKind::Block:
        l.op = LStmtOp::Block;
        std::tie(l.body, l.body_len) = lower_list(s.body, depth + 1);
        break;
      case GlslStmtKind::Break: l.op = LStmtOp::Break; break;
      case GlslStmtKind::Continue: l.op = LStmtOp::Continue; break;
    }
    // Pushed after its children, which therefore have smaller indexes. The record is built in a
    // local because lowering the children grows out_.stmts and would invalidate a reference into
    // it.
    out_.stmts.push_back(l);
    return static_cast<uint32_t>(out_.stmts.size() - 1);
  }

  // Sets just one of wspecial, wvarying and wlocal. Locals come last, in step with writes_local,
  // which keeps the other names out of the slot table.
  void plain_write(LStmt& l, const std::string& name) {
    if (name == "gl_Position") l.wspecial = LSpecial::Position;
    else if (name == "gl_FragColor") l.wspecial = LSpecial::FragColor;
    else if (name == "gl_PointSize") l.wspecial = LSpecial::PointSize;
    else if (int32_t v = find_global(out_.varyings, name); v >= 0) l.wvarying = v;
    else l.wlocal = locals_.at(name);
  }

  void lower_assign(const GlslStmt& s, LStmt& l, uint32_t depth) {
    l.op = LStmtOp::Assign;
    l.value = lower_expr(*s.value, depth + 1);
    l.compound = s.op != "=";
    // A compound assignment also needs the old value, so its target is lowered a second time as an
    // expression to read. For "+=" the first character gives the operator.
    if (l.compound) {
      l.binop = glsl_binop_from_text(s.op.substr(0, 1)).value_or(GlslBinOp::Add);
      l.target_expr = lower_expr(*s.target, depth + 1);
    }
    const GlslExpr& t = *s.target;
    if (t.kind == GlslExprKind::Var) {
      l.target = LTarget::Var;
      plain_write(l, t.text);
    } else if (t.kind == GlslExprKind::Swizzle) {
      if (t.kids[0]->kind != GlslExprKind::Var) {
        // Marked, not refused: linking goes on and the target kind travels with the statement.
        l.target = LTarget::SwizzleNotVar;
        return;
      }
      l.target = LTarget::Swizzle;
      const std::string& name = t.kids[0]->text;
      l.var = var_ref(name);
      plain_write(l, name);
      std::vector<uint8_t> lanes;
      if (auto err = selector_lanes(t.text, lanes)) {
        l.werror = add_error(*err);
      } else {
        // GLSL ES 1.0 §5.8: a swizzle written to names each component once.
        for (size_t i = 0; i < lanes.size(); ++i) {
          // 0xFF marks a lane not yet written. For v.zx = e the lanes are 2 and 0, so wsrc[2]
          // becomes 0 and wsrc[0] becomes 1, while y and w keep 0xFF. A selector of more than four
          // letters must repeat a lane and is refused here too.
          if (l.wsrc[lanes[i]] != 0xFF && error_.empty()) error_ = "swizzle write ." + t.text + " repeats a component";
          l.wsrc[lanes[i]] = static_cast<uint8_t>(std::min<size_t>(i, 3));
        }
      }
    } else if (t.kind == GlslExprKind::Index) {
      if (t.kids[0]->kind != GlslExprKind::Var) {
        l.target = LTarget::IndexNotVar;
        return;
      }
      l.target = LTarget::Index;
      l.var = var_ref(t.kids[0]->text);
      // The subscript is an ordinary expression, lowered once more here even when a compound
      // target has already included it.
      l.aux = lower_expr(*t.kids[1], depth + 1);
    } else {
      l.target = LTarget::Invalid;
    }
  }

  // Refuses cycles among the functions (iteratively: the call graph may be
  // as long as the source) and bounds the nesting of main's deepest chain.
  base::Result<void> check_call_graph() {
    size_t n = out_.functions.size();
    std::vector<uint8_t> state(n, 0);  // 0 new, 1 on the path, 2 done
    std::vector<uint32_t> depth(n, 0);
    // Every function serves as a root, so recursion is refused even among functions that main
    // never reaches.
    for (uint32_t root = 0; root < n; ++root) {
      if (state[root]) continue;
      std::vector<std::pair<uint32_t, size_t>> stack{{root, 0}};
      state[root] = 1;
      while (!stack.empty()) {
        // Both names refer into the stack, so next is advanced before the push below, which may
        // move the elements, and neither is used after it.
        auto& [f, next] = stack.back();
        if (next < sites_[f].size()) {
          uint32_t callee = sites_[f][next++].callee;
          // The callee is on the current path, so the path closes a cycle; a function calling
          // itself directly is found the same way. Indexes in first_of_ start at 1, so callee - 1
          // is never negative.
          if (state[callee] == 1) {
            const std::string& name = prog_.functions[callee - 1].name;
            return base::fail("function '" + name + "' calls itself (recursion is not allowed)");
          }
          if (state[callee] == 0) {
            state[callee] = 1;
            stack.push_back({callee, 0});
          }
          continue;
        }
        uint32_t d = own_depth_[f];
        // Reached only when all callees are done, so their depths are final. With an own depth of
        // 5 and a call at depth 3 to a function of depth 10, the result is 3 + 1 + 10 = 14.
        for (const CallSite& site : sites_[f]) d = std::max(d, site.depth + 1 + depth[site.callee]);
        // Capped just above the limit: still recognisable as too deep, yet a long chain of calls
        // cannot overflow the 32-bit sum.
        depth[f] = std::min(d, kMaxRunDepth + 1);
        state[f] = 2;
        stack.pop_back();
      }
    }
    // Only main counts, as each run starts there; a deep function that is never called does not
    // matter.
    if (depth[0] > kMaxRunDepth) return base::fail("shader nesting too deep");
    return {};
  }

  const GlslProgram& prog_;
  // The result under construction. Nodes refer to each other by index, not by pointer, which is
  // why its vectors may grow during lowering.
  GlslLinked out_;
  std::unordered_map<std::string, uint32_t> first_of_;
  std::unordered_map<std::string, int32_t> const_index_;
  // Name to slot for the function being lowered; empty during the const phase.
  std::unordered_map<std::string, int32_t> locals_;
  std::unordered_map<std::string, uint32_t> vars_;
  std::vector<std::vector<CallSite>> sites_;
  // Deepest statement nesting plus expression height in each function, callees left out;
  // check_call_graph adds those.
  std::vector<uint32_t> own_depth_;
  LFunction* fn_ = nullptr;
  uint32_t fn_index_ = 0;
  uint64_t array_elements_ = 0;
  // The first refusal found while lowering. Code that sets it must test that it is empty, or a
  // later message would replace the first.
  std::string error_;
};

}  // namespace

// Counterpart of the plain new at the end of Linker::run.
void GlslLinkedDeleter::operator()(GlslLinked* p) const { delete p; }

base::Result<GlslLinkedPtr> glsl_link(const GlslProgram& program, GlslStage stage) {
  return Linker(program, stage).run();
}

}  // namespace js
