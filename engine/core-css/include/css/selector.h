#pragma once
// The selector engine: one complex selector compiled into tokens and
// compound parts, matched right to left against an element of a document.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dom/document.h"

namespace css {

// The simple-selector texts of one compound in written order, escapes
// outside parentheses and brackets resolved («div», «.a», «:hover», «[x=y]»).
using CompoundParts = std::shared_ptr<const std::vector<std::string>>;
using SelectorTokens = std::shared_ptr<const std::vector<std::string>>;

struct CompiledSelector;

// A pseudo-class name read as a number; Is stands for :is() and its aliases
// :where(), :matches(), :any() and :-webkit-any(); Unknown never matches.
enum class PseudoClassKind : uint8_t {
  Unknown, Is, Not, Has, Host, Root, Scope, Empty, FirstChild, LastChild, OnlyChild, FirstOfType, LastOfType,
  OnlyOfType, NthChild, NthLastChild, NthOfType, NthLastOfType, Link, AnyLink, Hover, Focus, FocusWithin,
  FocusVisible, Lang, Dir, Enabled, Disabled, Checked, Default, Required, Optional, Valid, Invalid, ReadWrite,
  ReadOnly, PlaceholderShown, Defined
};

// The items of a selector-list argument, compiled; null for an empty item.
using SelectorItems = std::vector<std::shared_ptr<const CompiledSelector>>;

// One simple selector sorted by what it tests, read once at compilation.
struct SimpleTest {
  // Never: a pseudo-element part ("::x") or an unknown vendor pseudo-class,
  // which no element matches. PseudoClass keeps its lower-cased name in
  // `wanted` and its argument in `argument`.
  enum class Kind : uint8_t { Any, Tag, Class, Id, Attribute, PseudoClass, Never };
  Kind kind = Kind::Any;
  // The part's text; the name alone for classes and ids. For attributes, the
  // test's name and wanted value (folded when the test ignores case).
  std::string_view text;
  std::string wanted;
  std::string_view argument;
  enum class Op : uint8_t { Exists, Equals, DashMatch, Includes, Prefix, Suffix, Substring };
  Op op = Op::Exists;
  bool fold_case = false;
  // No flag given, and the attribute is one whose values an HTML element of
  // an HTML document matches without regard to ASCII case (HTML §4.16.2).
  bool html_fold_case = false;
  PseudoClassKind pseudo = PseudoClassKind::Unknown;
  // For :is(), :not() and :host(): the argument's items, compiled with the
  // selector; null past the nesting depth that never matches.
  std::shared_ptr<const SelectorItems> items;
};

struct CompiledSelector {
  SelectorTokens tokens;               // compounds and the combinators "+", ">", "~"
  std::vector<CompoundParts> compounds;  // parallel to tokens; empty for combinators
  // Parallel to tokens: the combinator character ('+', '>', '~') or 0, and
  // each compound's simple selectors (views into `compounds`).
  std::vector<char> combinators;
  std::vector<std::vector<SimpleTest>> tests;
};

struct Specificity {
  uint32_t ids = 0;
  uint32_t classes = 0;
  uint32_t types = 0;
  auto operator<=>(const Specificity&) const = default;
};

// Whether the text parses as a selector list (Selectors 4 §18) with the
// pseudo-classes and pseudo-elements a browser knows and no namespace
// prefix declared: what the query natives check before they match.
bool is_valid_selector_list(std::string_view text);

// --- Text-level operations (Selectors 4 §3, §17).
// One space put on each side of "+", ">" and "~" outside parentheses and brackets.
std::string space_combinators(std::string_view selector);
// Pieces between white space outside parentheses and brackets.
std::vector<std::string_view> split_selector_tokens(std::string_view text);
// split_selector_tokens of space_combinators of the selector, as views into
// the selector itself (a combinator's token is its one character).
std::vector<std::string_view> selector_tokens(std::string_view selector);
inline std::vector<std::string_view> split_selector_parts(std::string_view text) {
  return split_selector_tokens(text);
}
std::vector<std::string> split_compound(std::string_view compound);
Specificity selector_specificity(std::string_view selector);

// The selector's tokens as owned texts.
SelectorTokens make_selector_tokens(std::string_view selector);
// Per-thread text caches (at most 32,768 entries each, then emptied).
SelectorTokens cached_selector_tokens(std::string_view selector);
CompoundParts cached_compound_parts(std::string_view compound);
std::shared_ptr<const CompiledSelector> cached_compiled_selector(std::string_view selector);

// --- Compilation and matching.
std::shared_ptr<const CompiledSelector> compile_selector(std::string_view selector);
bool match_compiled(const dom::Document& doc, dom::NodeId node, const CompiledSelector& selector);
bool match_selector(const dom::Document& doc, dom::NodeId node, std::span<const std::string> parts);

// DOM "scope-match a selectors string": while one lives, :scope matches
// `root` of `doc` (the element querySelector, matches or closest was called
// on) rather than the root element. The one made last holds until it ends.
class ScopingRoot {
 public:
  ScopingRoot(const dom::Document& doc, dom::NodeId root);
  ~ScopingRoot();
  ScopingRoot(const ScopingRoot&) = delete;
  ScopingRoot& operator=(const ScopingRoot&) = delete;

 private:
  const dom::Document* saved_doc_;
  dom::NodeId saved_root_;
};

// Queries for script and other callers: one complex selector (a comma is an
// ordinary character here; split lists at top-level commas first).
bool matches_selector_text(const dom::Document& doc, dom::NodeId node, std::string_view selector);
std::vector<dom::NodeId> collect_matching(std::span<const dom::NodeId> nodes, const dom::Document& doc,
                                          std::string_view selector);

// The ids that are in range and are elements, in order.
std::vector<dom::NodeId> keep_elements(std::span<const dom::NodeId> nodes, const dom::Document& doc);

// --- Class tokens of an element, cached per thread.
struct ClassToken {
  uint64_t hash;  // class_hash of the token
  std::string text;
};
using ClassTokens = std::vector<ClassToken>;

// The 64-bit hash of a class name, ASCII case folded (shared with the
// cascade's ancestor filter).
uint64_t class_hash(std::string_view name);
std::vector<std::pair<uint64_t, std::string>> class_tokens_with_hashes(std::string_view class_attribute);

std::shared_ptr<const ClassTokens> class_tokens(const dom::Document& doc, dom::NodeId node);
void reset_class_token_cache();
// Records the document about to be matched (the cascade entry calls this
// before styling; the queries compare it and empty the cache on a change).
void stamp_query_document(const dom::Document& doc);

}  // namespace css
