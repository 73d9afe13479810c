// The per-layout style index: node ids are dense from zero, so a vector by id
// answers a lookup with one load; pseudo-element keys sit far above them and
// go to a short sorted list.
#include "block/style_lookup.h"

#include <algorithm>

#include "base/unicode.h"

#include "lib/scrollbar_gutter.h"

namespace layout {

namespace {

thread_local const StyleIndexScope* innermost_style_index = nullptr;
thread_local std::uint64_t style_index_scopes_opened = 0;

}  // namespace

PositionKind position_kind(const css::ComputedStyle& style) {
  auto p = style.get(css::PropertyId::kPosition);
  if (!p) return PositionKind::kUnset;
  const std::string_view v = base::trim_white_space(*p);
  if (v == "static") return PositionKind::kStatic;
  if (v == "relative") return PositionKind::kRelative;
  if (v == "absolute") return PositionKind::kAbsolute;
  if (v == "fixed") return PositionKind::kFixed;
  return PositionKind::kOther;
}

StyleIndexScope::StyleIndexScope(const css::StyleTable& styles)
    : table_(&styles), saved_(innermost_style_index), id_(++style_index_scopes_opened) {
  // Keys beyond a few times the entry count would make the vector mostly holes.
  const std::uint64_t dense_limit = std::uint64_t{styles.size()} * 4 + 1024;
  // One walk over the table's nodes (scattered in memory); the rest reads a copy.
  struct Entry {
    std::uint64_t key;
    const css::ComputedStyle* style;
    PositionKind position;
  };
  std::vector<Entry> entries;
  entries.reserve(styles.size());
  std::uint64_t dense_size = 0;
  for (const auto& [key, style] : styles) {
    entries.push_back({key, &style, position_kind(style)});
    if (key < dense_limit) dense_size = std::max(dense_size, key + 1);
    if (has_overflow_value(style)) overflowing_.push_back(&style);
  }
  dense_.assign(dense_size, nullptr);
  dense_position_.assign(dense_size, PositionKind::kUnset);
  for (const Entry& e : entries) {
    if (e.key < dense_size) {
      dense_[e.key] = e.style;
      dense_position_[e.key] = e.position;
    } else {
      sparse_.emplace_back(e.key, e.style);
    }
  }
  std::sort(sparse_.begin(), sparse_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  innermost_style_index = this;
}

StyleIndexScope::~StyleIndexScope() { innermost_style_index = saved_; }

const css::ComputedStyle* StyleIndexScope::find(std::uint64_t key) const {
  if (key < dense_.size()) return dense_[key];
  auto it = std::lower_bound(sparse_.begin(), sparse_.end(), key,
                             [](const auto& entry, std::uint64_t k) { return entry.first < k; });
  return it != sparse_.end() && it->first == key ? it->second : nullptr;
}

PositionKind StyleIndexScope::position(std::uint64_t key) const {
  if (key < dense_position_.size()) return dense_position_[key];
  const css::ComputedStyle* style = find(key);
  return style ? position_kind(*style) : PositionKind::kUnset;
}

const StyleIndexScope* active_style_index() { return innermost_style_index; }

}  // namespace layout
