#pragma once
// Where a style's texts for a few properties lie: the key of a memo of what
// a reader computes from those texts alone. Elements styled alike share
// their texts (the cascade shares inherited and matched values), so the
// inline elements of one kind across a page give one key though each has a
// style of its own. A table keeps its texts in place while it lives, so
// within one style index scope (StyleIndexScope::id) equal places mean
// equal texts.
#include <array>
#include <cstddef>
#include <utility>

#include "css/computed_style.h"

namespace layout {

template <std::size_t N>
struct StyleTextsKey {
  std::array<std::pair<const char*, std::size_t>, N> at{};  // (data, size); (null, 0) when unset

  static StyleTextsKey of(const css::ComputedStyle& style, const std::array<css::PropertyId, N>& properties) {
    StyleTextsKey key;
    for (std::size_t i = 0; i < N; ++i)
      if (auto v = style.get(properties[i])) key.at[i] = {v->data(), v->size()};
    return key;
  }
  friend bool operator==(const StyleTextsKey&, const StyleTextsKey&) = default;
};

}  // namespace layout
