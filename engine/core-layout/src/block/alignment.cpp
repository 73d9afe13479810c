// Content distribution for justify-content and align-content (CSS Box
// Alignment 3 §5.3, §6): the offset of the first item and the extra gap.
#include "layout/alignment.h"

#include <cmath>

#include "base/unicode.h"
#include "base/utf8.h"

namespace layout {

std::string alignment_keyword(std::optional<std::string_view> longhand, std::optional<std::string_view> shorthand,
                              bool second_word) {
  if (longhand) {
    std::string_view t = base::trim_white_space(*longhand);
    if (!t.empty()) return std::string(t);
  }
  if (shorthand) {
    std::string_view t = base::trim_white_space(*shorthand);
    if (!t.empty()) {
      // Split at white space: the first word, and the second if any.
      size_t pos = 0;
      std::string_view words[2];
      size_t count = 0;
      while (pos < t.size() && count < 2) {
        size_t start = pos;
        size_t end = pos;
        while (pos < t.size()) {
          size_t at = pos;
          char32_t c = base::utf8_next(t, pos);
          if (base::is_white_space(c)) {
            end = at;
            break;
          }
          end = pos;
        }
        if (end > start) words[count++] = t.substr(start, end - start);
      }
      if (second_word && count == 2) return std::string(words[1]);
      return std::string(words[0]);
    }
  }
  return "normal";
}

ContentAlignment parse_content_alignment(std::string_view keyword, float free_space, std::size_t count) {
  if (count == 0 || std::isnan(free_space)) return {};
  std::string_view k = base::trim_white_space(keyword);
  // An overflow: "safe" falls back to start, the distributions to start (safe
  // center for space-around and space-evenly, CSS Box Alignment 3 §5.1, §4.4);
  // start, end and center stay and overflow on both sides as asked.
  bool safe = false;
  if (k.starts_with("safe ")) {
    safe = true;
    k = base::trim_white_space(k.substr(5));
  } else if (k.starts_with("unsafe ")) {
    k = base::trim_white_space(k.substr(7));
  }
  if (free_space < 0 && (safe || k.starts_with("space-"))) return {};
  float f = free_space;
  float n = static_cast<float>(count);
  if (k == "end" || k == "right" || k == "flex-end") return {f, 0};
  if (k == "center") return {f * 0.5f, 0};
  if (k == "space-between") return {0, count > 1 ? f / (n - 1) : 0};
  if (k == "space-around") return count == 1 ? ContentAlignment{f * 0.5f, 0} : ContentAlignment{(f / n) * 0.5f, f / n};
  if (k == "space-evenly") return count == 1 ? ContentAlignment{f * 0.5f, 0} : ContentAlignment{f / (n + 1), f / (n + 1)};
  return {};
}

}  // namespace layout
