#pragma once
// The style-sheet parser: one CSS text becomes a flat list of style rules.
// Nesting, @layer, @scope and @container are resolved into plain rules and
// @media / @supports are decided while parsing. Malformed CSS is dropped
// silently; nothing here fails.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "css/property_ids.h"
#include "css/shared_text.h"

namespace css {

class PropertyMap;

// What the cascade stores for one declaration, made once when its rules are
// compiled, so the maps it wins in share these texts instead of each making
// its own: a cache of the value, not a part of what the declaration says.
struct DeclarationStore {
  HeldText text;  // a longhand stored as written: its value
  std::shared_ptr<const PropertyMap> longhands;  // a shorthand: what it sets
  bool has_var = false;  // the shorthand's value holds var(): it clears some longhands first
  bool operator==(const DeclarationStore&) const { return true; }
};

struct Declaration {
  std::string property;  // trimmed; ASCII-lowercased unless it starts with "--"
  std::string value;     // trimmed, case kept, without the importance marker
  bool important = false;
  // The property's number when the property table knows the name (set by the
  // parser, so the cascade stores the value without looking the name up).
  std::uint16_t number = kUnknownPropertyNumber;
  // What the cascade stores, made when the rules are compiled.
  DeclarationStore stored;
  bool operator==(const Declaration&) const = default;
};

struct ContainerCondition {
  std::string query;                 // the condition text from its first "(" on
  std::optional<std::string> name;   // the container name written before it
  bool operator==(const ContainerCondition&) const = default;
};

using ContainerList = std::shared_ptr<const std::vector<ContainerCondition>>;

struct StyleRule {
  std::vector<std::string> selectors;  // one complex selector each, trimmed, non-empty
  std::vector<Declaration> declarations;
  ContainerList containers;  // outermost first; null outside any @container
  uint16_t layer = 0;        // 0 outside @layer, else the 1-based layer index
};

using Stylesheet = std::vector<StyleRule>;

// Viewport width used for style texts read outside a layout pass.
inline constexpr float kUnboundedViewportWidth = 1e9f;

Stylesheet parse_stylesheet(std::string_view css, float viewport_width);
Stylesheet parse_stylesheet_unbounded(std::string_view css);

// Copy of the text without /* ... */ comments (quotes are not considered).
std::string strip_comments(std::string_view css);

// Cuts a declaration block at the ";" outside quotes and brackets; pieces untrimmed.
std::vector<std::string_view> parse_declaration_block(std::string_view block);
std::optional<Declaration> parse_declaration(std::string_view text);
std::vector<Declaration> parse_declarations(const std::vector<std::string_view>& texts);

// Cuts at "," outside parentheses and brackets; pieces untrimmed, the last always kept.
std::vector<std::string_view> split_top_level_commas(std::string_view text);

// The trimmed content of the first parenthesised group and the text after it;
// both empty when there is no complete group.
std::pair<std::string, std::string_view> take_parenthesized(std::string_view text);

// The selector rewritten for each root of an @scope start list, with the
// scope end excluded through :not(... *).
std::vector<std::string> scope_selector(std::string_view selector, std::string_view scope_start,
                                        std::string_view scope_end);

}  // namespace css
