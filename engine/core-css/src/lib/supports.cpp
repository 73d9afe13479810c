// Feature queries (CSS Conditional 3 §6.1, @supports) answered from fixed
// tables of what the engine implements.
#include <algorithm>
#include <array>
#include <span>

#include "base/ascii.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "css/supports.h"
#include "lib/text_scan.h"

namespace css {

namespace {

// Evaluates a feature query by recursive descent over its text. eval_condition strips "not", cuts
// at "and" or "or" and hands a parenthesized group to declaration_test, which answers from the
// tables or calls back for a nested condition. The depth passed along grows with each such step
// and bounds the recursion. The tables cover only some properties: this one lists names that fail
// whatever their value, and the keyword lists below restrict the values of others.
constexpr std::array<std::string_view, 7> kUnsupportedProperties = {
    "anchor-name",     "offset-path",        "paint-order",         "view-timeline",
    "position-anchor", "animation-timeline", "view-transition-name"};

// These pass before a property's own keyword list is looked at, so "display: inherit" holds
// although kDisplayValues lacks it.
constexpr std::array<std::string_view, 5> kWideKeywords = {"unset", "revert", "inherit", "initial",
                                                           "revert-layer"};

constexpr std::string_view kFloatValues[] = {"none", "left", "right", "inline-start", "inline-end", "both"};
// A value is compared as one whole string, so the two-word forms match only in this word order and
// with a single space.
constexpr std::string_view kDisplayValues[] = {
    "block",        "inline",          "inline-block",       "flex",           "inline-flex",
    "grid",         "inline-grid",     "flow-root",          "none",           "contents",
    "table",        "inline-table",    "table-row",          "table-row-group", "table-header-group",
    "table-footer-group", "table-cell", "table-column",      "table-column-group", "table-caption",
    "list-item",    "block flow",      "block flex",         "block grid",     "inline flow",
    "inline flex"};
constexpr std::string_view kPositionValues[] = {"static", "relative", "absolute", "fixed", "sticky"};
constexpr std::string_view kOverflowValues[] = {"visible", "hidden", "scroll", "auto", "clip", "overlay"};
constexpr std::string_view kFlexWrapValues[] = {"nowrap", "wrap", "wrap-reverse"};
constexpr std::string_view kVisibilityValues[] = {"visible", "hidden", "collapse"};
constexpr std::string_view kBoxSizingValues[] = {"content-box", "border-box"};
constexpr std::string_view kTextAlignValues[] = {"left", "right", "center", "justify", "start", "end", "match-parent"};
constexpr std::string_view kFontStyleValues[] = {"normal", "italic", "oblique"};
constexpr std::string_view kObjectFitValues[] = {"fill", "contain", "cover", "none", "scale-down"};
constexpr std::string_view kWhiteSpaceValues[] = {"normal", "pre", "nowrap", "pre-wrap", "pre-line", "break-spaces"};
constexpr std::string_view kWritingModeValues[] = {"horizontal-tb", "vertical-rl", "vertical-lr"};
constexpr std::string_view kTableLayoutValues[] = {"auto", "fixed"};
constexpr std::string_view kTextTransformValues[] = {"none", "capitalize", "uppercase", "lowercase", "full-width"};
constexpr std::string_view kFlexDirectionValues[] = {"row", "row-reverse", "column", "column-reverse"};
constexpr std::string_view kBlendModeValues[] = {
    "normal",     "multiply",   "screen",     "overlay",    "darken",     "lighten",
    "color-dodge", "color-burn", "hard-light", "soft-light", "difference", "exclusion",
    "hue",        "saturation", "color",      "luminosity", "plus-lighter"};
constexpr std::string_view kBorderCollapseValues[] = {"collapse", "separate"};
constexpr std::string_view kListStylePositionValues[] = {"inside", "outside"};

// Values is a view of one of the arrays above, which lets several properties share a list, as the
// three overflow properties do.
struct KeywordProperty {
  std::string_view name;
  std::span<const std::string_view> values;
};

constexpr KeywordProperty kKeywordProperties[] = {
    {"float", kFloatValues},
    {"clear", kFloatValues},
    {"display", kDisplayValues},
    {"position", kPositionValues},
    {"overflow", kOverflowValues},
    {"overflow-x", kOverflowValues},
    {"overflow-y", kOverflowValues},
    {"flex-wrap", kFlexWrapValues},
    {"visibility", kVisibilityValues},
    {"box-sizing", kBoxSizingValues},
    {"text-align", kTextAlignValues},
    {"font-style", kFontStyleValues},
    {"object-fit", kObjectFitValues},
    {"white-space", kWhiteSpaceValues},
    {"writing-mode", kWritingModeValues},
    {"table-layout", kTableLayoutValues},
    {"text-transform", kTextTransformValues},
    {"flex-direction", kFlexDirectionValues},
    {"mix-blend-mode", kBlendModeValues},
    {"background-blend-mode", kBlendModeValues},
    {"border-collapse", kBorderCollapseValues},
    {"list-style-position", kListStylePositionValues},
};

// A linear search, so the tables need no order, unlike a list meant for binary search. It serves
// both std::array and std::span.
template <class List>
bool contains(const List& list, std::string_view s) {
  return std::find(std::begin(list), std::end(list), s) != std::end(list);
}

// Declared ahead because declaration_test and eval_condition call each other.
bool eval_condition(std::string_view text, int depth);

// Cuts at the exact operator bytes at parenthesis depth 0; empty when it never cuts.
std::vector<std::string_view> cut_at_operator(std::string_view text, std::string_view op) {
  // The callback returns how many bytes to cut out at i, or 0 for no cut. The spaces are part of
  // op, so letters inside a longer word do not match.
  auto pieces = split_at_depth_zero(text, [&](size_t i) { return text.compare(i, op.size(), op) == 0 ? op.size() : 0; });
  // A single piece means that the operator was not found; the empty result lets the caller try the
  // next form.
  if (pieces.size() < 2) return {};
  return pieces;
}

// "(property: value)": whether the engine takes the declaration.
bool declaration_test(std::string_view inner, int depth) {
  size_t colon = inner.find(':');
  // Without a colon this cannot be a declaration, so the text is read as a condition in its own
  // right.
  if (colon == std::string_view::npos) return eval_condition(inner, depth + 1);
  std::string property = base::to_ascii_lower(trim(inner.substr(0, colon)));
  // A parenthesis before the first colon shows a nested condition: for "(float: left) and (top:
  // 0)" the supposed property is "(float". The original text is passed on, not the lowered copy.
  if (property.find('(') != std::string::npos) return eval_condition(inner, depth + 1);
  // Tested before the wide keywords, so "paint-order: inherit" is false too.
  if (contains(kUnsupportedProperties, property)) return false;
  std::string value = base::to_ascii_lower(trim(inner.substr(colon + 1)));
  if (contains(kWideKeywords, value)) return true;
  // A property found here is decided by its list alone: "position: sticky" holds and "position:
  // center" does not.
  for (const KeywordProperty& p : kKeywordProperties)
    if (p.name == property) return contains(p.values, value);
  // A property in neither table passes with any value that is not empty. One that the engine lacks
  // therefore has to be listed in kUnsupportedProperties to test false.
  return !value.empty();
}

bool starts_with_not(std::string_view text) {
  // The size check makes text[3] readable below, and a bare "not" does not count as an operator.
  if (text.size() <= 3 || !text.starts_with("not")) return false;
  if (text[3] == '(') return true;
  size_t pos = 3;
  // A longer word that begins with "not" fails here, since a letter follows instead of white
  // space.
  return base::is_white_space(base::utf8_next(text, pos));
}

bool eval_condition(std::string_view text, int depth) {
  // The answer at the limit is false for this part only; a "not" further out still turns it into
  // true.
  if (depth > kMaxNesting) return false;
  text = trim(text);
  bool negate = false;
  // Each "not" flips the flag, so two in a row cancel out.
  while (starts_with_not(text)) {
    negate = !negate;
    text = trim(text.substr(3));
  }
  bool result;
  // Only operators outside parentheses are cut here. One inside a group is found when the group's
  // own text comes back through declaration_test.
  if (auto pieces = cut_at_operator(text, " and "); !pieces.empty()) {
    result = std::all_of(pieces.begin(), pieces.end(),
                         [&](std::string_view p) { return eval_condition(p, depth + 1); });
  } else if (auto alternatives = cut_at_operator(text, " or "); !alternatives.empty()) {
    result = std::any_of(alternatives.begin(), alternatives.end(),
                         [&](std::string_view p) { return eval_condition(p, depth + 1); });
  } else if (text.empty()) {
    result = false;
  } else if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    // Tried after the cuts because "(a) and (b)" also begins with "(" and ends with ")"; stripping
    // those two would leave "a) and (b".
    result = declaration_test(text.substr(1, text.size() - 2), depth);
  } else if (text.starts_with("selector(")) {
    // The argument is not parsed: any selector passes unless its text contains ":has". The 9 is
    // the length of "selector(".
    result = text.substr(9).find(":has") == std::string_view::npos;
  } else {
    // A form not known here counts as unsupported, so with "not" in front it becomes true.
    result = false;
  }
  // On two bools this is an exclusive or: the result is flipped exactly when negate is set.
  return result != negate;
}

}  // namespace

bool eval_supports(std::string_view condition) { return eval_condition(condition, 0); }

bool supports(std::string_view condition) { return eval_supports(condition); }

}  // namespace css
