// Map and Set (ECMA-262 §24.1, §24.2). A collection is an ordinary object
// whose contents live in one hidden Array ("__mapdata__": [key, value] pair
// arrays; "__setdata__": the elements) in insertion order, and whose methods
// are on the realm's Map.prototype / Set.prototype, reached through the
// instance's "__proto_override__". Keys compare with SameValueZero; −0 is
// stored as +0. Iteration natives (`iterate_to_vec`) read the stores
// directly, and a store large enough for scans to cost gets a hash index of
// positions beside it (`ArrayData::key_index`).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "builtins/argument_conversions.h"
#include "builtins/native_names.h"
#include "builtins/array_generic.h"
#include "builtins/property_attributes.h"
#include "interp/member_access.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/cycles.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"
#include "js/weak_holds.h"
#include "realm/global_natives.h"

namespace js {

// Stored position of each key by its hash. `synced` is the store length the
// index describes: a store changed behind the natives' backs (a script
// pushing into the hidden Array) no longer matches it and is indexed afresh.
// Every hit is checked against the store, so a stale position never answers.
//
// Live walks (iterators and forEach, ECMA-262 §24.1.5.1, §24.1.3.5) keep
// their place across removals through `removed`: once a walk has begun, each
// removal logs the position it emptied (kClearedAll for a clear), and a walk
// moves its position down by every logged removal before it. The log keeps
// the last kRemovalLogCap removals; a walk idle for longer keeps its place.
struct KeyIndex {
  std::unordered_multimap<uint64_t, uint32_t> positions;
  size_t synced = 0;
  bool pairs = false;
  bool logging = false;
  std::vector<uint32_t> removed;
  uint64_t removed_before = 0;  // removals dropped from the front of `removed`
};

void release_key_index(KeyIndex* index) { delete index; }

namespace {

// Stores shorter than this are scanned; the index pays from here on.
constexpr size_t kIndexFrom = 12;

uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

// A hash that agrees with SameValueZero: equal keys hash alike.
uint64_t key_hash(const Value& v) {
  const auto kind = static_cast<uint64_t>(v.kind());
  switch (v.kind()) {
    case ValueKind::Number: {
      double d = v.as_number();
      if (d != d) return 0x7ff8'0000'0000'0001ull;
      if (d == 0) d = 0;
      uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      return mix(bits);
    }
    case ValueKind::Str:
    case ValueKind::Symbol: return std::hash<std::string_view>{}(v.str()) ^ kind;
    case ValueKind::BigInt: {
      const i128 n = v.bigint();
      return mix(static_cast<uint64_t>(n) ^ mix(static_cast<uint64_t>(n >> 64))) ^ kind;
    }
    case ValueKind::Undefined:
    case ValueKind::Null:
    case ValueKind::Bool: return mix(v.bits());
    case ValueKind::Function:
      return mix(reinterpret_cast<uintptr_t>(v.fn_def()) ^ mix(reinterpret_cast<uintptr_t>(v.fn_env())));
    case ValueKind::Intrinsic: return mix(static_cast<uint64_t>(v.intrinsic_id()) + 1) ^ kind;
    // A node's wrappers: by the node, as it was before it moved between
    // documents, so that a key stored before a move is found after it.
    default: return mix(node_hash_identity(v.cell())) ^ kind;
  }
}

constexpr uint32_t kClearedAll = UINT32_MAX;
constexpr size_t kRemovalLogCap = size_t{1} << 16;

// The store's index with removals logged from now on.
KeyIndex& walk_index(ArrayData& store) {
  if (!store.key_index) store.key_index = new KeyIndex();
  store.key_index->logging = true;
  return *store.key_index;
}

uint64_t removal_count(const ArrayData& store) {
  const KeyIndex* index = store.key_index;
  return index ? index->removed_before + index->removed.size() : 0;
}

void log_removal(KeyIndex& index, uint32_t at) {
  if (!index.logging) return;
  if (index.removed.size() >= kRemovalLogCap) {
    const size_t drop = index.removed.size() / 2;
    index.removed.erase(index.removed.begin(), index.removed.begin() + static_cast<std::ptrdiff_t>(drop));
    index.removed_before += drop;
  }
  index.removed.push_back(at);
}

// A walk's position `at`, last placed when `seen` removals had been logged,
// moved down past every removal logged since.
size_t walk_position(const ArrayData& store, size_t at, uint64_t seen) {
  const KeyIndex* index = store.key_index;
  if (!index || seen < index->removed_before) return at;
  for (uint64_t i = seen - index->removed_before; i < index->removed.size(); ++i) {
    const uint32_t r = index->removed[i];
    if (r == kClearedAll) at = 0;
    else if (r < at) --at;
  }
  return at;
}

// The key of a stored item: element 0 of a pair, or the element itself.
Value stored_key(const Value& item, bool pairs) {
  if (!pairs) return item;
  if (!item.is_array()) return Value();
  const ArrayData& pair = *item.array_data();
  ReadBorrow reading(pair.borrow);
  return pair.items.empty() ? Value() : pair.items[0];
}

// −0 is kept as +0 (ECMA-262 §24.1.3.9 step 5, §24.2.3.1 step 4).
Value normalized_key(const Value& key) {
  if (key.is_number() && key.as_number() == 0) return Value::number(0);
  return key;
}

void index_all(ArrayData& store, bool pairs) {
  if (!store.key_index) store.key_index = new KeyIndex();
  KeyIndex& index = *store.key_index;
  index.positions.clear();
  index.positions.reserve(store.items.size());
  index.pairs = pairs;
  for (size_t i = 0; i < store.items.size(); ++i)
    index.positions.emplace(key_hash(stored_key(store.items[i], pairs)), static_cast<uint32_t>(i));
  index.synced = store.items.size();
}

// The index of a store when it should have one, brought up to date.
KeyIndex* ready_index(ArrayData& store, bool pairs) {
  if (store.items.size() < kIndexFrom) return nullptr;
  KeyIndex* index = store.key_index;
  if (!index || index->synced != store.items.size() || index->pairs != pairs) index_all(store, pairs);
  return store.key_index;
}

// The position of the item whose key is SameValueZero-equal to `key`.
std::optional<size_t> find_key(ArrayData& store, const Value& key, bool pairs) {
  ReadBorrow reading(store.borrow);
  if (KeyIndex* index = ready_index(store, pairs)) {
    auto [from, to] = index->positions.equal_range(key_hash(key));
    for (auto it = from; it != to; ++it)
      if (it->second < store.items.size() && same_value_zero(stored_key(store.items[it->second], pairs), key))
        return it->second;
    return std::nullopt;
  }
  for (size_t i = 0; i < store.items.size(); ++i)
    if (same_value_zero(stored_key(store.items[i], pairs), key)) return i;
  return std::nullopt;
}

void append_item(ArrayData& store, Value item, const Value& key, bool pairs) {
  // A store that fails the length bound keeps what it has.
  if (store.items.size() >= kMaxArrayLength) return;
  {
    WriteBorrow writing(store.borrow);
    store.items.push_back(std::move(item));
  }
  KeyIndex* index = store.key_index;
  if (index && index->synced + 1 == store.items.size() && index->pairs == pairs) {
    index->positions.emplace(key_hash(key), static_cast<uint32_t>(store.items.size() - 1));
    index->synced = store.items.size();
  }
}

// Removes the item at `at`, closing the gap; the index's later positions move down.
void remove_item(ArrayData& store, size_t at) {
  Value removed;  // released once the list is whole again
  {
    WriteBorrow writing(store.borrow);
    removed = std::move(store.items[at]);
    store.items.erase(store.items.begin() + static_cast<std::ptrdiff_t>(at));
  }
  KeyIndex* index = store.key_index;
  if (!index) return;
  log_removal(*index, static_cast<uint32_t>(at));
  if (index->synced != store.items.size() + 1) {
    index->synced = ~size_t{0};
    return;
  }
  for (auto it = index->positions.begin(); it != index->positions.end();) {
    if (it->second == at) it = index->positions.erase(it);
    else {
      if (it->second > at) --it->second;
      ++it;
    }
  }
  index->synced = store.items.size();
}

void clear_items(ArrayData& store) {
  std::vector<Value> removed;
  {
    WriteBorrow writing(store.borrow);
    removed.swap(store.items);
  }
  if (store.key_index) {
    store.key_index->positions.clear();
    store.key_index->synced = 0;
    log_removal(*store.key_index, kClearedAll);
  }
}

// The store `self` holds under `slot`, when it is an Array: the collection's
// own internal slot (ECMA-262 §24.1.3 RequireInternalSlot), never one a
// prototype lends.
std::optional<Value> store_of(const Value& self, std::string_view slot) {
  if (!self.is_object()) return std::nullopt;
  std::optional<Value> store = get_own(self, slot);
  if (!store || !store->is_array()) return std::nullopt;
  return store;
}

// The element at `at` of a live store, when the store still reaches that far.
std::optional<Value> element_at(const ArrayData& data, size_t at) {
  ReadBorrow reading(data.borrow);
  if (at >= data.items.size()) return std::nullopt;
  return data.items[at];
}

constexpr std::string_view kMapSlot = "__mapdata__";
constexpr std::string_view kSetSlot = "__setdata__";
// WeakMap and WeakSet keep the same stores (ECMA-262 §24.3, §24.4), with
// each key's token (js/weak_holds.h) in the key's place: the store counts
// its values, not its keys, and an entry goes when its key dies.
constexpr std::string_view kWeakMapSlot = "__weakmapdata__";
constexpr std::string_view kWeakSetSlot = "__weaksetdata__";

bool holds_pairs(std::string_view slot) { return slot == kMapSlot || slot == kWeakMapSlot; }

std::string_view collection_name(std::string_view slot) {
  if (slot == kMapSlot) return "Map";
  if (slot == kSetSlot) return "Set";
  return slot == kWeakMapSlot ? "WeakMap" : "WeakSet";
}

// The TypeError of a method called on something that is not its collection.
Completion incompatible(std::string_view slot, std::string_view method) {
  return throw_error("TypeError: Method " + std::string(collection_name(slot)) + ".prototype." + std::string(method) +
                     " called on incompatible receiver");
}

Value pair_element(const Value& pair, size_t at) {
  if (!pair.is_array()) return Value();
  const ArrayData& data = *pair.array_data();
  ReadBorrow reading(data.borrow);
  return at < data.items.size() ? data.items[at] : Value();
}

// ---- Map.prototype ----

// The receiver's store in `var`, else an early return of the TypeError of `method`.
#define JS_COLLECTION_STORE(var, self, slot, method)                          \
  std::optional<Value> var = store_of(self, slot);                            \
  if (!var) return incompatible(slot, method)

Completion map_size(const Value& self, const Value*, size_t) {
  JS_COLLECTION_STORE(store, self, kMapSlot, "size");
  return Completion::normal(Value::number(static_cast<double>(store->array_data()->items.size())));
}

Completion map_get(const Value& self, const Value* args, size_t argc) {
  JS_COLLECTION_STORE(store, self, kMapSlot, "get");
  ArrayData& data = *store->array_data();
  std::optional<size_t> at = find_key(data, arg_at(args, argc, 0), true);
  if (!at) return Completion::normal(Value());
  Value pair = data.items[*at];
  return Completion::normal(pair_element(pair, 1));
}

// The value of the entry for `key` replaced, or a new [key, value] pair.
void map_put(ArrayData& data, const Value& key, const Value& value) {
  if (std::optional<size_t> at = find_key(data, key, true)) {
    Value pair = data.items[*at];
    if (!pair.is_array()) return;
    ArrayData& entry = *pair.array_data();
    Value old;  // released once the borrow has ended
    WriteBorrow writing(entry.borrow);
    // A pair a script shortened through `entries` gets its slots back.
    if (entry.items.size() < 2) entry.items.resize(2);
    old = std::exchange(entry.items[1], value);
    return;
  }
  Value k = normalized_key(key);
  append_item(data, Value::new_array({k, value}), k, true);
}

Completion map_set(const Value& self, const Value* args, size_t argc) {
  JS_COLLECTION_STORE(store, self, kMapSlot, "set");
  map_put(*store->array_data(), arg_at(args, argc, 0), arg_at(args, argc, 1));
  return Completion::normal(self);
}

// Map.prototype.getOrInsert and getOrInsertComputed (TC39 "upsert"), and
// WeakMap's, which check the key first: the stored value, else `value` (or
// what the callback gives) stored under the key and returned. The callback
// runs only for a missing key, with the key as −0 normalised; the map may
// change while it runs, so its result is stored by a fresh lookup (an entry it
// added is overwritten).
Completion get_or_insert(const Value& self, const Value* args, size_t argc, std::string_view slot, bool computed) {
  JS_COLLECTION_STORE(store, self, slot, computed ? "getOrInsertComputed" : "getOrInsert");
  Value key = normalized_key(arg_at(args, argc, 0));
  const bool weak = slot == kWeakMapSlot;
  if (weak && !is_weak_key(key)) return Completion::thrown_value(weak_key_error("weak map"));
  const Value stored_as = weak ? weak_key_token(key) : key;
  const Value& fn = arg_at(args, argc, 1);
  Vm* vm = current_vm();
  if (computed && (!vm || !is_callable(fn))) return throw_error("TypeError: " + fn.to_string() + " is not a function");
  ArrayData& data = *store->array_data();
  if (std::optional<size_t> at = find_key(data, stored_as, true))
    return Completion::normal(pair_element(data.items[*at], 1));
  Value value = fn;
  if (computed) {
    Completion made = call_function(*vm, fn, Value(), &key, 1);
    if (made.thrown) return made;
    value = std::move(made.value);
  }
  map_put(data, stored_as, value);
  if (weak) hold_weak_key(*store, key, true);
  return Completion::normal(value);
}

Completion map_get_or_insert(const Value& self, const Value* args, size_t argc) {
  return get_or_insert(self, args, argc, kMapSlot, false);
}
Completion map_get_or_insert_computed(const Value& self, const Value* args, size_t argc) {
  return get_or_insert(self, args, argc, kMapSlot, true);
}

Completion collection_has(const Value& self, const Value* args, size_t argc, std::string_view slot) {
  JS_COLLECTION_STORE(store, self, slot, "has");
  bool found = bool(find_key(*store->array_data(), arg_at(args, argc, 0), holds_pairs(slot)));
  return Completion::normal(Value::boolean(found));
}

Completion collection_delete(const Value& self, const Value* args, size_t argc, std::string_view slot) {
  JS_COLLECTION_STORE(store, self, slot, "delete");
  ArrayData& data = *store->array_data();
  std::optional<size_t> at = find_key(data, arg_at(args, argc, 0), holds_pairs(slot));
  if (!at) return Completion::normal(Value::boolean(false));
  remove_item(data, *at);
  return Completion::normal(Value::boolean(true));
}

Completion collection_clear(const Value& self, std::string_view slot) {
  JS_COLLECTION_STORE(store, self, slot, "clear");
  clear_items(*store->array_data());
  return Completion::normal(Value());
}

Completion map_has(const Value& self, const Value* args, size_t argc) { return collection_has(self, args, argc, kMapSlot); }
Completion map_delete(const Value& self, const Value* args, size_t argc) {
  return collection_delete(self, args, argc, kMapSlot);
}
Completion map_clear(const Value& self, const Value*, size_t) { return collection_clear(self, kMapSlot); }

// ---- WeakMap.prototype and WeakSet.prototype (ECMA-262 §24.3.3, §24.4.3) ----
// A key that cannot be held weakly is never stored, so get, has and delete
// simply miss it; set and add refuse it.

// The position of a weak key's entry; none for a value that cannot be one.
std::optional<size_t> find_weak_key(const Value& store, const Value& key, bool pairs) {
  if (!is_weak_key(key)) return std::nullopt;
  return find_key(*store.array_data(), weak_key_token(key), pairs);
}

Completion weak_map_get(const Value& self, const Value* args, size_t argc) {
  JS_COLLECTION_STORE(store, self, kWeakMapSlot, "get");
  std::optional<size_t> at = find_weak_key(*store, arg_at(args, argc, 0), true);
  return Completion::normal(at ? pair_element(store->array_data()->items[*at], 1) : Value());
}

Completion weak_map_set(const Value& self, const Value* args, size_t argc) {
  JS_COLLECTION_STORE(store, self, kWeakMapSlot, "set");
  const Value& key = arg_at(args, argc, 0);
  if (!is_weak_key(key)) return Completion::thrown_value(weak_key_error("weak map"));
  map_put(*store->array_data(), weak_key_token(key), arg_at(args, argc, 1));
  hold_weak_key(*store, key, true);
  return Completion::normal(self);
}

Completion weak_map_get_or_insert(const Value& self, const Value* args, size_t argc) {
  return get_or_insert(self, args, argc, kWeakMapSlot, false);
}
Completion weak_map_get_or_insert_computed(const Value& self, const Value* args, size_t argc) {
  return get_or_insert(self, args, argc, kWeakMapSlot, true);
}

Completion weak_collection_has(const Value& self, const Value* args, size_t argc, std::string_view slot) {
  JS_COLLECTION_STORE(store, self, slot, "has");
  return Completion::normal(Value::boolean(bool(find_weak_key(*store, arg_at(args, argc, 0), holds_pairs(slot)))));
}

Completion weak_collection_delete(const Value& self, const Value* args, size_t argc, std::string_view slot) {
  JS_COLLECTION_STORE(store, self, slot, "delete");
  const Value& key = arg_at(args, argc, 0);
  std::optional<size_t> at = find_weak_key(*store, key, holds_pairs(slot));
  if (!at) return Completion::normal(Value::boolean(false));
  remove_item(*store->array_data(), *at);
  release_weak_key(*store, key);
  return Completion::normal(Value::boolean(true));
}

Completion weak_map_has(const Value& self, const Value* args, size_t argc) {
  return weak_collection_has(self, args, argc, kWeakMapSlot);
}
Completion weak_map_delete(const Value& self, const Value* args, size_t argc) {
  return weak_collection_delete(self, args, argc, kWeakMapSlot);
}

Completion weak_set_add(const Value& self, const Value* args, size_t argc) {
  JS_COLLECTION_STORE(store, self, kWeakSetSlot, "add");
  const Value& key = arg_at(args, argc, 0);
  if (!is_weak_key(key)) return Completion::thrown_value(weak_key_error("weak set"));
  ArrayData& data = *store->array_data();
  const Value token = weak_key_token(key);
  if (!find_key(data, token, false)) {
    append_item(data, token, token, false);
    hold_weak_key(*store, key, false);
  }
  return Completion::normal(self);
}

Completion weak_set_has(const Value& self, const Value* args, size_t argc) {
  return weak_collection_has(self, args, argc, kWeakSetSlot);
}
Completion weak_set_delete(const Value& self, const Value* args, size_t argc) {
  return weak_collection_delete(self, args, argc, kWeakSetSlot);
}

// ---- Map and Set iterators (ECMA-262 §24.1.5, §24.2.5) ----
// An iterator holds the collection's store itself ("__mapit__" or
// "__setit__"; undefined once done), its position and what it gives
// (keys, values or entries), so entries added before it reaches them are
// seen and removed ones are not.

enum class IterGives : uint8_t { Keys = 0, Values = 1, Entries = 2 };
constexpr std::string_view kMapIterSlot = "__mapit__";
constexpr std::string_view kSetIterSlot = "__setit__";

Completion map_iterator_next(const Value& self, const Value*, size_t);
Completion set_iterator_next(const Value& self, const Value*, size_t);
Value collection_prototype(std::string_view global, bool map);

// %MapIteratorPrototype% / %SetIteratorPrototype%: one per realm, kept on
// the realm's Map.prototype or Set.prototype.
Value collection_iterator_prototype(bool map) {
  Value owner = collection_prototype(map ? "Map" : "Set", map);
  if (std::optional<Value> proto = get_own(owner, "__iterproto__"); proto && proto->is_object()) return *proto;
  Value proto = Value::object_from_pairs({{"next", Value::new_native(map ? map_iterator_next : set_iterator_next)},
                                          {"__nonenum_next", Value::boolean(true)},
                                          {"@@toStringTag", Value::from_str(map ? "Map Iterator" : "Set Iterator")},
                                          {"__nonenum_@@toStringTag", Value::boolean(true)},
                                          {"__proto_override__", iterator_prototype()}});
  set_property(owner, "__iterproto__", proto);
  return proto;
}

Completion collection_iterator(const Value& self, std::string_view slot, std::string_view method, IterGives gives) {
  JS_COLLECTION_STORE(store, self, slot, method);
  const bool map = slot == kMapSlot;
  ArrayData& data = *store->array_data();
  walk_index(data);
  return Completion::normal(Value::object_from_plain_pairs(
      {{std::string(map ? kMapIterSlot : kSetIterSlot), *store},
       {"__coll_at__", Value::number(0)},
       {"__coll_seen__", Value::number(static_cast<double>(removal_count(data)))},
       {"__coll_kind__", Value::number(static_cast<double>(gives))},
       {"__proto_override__", collection_iterator_prototype(map)}}));
}

enum class IterStep : uint8_t { NotIterator, Done, Gave };

// One step of a Map or Set iterator (`map`: which kind is asked for; none: either).
IterStep step_iterator(const Value& it, std::optional<bool> map, Value& out) {
  if (!it.is_object()) return IterStep::NotIterator;
  bool is_map = true;
  std::optional<Value> store = get_own(it, kMapIterSlot);
  if (!store) {
    store = get_own(it, kSetIterSlot);
    is_map = false;
  }
  if (!store || (map && *map != is_map)) return IterStep::NotIterator;
  if (!store->is_array()) return IterStep::Done;
  const ArrayData& data = *store->array_data();
  const double at_number = get_own(it, "__coll_at__").value_or(Value::number(0)).to_number();
  const double seen_number = get_own(it, "__coll_seen__").value_or(Value::number(0)).to_number();
  size_t at = at_number > 0 ? static_cast<size_t>(at_number) : 0;
  at = walk_position(data, at, seen_number > 0 ? static_cast<uint64_t>(seen_number) : 0);
  std::optional<Value> item = element_at(data, at);
  if (!item) {
    set_property(it, is_map ? kMapIterSlot : kSetIterSlot, Value());  // done for good
    return IterStep::Done;
  }
  set_property(it, "__coll_at__", Value::number(static_cast<double>(at + 1)));
  set_property(it, "__coll_seen__", Value::number(static_cast<double>(removal_count(data))));
  const auto gives = static_cast<IterGives>(get_own(it, "__coll_kind__").value_or(Value::number(0)).to_number());
  Value key = is_map ? pair_element(*item, 0) : *item;
  Value value = is_map ? pair_element(*item, 1) : *item;
  out = gives == IterGives::Keys ? std::move(key) : gives == IterGives::Values ? std::move(value)
                                                                               : Value::new_array({key, value});
  return IterStep::Gave;
}

Completion iterator_next(const Value& self, bool map) {
  Value value;
  switch (step_iterator(self, map, value)) {
    case IterStep::NotIterator:
      return throw_error(std::string("TypeError: Method ") + (map ? "Map" : "Set") +
                         " Iterator.prototype.next called on incompatible receiver");
    case IterStep::Done: return Completion::normal(iter_result_of(Value(), true));
    case IterStep::Gave: break;
  }
  return Completion::normal(iter_result_of(std::move(value), false));
}

Completion map_iterator_next(const Value& self, const Value*, size_t) { return iterator_next(self, true); }
Completion set_iterator_next(const Value& self, const Value*, size_t) { return iterator_next(self, false); }

Completion map_keys(const Value& self, const Value*, size_t) {
  return collection_iterator(self, kMapSlot, "keys", IterGives::Keys);
}
Completion map_values(const Value& self, const Value*, size_t) {
  return collection_iterator(self, kMapSlot, "values", IterGives::Values);
}
Completion map_entries(const Value& self, const Value*, size_t) {
  return collection_iterator(self, kMapSlot, "entries", IterGives::Entries);
}

// forEach (ECMA-262 §24.1.3.5, §24.2.3.6) walks the live store: entries
// added before the walk reaches them are visited, removed ones are not; a
// throw ends the walk and propagates.
Completion collection_for_each(const Value& self, const Value* args, size_t argc, std::string_view slot) {
  JS_COLLECTION_STORE(store, self, slot, "forEach");
  const Value& fn = arg_at(args, argc, 0);
  Vm* vm = current_vm();
  if (!vm || !is_callable(fn)) return throw_error("TypeError: " + fn.to_string() + " is not a function");
  const Value this_arg = arg_at(args, argc, 1);
  ArrayData& data = *store->array_data();
  walk_index(data);
  size_t at = 0;
  uint64_t seen = removal_count(data);
  for (;;) {
    at = walk_position(data, at, seen);
    seen = removal_count(data);
    std::optional<Value> item = element_at(data, at++);
    if (!item) break;
    Value call_args[3];
    if (slot == kMapSlot) {
      call_args[0] = pair_element(*item, 1);
      call_args[1] = pair_element(*item, 0);
    } else {
      call_args[0] = *item;
      call_args[1] = *item;
    }
    call_args[2] = self;
    Completion r = call_function(*vm, fn, this_arg, call_args, 3);
    if (r.thrown) return r;
  }
  return Completion::normal(Value());
}

Completion map_for_each(const Value& self, const Value* args, size_t argc) {
  return collection_for_each(self, args, argc, kMapSlot);
}

// ---- Set.prototype ----

Completion set_size(const Value& self, const Value*, size_t) {
  JS_COLLECTION_STORE(store, self, kSetSlot, "size");
  return Completion::normal(Value::number(static_cast<double>(store->array_data()->items.size())));
}

void set_put(ArrayData& data, const Value& value) {
  if (find_key(data, value, false)) return;
  Value v = normalized_key(value);
  append_item(data, v, v, false);
}

Completion set_add(const Value& self, const Value* args, size_t argc) {
  JS_COLLECTION_STORE(store, self, kSetSlot, "add");
  set_put(*store->array_data(), arg_at(args, argc, 0));
  return Completion::normal(self);
}
Completion set_has(const Value& self, const Value* args, size_t argc) { return collection_has(self, args, argc, kSetSlot); }
Completion set_delete(const Value& self, const Value* args, size_t argc) {
  return collection_delete(self, args, argc, kSetSlot);
}
Completion set_clear(const Value& self, const Value*, size_t) { return collection_clear(self, kSetSlot); }
Completion set_values(const Value& self, const Value*, size_t) {
  return collection_iterator(self, kSetSlot, "values", IterGives::Values);
}
Completion set_entries(const Value& self, const Value*, size_t) {
  return collection_iterator(self, kSetSlot, "entries", IterGives::Entries);
}
Completion set_for_each(const Value& self, const Value* args, size_t argc) {
  return collection_for_each(self, args, argc, kSetSlot);
}

#undef JS_COLLECTION_STORE

// ---- Set.prototype's set algebra (ECMA-262 §24.2.4, ES2025) ----

Value collection_object(std::string_view slot, Value store, std::string_view global, bool map);

std::vector<Value> items_of_store(const Value& store) {
  const ArrayData& data = *store.array_data();
  ReadBorrow reading(data.borrow);
  return data.items;
}

// ECMA-262 §24.2.1.2 GetSetRecord: the other operand's size, has and keys,
// read and checked in this order before any element is looked at.
struct SetRecord {
  Value set;
  double size = 0;
  Value has;
  Value keys;
};

std::optional<Completion> get_set_record(Vm& vm, const Value& other, SetRecord& out) {
  if (!other.is_object_type()) return throw_error("TypeError: " + other.to_string() + " is not an object");
  Completion raw = read_member(vm, other, "size");
  if (raw.thrown) return raw;
  double size = 0;
  if (std::optional<Completion> failed = number_of_arg(raw.value, size)) return failed;
  if (size != size) return throw_error("TypeError: The 'size' property must be a number");
  size = std::trunc(size);
  if (size < 0) return throw_error("RangeError: The 'size' property must not be negative");
  Completion has = read_member(vm, other, "has");
  if (has.thrown) return has;
  if (!is_callable(has.value)) return throw_error("TypeError: The 'has' property must be a function");
  Completion keys = read_member(vm, other, "keys");
  if (keys.thrown) return keys;
  if (!is_callable(keys.value)) return throw_error("TypeError: The 'keys' property must be a function");
  out = {other, size, std::move(has.value), std::move(keys.value)};
  return std::nullopt;
}

// An iterator record (§7.4.1: the iterator and its "next", read once).
struct KeysIterator {
  Value iterator;
  Value next;

  // ECMA-262 §7.4.8 IteratorStepValue: false at the end, else the value in `value`.
  std::optional<Completion> step(Vm& vm, bool& more, Value& value) const {
    Completion result = call_function(vm, next, iterator, nullptr, 0);
    if (result.thrown) return result;
    if (!result.value.is_object_type()) return throw_error("TypeError: Iterator result is not an object");
    Completion done = read_member(vm, result.value, "done");
    if (done.thrown) return done;
    more = !done.value.to_boolean();
    if (!more) return std::nullopt;
    Completion read = read_member(vm, result.value, "value");
    if (read.thrown) return read;
    value = std::move(read.value);
    return std::nullopt;
  }

  // ECMA-262 §7.4.11 IteratorClose after an early, normal end.
  std::optional<Completion> close(Vm& vm) const { return close_iterator(vm, iterator); }
};

std::optional<Completion> open_keys(Vm& vm, const SetRecord& other, KeysIterator& out) {
  Completion it = call_function(vm, other.keys, other.set, nullptr, 0);
  if (it.thrown) return it;
  if (!it.value.is_object_type()) return throw_error("TypeError: keys() result is not an object");
  Completion next = read_member(vm, it.value, "next");
  if (next.thrown) return next;
  out = {std::move(it.value), std::move(next.value)};
  return std::nullopt;
}

// ToBoolean(Call(other.has, other.set, « value »)).
std::optional<Completion> other_has(Vm& vm, const SetRecord& other, const Value& value, bool& found) {
  Completion r = call_function(vm, other.has, other.set, &value, 1);
  if (r.thrown) return r;
  found = r.value.to_boolean();
  return std::nullopt;
}

double store_size(const Value& store) { return static_cast<double>(store.array_data()->items.size()); }

Value copy_store(const Value& store) {
  Value out = Value::new_array({});
  for (const Value& v : items_of_store(store)) set_put(*out.array_data(), v);
  return out;
}

Value new_set_over(Value store) { return collection_object(kSetSlot, std::move(store), "Set", false); }

// The receiver's store, the other operand's record and a running script,
// or the completion that ends the method.
struct AlgebraOperands {
  Value store;
  SetRecord other;
  Vm* vm = nullptr;
};

std::optional<Completion> algebra_operands(const Value& self, const Value* args, size_t argc, std::string_view method,
                                           AlgebraOperands& out) {
  std::optional<Value> store = store_of(self, kSetSlot);
  if (!store) return incompatible(kSetSlot, method);
  out.vm = current_vm();
  if (!out.vm) return throw_error("TypeError: Set." + std::string(method) + " needs a running script");
  out.store = std::move(*store);
  return get_set_record(*out.vm, arg_at(args, argc, 0), out.other);
}

#define JS_ALGEBRA_OPERANDS(ops, method)                                          \
  AlgebraOperands ops;                                                            \
  if (std::optional<Completion> failed = algebra_operands(self, args, argc, method, ops)) return *failed; \
  Vm& vm = *ops.vm

#define JS_TRY(expr)                                         \
  if (std::optional<Completion> failed = (expr)) return *failed

// Every value the other operand's keys give, each passed to `visit`, which
// returns false to stop early (the iterator is then closed).
template <class Visit>
std::optional<Completion> each_other_key(Vm& vm, const SetRecord& other, Visit visit, bool* stopped = nullptr) {
  KeysIterator keys;
  JS_TRY(open_keys(vm, other, keys));
  for (size_t n = 0; n < kScriptIterationLimit; ++n) {
    bool more = false;
    Value value;
    JS_TRY(keys.step(vm, more, value));
    if (!more) return std::nullopt;
    if (!visit(normalized_key(value))) {
      if (stopped) *stopped = true;
      return keys.close(vm);
    }
  }
  return throw_error("RangeError: too many values from keys()");
}

// Each element of the receiver's live store in order (elements added while
// `visit` runs are reached), until `visit` gives false or throws.
template <class Visit>
std::optional<Completion> each_own_element(const Value& store, Visit visit) {
  for (size_t at = 0;; ++at) {
    std::optional<Value> e = element_at(*store.array_data(), at);
    if (!e) return std::nullopt;
    bool go_on = true;
    JS_TRY(visit(*e, go_on));
    if (!go_on) return std::nullopt;
  }
}

Completion set_union(const Value& self, const Value* args, size_t argc) {
  JS_ALGEBRA_OPERANDS(ops, "union");
  Value result = copy_store(ops.store);
  JS_TRY(each_other_key(vm, ops.other, [&](const Value& v) {
    set_put(*result.array_data(), v);
    return true;
  }));
  return Completion::normal(new_set_over(std::move(result)));
}

Completion set_intersection(const Value& self, const Value* args, size_t argc) {
  JS_ALGEBRA_OPERANDS(ops, "intersection");
  Value result = Value::new_array({});
  if (store_size(ops.store) <= ops.other.size) {
    JS_TRY(each_own_element(ops.store, [&](const Value& e, bool&) -> std::optional<Completion> {
      bool found = false;
      JS_TRY(other_has(vm, ops.other, e, found));
      if (found) set_put(*result.array_data(), e);
      return std::nullopt;
    }));
  } else {
    JS_TRY(each_other_key(vm, ops.other, [&](const Value& v) {
      if (find_key(*ops.store.array_data(), v, false)) set_put(*result.array_data(), v);
      return true;
    }));
  }
  return Completion::normal(new_set_over(std::move(result)));
}

Completion set_difference(const Value& self, const Value* args, size_t argc) {
  JS_ALGEBRA_OPERANDS(ops, "difference");
  Value result = copy_store(ops.store);
  ArrayData& data = *result.array_data();
  if (store_size(ops.store) <= ops.other.size) {
    // The copy's elements as they were, each asked about once.
    const std::vector<Value> elements = items_of_store(result);
    for (const Value& e : elements) {
      bool found = false;
      JS_TRY(other_has(vm, ops.other, e, found));
      if (!found) continue;
      if (std::optional<size_t> at = find_key(data, e, false)) remove_item(data, *at);
    }
  } else {
    JS_TRY(each_other_key(vm, ops.other, [&](const Value& v) {
      if (std::optional<size_t> at = find_key(data, v, false)) remove_item(data, *at);
      return true;
    }));
  }
  return Completion::normal(new_set_over(std::move(result)));
}

Completion set_symmetric_difference(const Value& self, const Value* args, size_t argc) {
  JS_ALGEBRA_OPERANDS(ops, "symmetricDifference");
  Value result = copy_store(ops.store);
  ArrayData& data = *result.array_data();
  JS_TRY(each_other_key(vm, ops.other, [&](const Value& v) {
    std::optional<size_t> in_result = find_key(data, v, false);
    if (find_key(*ops.store.array_data(), v, false)) {
      if (in_result) remove_item(data, *in_result);
    } else if (!in_result) {
      set_put(data, v);
    }
    return true;
  }));
  return Completion::normal(new_set_over(std::move(result)));
}

Completion set_is_subset_of(const Value& self, const Value* args, size_t argc) {
  JS_ALGEBRA_OPERANDS(ops, "isSubsetOf");
  if (store_size(ops.store) > ops.other.size) return Completion::normal(Value::boolean(false));
  bool subset = true;
  JS_TRY(each_own_element(ops.store, [&](const Value& e, bool& go_on) -> std::optional<Completion> {
    bool found = false;
    JS_TRY(other_has(vm, ops.other, e, found));
    subset = go_on = found;
    return std::nullopt;
  }));
  return Completion::normal(Value::boolean(subset));
}

Completion set_is_superset_of(const Value& self, const Value* args, size_t argc) {
  JS_ALGEBRA_OPERANDS(ops, "isSupersetOf");
  if (store_size(ops.store) < ops.other.size) return Completion::normal(Value::boolean(false));
  bool stopped = false;
  JS_TRY(each_other_key(
      vm, ops.other, [&](const Value& v) { return bool(find_key(*ops.store.array_data(), v, false)); }, &stopped));
  return Completion::normal(Value::boolean(!stopped));
}

Completion set_is_disjoint_from(const Value& self, const Value* args, size_t argc) {
  JS_ALGEBRA_OPERANDS(ops, "isDisjointFrom");
  bool disjoint = true;
  if (store_size(ops.store) <= ops.other.size) {
    JS_TRY(each_own_element(ops.store, [&](const Value& e, bool& go_on) -> std::optional<Completion> {
      bool found = false;
      JS_TRY(other_has(vm, ops.other, e, found));
      disjoint = go_on = !found;
      return std::nullopt;
    }));
  } else {
    bool stopped = false;
    JS_TRY(each_other_key(
        vm, ops.other, [&](const Value& v) { return !find_key(*ops.store.array_data(), v, false); }, &stopped));
    disjoint = !stopped;
  }
  return Completion::normal(Value::boolean(disjoint));
}

#undef JS_TRY
#undef JS_ALGEBRA_OPERANDS

// Methods are not enumerable (ECMA-262 §24.1.3: ordinary built-in methods).
Value prototype_object(std::vector<std::pair<std::string, Value>> members, std::string_view tag) {
  const size_t n = members.size();
  for (size_t i = 0; i < n; ++i) {
    std::string_view key = members[i].first;
    if (key.starts_with("__get_")) key.remove_prefix(6);
    if (!key.starts_with("@@")) members.emplace_back("__nonenum_" + std::string(key), Value::boolean(true));
  }
  members.emplace_back("@@toStringTag", Value::from_str(tag));
  members.emplace_back("__nonenum_@@toStringTag", Value::boolean(true));
  members.emplace_back("__nonwritable_@@toStringTag", Value::boolean(true));
  return Value::object_from_pairs(std::move(members));
}

Value make_map_prototype() {
  Value values = named_native(map_values, "values", 0);
  Value entries = named_native(map_entries, "entries", 0);
  return prototype_object({{"__get_size", named_native(map_size, "get size", 0)},
                           {"get", named_native(map_get, "get", 1)},
                           {"set", named_native(map_set, "set", 2)},
                           {"getOrInsert", named_native(map_get_or_insert, "getOrInsert", 2)},
                           {"getOrInsertComputed", named_native(map_get_or_insert_computed, "getOrInsertComputed", 2)},
                           {"has", named_native(map_has, "has", 1)},
                           {"delete", named_native(map_delete, "delete", 1)},
                           {"clear", named_native(map_clear, "clear", 0)},
                           {"keys", named_native(map_keys, "keys", 0)},
                           {"values", values},
                           {"entries", entries},
                           {"@@iterator", entries},
                           {"forEach", named_native(map_for_each, "forEach", 1)}},
                          "Map");
}

Value make_set_prototype() {
  Value values = named_native(set_values, "values", 0);
  return prototype_object({{"__get_size", named_native(set_size, "get size", 0)},
                           {"add", named_native(set_add, "add", 1)},
                           {"has", named_native(set_has, "has", 1)},
                           {"delete", named_native(set_delete, "delete", 1)},
                           {"clear", named_native(set_clear, "clear", 0)},
                           {"entries", named_native(set_entries, "entries", 0)},
                           {"forEach", named_native(set_for_each, "forEach", 1)},
                           {"union", named_native(set_union, "union", 1)},
                           {"intersection", named_native(set_intersection, "intersection", 1)},
                           {"difference", named_native(set_difference, "difference", 1)},
                           {"symmetricDifference", named_native(set_symmetric_difference, "symmetricDifference", 1)},
                           {"isSubsetOf", named_native(set_is_subset_of, "isSubsetOf", 1)},
                           {"isSupersetOf", named_native(set_is_superset_of, "isSupersetOf", 1)},
                           {"isDisjointFrom", named_native(set_is_disjoint_from, "isDisjointFrom", 1)},
                           {"keys", values},
                           {"values", values},
                           {"@@iterator", values}},
                          "Set");
}

Value make_weak_map_prototype() {
  return prototype_object({{"get", named_native(weak_map_get, "get", 1)},
                           {"set", named_native(weak_map_set, "set", 2)},
                           {"getOrInsert", named_native(weak_map_get_or_insert, "getOrInsert", 2)},
                           {"getOrInsertComputed",
                            named_native(weak_map_get_or_insert_computed, "getOrInsertComputed", 2)},
                           {"has", named_native(weak_map_has, "has", 1)},
                           {"delete", named_native(weak_map_delete, "delete", 1)}},
                          "WeakMap");
}

Value make_weak_set_prototype() {
  return prototype_object({{"add", named_native(weak_set_add, "add", 1)},
                           {"has", named_native(weak_set_has, "has", 1)},
                           {"delete", named_native(weak_set_delete, "delete", 1)}},
                          "WeakSet");
}

// The prototype of the realm's Map, Set, WeakMap or WeakSet global; outside a
// realm (or when a script replaced the global) one per thread.
Value collection_prototype(std::string_view global, bool map) {
  if (Vm* vm = current_vm()) {
    if (auto it = vm->globals.find(global); it != vm->globals.end() && it->second.is_object())
      if (auto proto = get_own(it->second, "prototype"); proto && proto->is_object()) return *proto;
  }
  // The collector's thread tables are touched first, so that they outlive
  // these values when the thread ends.
  (void)possible_root_count();
  if (global.starts_with("Weak")) {
    thread_local Value weak_map_proto = make_weak_map_prototype();
    thread_local Value weak_set_proto = make_weak_set_prototype();
    return map ? weak_map_proto : weak_set_proto;
  }
  thread_local Value map_proto = make_map_prototype();
  thread_local Value set_proto = make_set_prototype();
  return map ? map_proto : set_proto;
}

Value collection_object(std::string_view slot, Value store, std::string_view global, bool map) {
  return Value::object_from_plain_pairs(
      {{std::string(slot), std::move(store)}, {"__proto_override__", collection_prototype(global, map)}});
}

Value map_store_of(const std::vector<Value>& items) {
  Value store = Value::new_array({});
  ArrayData& data = *store.array_data();
  // Each item's elements 0 and 1 are read as an index read reads them, so
  // a non-array item gives what those reads give ("ab": key "a", value "b").
  for (const Value& item : items)
    map_put(data, get_index(item, Value::number(0)), get_index(item, Value::number(1)));
  return store;
}

Value set_store_of(const std::vector<Value>& items) {
  Value store = Value::new_array({});
  ArrayData& data = *store.array_data();
  for (const Value& v : items) set_put(data, v);
  return store;
}

// ECMA-262 §24.1.1.2 AddEntriesFromIterable and the loop of §24.2.2.1: the
// adder the new collection inherits ("set" or "add") is read first and must
// be callable; each item goes through it, or straight into the store while it
// is the built-in one. An item of a Map that is not an object is a TypeError.
// A failure closes a script iterator before it propagates.
Completion fill_collection(Vm& vm, const Value& target, const Value& iterable, std::string_view slot) {
  const bool map = holds_pairs(slot);
  Completion adder = read_member(vm, target, map ? "set" : "add");
  if (adder.thrown) return adder;
  if (!is_callable(adder.value)) return throw_error("TypeError: " + adder.value.to_string() + " is not a function");
  // A weak collection's own adder is called as any other, for its key check.
  const bool builtin = (slot == kMapSlot || slot == kSetSlot) && adder.value.is_heap_kind(HeapKind::Native) &&
                       adder.value.native_fn() == (map ? map_set : set_add);
  const Value store = *get_own(target, slot);
  auto add = [&](const Value& item) -> std::optional<Completion> {
    Value call_args[2] = {item, Value()};
    if (map) {
      if (!item.is_object_type()) return throw_error("TypeError: Iterator value " + item.to_string() + " is not an entry object");
      for (int i = 0; i < 2; ++i) {
        Completion read = read_index(vm, item, Value::number(i));
        if (read.thrown) return read;
        call_args[i] = std::move(read.value);
      }
    }
    if (builtin) {
      if (map) map_put(*store.array_data(), call_args[0], call_args[1]);
      else set_put(*store.array_data(), item);
      return std::nullopt;
    }
    Completion r = call_function(vm, adder.value, target, call_args, map ? 2 : 1);
    if (r.thrown) return r;
    return std::nullopt;
  };
  Completion filled = add_each_iterated(vm, iterable, add);
  return filled.thrown ? filled : Completion::normal(target);
}

}  // namespace

Completion add_each_iterated(Vm& vm, const Value& iterable,
                             const std::function<std::optional<Completion>(const Value& item)>& add) {
  if (!iterable.is_object() || owns_native_collection(iterable)) {
    // Arrays, strings, Maps, Sets and list iterators: read without script.
    if (!iterable.is_array() && !iterable.is_str() && !iterable.is_object())
      return throw_error("TypeError: " + iterable.to_string() + " is not iterable");
    for (const Value& item : iterate_to_vec(iterable))
      if (std::optional<Completion> failed = add(item)) return *failed;
    return Completion::normal(Value());
  }
  Completion method = read_member(vm, iterable, "@@iterator");
  if (method.thrown) return method;
  if (!is_callable(method.value)) return throw_error("TypeError: " + iterable.to_string() + " is not iterable");
  Completion it = call_function(vm, method.value, iterable, nullptr, 0);
  if (it.thrown) return it;
  if (!it.value.is_object_type()) return throw_error("TypeError: Result of the Symbol.iterator method is not an object");
  Completion next = read_member(vm, it.value, "next");
  if (next.thrown) return next;
  const KeysIterator items{it.value, next.value};
  for (size_t n = 0; n < kScriptIterationLimit; ++n) {
    bool more = false;
    Value item;
    if (std::optional<Completion> failed = items.step(vm, more, item)) return *failed;
    if (!more) return Completion::normal(Value());
    if (std::optional<Completion> failed = add(item)) {
      (void)items.close(vm);  // the failure wins over what closing gives
      return *failed;
    }
  }
  return throw_error("RangeError: too many values from the iterable");
}

namespace {

Completion construct_collection(const Value* args, size_t argc, std::string_view slot) {
  const bool map = holds_pairs(slot);
  const Value& iterable = arg_at(args, argc, 0);
  Value target = collection_object(slot, Value::new_array({}), collection_name(slot), map);
  if (iterable.is_nullish()) return Completion::normal(std::move(target));
  Vm* vm = current_vm();
  if (!vm) {
    if (slot == kWeakMapSlot || slot == kWeakSetSlot)
      return throw_error("TypeError: " + std::string(collection_name(slot)) + " needs a running script");
    std::vector<Value> items = iterate_to_vec(iterable);
    return Completion::normal(map ? make_map_from_items(items)
                                  : collection_object(kSetSlot, set_store_of(items), "Set", false));
  }
  return fill_collection(*vm, target, iterable, slot);
}

Completion map_construct(const Value&, const Value* args, size_t argc) { return construct_collection(args, argc, kMapSlot); }
Completion set_construct(const Value&, const Value* args, size_t argc) { return construct_collection(args, argc, kSetSlot); }
Completion weak_map_construct(const Value&, const Value* args, size_t argc) {
  return construct_collection(args, argc, kWeakMapSlot);
}
Completion weak_set_construct(const Value&, const Value* args, size_t argc) {
  return construct_collection(args, argc, kWeakSetSlot);
}

// A call without `new` is refused (ECMA-262 §24.1.1.1 step 1, §24.2.2.1 step 1).
Completion collection_call(std::string_view slot) {
  return throw_error("TypeError: Constructor " + std::string(collection_name(slot)) + " requires 'new'");
}

Completion map_call(const Value&, const Value*, size_t) { return collection_call(kMapSlot); }
Completion set_call(const Value&, const Value*, size_t) { return collection_call(kSetSlot); }
Completion weak_map_call(const Value&, const Value*, size_t) { return collection_call(kWeakMapSlot); }
Completion weak_set_call(const Value&, const Value*, size_t) { return collection_call(kWeakSetSlot); }

// GroupBy's opening (ECMA-262 §7.3.35): the items of an iterable, the
// callback checked callable before the first read.
Completion group_by_items(const char* who, const Value* args, size_t argc, CollectedValues& out) {
  const Value& items = arg_at(args, argc, 0);
  const Value& fn = arg_at(args, argc, 1);
  Vm* vm = current_vm();
  if (items.is_nullish()) return throw_error(std::string("TypeError: ") + who + " called on null or undefined");
  if (!vm || !is_callable(fn)) return throw_error("TypeError: " + fn.to_string() + " is not a function");
  // GetIterator (§7.4.3): a value with no iterator method is refused, not read as an array-like.
  if (!items.is_array() && !items.is_str() && !owns_native_collection(items)) {
    Completion method = items.is_object_type() ? read_member(*vm, items, "@@iterator") : Completion::normal(Value());
    if (method.thrown) return method;
    if (!is_callable(method.value)) return throw_error("TypeError: " + items.to_string() + " is not iterable");
  }
  out = collect_iterable(*vm, items);
  if (out.thrown) return Completion::thrown_value(std::move(out.error));
  return Completion::normal(Value());
}

// Map.groupBy (ECMA-262 §24.1.2.1): each value of the iterable under the
// key the callback gives it, keys compared as the map compares them.
Completion map_group_by(const Value&, const Value* args, size_t argc) {
  CollectedValues values;
  if (Completion c = group_by_items("Map.groupBy", args, argc, values); c.thrown) return c;
  Vm& vm = *current_vm();
  const Value& fn = arg_at(args, argc, 1);
  Value store = Value::new_array({});
  ArrayData& data = *store.array_data();
  for (size_t i = 0; i < values.values.size(); ++i) {
    Value call_args[2] = {values.values[i], Value::number(static_cast<double>(i))};
    Completion key = call_function(vm, fn, Value(), call_args, 2);
    if (key.thrown) return key;
    if (std::optional<size_t> at = find_key(data, key.value, true)) {
      Value group = pair_element(data.items[*at], 1);
      if (group.is_array()) {
        WriteBorrow writing(group.array_data()->borrow);
        group.array_data()->items.push_back(values.values[i]);
      }
      continue;
    }
    Value k = normalized_key(key.value);
    append_item(data, Value::new_array({k, Value::new_array({values.values[i]})}), k, true);
  }
  return Completion::normal(collection_object(kMapSlot, std::move(store), "Map", true));
}

}  // namespace

// Object.groupBy (ECMA-262 §20.1.2.12): groups under property keys
// (ToPropertyKey of each callback result) on an object with no prototype, in
// the order the keys were first seen.
Completion object_group_by(Vm& vm, const Value* args, size_t argc) {
  CollectedValues values;
  if (Completion c = group_by_items("Object.groupBy", args, argc, values); c.thrown) return c;
  const Value& fn = arg_at(args, argc, 1);
  std::vector<std::pair<std::string, Value>> groups;
  for (size_t i = 0; i < values.values.size(); ++i) {
    Value call_args[2] = {values.values[i], Value::number(static_cast<double>(i))};
    Completion key = call_function(vm, fn, Value(), call_args, 2);
    if (key.thrown) return key;
    std::string text;
    if (Completion c = property_key_from(key.value, text); c.thrown) return c;
    auto at = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == text; });
    if (at == groups.end()) {
      groups.emplace_back(std::move(text), Value::new_array({values.values[i]}));
    } else {
      WriteBorrow writing(at->second.array_data()->borrow);
      at->second.array_data()->items.push_back(values.values[i]);
    }
  }
  Value out = Value::object_from_pairs({{"__proto_override__", Value::null()}});
  for (auto& [k, group] : groups) set_property(out, k, std::move(group));
  return Completion::normal(std::move(out));
}

namespace {

Value collection_constructor(NativeFn construct, NativeFn call, Value prototype, std::string_view name) {
  return builtin_constructor_object(construct, call, std::move(prototype), name, 0);
}

}  // namespace

bool builtin_collection_next(const Value& it) {
  std::optional<Value> proto = get_prototype(it);
  if (!proto) return false;
  std::optional<Value> next = get_own(*proto, "next");
  return next && next->is_heap_kind(HeapKind::Native) &&
         (next->native_fn() == map_iterator_next || next->native_fn() == set_iterator_next);
}

bool step_collection_iterator(const Value& it, Value& value, bool& done) {
  switch (step_iterator(it, std::nullopt, value)) {
    case IterStep::NotIterator: return false;
    case IterStep::Done: done = true; return true;
    case IterStep::Gave: done = false; return true;
  }
  return false;
}

bool same_value_zero(const Value& a, const Value& b) {
  if (a.is_number() && b.is_number()) {
    const double x = a.as_number(), y = b.as_number();
    return x == y || (x != x && y != y);
  }
  return strict_equals(a, b);
}

Value make_map_from_items(const std::vector<Value>& items) {
  return collection_object(kMapSlot, map_store_of(items), "Map", true);
}

Value make_map_object(const Value* iterable) {
  if (!iterable || iterable->is_nullish()) return make_map_from_items({});
  return make_map_from_items(iterate_to_vec(*iterable));
}

Value make_map_constructor(const GlobalBindings&) {
  Value ctor = collection_constructor(map_construct, map_call, make_map_prototype(), "Map");
  set_property(ctor, "groupBy", Value::new_native(map_group_by));
  set_property(ctor, "__nonenum_groupBy", Value::boolean(true));
  return ctor;
}

Value make_set_constructor(const GlobalBindings&) {
  return collection_constructor(set_construct, set_call, make_set_prototype(), "Set");
}

Value weak_collection_constructor(std::string_view name) {
  if (name == "WeakMap")
    return collection_constructor(weak_map_construct, weak_map_call, make_weak_map_prototype(), "WeakMap");
  return collection_constructor(weak_set_construct, weak_set_call, make_weak_set_prototype(), "WeakSet");
}

void remove_weak_store_entry(const Value& store, const Value& token, bool pairs) {
  if (!store.is_array()) return;
  ArrayData& data = *store.array_data();
  if (std::optional<size_t> at = find_key(data, token, pairs)) remove_item(data, *at);
}

Value builtin_constructor_object(NativeFn construct, NativeFn call, Value prototype, std::string_view name,
                                 uint8_t length) {
  Value ctor = Value::object_from_pairs({{"prototype", prototype},
                                         {"length", Value::number(length)},
                                         {"name", Value::from_str(name)},
                                         {"__nonenum_prototype", Value::boolean(true)},
                                         {"__nonenum_length", Value::boolean(true)},
                                         {"__nonenum_name", Value::boolean(true)},
                                         {"__nonwritable_length", Value::boolean(true)},
                                         {"__nonwritable_name", Value::boolean(true)},
                                         {"__construct__", Value::new_native(construct)},
                                         {"__call__", Value::new_native(call)}});
  set_property(prototype, "constructor", ctor);
  set_property(prototype, "__nonenum_constructor", Value::boolean(true));
  return ctor;
}

}  // namespace js
