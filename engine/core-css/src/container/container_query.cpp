// Container queries (CSS Containment 3 §6.2): @container preludes and size
// conditions evaluated against one container's inline and block size.
#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "css/container_query.h"
#include "css/length.h"
#include "css/media_query.h"
#include "lib/text_scan.h"

namespace css {

namespace {

// The keyword (lower case) at `pos`, in any letter case, standing alone.
bool container_keyword_at(std::string_view text, size_t pos, std::string_view keyword) {
  if (pos + keyword.size() > text.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i)
    if (base::ascii_lower(text[pos + i]) != keyword[i]) return false;
  if (pos > 0 && !is_html_space(text[pos - 1])) return false;
  size_t after = pos + keyword.size();
  return after == text.size() || is_html_space(text[after]) || text[after] == '(';
}

// Pieces between the keyword's occurrences at depth 0; empty when it never
// cuts or leaves an empty piece.
std::vector<std::string_view> split_container_keyword(std::string_view text, std::string_view keyword) {
  auto pieces = split_at_depth_zero(
      text, [&](size_t i) { return container_keyword_at(text, i, keyword) ? keyword.size() : 0; });
  if (pieces.size() < 2) return {};
  for (std::string_view& piece : pieces) {
    piece = trim(piece);
    if (piece.empty()) return {};
  }
  return pieces;
}

// 0 for the inline axis, 1 for the block axis, 2 for anything else.
int container_feature_axis(std::string_view name) {
  std::string n = base::to_ascii_lower(trim(name));
  std::string_view v = n;
  if (v.starts_with("min-") || v.starts_with("max-")) v.remove_prefix(4);
  if (v == "width" || v == "inline-size") return 0;
  if (v == "height" || v == "block-size") return 1;
  return 2;
}

std::optional<float> parse_container_length(std::string_view text, float font_size) {
  text = trim(text);
  if (text.starts_with("calc(") && text.ends_with(")")) return media_calc(text.substr(5, text.size() - 6));
  float scale = 1.0f;
  size_t unit = 0;
  if (text.ends_with("px")) {
    unit = 2;
  } else if (text.ends_with("rem")) {
    unit = 3, scale = 16.0f;
  } else if (text.ends_with("em")) {
    unit = 2, scale = font_size;
  } else if (text.ends_with("ch")) {
    unit = 2, scale = font_size * 0.5f;
  }
  auto v = parse_number(trim(text.substr(0, text.size() - unit)), false);
  if (!v) return std::nullopt;
  return *v * scale;
}

struct Size {
  float inline_size, block_size, font_size;
  std::optional<float> on_axis(int axis) const {
    float s = axis == 0 ? inline_size : block_size;
    if (!std::isfinite(s)) return std::nullopt;
    return s;
  }
};

bool compare_container_range(float left, std::string_view op, float right) {
  if (op == "<") return left < right;
  if (op == "<=") return left <= right;
  if (op == ">") return left > right;
  if (op == ">=") return left >= right;
  return std::fabs(left - right) < 0.5f;  // "=" and "=="
}

bool range_feature(std::string_view text, const Size& size) {
  RangeParts range = split_range(text, "<>=");
  if (!range.well_formed()) return false;
  const auto& [operands, operators] = range;
  if (std::none_of(operands.begin(), operands.end(),
                   [](std::string_view o) { return container_feature_axis(o) < 2; }))
    return false;
  std::vector<float> values;
  for (std::string_view o : operands) {
    int axis = container_feature_axis(o);
    auto v = axis < 2 ? size.on_axis(axis) : parse_container_length(o, size.font_size);
    if (!v) return false;
    values.push_back(*v);
  }
  for (size_t i = 0; i < operators.size(); ++i)
    if (!compare_container_range(values[i], operators[i], values[i + 1])) return false;
  return true;
}

bool eval_container_feature(std::string_view text, const Size& size) {
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) return range_feature(text, size);
  std::string_view name = trim(text.substr(0, colon));
  auto value = parse_container_length(text.substr(colon + 1), size.font_size);
  if (!value) return false;
  int axis = container_feature_axis(name);
  if (axis == 2) return false;
  auto s = size.on_axis(axis);
  if (!s) return false;
  std::string_view prefix = name.substr(0, std::min(name.find('-'), name.size()));
  if (name.find('-') != std::string_view::npos && prefix == "min") return *s >= *value;
  if (name.find('-') != std::string_view::npos && prefix == "max") return *s <= *value;
  return std::fabs(*s - *value) < 0.5f;
}

bool eval_condition(std::string_view text, const Size& size, int depth) {
  if (depth > kMaxNesting) return false;
  bool negate = false;
  while (true) {
    text = trim(text);
    if (text.empty()) return !negate;
    if (auto pieces = split_container_keyword(text, "or"); !pieces.empty()) {
      bool any = std::any_of(pieces.begin(), pieces.end(),
                             [&](std::string_view p) { return eval_condition(p, size, depth + 1); });
      return any != negate;
    }
    if (auto pieces = split_container_keyword(text, "and"); !pieces.empty()) {
      bool all = std::all_of(pieces.begin(), pieces.end(),
                             [&](std::string_view p) { return eval_condition(p, size, depth + 1); });
      return all != negate;
    }
    if (container_keyword_at(text, 0, "not")) {
      if (++depth > kMaxNesting) return false;
      negate = !negate;
      text = text.substr(3);
      continue;
    }
    break;
  }
  bool result = false;
  if (is_one_group(text)) {
    std::string_view inside = trim(text.substr(1, text.size() - 2));
    if (inside.starts_with("(") || !split_container_keyword(inside, "or").empty() ||
        !split_container_keyword(inside, "and").empty() || container_keyword_at(inside, 0, "not")) {
      result = eval_condition(inside, size, depth + 1);
    } else {
      result = eval_container_feature(inside, size);
    }
  }
  return result != negate;
}

}  // namespace

ContainerCondition parse_container_prelude(std::string_view prelude) {
  prelude = trim(prelude);
  size_t paren = prelude.find('(');
  std::string_view head = trim(prelude.substr(0, std::min(paren, prelude.size())));
  ContainerCondition condition;
  if (head.empty() || head == "or" || head == "not" || head == "and") {
    condition.query = std::string(prelude);
  } else {
    condition.name = base::to_ascii_lower(head);
    if (paren != std::string_view::npos) condition.query = std::string(trim(prelude.substr(paren)));
  }
  return condition;
}

bool eval_container_condition(std::string_view condition, float inline_size, float block_size,
                              float font_size) {
  return eval_condition(condition, Size{inline_size, block_size, font_size}, 0);
}

}  // namespace css
