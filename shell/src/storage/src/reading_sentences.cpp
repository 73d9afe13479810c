// The sentence splitter of reading questions.
#include <algorithm>
#include <array>

#include "base/unicode.h"
#include "base/utf8.h"
#include "storage/reading.h"

namespace storage {

namespace {

constexpr size_t kMinSentenceBytes = 21;

// Lower case, final dots removed.
constexpr std::array<std::string_view, 22> kAbbreviations = {
    "mr", "ms", "dr", "sr", "jr", "st", "vs", "no", "al", "co", "mrs",
    "etc", "e.g", "i.e", "fig", "vol", "inc", "ltd", "u.s", "u.k", "prof", "approx"};

bool is_ascii_digits(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The start of the white-space run (or the text's start) before `end`,
// scanning back over UTF-8: a scalar value starts at a byte that is not
// 10xxxxxx.
size_t white_space_run_start(std::string_view text, size_t end, bool want_space) {
  while (end > 0) {
    size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    size_t pos = start;
    const bool space = base::is_white_space(base::utf8_next(text, pos));
    if (space != want_space) break;
    end = start;
  }
  return end;
}

// Whether a "." ending the buffer ends a sentence: not after an abbreviation
// or a number. Scans back from the buffer's end only.
bool dot_ends_sentence(std::string_view buffer) {
  size_t end = buffer.size();
  while (end > 0 && buffer[end - 1] == '.') --end;
  end = white_space_run_start(buffer, end, true);
  const size_t start = white_space_run_start(buffer, end, false);
  const std::string_view word = buffer.substr(start, end - start);
  if (word.empty()) return true;
  if (is_ascii_digits(word)) return false;
  if (word.size() > 8) return true;  // no longer word lower-cases to an abbreviation
  const std::string lower = base::to_lower_full(word);
  return std::find(kAbbreviations.begin(), kAbbreviations.end(), lower) == kAbbreviations.end();
}

}  // namespace

std::vector<std::string> split_sentences(std::string_view body) {
  std::vector<std::string> sentences;
  std::string buffer;
  size_t pos = 0;
  while (pos < body.size()) {
    const size_t at = pos;
    const char32_t cp = base::utf8_next(body, pos);
    buffer.append(body, at, pos - at);
    if (cp != '.' && cp != '!' && cp != '?') continue;
    if (pos < body.size()) {
      size_t next = pos;
      if (!base::is_white_space(base::utf8_next(body, next))) continue;
    }
    if (cp == '.' && !dot_ends_sentence(buffer)) continue;
    const std::string_view trimmed = base::trim_white_space(buffer);
    if (trimmed.size() >= kMinSentenceBytes) {
      sentences.emplace_back(trimmed);
      buffer.clear();
    }
  }
  const std::string_view rest = base::trim_white_space(buffer);
  if (rest.size() >= kMinSentenceBytes) sentences.emplace_back(rest);
  return sentences;
}

}  // namespace storage
