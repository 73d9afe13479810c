// The word diff: the worked cases, the edit bound, and the counts against an
// LCS table on random small texts.
#include <gtest/gtest.h>

#include <random>

#include "diff/word_diff.h"

namespace diff {
namespace {

using K = DiffEdit::Kind;

std::vector<DiffEdit> script_of(std::string_view a, std::string_view b) {
  return edit_script(split_words(a), split_words(b));
}

TEST(SplitWords, WhiteSpaceOfEveryKindSeparatesAndIllFormedBytesStay) {
  EXPECT_EQ(split_words("  a\tb\n\u00a0c\u3000d\u2028 "), (std::vector<std::string_view>{"a", "b", "c", "d"}));
  // A \x escape runs on for as long as hex digits follow, so the letter after \xfe must not be
  // one; y ends it.
  EXPECT_EQ(split_words("x\xff\xfey z"), (std::vector<std::string_view>{"x\xff\xfey", "z"}));
  EXPECT_TRUE(split_words(" \t\r\n").empty());
}

TEST(WordDiff, WorkedCases) {
  // The numbers are old start, new start and length. A Delete carries 0 as its new start and an
  // Insert 0 as its old start, so only the start on the edit's own side has meaning.
  EXPECT_EQ(script_of("a b c", "a x c"),
            (std::vector<DiffEdit>{{K::Equal, 0, 0, 1}, {K::Delete, 1, 0, 1}, {K::Insert, 0, 1, 1}, {K::Equal, 2, 2, 1}}));
  struct Case {
    const char* old_text;
    const char* new_text;
    uint64_t removed, added;
    float ratio;
    std::vector<DiffSnippet> snippets;
  };
  // The ratio divides by the word count of the longer text: "one two three" grows to five words by
  // two additions, giving 2 / 5. Texts that differ only in white space split into the same words
  // and yield no snippet.
  const Case cases[] = {
      {"a b c", "a x c", 1, 1, 2.0f / 3.0f, {{"b", "x", "a", "c"}}},
      {"the cat sat on the mat", "the dog sat on a mat", 2, 2, 4.0f / 6.0f,
       {{"cat", "dog", "the", "sat on the mat"}, {"the", "a", "sat on", "mat"}}},
      {"A B C D E F", "X B C D E F", 1, 1, 2.0f / 6.0f, {{"A", "X", "", "A B C D"}}},
      {"one two three", "one two three four five", 0, 2, 0.4f, {{"", "four five", "one two three", ""}}},
      {"alpha beta", "gamma delta", 2, 2, 1.0f, {{"alpha beta", "gamma delta", "", "alpha beta"}}},
      {"a b c", "a\tb\n  c ", 0, 0, 0.0f, {}},
      {"", " ", 0, 0, 0.0f, {}},
      {"", "v w x y z", 0, 5, 1.0f, {{"", "v w x y z", "", ""}}},
      {"v w x y z", "", 5, 0, 1.0f, {{"v w x y z", "", "", "v w x y"}}},
  };
  for (const Case& c : cases) {
    // No case has more than two groups, so a limit of 6 cuts nothing off.
    const WordDiff d = word_diff(c.old_text, c.new_text, 6);
    EXPECT_EQ(d.removed, c.removed) << c.old_text;
    EXPECT_EQ(d.added, c.added) << c.old_text;
    // Exact float equality holds because the expected values are the same single-precision
    // quotients that word_diff computes.
    EXPECT_EQ(d.changed_ratio, c.ratio) << c.old_text;
    EXPECT_EQ(d.snippets, c.snippets) << c.old_text;
  }
}

TEST(WordDiff, SnippetLimitKeepsTheLargestGroupsAndCountsThemAll) {
  // Eight groups: sizes 2, 4, 2, 6, 2, 2, 4, 2 in text order.
  std::string old_text, new_text;
  // Words replaced on each side; a group's size counts both sides, so it is twice the entry. The
  // entries add up to the 12 expected below for removed and for added.
  const int sizes[] = {1, 2, 1, 3, 1, 1, 2, 1};
  for (int g = 0; g < 8; ++g) {
    // The numbered keep words are shared by both texts and differ from each other, so each change
    // gets an unchanged run of its own before it.
    old_text += "keep" + std::to_string(g) + " ";
    new_text += "keep" + std::to_string(g) + " ";
    for (int w = 0; w < sizes[g]; ++w) {
      old_text += "old" + std::to_string(g) + "_" + std::to_string(w) + " ";
      new_text += "new" + std::to_string(g) + "_" + std::to_string(w) + " ";
    }
  }
  const WordDiff d = word_diff(old_text, new_text, 6);
  EXPECT_EQ(d.removed, 12u);
  EXPECT_EQ(d.added, 12u);
  ASSERT_EQ(d.snippets.size(), 6u);
  // Size 6 comes first, then the two of size 4, then those of size 2 in text order; groups 5 and 7
  // fall past the limit. Each first word is six characters long, which is what substr compares.
  const char* firsts[] = {"old3_0", "old1_0", "old6_0", "old0_0", "old2_0", "old4_0"};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(d.snippets[i].removed.substr(0, 6), firsts[i]) << i;
}

TEST(WordDiff, BeyondTheEditBoundTheWholeTextIsReplaced) {
  std::string a, b;
  for (int i = 0; i < 3000; ++i) a += "a" + std::to_string(i) + " ", b += "b" + std::to_string(i) + " ";
  WordDiff d = word_diff(a, b, 6);
  EXPECT_EQ(d.removed, 3000u);
  EXPECT_EQ(d.added, 3000u);
  EXPECT_EQ(d.changed_ratio, 1.0f);
  ASSERT_EQ(d.snippets.size(), 1u);
  EXPECT_EQ(d.snippets[0].context_before, "");
  EXPECT_EQ(d.snippets[0].context_after, "a0 a1 a2 a3");
  // The built text ends in a space, while a snippet has spaces only between words.
  EXPECT_EQ(d.snippets[0].removed, a.substr(0, a.size() - 1));

  // A shared run, but more than 4,000 edits apart: still one replacement, no anchor.
  std::string c = "shared run here ", e = "shared run here ";
  for (int i = 0; i < 2100; ++i) c += "c" + std::to_string(i) + " ", e += "e" + std::to_string(i) + " ";
  d = word_diff(c, e, 6);
  // The 2,100 differing words plus the three shared ones, which count as replaced too.
  EXPECT_EQ(d.removed, 2103u);
  EXPECT_EQ(d.added, 2103u);
  ASSERT_EQ(d.snippets.size(), 1u);
  EXPECT_EQ(d.snippets[0].context_before, "");
  EXPECT_EQ(d.snippets[0].context_after, "shared run here c0");
}

// t[i][j] is the longest common subsequence of a from i on and b from j on. Cells depend on higher
// indices, so both loops run downwards, and the extra row and column of zeros stand for an empty
// rest. "a b c" against "a x c" gives 2.
size_t lcs_length(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  std::vector<std::vector<size_t>> t(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = a.size(); i-- > 0;)
    for (size_t j = b.size(); j-- > 0;) t[i][j] = a[i] == b[j] ? t[i + 1][j + 1] + 1 : std::max(t[i + 1][j], t[i][j + 1]);
  return t[0][0];
}

TEST(WordDiff, CountsAreMinimalOnRandomSmallTexts) {
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 rng(85);
  for (int round = 0; round < 3000; ++round) {
    auto text = [&] {
      std::string t;
      // Between 0 and 13 words from four letters: empty texts occur, and repeated words leave many
      // possible alignments.
      for (size_t i = rng() % 14; i > 0; --i) t += std::string(1, static_cast<char>('a' + rng() % 4)) + " ";
      return t;
    };
    const std::string a = text(), b = text();
    const auto wa = split_words(a), wb = split_words(b);
    const size_t lcs = lcs_length(wa, wb);
    const WordDiff d = word_diff(a, b, 100);
    // A script that keeps k words removes all but k of the old and adds all but k of the new, so
    // both counts are smallest when k is the LCS length.
    ASSERT_EQ(d.removed, wa.size() - lcs) << a << "|" << b;
    ASSERT_EQ(d.added, wb.size() - lcs) << a << "|" << b;
    // The script rebuilds the new text from the old one.
    std::vector<std::string_view> rebuilt;
    // Equal runs are copied from the old words and Insert runs from the new ones, so wrong starts,
    // lengths or edit order show up as a mismatch. Delete edits add nothing.
    for (const DiffEdit& e : edit_script(wa, wb)) {
      if (e.kind == K::Equal) rebuilt.insert(rebuilt.end(), wa.begin() + e.old_start, wa.begin() + e.old_start + e.length);
      if (e.kind == K::Insert) rebuilt.insert(rebuilt.end(), wb.begin() + e.new_start, wb.begin() + e.new_start + e.length);
    }
    ASSERT_EQ(rebuilt, wb) << a << "|" << b;
  }
}

}  // namespace
}  // namespace diff
