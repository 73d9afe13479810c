// Cutting GLSL source into tokens, with the preprocessor of GLSL ES 1.0 §3.4
// as far as the renderer goes: object-like macros, conditional sections and
// the version, pragma, extension, line and error directives. Everything a
// shader says is either obeyed or refused with a log line, so a shader that
// compiles runs as written.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "js/glsl.h"

namespace js {

namespace {

// Bounds on what hostile sources can make the preprocessor do.
constexpr size_t kMaxTokens = size_t{1} << 20;
// How many macros may be open at once in emit: names at depths 0 to 63 expand, and a macro name
// met at depth 64 fails the shader.
constexpr size_t kMaxExpansionDepth = 64;
// Shared by binary and unary in IfExpression, so it caps parentheses, operator nesting and runs of
// signs together, and with them the native stack an #if can use.
constexpr size_t kMaxIfDepth = 64;

// Plain range tests rather than the <cctype> calls: the answer does not depend on the locale, and
// a negative char is simply in none of the ranges.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_ident_char(char c) { return is_ident_start(c) || is_digit(c); }

// Each entry must be exactly two characters long, because cut_token compares it with a
// two-character slice and then advances by two.
constexpr std::string_view kOps[] = {"==", "!=", "<=", ">=", "&&", "||", "*=", "+=", "-=", "/=", "++", "--"};

// Digits with an optional fractional part and an optional exponent.
bool is_decimal_float(std::string_view t) {
  // Counts digits on both sides of the point together, so "5." and ".5" pass while "." alone has
  // none and fails.
  size_t i = 0, digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < t.size() && is_digit(t[i])) ++i, ++exp_digits;
    // An exponent mark needs at least one digit after it: "1e-3" passes, "1e" and "1e+" do not.
    if (exp_digits == 0) return false;
  }
  // Anything left over makes the text no number, as the second point in "1.2.3" does.
  return i == t.size();
}

// Skips white space and comments from `pos`; stops at a line feed when
// `stop_at_newline` (directive lines end there). An unclosed block comment
// runs to the end.
void skip_blank(std::string_view src, size_t& pos, bool stop_at_newline) {
  while (pos < src.size()) {
    char c = src[pos];
    // Tested before is_space, which counts the line feed as a blank too. A line comment also halts
    // in front of its line feed, so the caller still sees the line end.
    if (c == '\n' && stop_at_newline) return;
    if (is_space(c)) {
      ++pos;
    } else if (c == '/' && pos + 1 < src.size() && src[pos + 1] == '/') {
      while (pos < src.size() && src[pos] != '\n') ++pos;
    } else if (c == '/' && pos + 1 < src.size() && src[pos + 1] == '*') {
      size_t end = src.find("*/", pos + 2);
      pos = end == std::string_view::npos ? src.size() : end + 2;
    } else {
      return;
    }
  }
}

// One token at `pos` (which is at no blank).
base::Result<GlslToken> cut_token(std::string_view src, size_t& pos) {
  // Precondition: pos is inside src, since src[pos] is read at once. On success pos ends just past
  // the token; on failure it may stand anywhere, and the callers give up.
  GlslToken tok;
  char c = src[pos];
  if (is_ident_start(c)) {
    size_t start = pos;
    while (pos < src.size() && is_ident_char(src[pos])) ++pos;
    tok.kind = GlslTokenKind::Ident;
    tok.text = std::string(src.substr(start, pos - start));
    return tok;
  }
  // A point starts a number only when a digit follows, so ".5" is a number while the point in
  // "v.x" becomes punctuation. A sign is never part of the number: "-1" gives two tokens.
  if (is_digit(c) || (c == '.' && pos + 1 < src.size() && is_digit(src[pos + 1]))) {
    size_t start = pos;
    bool is_float = false, suffix = false;
    // Gathers greedily whatever could belong to a number and leaves the judging to
    // is_decimal_float, so "1.2.3" is refused whole instead of being cut into two numbers.
    while (pos < src.size()) {
      char d = src[pos];
      if (is_digit(d)) {
        ++pos;
      } else if (d == '.') {
        is_float = true;
        ++pos;
      } else if (d == 'e' || d == 'E') {
        is_float = true;
        ++pos;
        // A sign belongs to the number only directly after the exponent mark; in "1+2" the plus
        // ends the literal.
        if (pos < src.size() && (src[pos] == '+' || src[pos] == '-')) ++pos;
      } else if (d == 'f' || d == 'F') {
        // The suffix alone makes a literal a float: "1f" is cut to "1" below and read as the Num
        // 1.0.
        is_float = suffix = true;
        ++pos;
        break;
      } else {
        break;
      }
    }
    std::string_view text = src.substr(start, pos - start - (suffix ? 1 : 0));
    if (is_float) {
      if (!is_decimal_float(text)) return base::fail("bad number " + std::string(text));
      tok.kind = GlslTokenKind::Num;
      // The copy into a std::string gives strtod the terminating zero that a view into the source
      // lacks.
      tok.num = std::strtod(std::string(text).c_str(), nullptr);
      return tok;
    }
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars reports a value beyond int64_t through ec, so an oversized literal fails instead
    // of wrapping.
    if (ec != std::errc() || end != text.data() + text.size()) return base::fail("bad int " + std::string(text));
    tok.kind = GlslTokenKind::IntNum;
    tok.inum = v;
    return tok;
  }
  // Pairs are tried before single characters; otherwise "<=" would come out as '<' and '='.
  if (pos + 1 < src.size()) {
    std::string_view pair = src.substr(pos, 2);
    for (std::string_view op : kOps) {
      if (pair == op) {
        pos += 2;
        tok.kind = GlslTokenKind::Op;
        tok.text = std::string(op);
        return tok;
      }
    }
  }
  // The cast matters where char is signed: there such a byte is negative and would never compare
  // as 0x80 or more.
  if (static_cast<unsigned char>(c) >= 0x80) return base::fail("non-ASCII character in shader source");
  // Any other ASCII character passes as punctuation, without a check that GLSL knows it.
  ++pos;
  tok.kind = GlslTokenKind::PunctOp;
  tok.punct = c;
  return tok;
}

bool is_ident(const GlslToken& t, std::string_view text) {
  return t.kind == GlslTokenKind::Ident && t.text == text;
}
bool is_punct(const GlslToken& t, char c) { return t.kind == GlslTokenKind::PunctOp && t.punct == c; }

// The integer expressions of #if and #elif (GLSL ES 1.0 §3.4): literals,
// defined, unary + - !, the binary arithmetic, relational, equality and
// logical operators and parentheses; an undefined name is 0.
class IfExpression {
 public:
  // Keeps a reference, so the token vector must outlive the object; condition holds it in a local
  // while evaluating.
  explicit IfExpression(const std::vector<GlslToken>& toks) : toks_(toks) {}

  base::Result<int64_t> evaluate() {
    auto v = binary(0);
    if (!v) return v;
    // binary stops at the first token that is no binary operator, so leftovers such as the second
    // number in "1 2" are caught here.
    if (pos_ != toks_.size()) return base::fail("bad #if expression");
    return v;
  }

 private:
  // A higher number binds tighter. -1 means the token is no binary operator here, which is how a
  // closing parenthesis ends the loop in binary.
  static int precedence(const GlslToken& t) {
    if (t.kind == GlslTokenKind::Op) {
      if (t.text == "||") return 1;
      if (t.text == "&&") return 2;
      if (t.text == "==" || t.text == "!=") return 3;
      if (t.text == "<=" || t.text == ">=") return 4;
      return -1;
    }
    if (t.kind != GlslTokenKind::PunctOp) return -1;
    switch (t.punct) {
      case '<': case '>': return 4;
      case '+': case '-': return 5;
      case '*': case '/': case '%': return 6;
      default: return -1;
    }
  }

  // Precedence climbing: reads one operand, then takes operators as long as they bind at least as
  // tightly as min_prec.
  base::Result<int64_t> binary(int min_prec) {
    if (++depth_ > kMaxIfDepth) return base::fail("bad #if expression");
    auto lhs = unary();
    if (!lhs) return lhs;
    while (pos_ < toks_.size()) {
      const GlslToken& op = toks_[pos_];
      int prec = precedence(op);
      if (prec < 0 || prec < min_prec) break;
      ++pos_;
      // Asking for prec + 1 makes equal operators group to the left. In 1 - 2 - 3 the inner call
      // returns just 2, because the next minus has 5 and 6 is wanted; the loop then computes -1
      // and after it -4.
      auto rhs = binary(prec + 1);
      if (!rhs) return rhs;
      // Sums, differences and products go through uint64_t, where overflow wraps instead of being
      // undefined. INT64_MIN / -1 does not fit either, so the quotient is fixed at INT64_MIN and
      // the remainder at 0.
      int64_t a = *lhs, b = *rhs;
      std::string o = op.kind == GlslTokenKind::Op ? op.text : std::string(1, op.punct);
      if ((o == "/" || o == "%") && b == 0) return base::fail("division by zero in #if");
      if (o == "||") a = (a != 0) || (b != 0);
      else if (o == "&&") a = (a != 0) && (b != 0);
      else if (o == "==") a = a == b;
      else if (o == "!=") a = a != b;
      else if (o == "<") a = a < b;
      else if (o == ">") a = a > b;
      else if (o == "<=") a = a <= b;
      else if (o == ">=") a = a >= b;
      else if (o == "+") a = static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
      else if (o == "-") a = static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
      else if (o == "*") a = static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
      else if (o == "/") a = (a == INT64_MIN && b == -1) ? a : a / b;
      else a = (a == INT64_MIN && b == -1) ? 0 : a % b;
      lhs = a;
    }
    --depth_;
    return lhs;
  }

  base::Result<int64_t> unary() {
    if (pos_ >= toks_.size()) return base::fail("bad #if expression");
    const GlslToken& t = toks_[pos_++];
    if (is_punct(t, '+') || is_punct(t, '-') || is_punct(t, '!')) {
      // A run of signs recurses without passing through binary, so it has to be counted here as
      // well.
      if (++depth_ > kMaxIfDepth) return base::fail("bad #if expression");
      auto v = unary();
      --depth_;
      if (!v) return v;
      // Negating as unsigned keeps INT64_MIN defined; it maps to itself.
      if (t.punct == '-') return static_cast<int64_t>(0 - static_cast<uint64_t>(*v));
      if (t.punct == '!') return static_cast<int64_t>(*v == 0);
      return v;
    }
    if (is_punct(t, '(')) {
      // Inside parentheses the minimum starts again at 0, so even || is accepted there whatever
      // operator stands outside.
      auto v = binary(0);
      if (!v) return v;
      if (pos_ >= toks_.size() || !is_punct(toks_[pos_], ')')) return base::fail("bad #if expression");
      ++pos_;
      return v;
    }
    if (t.kind == GlslTokenKind::IntNum) return t.inum;
    if (t.kind == GlslTokenKind::Ident) return 0;  // names left after expansion
    return base::fail("bad #if expression");
  }

  const std::vector<GlslToken>& toks_;
  size_t pos_ = 0;
  // Levels open now, not a total: both methods lower it again on success, so a long flat sum does
  // not use it up. After a failure it stays raised, which is harmless because evaluation ends.
  size_t depth_ = 0;
};

class Preprocessor {
 public:
  Preprocessor() {
    define_number("GL_ES", 1);
    define_number("GL_FRAGMENT_PRECISION_HIGH", 1);
    define_number("__VERSION__", 100);
  }

  // Works through the source once, sending directive lines to directive and all other active text
  // through cut_token and emit. It moves out_ away at the end, so an object serves for one run.
  base::Result<std::vector<GlslToken>> run(std::string_view src) {
    size_t pos = 0;
    // True until the line yields something other than blanks or comments; that lets a directive be
    // indented but keeps a # in mid-line from starting one.
    bool line_start = true;
    while (pos < src.size()) {
      char c = src[pos];
      if (c == '\n') {
        line_start = true;
        ++pos;
        continue;
      }
      if (is_space(c) || (c == '/' && pos + 1 < src.size() && (src[pos + 1] == '/' || src[pos + 1] == '*'))) {
        size_t before = pos;
        // Stops before a line feed so that the branch above sees it and sets line_start again.
        skip_blank(src, pos, true);
        if (pos == before) ++pos;
        continue;
      }
      if (c == '#' && line_start) {
        size_t end = src.find('\n', pos);
        if (end == std::string_view::npos) end = src.size();
        if (auto r = directive(src.substr(pos + 1, end - pos - 1)); !r) return std::unexpected(r.error());
        // Leaves pos on the line feed, not past it, so the next round handles the line end as
        // usual.
        pos = end;
        continue;
      }
      line_start = false;
      // Text of an inactive section is dropped without being cut, so characters or numbers that
      // cut_token would refuse do no harm there.
      if (!active()) {
        while (pos < src.size() && src[pos] != '\n') ++pos;
        continue;
      }
      auto tok = cut_token(src, pos);
      if (!tok) return std::unexpected(tok.error());
      if (auto r = emit(std::move(*tok), out_, 0); !r) return std::unexpected(r.error());
    }
    if (!conds_.empty()) return base::fail("unterminated #if");
    return std::move(out_);
  }

 private:
  struct Cond {
    // Whether the text around the group is active. Without it, an #else inside a skipped section
    // would switch that section's text back on.
    bool parent_active;
    // Also set by #else, whether or not its branch runs.
    bool taken;    // some branch of this group was active
    bool active;
    bool seen_else;
  };

  // Looking at the innermost group is enough, because open_group, #elif and #else never make a
  // group active under an inactive parent.
  bool active() const { return conds_.empty() || conds_.back().active; }

  void define_number(const char* name, int64_t v) {
    GlslToken t;
    t.kind = GlslTokenKind::IntNum;
    t.inum = v;
    macros_[name] = {t};
  }

  // Appends a token, expanding a macro name in place; a macro is not
  // expanded again inside its own expansion.
  base::Result<void> emit(GlslToken tok, std::vector<GlslToken>& out, size_t depth) {
    if (tok.kind == GlslTokenKind::Ident) {
      auto it = macros_.find(tok.text);
      // With a defined as b and b defined as a, the name a expands to b, that to a again, and this
      // last a is found in active_ and goes out as a plain identifier.
      if (it != macros_.end() && !expanding(tok.text)) {
        if (depth >= kMaxExpansionDepth) return base::fail("macro expansion nested too deeply");
        // Must be popped once the body is done, or later uses of the macro would stay unexpanded.
        // On failure it stays pushed, but then the whole run ends.
        active_.push_back(tok.text);
        for (const GlslToken& t : it->second)
          if (auto r = emit(t, out, depth + 1); !r) return r;
        active_.pop_back();
        return {};
      }
    }
    // Checked for each token written, so macros that double one another stop at the bound instead
    // of filling memory.
    if (out.size() >= kMaxTokens) return base::fail("shader too large");
    out.push_back(std::move(tok));
    return {};
  }

  bool expanding(const std::string& name) const {
    for (const std::string& a : active_)
      if (a == name) return true;
    return false;
  }

  // Cuts the rest of a directive line without expanding macros, which is what #ifdef, #undef and
  // #define need: they deal with the name itself. A blank rest gives an empty vector.
  static base::Result<std::vector<GlslToken>> cut_line(std::string_view line) {
    std::vector<GlslToken> toks;
    size_t pos = 0;
    while (true) {
      skip_blank(line, pos, false);
      if (pos >= line.size()) break;
      auto t = cut_token(line, pos);
      if (!t) return std::unexpected(t.error());
      if (toks.size() >= kMaxTokens) return base::fail("shader too large");
      toks.push_back(std::move(*t));
    }
    return toks;
  }

  base::Result<void> directive(std::string_view line) {
    size_t pos = 0;
    skip_blank(line, pos, false);
    size_t name_start = pos;
    while (pos < line.size() && is_ident_char(line[pos])) ++pos;
    std::string name(line.substr(name_start, pos - name_start));
    std::string_view rest = line.substr(pos);
    // The conditional directives are handled before the test for active text, since nested groups
    // must be counted in skipped sections too; otherwise an inner #endif would close the outer
    // group.
    if (name == "ifdef" || name == "ifndef") {
      auto toks = cut_line(rest);
      if (!toks) return std::unexpected(toks.error());
      if (toks->size() != 1 || toks->front().kind != GlslTokenKind::Ident)
        return base::fail("#" + name + " needs a macro name");
      bool defined = macros_.count(toks->front().text) != 0;
      return open_group(name == "ifdef" ? defined : !defined);
    }
    if (name == "if") {
      // In a skipped section the condition is not even read, so it cannot fail; the group is
      // opened only to pair with its #endif.
      if (!active()) return open_group(false);
      auto v = condition(rest);
      if (!v) return std::unexpected(v.error());
      return open_group(*v);
    }
    if (name == "elif") {
      if (conds_.empty() || conds_.back().seen_else) return base::fail("#elif without #if");
      Cond& c = conds_.back();
      // After a branch has run, later ones are off and their conditions are not evaluated. For #if
      // 0, #elif 1, #elif 1 the first #elif sets taken and the second stops here.
      if (c.taken || !c.parent_active) {
        c.active = false;
        return {};
      }
      auto v = condition(rest);
      if (!v) return std::unexpected(v.error());
      c.active = *v;
      c.taken = *v;
      return {};
    }
    if (name == "else") {
      if (conds_.empty() || conds_.back().seen_else) return base::fail("#else without #if");
      Cond& c = conds_.back();
      // Makes any further #elif or #else of the same group an error.
      c.seen_else = true;
      c.active = c.parent_active && !c.taken;
      c.taken = true;
      return {};
    }
    if (name == "endif") {
      if (conds_.empty()) return base::fail("#endif without #if");
      conds_.pop_back();
      return {};
    }
    if (!active()) return {};
    if (name.empty()) return {};  // the null directive
    if (name == "define") return define(rest);
    if (name == "undef") {
      auto toks = cut_line(rest);
      if (!toks) return std::unexpected(toks.error());
      if (toks->size() != 1 || toks->front().kind != GlslTokenKind::Ident)
        return base::fail("#undef needs a macro name");
      macros_.erase(toks->front().text);
      return {};
    }
    if (name == "version") {
      auto toks = cut_line(rest);
      if (!toks) return std::unexpected(toks.error());
      // Exactly one token is wanted, so "300 es" already fails for having two.
      if (toks->size() != 1 || toks->front().kind != GlslTokenKind::IntNum || toks->front().inum != 100)
        return base::fail("unsupported #version (only 100 is)");
      return {};
    }
    if (name == "pragma" || name == "line") return {};
    if (name == "extension") {
      auto toks = cut_line(rest);
      if (!toks) return std::unexpected(toks.error());
      if (toks->size() != 3 || toks->at(0).kind != GlslTokenKind::Ident || !is_punct(toks->at(1), ':') ||
          toks->at(2).kind != GlslTokenKind::Ident)
        return base::fail("bad #extension directive");
      // Any other behaviour word is accepted and changes nothing; only require would leave the
      // shader relying on an extension that is not there.
      if (toks->at(2).text == "require") return base::fail("extension " + toks->at(0).text + " is not supported");
      return {};
    }
    if (name == "error") {
      // The message is taken as raw text, not cut into tokens, so it may hold characters that
      // cut_token refuses.
      size_t s = 0;
      skip_blank(rest, s, false);
      return base::fail("#error " + std::string(rest.substr(s)));
    }
    return base::fail("unsupported preprocessor directive #" + name);
  }

  base::Result<void> open_group(bool cond) {
    if (conds_.size() >= kMaxTokens) return base::fail("shader too large");
    bool parent = active();
    conds_.push_back({parent, cond && parent, cond && parent, false});
    return {};
  }

  // The #if or #elif condition: defined NAME and defined(NAME) first, then
  // macros expanded, then evaluated.
  base::Result<bool> condition(std::string_view rest) {
    auto toks = cut_line(rest);
    if (!toks) return std::unexpected(toks.error());
    std::vector<GlslToken> expanded;
    for (size_t i = 0; i < toks->size(); ++i) {
      GlslToken& t = (*toks)[i];
      // Handled before expansion because the question is about the name: with FOO defined as 3,
      // defined(FOO) must become 1, not defined(3).
      if (is_ident(t, "defined")) {
        bool paren = i + 1 < toks->size() && is_punct((*toks)[i + 1], '(');
        size_t n = i + (paren ? 2 : 1);
        if (n >= toks->size() || (*toks)[n].kind != GlslTokenKind::Ident) return base::fail("bad #if expression");
        if (paren && (n + 1 >= toks->size() || !is_punct((*toks)[n + 1], ')'))) return base::fail("bad #if expression");
        GlslToken v;
        v.kind = GlslTokenKind::IntNum;
        v.inum = macros_.count((*toks)[n].text) ? 1 : 0;
        expanded.push_back(v);
        // Moves to the last token used, the name or the closing parenthesis; the loop's own step
        // then goes past it.
        i = n + (paren ? 1 : 0);
        continue;
      }
      if (auto r = emit(std::move(t), expanded, 0); !r) return std::unexpected(r.error());
    }
    auto v = IfExpression(expanded).evaluate();
    if (!v) return std::unexpected(v.error());
    return *v != 0;
  }

  base::Result<void> define(std::string_view rest) {
    size_t pos = 0;
    skip_blank(rest, pos, false);
    size_t start = pos;
    if (pos >= rest.size() || !is_ident_start(rest[pos])) return base::fail("#define needs a macro name");
    while (pos < rest.size() && is_ident_char(rest[pos])) ++pos;
    std::string name(rest.substr(start, pos - start));
    // Only a parenthesis touching the name marks a function-like macro; "#define A (1)" has a
    // blank between and defines A as the three tokens of (1).
    if (pos < rest.size() && rest[pos] == '(') return base::fail("function-like macro " + name + " is not supported");
    auto body = cut_line(rest.substr(pos));
    if (!body) return std::unexpected(body.error());
    // The body is stored unexpanded, so names in it get the meaning they have where the macro is
    // used. An empty body makes the macro vanish, and a second definition replaces the first.
    macros_[name] = std::move(*body);
    return {};
  }

  std::unordered_map<std::string, std::vector<GlslToken>> macros_;
  // Names of the macros being expanded now, outermost first. It has nothing to do with active(),
  // which looks at conds_.
  std::vector<std::string> active_;
  std::vector<Cond> conds_;
  std::vector<GlslToken> out_;
};

// The shortest decimal that reads back to the same double, with ".0" on
// whole numbers and the exponent form outside [1e-4, 1e16).
std::string describe_number(double v) {
  char buf[64];
  double mag = std::fabs(v);
  // Keeps extreme values out of the fixed form below, where 1e300 would need 301 digits and
  // overrun buf. Zero is excepted by hand and prints as "0.0".
  if (std::isfinite(v) && v != 0 && (mag >= 1e16 || mag < 1e-4)) {
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string s(buf, end);
    size_t e = s.find('e');
    std::string mant = s.substr(0, e);
    std::string exp = s.substr(e + 1);
    bool neg = !exp.empty() && exp[0] == '-';
    // to_chars writes a sign and at least two exponent digits; both are trimmed, so "1.5e-07"
    // becomes "1.5e-7" and "1e+16" becomes "1e16".
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) exp.erase(0, 1);
    while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
    return mant + "e" + (neg ? "-" : "") + exp;
  }
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string s(buf, end);
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

}  // namespace

std::string glsl_describe_token(const GlslToken& t) {
  switch (t.kind) {
    case GlslTokenKind::Ident: return "Ident(\"" + t.text + "\")";
    case GlslTokenKind::Op: return "Op(\"" + t.text + "\")";
    case GlslTokenKind::IntNum: return "IntNum(" + std::to_string(t.inum) + ")";
    case GlslTokenKind::Num: return "Num(" + describe_number(t.num) + ")";
    case GlslTokenKind::PunctOp: {
      // Unsigned, so that the range tests below do not take a byte above 0x7f for a control
      // character.
      unsigned char c = static_cast<unsigned char>(t.punct);
      std::string body;
      if (c == '\'') body = "\\'";
      else if (c == '\\') body = "\\\\";
      else if (c == 0) body = "\\0";
      else if (c < 0x20 || c == 0x7f) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "\\u{%x}", c);
        body = buf;
      } else {
        body = std::string(1, t.punct);
      }
      return "PunctOp('" + body + "')";
    }
  }
  return {};
}

base::Result<std::vector<GlslToken>> glsl_tokenize(std::string_view source) {
  // A fresh object for each call, so macros of one shader never reach the next.
  return Preprocessor().run(source);
}

}  // namespace js
