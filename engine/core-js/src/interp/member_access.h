#pragma once
// Member and index access as the interpreter performs it: the property error
// of undefined and null, accessors along the prototype chain, then the
// built-in tables.
#include <cstdint>
#include <optional>
#include <string_view>

#include "js/value.h"

namespace js {

struct Vm;

// The cache word of a member read or write: the epoch at fill in the low 32
// bits, the entry's position in the high 32.
constexpr uint64_t member_cache_word(uint32_t epoch, size_t index) {
  return (static_cast<uint64_t>(index) << 32) | epoch;
}
// False when OMBRIX_NO_IC is set (read once per process).
bool member_caches_enabled();

// `ic_at`: the instruction whose cache word a plain own read or write fills.
// A write the object refuses (read-only, a getter without a setter, a new
// key on an object that takes none, a proxy's set trap answering false) is
// silent, or with `strict` (an assignment in strict code) a TypeError
// (ECMA-262 §6.2.5.6 PutValue).
Completion read_member(Vm& vm, const Value& object, std::string_view name, std::optional<uint64_t> ic_at = {});
// The prototype object along the classes a custom element was defined with
// (its class, then the classes that one extends, up to the interface) that
// holds `name` as data or accessor, or none.
std::optional<Value> custom_class_holder(const Value& element, std::string_view name);
// What the realm's built-in prototype of the constructor bound as `ctor`
// ("Object", "Array", ...) holds under the name itself; none when the realm
// has no such prototype or it holds nothing (or undefined) there. Objects
// here do not link to the built-in prototypes, so the reads and conversions
// that end at the built-in tables ask them: a script's additions and
// replacements answer for every value that inherits them.
std::optional<Value> builtin_prototype_own(const Vm& vm, std::string_view ctor, std::string_view name);
// Whether an array's or a primitive's kind prototype, as it is now, makes
// `name in value` true; none where the built-in tables answer.
std::optional<bool> kind_prototype_has(Vm& vm, const Value& object, std::string_view name);
Completion write_member(Vm& vm, const Value& object, std::string_view name, const Value& v,
                        std::optional<uint64_t> ic_at = {}, bool strict = false);
Completion read_index(Vm& vm, const Value& object, const Value& key);
// The own list of the realm's RegExp.prototype as member access watches it
// (null when the realm has none); live while the watch holds it, which is
// until a script runs again.
const PropList* watched_regexp_prototype_list(Vm& vm);
// Whether the realm's Array or Object prototype holds an own entry or an
// accessor under an index key (a script's `Array.prototype[1] = ...`), which
// an array's hole or a position past its end inherits.
bool array_prototypes_hold_index(Vm& vm, std::string_view key);
Completion write_index(Vm& vm, const Value& object, const Value& key, const Value& v, bool strict = false);
Completion delete_member(const Value& object, std::string_view name);
// A read that plain data properties answer: the object and every prototype
// passed on the way hold no accessor or proxy key, and the first entry of the
// name met (own, then along at most 64 prototypes) holds a value other than
// undefined. `value` points at it (valid until a list changes), `at` is its
// position in the list that holds it. Null where anything else could answer;
// `read_member` then decides. `object` must be an Object. `hint` is a
// position tried first in each list that may hold the name (a read's cached
// position: instances of one constructor meet their methods at one position
// of one prototype).
// `plain` says every list passed held no hook slot (see PropEntries) and
// no promise, so that what they hold is all they answer. Without a value,
// `end` says how such a walk that met no entry of the name ended: at
// Object.prototype or at null; Other when anything else could answer.
struct PlainRead {
  const Value* value = nullptr;
  size_t at = 0;
  bool plain = false;
  enum class End : uint8_t { Other, Implicit, Null } end = End::Other;
  // The prototypes passed to reach `value` (0: an own property).
  uint32_t depth = 0;
  // Instead of a value: the getter of the name on a prototype whose list is
  // otherwise plain, which the read calls with the object as its this
  // (`at` is then the getter's position in that list).
  const Value* getter = nullptr;
};
PlainRead plain_chain_read(const Value& object, std::string_view name, size_t hint = SIZE_MAX);
// Whether `key` is the getter half ("__get_" + name) of an accessor of `name`.
[[gnu::always_inline]] inline bool is_getter_key_of(std::string_view key, std::string_view name) {
  constexpr std::string_view kGetter = "__get_";
  return key.size() == kGetter.size() + name.size() && key.substr(kGetter.size()) == name && key.starts_with(kGetter);
}
// Whether Object.prototype's own list holds the name (what script added
// to it, or put over a built-in member).
bool object_prototype_has(Vm& vm, std::string_view name);
// Whether an Object's prototype chain (the prototypes scripts set and the
// ones `new` linked) ends in null rather than at Object.prototype.
bool chain_ends_at_null(const Value& object);
// Whether a prototype met on a walk is a proxy: its two or three entries are
// counted before its list is searched, so ordinary prototypes cost nothing.
bool is_proxy_prototype(const Value& v);

}  // namespace js
