#pragma once
// Writes to known properties gathered by number before they reach a map:
// each number holds the text last set for it (shared, not copied) or an
// erasure. The cascade applies an element's winning declarations here and
// merges them over the inherited map in one pass (PropertyMap::assign_merged),
// where writing them one by one would shift the map's sorted entries and
// grow its storage at each new property.
#include <array>
#include <cstddef>
#include <cstdint>

#include "css/property_table.h"
#include "css/shared_text.h"

namespace css {

class PropertyWrites {
 public:
  static constexpr std::size_t kWords = (kPropertyCount + 63) / 64;

  // The text stays held by its owner (a declaration, a shorthand's longhands,
  // a hint map) until the writes are merged; the merge takes its own hold.
  void set(PropertyId id, const SharedText& text) {
    const std::size_t n = static_cast<std::size_t>(id);
    touched_[n / 64] |= std::uint64_t{1} << (n % 64);
    texts_[n] = text;
  }
  void erase(PropertyId id) {
    const std::size_t n = static_cast<std::size_t>(id);
    touched_[n / 64] |= std::uint64_t{1} << (n % 64);
    texts_[n] = SharedText();
  }
  void clear() { touched_ = {}; }
  bool empty() const {
    for (std::uint64_t w : touched_)
      if (w != 0) return false;
    return true;
  }

  // Per word of 64 numbers: which of them were written.
  std::uint64_t touched_word(std::size_t w) const { return touched_[w]; }
  // What number n was last given: a text, or none for an erasure. Only
  // meaningful for a written number.
  const SharedText& text(std::size_t n) const { return texts_[n]; }

 private:
  std::array<std::uint64_t, kWords> touched_{};
  std::array<SharedText, kPropertyCount> texts_;
};

}  // namespace css
