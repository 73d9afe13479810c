// Where a token stands as a line and column: what an error's stack shows for
// the calls it passed through.
#include <algorithm>

#include "parser_state.h"

namespace js {

namespace {

// ECMA-262 §12.3 line terminators: LF, CR (a CR LF pair ends one line),
// U+2028 and U+2029.
std::vector<uint32_t> line_starts_of(std::string_view text) {
  std::vector<uint32_t> starts{0};
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      starts.push_back(static_cast<uint32_t>(i + 1));
    } else if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      starts.push_back(static_cast<uint32_t>(i + 1));
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      i += 2;
      starts.push_back(static_cast<uint32_t>(i + 1));
    }
  }
  return starts;
}

// UTF-16 units the UTF-8 bytes `text[from, to)` make: a four-byte sequence
// is two, every other lead byte one, continuation bytes none.
uint32_t utf16_units(std::string_view text, uint32_t from, uint32_t to) {
  uint32_t units = 0;
  for (uint32_t i = from; i < to && i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;
    units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

}  // namespace

SourcePlace place_of_token(const Parser& p, size_t i) {
  const std::optional<uint32_t> offset = token_start(p, i);
  if (!offset || *offset > p.source.size()) return {};
  if (p.line_starts.empty()) p.line_starts = line_starts_of(p.source);
  const auto after = std::upper_bound(p.line_starts.begin(), p.line_starts.end(), *offset);
  const uint32_t line = static_cast<uint32_t>(after - p.line_starts.begin());
  const uint32_t line_start = *(after - 1);
  // Asks come near the last one (in source order, or a few tokens back when
  // the parse goes back to a pin): on its line, count from there rather than
  // from the line's start, so a long minified line is not counted over and
  // over.
  uint32_t column;
  if (line == p.last_place_line && *offset >= p.last_place_offset)
    column = p.last_place_column + utf16_units(p.source, p.last_place_offset, *offset);
  else if (line == p.last_place_line)
    column = p.last_place_column - utf16_units(p.source, *offset, p.last_place_offset);
  else
    column = 1 + utf16_units(p.source, line_start, *offset);
  p.last_place_offset = *offset;
  p.last_place_line = line;
  p.last_place_column = column;
  return {line, column};
}

}  // namespace js
