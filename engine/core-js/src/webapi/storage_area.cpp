// The storage area's hash index and its byte order of keys (storage_area.h).
#include "webapi/storage_area.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace js {

namespace {

size_t hash_of(std::string_view key) { return std::hash<std::string_view>{}(key); }

uint64_t prefix_of(std::string_view key) {
  unsigned char bytes[8] = {};
  std::memcpy(bytes, key.data(), std::min<size_t>(key.size(), 8));
  uint64_t p = 0;
  for (unsigned char b : bytes) p = p << 8 | b;
  return p;
}

}  // namespace

bool StorageArea::key_less(uint32_t a, uint32_t b) const {
  const StorageItem& x = items_[a];
  const StorageItem& y = items_[b];
  if (x.prefix != y.prefix) return x.prefix < y.prefix;
  // std::string compares through char_traits<char>::compare, which orders
  // bytes as unsigned (memcmp), with a prefix first.
  return x.key < y.key;
}

StorageItem* StorageArea::find(std::string_view key) {
  if (items_.empty()) return nullptr;
  const size_t hash = hash_of(key);
  const size_t mask = slots_.size() - 1;
  for (size_t i = probe_start(hash);; i = (i + 1) & mask) {
    const uint32_t slot = slots_[i];
    if (slot == 0) return nullptr;
    StorageItem& item = items_[slot - 1];
    if (item.hash == hash && item.key == key) return &item;
  }
}

size_t StorageArea::slot_of(size_t index) const {
  const size_t mask = slots_.size() - 1;
  size_t i = probe_start(items_[index].hash);
  while (slots_[i] != index + 1) i = (i + 1) & mask;
  return i;
}

void StorageArea::index_item(uint32_t index) {
  const size_t mask = slots_.size() - 1;
  size_t i = probe_start(items_[index].hash);
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = index + 1;
}

// Linear probing's deletion by backward shift: each later slot of the run
// whose home does not lie between the hole and itself moves into the hole.
void StorageArea::unindex_slot(size_t slot) {
  const size_t mask = slots_.size() - 1;
  size_t hole = slot;
  for (size_t j = (hole + 1) & mask; slots_[j] != 0; j = (j + 1) & mask) {
    const size_t home = probe_start(items_[slots_[j] - 1].hash);
    const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (stays) continue;
    slots_[hole] = slots_[j];
    hole = j;
  }
  slots_[hole] = 0;
}

void StorageArea::grow_index() {
  size_t n = slots_.empty() ? 16 : slots_.size() * 2;
  while (n < (items_.size() + 1) * 2) n *= 2;
  slots_.assign(n, 0);
  for (uint32_t i = 0; i < items_.size(); ++i) index_item(i);
}

void StorageArea::add(std::string_view key, std::string_view value) {
  StorageItem& item = items_.emplace_back();
  item.key.assign(key);
  item.value.assign(value);
  index_new_item();
}

void StorageArea::add(std::string&& key, std::string&& value) {
  StorageItem& item = items_.emplace_back();
  item.key = std::move(key);
  item.value = std::move(value);
  index_new_item();
}

// The item just appended: its hash, prefix, byte count, index slot and
// place at the end of the order (among the keys not yet sorted).
void StorageArea::index_new_item() {
  StorageItem& item = items_.back();
  item.hash = hash_of(item.key);
  item.prefix = prefix_of(item.key);
  bytes_ += item.key.size() + item.value.size();
  const auto index = static_cast<uint32_t>(items_.size() - 1);
  if (items_.size() * 2 > slots_.size()) grow_index();
  else index_item(index);
  order_.push_back(index);
}

void StorageArea::replace_value(StorageItem& item, std::string_view value) {
  bytes_ = bytes_ - item.value.size() + value.size();
  item.value.assign(value);
}

size_t StorageArea::order_position(uint32_t index) const {
  auto it = std::lower_bound(order_.begin(), order_.end(), index,
                             [&](uint32_t a, uint32_t b) { return key_less(a, b); });
  return static_cast<size_t>(it - order_.begin());
}

void StorageArea::remove(StorageItem& item, std::string& old_value) {
  const auto index = static_cast<uint32_t>(&item - items_.data());
  const auto last = static_cast<uint32_t>(items_.size() - 1);
  bytes_ -= item.key.size() + item.value.size();
  old_value = std::move(item.value);
  ensure_order();
  unindex_slot(slot_of(index));
  order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(order_position(index)));
  sorted_ = order_.size();
  if (index != last) {
    // The last item takes the freed place: its slot and its order entry
    // name the new position.
    slots_[slot_of(last)] = index + 1;
    order_[order_position(last)] = index;
    items_[index] = std::move(items_[last]);
  }
  items_.pop_back();
}

void StorageArea::clear() {
  items_.clear();
  slots_.clear();
  order_.clear();
  sorted_ = 0;
  bytes_ = 0;
}

void StorageArea::ensure_order() {
  if (sorted_ == order_.size()) return;
  // The new keys sorted by their prefixes with a byte-wise radix sort (a
  // pass only for the bytes where they differ), each run of one prefix then
  // by the whole key, and merged into the keys already in order.
  struct Entry {
    uint64_t prefix;
    uint32_t index;
  };
  const size_t n = order_.size() - sorted_;
  std::vector<Entry> fresh(n), spare(n);
  for (size_t i = 0; i < n; ++i) fresh[i] = {items_[order_[sorted_ + i]].prefix, order_[sorted_ + i]};
  for (int shift = 0; shift < 64; shift += 8) {
    size_t count[257] = {};
    for (const Entry& e : fresh) ++count[((e.prefix >> shift) & 0xFF) + 1];
    if (std::find(count + 1, count + 257, n) != count + 257) continue;  // one byte value for all
    for (int b = 0; b < 256; ++b) count[b + 1] += count[b];
    for (const Entry& e : fresh) spare[count[(e.prefix >> shift) & 0xFF]++] = e;
    fresh.swap(spare);
  }
  for (size_t run = 0; run < n;) {
    size_t end = run + 1;
    while (end < n && fresh[end].prefix == fresh[run].prefix) ++end;
    if (end - run > 1)
      std::sort(fresh.begin() + static_cast<std::ptrdiff_t>(run), fresh.begin() + static_cast<std::ptrdiff_t>(end),
                [&](const Entry& a, const Entry& b) { return items_[a.index].key < items_[b.index].key; });
    run = end;
  }
  for (size_t i = 0; i < n; ++i) order_[sorted_ + i] = fresh[i].index;
  if (sorted_ > 0) {
    const auto middle = order_.begin() + static_cast<std::ptrdiff_t>(sorted_);
    std::inplace_merge(order_.begin(), middle, order_.end(), [&](uint32_t a, uint32_t b) { return key_less(a, b); });
  }
  sorted_ = order_.size();
}

const StorageItem& StorageArea::at_order(size_t n) {
  ensure_order();
  return items_[order_[n]];
}

}  // namespace js
