// The GLSL subset's recursive-descent parser over the token vector. It
// checks syntax only: names, types and argument counts are the linker's and
// the interpreter's. Every reader that nests counts its depth, and every
// expression node knows its height, so no shader can make the parser, the
// dump, the linker or the interpreter recurse past kGlslMaxNesting levels.
#include <cmath>
#include <string>

#include "js/glsl.h"

namespace js {

namespace {

// Turns GLSL source into a GlslProgram, or into the first error met, since no reader tries to
// recover. glsl_parse tokenizes and hands the tokens to a GlslParser, whose readers share one
// index into them and move it forward as they accept tokens. parse_program picks a reader by the
// first word of each top-level construct, functions go down through blocks to statements, and
// expressions descend one precedence level per method from parse_expr to parse_primary. Two limits
// work together: depth_ bounds the parser's own recursion, and the height set in node bounds trees
// that loops build without recursing.
constexpr std::string_view kTooDeep = "shader nesting too deep";

bool is_precision(const GlslToken& t) {
  return t.kind == GlslTokenKind::Ident && (t.text == "lowp" || t.text == "mediump" || t.text == "highp");
}

class GlslParser {
 public:
  explicit GlslParser(std::vector<GlslToken> toks) : toks_(std::move(toks)) {}

  base::Result<GlslProgram> parse_program() {
    GlslProgram prog;
    while (pos_ < toks_.size()) {
      const GlslToken& t = toks_[pos_];
      if (t.kind != GlslTokenKind::Ident)
        return base::fail("unsupported top-level construct near " + glsl_describe_token(t));
      // A leading type keyword means a function here, so a plain global such as "float x;" fails
      // when parse_function looks for "(".
      if (auto type = glsl_type_from_name(t.text)) {
        if (auto r = parse_function(prog, *type); !r) return std::unexpected(r.error());
      } else if (t.text == "uniform" || t.text == "attribute" || t.text == "varying") {
        std::string qual = t.text;
        ++pos_;
        if (pos_ < toks_.size() && is_precision(toks_[pos_])) ++pos_;
        auto type = parse_type();
        if (!type) return std::unexpected(type.error());
        auto name = expect_ident();
        if (!name) return std::unexpected(name.error());
        while (pos_ < toks_.size() && !is_punct(toks_[pos_], ';')) ++pos_;
        if (pos_ >= toks_.size()) return base::fail("unterminated global decl");
        if (auto r = expect(';'); !r) return std::unexpected(r.error());
        GlslGlobal g{*type, std::move(*name)};
        (qual == "uniform" ? prog.uniforms : qual == "attribute" ? prog.attributes : prog.varyings)
            .push_back(std::move(g));
      } else if (t.text == "const") {
        if (auto r = parse_const(prog); !r) return std::unexpected(r.error());
      } else if (t.text == "precision") {
        // Steps over the keyword, the precision and the type of "precision mediump float;" without
        // looking at them. If the tokens run out, the index passes the end and expect reports
        // None.
        pos_ += 3;
        if (auto r = expect(';'); !r) return std::unexpected(r.error());
      } else {
        return base::fail("unsupported top-level construct near " + glsl_describe_token(t));
      }
    }
    return prog;
  }

 private:
  static bool is_punct(const GlslToken& t, char c) { return t.kind == GlslTokenKind::PunctOp && t.punct == c; }
  static bool is_op(const GlslToken& t, std::string_view op) { return t.kind == GlslTokenKind::Op && t.text == op; }
  static bool is_ident(const GlslToken& t, std::string_view s) {
    return t.kind == GlslTokenKind::Ident && t.text == s;
  }

  // Returns null at or past the end. Since the bounds test is made on each call, an index that has
  // overshot the vector does no harm, and readers can call peek without checking first.
  const GlslToken* peek() const { return pos_ < toks_.size() ? &toks_[pos_] : nullptr; }
  bool peek_punct(char c) const { return peek() && is_punct(*peek(), c); }
  // Takes one token (the index advances even past the end).
  const GlslToken* next() {
    const GlslToken* t = peek();
    ++pos_;
    return t;
  }
  static std::string found(const GlslToken* t) {
    return t ? "Some(" + glsl_describe_token(*t) + ")" : "None";
  }

  // Consumes a token even when it doesn't match. That is harmless because callers give up on the
  // error, but it makes expect unusable for trying an alternative; use peek_punct for that.
  base::Result<void> expect(char c) {
    const GlslToken* t = next();
    if (t && is_punct(*t, c)) return {};
    return base::fail(std::string("expected '") + c + "', found " + found(t));
  }
  base::Result<std::string> expect_ident() {
    const GlslToken* t = next();
    if (t && t->kind == GlslTokenKind::Ident) return t->text;
    return base::fail("expected identifier, found " + found(t));
  }
  base::Result<GlslType> parse_type() {
    const GlslToken* t = next();
    if (t && t->kind == GlslTokenKind::Ident)
      if (auto type = glsl_type_from_name(t->text)) return *type;
    return base::fail("expected a type, found " + found(t));
  }

  // Starts with the index on the return type, which the caller has already recognised, and ends
  // just after the closing brace. A body is required: a prototype ending in ";" fails at the "{"
  // check.
  base::Result<void> parse_function(GlslProgram& prog, GlslType ret) {
    ++pos_;
    auto name = expect_ident();
    if (!name) return std::unexpected(name.error());
    if (auto r = expect('('); !r) return r;
    GlslFunction fn;
    fn.name = std::move(*name);
    fn.return_type = ret;
    // Ends at ")" or with an error. When the tokens run out, peek gives null and parse_type fails,
    // so the loop can't spin. Skipping "void" as a word makes "f(void)" come out the same as
    // "f()".
    while (!peek_punct(')')) {
      const GlslToken* t = peek();
      if (t && t->kind == GlslTokenKind::Ident &&
          (t->text == "in" || t->text == "out" || t->text == "inout" || is_precision(*t) || t->text == "void")) {
        ++pos_;
        continue;
      }
      auto type = parse_type();
      if (!type) return std::unexpected(type.error());
      auto pname = expect_ident();
      if (!pname) return std::unexpected(pname.error());
      fn.param_types.push_back(*type);
      fn.param_names.push_back(std::move(*pname));
      if (peek_punct(',')) ++pos_;
    }
    ++pos_;
    if (auto r = expect('{'); !r) return r;
    auto body = parse_block();
    if (!body) return std::unexpected(body.error());
    fn.body = std::move(*body);
    // The entry point is picked out by name alone. Its body is kept in main_body and it doesn't
    // join the function list, which is why the dump prints it as a separate section.
    if (fn.name == "main") prog.main_body = std::move(fn.body);
    else prog.functions.push_back(std::move(fn));
    return {};
  }

  // const TYPE NAME = EXPR [, NAME = EXPR]... ;
  base::Result<void> parse_const(GlslProgram& prog) {
    ++pos_;
    if (peek() && is_precision(*peek())) ++pos_;
    auto type = parse_type();
    if (!type) return std::unexpected(type.error());
    // One type serves the whole list: "const float A = 1.0, B = 2.0;" adds two constants, both
    // float. parse_expr has no comma operator, so it stops at the comma and leaves it for this
    // loop.
    while (true) {
      auto name = expect_ident();
      if (!name) return std::unexpected(name.error());
      if (auto r = expect('='); !r) return r;
      auto value = parse_expr();
      if (!value) return std::unexpected(value.error());
      prog.constants.push_back({*type, std::move(*name), std::move(*value)});
      if (!peek_punct(',')) break;
      ++pos_;
    }
    return expect(';');
  }

  // The caller must already have taken the "{"; this reads up to the matching "}" and takes that
  // too. Nested braces are consumed by the statements inside, so the first "}" seen here belongs
  // to this block.
  base::Result<GlslStmtList> parse_block() {
    GlslStmtList list;
    while (true) {
      const GlslToken* t = peek();
      if (!t) return base::fail("unterminated block");
      if (is_punct(*t, '}')) {
        ++pos_;
        return list;
      }
      auto s = parse_statement();
      if (!s) return std::unexpected(s.error());
      list.push_back(std::move(*s));
    }
  }

  // Reads the body of an if, else, for or while. A single statement becomes a list of one, so "if
  // (a) b;" and "if (a) { b; }" give the same tree. Taking the brace here also avoids a Block node
  // and the nesting level it would cost.
  base::Result<GlslStmtList> parse_body() {
    if (peek_punct('{')) {
      ++pos_;
      return parse_block();
    }
    auto s = parse_statement();
    if (!s) return std::unexpected(s.error());
    GlslStmtList list;
    list.push_back(std::move(*s));
    return list;
  }

  static GlslStmtPtr make_stmt(GlslStmtKind kind) {
    auto s = std::make_unique<GlslStmt>();
    s->kind = kind;
    return s;
  }

  // Raises the shared depth for the lifetime of a scope. The destructor lowers it on each return
  // path, including the many early error returns, so a reader can't leave the count too high. It
  // is built before the limit is tested, so the tested value includes the current level.
  struct DepthGuard {
    size_t& depth;
    explicit DepthGuard(size_t& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
  };

  // Reads one complete statement, including its final ";" where it has one. Keywords are tried
  // first, then a block, then a declaration, and what is left goes to parse_simple_statement. The
  // order matters: that last reader would take a type name for a variable. Statement and
  // expression levels draw on the same depth_, so deeply nested blocks leave less room for the
  // expressions in them.
  base::Result<GlslStmtPtr> parse_statement() {
    DepthGuard guard(depth_);
    if (depth_ > kGlslMaxNesting) return base::fail(kTooDeep);
    const GlslToken* t = peek();
    if (t && t->kind == GlslTokenKind::Ident) {
      // A reference into toks_ stays valid while the index moves, since the vector isn't changed
      // during parsing. The break, continue and discard case relies on this when it reads kw after
      // taking the ";".
      const std::string& kw = t->text;
      if (kw == "if") {
        ++pos_;
        auto s = make_stmt(GlslStmtKind::If);
        if (auto r = expect('('); !r) return std::unexpected(r.error());
        auto cond = parse_expr();
        if (!cond) return std::unexpected(cond.error());
        if (auto r = expect(')'); !r) return std::unexpected(r.error());
        auto then_body = parse_body();
        if (!then_body) return std::unexpected(then_body.error());
        s->value = std::move(*cond);
        s->body = std::move(*then_body);
        if (peek() && is_ident(*peek(), "else")) {
          ++pos_;
          // An "else if" is an If statement inside the else list, so each further link of such a
          // chain sits one level deeper and counts towards the nesting limit.
          auto else_body = parse_body();
          if (!else_body) return std::unexpected(else_body.error());
          s->else_body = std::move(*else_body);
        }
        return s;
      }
      if (kw == "for") {
        ++pos_;
        auto s = make_stmt(GlslStmtKind::For);
        if (auto r = expect('('); !r) return std::unexpected(r.error());
        base::Result<GlslStmtPtr> init;
        // The start clause is either a declaration with a value or a simple statement. Neither
        // branch takes the ";", which is read once after both. A declaration without a value, as
        // in "for (int i; ...)", fails at the "=".
        const GlslToken* first = peek();
        std::optional<GlslType> type = first && first->kind == GlslTokenKind::Ident
                                           ? glsl_type_from_name(first->text)
                                           : std::nullopt;
        if (type) {
          ++pos_;
          auto name = expect_ident();
          if (!name) return std::unexpected(name.error());
          if (auto r = expect('='); !r) return std::unexpected(r.error());
          auto value = parse_expr();
          if (!value) return std::unexpected(value.error());
          auto d = make_stmt(GlslStmtKind::DeclInit);
          d->name = std::move(*name);
          d->type = *type;
          d->value = std::move(*value);
          init = std::move(d);
        } else {
          init = parse_simple_statement();
          if (!init) return std::unexpected(init.error());
        }
        if (auto r = expect(';'); !r) return std::unexpected(r.error());
        // The condition can't be left out: with "for (i = 0; ; i++)" parse_expr meets the second
        // ";" and fails. The start and step clauses are required in the same way.
        auto cond = parse_expr();
        if (!cond) return std::unexpected(cond.error());
        if (auto r = expect(';'); !r) return std::unexpected(r.error());
        // parse_simple_statement suits the step because it doesn't look for a ";" and leaves the
        // ")" for the next check.
        auto step = parse_simple_statement();
        if (!step) return std::unexpected(step.error());
        if (auto r = expect(')'); !r) return std::unexpected(r.error());
        auto body = parse_body();
        if (!body) return std::unexpected(body.error());
        s->init = std::move(*init);
        s->value = std::move(*cond);
        s->step = std::move(*step);
        s->body = std::move(*body);
        return s;
      }
      if (kw == "while") {
        ++pos_;
        auto s = make_stmt(GlslStmtKind::While);
        if (auto r = expect('('); !r) return std::unexpected(r.error());
        auto cond = parse_expr();
        if (!cond) return std::unexpected(cond.error());
        if (auto r = expect(')'); !r) return std::unexpected(r.error());
        auto body = parse_body();
        if (!body) return std::unexpected(body.error());
        s->value = std::move(*cond);
        s->body = std::move(*body);
        return s;
      }
      if (kw == "break" || kw == "continue" || kw == "discard") {
        ++pos_;
        if (auto r = expect(';'); !r) return std::unexpected(r.error());
        return make_stmt(kw == "break" ? GlslStmtKind::Break
                         : kw == "continue" ? GlslStmtKind::Continue
                                            : GlslStmtKind::Discard);
      }
      if (kw == "return") {
        ++pos_;
        auto s = make_stmt(GlslStmtKind::Return);
        // The value pointer stays null for a bare return, and code that walks the tree must allow
        // for that.
        if (peek_punct(';')) {
          ++pos_;
          return s;
        }
        auto value = parse_expr();
        if (!value) return std::unexpected(value.error());
        if (auto r = expect(';'); !r) return std::unexpected(r.error());
        s->value = std::move(*value);
        return s;
      }
    }
    if (t && is_punct(*t, '{')) {
      ++pos_;
      auto list = parse_block();
      if (!list) return std::unexpected(list.error());
      auto s = make_stmt(GlslStmtKind::Block);
      s->body = std::move(*list);
      return s;
    }
    // A local const is an initialised declaration.
    bool is_const = t && is_ident(*t, "const");
    if (is_const) ++pos_;
    if (peek() && is_precision(*peek())) ++pos_;
    const GlslToken* tt = peek();
    // A type keyword at this point always starts a declaration, so a statement can't begin with a
    // constructor call such as "vec3(1.0);", which fails when a name is expected after the type.
    std::optional<GlslType> type =
        tt && tt->kind == GlslTokenKind::Ident ? glsl_type_from_name(tt->text) : std::nullopt;
    if (type) {
      ++pos_;
      auto name = expect_ident();
      if (!name) return std::unexpected(name.error());
      const GlslToken* n = peek();
      if (n && is_punct(*n, '=')) {
        ++pos_;
        auto value = parse_expr();
        if (!value) return std::unexpected(value.error());
        if (auto r = expect(';'); !r) return std::unexpected(r.error());
        auto s = make_stmt(GlslStmtKind::DeclInit);
        s->name = std::move(*name);
        s->type = *type;
        s->value = std::move(*value);
        return s;
      }
      if (is_const) {
        // The next token is known not to be "=", so this call is certain to fail. It is made for
        // its error message, and a const without a value never gets as far as the array or plain
        // forms.
        if (auto r = expect('='); !r) return std::unexpected(r.error());
      }
      if (n && is_punct(*n, '[')) {
        ++pos_;
        const GlslToken* size_tok = next();
        uint64_t size = 0;
        // The size must be a literal token, so a named constant or an expression such as "2 * 4"
        // is refused.
        if (size_tok && size_tok->kind == GlslTokenKind::IntNum && size_tok->inum >= 0) {
          size = static_cast<uint64_t>(size_tok->inum);
        } else if (size_tok && size_tok->kind == GlslTokenKind::Num && size_tok->num >= 0.0) {
          // A float literal is cut to its whole part, so 4.7 gives 4. Converting a double of 2^64
          // or more to uint64_t is undefined in C++, so such values become UINT64_MAX before the
          // limit is tested.
          double v = std::trunc(size_tok->num);
          size = v >= 18446744073709551616.0 ? UINT64_MAX : static_cast<uint64_t>(v);
        } else {
          return base::fail("array size must be a non-negative integer literal");
        }
        if (size > kGlslMaxArraySize)
          return base::fail("array size " + std::to_string(size) + " is over the limit of " +
                            std::to_string(kGlslMaxArraySize));
        if (auto r = expect(']'); !r) return std::unexpected(r.error());
        // Tested before the ";" so that an array initialiser gets its own message, not a general
        // "expected ';'".
        if (peek_punct('=')) return base::fail("array initialisers (TYPE[](...)) are not supported yet");
        if (auto r = expect(';'); !r) return std::unexpected(r.error());
        auto s = make_stmt(GlslStmtKind::ArrayDecl);
        s->name = std::move(*name);
        s->type = *type;
        s->size = size;
        return s;
      }
      if (auto r = expect(';'); !r) return std::unexpected(r.error());
      auto s = make_stmt(GlslStmtKind::Decl);
      s->name = std::move(*name);
      s->type = *type;
      return s;
    }
    // Undoes the step taken over "const", so that the simple statement below sees the word itself.
    if (is_const) --pos_;  // "const" before no type is read as a name
    auto s = parse_simple_statement();
    if (!s) return s;
    if (auto r = expect(';'); !r) return std::unexpected(r.error());
    return s;
  }

  // The literal is a float whatever the target's type, because the parser doesn't know types:
  // "i++" on an int also becomes "i += 1.0".
  static GlslExprPtr float_one() {
    auto e = std::make_unique<GlslExpr>();
    e->kind = GlslExprKind::FloatLit;
    e->fvalue = 1.0f;
    return e;
  }

  static GlslStmtPtr make_assign(std::string op, GlslExprPtr target, GlslExprPtr value) {
    auto s = make_stmt(GlslStmtKind::Assign);
    s->op = std::move(op);
    s->target = std::move(target);
    s->value = std::move(value);
    return s;
  }

  // Reads an assignment, an increment or a bare expression and leaves the ending ";" or ")" to the
  // caller. "++i" and "i++" both become an Assign with "+=" and the literal 1.0, so the tree has
  // no increment node. Assignment exists only at this level: in "a = b = c;" the value ends at b,
  // and the caller then fails on the second "=". Whether the target can be assigned to isn't
  // checked.
  base::Result<GlslStmtPtr> parse_simple_statement() {
    const GlslToken* t = peek();
    if (t && (is_op(*t, "++") || is_op(*t, "--"))) {
      std::string op = t->text == "++" ? "+=" : "-=";
      ++pos_;
      // parse_postfix takes the name with its selectors and indices, as in "++v.x", but no
      // operators after it.
      auto target = parse_postfix();
      if (!target) return std::unexpected(target.error());
      return make_assign(op, std::move(*target), float_one());
    }
    auto e = parse_expr();
    if (!e) return std::unexpected(e.error());
    const GlslToken* n = peek();
    if (n && (is_op(*n, "++") || is_op(*n, "--"))) {
      std::string op = n->text == "++" ? "+=" : "-=";
      ++pos_;
      return make_assign(op, std::move(*e), float_one());
    }
    if (n && (is_op(*n, "+=") || is_op(*n, "-=") || is_op(*n, "*=") || is_op(*n, "/=") || is_punct(*n, '='))) {
      // The plain "=" arrives as a punctuation token, while the compound forms are Op tokens that
      // carry their text.
      std::string op = n->kind == GlslTokenKind::Op ? n->text : "=";
      ++pos_;
      auto value = parse_expr();
      if (!value) return std::unexpected(value.error());
      return make_assign(op, std::move(*e), std::move(*value));
    }
    auto s = make_stmt(GlslStmtKind::ExprStmt);
    s->value = std::move(*e);
    return s;
  }

  // A node over its children; its height is bounded.
  static base::Result<GlslExprPtr> node(GlslExprKind kind, std::string text, std::vector<GlslExprPtr> kids) {
    auto e = std::make_unique<GlslExpr>();
    e->kind = kind;
    e->text = std::move(text);
    // The height is one more than the tallest child's, and testing it here is what stops
    // loop-built trees. A long "a + b + c + ..." never recurses in the parser, yet each operator
    // puts the earlier tree one level lower, and the dump would recurse through all of it.
    // Children must not be null.
    uint32_t h = 0;
    for (const GlslExprPtr& k : kids) h = std::max(h, k->height);
    e->height = h + 1;
    if (e->height > kGlslMaxNesting) return base::fail(kTooDeep);
    e->kids = std::move(kids);
    return e;
  }
  static base::Result<GlslExprPtr> binary(std::string op, GlslExprPtr lhs, GlslExprPtr rhs) {
    // The pointers are pushed one by one because an initializer list would have to copy them,
    // which unique_ptr forbids.
    std::vector<GlslExprPtr> kids;
    kids.push_back(std::move(lhs));
    kids.push_back(std::move(rhs));
    return node(GlslExprKind::Binary, std::move(op), std::move(kids));
  }

  // Entry point for a whole expression, and the loosest level: || is handled here and the ternary
  // sits above it. Parentheses, call arguments, indices and ternary branches come back through
  // this method, so its guard bounds those forms of nesting.
  base::Result<GlslExprPtr> parse_expr() {
    DepthGuard guard(depth_);
    if (depth_ > kGlslMaxNesting) return base::fail(kTooDeep);
    auto lhs = parse_and();
    if (!lhs) return lhs;
    while (peek() && is_op(*peek(), "||")) {
      ++pos_;
      auto rhs = parse_and();
      if (!rhs) return rhs;
      lhs = binary("||", std::move(*lhs), std::move(*rhs));
      if (!lhs) return lhs;
    }
    if (peek_punct('?')) {
      ++pos_;
      auto a = parse_expr();
      if (!a) return a;
      if (auto r = expect(':'); !r) return std::unexpected(r.error());
      // The else branch is a full expression, so ternaries group to the right: "a ? b : c ? d : e"
      // reads as a ? b : (c ? d : e). The children are stored as condition, then, else.
      auto b = parse_expr();
      if (!b) return b;
      std::vector<GlslExprPtr> kids;
      kids.push_back(std::move(*lhs));
      kids.push_back(std::move(*a));
      kids.push_back(std::move(*b));
      return node(GlslExprKind::Ternary, "", std::move(kids));
    }
    return lhs;
  }

  // One left-associative level: operators for which `match` gives a text.
  template <class Next, class Match>
  base::Result<GlslExprPtr> level(Next next_level, Match match) {
    auto lhs = (this->*next_level)();
    if (!lhs) return lhs;
    // Folding each result into lhs makes the level left-associative: 10 - 4 - 3 becomes (10 - 4) -
    // 3 = 3, where right grouping would give 9. An empty text from match ends the loop without
    // taking the token, which leaves it for a looser level or the caller.
    while (const GlslToken* t = peek()) {
      std::string op = match(*t);
      if (op.empty()) break;
      ++pos_;
      auto rhs = (this->*next_level)();
      if (!rhs) return rhs;
      lhs = binary(std::move(op), std::move(*lhs), std::move(*rhs));
      if (!lhs) return lhs;
    }
    return lhs;
  }

  base::Result<GlslExprPtr> parse_and() {
    return level(&GlslParser::parse_equality, [](const GlslToken& t) { return is_op(t, "&&") ? t.text : ""; });
  }
  base::Result<GlslExprPtr> parse_equality() {
    return level(&GlslParser::parse_relational,
                 [](const GlslToken& t) { return is_op(t, "==") || is_op(t, "!=") ? t.text : ""; });
  }
  base::Result<GlslExprPtr> parse_relational() {
    return level(&GlslParser::parse_additive, [](const GlslToken& t) -> std::string {
      // A lone "<" or ">" is a punctuation token holding one character, while "<=" and ">=" are Op
      // tokens holding text, so both forms have to be tested.
      if (is_punct(t, '<') || is_punct(t, '>')) return std::string(1, t.punct);
      return is_op(t, "<=") || is_op(t, ">=") ? t.text : "";
    });
  }
  base::Result<GlslExprPtr> parse_additive() {
    return level(&GlslParser::parse_multiplicative, [](const GlslToken& t) -> std::string {
      return is_punct(t, '+') || is_punct(t, '-') ? std::string(1, t.punct) : "";
    });
  }
  base::Result<GlslExprPtr> parse_multiplicative() {
    return level(&GlslParser::parse_unary, [](const GlslToken& t) -> std::string {
      return is_punct(t, '*') || is_punct(t, '/') ? std::string(1, t.punct) : "";
    });
  }

  // Signs stack by recursion, so "- -x" gives two Unary nodes. That recursion doesn't pass through
  // parse_expr and needs its own guard. A signed number isn't folded: "-2.0" is a Unary over the
  // literal 2.0. Postfix forms bind tighter, so "-v.x" negates the selected component.
  base::Result<GlslExprPtr> parse_unary() {
    if (peek_punct('+') || peek_punct('-')) {
      DepthGuard guard(depth_);
      if (depth_ > kGlslMaxNesting) return base::fail(kTooDeep);
      char op = next()->punct;
      auto operand = parse_unary();
      if (!operand) return operand;
      std::vector<GlslExprPtr> kids;
      kids.push_back(std::move(*operand));
      auto e = node(GlslExprKind::Unary, "", std::move(kids));
      // node has no parameter for the sign, so it is set afterwards, and only if the height limit
      // didn't turn the result into an error.
      if (e) (*e)->unary_op = op;
      return e;
    }
    return parse_postfix();
  }

  base::Result<GlslExprPtr> parse_primary() {
    const GlslToken* t = next();
    if (!t) return base::fail("unexpected token None in expression");
    auto e = std::make_unique<GlslExpr>();
    switch (t->kind) {
      case GlslTokenKind::Num:
        e->kind = GlslExprKind::FloatLit;
        e->fvalue = static_cast<float>(t->num);
        return e;
      case GlslTokenKind::IntNum:
        e->kind = GlslExprKind::IntLit;
        // Keeps the low 32 bits, so a literal of 4294967295 becomes -1 and isn't refused.
        e->ivalue = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(t->inum)));
        return e;
      case GlslTokenKind::Ident: {
        std::string name = t->text;
        // A name followed by "(" is a call, whatever the name. Constructors such as vec3(...) take
        // this path too, with the type keyword kept as plain text.
        if (peek_punct('(')) {
          ++pos_;
          std::vector<GlslExprPtr> args;
          if (peek_punct(')')) {
            ++pos_;
          } else {
            // Each argument may be followed by one ","; after a "," another
            // argument must come, so a trailing comma fails at the ")".
            while (true) {
              auto arg = parse_expr();
              if (!arg) return arg;
              args.push_back(std::move(*arg));
              if (peek_punct(',')) {
                ++pos_;
                continue;
              }
              if (peek_punct(')')) {
                ++pos_;
                break;
              }
            }
          }
          return node(GlslExprKind::Call, std::move(name), std::move(args));
        }
        if (name == "true" || name == "false") {
          e->kind = GlslExprKind::BoolLit;
          e->ivalue = name == "true";
          return e;
        }
        e->kind = GlslExprKind::Var;
        e->text = std::move(name);
        return e;
      }
      default:
        break;
    }
    if (is_punct(*t, '(')) {
      // Parentheses leave no node behind; the grouping survives only in the shape of the tree. The
      // result is a finished operand, so "(a + b).x" works through the postfix loop.
      auto inner = parse_expr();
      if (!inner) return inner;
      if (auto r = expect(')'); !r) return std::unexpected(r.error());
      return inner;
    }
    return base::fail("unexpected token Some(" + glsl_describe_token(*t) + ") in expression");
  }

  base::Result<GlslExprPtr> parse_postfix() {
    auto e = parse_primary();
    if (!e) return e;
    // Each suffix wraps what has been read so far, so "m[1].xy" becomes a Swizzle "xy" over an
    // Index of m and 1. The loop doesn't deepen the recursion, so a long run of suffixes is
    // bounded by the height test in node. The selector can be any identifier here.
    while (true) {
      if (peek_punct('.')) {
        ++pos_;
        auto sel = expect_ident();
        if (!sel) return std::unexpected(sel.error());
        std::vector<GlslExprPtr> kids;
        kids.push_back(std::move(*e));
        e = node(GlslExprKind::Swizzle, std::move(*sel), std::move(kids));
        if (!e) return e;
      } else if (peek_punct('[')) {
        ++pos_;
        auto index = parse_expr();
        if (!index) return index;
        if (auto r = expect(']'); !r) return std::unexpected(r.error());
        std::vector<GlslExprPtr> kids;
        kids.push_back(std::move(*e));
        kids.push_back(std::move(*index));
        e = node(GlslExprKind::Index, "", std::move(kids));
        if (!e) return e;
      } else {
        return e;
      }
    }
  }

  // Set once by the constructor and then left unchanged, which lets the readers hold token
  // pointers and references while they parse.
  std::vector<GlslToken> toks_;
  size_t pos_ = 0;
  size_t depth_ = 0;
};

}  // namespace

// A tokenizer error is passed on unchanged and parsing doesn't start. The parser and its tokens
// are temporary, so the tree keeps its own strings for names and operators.
base::Result<GlslProgram> glsl_parse(std::string_view source) {
  auto toks = glsl_tokenize(source);
  if (!toks) return std::unexpected(toks.error());
  return GlslParser(std::move(*toks)).parse_program();
}

}  // namespace js
