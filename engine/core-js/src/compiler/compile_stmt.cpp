// Statements and control flow: each leaves the operand stack as it found it.
#include <memory>
#include <unordered_set>

#include "js/bytecode.h"
#include "op_build.h"
#include "static_scopes.h"
#include "parser/tree_walk.h"

namespace js {

void collect_lexical_names(const Stmt& s, std::vector<std::string>& names, bool nested);

namespace {


bool is_lexical_init(const Stmt& s) {
  auto lexical = [](const Stmt& d) {
    return d.is<stmt::VarDecl>() && (d.as<stmt::VarDecl>().kind == "let" || d.as<stmt::VarDecl>().kind == "const");
  };
  if (lexical(s)) return true;
  if (s.is<stmt::VarSeq>())
    for (const Stmt& d : s.as<stmt::VarSeq>().items)
      if (lexical(d)) return true;
  return false;
}

// The let and const names a for head declares.
std::vector<std::pair<std::string, StaticBinding>> for_head_lexical_names(const Stmt& init) {
  return let_and_const_names(std::span<const Stmt>(&init, 1));
}

// Whether a function is made under the given nodes.
bool makes_closures_under(std::vector<const Stmt*> stmts, std::vector<const Expr*> exprs) {
  return search_tree(
      std::move(stmts), std::move(exprs),
      [](const Expr& e) {
        return e.is<expr::Function>() || e.is<expr::Generator>() ? NodeSearch::Found : NodeSearch::Descend;
      },
      [](const Stmt& s) {
        return s.is<stmt::FunctionDecl>() || s.is<stmt::GeneratorDecl>() ? NodeSearch::Found : NodeSearch::Descend;
      });
}

// Whether a loop's test, update or body makes a function, which may keep
// the scope of the pass it was made in.
bool makes_closures(const stmt::For& loop) {
  std::vector<const Stmt*> stmts;
  std::vector<const Expr*> exprs;
  if (loop.test) exprs.push_back(&*loop.test);
  if (loop.update) exprs.push_back(&*loop.update);
  if (loop.body) stmts.push_back(&*loop.body);
  return makes_closures_under(std::move(stmts), std::move(exprs));
}

// Whether a statement (a for loop's head) makes a function.
bool makes_closures_in(const Stmt& s) { return makes_closures_under({&s}, {}); }

// Builds the call statement `name(args...)` of the module shims.
Stmt shim_call(const std::string& name, std::vector<Expr> args) {
  return Stmt(stmt::ExprStmt{Expr(expr::Call{Box<Expr>(Expr(expr::Ident{name})), std::move(args)})});
}

}  // namespace

void Compiler::compile_stmt(const Stmt& s, std::vector<LoopContext>& contexts) {
  auto push_loop = [&](bool is_loop, bool is_switch = false) {
    LoopContext ctx;
    ctx.is_switch = is_switch;
    ctx.label = std::exchange(pending_label, std::nullopt);
    ctx.scope_depth = scope_depth;
    ctx.handler_depth = handler_depth;
    ctx.finally_depth = finally_depth;
    ctx.is_loop = is_loop;
    contexts.push_back(std::move(ctx));
  };
  auto pop_loop = [&](uint64_t continue_to, uint64_t break_to) {
    LoopContext ctx = std::move(contexts.back());
    contexts.pop_back();
    for (uint64_t j : ctx.continues) patch(j, continue_to);
    for (uint64_t j : ctx.breaks) patch(j, break_to);
  };
  auto block_body = [&](const std::vector<Stmt>& list) {
    for (const Stmt& x : list) compile_stmt(x, contexts);
  };
  // A block's declarations made at its start, then its other statements.
  // In sloppy code a plain function declared in a block also sets the
  // function's var of its name where the declaration stands (ECMA-262
  // §B.3.2.1 FunctionDeclarationInstantiation changes).
  auto copy_block_function_to_var = [&](const stmt::FunctionDecl& f) {
    if (strict_code || f.is_async || !scopes->block_function_reaches_var(f.name)) return;
    emit(op_text(OpCode::Load, f.name));
    emit(op_text(OpCode::Declare, f.name));
  };
  // A for loop's new bindings for the next pass, copied from the last
  // pass's (ECMA-262 §14.7.4.4 CreatePerIterationEnvironment).
  auto copy_pass_bindings = [&](const Stmt& init) {
    std::vector<std::pair<std::string, StaticBinding>> names = for_head_lexical_names(init);
    for (size_t i = names.size(); i-- > 0;) emit(op_text(OpCode::Load, names[i].first));
    emit(op_of(OpCode::PopScope));
    emit(op_of(OpCode::PushScope));
    for (const auto& name : names) emit(op_text(OpCode::DeclareLet, name.first));
  };
  auto hoisted_body = [&](const std::vector<Stmt>& list) {
    scopes->declare_lexical_names(list);
    hoist_declarations(list, {});
    for (const Stmt& x : list) {
      if (x.is<stmt::FunctionDecl>()) {
        copy_block_function_to_var(x.as<stmt::FunctionDecl>());
        continue;
      }
      if (x.is<stmt::GeneratorDecl>()) continue;
      compile_stmt(x, contexts);
    }
  };
  // A catch clause's scope: its parameter bound to the thrown value.
  auto enter_catch_scope = [&](const std::optional<std::string>& param) {
    emit(op_of(OpCode::PushScope));
    ++scope_depth;
    scopes->enter(StaticScopes::Region::Block);
    if (param) {
      scopes->declare(*param, StaticBinding::CatchParam);
      emit(op_text(OpCode::DeclareLet, *param));
    } else {
      emit(op_of(OpCode::Pop));
    }
  };
  auto scoped = [&](const std::vector<Stmt>& list) {
    emit(op_of(OpCode::PushScope));
    ++scope_depth;
    scopes->enter(StaticScopes::Region::Block);
    hoisted_body(list);
    scopes->leave();
    emit(op_of(OpCode::PopScope));
    --scope_depth;
  };

  switch (s.kind()) {
    case StmtKind::ExprStmt:
      compile_expr(s.as<stmt::ExprStmt>().expr);
      emit(op_of(value_statements ? OpCode::Pop : OpCode::PopCompletion));
      return;
    case StmtKind::VarDecl: {
      const auto& d = s.as<stmt::VarDecl>();
      if (d.kind == "var" && !d.init) return;
      if (d.kind == "var" && scopes->names_catch_parameter(d.name)) {
        // `var e = v` inside `catch (e)` assigns the catch parameter (§B.3.4).
        compile_named_value(*d.init, d.name);
        emit_name_store(d.name);
        emit(op_of(OpCode::Pop));
        return;
      }
      if (!d.init) emit(op_of(OpCode::PushUndef));
      else compile_named_value(*d.init, d.name);
      Op declare = op_text(d.kind == "var" ? OpCode::Declare : OpCode::DeclareLet, d.name);
      if (d.kind == "const") declare.small = kDeclareConstant;
      emit(std::move(declare));
      if (d.kind != "var") scopes->mark_initialized(d.name);
      return;
    }
    case StmtKind::VarSeq:
      for (const Stmt& d : s.as<stmt::VarSeq>().items) compile_stmt(d, contexts);
      return;
    case StmtKind::Block: {
      const auto& body = s.as<stmt::Block>().body;
      // A block that declares nothing of its own binds nothing in a scope
      // of its own: direct eval makes its own scope and its vars go to the
      // function's, so no code can tell the empty scope is missing.
      std::vector<std::string> declared;
      for (const Stmt& x : body) collect_lexical_names(x, declared, false);
      if (declared.empty()) {
        block_body(body);
        return;
      }
      emit(op_of(OpCode::PushScope));
      ++scope_depth;
      scopes->enter(StaticScopes::Region::Block);
      hoisted_body(body);
      scopes->leave();
      emit(op_of(OpCode::PopScope));
      --scope_depth;
      return;
    }
    case StmtKind::FunctionDecl: {
      const auto& f = s.as<stmt::FunctionDecl>();
      compile_function(f.params, f.expected_args, f.body, f.is_async, false, false, f.name);
      keep_source_text(f.source);
      emit(op_text(OpCode::DeclareLet, f.name));
      scopes->mark_initialized(f.name);
      // A case clause's function sets the function's var too.
      if (scopes->innermost_is(StaticScopes::Region::Switch)) copy_block_function_to_var(f);
      return;
    }
    case StmtKind::GeneratorDecl: {
      const auto& f = s.as<stmt::GeneratorDecl>();
      compile_function(f.params, f.expected_args, f.body, f.is_async, false, true, f.name);
      keep_source_text(f.source);
      emit(op_text(OpCode::DeclareLet, f.name));
      return;
    }
    case StmtKind::Return: {
      const auto& r = s.as<stmt::Return>();
      if (r.value) compile_expr(*r.value);
      else emit(op_of(OpCode::PushUndef));
      emit(op_of(OpCode::Return));
      return;
    }
    case StmtKind::Throw:
      compile_expr(s.as<stmt::Throw>().value);
      note_place(s.as<stmt::Throw>().place);
      emit(op_of(OpCode::Throw));
      return;
    case StmtKind::Debugger: emit(op_of(OpCode::Debugger)); return;
    case StmtKind::Line: {
      const auto& line = s.as<stmt::Line>();
      code->lines.push_back({size(), line.line});
      note_place({line.line, line.column});
      return;
    }
    case StmtKind::Empty: return;
    case StmtKind::With: {
      const auto& w = s.as<stmt::With>();
      compile_expr(w.object);
      emit(op_of(OpCode::EnterWith));
      ++scope_depth;
      bool saved = std::exchange(no_scope_cache, true);
      scopes->enter(StaticScopes::Region::Dynamic);
      compile_stmt(*w.body, contexts);
      scopes->leave();
      no_scope_cache = saved;
      emit(op_of(OpCode::PopScope));
      --scope_depth;
      return;
    }
    case StmtKind::If: {
      const auto& n = s.as<stmt::If>();
      if (!value_statements) emit(op_of(OpCode::ClearCompletion));
      compile_expr(n.test);
      uint64_t to_else = emit(op_of(OpCode::JumpIfFalse));
      emit(op_of(OpCode::Pop));
      if (n.cons) compile_stmt(*n.cons, contexts);
      uint64_t end = emit(op_of(OpCode::Jump));
      patch(to_else, size());
      emit(op_of(OpCode::Pop));
      if (n.alt) compile_stmt(*n.alt, contexts);
      patch(end, size());
      return;
    }
    case StmtKind::While: {
      const auto& n = s.as<stmt::While>();
      emit(op_of(OpCode::ClearCompletion));
      uint64_t head = size();
      compile_expr(n.test);
      uint64_t exit = emit(op_of(OpCode::JumpIfFalse));
      emit(op_of(OpCode::Pop));
      push_loop(true);
      compile_stmt(*n.body, contexts);
      emit(op_count(OpCode::Jump, head));
      patch(exit, size());
      emit(op_of(OpCode::Pop));
      pop_loop(head, size());
      return;
    }
    case StmtKind::DoWhile: {
      const auto& n = s.as<stmt::DoWhile>();
      emit(op_of(OpCode::ClearCompletion));
      uint64_t head = size();
      push_loop(true);
      compile_stmt(*n.body, contexts);
      uint64_t cont = size();
      compile_expr(n.test);
      uint64_t exit = emit(op_of(OpCode::JumpIfFalse));
      emit(op_of(OpCode::Pop));
      emit(op_count(OpCode::Jump, head));
      patch(exit, size());
      emit(op_of(OpCode::Pop));
      pop_loop(cont, size());
      return;
    }
    case StmtKind::For: {
      const auto& n = s.as<stmt::For>();
      emit(op_of(OpCode::ClearCompletion));
      bool scope = n.init && is_lexical_init(*n.init);
      if (scope) {
        emit(op_of(OpCode::PushScope));
        ++scope_depth;
        scopes->enter(StaticScopes::Region::Block);
        for (const auto& [name, kind] : for_head_lexical_names(*n.init)) {
          scopes->declare(name, kind);
          emit_lexical_hoisting(name, true);
        }
      }
      if (n.init) compile_stmt(*n.init, contexts);
      // A closure the head made keeps the bindings as the head left them:
      // the first pass gets its own copy too.
      if (scope && makes_closures_in(*n.init)) copy_pass_bindings(*n.init);
      uint64_t head = size();
      std::optional<uint64_t> exit;
      if (n.test) {
        compile_expr(*n.test);
        exit = emit(op_of(OpCode::JumpIfFalse));
        emit(op_of(OpCode::Pop));
      }
      push_loop(true);
      compile_stmt(*n.body, contexts);
      uint64_t cont = size();
      if (scope && makes_closures(n)) {
        // Each pass gets bindings of its own, copied from the last pass's
        // (ECMA-262 CreatePerIterationEnvironment), so a closure made in a
        // pass keeps that pass's values.
        copy_pass_bindings(*n.init);
      }
      if (n.update) {
        compile_dropped_expr(*n.update);
        emit(op_of(OpCode::Pop));
      }
      emit(op_count(OpCode::Jump, head));
      if (exit) {
        patch(*exit, size());
        emit(op_of(OpCode::Pop));
      }
      uint64_t brk = size();
      if (scope) {
        scopes->leave();
        emit(op_of(OpCode::PopScope));
        --scope_depth;
      }
      pop_loop(cont, brk);
      return;
    }
    case StmtKind::Labeled: {
      const auto& l = s.as<stmt::Labeled>();
      const Stmt& body = *l.body;
      if (body.is<stmt::While>() || body.is<stmt::DoWhile>() || body.is<stmt::For>() || body.is<stmt::Switch>()) {
        pending_label = l.label;
        compile_stmt(body, contexts);
        pending_label.reset();
        return;
      }
      pending_label = l.label;
      push_loop(false);
      compile_stmt(body, contexts);
      pop_loop(size(), size());
      return;
    }
    case StmtKind::Break:
    case StmtKind::Continue: {
      bool is_break = s.is<stmt::Break>();
      const auto& label = is_break ? s.as<stmt::Break>().label : s.as<stmt::Continue>().label;
      LoopContext* target = nullptr;
      for (size_t i = contexts.size(); i-- > 0;) {
        LoopContext& ctx = contexts[i];
        if (!is_break && !ctx.is_loop) continue;
        if (label && ctx.label != label) continue;
        target = &ctx;
        break;
      }
      if (!target) return;
      // The jump leaves the statements inside the target innermost first:
      // each protected part left runs its finally block on the way, each
      // finally block left drops the completion it would have resumed.
      auto target_index = static_cast<uint64_t>(target - contexts.data());
      uint64_t at_contexts = contexts.size(), at_scopes = scope_depth, at_handlers = handler_depth;
      auto leave_to = [&](uint64_t to_contexts, uint64_t to_scopes, uint64_t to_handlers) {
        // Each switch left keeps its discriminant on the operand stack.
        for (uint64_t i = at_contexts; i-- > to_contexts;)
          if (contexts[i].is_switch) emit(op_of(OpCode::Pop));
        for (uint64_t i = to_handlers; i < at_handlers; ++i) emit(op_of(OpCode::PopHandler));
        for (uint64_t i = to_scopes; i < at_scopes; ++i) emit(op_of(OpCode::PopScope));
        at_contexts = to_contexts, at_scopes = to_scopes, at_handlers = to_handlers;
      };
      for (size_t k = finally_levels.size(); k-- > 0 && finally_levels[k].contexts > target_index;) {
        const FinallyLevel& level = finally_levels[k];
        if (level.in_block) {
          emit(op_of(OpCode::DropPending));
          emit(op_of(OpCode::Pop));  // the value the finally block kept
          continue;
        }
        leave_to(level.contexts, level.scope_depth, level.handler_depth);
        uint64_t through = emit(op_of(OpCode::JumpThroughFinally));
        patch(through, size());
      }
      leave_to(target_index + 1, target->scope_depth, target->handler_depth);
      uint64_t j = emit(op_of(OpCode::Jump));
      (is_break ? target->breaks : target->continues).push_back(j);
      return;
    }
    case StmtKind::Switch: {
      const auto& sw = s.as<stmt::Switch>();
      emit(op_of(OpCode::ClearCompletion));
      compile_expr(sw.disc);
      emit(op_of(OpCode::PushScope));
      ++scope_depth;
      std::vector<std::string> names;
      std::unordered_set<std::string> lets;
      scopes->enter(StaticScopes::Region::Switch);
      for (const auto& c : sw.clauses) {
        for (const Stmt& x : c.body) collect_lexical_names(x, names, false);
        scopes->declare_lexical_names(c.body);
        lets.merge(let_and_const_name_set(c.body));
      }
      for (const std::string& n : names) emit_lexical_hoisting(n, lets.contains(n));
      std::vector<std::pair<size_t, uint64_t>> clause_jumps;
      std::optional<size_t> default_clause;
      for (size_t i = 0; i < sw.clauses.size(); ++i) {
        const auto& c = sw.clauses[i];
        if (!c.test) {
          default_clause = i;
          continue;
        }
        emit(op_of(OpCode::Dup));
        compile_expr(*c.test);
        emit(op_small(OpCode::Bin, static_cast<uint8_t>(BinOp::StrictEq)));
        uint64_t next = emit(op_of(OpCode::JumpIfFalse));
        emit(op_of(OpCode::Pop));
        clause_jumps.emplace_back(i, emit(op_of(OpCode::Jump)));
        patch(next, size());
        emit(op_of(OpCode::Pop));
      }
      uint64_t to_default = emit(op_of(OpCode::Jump));
      push_loop(false, true);
      std::vector<uint64_t> starts;
      for (const auto& c : sw.clauses) {
        starts.push_back(size());
        block_body(c.body);
      }
      uint64_t end = size();
      emit(op_of(OpCode::Pop));
      emit(op_of(OpCode::PopScope));
      --scope_depth;
      scopes->leave();
      for (const auto& [i, j] : clause_jumps) patch(j, starts[i]);
      patch(to_default, default_clause ? starts[*default_clause] : end);
      pop_loop(end, end);
      return;
    }
    case StmtKind::Try: {
      const auto& t = s.as<stmt::Try>();
      // A try statement's value is its block's or its catch's, undefined
      // when they leave none (ECMA-262 §14.15.3 UpdateEmpty).
      if (!value_statements) emit(op_of(OpCode::ClearCompletion));
      if (!t.finally_block) {
        emit(op_of(OpCode::PushHandler));
        uint64_t handler = size() - 1;
        ++handler_depth;
        scoped(t.block);
        emit(op_of(OpCode::PopHandler));
        --handler_depth;
        uint64_t end = emit(op_of(OpCode::Jump));
        patch(handler, size());
        enter_catch_scope(t.catch_param);
        if (t.catch_block) hoisted_body(*t.catch_block);
        scopes->leave();
        emit(op_of(OpCode::PopScope));
        --scope_depth;
        patch(end, size());
        return;
      }
      uint64_t fin = emit(op_of(OpCode::PushFinally));
      ++finally_depth;
      finally_levels.push_back({false, contexts.size(), scope_depth, handler_depth});
      uint64_t handler = emit(op_of(OpCode::PushHandler));
      ++handler_depth;
      scoped(t.block);
      emit(op_of(OpCode::PopHandler));
      --handler_depth;
      std::vector<uint64_t> to_p{emit(op_of(OpCode::Jump))};
      patch(handler, size());
      // A throw out of either part leaves it through SetPendingThrow, which
      // also drops the finally entry; a normal end goes through PopFinally.
      std::vector<uint64_t> to_block;
      if (!t.catch_block) {
        emit(op_of(OpCode::SetPendingThrow));
        to_block.push_back(emit(op_of(OpCode::Jump)));
      } else {
        enter_catch_scope(t.catch_param);
        uint64_t h2 = emit(op_of(OpCode::PushHandler));
        ++handler_depth;
        hoisted_body(*t.catch_block);
        scopes->leave();
        emit(op_of(OpCode::PopHandler));
        --handler_depth;
        emit(op_of(OpCode::PopScope));
        --scope_depth;
        to_p.push_back(emit(op_of(OpCode::Jump)));
        patch(h2, size());
        emit(op_of(OpCode::SetPendingThrow));
        emit(op_of(OpCode::PopScope));
        to_block.push_back(emit(op_of(OpCode::Jump)));
      }
      --finally_depth;
      finally_levels.back().in_block = true;
      uint64_t p = emit(op_of(OpCode::PopFinally));
      patch(fin, size());
      for (uint64_t j : to_block) patch(j, size());
      // A finally block that ends normally leaves the value as it found it;
      // the value waits on the operand stack meanwhile.
      emit(op_of(OpCode::PushCompletion));
      {
        // A finally block that declares names binds them in a scope of its own.
        std::vector<std::string> declared;
        for (const Stmt& x : *t.finally_block) collect_lexical_names(x, declared, false);
        if (declared.empty()) block_body(*t.finally_block);
        else scoped(*t.finally_block);
      }
      finally_levels.pop_back();
      emit(op_of(OpCode::PopCompletion));
      emit(op_of(OpCode::EndFinally));
      for (uint64_t j : to_p) patch(j, p);
      return;
    }
    case StmtKind::Import: {
      const auto& im = s.as<stmt::Import>();
      if (im.specs.empty()) {
        std::vector<Expr> args;
        args.emplace_back(expr::Str{im.source});
        args.emplace_back(expr::Null{});
        compile_stmt(shim_call("__module_get__", std::move(args)), contexts);
        return;
      }
      for (const auto& specifier : im.specs) {
        std::vector<Expr> args;
        args.emplace_back(expr::Str{im.source});
        if (specifier.imported) args.emplace_back(expr::Str{*specifier.imported});
        else args.emplace_back(expr::Null{});
        Expr call(expr::Call{Box<Expr>(Expr(expr::Ident{"__module_get__"})), std::move(args)});
        compile_stmt(Stmt(stmt::VarDecl{"const", specifier.local, std::move(call)}), contexts);
      }
      return;
    }
    case StmtKind::Export: {
      const auto& ex = s.as<stmt::Export>();
      if (ex.decl) compile_stmt(*ex.decl, contexts);
      for (const auto& [exported, local] : ex.names) {
        std::vector<Expr> args;
        args.emplace_back(expr::Str{exported});
        args.emplace_back(expr::Ident{local});
        compile_stmt(shim_call("__module_set__", std::move(args)), contexts);
      }
      return;
    }
    case StmtKind::ExportAll: {
      std::vector<Expr> args;
      args.emplace_back(expr::Str{s.as<stmt::ExportAll>().source});
      compile_stmt(shim_call("__module_star__", std::move(args)), contexts);
      return;
    }
  }
}

}  // namespace js
