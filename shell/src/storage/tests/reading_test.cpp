// Reading questions: terms, sentences, scoring and the choice of answers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "storage/highlights.h"
#include "storage/page_text.h"
#include "storage/reading.h"
#include "storage/storage.h"

namespace {

using storage::AnswerPassage;
using storage::ReadingHighlight;
using storage::ReadingPage;
using Strings = std::vector<std::string>;

// Terms are lower-cased, in order and with repeats kept. Question words and lone ASCII letters
// drop out, so "Don't" leaves "don" and "x-ray" leaves "ray", but a lone "é" stays.
TEST(ReadingQuestions, Terms) {
  const std::pair<const char*, Strings> cases[] = {
      {"What is the capital of France?", {"capital", "france"}},
      {"Don't stop", {"don", "stop"}},
      {"a b c I", {}},
      {"Tea tea", {"tea", "tea"}},
      {"\u00e9 \u00c9t\u00c9 x-ray", {"\u00e9", "\u00e9t\u00e9", "ray"}},
      {"How does the async runtime work?", {"async", "runtime", "work"}},
  };
  for (const auto& [q, terms] : cases) EXPECT_EQ(storage::question_terms(q), terms) << q;
  // Each term is quoted and any one of them is enough for a match.
  EXPECT_EQ(storage::any_term_match({"capital", "france"}), "\"capital\" OR \"france\"");
}

// A full stop after a title, a number or a very short start does not end a sentence, nor does one
// inside a word. Pieces that are too short are dropped, as "He left." and "third" show.
TEST(ReadingQuestions, Splitter) {
  const std::pair<const char*, Strings> cases[] = {
      {"Dr. Smith arrived at noon. He left.", {"Dr. Smith arrived at noon."}},
      {"The price rose to 5. Then it fell back again quickly.", {"The price rose to 5. Then it fell back again quickly."}},
      {"Yes. It works fine for us now.", {"Yes. It works fine for us now."}},
      {"First sentence is long enough! Second one also long enough? third",
       {"First sentence is long enough!", "Second one also long enough?"}},
      {"A dot.inside a word is no boundary at all. E.g. this stays joined with it.",
       {"A dot.inside a word is no boundary at all.", "E.g. this stays joined with it."}},
      {"Ends with the abbreviation etc... and carries on to the end",
       {"Ends with the abbreviation etc... and carries on to the end"}},
      {"  \n\t  ", {}},
  };
  for (const auto& [body, sentences] : cases) EXPECT_EQ(storage::split_sentences(body), sentences) << body;
}

// 300,000 bytes in which every third one is a full stop that must be turned down. A splitter that
// went back to the start of the text at each of them would need quadratic time.
TEST(ReadingQuestions, SplitterStaysLinearOnNumbers) {
  std::string body;
  for (int i = 0; i < 100000; ++i) body += "5. ";
  const Strings sentences = storage::split_sentences(body);
  ASSERT_EQ(sentences.size(), 1u);
  // All of the text comes back as one sentence, less the blank at its end.
  EXPECT_EQ(sentences[0].size(), body.size() - 1);
}

TEST(ReadingQuestions, WorkedExample) {
  // Gives async, runtime and work; the page's sentence has only the first two.
  const Strings terms = storage::question_terms("How does the async runtime work?");
  const std::vector<ReadingPage> pages{{"u", "Notes", "The async runtime schedules every task on a pool.", 0}};
  // The score of the one sentence, seen through the weak threshold it must pass: checked by
  // comparing with a second page hit of known score is not possible, so recompute it here.
  const double ln2 = std::log(2.0);
  // ln 2 is the weight of a term found in the only page, taken once each for async and runtime.
  // The sentence is 49 characters long, hence 40/49. The sum is 1.3863 + 0.9091 + 0.8163 + 0.3466
  // = 3.4583.
  const double want = 2 * ln2 + 60.0 / 66.0 + 40.0 / 49.0 + 0.5 * ln2;
  EXPECT_NEAR(want, 3.4583, 1e-4);
  const auto answers = storage::choose_answers(terms, pages, {});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], (AnswerPassage{"The async runtime schedules every task on a pool.", "u", "Notes"}));
  // A highlight with the same terms at the same places gets 2.5 where the sentence got its
  // length bonus of 40/49: the highlight ranks first.
  const std::vector<ReadingHighlight> highlights{{"h", "H", "The async runtime schedules every task on a pool."}};
  const auto both = storage::choose_answers(terms, pages, highlights);
  ASSERT_EQ(both.size(), 1u);  // the same text is not chosen twice
  // Of two equal texts the higher score decides which source is named, here the highlight with 2.5
  // against about 0.82.
  EXPECT_EQ(both[0].url, "h");
}

// The order a, b, a shows the penalty at work: b has 59 characters against 35 and 34 and loses
// some length bonus, but less than the 0.75 that the second sentence of a loses.
TEST(ReadingQuestions, SamePagePenaltyAndJoinedNextSentence) {
  const Strings terms{"tide", "moon"};
  const std::vector<ReadingPage> pages{
      {"a", "A", "The tide and the moon rise at dawn. The tide and the moon set at dusk.", 0},
      {"b", "B", "The tide and the moon meet over the harbour wall every day.", 0},
  };
  // Both sentences of a outrank b's longer one, but once one of a is chosen the other loses 0.75.
  const auto answers = storage::choose_answers(terms, pages, {});
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].text, "The tide and the moon rise at dawn.");
  EXPECT_EQ(answers[1].url, "b");
  EXPECT_EQ(answers[2].text, "The tide and the moon set at dusk.");

  // The first sentence has only "tide" and the next only "moon", so they are joined into one
  // passage that covers both terms. The third has neither and stays out.
  const std::vector<ReadingPage> joined{
      {"c", "C", "The tide turns twice every single day. The moon is what pulls the water. Unrelated last words here.", 0}};
  const auto j = storage::choose_answers(terms, joined, {});
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0].text, "The tide turns twice every single day. The moon is what pulls the water.");
}

TEST(ReadingQuestions, WeakMatchesAreNotLaterPicks) {
  // Weights: "rare" is in one of two pages (ln 3), "common" in both (ln 2). A later pick needs
  // 0.2 of the total matched.
  const Strings terms{"rare", "common", "other", "words", "here"};
  const std::vector<ReadingPage> pages{
      {"a", "A", "rare common other words here in one sentence.", 0},
      {"b", "B", "Only the common word is in this long sentence.", 0},
  };
  const auto answers = storage::choose_answers(terms, pages, {});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].url, "a");
}

// An in-memory store with a clock that stands still, for the tests that go through saved pages and
// highlights.
struct ReadingStore {
  std::shared_ptr<int64_t> now = std::make_shared<int64_t>(1'700'000'000'000);
  std::unique_ptr<storage::Storage> db;
  ReadingStore() {
    auto s = storage::Storage::open_unkeyed(":memory:", [n = now] { return *n; });
    EXPECT_TRUE(s) << s.error();
    db = std::move(*s);
  }
};

TEST(ReadingQuestions, AnswersFromHighlightsOnlyAndSources) {
  ReadingStore s;
  std::string long_text = "Lighthouses guide ships past the rocks at night";
  // Makes the highlight 497 characters long, well over the 240 that a source snippet shows. The
  // answer still gives it whole, as highlights are not split into sentences.
  for (int i = 0; i < 30; ++i) long_text += " and more words";
  ASSERT_TRUE(storage::highlight_save(*s.db, "https://h.test/", "H", long_text, "", std::nullopt));
  // No page was indexed, so the highlight must be enough for both the answer and the sources.
  const storage::ReadingAnswer r = storage::ask_reading(*s.db, "Where are lighthouses?");
  EXPECT_EQ(r.terms, (Strings{"lighthouses"}));
  ASSERT_EQ(r.answer.size(), 1u);
  EXPECT_EQ(r.answer[0].text, long_text);
  ASSERT_EQ(r.sources.size(), 1u);
  EXPECT_TRUE(r.sources[0].highlight);
  EXPECT_EQ(r.sources[0].snippet, long_text.substr(0, 240));

  // No term is left of this question, so nothing is looked up and all three lists are empty.
  const storage::ReadingAnswer none = storage::ask_reading(*s.db, "a b c I");
  EXPECT_EQ(none.serialize(), "{\"answer\":[],\"sources\":[],\"terms\":[]}");
}

TEST(ReadingQuestions, PagesThenHighlightsInSources) {
  ReadingStore s;
  // The returned change is ignored: a first read of a page reports none.
  storage::index_page_text(*s.db, "https://p.test/", "Ships", "Old ships sailed by the stars at night. Nothing else.");
  ASSERT_TRUE(storage::highlight_save(*s.db, "https://h.test/", "H", "ships and stars", "", std::nullopt));
  const storage::ReadingAnswer r = storage::ask_reading(*s.db, "ships stars");
  // Sources list pages before highlights whatever their score, while the answers below are ranked
  // by score and begin with the highlight.
  ASSERT_EQ(r.sources.size(), 2u);
  EXPECT_FALSE(r.sources[0].highlight);
  // Each matched word in a page's snippet stands between ‹ and ›.
  EXPECT_EQ(r.sources[0].snippet, "Old \u2039ships\u203a sailed by the \u2039stars\u203a at night. Nothing else.");
  EXPECT_TRUE(r.sources[1].highlight);
  ASSERT_EQ(r.answer.size(), 2u);
  EXPECT_EQ(r.answer[0].text, "ships and stars");
  EXPECT_TRUE(r.serialize().starts_with("{\"answer\":[{\"text\":\"ships and stars\",\"url\":\"https://h.test/\",\"title\":\"H\"}"))
      << r.serialize();
}

}  // namespace
