// Open addressing with linear probing over a power-of-two table at most
// half full; a removal shifts the probe run back instead of leaving marks.
#include "js/entry_index.h"

#include <functional>

#include "js/value.h"

namespace js {

namespace {

constexpr size_t kFirstSlots = 64;

}  // namespace

uint32_t EntryIndex::hash_of(std::string_view key) {
  const size_t h = std::hash<std::string_view>{}(key);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

EntryIndex::EntryIndex(const List& list) {
  size_t slots = kFirstSlots;
  while (slots < list.size() * 2) slots *= 2;
  positions_.assign(slots, 0);
  hashes_.assign(slots, 0);
  for (size_t i = 0; i < list.size(); ++i) add(list, i);
}

std::optional<size_t> EntryIndex::find(const List& list, std::string_view key) const {
  const uint32_t hash = hash_of(key);
  for (size_t s = home_of(hash);; s = next_slot(s)) {
    const uint32_t at_plus_one = positions_[s];
    if (!at_plus_one) return std::nullopt;
    if (hashes_[s] == hash && list[at_plus_one - 1].first == key) return at_plus_one - 1;
  }
}

void EntryIndex::insert_slot(uint32_t hash, uint32_t at) {
  size_t s = home_of(hash);
  while (positions_[s]) s = next_slot(s);
  positions_[s] = at + 1;
  hashes_[s] = hash;
  ++used_;
}

void EntryIndex::grow() {
  std::vector<uint32_t> old_positions = std::move(positions_);
  std::vector<uint32_t> old_hashes = std::move(hashes_);
  positions_.assign(old_positions.size() * 2, 0);
  hashes_.assign(old_positions.size() * 2, 0);
  used_ = 0;
  for (size_t s = 0; s < old_positions.size(); ++s)
    if (old_positions[s]) insert_slot(old_hashes[s], old_positions[s] - 1);
}

void EntryIndex::add(const List& list, size_t at) {
  const std::string_view key = list[at].first;
  const uint32_t hash = hash_of(key);
  for (size_t s = home_of(hash); positions_[s]; s = next_slot(s)) {
    if (hashes_[s] == hash && list[positions_[s] - 1].first == key) {
      repeated_keys_ = true;
      // The first entry of a key is the one lookups answer.
      if (at < positions_[s] - 1) positions_[s] = static_cast<uint32_t>(at + 1);
      return;
    }
  }
  if ((used_ + 1) * 2 > positions_.size()) grow();
  insert_slot(hash, static_cast<uint32_t>(at));
}

size_t EntryIndex::slot_of_position(const List& list, size_t at) const {
  const uint32_t hash = hash_of(list[at].first);
  for (size_t s = home_of(hash); positions_[s]; s = next_slot(s))
    if (positions_[s] - 1 == at) return s;
  return SIZE_MAX;
}

void EntryIndex::erase_slot(size_t hole) {
  const size_t mask = positions_.size() - 1;
  positions_[hole] = 0;
  --used_;
  // Moves back each later slot of the run whose home lies at or before the
  // hole (cyclically), so that no probe run has a gap.
  for (size_t s = next_slot(hole); positions_[s]; s = next_slot(s)) {
    const size_t from_home = (s - home_of(hashes_[s])) & mask;
    const size_t from_hole = (s - hole) & mask;
    if (from_home >= from_hole) {
      positions_[hole] = positions_[s];
      hashes_[hole] = hashes_[s];
      positions_[s] = 0;
      hole = s;
    }
  }
}

void EntryIndex::remove(const List& list, size_t at, bool shift) {
  if (size_t s = slot_of_position(list, at); s != SIZE_MAX) {
    erase_slot(s);
    // A later entry of the same key now answers for it.
    if (repeated_keys_) {
      const std::string_view key = list[at].first;
      for (size_t i = at + 1; i < list.size(); ++i)
        if (list[i].first == key) {
          insert_slot(hash_of(key), static_cast<uint32_t>(i));
          break;
        }
    }
  }
  // The last entry leaving moves no other.
  if (!shift || at + 1 == list.size()) return;
  // Branch-free, so the pass runs on vector words.
  const uint32_t above = static_cast<uint32_t>(at + 1);
  for (uint32_t& p : positions_) p -= static_cast<uint32_t>(p > above);
}

void EntryIndex::shift_up_from(size_t at) {
  const uint32_t from = static_cast<uint32_t>(at + 1);
  for (uint32_t& p : positions_) p += static_cast<uint32_t>(p >= from);
}

}  // namespace js
