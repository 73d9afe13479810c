#pragma once
// A cheap test run before a candidate rule is matched: what the rightmost
// compound of its selector asks of the element itself (its tag, classes and
// id as ancestor-filter hashes, being hovered or focused), read once when the
// sheets are compiled, against the element's keys, read once per element.
// A rule it rejects cannot match; one it passes is matched in full.
//
// The same of the compound left of a "+" or "~" that ends the selector
// (`legend + *`, `.btn-check:checked + .btn`), against the keys of the
// element's previous element sibling and a filter of all its earlier ones,
// which the cascade walk gathers as it goes. That test reads the tree, so
// it runs where the full match would, after a shared match's recording.
#include <array>
#include <cstdint>
#include <span>

#include "css/ancestor_filter.h"
#include "css/element_keys.h"
#include "css/selector.h"
#include "dom/document.h"

namespace css {

struct SubjectFilter {
  // Hashes the element's keys must all contain (at most three are kept:
  // fewer only lets more through to the full match).
  std::array<uint64_t, 3> hashes{};
  uint8_t count = 0;
  bool hover = false;         // :hover
  bool focus = false;         // :focus or :focus-visible: the focused element itself
  bool focus_within = false;  // :focus-within: some element focused
  // The compound left of a final "+" ('+') or "~" ('~'), else 0, and the
  // hashes one of the element's earlier siblings (the one just before, for
  // '+') must contain.
  char sibling = 0;
  std::array<uint64_t, 3> sibling_hashes{};
  uint8_t sibling_count = 0;
};

// What an element's earlier element siblings are, as the walk reads them;
// `known` false where the walk did not read them (an element styled on its
// own, without its siblings), and nothing is rejected then.
struct SiblingKeys {
  bool known = false;
  bool has_previous = false;
  AncestorFilter previous;  // the keys of the previous element sibling
  AncestorFilter earlier;   // the keys of every earlier element sibling
};

SubjectFilter subject_filter(const CompiledSelector& compiled);

// False when the rule's subject cannot match the element.
bool subject_may_match(const SubjectFilter& filter, const ElementKeys& keys, const dom::Document& doc,
                       dom::NodeId node);

// False when the rule's sibling compound cannot match.
bool sibling_may_match(const SubjectFilter& filter, const SiblingKeys& siblings);

}  // namespace css
