#include <gtest/gtest.h>

#include "base/utf8.h"
#include "js/regex.h"

namespace {

// "start-end" followed by one "|s-e" or "|-" per group; "none"; or "error: ...".
std::string run(std::string_view pattern, std::string_view flags, std::u32string_view subject, size_t start = 0) {
  auto re = js::Regex::compile(pattern, flags);
  if (!re) return "compile error: " + re.error();
  auto m = re->exec_at(subject, start);
  if (!m) return "error: " + m.error();
  if (!*m) return "none";
  std::string out = std::to_string((*m)->start) + "-" + std::to_string((*m)->end);
  for (const auto& group : (*m)->captures)
    out += group ? "|" + std::to_string(group->first) + "-" + std::to_string(group->second) : "|-";
  return out;
}

std::string run8(std::string_view pattern, std::string_view flags, std::string_view subject, size_t start = 0) {
  return run(pattern, flags, base::utf8_to_utf32(subject), start);
}

TEST(RegexMatch, Table) {
  struct Case {
    std::string_view pattern, flags, subject;
    size_t start;
    std::string_view want;
  } cases[] = {
      {"b", "", "abc", 0, "1-2"},
      {"b", "", "abc", 2, "none"},
      {"b", "", "abc", 4, "none"},
      {"b", "y", "abc", 0, "none"},
      {"b", "y", "abc", 1, "1-2"},
      {"^b", "", "ab", 0, "none"},
      {"^b", "m", "a\nb", 0, "2-3"},
      {"a$", "m", "a\nb", 0, "0-1"},
      {"^b", "m", "a\rb", 0, "2-3"},
      {".", "", "\n", 0, "none"},
      {".", "s", "\n", 0, "0-1"},
      {".", "", "\r", 0, "none"},
      {".", "", "\u2028", 0, "none"},
      {".", "s", "\u2028", 0, "0-1"},
      {"(a)|b", "", "b", 0, "0-1|-"},
      {"\\1(a)", "", "a", 0, "0-1|0-1"},
      {"(?:(a)|b)+", "", "ab", 0, "0-2|-"},  // each iteration starts without its groups, as in node
      {"(a*)*", "", "b", 0, "0-0|-"},
      {"(a*)+", "", "b", 0, "0-0|0-0"},
      {"(?:a?){2}", "", "", 0, "0-0"},
      {"(?:a?){2}b", "", "b", 0, "0-1"},
      {"(a?){3}", "", "aa", 0, "0-2|2-2"},
      {"(?:){5}x", "", "x", 0, "0-1"},
      {"a{3,2}", "", "aaa", 0, "none"},
      {"a{0,0}b", "", "b", 0, "0-1"},
      {"(?<=a)b", "", "ab", 0, "1-2"},
      {"(?<=(\\d+))x", "", "123x", 0, "3-4|2-3"},
      {"(?<=\\$\\d+\\.)\\d+", "", "cost $10.53", 0, "9-11"},
      {"(?<!a)b", "", "abcb", 0, "3-4"},
      {"(?!a)\\w", "", "ab", 0, "1-2"},
      {"(?=(a))a", "", "a", 0, "0-1|0-1"},
      {"(?!(a))b", "", "b", 0, "0-1|-"},
      {"(?=(a+))a*b\\1", "", "baaabac", 0, "3-6|3-4"},
      {"K", "i", "k", 0, "0-1"},
      {"σ", "i", "Σ", 0, "0-1"},
      {"σ", "i", "ς", 0, "none"},
      {"[A-Z]", "i", "q", 0, "0-1"},
      {"[a-z]", "i", "Q", 0, "0-1"},
      {"[A-F]+", "i", "xaFc", 0, "1-4"},  // validator.js's hex and UUID patterns
      {"^#?[0-9A-F]{3}$", "i", "#abc", 0, "0-4"},
      {"[xyz]", "i", "Y", 0, "0-1"},
      {"\\u00e9", "i", "É", 0, "0-1"},
      {"\\u212a", "i", "k", 0, "0-1"},  // KELVIN SIGN lower-cases to k
      {"İ", "i", "i", 0, "none"},
      {"i", "i", "İ", 0, "none"},
      {"é+", "i", "xÉéÉ", 0, "1-4"},
      {"(a)\\1", "i", "aA", 0, "0-2|0-1"},
      {"\\w", "", "é", 0, "none"},
      {"\\s", "", "\u00a0", 0, "0-1"},
      {"\\s", "", "\u0085", 0, "none"},  // WhiteSpace is not Unicode's White_Space: no U+0085, but U+FEFF (as node)
      {"\\s", "", "\ufeff", 0, "0-1"},
      {"\\p{L}", "", "é", 0, "0-1"},
      {"\\p{Lu}", "", "aÉ", 0, "1-2"},
      {"\\p{Script=Greek}+", "", "abγδ", 0, "2-4"},
      {"\\p{sc=Latin}", "", "1a", 0, "1-2"},
      {"\\p{gc=Nd}", "", "x٣", 0, "1-2"},
      {"\\p{letter}", "", "a", 0, "none"},  // names are exact
      {"\\P{Foo}", "", "x", 0, "0-1"},
      {"\\p{Foo=L}", "", "x", 0, "none"},
      {"\\p{Any}\\p{ASCII}", "", "😀a", 0, "0-2"},
      // Property escapes inside a class under u (highlight.js's Python
      // identifiers); without u they are the literal letters.
      {"[\\p{XID_Start}_]\\p{XID_Continue}*", "u", " fib(n)", 0, "1-4"},
      {"[_\\p{Lu}]+", "u", "aÉB_c", 0, "1-4"},
      {"[\\P{L}]+", "u", "ab1;c", 0, "2-4"},
      {"[^\\p{L}\\d]", "u", "é1x-", 0, "3-4"},
      {"[\\p{L}]", "", "ap{", 0, "1-2"},
      {"a", "", "😀a", 0, "1-2"},
      {"\\uD83D\\uDE00", "", "x😀", 0, "1-2"},
      {"[\\uD83D\\uDE00]", "", "x😀", 0, "1-2"},
      {"\\bfoo\\b", "", "a foo.", 0, "2-5"},
      {"\\Bo", "", "foo", 0, "1-2"},
      {"(?<year>\\d{4})-\\k<year>", "", "2024-2024", 0, "0-9|0-4"},
      {"\\k<nope>a", "", "a", 0, "0-1"},
      {"a+?b", "", "aaab", 0, "0-4"},
      {"a*?", "", "aaa", 0, "0-0"},
      {"(a|ab)(c|bcd)(d*)", "", "abcd", 0, "0-4|0-1|1-4|4-4"},
      {"[^]", "", "\n", 0, "0-1"},
      {"[]", "", "a", 0, "none"},
      {"x*", "", "", 0, "0-0"},
      {"x", "", "", 0, "none"},
      {"(?:ab)*c", "", "ababc", 0, "0-5"},
      {"^(?:a|b)*$", "", "abba", 0, "0-4"},
      // Positions a match cannot begin at are passed over; these check the
      // set of first characters stays whole.
      {"k", "i", "a\u212a", 0, "1-2"},
      {"(?:x|y?)z", "", "az", 0, "1-2"},
      {"(a)?\\1b", "", "xb", 0, "1-2|-"},
      {"(?=\\d)\\w+", "", "ab12", 0, "2-4"},
      {"(?<=a)b|c", "", "xcab", 0, "1-2"},
      {"[é\\d]", "", "aé", 0, "1-2"},
      {"\\S", "", " é", 0, "1-2"},
      {"[^a]", "", "aé", 0, "1-2"},
      {"\\W", "", "aé", 0, "1-2"},
      {"\\d", "y", "a1", 0, "none"},
      {"\\d", "y", "a1", 1, "1-2"},
      {"(?:fox|dog|cat)s?", "", "a catfish, dogs", 0, "2-5"},
      {"[xy]+", "", "abcdefghijklmnopqrstuvwyx", 17, "23-25"},
      {"[]a|[]b", "", "ab", 0, "none"},
      // A repetition gives back or takes characters only where the literal
      // after it can match.
      {"[\\w.]+@x", "", "a.b@y a@x", 0, "6-9"},
      {"<(.*?)>", "", "a<bc>d>", 0, "1-5|2-4"},
      {"(a+)B", "i", "aaab", 0, "0-4|0-3"},
      {"a*(?:b)c", "", "aabc", 0, "0-4"},
      // After a failed attempt, starts inside the leading run are passed over.
      {"\\w+@", "", "ab cd@", 0, "3-6"},
      {"\\w+(?<=c)d", "", "abcd", 0, "0-4"},
      {"a+b", "", "xaaab", 0, "1-5"},
      {"a+(?=b)", "", "aca ab", 0, "4-5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run8(c.pattern, c.flags, c.subject, c.start), c.want) << "/" << c.pattern << "/" << c.flags;
}

TEST(RegexMatch, LoneSurrogatesInTheSubject) {
  std::u32string subject = {U'a', 0xD83D, U'b'};
  EXPECT_EQ(run("\\uD83D", "", subject), "1-2");
  EXPECT_EQ(run(".", "", subject, 1), "1-2");
}

TEST(RegexMatch, CatastrophicPatternsEndWithinTheBudget) {
  std::string as(40, 'a');
  EXPECT_EQ(run8("(a+)+b", "", as), "error: " + std::string(js::kRegexBudgetExhausted));
  EXPECT_EQ(run8("(a|a)*c", "", as), "error: " + std::string(js::kRegexBudgetExhausted));
  // A budget failure is not a no-match, and small subjects still decide.
  EXPECT_EQ(run8("(a+)+b", "", "aaab"), "0-4|0-3");
  EXPECT_EQ(run8("(a+)+b", "", "aaa"), "none");
}

TEST(RegexMatch, LongSubjectsStayShallowAndScan) {
  std::u32string big(300000, U'a');
  big += U'b';
  // Single-character loops and sequences do not nest.
  EXPECT_EQ(run("a*b", "", big), "0-300001");
  EXPECT_EQ(run("[a-z]+?b", "", big), "0-300001");
  EXPECT_EQ(run("(a+)b", "", big), "0-300001|0-300000");
  // A scan over a long subject without a first character is not cut short.
  std::u32string text(500000, U'x');
  text += U"42";
  EXPECT_EQ(run("\\d\\d", "", text), "500000-500002");
  EXPECT_EQ(run("(?<=x)\\d", "", text), "500000-500001");
}

TEST(RegexMatch, DeepRecursionFailsCleanly) {
  // Each iteration of a group with alternatives nests; a long enough subject
  // reaches the stack guard and fails like the budget instead of overflowing.
  std::u32string big(2000000, U'a');
  std::string got = run("(?:a|b)*c", "", big);
  EXPECT_TRUE(got == "error: " + std::string(js::kRegexTooDeep) ||
              got == "error: " + std::string(js::kRegexBudgetExhausted))
      << got;
  // Shorter ones still match.
  std::u32string some(1000, U'a');
  some += U'c';
  EXPECT_EQ(run("(?:a|b)*c", "", some), "0-1001");
}

TEST(RegexMatch, PropertyAndEscapeSets) {
  EXPECT_TRUE(js::regex_class_escape_match('d', '7'));
  EXPECT_FALSE(js::regex_class_escape_match('d', U'٣'));
  EXPECT_TRUE(js::regex_class_escape_match('W', U'é'));
  EXPECT_TRUE(js::regex_class_escape_match('s', 0x3000));
  EXPECT_FALSE(js::regex_class_escape_match('q', 'a'));
  EXPECT_TRUE(js::regex_unicode_property_match("General_Category=Uppercase_Letter", 'A'));
  EXPECT_TRUE(js::regex_unicode_property_match("Alphabetic", U'é'));
  EXPECT_TRUE(js::regex_unicode_property_match("scx=Grek", 0x0342));
  EXPECT_FALSE(js::regex_unicode_property_match("Assigned", 0x0378));
  EXPECT_FALSE(js::regex_unicode_property_match("alphabetic", 'a'));
}

// Modifier groups change i, m and s for their body only; results recorded
// from Debian chromium.
TEST(RegexMatch, ModifierGroupsAgainstChromium) {
  struct Case {
    std::string_view pattern, flags, subject, want;
  } cases[] = {
      {"(?i:a)b", "", "Ab", "0-2"},
      {"(?i:a)b", "", "AB", "none"},
      {"(?-i:fo)o", "i", "foO", "0-3"},
      {"(?-i:fo)o", "i", "FOo", "none"},
      {"(?s:^.$)", "", "\n", "0-1"},
      {"(?-s:^.$)", "s", "\n", "none"},
      {"(?m:^a$)", "", "x\na\ny", "2-3"},
      {"^a$|(?m:^b$)", "", "x\nb", "2-3"},
      {"^a$|(?m:^b$)", "", "x\na", "none"},
      {"(?i:[ab])c", "", "Ac", "0-2"},
      {"(?i:[ab])c", "", "AC", "none"},
      {"(?i:\\P{Lu})", "u", "A", "0-1"},
      {"(?-i:\\P{Lu})", "iu", "A", "none"},
      {"(?i:\\p{Lu})", "u", "a", "0-1"},
      {"(?i:\\b)", "u", "\u017f", "0-0"},
      {"(?-i:\\b)", "ui", "\u017f", "none"},
      {"(?i:\\w)", "u", "\u212a", "0-1"},
      {"(?-i:\\w)", "ui", "\u212a", "none"},
      {"(?-i:a(?i:b))c", "", "aBc", "0-3"},
      {"(?-i:a(?i:b))c", "", "ABc", "none"},
      {"(?i:a(?-i:b))c", "", "Abc", "0-3"},
      {"(?i:a(?-i:b))c", "", "AbC", "none"},
      {"(?i:a*)b", "", "AAab", "0-4"},
      {"x(?i:a)+", "", "xAaA", "0-4"},
      {"(?i:(a))\\1", "", "Aa", "none"},
      {"(?i:a|b)c", "", "Bc", "0-2"},
      {"(?m-s:.$)", "s", "a\nb", "0-1"},
  };
  for (const Case& c : cases) {
    std::string got = run8(c.pattern, c.flags, c.subject);
    EXPECT_EQ(got.substr(0, got.find('|')), c.want) << "/" << c.pattern << "/" << c.flags;
  }
  // The early errors of the modifiers: a letter twice, "-" alone, other letters.
  for (std::string_view bad : {"(?ii:a)", "(?i-i:a)", "(?-:a)", "(?x:a)", "(?i", "(?I:a)", "(?i:a"})
    EXPECT_TRUE(js::regex_early_error(bad, "").has_value()) << bad;
  for (std::string_view good : {"(?i-:a)", "(?-i:a)", "(?ims-:a)", "(?i-ms:a)"})
    EXPECT_FALSE(js::regex_early_error(good, "").has_value()) << good;
}

}  // namespace
