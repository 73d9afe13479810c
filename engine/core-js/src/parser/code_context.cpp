// Where code stands, for the early errors that depend on it: the function
// being read (return, new.target, super, await, yield), its strictness from
// the directive prologue, the labels and loops around a jump, and the names
// each scope declares (ECMA-262 §14.2.1, §15.1.1, §15.2.1, §16.1.1).
#include <algorithm>

#include "parser/parser_state.h"

namespace js {
namespace {

bool holds(const DeclaredNames::Names& names, std::string_view name) { return names.find(name) != names.end(); }

// The words reserved in strict code only (ECMA-262 §13.1.1).
bool strict_reserved(std::string_view w) {
  // `yield` is listed for check_binding_name; check_reference_name gives it a case of its own,
  // because a generator refuses it in sloppy code too.
  return w == "implements" || w == "interface" || w == "package" || w == "private" || w == "protected" ||
         w == "public" || w == "static" || w == "let" || w == "yield";
}

Res<void> redeclared(const std::string& name) {
  return base::fail("Identifier '" + name + "' has already been declared");
}

// A var name walks out to the function's top level: a lexical name of any
// scope on the way conflicts with it, and each scope on the way records it.
Res<void> declare_var(Parser& p, const std::string& name) {
  // Recording the name in the scopes it passes lets a later lexical declaration there see it: in
  // `{ { var x; } let x; }` the walk puts x into the vars of both blocks, so declare_lexical
  // refuses the `let`. The params set is not consulted, so a `var` may repeat a parameter or a
  // catch name.
  for (auto it = p.scopes.rbegin(); it != p.scopes.rend(); ++it) {
    if (holds(it->lexical, name)) return redeclared(name);
    it->vars.insert(name);
    // Stopping here keeps a `let x` of the enclosing function from clashing with a `var x` of this
    // one.
    if (it->top_level) break;
  }
  return {};
}

Res<void> declare_lexical(Parser& p, const std::string& name) {
  // Strict code has already had this name refused by check_binding_name, so this catches the
  // sloppy `let let`. A `var let` goes through declare_var and stays legal there.
  if (name == "let") return base::fail("let is disallowed as a lexically bound name");
  DeclaredNames& s = p.scopes.back();
  // The three sets catch different clashes: an earlier `let`, `const` or `class` of this scope, a
  // `var` that walked out through it, and a parameter or catch name stored in it. Outer scopes are
  // not searched, since shadowing them is legal.
  if (holds(s.lexical, name) || holds(s.vars, name) || holds(s.params, name)) return redeclared(name);
  s.lexical.insert(name);
  return {};
}

Res<void> declare_function(Parser& p, const std::string& name, bool plain) {
  DeclaredNames& s = p.scopes.back();
  // A module's top-level functions are lexical declarations (ECMA-262 §16.2.1.1).
  if (s.top_level && p.code.module_code && p.scopes.size() == 1) return declare_lexical(p, name);
  // At a function's or script's top level a function name behaves as a `var`: it may repeat a var,
  // a parameter or another function, and clashes with lexical names alone. No walk is needed,
  // because this scope is where declare_var would stop.
  if (s.top_level) {
    if (holds(s.lexical, name)) return redeclared(name);
    s.vars.insert(name);
    return {};
  }
  // In a block, sloppy code may declare one plain function name twice (ECMA-262 §B.3.2.4).
  const bool repeat = plain && !p.code.strict && holds(s.functions, name);
  if ((holds(s.lexical, name) && !repeat) || holds(s.vars, name) || holds(s.params, name)) return redeclared(name);
  if (!repeat) s.lexical.insert(name);
  if (plain) s.functions.insert(name);
  return {};
}


// Whether the string token at `i` is a directive ending its statement.
bool is_directive_at(const Parser& p, size_t i) {
  // The string must be a whole statement: closed by `;`, `}` or the end of input, or by a line
  // break before a token that cannot continue the expression.
  if (p.at(i).kind != TokenKind::String) return false;
  const Lexeme& next = p.at(i + 1);
  if (next.is_punct(";") || next.is_punct("}") || next.kind == TokenKind::Eof) return true;
  // On a later line, a token that could go on with the expression (`+ 1`,
  // `(x)`, `.length`) makes the string no statement of its own.
  if (!next.newline_before()) return false;
  if (next.kind == TokenKind::Template || next.is_keyword("in") || next.is_keyword("instanceof")) return false;
  // A punctuator on the next line usually continues the expression. The ones listed cannot follow
  // a string as an operator; `++` and `--` may not be postfix across a line break, so they start a
  // new statement.
  return next.kind != TokenKind::Punctuator || next.is_punct("{") || next.is_punct("!") || next.is_punct("~") ||
         next.is_punct("++") || next.is_punct("--");
}

// Whether the directive prologue from the cursor holds "use strict" as
// written, without escapes or line continuations (ECMA-262 §11.2.1).
bool prologue_is_strict(const Parser& p) {
  // A directive takes one token, or two with its `;`. For `"a"; "use strict"` the cursor goes from
  // the first string over the `;` to the second string, and the loop ends at the first token that
  // is no directive.
  for (size_t i = p.pos; is_directive_at(p, i); ++i) {
    const Lexeme& t = p.at(i);
    std::optional<uint32_t> begin = token_start(p, i), end = token_end(p, i);
    // The length 12 is the ten characters of `use strict` plus two quotes. `"use\x20strict"` has
    // the same text but takes 15 characters in the source, so it does not switch strict mode on.
    if (t.same_text("use strict") && begin && end && *end - *begin == 12) return true;
    if (p.at(i + 1).is_punct(";")) ++i;
  }
  return false;
}

}  // namespace

// Swaps in the state for a new function and keeps the outer state in the object; the destructor
// puts it back. Starting from a default CodeContext means that labels and loop counts around the
// function are not carried in, so a `break` cannot reach out of it.
FunctionContext::FunctionContext(Parser& p, CodeKind kind, bool is_async, bool is_generator)
    : p_(p), saved_code_(std::move(p.code)), saved_generator_(p.in_generator), saved_shares_(p.block_shares_scope) {
  CodeContext& c = p.code;
  c = CodeContext{};
  // Strictness is inherited inwards, and class constructors are strict whatever surrounds them. A
  // directive in the function's own body is added later by begin_function_body.
  c.strict = saved_code_.strict || kind == CodeKind::Constructor || kind == CodeKind::DerivedConstructor;
  c.in_function = kind != CodeKind::StaticBlock;
  c.in_async = is_async;
  c.module_code = saved_code_.module_code;
  if (kind == CodeKind::Arrow) {
    // An arrow has no `new.target` or `super` of its own, so it takes over what the surrounding
    // code allows. The two params_in_ fields remember whether that code reserves `yield` or
    // `await`, which check_binding_name applies to the arrow's parameters but not to its body.
    c.no_arguments = saved_code_.no_arguments;
    c.params_in_generator = saved_generator_;
    c.params_in_async = saved_code_.in_async || saved_code_.static_block || saved_code_.module_code;
    c.new_target = saved_code_.new_target;
    c.super_property = saved_code_.super_property;
    c.super_call = saved_code_.super_call;
  } else {
    c.new_target = true;
    // Kinds other than Plain and Arrow may use `super.x`; `super()` is for the constructor of a
    // derived class.
    c.super_property = kind != CodeKind::Plain;
    c.super_call = kind == CodeKind::DerivedConstructor;
  }
  // Arrows and methods refuse duplicate parameters even in sloppy code; check_params reads this.
  c.unique_params = kind != CodeKind::Plain;
  // This flag lives in the parser and not in CodeContext, so it is saved and restored separately.
  p.in_generator = is_generator;
  p.scopes.emplace_back().top_level = true;
  p.block_shares_scope = true;
}

// Runs on early error returns too, so a failed function leaves the outer state in place. The pop
// removes the scope pushed by the constructor provided that a BlockScope opened inside has ended
// first, which nested C++ lifetimes ensure.
FunctionContext::~FunctionContext() {
  p_.scopes.pop_back();
  p_.code = std::move(saved_code_);
  p_.in_generator = saved_generator_;
  p_.block_shares_scope = saved_shares_;
}

// Unlike FunctionContext this leaves `code` alone and does not mark the scope top_level, so
// lexical names stay in it while a `var` passes through to the function's scope.
BlockScope::BlockScope(Parser& p, bool catch_clause) : p_(p) {
  p.scopes.emplace_back().catch_clause = catch_clause;
}

BlockScope::~BlockScope() { p_.scopes.pop_back(); }

Res<void> check_token_text(const Parser& p) {
  if (p.stray_character) return base::fail("Invalid or unexpected token");
  // Malformed tokens are marked rather than refused when they are read, and the first marked one
  // decides the message. Kinds other than string and template get the number message.
  for (size_t i = 0; i < p.token_count(); ++i) {
    const Lexeme& t = p.at(i);
    if (t.has_fault(Lexeme::kMalformed))
      return base::fail(std::string(t.kind == TokenKind::String     ? "Invalid or unexpected token in a string"
                                    : t.kind == TokenKind::Template ? "Unterminated template literal"
                                                                    : "Invalid or unexpected token in a number"));
  }
  return {};
}

// Must run before a token of the script is consumed, since the prologue is read from the cursor.
// Strictness already set by the caller is kept, and the scope pushed here is not popped by this
// function.
void begin_script(Parser& p) {
  p.scopes.emplace_back().top_level = true;
  p.code.strict = p.code.strict || prologue_is_strict(p);
}

// These words are reserved in sloppy and strict code alike. `let`, `static`, `yield` and `await`
// are left out because their standing depends on the context, which check_binding_name judges.
bool is_reserved_word(std::string_view w) {
  static constexpr std::string_view kWords[] = {
      "break", "case", "catch", "class", "const", "continue", "debugger", "default", "delete", "do", "else", "enum",
      "export", "extends", "false", "finally", "for", "function", "if", "import", "in", "instanceof", "new", "null",
      "return", "super", "switch", "this", "throw", "true", "try", "typeof", "var", "void", "while", "with"};
  return std::find(std::begin(kWords), std::end(kWords), w) != std::end(kWords);
}

Res<void> check_name_token(const Parser& p, const Lexeme& t) {
  if (!t.has_fault(Lexeme::kEscapedKeyword)) return {};
  if (is_reserved_word(t.text())) return base::fail("Keyword must not contain escaped characters");
  return check_binding_name(p, t.text());
}

// Looser than check_binding_name: `eval` and `arguments` pass in strict code, because reading them
// is legal and only binding or assigning them is not.
Res<void> check_reference_name(const Parser& p, const Lexeme& t) {
  if (auto r = check_name_token(p, t); !r) return r;
  const std::string_view name = t.text();
  // This runs for every name an expression reads: its first letter picks
  // the one or few words it could be.
  enum class Word { None, Reserved, StrictReserved, Yield, Await } word = Word::None;
  // The empty case is tested first because name[0] may not be read on an empty view.
  switch (name.empty() ? '\0' : name[0]) {
    case 'a': if (name == "await") word = Word::Await; break;
    case 'd': if (name == "debugger") word = Word::Reserved; break;
    case 'e': if (name == "enum") word = Word::Reserved; break;
    case 'w': if (name == "with") word = Word::Reserved; break;
    case 'y': if (name == "yield") word = Word::Yield; break;
    // These four letters cover strict_reserved apart from `yield`. A word added there with another
    // first letter needs a case here too.
    case 'i': case 'l': case 'p': case 's': if (strict_reserved(name)) word = Word::StrictReserved; break;
    default: return {};
  }
  switch (word) {
    case Word::None: return {};
    case Word::Reserved: return base::fail("Unexpected reserved word");  // read as identifier tokens
    case Word::StrictReserved:
      if (p.code.strict) return base::fail("Unexpected strict mode reserved word");
      return {};
    case Word::Yield:
      if (p.code.strict) return base::fail("Unexpected strict mode reserved word");
      if (p.in_generator) return base::fail("Unexpected yield as a name in a generator");
      return {};
    case Word::Await:
      if (p.code.in_async || p.code.module_code || p.code.static_block)
        return base::fail("Unexpected await as a name in an async function");
      return {};
  }
  return {};
}

// Runs when a name is declared, and again from check_params for parameters that were read before
// the body turned out to be strict.
Res<void> check_binding_name(const Parser& p, std::string_view name) {
  if (name == "enum" || name == "with" || name == "debugger") return base::fail("Unexpected reserved word");
  if (p.code.strict && (name == "eval" || name == "arguments"))
    return base::fail("Unexpected eval or arguments in strict mode");
  if (p.code.strict && strict_reserved(name)) return base::fail("Unexpected strict mode reserved word");
  // Inside a generator, `(yield) => 1` is refused here although the arrow itself is no generator,
  // while `() => { var yield; }` passes in sloppy code, since in_params is false by the time the
  // body is read.
  const bool arrow_params = p.code.in_params;
  if (name == "yield" && (p.in_generator || (arrow_params && p.code.params_in_generator)))
    return base::fail("Unexpected yield as a name in a generator");
  if (name == "await" &&
      (p.code.in_async || p.code.module_code || p.code.static_block || (arrow_params && p.code.params_in_async)))
    return base::fail("Unexpected await as a name in an async function");
  return {};
}

Res<void> declare_name(Parser& p, std::string_view kind, const std::string& name) {
  // Checked before anything is recorded, so a refused name does not enter a scope.
  if (auto r = check_binding_name(p, name); !r) return r;
  if (p.scopes.empty()) return {};
  // Comes before the tests on kind, because parse_one_param declares parameters as "var".
  // Duplicates stay in the param_names list, while the set merges them: whether they are an error
  // is known only after the body's directives, when check_params runs.
  if (p.code.in_params) {
    p.code.param_names.push_back(name);
    p.scopes.back().params.insert(name);
    return {};
  }
  if (kind == "var") return declare_var(p, name);
  if (kind == "function" || kind == "async or generator function")
    return declare_function(p, name, kind == "function");
  // Kept in params so that a `let` of the same scope clashes with the name, while a `var` does
  // not.
  if (kind == "catch") {
    p.scopes.back().params.insert(name);
    return {};
  }
  if (auto r = declare_lexical(p, name); !r) return r;
  // A const is now in lexical as well as in consts; names_constant relies on both.
  if (kind == "const") p.scopes.back().consts.insert(name);
  return {};
}

// Searches from the innermost scope outwards, and the first declaration found decides. Under a
// `with` the object may supply the name at run time, so nothing can be said here.
bool names_constant(const Parser& p, std::string_view name) {
  if (p.with_depth > 0) return false;
  for (auto it = p.scopes.rbegin(); it != p.scopes.rend(); ++it) {
    // This test has to come first: a const is also in lexical, so the next line would answer false
    // for it.
    if (holds(it->consts, name)) return true;
    if (holds(it->lexical, name) || holds(it->vars, name) || holds(it->params, name)) return false;
    // Past the function's own scope the names it declares further on (a
    // hoisted function or var after the assignment) are not known yet, so
    // an outer const is not decided here.
    if (it->top_level) return false;
  }
  return false;
}

bool names_read_only_global(const Parser& p, std::string_view name) {
  if (name != "undefined" && name != "NaN" && name != "Infinity") return false;
  if (!p.global_code || p.with_depth > 0 || p.scopes.empty()) return false;
  // Visits the inner scopes and stops before index 0: with three scopes k takes 2, then 1. The
  // global scope is judged separately, since a `var undefined` there names the existing property,
  // whereas a lexical declaration shadows it.
  for (size_t k = p.scopes.size(); k-- > 1;) {
    const DeclaredNames& s = p.scopes[k];
    if (holds(s.lexical, name) || holds(s.vars, name) || holds(s.params, name)) return false;
  }
  return !holds(p.scopes.front().lexical, name);
}

Expr read_only_global_write(const Parser& p, const std::string& name, Expr value) {
  // Sloppy code ignores such a write, so what remains is the value, which still has to be
  // evaluated.
  if (!p.code.strict) return value;
  return refused_assignment(std::move(value), "TypeError", "Cannot assign to read only property '" + name + "' of object");
}

// Builds a sequence of the value and then a call to a function that throws. The value comes first
// so that its side effects happen before the error, and the function is there because `throw` is a
// statement and cannot stand in an expression.
Expr refused_assignment(Expr value, std::string error, std::string message) {
  Stmts body;
  body.push_back(stmt::Throw{expr::New{ident(std::move(error)), exprs_of(str(std::move(message))), {}}, {}});
  Exprs steps;
  steps.push_back(std::move(value));
  steps.push_back(call(expr::Function{{}, std::move(body), false, true}, {}));
  return expr::Seq{std::move(steps)};
}

Res<void> check_params(Parser& p, bool body_made_strict) {
  const CodeContext& c = p.code;
  // Tied to the function's own directive: `function f(a = 1) { "use strict"; }` fails, while the
  // same list is fine in a function that inherits strictness.
  if (body_made_strict && !c.simple_params)
    return base::fail("Illegal 'use strict' directive in function with non-simple parameter list");
  // Duplicates survive only for a sloppy plain function with a simple list: `function f(a, a) {}`
  // passes, `(a, a) => 1` and `function f(a, a = 1) {}` do not.
  const bool unique = c.strict || c.unique_params || !c.simple_params;
  for (size_t i = 0; i < c.param_names.size(); ++i) {
    const std::string& n = c.param_names[i];
    // The names were first checked before the directive was seen, so `function f(eval) { "use
    // strict"; }` is caught here.
    if (c.strict) {
      if (auto r = check_binding_name(p, n); !r) return r;
    }
    // Looks for the name among those before it: for a, b, a the search at i = 2 stops at index 0
    // instead of running to 2, which marks a duplicate.
    if (unique && std::find(c.param_names.begin(), c.param_names.begin() + static_cast<std::ptrdiff_t>(i), n) !=
                      c.param_names.begin() + static_cast<std::ptrdiff_t>(i))
      return base::fail("Duplicate parameter name not allowed in this context");
  }
  return {};
}

// Expects the cursor on the body's first token and the parameters already read. Strictness is set
// before check_params because that function reads it.
Res<void> begin_function_body(Parser& p) {
  const bool directive = prologue_is_strict(p);
  if (directive) p.code.strict = true;
  return check_params(p, directive);
}

Res<void> check_substatement(const Parser& p, bool function_allowed, bool under_label) {
  // A labelled function is no statement's body (ECMA-262 §14.6.1, §14.7.1.1: IsLabelledFunction).
  size_t after_labels = p.pos;
  while (p.at(after_labels).kind == TokenKind::Identifier && p.at(after_labels + 1).is_punct(":")) after_labels += 2;
  // Looks past a chain of labels, so `if (x) a: b: function f() {}` is refused.
  if (!under_label && after_labels != p.pos && p.at(after_labels).is_keyword("function"))
    return base::fail("Labelled function declarations are not allowed in a single-statement context");
  const Lexeme& t = p.current();
  if (t.is_keyword("const") || t.is_keyword("class"))
    return base::fail("Lexical declaration cannot appear in a single-statement context");
  // `import(` and `import.` start expressions, which are legal in this place.
  if (t.is_keyword("export") ||
      (t.is_keyword("import") && !p.at(p.pos + 1).is_punct("(") && !p.at(p.pos + 1).is_punct(".")))
    return base::fail("An import or export declaration cannot appear in a single-statement context");
  if (t.is_keyword("let")) {
    const Lexeme& next = p.at(p.pos + 1);
    // `let [` is a declaration even across a line break. Before a name or `{` the break matters:
    // in `if (x) let` with `y` on the next line, `let` is a plain identifier.
    if (next.is_punct("[") || (!next.newline_before() && (next.kind == TokenKind::Identifier || next.is_punct("{"))))
      return base::fail("Lexical declaration cannot appear in a single-statement context");
  }
  // With a line break after it, `async` is an ordinary name and not part of a function.
  const bool async_function = t.is_keyword("async") && p.at(p.pos + 1).is_keyword("function") &&
                              !p.at(p.pos + 1).newline_before();
  if (async_function || (t.is_keyword("function") && (!function_allowed || p.code.strict ||
                                                       p.at(p.pos + 1).is_punct("*"))))
    return base::fail("Function declarations are not allowed in a single-statement context");
  return {};
}

// Accepts names, member and index reads, and in sloppy code also a call such as `f() = 1`, except
// a dynamic import. `this` and `super` are compared by name because they can arrive as identifier
// nodes.
Res<void> check_simple_target(const Parser& p, const Expr& target) {
  if (const auto* id = target.get_if<expr::Ident>()) {
    const std::string& n = id->name;
    // import.meta reads as the engine's "__import_meta__" name, which the
    // module prelude itself assigns, so it is not refused here.
    if (n == "this" || n == "super" || n == "__newtarget__") return base::fail("invalid assignment target");
    if (p.code.strict && (n == "eval" || n == "arguments"))
      return base::fail("Unexpected eval or arguments in strict mode");
    return {};
  }
  if (target.is<expr::Member>() || target.is<expr::Index>()) return {};
  if (const auto* c = target.get_if<expr::Call>(); c && !p.code.strict) {
    const auto* callee = c->callee->get_if<expr::Ident>();
    if (!callee || callee->name != kDynamicImport) return {};
  }
  return base::fail("invalid assignment target");
}

// Skips further labels, so in `a: b: for (;;)` both names denote the loop and `continue a` is
// valid.
bool label_names_loop(const Parser& p) {
  size_t i = p.pos;
  while (p.at(i).kind == TokenKind::Identifier && p.at(i + 1).is_punct(":")) i += 2;
  const Lexeme& t = p.at(i);
  return t.is_keyword("for") || t.is_keyword("while") || t.is_keyword("do");
}

Res<void> check_jump(const Parser& p, bool is_break, const std::optional<std::string>& label) {
  const CodeContext& c = p.code;
  if (label) {
    // Any matching label will do for `break`; `continue` also needs the label to be on a loop.
    for (const auto& [name, is_loop] : c.labels)
      if (name == *label) {
        if (!is_break && !is_loop) return base::fail("Illegal continue statement: '" + *label + "' does not denote an iteration statement");
        return {};
      }
    return base::fail("Undefined label '" + *label + "'");
  }
  // The two counts differ because a `switch` can be left by `break` but is nothing to continue.
  if (is_break ? c.breakables == 0 : c.loops == 0)
    return base::fail(is_break ? "Illegal break statement" : "Illegal continue statement: no surrounding iteration statement");
  return {};
}

}  // namespace js
