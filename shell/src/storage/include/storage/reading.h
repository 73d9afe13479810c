#pragma once
// Reading questions: answers to a free-text question taken word for word from
// the pages the user read and the highlights they saved.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/storage.h"

namespace storage {

struct AnswerPassage {
  std::string text, url, title;
  bool operator==(const AnswerPassage&) const = default;
};

struct ReadingSource {
  std::string url, title, snippet;
  std::optional<std::string> favicon;
  int64_t visited_at = 0;
  bool highlight = false;
  bool operator==(const ReadingSource&) const = default;
};

struct ReadingAnswer {
  std::vector<AnswerPassage> answer;
  std::vector<ReadingSource> sources;
  std::vector<std::string> terms;
  // {"answer":[{"text","url","title"}…],"sources":[{…,"highlight"}…],"terms":[…]}
  std::string serialize() const;
};

// One found page or highlight, as the scoring sees it.
struct ReadingPage {
  std::string url, title, body;
  int64_t visited_at = 0;
};
struct ReadingHighlight {
  std::string url, title, text;
};

// The question's words of at least 2 bytes, lower-cased, stop words dropped,
// in order with repeats.
std::vector<std::string> question_terms(std::string_view question);
// The terms, each in double quotes, joined by " OR ".
std::string any_term_match(const std::vector<std::string>& terms);
// The body's sentences, trimmed, each longer than 20 bytes; short fragments
// join the following text. Linear in the body's length.
std::vector<std::string> split_sentences(std::string_view body);

// The up to four answers chosen from the pages (in rank order) and highlights
// (in rank order) for the terms.
std::vector<AnswerPassage> choose_answers(const std::vector<std::string>& terms, const std::vector<ReadingPage>& pages,
                                          const std::vector<ReadingHighlight>& highlights);

// Searches at most 8 pages and 6 highlights under the lock. Never fails:
// database failures give shorter lists.
ReadingAnswer ask_reading(const Storage& db, std::string_view question);

}  // namespace storage
