#pragma once
// Live ranges (DOM §5): boundary points over the document arena, their
// tree-order comparison, the per-thread list of live ranges that tree
// changes keep in step, the text a range covers, and the Range objects
// scripts hold. Offsets inside character data count characters (Unicode
// scalar values of the node's text); offsets inside any other node count
// its listed children.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dom/document.h"
#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

struct BoundaryPoint {
  size_t node = 0;
  uint64_t offset = 0;
  bool operator==(const BoundaryPoint&) const = default;
};

// The state behind one Range object: both boundaries lie in one document
// (they share a root). Every live state is on the thread's range list.
struct RangeState : Record {
  dom::SharedDocument doc;
  // The document inside `doc`, which tree-change hooks are told about.
  const dom::Document* arena = nullptr;
  BoundaryPoint start, end;
  RangeState* prev = nullptr;
  RangeState* next = nullptr;
  RangeState(dom::SharedDocument d, BoundaryPoint s, BoundaryPoint e);
  ~RangeState() override;
  bool collapsed() const { return start == end; }
  // Moves the range to another document (both boundaries are set after).
  void set_document(const dom::SharedDocument& d);
};

// ---- tree order over listed children ----

// DOM "length": 0 for a doctype, the UTF-16 code unit count of character
// data, else the number of listed children.
uint64_t node_length(const dom::Document& doc, size_t node);
// Offsets into character data count UTF-16 code units (DOM §4.10), while
// nodes keep their data in UTF-8: the data's length in those units, and the
// byte position of the unit at `index` (the end when past it; an index
// inside a surrogate pair stops before the pair's character).
uint64_t utf16_length(std::string_view text);
size_t utf16_byte_at(std::string_view text, uint64_t index);
// The node's position among its parent's listed children (0 without a parent).
size_t child_position(const dom::Document& doc, size_t node);
// The root: the last node up the parent chain (a shadow root or template
// contents stop the climb).
size_t node_root(const dom::Document& doc, size_t node);
// The node and its ancestors, root first.
std::vector<size_t> ancestor_chain(const dom::Document& doc, size_t node);
bool is_inclusive_ancestor(const dom::Document& doc, size_t ancestor, size_t node);
// DOM §5.2 "position of a boundary point": -1 before, 0 equal, 1 after.
// Both points must share a root.
int compare_boundary_points(const dom::Document& doc, BoundaryPoint a, BoundaryPoint b);
bool is_character_data(const dom::Document& doc, size_t node);
// The parent in the node tree: none for fragments (a shadow root's host and
// a template are not their parents there).
std::optional<size_t> range_parent(const dom::Document& doc, size_t node);
// A thrown DOMException-style error.
Completion range_error(std::string_view name, std::string_view message);

// ---- the text of a range ----

// The most text a range's stringifier gives; the rest is cut off.
inline constexpr size_t kMaxRangeTextBytes = size_t{64} << 20;
// DOM §5.5 stringifier: the data of the Text nodes the range covers, the
// boundary Text nodes clipped to the offsets, in tree order.
std::string range_text(const dom::Document& doc, BoundaryPoint start, BoundaryPoint end);

// Visits the nodes after `start` in tree order up to `end` (which must not
// be before it): `visit(node, partial)` gets each node that is contained in
// the range (partial false; its subtree is not entered) and each inclusive
// ancestor of the end container passed on the way (partial true; entered).
// The start container and its ancestors are never visited.
template <class Visit>
void walk_range(const dom::Document& doc, BoundaryPoint start, BoundaryPoint end, Visit&& visit);

// ---- the thread's live ranges ----

// Makes the thread's range tables: a per-thread holder of Range objects
// calls it before it is made itself, so that the tables outlive it.
void touch_range_tables();
// The first live range of this thread (follow `next`).
RangeState* first_live_range();
// Tree moves keep the live ranges in step by themselves: DOM §4.2.3 "live
// range pre-remove steps" before a node leaves its parent, and insert step
// 4 after one arrives (hooks into the arena, installed with the first range).
// DOM §4.10 "replace data": `count` characters at `offset` replaced by `added`.
void ranges_after_replace_data(const dom::SharedDocument& handle, const dom::Document& doc, size_t node, uint64_t offset, uint64_t count,
                               uint64_t added);
// DOM §4.11 split a Text node: `node` kept its first `offset` characters,
// the rest went to `new_node`, inserted after it.
void ranges_after_split(const dom::SharedDocument& handle, const dom::Document& doc, size_t node, size_t new_node, uint64_t offset);

// ---- Range objects ----

// A new Range object over the document with both boundaries at `at`.
Value make_range_object(const dom::SharedDocument& doc, BoundaryPoint at);
// The state behind a Range object; null for any other value.
RangeState* range_state_of(const Value& v);
// The realm's Range constructor ("Range" global maker).
Value make_range_constructor();

// ---- helpers over the arena ----

// A deep copy of the node, parentless (template contents are not copied).
size_t clone_subtree(dom::Document& doc, size_t node);

}  // namespace js

#include "dom/range_walk.h"
