#pragma once
// A cheap test run before a candidate rule is matched: what the rightmost
// compound of its selector asks of the element itself (its tag, classes and
// id as ancestor-filter hashes, being hovered or focused), read once when the
// sheets are compiled, against the element's keys, read once per element.
// A rule it rejects cannot match; one it passes is matched in full.
#include <array>
#include <cstdint>
#include <span>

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
};

SubjectFilter subject_filter(const CompiledSelector& compiled);

// False when the rule's subject cannot match the element.
bool subject_may_match(const SubjectFilter& filter, const ElementKeys& keys, const dom::Document& doc,
                       dom::NodeId node);

}  // namespace css
