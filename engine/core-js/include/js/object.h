#pragma once
// Objects as insertion-ordered property lists. "__proto__" is stored under
// "__proto_override__"; accessors are "__get_NAME" / "__set_NAME" entries.
#include <optional>
#include <string>
#include <string_view>

#include "js/value.h"

namespace js {

// Whether a stored key is a literal key: its length is known, and the
// compiler's memcmp of a known length is a few word compares.
template <size_t N>
[[gnu::always_inline]] inline bool same_key(std::string_view stored, const char (&key)[N]) {
  return stored.size() == N - 1 && __builtin_memcmp(stored.data(), key, N - 1) == 0;
}
// Whether a stored key is `key`: the length, then the bytes word by word.
[[gnu::always_inline]] inline bool same_key(std::string_view stored, std::string_view key) {
  return stored.size() == key.size() && same_text_bytes(stored.data(), key.data(), key.size());
}
// Position of an own key, or none.
std::optional<size_t> find_own_property(const PropList& props, std::string_view key);
// Where a function or a RegExp keeps the Object of its own properties (they
// are no property lists themselves; the Object is made on first write), or
// null for any other value.
Value* own_props_slot(const Value& v);
// That Object, made now when there is none yet (`v` is a function or a RegExp).
const Value& own_props_made(const Value& v);
// A new reference to an own value, or none.
std::optional<Value> get_own(const Value& object, std::string_view key);
bool has_own(const Value& object, std::string_view key);
// Replaces an own entry in place, or appends it. The key forms: borrowed
// (`set_property`, `set_property_str`: copied) or a shared text (taken over).
void set_property(const Value& object, std::string_view key, Value v);
void set_property_str(const Value& object, std::string_view key, Value v);
void set_property_rc(const Value& object, Rc<StrData> key, Value v);
bool delete_property(const Value& object, std::string_view key);
// Appends an entry without searching: the caller knows the list has no
// entry of that key (a stored key, "__proto__" not rewritten).
void append_property(const Value& object, std::string_view key, Value v);
// Keys that enumeration, JSON and reflection show.
bool is_public_key(std::string_view key);
// The Object natives' simpler listing test on a key value: its text is
// shorter than 2 bytes or does not begin with "__".
bool is_public_key_value(const Value& key);

// Script cannot forge engine slots: a key that comes from script (a name or
// string key in source, a computed key, a JSON key) and lies in the engine's
// namespace (not public, or a public-looking name the engine reads such as
// "__promise") is stored behind a leading 0xFF byte, which no UTF-8 text and
// so no engine key begins with. Listings show it as written.
inline constexpr char kScriptKeyMark = '\xFF';
bool is_reserved_key(std::string_view key);
std::string script_key(std::string_view key);
// An accessor key built by the front end ("__get_" or "__set_" + name): the
// prefix stays, the name is a script key.
std::string script_accessor_key(std::string_view key);
// The same from a computed accessor name's value: a Symbol (what
// "__accessor_key" gives for a symbol name) is kept as it is.
std::string stored_accessor_key(const Value& key);
// The property key of a script value: symbols as they are, texts as script keys.
std::string script_property_key(const Value& key);
// A stored key as script wrote it.
std::string_view shown_key(std::string_view stored);
// The prototype of a value: its own "__proto_override__" Object, else the
// "__protolink__" Object its constructor gave it when `new` made it; none
// for every other value.
std::optional<Value> get_prototype(const Value& v);
// The prototype an Object links to when that is a function or an array,
// which keep their own properties apart from property lists (the walks over
// Objects' chains stop before them); none otherwise.
std::optional<Value> function_or_array_prototype(const Value& object);
// The same prototype where it is stored (in `v`'s list or its constructor's),
// found in one pass over `v`'s entries; valid until either list changes.
const Value* prototype_slot(const Value& v);
// The object `new` of `ctor` starts from: linked to the constructor's
// "prototype" Object as it is now, else a plain object.
Value object_for_constructor(const Value& ctor);
// The "prototype" Object of a function, where its own list stores it (what
// `new` of it gives its objects); null when `ctor` is no function or holds
// no such Object.
const Value* constructed_prototype_slot(const Value& ctor);
// The value along the prototype chain of `object` (the object itself is not
// searched): the first of at most 64 prototypes whose own entry for the key
// is not undefined; a longer or cyclic chain reads as absent.
std::optional<Value> proto_chain_lookup(const Value& object, std::string_view key);
// An Object's own entry (also when it holds undefined), else the chain's value.
std::optional<Value> get_own_slot(const Value& object, std::string_view key);
// When `object` finds the key own or inherited, stores `v` as an own property.
bool assign_existing_property(const Value& object, std::string_view key, Value v);
// Whether the first "__class__" (or "__ta") entry holds a text equal to `tag`.
bool class_tag_is(const PropList* props, std::string_view tag);
bool typed_array_tag_is(const PropList* props, std::string_view kind);

// Per-thread accessor bookkeeping read by the member inline caches: the epoch
// (starts at 1, skips 0 when it wraps), the flag and the set of property
// lists that ever received an accessor or proxy key (never emptied).
bool is_accessor_or_proxy_key(std::string_view key);
// "__frozen__", "__sealed__" and "__nonwritable_" keys.
bool is_write_mark_key(std::string_view key);
// The key a class's private name is kept under, unique to its class
// ("__#x@7__" for a #x declared at 7).
inline bool is_private_key(std::string_view key) {
  return key.size() > 4 && key.starts_with("__#") && key.ends_with("__");
}
// Read inline by every cached member access.
struct MemberCacheState {
  uint32_t epoch = 1;
  uint8_t accessor_flag = 0;
};
extern constinit thread_local MemberCacheState t_member_cache_state;
inline uint32_t ic_epoch() { return t_member_cache_state.epoch; }
void bump_ic_epoch();
inline uint8_t accessor_flag() { return t_member_cache_state.accessor_flag; }
// Whether a live list was registered as holding accessors: a mark on the
// list, read on every cached member access.
inline bool in_accessor_set(const PropList* props) { return props->accessor_listed; }
// The same for a list known only by its identity (possibly freed since).
bool identity_in_accessor_set(const PropList* props);
// The bookkeeping of an object constructor given such a key: no epoch change.
void register_accessor_list(const PropList* props);
// The array index a key names, or -1: a number that is a whole value in
// [0, 2^32 - 1), or a string that is the canonical decimal text of one.
// Numbers, the common key, are told apart inline: a value in range is whole
// when its truncation converts back to it (-0 names element 0).
int64_t element_index_of_text(const Value& key);
// The same for a key text: the canonical decimal text of such a number, or -1.
int64_t array_index_of_key(std::string_view key);
// Whether a stored key is the decimal text of index `i` (compared in place).
inline bool key_names_index(std::string_view key, size_t i) {
  size_t digits = 1;
  for (size_t n = i; n >= 10; n /= 10) ++digits;
  if (key.size() != digits) return false;
  for (size_t d = digits; d-- > 0; i /= 10)
    if (key[d] != static_cast<char>('0' + i % 10)) return false;
  return true;
}
inline int64_t element_index_of(const Value& key) {
  if (!key.is_number()) return element_index_of_text(key);
  double d = key.as_number();
  if (!(d >= 0 && d < 4294967295.0)) return -1;
  auto i = static_cast<int64_t>(d);
  return static_cast<double>(i) == d ? i : -1;
}
// Named properties of Arrays (non-index keys), kept beside the elements.
std::optional<Value> array_extra_prop_get(const Value& array, std::string_view name);
void array_extra_prop_set(const Value& array, std::string_view name, Value v);
// Enters an array whose named properties were just made into the thread's
// list, which `array_extra_props_reset` empties.
void list_array_with_named_props(ArrayData& data);
// Holes of arrays (see ElementHoles): whether position `at` is one; marks
// positions [from, to) of the list (already that long) as holes; fills one
// (an element was written there); forgets those at or past a new length.
bool element_hole_bit(const ElementHoles& holes, size_t at);
[[gnu::always_inline]] inline bool array_hole_at(const ArrayData& data, size_t at) {
  return data.holes && element_hole_bit(*data.holes, at);
}
void mark_array_holes(ArrayData& data, size_t from, size_t to);
void clear_array_hole(ArrayData& data, size_t at);
[[gnu::always_inline]] inline void fill_array_hole(ArrayData& data, size_t at) {
  if (data.holes) [[unlikely]] clear_array_hole(data, at);
}
void trim_array_holes(ArrayData& data, size_t length);
// Gives the list `length` positions: those added are holes, those cut off
// hold nothing any more. The caller holds the list's write borrow.
void resize_array_elements(ArrayData& data, size_t length);
// Puts `key` and `v` in place of the own entry at `at`, which keeps its
// position (keys list in the order they were made).
void replace_entry(const Value& object, size_t at, std::string_view key, Value v);
// The "prototype" property of a function (made on first read).
Value function_prototype(const Value& fn);

}  // namespace js
