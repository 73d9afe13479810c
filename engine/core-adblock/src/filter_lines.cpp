// Cutting filter-list texts into trimmed lines and telling their kinds apart.
#include "base/split.h"
#include "base/unicode.h"
#include "adblock/rule.h"

namespace adblock {

namespace {

// ASCII white space is trimmed directly; a non-ASCII byte at an edge goes to
// the Unicode White_Space test.
std::string_view trim_line(std::string_view line) {
  auto ascii_space = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!line.empty() && ascii_space(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
  while (!line.empty() && ascii_space(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
  if (line.empty() || (static_cast<unsigned char>(line.front()) < 0x80 && static_cast<unsigned char>(line.back()) < 0x80))
    return line;
  return base::trim_white_space(line);
}

}  // namespace

std::string_view trim_filter_line(std::string_view line) { return trim_line(line); }

std::vector<std::string_view> trimmed_lines(std::string_view text) {
  std::vector<std::string_view> lines = base::split_lines(text);
  for (std::string_view& line : lines) line = trim_line(line);
  return lines;
}

LineKind classify_line(std::string_view line) {
  if (line.empty()) return LineKind::Blank;
  if (line[0] == '!') return LineKind::Comment;
  if (line[0] == '[') return LineKind::Header;
  // Every element-hiding separator starts with "#"; look only where one stands.
  for (size_t i = line.find('#'); i != std::string_view::npos; i = line.find('#', i + 1)) {
    std::string_view rest = line.substr(i);
    if (rest.starts_with("##") || rest.starts_with("#@#") || rest.starts_with("#?#")) return LineKind::ElementHiding;
  }
  return LineKind::Network;
}

}  // namespace adblock
