// The family names a page's CSS mentions, found by a plain scan of
// font-family and font declarations (the shorthand's family after its size,
// CSS Fonts 4 §2.8), and the system families the known names stand for.
#include <algorithm>
#include <array>
#include <unordered_set>

#include "base/ascii.h"
#include "shot/face_registry.h"

namespace shot {

namespace {

struct FamilyAlias {
  std::string_view css_name;
  std::string_view family;  // a family of the system font table
};

// Liberation's three families are metric-compatible with the fonts they stand
// for and take their names. A name whose only stand-in here is a different
// design (Verdana, Georgia, Consolas and the like) is not taken: the list
// goes on to its next family, as browsers on Linux accept a substitute only
// when it keeps the metrics. The system-ui keywords take DejaVu's designs.
constexpr std::array<FamilyAlias, 17> kFamilyAliases = {{
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"helvetica neue", "Liberation Sans"},
    {"times", "Liberation Serif"},
    {"times new roman", "Liberation Serif"},
    {"ui-serif", "Liberation Serif"},
    {"courier", "Liberation Mono"},
    {"courier new", "Liberation Mono"},
    {"system-ui", "DejaVu Sans"},
    {"ui-sans-serif", "DejaVu Sans"},
    {"ui-monospace", "DejaVu Sans Mono"},
    {"liberation sans", "Liberation Sans"},
    {"liberation serif", "Liberation Serif"},
    {"liberation mono", "Liberation Mono"},
    {"dejavu sans", "DejaVu Sans"},
    {"dejavu sans mono", "DejaVu Sans Mono"},
    {"dejavu serif", "DejaVu Serif"},
}};

bool counts_as_needle_start(std::string_view text, size_t at) {
  if (at == 0) return true;
  const char before = text[at - 1];
  return before != '-' && !base::is_ascii_alnum(static_cast<unsigned char>(before));
}

std::string_view trim_family_item(std::string_view item) {
  item = base::trim_ascii_space(item);
  while (!item.empty() && (item.front() == '"' || item.front() == '\'')) item.remove_prefix(1);
  while (!item.empty() && (item.back() == '"' || item.back() == '\'')) item.remove_suffix(1);
  return base::trim_ascii_space(item);
}

// The shorthand's family part: what follows the white space after the last
// slash or digit (the end of the size or line height).
std::string_view shorthand_family(std::string_view item) {
  size_t last = std::string_view::npos;
  for (size_t i = item.size(); i-- > 0;)
    if (item[i] >= '/' && item[i] <= '9') {
      last = i;
      break;
    }
  if (last == std::string_view::npos) return item;
  for (size_t i = last + 1; i < item.size(); ++i)
    if (base::is_ascii_space(static_cast<unsigned char>(item[i]))) return trim_family_item(item.substr(i));
  return item;
}

bool acceptable_name(std::string_view name) {
  return !name.empty() && name.size() <= kMaxFamilyNameBytes &&
         std::any_of(name.begin(), name.end(), [](char c) { return base::is_ascii_alpha(static_cast<unsigned char>(c)); });
}

struct CollectedNames {
  std::vector<std::string> order;
  std::unordered_set<std::string> seen;
  std::unordered_set<std::string> vars;  // custom properties already read
};

// How deep var() references inside family lists are followed, and how many
// custom properties are read for them in all.
constexpr int kMaxVarDepth = 4;
constexpr size_t kMaxVarNames = 64;

void scan_needle(std::string_view lower, std::string_view needle, bool shorthand, CollectedNames& names,
                 int depth = 0);

// A family list's var(--name) item: the names in the custom property's
// declarations, as the substituted list would hold them.
void scan_custom_property(std::string_view lower, std::string_view item, CollectedNames& names, int depth) {
  if (depth >= kMaxVarDepth || !item.starts_with("var(")) return;
  std::string_view name = base::trim_ascii_space(item.substr(4));
  const size_t end = name.find_first_of(",) \t\n");
  name = name.substr(0, end);
  if (!name.starts_with("--") || name.size() <= 2 || names.vars.size() >= kMaxVarNames) return;
  if (!names.vars.emplace(name).second) return;
  scan_needle(lower, std::string(name) + ":", false, names, depth + 1);
}

void scan_needle(std::string_view lower, std::string_view needle, bool shorthand, CollectedNames& names, int depth) {
  for (size_t at = lower.find(needle); at != std::string_view::npos; at = lower.find(needle, at + 1)) {
    if (!counts_as_needle_start(lower, at)) continue;
    const size_t start = at + needle.size();
    size_t end = lower.find_first_of(";{}", start);
    if (end == std::string_view::npos) end = lower.size();
    const std::string_view value = lower.substr(start, end - start);
    size_t item_start = 0;
    bool first = true;
    while (item_start <= value.size()) {
      size_t comma = value.find(',', item_start);
      if (comma == std::string_view::npos) comma = value.size();
      std::string_view item = trim_family_item(value.substr(item_start, comma - item_start));
      if (shorthand && first) item = trim_family_item(shorthand_family(item));
      first = false;
      if (item.starts_with("var(")) {
        scan_custom_property(lower, item, names, depth);
      } else if (acceptable_name(item) && names.seen.emplace(item).second) {
        names.order.emplace_back(item);
      }
      item_start = comma + 1;
    }
  }
}

}  // namespace

std::vector<std::string> scan_font_family_names(std::string_view css) {
  const std::string lower = base::to_ascii_lower(css);
  CollectedNames names;
  scan_needle(lower, "font-family:", false, names);
  scan_needle(lower, "font:", true, names);
  return std::move(names.order);
}

std::optional<std::string_view> system_family_for(std::string_view css_name) {
  if (css_name.empty()) return std::nullopt;
  for (const FamilyAlias& alias : kFamilyAliases)
    if (alias.css_name == css_name) return alias.family;
  return std::nullopt;
}

}  // namespace shot
