// Any body and question: the splitter returns trimmed sentences longer than
// 20 bytes taken from the body, and choosing answers never faults.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "storage/reading.h"

// Splits the input at its first newline into a question and a page body, then runs sentence
// splitting, term extraction and answer choice on them, aborting when a result breaks a size
// limit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // "why\ntext" gives question "why" and body "text"; without a newline the whole input is the
  // body.
  const size_t cut = input.find('\n');
  const std::string_view question = cut == std::string_view::npos ? std::string_view("") : input.substr(0, cut);
  const std::string_view body = cut == std::string_view::npos ? input : input.substr(cut + 1);
  size_t total = 0;
  for (const std::string& s : storage::split_sentences(body)) {
    if (s.size() <= 20 || s.size() > body.size()) std::abort();
    total += s.size();
  }
  // Sentences that do not overlap cannot add up to more than the body.
  if (total > body.size()) std::abort();
  const std::vector<std::string> terms = storage::question_terms(question);
  const std::vector<storage::ReadingPage> pages{{"u", std::string(question), std::string(body), 0},
                                                {"v", "", std::string(body.substr(body.size() / 2)), 1}};
  const std::vector<storage::ReadingHighlight> highlights{{"h", "", std::string(body.substr(0, 64))}};
  // At most four answers may come back, whatever the input.
  if (storage::choose_answers(terms, pages, highlights).size() > 4) std::abort();
  return 0;
}
