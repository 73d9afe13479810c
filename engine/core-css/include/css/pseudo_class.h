#pragma once
// Pseudo-classes decided from the document's attributes and tree, the
// focused element and the per-thread hovered set (Selectors 4 §§4-15).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "css/selector.h"
#include "dom/document.h"

namespace css {

// Nesting of selector-argument pseudo-classes (:is, :not, :has, ...) beyond
// this depth never matches, so a hostile selector cannot exhaust the stack.
inline constexpr int kMaxSelectorNesting = 32;

bool match_pseudo_class(const dom::Document& doc, dom::NodeId node, std::string_view part);

// A pseudo-class part read once: the lower-cased name and the argument inside
// the parentheses (a view into the part). None for a part that never matches:
// a pseudo-element, or a vendor-prefixed name other than -webkit-any.
struct PseudoClassParts {
  std::string name;
  std::string_view argument;
};
std::optional<PseudoClassParts> pseudo_class_parts(std::string_view part);
bool match_pseudo_class_named(const dom::Document& doc, dom::NodeId node, std::string_view lower_name,
                              std::string_view argument);
PseudoClassKind pseudo_class_kind(std::string_view lower_name);
// The same for a name read as `kind`, with the argument's items when they
// were compiled (null: read from the argument text).
bool match_pseudo_class_kind(const dom::Document& doc, dom::NodeId node, PseudoClassKind kind,
                             std::string_view lower_name, std::string_view argument, const SelectorItems* items);
// The items of a selector-list argument as the matcher splits them.
std::vector<std::string_view> selector_list_items(std::string_view argument);

// An+B (Selectors 4 §14.1) against a 1-based position.
bool nth_matches(std::string_view formula, int64_t position);

// The per-thread hovered set, replaced as a whole when the pointer moves.
void set_hovered_nodes(std::span<const dom::NodeId> nodes);
inline void set_hover_nodes(std::span<const dom::NodeId> nodes) { set_hovered_nodes(nodes); }
bool is_hovered(dom::NodeId node);

// The checkedness of checkboxes and radio buttons and the selectedness of
// options as script and the user left them (HTML §4.16.3 :checked), which
// the bindings keep; without a reader installed, their attributes.
using ControlStateReader = bool (*)(const dom::Document& doc, dom::NodeId node);
void set_control_state_readers(ControlStateReader checkedness, ControlStateReader selectedness);
bool control_checkedness(const dom::Document& doc, dom::NodeId node);
bool option_selectedness_now(const dom::Document& doc, dom::NodeId node);

// Element children of the node's parent in order (the node alone without a parent).
std::vector<dom::NodeId> element_siblings(const dom::Document& doc, dom::NodeId node);
std::vector<dom::NodeId> same_type_siblings(const dom::Document& doc, dom::NodeId node);
// The node's 1-based place among those siblings (of its tag when `same_type`),
// counted from the last when `from_end`; 0 when the parent does not list it.
int64_t sibling_position(const dom::Document& doc, dom::NodeId node, bool same_type, bool from_end);
// Whether those siblings are exactly one element.
bool is_only_sibling(const dom::Document& doc, dom::NodeId node, bool same_type);

std::string element_language(const dom::Document& doc, dom::NodeId node);
bool is_disabled(const dom::Document& doc, dom::NodeId node);
bool is_text_entry_control(const dom::Document& doc, dom::NodeId node, std::string_view lower_tag);
// text, search, url, tel, email, password, number and the date and time types.
bool is_text_entry_input_type(std::string_view lower_type);
bool is_empty_element(const dom::Document& doc, dom::NodeId node);

}  // namespace css
