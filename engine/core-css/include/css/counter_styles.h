#pragma once
// @property and @counter-style registries read from the author sheet, and
// the marker text of a registered counter style (CSS Counter Styles 3).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/hash.h"

namespace css {

struct CounterStyle {
  std::string system;
  std::vector<std::string> symbols;
  std::vector<std::pair<int64_t, std::string>> additive_symbols;
  std::string prefix;
  std::string suffix = ".";
  int64_t first_value = 1;
};

using CounterStyles = std::unordered_map<std::string, CounterStyle, base::RandomHash, base::StringEq>;

// Scans the sheet's @property and @counter-style rules into this thread's
// registries; true when the registered initial values changed.
bool scan_registries(std::string_view sheet);
CounterStyles parse_counter_styles(std::string_view sheet);

std::string unquote_css_string(std::string_view text);

void set_counter_styles(CounterStyles styles);
inline void install_counter_styles(CounterStyles styles) { set_counter_styles(std::move(styles)); }

// Symbolic and additive output longer than this many code points falls back to decimal.
inline constexpr size_t kMaxCounterCodePoints = 60;

std::optional<std::string> format_counter_style(std::string_view name, int64_t ordinal);
inline std::optional<std::string> render_counter_style(std::string_view name, int64_t ordinal) {
  return format_counter_style(name, ordinal);
}
inline std::optional<std::string> counter_style_marker(std::string_view name, int64_t ordinal) {
  return format_counter_style(name, ordinal);
}
inline std::optional<std::string> render_counter(std::string_view name, int64_t ordinal) {
  return format_counter_style(name, ordinal);
}

}  // namespace css
