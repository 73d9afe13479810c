// The per-layout store of space widths.
#include "inline/width_memo.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace layout {

namespace {

// The store stops taking new widths at this many: a page of many font sizes
// cannot grow it without bound.
constexpr std::size_t kMaxEntries = 65536;

struct SpaceKey {
  const TextMeasure* measure = nullptr;
  std::uint32_t size_bits = 0;
  FontFamily family;

  friend bool operator==(const SpaceKey&, const SpaceKey&) = default;
};

std::uint64_t key_hash(const SpaceKey& k) {
  std::uint64_t h = (std::uint64_t{k.size_bits} << 32) |
                    (std::uint64_t{static_cast<std::uint16_t>(k.family.kind)} << 16) | k.family.custom_id;
  h = (h ^ reinterpret_cast<std::uintptr_t>(k.measure)) * 0x9e3779b97f4a7c15ull;
  return h ^ (h >> 29);
}

// Open addressing over a power-of-two table that never fills past half.
class WidthStore {
 public:
  WidthStore() : slots_(kFirstSlots) {}

  const float* find(const SpaceKey& key) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = key_hash(key) & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (!s.used) return nullptr;
      if (s.key == key) return &s.width;
    }
  }

  void insert(const SpaceKey& key, float width) {
    if (count_ >= kMaxEntries) return;
    if ((count_ + 1) * 2 > slots_.size()) grow();
    place(Slot{key, width, true});
    ++count_;
  }

 private:
  static constexpr std::size_t kFirstSlots = 64;

  struct Slot {
    SpaceKey key;
    float width = 0;
    bool used = false;
  };

  void place(const Slot& slot) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = key_hash(slot.key) & mask;
    while (slots_[i].used) i = (i + 1) & mask;
    slots_[i] = slot;
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old)
      if (s.used) place(s);
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

thread_local WidthStore* active_store = nullptr;

// The items of a line mostly share one font: the last width kept comes
// first. Dropped with the store.
struct LastSpace {
  bool kept = false;
  SpaceKey key;
  float width = 0;
};
thread_local LastSpace last_space;

}  // namespace

WidthMemoScope::WidthMemoScope() : outer_(active_store == nullptr) {
  if (outer_) active_store = new WidthStore();
}

WidthMemoScope::~WidthMemoScope() {
  if (!outer_) return;
  delete active_store;
  active_store = nullptr;
  last_space = LastSpace{};
}

float memo_space_width(const TextMeasure& measure, float size, FontFamily family) {
  WidthStore* store = active_store;
  if (!store) return measure.space_width(size, family);
  const SpaceKey key{&measure, std::bit_cast<std::uint32_t>(size), family};
  if (last_space.kept && last_space.key == key) return last_space.width;
  float width;
  if (const float* kept = store->find(key)) {
    width = *kept;
  } else {
    width = measure.space_width(size, family);
    store->insert(key, width);
  }
  last_space = LastSpace{true, key, width};
  return width;
}

}  // namespace layout
