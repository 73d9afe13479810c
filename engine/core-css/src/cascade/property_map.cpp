// The property map stored by number, with its side store of other names.
#include "css/property_map.h"

#include <algorithm>
#include <type_traits>

namespace css {

// Slots move as bits when entries come before them.
static_assert(std::is_trivially_copyable_v<SharedText>);

// Two maps holding one body, self-assignment included, return early. Otherwise the new body is
// counted before the old one is let go. Relaxed order is enough for the increment, because `other`
// already holds the body and keeps it alive meanwhile.
PropertyMap& PropertyMap::operator=(const PropertyMap& other) {
  if (body_ == other.body_) return *this;
  if (other.body_ != nullptr) other.body_->holders.fetch_add(1, std::memory_order_relaxed);
  release_body();
  body_ = other.body_;
  return *this;
}

// Takes over the holder that `other` had, so the count does not change and `other` is left with no
// body, which reads as an empty map. Without the self check, release_body would drop the very body
// about to be moved.
PropertyMap& PropertyMap::operator=(PropertyMap&& other) noexcept {
  if (this == &other) return *this;
  release_body();
  body_ = std::exchange(other.body_, nullptr);
  return *this;
}

// Copying the vectors copies each SharedText as plain bits and counts nothing, so every text in
// the new body is retained by hand. The caller's hold on `from` is given up here as well.
PropertyMap::Body* PropertyMap::copied_body(Body& from) {
  auto* body = new Body;
  body->bits = from.bits;
  body->ranks = from.ranks;
  body->known = from.known;
  body->side = from.side;
  for (const Slot& slot : body->known) slot.value.retain();
  for (const SideSlot& entry : body->side) entry.slot.value.retain();
  // fetch_sub returns the count before the decrement, so 1 means the other holders left while the
  // copy was being made. Nobody else can free `from` then, and it is deleted here.
  if (from.holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete_body(&from);
  return body;
}

// SharedText is trivially copyable and so has no destructor work. The texts must be released by
// hand before the vectors go, or their counts would never fall.
void PropertyMap::delete_body(Body* body) {
  for (Slot& slot : body->known) slot.value.release();
  for (SideSlot& entry : body->side) entry.slot.value.release();
  delete body;
}

// The side store is kept sorted by name, which this binary search relies on. The result is also
// the place where a missing name must be inserted to keep that order.
std::size_t PropertyMap::side_lower_bound(std::string_view name) const {
  if (body_ == nullptr) return 0;
  const std::vector<SideSlot>& side = body_->side;
  auto it = std::lower_bound(side.begin(), side.end(), name,
                             [](const SideSlot& entry, std::string_view key) { return std::string_view(*entry.name) < key; });
  return static_cast<std::size_t>(it - side.begin());
}

// Positions run through the numbered entries first and then the side entries. With 5 numbered and
// 2 side entries, the second side entry is at 6, and a side name that is absent gives 7, which is
// size().
std::size_t PropertyMap::position_of(std::string_view name) const {
  if (auto id = find_property_id(name)) return position_of(*id);
  const std::size_t i = side_lower_bound(name);
  return i < side_count() && *body_->side[i].name == name ? known_count() + i : size();
}

// own() comes first, since everything after it writes to the body. The rank is the index in
// `known`, which stays in ascending property number. The bool tells whether the entry is new; a
// new one starts with a fresh text.
std::pair<std::size_t, bool> PropertyMap::slot_for(PropertyId id) {
  const std::size_t n = static_cast<std::size_t>(id);
  std::vector<Slot>& known = own().known;
  const std::size_t r = rank(n);
  if (has_bit(n)) return {r, false};
  mark(n, true);
  known.insert(known.begin() + static_cast<std::ptrdiff_t>(r), Slot{static_cast<std::uint16_t>(n), SharedText::make()});
  return {r, true};
}

std::pair<std::size_t, bool> PropertyMap::slot_for_shared(PropertyId id, const SharedText& text) {
  const std::size_t n = static_cast<std::size_t>(id);
  std::vector<Slot>& known = own().known;
  const std::size_t r = rank(n);
  if (has_bit(n)) return {r, false};
  mark(n, true);
  // The slot about to be inserted is one more holder of the text. When the property is already
  // present, the early return above leaves both its text and the counts alone.
  text.retain();
  known.insert(known.begin() + static_cast<std::ptrdiff_t>(r), Slot{static_cast<std::uint16_t>(n), text});
  return {r, true};
}

void PropertyMap::share_entry(PropertyId id, const PropertyMap& from) {
  const std::size_t n = static_cast<std::size_t>(id);
  if (!from.has_bit(n)) return;
  set_shared(id, from.body_->known[from.rank(n)].value);
}

void PropertyMap::share_entries(const PropertyMap& from) {
  // Maps with the same body already have equal entries, so there is nothing to share.
  if (from.body_ == nullptr || from.body_ == body_) return;
  for (const Slot& slot : from.body_->known) set_shared(static_cast<PropertyId>(slot.number), slot.value);
  for (const SideSlot& entry : from.body_->side) {
    // slot_for finds or creates the entry, and a created one holds a fresh text that the release
    // below gives back. Retaining the incoming text first keeps it alive even if the slot already
    // holds that same text.
    Slot& slot = slot_at(slot_for(*entry.name).first);
    entry.slot.value.retain();
    slot.value.release();
    slot.value = entry.slot.value;
  }
}

void PropertyMap::assign_merged(const PropertyMap& base, const PropertyWrites& writes) {
  static_assert(PropertyWrites::kWords == kWords);
  // `base` is another map: its body stays held while this map's is made anew.
  release_body();
  Body& body = own();
  static const Body kNoEntries;
  const Body& from_body = base.body_ != nullptr ? *base.body_ : kNoEntries;
  std::size_t added = 0;
  // Counts the written properties that base lacks. Erasures are counted too, so the reserved size
  // is an upper bound and push_back below never has to reallocate.
  for (std::size_t w = 0; w < kWords; ++w) added += bits_in(writes.touched_word(w) & ~from_body.bits[w]);
  body.known.reserve(from_body.known.size() + added);
  std::size_t from = 0;  // the next of base's entries
  for (std::size_t w = 0; w < kWords; ++w) {
    // Each word's rank is the number of entries in the words before it. If word 0 ends up with 3
    // entries, ranks[1] is 3.
    body.ranks[w] = static_cast<std::uint16_t>(body.known.size());
    const std::uint64_t touched = writes.touched_word(w);
    // Visits the set bits from lowest to highest, as `left &= left - 1` clears the lowest one. The
    // entries are therefore appended in ascending property number.
    for (std::uint64_t left = from_body.bits[w] | touched; left != 0; left &= left - 1) {
      const auto bit = static_cast<unsigned>(__builtin_ctzll(left));
      const std::uint64_t mask = std::uint64_t{1} << bit;
      // `from` moves on for every entry of base, even one about to be replaced or erased, which
      // keeps it in step with the bits. With base holding 2 and 5, and writes erasing 5 and
      // setting 9, the result is 2 and 9.
      const SharedText* text = (from_body.bits[w] & mask) != 0 ? &from_body.known[from++].value : nullptr;
      if ((touched & mask) != 0) {
        text = &writes.text(w * 64 + bit);
        if (text->identity() == nullptr) continue;  // erased
      }
      text->retain();
      body.known.push_back(Slot{static_cast<std::uint16_t>(w * 64 + bit), *text});
      body.bits[w] |= mask;
    }
  }
  // The writes only touch numbered properties, so the side entries come over from base unchanged.
  // Their texts are copied as bits and need counting.
  body.side = from_body.side;
  for (const SideSlot& entry : body.side) entry.slot.value.retain();
}

void PropertyMap::apply(const PropertyWrites& writes) {
  // The merge goes into a separate map because assign_merged releases its own body before it reads
  // base.
  PropertyMap merged;
  merged.assign_merged(*this, writes);
  *this = std::move(merged);
}

void PropertyMap::set_shared(PropertyId id, const SharedText& text) {
  auto [pos, added] = slot_for_shared(id, text);
  if (added) return;
  // slot_for_shared has already made the body this map's own, so it can be written directly.
  // Retain comes before release in case the slot holds this very text.
  text.retain();
  body_->known[pos].value.release();
  body_->known[pos].value = text;
}

// A name with a property number goes to the numbered entries, so the side store only ever gains
// names without one. The position returned counts all numbered entries first.
std::pair<std::size_t, bool> PropertyMap::slot_for(std::string_view name) {
  if (auto id = find_property_id(name)) return slot_for(*id);
  Body& body = own();
  const std::size_t i = side_lower_bound(name);
  if (i < body.side.size() && *body.side[i].name == name) return {body.known.size() + i, false};
  body.side.insert(body.side.begin() + static_cast<std::ptrdiff_t>(i),
                   SideSlot{Slot{kUnknownPropertyNumber, SharedText::make()}, std::make_shared<const std::string>(name)});
  return {body.known.size() + i, true};
}

std::size_t PropertyMap::erase(std::string_view name) {
  const std::size_t pos = position_of(name);
  if (pos == size()) return 0;
  erase(const_iterator(this, pos));
  return 1;
}

PropertyMap::iterator PropertyMap::erase(const_iterator it) {
  // The iterator's position may be stale when entries came or went since it
  // was reached: its entry is found again by its name.
  std::size_t pos = it.pos_;
  // The value pointer shows whether the position still leads to the entry the iterator reached. If
  // it does not, the name is looked up, and a name that is gone ends in end().
  if (pos >= size() || slot_at(pos).value.get() != it.value_) pos = position_of(it.name_);
  if (pos >= size()) return end();
  // Erasing from the vector does not release the text, so that is done first.
  slot_at(pos).value.release();
  Body& body = *body_;  // the map's own: slot_at made it so
  if (pos < body.known.size()) {
    const std::size_t n = body.known[pos].number;
    mark(n, false);
    body.known.erase(body.known.begin() + static_cast<std::ptrdiff_t>(pos));
  } else {
    body.side.erase(body.side.begin() + static_cast<std::ptrdiff_t>(pos - body.known.size()));
  }
  // The same position now names the entry that followed. After the last numbered entry is erased,
  // that is the first side entry, or the end.
  return iterator(this, pos);
}

bool PropertyMap::operator==(const PropertyMap& other) const {
  if (body_ == other.body_) return true;
  static const Body kNoEntries;
  const Body& a = body_ != nullptr ? *body_ : kNoEntries;
  const Body& b = other.body_ != nullptr ? *other.body_ : kNoEntries;
  // Equal bits mean the same properties in the same order, so the loops can compare entries index
  // by index. Side entries are sorted by name and line up in the same way.
  if (a.bits != b.bits || a.side.size() != b.side.size()) return false;
  for (std::size_t i = 0; i < a.known.size(); ++i)
    if (*a.known[i].value.get() != *b.known[i].value.get()) return false;
  for (std::size_t i = 0; i < a.side.size(); ++i)
    if (*a.side[i].name != *b.side[i].name || *a.side[i].slot.value.get() != *b.side[i].slot.value.get()) return false;
  return true;
}

std::size_t PropertyMap::heap_bytes() const {
  if (body_ == nullptr) return 0;
  // A capacity above 15 is taken as characters stored outside the string object, with one byte
  // more for the terminator.
  auto text = [](const std::string& s) { return sizeof(std::string) + (s.capacity() > 15 ? s.capacity() + 1 : 0); };
  // A shared text: its block (count, string and parsed form) split among its holders.
  auto shared = [&](const SharedText& t) { return (2 * sizeof(std::uint64_t) + text(*t.get())) / t.holders(); };
  const Body& body = *body_;
  std::size_t bytes = sizeof(Body) + body.known.capacity() * sizeof(Slot) + body.side.capacity() * sizeof(SideSlot);
  for (const Slot& slot : body.known) bytes += shared(slot.value);
  for (const SideSlot& entry : body.side) bytes += shared(entry.slot.value) + text(*entry.name);
  // The body is split among the maps holding it, as a text among its holders.
  return bytes / body.holders.load(std::memory_order_relaxed);
}

}  // namespace css
