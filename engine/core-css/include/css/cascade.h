#pragma once
// The per-element cascade: matched declarations sorted by importance, layer,
// specificity and order over inherited values and presentational hints, the
// style attribute, custom properties, fix-ups and pseudo-element styles.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/hash.h"
#include "css/ancestor_filter.h"
#include "css/computed_style.h"
#include "css/rule_index.h"
#include "dom/document.h"

namespace css {

// A style table's keys are node ids (and node ids moved past the document by
// a pseudo-element kind's offset): numbers the document hands out in order,
// which page content cannot choose. Taken as their own hash they fill the
// buckets in node order, so the tree walk's stores and its look-ups of
// earlier siblings stay near one another in memory; a keyed hash would send
// each one to a random bucket.
struct StyleKeyHash {
  size_t operator()(uint64_t key) const { return static_cast<size_t>(key); }
};

using StyleTable = std::unordered_map<uint64_t, ComputedStyle, StyleKeyHash>;

// The 44 properties an element takes from its parent, in order.
extern const std::array<std::string_view, 45> INHERITED_PROPERTIES;
bool is_inherited_property(std::string_view name);

struct MatchedDeclaration {
  uint64_t order;
  uint32_t layer_key;
  uint32_t a, b, c;
  const Declaration* declaration;
  // Sort keys: importance over the layer key; ids over classes; the position
  // among the element's matched declarations.
  uint64_t rank = 0;
  uint64_t specificity_high = 0;
  uint32_t sequence = 0;
};

// Styles `node` and everything below it (shadow trees included) into `table`.
// The walk keeps an explicit stack, so document depth never decides stack use.
void style_element(const dom::Document& doc, dom::NodeId node, const RuleList& rules, const RuleIndex& index,
                   const ComputedStyle& parent_style, const AncestorFilter& filter, float root_font_size,
                   const ContainerContext* containers, StyleTable& table);

// Whether one selector of a rule of the given origin applies to the element,
// given the shadow tree it lies in (if any).
bool rule_applies(const dom::Document& doc, dom::NodeId node, std::optional<dom::NodeId> shadow_root,
                  uint64_t origin, uint64_t scope, std::string_view selector, const CompiledSelector& compiled);

// Folds the element's custom-property declarations (rule ones in cascade
// order, then the style attribute's) into a scope over the parent's.
void resolve_custom_properties(ComputedStyle& style, const std::vector<const Declaration*>& rule_custom,
                               const ComputedStyle& parent);

}  // namespace css
