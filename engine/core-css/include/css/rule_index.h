#pragma once
// The compiled rules of one cascade (user-agent, element-hiding, page and
// shadow-root sheets) with buckets by id, class and tag and the ancestor
// hashes of every selector.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/hash.h"
#include "css/rule_bucket_key.h"
#include "css/selector.h"
#include "css/stylesheet.h"
#include "css/subject_filter.h"
#include "dom/node.h"

namespace css {

inline constexpr uint64_t kUserAgentOrigin = 0;
inline constexpr uint64_t kAuthorOrigin = 1;
inline constexpr uint64_t kShadowOrigin = 2;

struct CompiledRule {
  uint64_t origin = kUserAgentOrigin;
  uint64_t scope = 0;  // the shadow root for shadow-origin rules
  StyleRule rule;
};

struct IndexEntry {
  uint32_t rule, selector, hash_start, hash_count, compiled;
};

struct PseudoEntry {
  std::string base;  // the selector without its pseudo-element, "*" when empty
  uint32_t rule, selector, hash_start, hash_count, compiled;
  uint8_t kind;  // PseudoElementKind
  // Whether the rule declares "content", without which a ::before or
  // ::after box is not made.
  bool declares_content = false;
};

enum PseudoElementKind : uint8_t { kBefore = 0, kAfter = 1, kPlaceholder = 2, kMarker = 3, kFirstLetter = 4 };
inline constexpr int kPseudoElementKinds = 5;
// The style-table key offset of each pseudo-element kind.
inline constexpr uint64_t kPseudoKeyOffset[kPseudoElementKinds] = {0x400000000000, 0x500000000000, 0x600000000000,
                                                                    0x700000000000, 0x780000000000};

struct RuleIndex {
  std::vector<IndexEntry> universal;
  std::vector<uint64_t> hashes;
  std::vector<std::shared_ptr<const CompiledSelector>> compiled;
  // Parallel to `compiled`: each selector's pre-test, made once every
  // bucketed entry has dropped its key test.
  std::vector<SubjectFilter> subjects;
  std::vector<PseudoEntry> pseudo;
  std::vector<uint32_t> pseudo_universal;
  BucketMap<IndexEntry> ids, classes, tags;
  // Otherwise universal entries whose subject needs an attribute, by its
  // lower-cased name (the element's attribute names are stored so).
  BucketMap<IndexEntry> attributes;
  // Otherwise universal entries of the form «.c > subject», by the class the
  // parent needs.
  BucketMap<IndexEntry> parent_classes;
  BucketMap<uint32_t> pseudo_ids, pseudo_classes, pseudo_tags;
};

using RuleList = std::vector<CompiledRule>;

struct ShadowSheet {
  dom::NodeId root;
  std::string text;
};

struct CompiledSheets {
  std::shared_ptr<const RuleList> rules;
  std::shared_ptr<const RuleIndex> index;
};

CompiledSheets compile_sheets(std::string_view author_sheet, float viewport_width, bool quirks, bool dark_scheme,
                              std::string_view element_hiding, const std::vector<ShadowSheet>& shadow_sheets);

// The pre-filter hashes of the ancestors a selector requires, sorted, unique.
std::vector<uint64_t> ancestor_hashes(std::string_view selector);
// The same for a selector compiled from a trimmed text, read from its tokens.
std::vector<uint64_t> compiled_ancestor_hashes(const CompiledSelector& compiled);
// The hash of a tag (kind 0), class (1) or id (2) name, ASCII case folded.
uint64_t ancestor_hash(int kind, std::string_view name);

// The built-in sheets.
std::string_view user_agent_sheet();
std::string_view quirks_sheet();
std::string_view dark_scheme_sheet();

}  // namespace css
