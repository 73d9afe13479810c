#pragma once
// Matching skipped for an element whose match inputs equal an earlier
// element's, as browsers share styles between "style sharing candidates".
//
// An element's match inputs are what a rule could test of it and of its
// ancestors: the tag, the id, the class words and the attributes any
// selector of the sheets names (or a pseudo-class reads), and the same of
// every ancestor, held as the parent's match class (elements with equal
// inputs, and so equal ancestors, get one class). The tree around an element
// is not in its inputs: a rule that tests position, siblings, children or
// the hovered and focused elements (`:nth-child`, `+`, `~`, `:empty`,
// `:has()`, `:hover`, ...) is marked at the start, and an element that
// reaches the full match of such a rule (past the bucket, ancestor-filter
// and subject pre-tests, which read the inputs alone) keeps its matched list
// to itself.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "css/cascade.h"
#include "css/element_keys.h"
#include "css/rule_index.h"

namespace css {

class MatchSharing {
 public:
  explicit MatchSharing(const RuleIndex& index);

  // Whether the compiled selector's result can depend on more than the
  // match inputs of the element and its ancestors.
  bool reads_tree(uint32_t compiled) const { return compiled >= reads_tree_.size() || reads_tree_[compiled]; }

  // Writes the element's match inputs under the parent's match class to
  // `key`, unambiguously (every text is length-prefixed).
  void write_key(const dom::ElementData& element, const ElementKeys& keys, uint32_t parent_class,
                 std::string& key) const;

 private:
  void read_selector(const CompiledSelector& selector, int depth, bool& reads_tree);
  void note_attribute(std::string name);
  bool names_attribute(std::string_view name) const;

  std::vector<bool> reads_tree_;  // by compiled selector
  // Lower-cased attribute names some selector tests ("class" and "id" too
  // when a selector reads their text whole), looked up by their length
  // first (bit n: a name of n bytes, 63 for longer), then in order while
  // they are few, by hash past that.
  std::vector<std::string> attributes_;
  std::unordered_set<std::string, base::RandomHash> attribute_set_;
  uint64_t attribute_lengths_ = 0;
};

// A candidate rule that passed the bucket, ancestor-filter and subject
// pre-tests, which read the match inputs alone: every element of a match
// class has the same ones, in the same order.
struct SharedCandidate {
  IndexEntry entry;
  bool reads_tree = false;
  bool matched = false;  // for the element that recorded it
  bool now = false;      // for the element at hand, when it reads the tree
};

// What the elements of one match class matched: the first element's
// candidates (each with what it gave the first element) and its
// declarations in cascade order.
struct SharedMatch {
  uint32_t match_class = 0;
  bool recorded = false;
  std::vector<SharedCandidate> candidates;
  std::vector<MatchedDeclaration> matched;
};

using SharedMatches = std::unordered_map<std::string, SharedMatch, base::RandomHash, base::StringEq>;

}  // namespace css
