// The property map stored by number, with its side store of other names.
#include "css/property_map.h"

#include <algorithm>
#include <type_traits>

namespace css {

// Slots move as bits when entries come before them.
static_assert(std::is_trivially_copyable_v<SharedText>);

PropertyMap& PropertyMap::operator=(const PropertyMap& other) {
  if (this == &other) return *this;
  clear();
  bits_ = other.bits_;
  ranks_ = other.ranks_;
  known_ = other.known_;
  for (const Slot& slot : known_) slot.value.retain();
  side_.reserve(other.side_.size());
  for (const SideSlot& entry : other.side_) {
    entry.slot.value.retain();
    side_.push_back(SideSlot{entry.slot, std::make_unique<std::string>(*entry.name)});
  }
  return *this;
}

PropertyMap& PropertyMap::operator=(PropertyMap&& other) noexcept {
  if (this == &other) return *this;
  clear();
  bits_ = std::exchange(other.bits_, {});
  ranks_ = std::exchange(other.ranks_, {});
  known_ = std::move(other.known_);
  side_ = std::move(other.side_);
  other.known_.clear();
  other.side_.clear();
  return *this;
}

void PropertyMap::release_all() {
  for (Slot& slot : known_) slot.value.release();
  for (SideSlot& entry : side_) entry.slot.value.release();
}

std::size_t PropertyMap::side_lower_bound(std::string_view name) const {
  auto it = std::lower_bound(side_.begin(), side_.end(), name,
                             [](const SideSlot& entry, std::string_view key) { return std::string_view(*entry.name) < key; });
  return static_cast<std::size_t>(it - side_.begin());
}

std::size_t PropertyMap::position_of(std::string_view name) const {
  if (auto id = find_property_id(name)) return position_of(*id);
  const std::size_t i = side_lower_bound(name);
  return i < side_.size() && *side_[i].name == name ? known_.size() + i : size();
}

std::pair<std::size_t, bool> PropertyMap::slot_for(PropertyId id) {
  const std::size_t n = static_cast<std::size_t>(id);
  const std::size_t r = rank(n);
  if (has_bit(n)) return {r, false};
  mark(n, true);
  known_.insert(known_.begin() + static_cast<std::ptrdiff_t>(r), Slot{static_cast<std::uint16_t>(n), SharedText::make()});
  return {r, true};
}

std::pair<std::size_t, bool> PropertyMap::slot_for_shared(PropertyId id, const SharedText& text) {
  const std::size_t n = static_cast<std::size_t>(id);
  const std::size_t r = rank(n);
  if (has_bit(n)) return {r, false};
  mark(n, true);
  text.retain();
  known_.insert(known_.begin() + static_cast<std::ptrdiff_t>(r), Slot{static_cast<std::uint16_t>(n), text});
  return {r, true};
}

void PropertyMap::share_entry(PropertyId id, const PropertyMap& from) {
  const std::size_t n = static_cast<std::size_t>(id);
  if (!from.has_bit(n)) return;
  set_shared(id, from.known_[from.rank(n)].value);
}

void PropertyMap::share_entries(const PropertyMap& from) {
  for (const Slot& slot : from.known_) set_shared(static_cast<PropertyId>(slot.number), slot.value);
  for (const SideSlot& entry : from.side_) {
    Slot& slot = slot_at(slot_for(*entry.name).first);
    entry.slot.value.retain();
    slot.value.release();
    slot.value = entry.slot.value;
  }
}

void PropertyMap::assign_merged(const PropertyMap& base, const PropertyWrites& writes) {
  static_assert(PropertyWrites::kWords == kWords);
  clear();
  std::size_t added = 0;
  for (std::size_t w = 0; w < kWords; ++w) added += bits_in(writes.touched_word(w) & ~base.bits_[w]);
  known_.reserve(base.known_.size() + added);
  std::size_t from = 0;  // the next of base's entries
  for (std::size_t w = 0; w < kWords; ++w) {
    ranks_[w] = static_cast<std::uint16_t>(known_.size());
    const std::uint64_t touched = writes.touched_word(w);
    for (std::uint64_t left = base.bits_[w] | touched; left != 0; left &= left - 1) {
      const auto bit = static_cast<unsigned>(__builtin_ctzll(left));
      const std::uint64_t mask = std::uint64_t{1} << bit;
      const SharedText* text = (base.bits_[w] & mask) != 0 ? &base.known_[from++].value : nullptr;
      if ((touched & mask) != 0) {
        text = &writes.text(w * 64 + bit);
        if (text->identity() == nullptr) continue;  // erased
      }
      text->retain();
      known_.push_back(Slot{static_cast<std::uint16_t>(w * 64 + bit), *text});
      bits_[w] |= mask;
    }
  }
  side_.reserve(base.side_.size());
  for (const SideSlot& entry : base.side_) {
    entry.slot.value.retain();
    side_.push_back(SideSlot{entry.slot, std::make_unique<std::string>(*entry.name)});
  }
}

void PropertyMap::apply(const PropertyWrites& writes) {
  PropertyMap merged;
  merged.assign_merged(*this, writes);
  *this = std::move(merged);
}

void PropertyMap::set_shared(PropertyId id, const SharedText& text) {
  auto [pos, added] = slot_for_shared(id, text);
  if (added) return;
  text.retain();
  known_[pos].value.release();
  known_[pos].value = text;
}

std::pair<std::size_t, bool> PropertyMap::slot_for(std::string_view name) {
  if (auto id = find_property_id(name)) return slot_for(*id);
  const std::size_t i = side_lower_bound(name);
  if (i < side_.size() && *side_[i].name == name) return {known_.size() + i, false};
  side_.insert(side_.begin() + static_cast<std::ptrdiff_t>(i),
               SideSlot{Slot{kUnknownPropertyNumber, SharedText::make()}, std::make_unique<std::string>(name)});
  return {known_.size() + i, true};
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
  if (pos >= size() || slot_at(pos).value.get() != it.value_) pos = position_of(it.name_);
  if (pos >= size()) return end();
  slot_at(pos).value.release();
  if (pos < known_.size()) {
    const std::size_t n = known_[pos].number;
    mark(n, false);
    known_.erase(known_.begin() + static_cast<std::ptrdiff_t>(pos));
  } else {
    side_.erase(side_.begin() + static_cast<std::ptrdiff_t>(pos - known_.size()));
  }
  return iterator(this, pos);
}

bool PropertyMap::operator==(const PropertyMap& other) const {
  if (bits_ != other.bits_ || side_.size() != other.side_.size()) return false;
  for (std::size_t i = 0; i < known_.size(); ++i)
    if (*known_[i].value.get() != *other.known_[i].value.get()) return false;
  for (std::size_t i = 0; i < side_.size(); ++i)
    if (*side_[i].name != *other.side_[i].name || *side_[i].slot.value.get() != *other.side_[i].slot.value.get()) return false;
  return true;
}

std::size_t PropertyMap::heap_bytes() const {
  auto text = [](const std::string& s) { return sizeof(std::string) + (s.capacity() > 15 ? s.capacity() + 1 : 0); };
  // A shared text: its block (count, string and parsed form) split among its holders.
  auto shared = [&](const SharedText& t) { return (2 * sizeof(std::uint64_t) + text(*t.get())) / t.holders(); };
  std::size_t bytes = known_.capacity() * sizeof(Slot) + side_.capacity() * sizeof(SideSlot);
  for (const Slot& slot : known_) bytes += shared(slot.value);
  for (const SideSlot& entry : side_) bytes += shared(entry.slot.value) + text(*entry.name);
  return bytes;
}

}  // namespace css
