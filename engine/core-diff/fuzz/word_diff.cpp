// Two texts split at the first NUL byte: the counts stay within the word
// counts, the ratio within [0, 1], the snippets within the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "diff/word_diff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view a = input.substr(0, nul), b = nul == std::string_view::npos ? "" : input.substr(nul + 1);
  const size_t limit = size % 8;
  const diff::WordDiff d = diff::word_diff(a, b, limit);
  const size_t n = diff::split_words(a).size(), m = diff::split_words(b).size();
  if (d.removed > n || d.added > m || !(d.changed_ratio >= 0 && d.changed_ratio <= 1) || d.snippets.size() > limit)
    std::abort();
  return 0;
}
