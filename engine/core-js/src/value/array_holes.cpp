// The holes of arrays: positions below the length that hold no element, kept
// as a bit set beside the element list (which holds undefined there), so a
// dense array pays nothing and a holey one answers `in`, its own keys and the
// methods that skip missing elements as ECMA-262 §10.4.2 and §23.1.3 say.
#include <bit>

#include "js/object.h"

namespace js {

namespace {

// The array's named-property Object, made when it has none, marked so that
// in-place element writes take the full write.
void mark_named_for_holes(ArrayData& data) {
  if (!data.named.is_object()) {
    data.named = Value::new_object();
    list_array_with_named_props(data);
  }
  data.named.props()->write_marks = true;
}

// An array left without holes whose named Object was only made for them is
// a plain array again.
void drop_holes(ArrayData& data) {
  delete data.holes;
  data.holes = nullptr;
  if (data.named.is_object() && data.named.props()->entries.empty()) {
    Value named = std::move(data.named);
    data.named = Value();
    (void)named;
  }
}

}  // namespace

bool element_hole_bit(const ElementHoles& holes, size_t at) {
  const size_t word = at / 64;
  return word < holes.bits.size() && (holes.bits[word] >> (at % 64) & 1) != 0;
}

void mark_array_holes(ArrayData& data, size_t from, size_t to) {
  if (to > data.items.size()) to = data.items.size();
  if (from >= to) return;
  mark_named_for_holes(data);
  if (!data.holes) data.holes = new ElementHoles();
  ElementHoles& h = *data.holes;
  if (h.bits.size() < (to + 63) / 64) h.bits.resize((to + 63) / 64, 0);
  for (size_t at = from; at < to;) {
    uint64_t& word = h.bits[at / 64];
    if (at % 64 == 0 && to - at >= 64) {
      h.count += 64 - static_cast<size_t>(std::popcount(word));
      word = ~uint64_t{0};
      at += 64;
      continue;
    }
    const uint64_t bit = uint64_t{1} << (at % 64);
    if (!(word & bit)) {
      word |= bit;
      ++h.count;
    }
    ++at;
  }
}

void clear_array_hole(ArrayData& data, size_t at) {
  ElementHoles& h = *data.holes;
  const size_t word = at / 64;
  if (word >= h.bits.size()) return;
  const uint64_t bit = uint64_t{1} << (at % 64);
  if (!(h.bits[word] & bit)) return;
  h.bits[word] &= ~bit;
  if (--h.count == 0) drop_holes(data);
}

void trim_array_holes(ArrayData& data, size_t length) {
  if (!data.holes) return;
  ElementHoles& h = *data.holes;
  const size_t words = (length + 63) / 64;
  for (size_t w = words; w < h.bits.size(); ++w) h.count -= static_cast<size_t>(std::popcount(h.bits[w]));
  if (h.bits.size() > words) h.bits.resize(words);
  if (length % 64 != 0 && words > 0 && words <= h.bits.size()) {
    uint64_t& last = h.bits[words - 1];
    const uint64_t kept = last & ((uint64_t{1} << (length % 64)) - 1);
    h.count -= static_cast<size_t>(std::popcount(last ^ kept));
    last = kept;
  }
  if (h.count == 0) drop_holes(data);
}

void resize_array_elements(ArrayData& data, size_t length) {
  const size_t before = data.items.size();
  data.items.resize(length);
  if (length > before) mark_array_holes(data, before, length);
  else trim_array_holes(data, length);
}

}  // namespace js
