/*
 * Compiles small patterns and checks the result without running a match. For the tree tests, the
 * parsed nodes are turned into a short text by a pair of mutually recursive functions, and that
 * text is compared with a table, so a changed parse shows up as a readable string difference.
 * Failures pass through the same helper and come back as text with an "error: " prefix. The
 * remaining tests read the compiled object directly for groups, flags, search hints and the
 * nesting limit.
 */
#include <gtest/gtest.h>

#include "js/regex.h"
#include "regex/regex_parser.h"

namespace {

// A compact text form of a node tree, for comparing parses.
std::string show(const js::RegexNode& n);

// Recurses through show for nested nodes. An empty list yields "", which is why the empty branch
// of "a|" prints as cat[].
std::string show_list(const std::vector<js::RegexNode>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ",") + show(item);
  return out;
}

// Printable ASCII stands for itself and the rest becomes at least four hex digits, so control
// characters and lone surrogates stay visible in a failure message: 10 gives U+000A, 0x1F600 gives
// U+1F600.
std::string cp(char32_t c) {
  if (c >= 0x20 && c < 0x7f) return std::string(1, static_cast<char>(c));
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

std::string show(const js::RegexNode& n) {
  using namespace js;
  if (auto* c = std::get_if<RegexChar>(&n.value)) return "'" + cp(c->c) + "'";
  if (std::holds_alternative<RegexAny>(n.value)) return "any";
  if (auto* c = std::get_if<RegexClass>(&n.value)) {
    std::string out = c->negated ? "[^" : "[";
    // Members are printed by kind (singles, ranges, escapes), not in pattern order: [\d-z] shows
    // as "[- z \d ]", with the escape last though it was written first.
    for (char32_t s : c->singles) out += cp(s) + " ";
    for (auto [lo, hi] : c->ranges) out += cp(lo) + "-" + cp(hi) + " ";
    for (char e : c->escapes) out += std::string("\\") + e + " ";
    return out + "]";
  }
  if (auto* e = std::get_if<RegexClassEscape>(&n.value)) return std::string("\\") + e->letter;
  if (auto* p = std::get_if<RegexProperty>(&n.value)) return (p->negated ? "P{" : "p{") + p->name + "}";
  if (std::holds_alternative<RegexLineStart>(n.value)) return "^";
  if (std::holds_alternative<RegexLineEnd>(n.value)) return "$";
  if (auto* b = std::get_if<RegexWordBoundary>(&n.value)) return b->at_boundary ? "\\b" : "\\B";
  if (auto* b = std::get_if<RegexBackref>(&n.value)) return "ref" + std::to_string(b->group);
  if (auto* b = std::get_if<RegexNamedBackref>(&n.value)) return "ref<" + b->name + ">";
  if (auto* g = std::get_if<RegexGroup>(&n.value))
    return "(" + (g->capture ? std::to_string(*g->capture) + ":" : std::string("?:")) + show(*g->body) + ")";
  if (auto* l = std::get_if<RegexLook>(&n.value))
    return std::string("(?") + (l->behind ? "<" : "") + (l->negated ? "!" : "=") + show(*l->body) + ")";
  if (auto* c = std::get_if<RegexConcat>(&n.value)) return "cat[" + show_list(c->items) + "]";
  if (auto* a = std::get_if<RegexAlt>(&n.value)) return "alt[" + show_list(a->alternatives) + "]";
  // The last kind is fetched with std::get, which throws std::bad_variant_access if the node holds
  // a kind that none of the tests above handled. A new node kind therefore needs its own branch
  // before this line.
  const auto& r = std::get<RegexRepeat>(n.value);
  // An absent max means no upper bound and leaves the place after the comma empty. The lazy mark
  // goes inside the braces, so a{2,}? becomes rep{2,?}'a'.
  return "rep{" + std::to_string(r.min) + "," + (r.max ? std::to_string(*r.max) : "") + (r.greedy ? "" : "?") +
         "}" + show(*r.body);
}

// Compiles with no flags and folds success and failure into one string, so a pattern that
// unexpectedly fails shows its error in the comparison instead of being dereferenced.
std::string parse(std::string_view pattern) {
  auto re = js::Regex::compile(pattern, "");
  return re ? show(re->root) : "error: " + re.error();
}

// Braces that form no quantifier stay literal characters, as in a{,3}. In \400 the octal escape
// stops at \40, since three digits would exceed \377; that is 32, a space, and the 0 follows as
// its own character.
TEST(RegexCompile, Trees) {
  struct Case {
    std::string_view pattern, tree;
  } cases[] = {
      {"a{2,3}b", "cat[rep{2,3}'a','b']"},
      {"a{,3}", "cat['a','{',',','3','}']"},
      {"a{2", "cat['a','{','2']"},
      {"a{2,}?", "rep{2,?}'a'"},
      {"a{99999999999999999999}", "cat['a','{','9','9','9','9','9','9','9','9','9','9','9','9','9','9','9','9','9','9','9','9','}']"},
      {"a{1,99999999999999999999}", "rep{1,}'a'"},
      {"*a", "cat['*','a']"},
      {"a**", "cat[rep{0,}'a','*']"},
      {"a+?", "rep{1,?}'a'"},
      // Past the groups a decimal escape is a legacy octal one (Annex B).
      {"\\12", "'U+000A'"},
      {"(a)\\12\\1\\8\\400", "cat[(1:'a'),'U+000A',ref1,'8',' ','0']"},
      {"\\0", "'U+0000'"},
      {"\\xZZ", "'x'"},
      {"\\x41", "'A'"},
      {"\\u{1F600}", "'U+1F600'"},
      {"\\uD83D\\uDE00", "'U+1F600'"},  // an escaped surrogate pair is its one character
      {"\\uD83D", "'U+D83D'"},
      {"\\u{110000}", "'u'"},
      {"\\u12", "'U+0012'"},
      {"\\u12G4x", "cat['u','x']"},
      {"[]", "[]"},
      {"[^]", "[^]"},
      {"[a-]", "[a - ]"},
      {"[\\d-z]", "[- z \\d ]"},
      {"[\\p{L}]", "[p { L } ]"},
      {"[z-a\\b]", "[U+0008 z-a ]"},
      {"[\\uD83D\\uDE00-\\u{1F64F}]", "[U+1F600-U+1F64F ]"},
      {"\\p{L}\\P{Script=Greek}\\p", "cat[p{L},P{Script=Greek},'p']"},
      {"\\k<n>\\k", "cat[ref<n>,'k']"},
      {"(?<=a)(?<!b)(?=c)(?!d)", "cat[(?<='a'),(?<!'b'),(?='c'),(?!'d')]"},
      {"a|", "alt['a',cat[]]"},
      {"^$\\b\\B.", "cat[^,$,\\b,\\B,any]"},
      {"\\e\\/\\c", "cat['e','/','\\','c']"},  // "\\c" without a letter is a backslash and a "c", as node reads it
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.pattern), c.tree) << c.pattern;
}

TEST(RegexCompile, Errors) {
  struct Case {
    std::string_view pattern, error;
  } cases[] = {
      {"(?i)a", "unsupported group modifier"},
      {"(?", "unsupported group modifier"},
      {"a)", "unexpected ')' in pattern"},
      {"(a", "unclosed group"},
      {"[a", "unclosed character class"},
      {"a\\", "dangling backslash"},
      {"[a\\", "dangling backslash in class"},
      {"[a-\\", "dangling backslash"},
      {"(?<>a)", "bad named group"},
      {"(?<name", "bad named group"},
  };
  // The table holds the bare message and the prefix added by parse is put back here. The
  // string_view is converted first because a std::string cannot be joined to one directly.
  for (const Case& c : cases) EXPECT_EQ(parse(c.pattern), "error: " + std::string(c.error)) << c.pattern;
  // An unclosed \k< is the identity escape of "k" that a pattern without
  // named groups may hold (ECMA-262 §B.1.2); the early errors refuse the others.
  EXPECT_EQ(parse("\\k<n"), "cat['k','<','n']");
}

TEST(RegexCompile, GroupsFlagsAndHints) {
  auto re = js::Regex::compile("(a)(?:b)(?<n>c)", "gg");
  // Stops the test on a failed compile, since the lines below dereference the result.
  ASSERT_TRUE(re);
  // Only capturing groups count, numbered by their opening parenthesis: (a) is 1, (?:b) takes no
  // number, and the named group is 2.
  EXPECT_EQ(re->group_count, 2u);
  ASSERT_EQ(re->named_groups.size(), 1u);
  EXPECT_EQ(re->named_groups[0], (std::pair<std::string, uint32_t>{"n", 2}));
  EXPECT_TRUE(re->global);
  EXPECT_FALSE(re->ignore_case);
  // compile accepts repeated and unknown flag letters. The SyntaxError that scripts get for flags
  // such as "gg" has to come from a check outside it.
  for (std::string_view flags : {"gimsuy", "dv", "xyz", ""}) EXPECT_TRUE(js::Regex::compile("a", flags)) << flags;
  auto all = js::Regex::compile("a", "gimsuy");
  EXPECT_TRUE(all->ignore_case && all->multiline && all->dot_all && all->global && all->sticky && all->unicode);

  // first is set only when a match must begin with one known character. (abc) still gives a
  // because the group is looked through, while a|b has two possible starts and a?b may begin with
  // b, so both give none.
  struct Hint {
    std::string_view pattern;
    std::optional<char32_t> first;
    bool anchored;
  } hints[] = {{"^abc", std::nullopt, true}, {"abc", U'a', false}, {"(abc)", U'a', false},
               {"a|b", std::nullopt, false}, {"a?b", std::nullopt, false}};
  for (const Hint& h : hints) {
    auto r = js::Regex::compile(h.pattern, "");
    EXPECT_EQ(r->first_char, h.first) << h.pattern;
    EXPECT_EQ(r->anchored, h.anchored) << h.pattern;
  }
}

TEST(RegexCompile, NestingIsBounded) {
  // Exactly kRegexMaxNesting groups, one inside the other, must still compile, which pins the
  // limit as inclusive.
  std::string deep(js::kRegexMaxNesting, '(');
  deep += std::string(js::kRegexMaxNesting, ')');
  EXPECT_TRUE(js::Regex::compile(deep, ""));
  // These groups are never closed, yet the expected error is the nesting one and not "unclosed
  // group": the limit has to stop the parser on the way down, before it reaches the end of the
  // pattern.
  std::string deeper(200000, '(');
  EXPECT_EQ(js::Regex::compile(deeper, "").error(), "pattern nesting too deep");
  // Lookaheads must count towards the same limit as plain groups, or nesting them would get past
  // it.
  std::string looks;
  for (size_t i = 0; i < 300000; ++i) looks += "(?=";
  EXPECT_EQ(js::Regex::compile(looks, "").error(), "pattern nesting too deep");
}

}  // namespace
