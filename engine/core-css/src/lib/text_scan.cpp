#include "lib/text_scan.h"

#include "base/ascii.h"

namespace css {

std::string_view trim_end(std::string_view s) {
  std::string_view t = base::trim_white_space(s);
  if (t.empty()) return t;
  // Trimming never moves the end past a non-space, so the kept text ends where
  // the fully trimmed one does.
  return s.substr(0, static_cast<size_t>(t.data() - s.data()) + t.size());
}

size_t skip_quoted(std::string_view text, size_t pos) {
  static constexpr ByteSet kDouble("\\\""), kSingle("\\'");
  const char quote = text[pos];
  const ByteSet& stops = quote == '"' ? kDouble : kSingle;
  for (size_t i = stops.next(text, pos + 1); i < text.size(); i = stops.next(text, i + 1)) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == quote) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

size_t find_block_end(std::string_view text, size_t open, int depth) {
  static constexpr ByteSet kStops("{}\"'");
  size_t i = kStops.next(text, open);
  while (i < text.size()) {
    char c = text[i];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth == 0) return i;
    } else {
      i = skip_quoted(text, i);
      if (i == std::string_view::npos) return i;
      i = kStops.next(text, i);
      continue;
    }
    i = kStops.next(text, i + 1);
  }
  return std::string_view::npos;
}

size_t find_closing_paren(std::string_view text, size_t open) {
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')') {
      if (--depth == 0) return i;
    }
  }
  return std::string_view::npos;
}

bool is_one_group(std::string_view text) {
  return !text.empty() && text.front() == '(' && find_closing_paren(text, 0) == text.size() - 1;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

size_t count_occurrences(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t pos = text.find(what); pos != std::string_view::npos; pos = text.find(what, pos + what.size()))
    ++n;
  return n;
}

RangeParts split_range(std::string_view text, std::string_view operator_chars) {
  RangeParts parts;
  size_t start = 0;
  auto take_operand = [&](std::string_view raw) {
    std::string_view operand = trim(raw);
    if (!operand.empty()) parts.operands.push_back(operand);
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (operator_chars.find(text[i]) == std::string_view::npos) continue;
    take_operand(text.substr(start, i - start));
    size_t length = (i + 1 < text.size() && text[i + 1] == '=') ? 2 : 1;
    parts.operators.push_back(text.substr(i, length));
    i += length - 1;
    start = i + 1;
  }
  take_operand(text.substr(start));
  return parts;
}

bool ends_with_ignore_case(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         base::equals_ignore_ascii_case(s.substr(s.size() - suffix.size()), suffix);
}

}  // namespace css
