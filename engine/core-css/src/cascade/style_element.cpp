// The per-element cascade (CSS Cascade 5 §6): candidates from the rule
// index buckets, the ancestor pre-filter, matching, sorting by importance,
// layer, specificity and order, then the style attribute, custom properties,
// fix-ups and pseudo-elements. The tree walk keeps an explicit stack.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <deque>
#include <memory>
#include <span>
#include <unordered_map>

#include "base/ascii.h"
#include "base/invariant.h"
#include "base/unicode.h"
#include "cascade/cascade_fixups.h"
#include "cascade/match_sharing.h"
#include "cascade/shared_cell_edges.h"
#include "css/apply_declaration.h"
#include "css/cascade.h"
#include "css/cascade_stores.h"
#include "css/container_query.h"
#include "css/presentational_hints.h"
#include "css/pseudo_class.h"
#include "css/quirky_length.h"
#include "css/style_settings.h"
#include "css/value_validity.h"
#include "lib/text_scan.h"

namespace css {

namespace {

bool is_custom(std::string_view name) { return name.size() >= 2 && name.starts_with("--"); }

// User-agent important declarations (the element-hiding rules) sort above
// every author key, so that they win as the CSS cascade has them win.
constexpr uint32_t kUserAgentImportantKey = 65536;

// How many matched declarations and candidates the cascade keeps for
// elements with equal match inputs at most (about 64 MB).
constexpr size_t kMaxRecordedSize = size_t{1} << 20;

// Room for a styled element's properties without growing the map.
constexpr size_t kStyleBuckets = 128;

uint32_t layer_key(const CompiledRule& rule, bool important) {
  if (rule.origin == kUserAgentOrigin) return important ? kUserAgentImportantKey : 0;
  uint32_t layer = rule.rule.layer == 0 ? 65535 : rule.rule.layer;
  return important ? 65536 - layer : layer;
}

class ProfileTimer {
 public:
  explicit ProfileTimer(ProfileCounter counter) : counter_(counter), on_(cascade_profile_enabled()) {
    if (on_) start_ = std::chrono::steady_clock::now();
  }
  ~ProfileTimer() {
    if (on_)
      add_profile_time(counter_, static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                           std::chrono::steady_clock::now() - start_)
                                                           .count()));
  }
  ProfileTimer(const ProfileTimer&) = delete;
  ProfileTimer& operator=(const ProfileTimer&) = delete;

 private:
  ProfileCounter counter_;
  bool on_;
  std::chrono::steady_clock::time_point start_;
};

// One element's map built over a base: the declarations' writes are gathered
// by number and merged over the base once, at the end or where a declaration
// must go to the map itself (the writes so far are merged first, to keep
// their order).
class StyleBuilder {
 public:
  // `base` null: `props` is its own base.
  StyleBuilder(const PropertyMap* base, PropertyMap& props, PropertyWrites& writes)
      : base_(base), props_(props), writes_(writes) {
    writes_.clear();
  }
  StyleBuilder(const StyleBuilder&) = delete;
  StyleBuilder& operator=(const StyleBuilder&) = delete;

  void apply(const Declaration& declaration) {
    if (!gather_declaration(writes_, declaration)) apply_declaration(finish(), declaration);
  }
  // Every entry of `from`, its texts shared.
  void set_all(const PropertyMap& from) {
    for (std::size_t pos = 0; pos < from.known_count(); ++pos) writes_.set(from.id_at(pos), from.shared_text_at(pos));
    if (from.known_count() == from.size()) return;
    PropertyMap& props = finish();
    for (std::size_t pos = from.known_count(); pos < from.size(); ++pos)
      props.insert_or_assign(from.name_at(pos), from.text_at(pos));
  }
  // The map with every write so far in it.
  PropertyMap& finish() {
    if (base_ != nullptr) {
      props_.assign_merged(*base_, writes_);
      base_ = nullptr;
    } else if (!writes_.empty()) {
      props_.apply(writes_);
    }
    writes_.clear();
    return props_;
  }

 private:
  const PropertyMap* base_;
  PropertyMap& props_;
  PropertyWrites& writes_;
};

// What an element's style is made from when no style attribute takes part:
// the parent's style (by class: equal keys give equal styles, so styles of
// one class are equal), the root's font size, the font-size origin, the tag,
// the matched declarations in cascade order, and what the element's own
// steps read of the document: its presentational hints, a collapsed cell's
// edges and the attributes a form control's fix-ups read. Elements with
// equal keys get equal styles.
struct ShareKey {
  uint32_t parent_class = 0;
  float root_font_size = 0;
  uint8_t font_size_origin = 0;
  std::string tag;
  std::vector<const Declaration*> declarations;
  std::string own_inputs;  // length-prefixed texts
  bool operator==(const ShareKey&) const = default;
};

struct ShareKeyHash {
  size_t operator()(const ShareKey& key) const {
    uint64_t h = base::fx_add(key.parent_class, std::bit_cast<uint32_t>(key.root_font_size));
    h = base::fx_add(h, key.font_size_origin);
    for (char c : key.tag) h = base::fx_add(h, static_cast<uint8_t>(c));
    for (const Declaration* d : key.declarations) h = base::fx_add(h, reinterpret_cast<uintptr_t>(d));
    for (char c : key.own_inputs) h = base::fx_add(h, static_cast<uint8_t>(c));
    return static_cast<size_t>(h);
  }
};

// What every element child takes from a style (font-size apart), and the
// font size set aside from it, its text shared.
struct InheritedMaps {
  PropertyMap inherited;
  PropertyMap font_size;
};

// The bottom and right sides a collapsed cell gives up to the cells below
// and after it.
struct GivenUpSides {
  CellSide bottom, right;
};

struct SharedStyle {
  const ComputedStyle* style;
  FontSizeOrigin font_size_origin;  // what the element hands its children
  uint32_t style_class;
  GivenUpSides given_up;
};

// One cascade over one document with one compiled rule set.
class Cascade {
 public:
  // `table` must not be changed by anyone else during the run: frames point into it.
  Cascade(const dom::Document& doc, const RuleList& rules, const RuleIndex& index, StyleTable& table)
      : doc_(doc),
        rules_(rules),
        index_(index),
        table_(table),
        specificity_(index.compiled.size()),
        sharing_(style_sharing()),
        match_sharing_(index) {}

  struct Frame {
    const ComputedStyle* style = nullptr;
    AncestorFilter filter;
    std::unique_ptr<ContainerContext> own_container;
    const ContainerContext* container = nullptr;
    float root_font_size = 16;
    FontSizeOrigin font_size_origin;
    // The children, read in place: the light-tree ones (in the shadow tree
    // `shadow` when the node lies in one), then those of the node's own
    // shadow root `root`.
    std::span<const dom::NodeId> light;
    std::optional<dom::NodeId> shadow;
    std::span<const dom::NodeId> in_root;
    std::optional<dom::NodeId> root;
    size_t next = 0;
    // The next child with the shadow tree it lies in; false after the last.
    bool next_child(dom::NodeId& child, std::optional<dom::NodeId>& tree) {
      if (next < light.size()) {
        child = light[next++];
        tree = shadow;
        return true;
      }
      if (next < light.size() + in_root.size()) {
        // The shadow root's children are siblings of one another alone.
        if (next == light.size()) {
          has_child = false;
          last_child = {};
          earlier_children = {};
        }
        child = in_root[next++ - light.size()];
        tree = root;
        return true;
      }
      return false;
    }
    // What every element child takes from `style`, made for the first
    // child of the first style of the class (equal styles hand down equal
    // maps).
    const InheritedMaps* inherited = nullptr;
    // The element's content edges that adjoin those of a quirks-mode body or cell.
    QuirkyEdges quirky;
    // How far the margin quirks have looked over the element's children.
    QuirkSiblingScan quirk_scan;
    // Styles of one class are equal: made from equal inputs (see ShareKey).
    uint32_t style_class = 0;
    // Elements of one match class have equal match inputs, their ancestors'
    // included (see MatchSharing).
    uint32_t match_class = 0;
    // The keys of the element children styled so far, when the walk styles
    // every child in order (not so at the top, which styles one element
    // of a list): the last one's and all of them.
    bool siblings_known = false;
    bool has_child = false;
    AncestorFilter last_child;
    AncestorFilter earlier_children;
  };

  void make_inherited(Frame& frame) {
    if (frame.inherited != nullptr) return;
    auto [it, fresh] = inherited_by_class_.try_emplace(frame.style_class);
    frame.inherited = &it->second;
    if (!fresh) return;
    PropertyMap& props = it->second.inherited;
    props.reserve(kStyleBuckets);
    apply_inheritance(*frame.style, props);
    it->second.font_size.share_entry(PropertyId::kFontSize, props);
    props.erase(std::string_view("font-size"));
  }

  void run(dom::NodeId root, const ComputedStyle& parent, const AncestorFilter& filter, float root_font_size,
           const ContainerContext* containers) {
    Frame top;
    top.style = &parent;
    top.filter = filter;
    top.container = containers;
    top.root_font_size = root_font_size;
    top.style_class = next_style_class_++;
    top.match_class = next_match_class_++;
    std::deque<Frame> stack;
    // Each frame is made in place; frames below keep their address as the
    // deque grows at its end.
    visit(root, doc_.containing_shadow_root(root), top, stack.emplace_back());
    while (!stack.empty()) {
      Frame& frame = stack.back();
      dom::NodeId child;
      std::optional<dom::NodeId> shadow;
      if (frame.next_child(child, shadow)) {
        // A text or comment node is styled by nothing and has no children.
        const dom::Node& n = doc_.node(child);
        if (!n.is_element() && n.children.empty() && !doc_.shadow_root_of(child)) continue;
        visit(child, shadow, frame, stack.emplace_back());
      } else {
        stack.pop_back();
      }
    }
  }

 private:
  const Specificity& specificity_of(const IndexEntry& entry) {
    std::optional<Specificity>& slot = specificity_[entry.compiled];
    if (!slot) slot = selector_specificity(rules_[entry.rule].rule.selectors[entry.selector]);
    return *slot;
  }

  // The light-tree children, then the children of the node's shadow root.
  void set_children(Frame& frame, dom::NodeId node, std::optional<dom::NodeId> shadow) const {
    frame.light = doc_.node(node).children;
    frame.shadow = shadow;
    if (auto root = doc_.shadow_root_of(node); root && doc_.contains(*root)) {
      frame.in_root = doc_.node(*root).children;
      frame.root = root;
    }
  }

  // The tag, id and class buckets of the element whose keys are `keys_`.
  template <class Visit>
  void for_each_candidate_list(const BucketMap<IndexEntry>& ids, const BucketMap<IndexEntry>& classes,
                               const BucketMap<IndexEntry>& tags, Visit visit) {
    if (auto it = tags.find(keys_.tag_and_id[0]); it != tags.end()) visit(it->second);
    if (const HashedName* id = keys_.id())
      if (auto it = ids.find(*id); it != ids.end()) visit(it->second);
    for (const HashedName& word : keys_.classes)
      if (auto it = classes.find(word); it != classes.end()) visit(it->second);
  }

  // `selector` is the text matched on the element: the rule's selector, or a
  // pseudo-element entry's base.
  bool candidate_applies(dom::NodeId node, const IndexEntry& entry, std::optional<std::string_view> selector,
                         const AncestorFilter& filter, const ContainerContext* containers,
                         std::optional<dom::NodeId> shadow) {
    base::check(entry.rule < rules_.size() && entry.compiled < index_.compiled.size() &&
                    size_t{entry.hash_start} + entry.hash_count <= index_.hashes.size(),
                "rule index entry out of range");
    for (uint32_t i = 0; i < entry.hash_count; ++i)
      if (!filter.contains(index_.hashes[entry.hash_start + i])) return false;
    const CompiledRule& rule = rules_[entry.rule];
    // Shadow-origin rules may also match as :host text, which the pre-test
    // does not read.
    if (rule.origin != kShadowOrigin && !subject_may_match(index_.subjects[entry.compiled], keys_, doc_, node))
      return false;
    // What passes the pre-tests, each with whether its result may rest on
    // more than the element's match inputs.
    if (recording_ != nullptr)
      recording_->candidates.push_back(
          {entry, rule.origin == kShadowOrigin || rule.rule.containers || match_sharing_.reads_tree(entry.compiled)});
    base::check(entry.selector < rule.rule.selectors.size(), "rule index selector out of range");
    if (rule.rule.containers && !container_conditions_hold(containers, rule.rule.containers.get())) return false;
    if (rule.origin != kShadowOrigin && !sibling_may_match(index_.subjects[entry.compiled], siblings_)) return false;
    return rule_applies(doc_, node, shadow, rule.origin, rule.scope,
                        selector.value_or(rule.rule.selectors[entry.selector]), *index_.compiled[entry.compiled]);
  }

  void add_matched(const IndexEntry& entry, std::vector<MatchedDeclaration>& matched) {
    const Specificity& s = specificity_of(entry);
    const CompiledRule& rule = rules_[entry.rule];
    for (const Declaration& d : rule.rule.declarations) {
      MatchedDeclaration m{entry.rule, layer_key(rule, d.important), s.ids, s.classes, s.types, &d};
      m.rank = (uint64_t{d.important} << 32) | m.layer_key;
      m.specificity_high = (uint64_t{m.a} << 32) | m.b;
      m.sequence = static_cast<uint32_t>(matched.size());
      matched.push_back(m);
    }
  }

  // Cascade order; the position of addition breaks ties, as a stable sort would.
  static void sort_matched(std::vector<MatchedDeclaration>& matched) {
    std::sort(matched.begin(), matched.end(), [](const MatchedDeclaration& x, const MatchedDeclaration& y) {
      if (x.rank != y.rank) return x.rank < y.rank;
      if (x.specificity_high != y.specificity_high) return x.specificity_high < y.specificity_high;
      if (x.c != y.c) return x.c < y.c;
      if (x.order != y.order) return x.order < y.order;
      return x.sequence < y.sequence;
    });
  }

  // The length of the sorted list's leading run of user-agent normal
  // declarations: every other key ranks above them.
  static size_t user_agent_prefix(const std::vector<MatchedDeclaration>& matched) {
    size_t end = 0;
    while (end < matched.size() && matched[end].rank == 0) ++end;
    return end;
  }

  // Applies the sorted declarations; custom properties are collected instead.
  static void apply_matched(std::span<const MatchedDeclaration> matched, StyleBuilder& props,
                            std::vector<const Declaration*>& custom) {
    for (const MatchedDeclaration& m : matched) {
      if (is_custom(m.declaration->property)) {
        custom.push_back(m.declaration);
      } else {
        props.apply(*m.declaration);
      }
    }
  }

  void apply_style_attribute(dom::NodeId node, ComputedStyle& style) {
    auto attr = doc_.get_attribute_exact(node, "style");
    if (!attr) return;
    for (std::string_view text : parse_declaration_block(*attr)) {
      size_t colon = text.find(':');
      if (colon == std::string_view::npos) continue;
      std::string_view name = trim(text.substr(0, colon));
      std::string_view value = trim(text.substr(colon + 1));
      if (ends_with_ignore_case(value, "!important")) value = trim_end(value.substr(0, value.size() - 10));
      if (name.empty() || value.empty()) continue;
      if (is_custom(name)) {
        style.custom_decls.emplace_back(std::string(name), std::string(value));
      } else {
        const std::string property = base::to_lower_full(name);
        // Quirks Mode §3.9: an author's bare number in an old length is pixels.
        const AuthorLengths lengths = author_lengths_in_mode(property, value, doc_.quirks_mode());
        if (!lengths.valid) continue;
        if (lengths.in_px) value = *lengths.in_px;
        if (declaration_value_valid(property, value)) apply_declaration(style.props, property, value);
      }
    }
  }

  void register_container(dom::NodeId node, const PropertyMap& props, Frame& frame) {
    auto get = [&](PropertyId id) -> std::optional<std::string_view> {
      const std::string* v = props.value(id);
      if (v == nullptr) return std::nullopt;
      return std::string_view(*v);
    };
    std::string type;
    auto shorthand = get(PropertyId::kContainer);
    if (auto t = get(PropertyId::kContainerType)) {
      type = base::to_ascii_lower(trim(*t));
    } else if (shorthand) {
      size_t slash = shorthand->find('/');
      if (slash != std::string_view::npos) {
        std::string_view rest = shorthand->substr(slash + 1);
        type = base::to_ascii_lower(trim(rest.substr(0, rest.find('/'))));
      }
    }
    if (type != "size" && type != "inline-size") return;
    auto size = container_size(node);
    if (!size) return;
    std::string name;
    if (auto n = get(PropertyId::kContainerName)) {
      name = base::to_ascii_lower(*n);
    } else if (shorthand) {
      name = base::to_ascii_lower(trim(shorthand->substr(0, shorthand->find('/'))));
    }
    if (name == "none") name.clear();
    float font_size = 16;
    if (auto fs = get(PropertyId::kFontSize))
      if (auto v = px_value(*fs)) font_size = *v;
    frame.own_container = std::make_unique<ContainerContext>(ContainerContext{
        std::move(name), frame.container, size->inline_size, type == "size" ? size->block_size : NAN, font_size});
    frame.container = frame.own_container.get();
  }

  // The element's earlier siblings as its parent's frame has them, and the
  // element's keys (`keys_`) added there for the next one.
  void read_siblings(Frame& parent) {
    siblings_.known = parent.siblings_known;
    siblings_.has_previous = parent.has_child;
    siblings_.previous = parent.last_child;
    siblings_.earlier = parent.earlier_children;
    parent.has_child = true;
    parent.last_child = {};
    for (uint64_t hash : keys_.hashes) {
      parent.last_child.add(hash);
      parent.earlier_children.add(hash);
    }
  }

  // The element's keys (`keys_`) added to its parent's filter.
  AncestorFilter child_filter(const AncestorFilter& filter) const {
    AncestorFilter f = filter;
    for (uint64_t hash : keys_.hashes) f.add(hash);
    return f;
  }

  void style_pseudo_elements(dom::NodeId node, std::string_view lower_tag, const ComputedStyle& element,
                             const AncestorFilter& filter, const ContainerContext* containers,
                             std::optional<dom::NodeId> shadow);

  // Fills `frame`, made empty, for the node under `parent`.
  void visit(dom::NodeId node, std::optional<dom::NodeId> shadow, Frame& parent, Frame& frame) {
    frame.style = parent.style;
    frame.filter = parent.filter;
    frame.container = parent.container;
    frame.root_font_size = parent.root_font_size;
    frame.font_size_origin = parent.font_size_origin;
    frame.style_class = parent.style_class;
    frame.match_class = next_match_class_++;
    frame.siblings_known = true;
    const dom::ElementData* element = doc_.node(node).element();
    if (element == nullptr) {
      if (doc_.contains(node)) set_children(frame, node, shadow);
      return;
    }
    {
      ProfileTimer t(ProfileCounter::Inherit);
      // The element's map starts as what it inherits, merged in below with
      // its declarations. The inherited font size is set aside, to tell a
      // declared one from it.
      make_inherited(parent);
    }
    const std::string& tag = element->tag;
    keys_.read(doc_, node, tag);
    read_siblings(parent);
    const std::string_view lower_tag = keys_.lower_tag;
    // Presentational hints are author-level declarations of specificity zero
    // (HTML "Presentational hints", CSS Cascade 4 §6.4.4): they go after every
    // user-agent declaration and before every author rule.
    PropertyMap hints;
    presentational_hints(doc_, node, tag, hints);
    margin_collapsing_quirks(doc_, table_, parent.quirk_scan, node, lower_tag, parent.quirky, hints);

    // The element's match class, and what an earlier element of the class
    // matched. Elements in or hosting a shadow tree match shadow rules, and
    // a hovered or focused element passes pre-tests others fail: they match
    // on their own.
    SharedMatch* shared = nullptr;
    if (sharing_ && !shadow && !doc_.shadow_root_of(node)) {
      match_sharing_.write_key(*element, keys_, parent.match_class, match_key_);
      auto it = shared_matches_.find(std::string_view(match_key_));
      if (it == shared_matches_.end()) it = shared_matches_.emplace(match_key_, SharedMatch{next_match_class_++}).first;
      frame.match_class = it->second.match_class;
      if (!is_hovered(node) && doc_.focused() != node) shared = &it->second;
    }
    if (shared != nullptr && shared->recorded) {
      ProfileTimer t(ProfileCounter::Match);
      if (const auto* matched = rematch(node, parent, shadow, *shared))
        return style_matched(node, shadow, parent, frame, tag, hints, *matched);
    }
    // One buffer serves every element: the walk styles one element at a time.
    std::vector<MatchedDeclaration>& matched = matched_;
    matched.clear();
    // What is kept for sharing is bounded: past the bound elements match
    // on their own.
    if (shared != nullptr && recorded_size_ > kMaxRecordedSize) shared = nullptr;
    if (shared != nullptr) {
      shared->candidates.clear();
      recording_ = shared;
    }
    {
      ProfileTimer t(ProfileCounter::Match);
      auto consider = [&](const std::vector<IndexEntry>& entries) {
        for (const IndexEntry& entry : entries) {
          const size_t recorded = recording_ != nullptr ? recording_->candidates.size() : 0;
          const bool applies = candidate_applies(node, entry, std::nullopt, parent.filter, parent.container, shadow);
          if (applies) add_matched(entry, matched);
          if (recording_ != nullptr && recording_->candidates.size() > recorded)
            recording_->candidates.back().matched = applies;
        }
      };
      consider(index_.universal);
      for_each_candidate_list(index_.ids, index_.classes, index_.tags, consider);
      if (!index_.attributes.empty())
        for (const dom::Attribute& attribute : element->attrs)
          if (auto it = index_.attributes.find(attribute.name); it != index_.attributes.end()) consider(it->second);
      if (!index_.parent_classes.empty())
        if (auto up = doc_.parent(node); up && doc_.contains(*up))
          if (auto cls = doc_.get_attribute_exact(*up, "class"))
            for_each_word(*cls, [&](std::string_view c) {
              if (auto it = index_.parent_classes.find(c); it != index_.parent_classes.end()) consider(it->second);
              return false;
            });
    }
    recording_ = nullptr;
    {
      ProfileTimer t(ProfileCounter::SetProp);
      sort_matched(matched);
    }
    if (shared != nullptr) note_match(*shared, matched);
    style_matched(node, shadow, parent, frame, tag, hints, matched);
  }

  // Keeps what the element matched for the elements of its match class:
  // the candidates that passed the pre-tests and which of those that read
  // the tree matched.
  void note_match(SharedMatch& shared, const std::vector<MatchedDeclaration>& matched) {
    recorded_size_ += matched.size() + shared.candidates.size();
    shared.recorded = true;
    shared.matched = matched;
  }

  // The sorted matched declarations of an element of the class `shared`
  // records: the recorded ones when every candidate that reads the tree
  // gives the element what it gave the recorded one, else made again from
  // the recorded candidates in their order.
  const std::vector<MatchedDeclaration>* rematch(dom::NodeId node, const Frame& parent,
                                                 std::optional<dom::NodeId> shadow, SharedMatch& shared) {
    bool same = true;
    for (SharedCandidate& candidate : shared.candidates) {
      if (!candidate.reads_tree) continue;
      const CompiledRule& rule = rules_[candidate.entry.rule];
      candidate.now = (!rule.rule.containers || container_conditions_hold(parent.container, rule.rule.containers.get())) &&
                      (rule.origin == kShadowOrigin || sibling_may_match(index_.subjects[candidate.entry.compiled], siblings_)) &&
                      rule_applies(doc_, node, shadow, rule.origin, rule.scope, rule.rule.selectors[candidate.entry.selector],
                                   *index_.compiled[candidate.entry.compiled]);
      if (candidate.now != candidate.matched) same = false;
    }
    if (same) return &shared.matched;
    std::vector<MatchedDeclaration>& matched = matched_;
    matched.clear();
    for (const SharedCandidate& candidate : shared.candidates)
      if (candidate.reads_tree ? candidate.now : candidate.matched) add_matched(candidate.entry, matched);
    sort_matched(matched);
    return &matched;
  }

  // Styles the element from its sorted matched declarations.
  void style_matched(dom::NodeId node, std::optional<dom::NodeId> shadow, Frame& parent, Frame& frame,
                     const std::string& tag, const PropertyMap& hints, const std::vector<MatchedDeclaration>& matched) {
    const std::string_view lower_tag = keys_.lower_tag;
    const ComputedStyle& parent_style = *parent.style;
    ComputedStyle style;
    style.scope = parent_style.scope;
    style.scope_id = parent_style.scope_id;
    const uint8_t cell_edges = collapsed_cell_edges(doc_, node, tag, table_);
    gather_neighbour_sides(node, cell_edges);
    const bool shareable = sharing_ && may_share(node, lower_tag);
    if (shareable) {
      fill_share_key(parent, node, tag, matched, hints, cell_edges);
      if (auto it = shared_styles_.find(share_key_); it != shared_styles_.end()) {
        if (cell_edges & kCellCollapsed) given_up_[node] = it->second.given_up;
        frame.font_size_origin = it->second.font_size_origin;
        frame.style_class = it->second.style_class;
        style.props = it->second.style->props;
        style.custom_decls = it->second.style->custom_decls;
        style.scope = it->second.style->scope;
        style.scope_id = it->second.style->scope_id;
        return store_and_finish(node, shadow, parent, lower_tag, tag, std::move(style), frame, false);
      }
    }
    frame.style_class = next_style_class_++;
    // One buffer serves every element, as `matched` does.
    std::vector<const Declaration*>& rule_custom = rule_custom_;
    rule_custom.clear();
    {
      ProfileTimer t(ProfileCounter::SetProp);
      const size_t user_agent_end = user_agent_prefix(matched);
      StyleBuilder builder(&parent.inherited->inherited, style.props, writes_);
      apply_matched(std::span(matched).first(user_agent_end), builder, rule_custom);
      builder.set_all(hints);
      apply_matched(std::span(matched).subspan(user_agent_end), builder, rule_custom);
      builder.finish();
    }
    apply_style_attribute(node, style);
    const bool font_size_declared = style.props.value(PropertyId::kFontSize) != nullptr;
    if (!font_size_declared) style.props.share_entry(PropertyId::kFontSize, parent.inherited->font_size);
    if (cell_edges & kCellCollapsed) {
      given_up_sides_ = {read_cell_side(style.props, "bottom"), read_cell_side(style.props, "right")};
      given_up_[node] = given_up_sides_;
      win_shared_edge(sides_above_, rows_above_px_, "top", style.props);
      win_shared_edge(side_before_, 0, "left", style.props);
      win_table_edges(doc_, node, cell_edges, table_, style.props);
    }
    collapse_cell_borders(cell_edges, style.props);
    {
      ProfileTimer t(ProfileCounter::Vars);
      resolve_custom_properties(style, rule_custom, parent_style);
    }
    std::optional<std::string> declared_font_size;
    if (font_size_declared)
      if (const std::string* fs = style.props.value(PropertyId::kFontSize)) declared_font_size = *fs;
    // A font element's size hint is a keyword written in px: it scales as one.
    if (const SharedText* hinted = hints.shared_text(PropertyId::kFontSize); hinted != nullptr && font_size_declared)
      if (style.props.shared_text(PropertyId::kFontSize)->identity() == hinted->identity())
        if (auto keyword = font_size_hint_keyword(*hinted->get())) declared_font_size = std::string(*keyword);
    resolve_font_size(style.props, parent_style, parent.root_font_size);
    frame.font_size_origin =
        apply_monospace_font_size(style.props, declared_font_size, parent.font_size_origin, doc_.quirks_mode());
    resolve_line_height(style.props, parent_style, parent.root_font_size);
    apply_element_fixups(doc_, node, tag, hints, parent_style, style.props);
    store_and_finish(node, shadow, parent, lower_tag, tag, std::move(style), frame, shareable);
  }

  // The sides the collapsed cell's neighbours above and before it gave up:
  // the lines it draws are theirs as much as its own.
  void gather_neighbour_sides(dom::NodeId node, uint8_t cell_edges) {
    sides_above_.clear();
    side_before_.clear();
    if (!(cell_edges & kCellCollapsed)) return;
    for (dom::NodeId above : cells_above(doc_, node))
      if (auto it = given_up_.find(above); it != given_up_.end()) sides_above_.push_back(it->second.bottom);
    rows_above_px_ = 0;
    for (const auto& [row, side] : rows_on_line_above(doc_, node))
      if (auto it = table_.find(row); it != table_.end())
        if (auto w = cell_side_px(read_cell_side(it->second.props, side))) rows_above_px_ = std::fmax(rows_above_px_, *w);
    for (dom::NodeId before : cell_before(doc_, node))
      if (auto it = given_up_.find(before); it != given_up_.end()) side_before_.push_back(it->second.right);
  }

  // Whether the element's style is a function of its share key: no style
  // attribute, and not the root (whose style sets the root font size).
  bool may_share(dom::NodeId node, std::string_view lower_tag) const {
    return lower_tag != "html" && !doc_.get_attribute_exact(node, "style");
  }

  void fill_share_key(const Frame& parent, dom::NodeId node, const std::string& tag,
                      const std::vector<MatchedDeclaration>& matched, const PropertyMap& hints, uint8_t cell_edges) {
    ShareKey& key = share_key_;
    key.parent_class = parent.style_class;
    key.root_font_size = parent.root_font_size;
    key.font_size_origin = static_cast<uint8_t>(parent.font_size_origin.absolute |
                                                (parent.font_size_origin.monospace << 1) |
                                                ((parent.font_size_origin.keyword + 1) << 2));
    // The tag as written: the fix-ups compare it as it is.
    key.tag.assign(tag);
    key.declarations.clear();
    for (const MatchedDeclaration& m : matched) key.declarations.push_back(m.declaration);
    std::string& own = key.own_inputs;
    own.clear();
    own.push_back(static_cast<char>(cell_edges));
    auto append = [&](std::string_view text) {
      const auto size = static_cast<uint32_t>(text.size());
      own.append(reinterpret_cast<const char*>(&size), sizeof size);
      own.append(text);
    };
    append(std::string_view(reinterpret_cast<const char*>(&rows_above_px_), sizeof rows_above_px_));
    for (const std::vector<CellSide>* sides : {&sides_above_, &side_before_}) {
      own.push_back(static_cast<char>(sides->size()));
      for (const CellSide& side : *sides) {
        append(side.width);
        append(side.style);
        append(side.color);
      }
    }
    for (std::size_t pos = 0; pos < hints.size(); ++pos) {
      append(hints.name_at(pos));
      append(hints.text_at(pos));
    }
    // The attributes the input and textarea fix-ups read, present or not.
    auto attribute = [&](std::string_view name) {
      auto value = doc_.get_attribute_exact(node, name);
      own.push_back(value ? '=' : '-');
      if (value) append(*value);
    };
    const std::string_view written = tag;
    if (written == "input") attribute("size");
    if (written == "textarea") {
      attribute("cols");
      attribute("rows");
    }
  }

  // Stores the element's style in the table (and for sharing, when it may
  // be shared), styles its pseudo-elements and readies its frame.
  void store_and_finish(dom::NodeId node, std::optional<dom::NodeId> shadow, Frame& parent,
                         std::string_view lower_tag, const std::string& tag, ComputedStyle&& style, Frame& frame,
                         bool share) {
    // The table's entry is the element's style from here on: entries of a
    // node-based map keep their address, so the children inherit from it.
    const ComputedStyle* stored;
    {
      ProfileTimer t(ProfileCounter::StyleClone);
      stored = &table_.insert_or_assign(node, std::move(style)).first->second;
    }
    if (share) shared_styles_.emplace(share_key_, SharedStyle{stored, frame.font_size_origin, frame.style_class, given_up_sides_});
    {
      ProfileTimer t(ProfileCounter::Pseudo);
      style_pseudo_elements(node, lower_tag, *stored, parent.filter, parent.container, shadow);
    }
    if (std::string_view(tag) == "html")
      if (auto fs = stored->get("font-size"))
        if (auto v = px_value(*fs)) frame.root_font_size = *v;
    frame.filter = child_filter(parent.filter);
    register_container(node, stored->props, frame);
    frame.style = stored;
    frame.quirky = quirky_edges(doc_, table_, parent.quirk_scan, node, lower_tag, parent.quirky, *stored);
    set_children(frame, node, shadow);
  }

  const dom::Document& doc_;
  const RuleList& rules_;
  const RuleIndex& index_;
  StyleTable& table_;
  std::vector<std::optional<Specificity>> specificity_;
  std::vector<const PseudoEntry*> pseudo_candidates_;
  std::vector<MatchedDeclaration> matched_;
  // The keys of the element being styled, read once for its candidates and
  // its children's filter.
  ElementKeys keys_;
  // What the element's earlier siblings are, for the sibling pre-test.
  SiblingKeys siblings_;
  // The same for one pseudo-element kind at a time.
  std::vector<MatchedDeclaration> pseudo_matched_;
  // The custom-property declarations among `matched_` and `pseudo_matched_`.
  std::vector<const Declaration*> rule_custom_;
  std::vector<const Declaration*> pseudo_custom_;
  // The writes of the map being built (one at a time).
  PropertyWrites writes_;
  // Styles made once and given to every element with the same key: the
  // key of the element at hand, and the styles by key.
  ShareKey share_key_;
  std::unordered_map<ShareKey, SharedStyle, ShareKeyHash> shared_styles_;
  // The sides each collapsed cell gave up, the sides the cell at hand meets
  // on its top and left lines, and the ones it gives up itself.
  std::unordered_map<dom::NodeId, GivenUpSides> given_up_;
  std::vector<CellSide> sides_above_;
  std::vector<CellSide> side_before_;
  float rows_above_px_ = 0;
  GivenUpSides given_up_sides_;
  uint32_t next_style_class_ = 1;
  const bool sharing_;
  MatchSharing match_sharing_;
  // The class whose candidates the element's matching records, if any.
  SharedMatch* recording_ = nullptr;
  std::string match_key_;
  SharedMatches shared_matches_;
  size_t recorded_size_ = 0;
  uint32_t next_match_class_ = 1;
  // By the style class of the parent (node-based: frames point into it).
  std::unordered_map<uint32_t, InheritedMaps> inherited_by_class_;
};

void Cascade::style_pseudo_elements(dom::NodeId node, std::string_view lower_tag, const ComputedStyle& element,
                                    const AncestorFilter& filter, const ContainerContext* containers,
                                    std::optional<dom::NodeId> shadow) {
  auto display = element.get(PropertyId::kDisplay);
  // The buckets are read once for every kind, in the order each kind sees them.
  std::vector<const PseudoEntry*>& candidates = pseudo_candidates_;
  candidates.clear();
  auto gather = [&](const std::vector<uint32_t>& positions) {
    for (uint32_t position : positions) {
      base::check(position < index_.pseudo.size(), "pseudo-element entry out of range");
      candidates.push_back(&index_.pseudo[position]);
    }
  };
  gather(index_.pseudo_universal);
  if (auto it = index_.pseudo_tags.find(keys_.tag_and_id[0]); it != index_.pseudo_tags.end()) gather(it->second);
  if (const HashedName* id = keys_.id())
    if (auto it = index_.pseudo_ids.find(*id); it != index_.pseudo_ids.end()) gather(it->second);
  for (const HashedName& word : keys_.classes)
    if (auto it = index_.pseudo_classes.find(word); it != index_.pseudo_classes.end()) gather(it->second);
  for (uint8_t kind = 0; kind < kPseudoElementKinds; ++kind) {
    if (kind == kPlaceholder && lower_tag != "input" && lower_tag != "textarea") continue;
    if (kind == kMarker && lower_tag != "li" && lower_tag != "summary" && !(display && *display == "list-item"))
      continue;
    // Without a candidate that declares "content" no ::before or ::after box
    // is made (below), whatever the others match.
    if ((kind == kBefore || kind == kAfter) &&
        std::none_of(candidates.begin(), candidates.end(),
                     [&](const PseudoEntry* p) { return p->kind == kind && p->declares_content; }))
      continue;
    std::vector<MatchedDeclaration>& matched = pseudo_matched_;
    matched.clear();
    for (const PseudoEntry* p : candidates) {
      if (p->kind != kind) continue;
      IndexEntry entry{p->rule, p->selector, p->hash_start, p->hash_count, p->compiled};
      if (candidate_applies(node, entry, p->base, filter, containers, shadow)) add_matched(entry, matched);
    }
    if (matched.empty() && kind != kPlaceholder) continue;
    // "content" is neither inherited nor written by any shorthand, so without
    // a declaration of it the box would be dropped below: skip the styling.
    if ((kind == kBefore || kind == kAfter) &&
        std::none_of(matched.begin(), matched.end(),
                     [](const MatchedDeclaration& m) { return std::string_view(m.declaration->property) == "content"; }))
      continue;
    ComputedStyle pseudo;
    pseudo.scope = element.scope;
    pseudo.scope_id = element.scope_id;
    apply_inheritance(element, pseudo.props);
    if (kind == kPlaceholder) pseudo.props.insert_or_assign("color", "#757575");
    sort_matched(matched);
    std::vector<const Declaration*>& custom = pseudo_custom_;
    custom.clear();
    StyleBuilder builder(nullptr, pseudo.props, writes_);
    apply_matched(matched, builder, custom);
    builder.finish();
    resolve_custom_properties(pseudo, custom, element);
    if (kind == kBefore || kind == kAfter) {
      auto content = pseudo.get("content");
      if (!content || trim(*content) == "normal" || trim(*content) == "none") continue;
    }
    table_.insert_or_assign(node + kPseudoKeyOffset[kind], std::move(pseudo));
  }
}

}  // namespace

bool rule_applies(const dom::Document& doc, dom::NodeId node, std::optional<dom::NodeId> shadow_root,
                  uint64_t origin, uint64_t scope, std::string_view selector, const CompiledSelector& compiled) {
  if (origin == kUserAgentOrigin) return match_compiled(doc, node, compiled);
  if (origin == kAuthorOrigin) return !shadow_root && match_compiled(doc, node, compiled);
  if (shadow_root && *shadow_root == scope) return match_compiled(doc, node, compiled);
  if (doc.shadow_root_of(node) != std::optional<dom::NodeId>(scope)) return false;
  std::string_view text = trim(selector);
  if (text == ":host") return true;
  if (text.size() > 6 && text.starts_with(":host(") && text.ends_with(")"))
    return matches_selector_text(doc, node, text.substr(6, text.size() - 7));
  return false;
}

void style_element(const dom::Document& doc, dom::NodeId node, const RuleList& rules, const RuleIndex& index,
                   const ComputedStyle& parent_style, const AncestorFilter& filter, float root_font_size,
                   const ContainerContext* containers, StyleTable& table) {
  Cascade(doc, rules, index, table).run(node, parent_style, filter, root_font_size, containers);
}

}  // namespace css
