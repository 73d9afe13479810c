#pragma once
// A map from property name to value text, stored by property number: the
// known properties (css/property_table.h) sit in number order behind a
// presence bitmap, so finding one by number is a bit test and a population
// count; names outside the table sit in a side store sorted by name. Each
// value text lives in its own allocation, so a view of it stays valid while
// other entries come and go (as with a node-based hash map). Iteration goes
// in number order, then the side store in name order: the same on every run.
// A copy of a map shares its whole storage with the original (a counted
// body: the entries, their texts and the presence bitmap); the map that is
// about to change takes a copy of the body first, which shares the texts,
// and a text is copied only when one of its holders is about to change it.
// So elements with equal styles hold one body, and a child's inherited
// entries are its parent's texts, counted, not copied.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "css/property_table.h"
#include "css/property_writes.h"
#include "css/shared_text.h"

namespace css {

class PropertyMap {
  struct Slot {
    std::uint16_t number;  // kUnknownPropertyNumber in the side store
    SharedText value;
  };
  // An entry of the side store, which keeps its name (shared by the bodies
  // copied from one another, so a view of it lasts as long as the entry).
  struct SideSlot {
    Slot slot;
    std::shared_ptr<const std::string> name;
  };
  static constexpr std::size_t kWords = (kPropertyCount + 63) / 64;
  // What a map holds; null in an empty map. The count is atomic: maps
  // copied from one another may live on different threads.
  struct Body {
    std::atomic<std::uint32_t> holders{1};
    std::array<std::uint64_t, kWords> bits{};
    // Per word of bits: how many bits the words before it hold.
    std::array<std::uint16_t, kWords> ranks{};
    std::vector<Slot> known;  // in number order
    std::vector<SideSlot> side;  // in name order
  };

 public:
  // One entry as iteration and find() show it.
  template <bool Const>
  struct EntryRef {
    std::string_view first;
    std::conditional_t<Const, const std::string&, std::string&> second;
    // A copy as an ordinary pair (for building other maps from this one).
    template <class A, class B>
    operator std::pair<A, B>() const {
      return {A(first), B(second)};
    }
  };

  template <bool Const>
  class Iterator {
   public:
    using value_type = EntryRef<Const>;
    using reference = EntryRef<Const>;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;
    struct Arrow {
      EntryRef<Const> ref;
      const EntryRef<Const>* operator->() const { return &ref; }
    };
    Iterator() = default;
    Iterator(const PropertyMap* map, std::size_t pos) : map_(map), pos_(pos) { load(); }
    template <bool C = Const, class = std::enable_if_t<C>>
    Iterator(const Iterator<false>& other) : map_(other.map_), pos_(other.pos_), name_(other.name_), value_(other.value_) {}
    EntryRef<Const> operator*() const { return {name_, *entry_value()}; }
    Arrow operator->() const { return Arrow{{name_, *entry_value()}}; }
    Iterator& operator++() {
      ++pos_;
      load();
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.pos_ == b.pos_; }

   private:
    friend class PropertyMap;
    template <bool>
    friend class Iterator;
    using Value = std::conditional_t<Const, const std::string, std::string>;
    void load() {
      if (map_ == nullptr || pos_ >= map_->size()) return;
      const Slot& slot = map_->slot_at(pos_);
      name_ = map_->name_at(pos_);
      value_ = const_cast<Value*>(slot.value.get());
    }
    // The entry's text; through a writable iterator, this map's own copy of
    // it (the map was not const where the iterator was made).
    Value* entry_value() const {
      if constexpr (!Const) {
        auto* map = const_cast<PropertyMap*>(map_);
        std::size_t pos = pos_;
        if (pos >= map->size() || map->slot_at(pos).value.get() != value_) pos = map->position_of(name_);
        if (pos < map->size()) value_ = &map->slot_at(pos).value.unshared();
      }
      return value_;
    }
    const PropertyMap* map_ = nullptr;
    std::size_t pos_ = 0;
    // Read at the position when it was reached: an entry's name and text stay
    // put while other entries are added or removed.
    std::string_view name_;
    mutable Value* value_ = nullptr;
  };

  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;
  using key_type = std::string;
  using mapped_type = std::string;

  PropertyMap() = default;
  PropertyMap(const PropertyMap& other) { *this = other; }
  PropertyMap& operator=(const PropertyMap& other);
  PropertyMap(PropertyMap&& other) noexcept : body_(std::exchange(other.body_, nullptr)) {}
  PropertyMap& operator=(PropertyMap&& other) noexcept;
  ~PropertyMap() { release_body(); }
  template <class It>
  PropertyMap(It first, It last) {
    for (; first != last; ++first) insert_or_assign(std::string_view(first->first), std::string(first->second));
  }
  PropertyMap(std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
    for (const auto& [name, value] : entries) insert_or_assign(name, std::string(value));
  }

  std::size_t size() const { return body_ == nullptr ? 0 : body_->known.size() + body_->side.size(); }
  bool empty() const { return size() == 0; }
  void clear() { release_body(); }
  void reserve(std::size_t n) { own().known.reserve(n); }

  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, size()); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  // The value of a known property by number (no name lookup at all).
  const std::string* value(PropertyId id) const {
    const std::size_t n = static_cast<std::size_t>(id);
    if (!has_bit(n)) return nullptr;
    return body_->known[rank(n)].value.get();
  }
  // The shared text behind a known property, or null.
  const SharedText* shared_text(PropertyId id) const {
    const std::size_t n = static_cast<std::size_t>(id);
    return has_bit(n) ? &body_->known[rank(n)].value : nullptr;
  }
  // The same known property's text read as a dimension (parsed once per text).
  std::optional<Dimension> dimension(PropertyId id) const {
    const std::size_t n = static_cast<std::size_t>(id);
    if (!has_bit(n)) return std::nullopt;
    return body_->known[rank(n)].value.dimension();
  }
  const std::string* value(std::string_view name) const {
    if (auto id = find_property_id(name)) return value(*id);
    const std::size_t i = side_lower_bound(name);
    return i < side_count() && *body_->side[i].name == name ? body_->side[i].slot.value.get() : nullptr;
  }

  iterator find(std::string_view name) { return iterator(this, position_of(name)); }
  const_iterator find(std::string_view name) const { return const_iterator(this, position_of(name)); }
  iterator find(PropertyId id) { return iterator(this, position_of(id)); }
  const_iterator find(PropertyId id) const { return const_iterator(this, position_of(id)); }
  bool contains(std::string_view name) const { return value(name) != nullptr; }
  std::size_t count(std::string_view name) const { return contains(name) ? 1 : 0; }

  // Sets the value, adding the entry when it is missing.
  template <class V>
  std::pair<iterator, bool> insert_or_assign(std::string_view name, V&& v) {
    auto [pos, added] = slot_for(name);
    slot_at(pos).value.assign(std::forward<V>(v));
    return {iterator(this, pos), added};
  }
  // Sets the value without handing back an iterator (which would take the
  // text over for writing).
  template <class V>
  void set(std::string_view name, V&& v) {
    slot_at(slot_for(name).first).value.assign(std::forward<V>(v));
  }
  template <class V>
  void set(PropertyId id, V&& v) {
    slot_at(slot_for(id).first).value.assign(std::forward<V>(v));
  }
  // Sets the entry for `id` to `text`, shared, not copied.
  void set_shared(PropertyId id, const SharedText& text);
  // Sets every entry `from` has to its text there, shared.
  void share_entries(const PropertyMap& from);
  // Becomes `base` with `writes` over it (texts shared with both), built in
  // one pass in number order; `base` must be another map.
  void assign_merged(const PropertyMap& base, const PropertyWrites& writes);
  // Takes `writes` over the map's own entries.
  void apply(const PropertyWrites& writes);
  // Sets the entry for `id` to the text `from` holds for it, shared, not
  // copied; nothing when `from` has none.
  void share_entry(PropertyId id, const PropertyMap& from);
  // Adds the entry only when it is missing.
  template <class V>
  std::pair<iterator, bool> emplace(std::string_view name, V&& v) {
    auto [pos, added] = slot_for(name);
    if (added) slot_at(pos).value.assign(std::forward<V>(v));
    return {iterator(this, pos), added};
  }
  template <class V>
  std::pair<iterator, bool> try_emplace(std::string_view name, V&& v) {
    return emplace(name, std::forward<V>(v));
  }
  std::string& operator[](std::string_view name) { return slot_at(slot_for(name).first).value.unshared(); }

  std::size_t erase(std::string_view name);
  iterator erase(const_iterator it);
  iterator erase(iterator it) { return erase(const_iterator(it)); }

  bool operator==(const PropertyMap& other) const;

  // Entries by position (0 to size(), iteration order), for walks that
  // change texts in place: positions stay put while no entry comes or goes.
  std::string_view name_at(std::size_t pos) const {
    return pos < known_count() ? property_name(static_cast<PropertyId>(body_->known[pos].number))
                               : std::string_view(*body_->side[pos - known_count()].name);
  }
  // The known properties come first: positions below known_count(), each
  // with its number.
  std::size_t known_count() const { return body_ == nullptr ? 0 : body_->known.size(); }
  PropertyId id_at(std::size_t pos) const { return static_cast<PropertyId>(body_->known[pos].number); }
  const std::string& text_at(std::size_t pos) const { return *slot_at(pos).value.get(); }
  std::string& writable_text_at(std::size_t pos) { return slot_at(pos).value.unshared(); }
  const SharedText& shared_text_at(std::size_t pos) const { return slot_at(pos).value; }
  // Sets the entry at `pos` to `text`, shared, not copied.
  void set_shared_at(std::size_t pos, const SharedText& text) {
    if (std::as_const(*this).slot_at(pos).value.identity() == text.identity()) return;
    Slot& slot = slot_at(pos);
    text.retain();
    slot.value.release();
    slot.value = text;
  }

  // Bytes the map holds beyond its own object (body, slots, texts, names);
  // a body or text held by several maps counts its share here.
  std::size_t heap_bytes() const;

 private:
  bool has_bit(std::size_t n) const { return body_ != nullptr && ((body_->bits[n / 64] >> (n % 64)) & 1) != 0; }
  // The bits set in a word, in straight-line arithmetic: without a target
  // that has the instruction, std::popcount is a library call on every probe.
  static std::size_t bits_in(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<std::size_t>((x * 0x0101010101010101u) >> 56);
  }
  // How many known properties below number n the map holds (the map has a body).
  std::size_t rank(std::size_t n) const {
    const std::uint64_t below = (n % 64) == 0 ? 0 : body_->bits[n / 64] & ((std::uint64_t{1} << (n % 64)) - 1);
    return body_->ranks[n / 64] + bits_in(below);
  }
  // Sets or clears the presence bit of number n, keeping the word counts
  // (the body is this map's own).
  void mark(std::size_t n, bool present) {
    Body& b = *body_;
    if (present) {
      b.bits[n / 64] |= std::uint64_t{1} << (n % 64);
    } else {
      b.bits[n / 64] &= ~(std::uint64_t{1} << (n % 64));
    }
    for (std::size_t w = n / 64 + 1; w < kWords; ++w) b.ranks[w] = static_cast<std::uint16_t>(present ? b.ranks[w] + 1 : b.ranks[w] - 1);
  }
  std::size_t side_count() const { return body_ == nullptr ? 0 : body_->side.size(); }
  const Slot& slot_at(std::size_t pos) const {
    return pos < body_->known.size() ? body_->known[pos] : body_->side[pos - body_->known.size()].slot;
  }
  // For writing: the body becomes this map's own first.
  Slot& slot_at(std::size_t pos) {
    Body& b = own();
    return pos < b.known.size() ? b.known[pos] : b.side[pos - b.known.size()].slot;
  }
  std::size_t side_lower_bound(std::string_view name) const;
  // The body for writing: made when the map is empty, copied (its texts
  // shared) when another map holds it too.
  Body& own() {
    if (body_ == nullptr) {
      body_ = new Body;
    } else if (body_->holders.load(std::memory_order_acquire) != 1) {
      body_ = copied_body(*body_);
    }
    return *body_;
  }
  // A new body with the entries of `from` (its texts retained), and this
  // map's hold on `from` given back.
  Body* copied_body(Body& from);
  // Gives back the hold on the body (and the body's holds on its texts when
  // it was the last); the map is empty after.
  void release_body() {
    if (body_ != nullptr && body_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete_body(body_);
    body_ = nullptr;
  }
  static void delete_body(Body* body);
  std::size_t position_of(PropertyId id) const {
    const std::size_t n = static_cast<std::size_t>(id);
    return has_bit(n) ? rank(n) : size();
  }
  std::size_t position_of(std::string_view name) const;
  // The position of the entry for `name`, made (with an empty value) when missing.
  std::pair<std::size_t, bool> slot_for(std::string_view name);
  std::pair<std::size_t, bool> slot_for(PropertyId id);
  // The same, but a new entry holds `text` (retained) instead of an empty one.
  std::pair<std::size_t, bool> slot_for_shared(PropertyId id, const SharedText& text);

  Body* body_ = nullptr;
};

}  // namespace css
