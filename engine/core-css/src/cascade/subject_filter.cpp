// The pre-test of a candidate rule's rightmost compound (see
// css/subject_filter.h). Every test of a compound must hold for the compound
// to match (Selectors 4 §4), so a tag, class or id test whose hash the
// element lacks, or a :hover / :focus the element is not in, settles the rule.
#include "css/subject_filter.h"

#include <algorithm>

#include "css/pseudo_class.h"
#include "css/rule_index.h"

namespace css {

namespace {

// The tag, class and id hashes of a compound's tests (three at most), and
// calls `pseudo` with each pseudo-class test.
template <class Pseudo>
uint8_t compound_hashes(const std::vector<SimpleTest>& compound, std::array<uint64_t, 3>& hashes, Pseudo pseudo) {
  uint8_t count = 0;
  auto keep = [&](uint64_t hash) {
    if (count < hashes.size()) hashes[count++] = hash;
  };
  using Kind = SimpleTest::Kind;
  for (const SimpleTest& test : compound) {
    switch (test.kind) {
      // A tag test ignores ASCII case and class and id tests compare exactly:
      // equal texts give equal hashes either way, the hash folding case.
      case Kind::Tag: keep(ancestor_hash(0, test.text)); break;
      case Kind::Class: keep(ancestor_hash(1, test.text)); break;
      case Kind::Id: keep(ancestor_hash(2, test.text)); break;
      case Kind::PseudoClass: pseudo(test.pseudo, keep); break;
      default: break;
    }
  }
  return count;
}

}  // namespace

SubjectFilter subject_filter(const CompiledSelector& compiled) {
  SubjectFilter filter;
  if (compiled.tests.empty()) return filter;
  filter.count = compound_hashes(compiled.tests.back(), filter.hashes, [&](PseudoClassKind kind, auto keep) {
    // :root (and :scope, matched as it) holds on the html element alone.
    if (kind == PseudoClassKind::Root || kind == PseudoClassKind::Scope) keep(ancestor_hash(0, "html"));
    if (kind == PseudoClassKind::Hover) filter.hover = true;
    if (kind == PseudoClassKind::Focus || kind == PseudoClassKind::FocusVisible) filter.focus = true;
    if (kind == PseudoClassKind::FocusWithin) filter.focus_within = true;
  });
  // Compounds and combinators alternate where the combinator is written; a
  // descendant combinator has no entry of its own.
  const size_t n = compiled.combinators.size();
  if (n >= 3 && compiled.tests.size() == n && (compiled.combinators[n - 2] == '+' || compiled.combinators[n - 2] == '~') &&
      compiled.combinators[n - 3] == 0) {
    filter.sibling = compiled.combinators[n - 2];
    filter.sibling_count = compound_hashes(compiled.tests[n - 3], filter.sibling_hashes, [](PseudoClassKind, auto) {});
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

bool sibling_may_match(const SubjectFilter& filter, const SiblingKeys& siblings) {
  if (filter.sibling == 0 || !siblings.known) return true;
  if (!siblings.has_previous) return false;
  for (uint8_t i = 0; i < filter.sibling_count; ++i) {
    const uint64_t hash = filter.sibling_hashes[i];
    if (!(filter.sibling == '+' ? siblings.previous : siblings.earlier).contains(hash)) return false;
  }
  return true;
}

}  // namespace css
