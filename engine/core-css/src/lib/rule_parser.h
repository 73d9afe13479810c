#pragma once
// Internal state of one style-sheet parse, shared by the rule-list and the
// style-rule readers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/hash.h"
#include "css/stylesheet.h"

namespace css {

inline constexpr uint16_t kMaxLayerIndex = 65534;
inline constexpr int kMaxStyleRuleDepth = 16;
inline constexpr size_t kMaxNestedSelectors = 64;
// What one made selector costs the expansion budget beyond its bytes.
inline constexpr size_t kSelectorOverhead = 32;

// The full layer names of one parse, in order of registration.
struct LayerList {
  std::vector<std::string> names;
  std::unordered_map<std::string, uint16_t, base::RandomHash, base::StringEq> index;
};

struct ParseContext {
  float viewport_width = 0;
  LayerList layers;
  // Bytes that nesting, @scope, @container and layer names may make beyond
  // the input: each of them can multiply text, and a hostile sheet must not
  // turn a small input into an unbounded output.
  size_t expansion_budget = 0;

  bool spend(size_t bytes) {
    if (bytes > expansion_budget) {
      expansion_budget = 0;
      return false;
    }
    expansion_budget -= bytes;
    return true;
  }
};

// The roots of an @scope start list and the :not() exclusions of its end list.
struct ScopeParts {
  std::vector<std::string_view> roots;
  std::string exclusions;
};
ScopeParts scope_parts(std::string_view scope_start, std::string_view scope_end);
// Appends the scoped forms of `selector`, taking their bytes from `budget`;
// false when the budget runs out.
bool scope_selector_into(std::string_view selector, const ScopeParts& parts, size_t& budget,
                         std::vector<std::string>& out);

// Appends the rules of `text`; `nesting` counts the conditional blocks around it.
void parse_rule_list(ParseContext& ctx, std::string_view text, std::string_view layer_prefix,
                     uint16_t layer, Stylesheet& out, int nesting);

// Appends the rule and the rules nested in it (CSS Nesting §3).
void parse_style_rule(ParseContext& ctx, std::string_view prelude, std::string_view body,
                      const std::vector<std::string>* parents, uint16_t layer, Stylesheet& out,
                      int depth);

// The 1-based index of the layer `prefix.name`, registering it when new; 0 for
// an empty name; nullopt when the expansion budget is spent.
std::optional<uint16_t> register_layer(ParseContext& ctx, std::string_view prefix,
                                       std::string_view name);

}  // namespace css
