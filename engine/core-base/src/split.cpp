/*
 * Cuts text into views without copying characters, so the results are usable only while the text's
 * storage lives.
 */
#include "base/split.h"

#include "base/ascii.h"

namespace base {

std::vector<std::string_view> split_trimmed(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    // Empty pieces are kept: "a, b," gives "a", "b" and "", and empty text gives one empty piece.
    pieces.push_back(trim_ascii_space(text.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return pieces;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // Unlike split_trimmed, empty text gives nothing and a final newline adds no empty line.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace base
