#pragma once
// The hashed key index of a large property list: key text to the position
// of its first entry, so that a lookup in a list of thousands of entries
// (an object used as a dictionary, a namespace of accessors) costs a probe,
// not a scan. Kept by PropEntries once a list grows past a few dozen
// entries; the list's keys stay the truth, the index only points at them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace js {

class Value;

class EntryIndex {
 public:
  using Entry = std::pair<std::string, Value>;
  using List = std::vector<Entry>;

  // An index of every key of `list`.
  explicit EntryIndex(const List& list);

  // The position of the first entry of `key`, or none.
  std::optional<size_t> find(const List& list, std::string_view key) const;
  // The entry at `at` (the last one, or one put in at `at`) joins the index;
  // a key already indexed at an earlier position keeps that position.
  void add(const List& list, size_t at);
  // The entry at `at` is about to leave the list: its key leaves the index
  // (or points at its next entry, when the key is held twice), and every
  // later position moves down by one when `shift` is set.
  void remove(const List& list, size_t at, bool shift);
  // Every position from `at` moves up by one (an entry is put in there).
  void shift_up_from(size_t at);

 private:
  static uint32_t hash_of(std::string_view key);
  size_t home_of(uint32_t hash) const { return hash & (positions_.size() - 1); }
  size_t next_slot(size_t s) const { return (s + 1) & (positions_.size() - 1); }
  void grow();
  void insert_slot(uint32_t hash, uint32_t at);
  void erase_slot(size_t slot);
  // The slot holding position `at`, found by its key; SIZE_MAX when none.
  size_t slot_of_position(const List& list, size_t at) const;

  // Per slot: the position plus one (0: empty) and the key's hash, kept
  // apart so that moving every position is one pass over plain words.
  std::vector<uint32_t> positions_;
  std::vector<uint32_t> hashes_;
  size_t used_ = 0;
  // Set once a key was met twice: removals then look for its next entry.
  bool repeated_keys_ = false;
};

}  // namespace js
