// The computed style layout reads for a node, or none when the cascade left
// the node unstyled. While a StyleIndexScope lives, lookups in its table go
// through a table indexed by node id instead of hashing every probe.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "css/cascade.h"
#include "css/computed_style.h"
#include "dom/document.h"

namespace layout {

// The "position" of a style, read once per style and not per box.
enum class PositionKind : std::uint8_t { kUnset, kStatic, kRelative, kAbsolute, kFixed, kOther };
PositionKind position_kind(const css::ComputedStyle& style);

class StyleIndexScope {
 public:
  // `styles` must stay alive and unchanged while the scope lives.
  explicit StyleIndexScope(const css::StyleTable& styles);
  StyleIndexScope(const StyleIndexScope&) = delete;
  StyleIndexScope& operator=(const StyleIndexScope&) = delete;
  ~StyleIndexScope();

  const css::ComputedStyle* find(std::uint64_t key) const;
  // The position kind of the key's style, kUnset for a key without one:
  // read from a byte per key, so that a walk over many boxes reads no style.
  PositionKind position(std::uint64_t key) const;
  const css::StyleTable* table() const { return table_; }
  // Distinct for every scope a thread opens: a memo of style reads keyed on
  // it cannot outlive the table it read.
  std::uint64_t id() const { return id_; }
  // The styles that set overflow, overflow-x or overflow-y, found in the
  // same walk: the only ones that can keep a scrollbar.
  const std::vector<const css::ComputedStyle*>& overflowing() const { return overflowing_; }

 private:
  const css::StyleTable* table_;
  std::vector<const css::ComputedStyle*> dense_;  // by key, for keys below its size
  std::vector<PositionKind> dense_position_;       // beside dense_
  std::vector<std::pair<std::uint64_t, const css::ComputedStyle*>> sparse_;  // the other keys, sorted
  std::vector<const css::ComputedStyle*> overflowing_;
  const StyleIndexScope* saved_;
  std::uint64_t id_;
};

// The innermost live index on this thread, or null.
const StyleIndexScope* active_style_index();

inline const css::ComputedStyle* node_style(const css::StyleTable& styles, std::uint64_t node) {
  if (const StyleIndexScope* index = active_style_index(); index && index->table() == &styles) return index->find(node);
  auto it = styles.find(node);
  return it == styles.end() ? nullptr : &it->second;
}

}  // namespace layout
