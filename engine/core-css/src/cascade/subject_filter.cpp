// The pre-test of a candidate rule's rightmost compound (see
// css/subject_filter.h). Every test of a compound must hold for the compound
// to match (Selectors 4 §4), so a tag, class or id test whose hash the
// element lacks, or a :hover / :focus the element is not in, settles the rule.
#include "css/subject_filter.h"

#include <algorithm>

#include "css/pseudo_class.h"
#include "css/rule_index.h"

namespace css {

SubjectFilter subject_filter(const CompiledSelector& compiled) {
  SubjectFilter filter;
  if (compiled.tests.empty()) return filter;
  auto keep = [&](uint64_t hash) {
    if (filter.count < filter.hashes.size()) filter.hashes[filter.count++] = hash;
  };
  using Kind = SimpleTest::Kind;
  for (const SimpleTest& test : compiled.tests.back()) {
    switch (test.kind) {
      // A tag test ignores ASCII case and class and id tests compare exactly:
      // equal texts give equal hashes either way, the hash folding case.
      case Kind::Tag: keep(ancestor_hash(0, test.text)); break;
      case Kind::Class: keep(ancestor_hash(1, test.text)); break;
      case Kind::Id: keep(ancestor_hash(2, test.text)); break;
      case Kind::PseudoClass:
        // :root (and :scope, matched as it) holds on the html element alone.
        if (test.pseudo == PseudoClassKind::Root || test.pseudo == PseudoClassKind::Scope) keep(ancestor_hash(0, "html"));
        if (test.pseudo == PseudoClassKind::Hover) filter.hover = true;
        if (test.pseudo == PseudoClassKind::Focus || test.pseudo == PseudoClassKind::FocusVisible) filter.focus = true;
        if (test.pseudo == PseudoClassKind::FocusWithin) filter.focus_within = true;
        break;
      default: break;
    }
  }
  return filter;
}

bool subject_may_match(const SubjectFilter& filter, const ElementKeys& keys, const dom::Document& doc,
                       dom::NodeId node) {
  for (uint8_t i = 0; i < filter.count; ++i)
    if (!keys.contains(filter.hashes[i])) return false;
  if (filter.hover && !is_hovered(node)) return false;
  if (filter.focus && doc.focused() != node) return false;
  if (filter.focus_within && !doc.focused()) return false;
  return true;
}

}  // namespace css
