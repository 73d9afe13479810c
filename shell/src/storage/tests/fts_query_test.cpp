#include <gtest/gtest.h>

#include "storage/db.h"
#include "storage/fts_query.h"

namespace {

TEST(FtsQuery, QuotesLowerCasedAlphanumericRuns) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"Red apple (FRESH)", R"("red" "apple" "fresh")"},
      {"red-eye, at 9:30", R"("red" "eye" "at" "9" "30")"},
      {"!?.,;:-()[]{}\"' *^", ""},
      {"", ""},
      {"Gr\xC3\xBC\xC3\x9F" "e Stra\xC3\x9F" "e", "\"gr\xC3\xBC\xC3\x9F" "e\" \"stra\xC3\x9F" "e\""},  // ü and ß stay in their word
      {"\xE6\x9D\xB1\xE4\xBA\xAC\xE9\xA7\x85", "\"\xE6\x9D\xB1\xE4\xBA\xAC\xE9\xA7\x85\""},  // one Japanese run
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\"\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82\""},  // word-final capital sigma -> final sigma
      {"\xCE\xA3\xCE\x91", "\"\xCF\x83\xCE\xB1\""},  // a sigma that does not end the word stays medial
      {"\xC4\xB0stanbul", "\"i\xCC\x87stanbul\""},  // full lower-casing: one character becomes two
      {"NEAR(a b) OR \"x\" AND y*", R"("near" "a" "b" "or" "x" "and" "y")"},  // FTS5 syntax is only separators
      {"ab\xFF" "cd\xC3", R"("ab" "cd")"},  // ill-formed bytes separate words
      {"x\xC2\xBD\xD9\xA3", "\"x\xC2\xBD\xD9\xA3\""},  // No and Nd digits belong to the run
  };
  for (const Case& c : cases) EXPECT_EQ(storage::fts_query(c.text), c.want) << c.text;
}

TEST(FtsQuery, OutputIsAValidMatchThatFindsTheWords) {
  auto db = storage::Db::open(":memory:");
  ASSERT_TRUE(db) << db.error();
  ASSERT_TRUE(db->exec("CREATE VIRTUAL TABLE t USING fts5(body, tokenize='porter unicode61');"
                       "INSERT INTO t VALUES ('The red apples are fresh today');"));
  for (const char* text : {"Red apple (FRESH)", "\"red\"", "fresh*", "(TODAY"}) {
    auto stmt = db->prepare("SELECT count(*) FROM t WHERE t MATCH ?1");
    ASSERT_TRUE(stmt);
    stmt->bind(1, storage::fts_query(text));
    auto row = stmt->step();
    ASSERT_TRUE(row) << text << ": " << row.error();
    EXPECT_EQ(stmt->column_int64(0), 1) << text;
  }
}

}  // namespace
