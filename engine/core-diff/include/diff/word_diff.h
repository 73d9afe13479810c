#pragma once
// The word diff of an old and a new text: Myers' greedy O(ND) shortest edit
// script over words, bounded at 4,000 edits, grouped into change groups that
// are ranked by size and written as snippets with context.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace diff {

// A maximal run of bytes that are not Unicode White_Space (ill-formed UTF-8
// counts as word bytes); words compare by their bytes.
std::vector<std::string_view> split_words(std::string_view text);

// One step of an edit script, positions in words.
struct DiffEdit {
  enum class Kind : uint8_t { Equal, Delete, Insert };
  Kind kind = Kind::Equal;
  size_t old_start = 0;  // Equal and Delete
  size_t new_start = 0;  // Equal and Insert
  size_t length = 0;     // Equal's length, Delete's or Insert's count
  bool operator==(const DiffEdit&) const = default;
};

inline constexpr size_t kEditBound = 4000;

// The coalesced shortest edit script (runs of one kind joined); past the
// bound, Delete (0, n) then Insert (0, m).
std::vector<DiffEdit> edit_script(const std::vector<std::string_view>& old_words,
                                  const std::vector<std::string_view>& new_words);

struct DiffSnippet {
  std::string removed;
  std::string added;
  std::string context_before;
  std::string context_after;
  bool operator==(const DiffSnippet&) const = default;
};

struct WordDiff {
  std::vector<DiffSnippet> snippets;  // the largest groups first
  uint64_t added = 0;                 // over every group
  uint64_t removed = 0;
  float changed_ratio = 0;            // 0 to 1
};

WordDiff word_diff(std::string_view old_text, std::string_view new_text, size_t max_snippets);

}  // namespace diff
