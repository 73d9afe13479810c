#pragma once
// One storage area's items: (key, value) texts found by a hash index, and
// listed in byte order of their keys (what key(n) and the saved text read).
// The byte order is worked out when first read after a key was added and then
// kept: a loop of setItem calls of new keys pays a hash probe and an append
// each, and one sort at the next read of the order, not a tree insert each.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace js {

struct StorageItem {
  std::string key, value;
  size_t hash = 0;
  // The key's first eight bytes, big-endian, zero-padded: most byte-order
  // comparisons end on it.
  uint64_t prefix = 0;
};

class StorageArea {
 public:
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  // Key and value bytes held.
  size_t bytes() const { return bytes_; }

  // The item of `key`, or null; valid until the area changes.
  StorageItem* find(std::string_view key);
  const StorageItem* find(std::string_view key) const { return const_cast<StorageArea*>(this)->find(key); }
  // Adds an item the area lacks (the caller found none).
  void add(std::string_view key, std::string_view value);
  void add(std::string&& key, std::string&& value);
  // Gives `item` (found here) another value.
  void replace_value(StorageItem& item, std::string_view value);
  // Removes `item` (found here); its value is moved into `old_value`.
  void remove(StorageItem& item, std::string& old_value);
  void clear();

  // The item at position n of the byte order (n below size()).
  const StorageItem& at_order(size_t n);
  // Calls fn(item) for each item in byte order of the keys.
  template <class Fn>
  void for_each_in_order(Fn fn) {
    ensure_order();
    for (uint32_t i : order_) fn(static_cast<const StorageItem&>(items_[i]));
  }

 private:
  size_t probe_start(size_t hash) const { return hash & (slots_.size() - 1); }
  // The slot holding item `index`.
  size_t slot_of(size_t index) const;
  void index_item(uint32_t index);
  void unindex_slot(size_t slot);
  void grow_index();
  void index_new_item();
  // Sorts the keys added since the order was last read into it.
  void ensure_order();
  // Where item `index` stands in the (whole) order.
  size_t order_position(uint32_t index) const;
  bool key_less(uint32_t a, uint32_t b) const;

  std::vector<StorageItem> items_;  // in no order
  // Open addressing with linear probes: 0 an empty slot, else item index + 1;
  // a power of two in size, at most half full.
  std::vector<uint32_t> slots_;
  // Every item's position in items_: the first `sorted_` in byte order of
  // their keys, then the ones added since, in the order they came.
  std::vector<uint32_t> order_;
  size_t sorted_ = 0;
  size_t bytes_ = 0;
};

}  // namespace js
