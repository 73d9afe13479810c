#pragma once
// Where a style's texts for a few properties lie, and the memo keyed on it of what
// a reader computes from those texts alone. Elements styled alike share
// their texts (the cascade shares inherited and matched values), so the
// inline elements of one kind across a page give one key though each has a
// style of its own. A table keeps its texts in place while it lives, so
// within one style index scope (StyleIndexScope::id) equal places mean
// equal texts.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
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

// The last few values a reader made from the texts of `properties` at one
// font size, within one style index scope. The style each value last served
// is kept beside it, so that a style read again answers before its key is
// made.
template <std::size_t N, class Value, std::size_t Kept = 4>
class StyleTextsMemo {
 public:
  explicit StyleTextsMemo(const std::array<css::PropertyId, N>& properties) : properties_(properties) {}

  // `read()` makes the value for `style` at `font` when no kept one serves.
  template <class Read>
  const Value& get(std::uint64_t scope, const css::ComputedStyle& style, float font, Read read) {
    const auto same_place = [&](const Entry& e) {
      return e.style && e.scope == scope && std::bit_cast<std::uint32_t>(e.font) == std::bit_cast<std::uint32_t>(font);
    };
    for (const Entry& e : entries_)
      if (e.style == &style && same_place(e)) return e.value;
    const StyleTextsKey<N> key = StyleTextsKey<N>::of(style, properties_);
    for (Entry& e : entries_)
      if (e.key == key && same_place(e)) {
        e.style = &style;
        return e.value;
      }
    Entry& slot = entries_[next_];
    next_ = (next_ + 1) % Kept;
    slot = Entry{scope, &style, font, key, read()};
    return slot.value;
  }

 private:
  struct Entry {
    std::uint64_t scope = 0;
    const css::ComputedStyle* style = nullptr;  // none: an empty entry
    float font = 0;
    StyleTextsKey<N> key;
    Value value;
  };
  std::array<css::PropertyId, N> properties_;
  std::array<Entry, Kept> entries_{};
  std::size_t next_ = 0;
};

}  // namespace layout
