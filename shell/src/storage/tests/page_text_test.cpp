// The page text index: which reads make a change report, what is stored.
#include <gtest/gtest.h>

#include <memory>

#include "storage/page_text.h"
#include "storage/storage.h"

namespace {

constexpr int64_t kT0 = 1'700'000'000'000;

// An in-memory store with a clock that moves one second per read, so the times of the reads can be
// told apart.
struct PageStore {
  std::shared_ptr<int64_t> now = std::make_shared<int64_t>(kT0);
  std::unique_ptr<storage::Storage> db;
  PageStore() {
    auto s = storage::Storage::open_unkeyed(":memory:", [n = now] { return *n; });
    EXPECT_TRUE(s) << s.error();
    db = std::move(*s);
  }
  // The clock moves before the text is stored: the first read is stamped kT0 + 1000 and the second
  // kT0 + 2000. The address is fixed, so each call is another read of the same page.
  std::optional<storage::PageChange> read(std::string_view body, std::string_view title = "T") {
    *now += 1000;
    return storage::index_page_text(*db, "https://a.test/", title, body);
  }
  int64_t count(const char* sql) {
    auto lock = db->lock();
    return lock.db().query_int64(sql).value_or(-1);
  }
};

// `total` words w0 w1 …, with words [from, from + count) replaced by x0 x1 ….
std::string words(int total, int from = 0, int count = 0, int replaced_by = -1) {
  std::string out;
  for (int i = 0; i < total; ++i) {
    const bool changed = i >= from && i < from + count && replaced_by >= 0;
    out += (changed ? "x" + std::to_string(i) : "w" + std::to_string(i)) + " ";
  }
  return out;
}

// Both limits must be met. Six replaced words count as 12, six removed and six added: in 100 words
// that is 0.12 and is reported, in 1000 it is 1.2 percent and is not.
TEST(PageText, ReportsOnlyChangesOfAtLeastTwelveWordsAndTwoPercent) {
  struct Case {
    const char* name;
    std::string first, second;
    std::optional<float> ratio;  // none: no report
  };
  const Case cases[] = {
      {"identical body", words(100), words(100), std::nullopt},
      {"white space only", "a b  c", "a\tb\nc", std::nullopt},
      {"6 replaced in 100", words(100), words(100, 10, 6, 1), 0.12f},
      {"6 replaced in 1000", words(1000), words(1000, 10, 6, 1), std::nullopt},
  };
  for (const Case& c : cases) {
    PageStore s;
    EXPECT_FALSE(s.read(c.first)) << c.name << ": a first read reports nothing";
    const std::optional<storage::PageChange> change = s.read(c.second);
    ASSERT_EQ(change.has_value(), c.ratio.has_value()) << c.name;
    if (change) {
      EXPECT_EQ(change->changed_ratio, *c.ratio) << c.name;
      EXPECT_EQ(change->previous_read_at, kT0 + 1000) << c.name;
    }
    // The second read replaces the stored row, and its time moves on even when no change is
    // reported.
    EXPECT_EQ(s.count("SELECT count(*) FROM page_text"), 1) << c.name;
    EXPECT_EQ(s.count("SELECT visited_at FROM page_text"), kT0 + 2000) << c.name;
  }
}

TEST(PageText, ElevenChangedWordsMakeNoReport) {
  PageStore s;
  std::string old_text = words(30), new_text;
  // Six words removed and five added, in one block.
  for (int i = 0; i < 30; ++i) {
    // Words 10 to 15 are dropped and 10 to 14 get a substitute: 6 + 5 = 11 changes. That is over a
    // third of 30 words, so only the limit of twelve holds the report back.
    if (i >= 10 && i < 16) {
      if (i < 15) new_text += "x" + std::to_string(i) + " ";
      continue;
    }
    new_text += "w" + std::to_string(i) + " ";
  }
  s.read(old_text);
  EXPECT_FALSE(s.read(new_text));
}

TEST(PageText, TheCutAtTwoHundredThousandCharactersHidesLaterChanges) {
  std::string long_body;
  while (long_body.size() < 300000) long_body += "\u00e9t\u00e9 ";  // two-byte characters
  // The loop stops at 50,000 repeats, exactly 200,000 characters, so the cut takes nothing off. A
  // limit counted in bytes would shorten it.
  EXPECT_EQ(storage::cut_page_body(long_body).size(), 300000u);  // "été " is 4 characters in 6 bytes
  EXPECT_EQ(storage::cut_page_body("a\xC3").size(), 2u);        // a cut sequence counts as one character
  PageStore s;
  // The 50 words lie wholly behind the cut, so both reads store the same text.
  s.read(long_body + words(50));
  EXPECT_FALSE(s.read(long_body + words(50, 0, 50, 1)));
}

TEST(PageText, EightGroupsGiveSixSnippetsAndCountAll) {
  std::string a, b;
  // The shared "keep" word parts the groups, so each gives two removed and two added words: 16 of
  // each in all. Counts cover all eight groups while the snippets stop at six.
  for (int g = 0; g < 8; ++g) {
    a += "keep" + std::to_string(g) + " old" + std::to_string(g) + "a old" + std::to_string(g) + "b ";
    b += "keep" + std::to_string(g) + " new" + std::to_string(g) + "a new" + std::to_string(g) + "b ";
  }
  PageStore s;
  s.read(a);
  const auto change = s.read(b);
  ASSERT_TRUE(change);
  EXPECT_EQ(change->added_words, 16u);
  EXPECT_EQ(change->removed_words, 16u);
  EXPECT_EQ(change->snippets.size(), 6u);
  EXPECT_EQ(change->snippets[0].context_before, "keep0");
  // The 32 changes outnumber the 24 words of either text, and the ratio stops at 1.0. The context
  // after a change comes from the old text, so it may hold words that changed too.
  EXPECT_TRUE(change->serialize().starts_with(
      "{\"addedWords\":16,\"removedWords\":16,\"changedRatio\":1.0,\"previousReadAt\":1700000001000,"
      "\"snippets\":[{\"removed\":\"old0a old0b\",\"added\":\"new0a new0b\",\"contextBefore\":\"keep0\","
      "\"contextAfter\":\"keep1 old1a old1b keep2\"},"))
      << change->serialize();
}

TEST(PageText, TextsFarApartAreOneWholeReplacement) {
  std::string a, b;
  // The two texts share no word, so there is nothing to line them up by.
  for (int i = 0; i < 3000; ++i) a += "a" + std::to_string(i) + " ", b += "b" + std::to_string(i) + " ";
  PageStore s;
  s.read(a);
  const auto change = s.read(b);
  ASSERT_TRUE(change);
  EXPECT_EQ(change->changed_ratio, 1.0f);
  ASSERT_EQ(change->snippets.size(), 1u);
  EXPECT_EQ(change->snippets[0].context_before, "");
  // The context is the start of the old text, four words long, even though those words were
  // themselves replaced.
  EXPECT_EQ(change->snippets[0].context_after, "a0 a1 a2 a3");
}

}  // namespace
