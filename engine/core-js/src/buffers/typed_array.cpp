// The eleven typed arrays: their objects and constructors, indexed access
// with its per-thread view cache, their set method and the
// readers other parts use (WebGL, Web Crypto, Web Audio, the loop JIT).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/invariant.h"
#include "buffers/buffer_steps.h"
#include "buffers/typed_array_properties.h"
#include "buffers/typed_array_steps.h"
#include "builtins/native_names.h"
#include "builtins/property_attributes.h"
#include "interp/member_access.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/typed_array_access.h"
#include "js/vm.h"

namespace js {

// Turns script-level typed arrays into raw element access and builds them from buffers, other
// arrays, iterables or a length. A typed array is an ordinary object whose "__ta", "buffer",
// "byteOffset" and "length" members describe it; typed_array_view_slow reads them once and leaves
// a ready TypedArrayView in a cache entry such as those of this per-thread table. Indexed gets and
// sets work on that view, while the constructor, the set method and the property hooks read the
// members afresh through typed_array_info. A view over a resizable buffer keeps its window in a
// record on its cell, and that window is measured against the buffer at each reading.
constinit thread_local TypedArrayCacheEntry t_typed_array_cache[kTypedArrayCacheSize];

namespace {

// The order must be that of the TypedArrayKind values: a position in this table is cast to a kind
// and a kind is used as a position. The two BigInt kinds stand last, and the code relies on that
// when it tests a kind with >= BigInt64.
constexpr std::string_view kTypedArrayNames[kTypedArrayKindCount] = {
    "Uint8Array",   "Int8Array",    "Uint8ClampedArray", "Uint16Array",   "Int16Array",    "Uint32Array",
    "Int32Array",   "Float32Array", "Float64Array",      "BigInt64Array", "BigUint64Array"};

// The cache pins cells: at thread end its keeper lets them go.
struct TypedArrayCacheKeeper {
  // The value carries no information. Writing it uses the thread_local keeper, which makes the
  // thread construct it and so run its destructor at thread end; a thread that pinned cells
  // without this write could leave them pinned.
  bool armed = false;
  ~TypedArrayCacheKeeper() { typed_array_cache_clear(); }
};
thread_local TypedArrayCacheKeeper t_typed_array_cache_keeper;

// Both pointers are cleared before anything is unpinned, so a second call on the same entry, even
// one reached during the unpinning, finds nothing left to release. An entry marked owned did not
// pin its array, but its buffer object is pinned in either case. The other fields keep their old
// contents.
void forget_entry(TypedArrayCacheEntry& e) {
  HeapCell* array = std::exchange(e.array, nullptr);
  HeapCell* buffer_object = std::exchange(e.buffer_object, nullptr);
  if (array && !e.owned) unpin_heap_cell(array);
  if (buffer_object) unpin_heap_cell(buffer_object);
}

// Remembers `target` in its entry (pinned unless the entry is its own).
void keep_array(TypedArrayCacheEntry& e, const Value& target) {
  // An owned entry lives in the record of the array itself, so a pin from there would make the
  // array hold itself alive. The old array pointer is overwritten without being unpinned, which is
  // why callers run forget_entry first.
  if (!e.owned) {
    t_typed_array_cache_keeper.armed = true;
    pin_heap_cell(target.cell());
  }
  e.array = target.cell();
}

// Where a typed array's describing properties sit in its list.
struct DescribingSlots {
  // Positions in the property list, empty where the member is absent. They hold only as long as
  // the list is not changed. "byteLength" is not looked for, since it follows from the length and
  // the kind.
  std::optional<size_t> ta, buffer, offset, length;
};

// A slot a script defined a property of the same name over moves to its
// hidden twin ("__ta_length" ...), which then answers instead.
constexpr std::string_view kSlotTwinPrefix = "__ta_";

// One pass finds all four members whatever their order. A plain slot is taken only when nothing
// was found yet, while a twin replaces what was found, so with "length" at 5 and "__ta_length" at
// 7 the answer is 7, and it is 7 as well when the twin comes first.
DescribingSlots describing_slots(const PropList& p) {
  DescribingSlots s;
  ReadBorrow reading(p.borrow);
  for (size_t i = 0; i < p.entries.size(); ++i) {
    std::string_view k = p.entries[i].first;
    const bool twin = k.starts_with(kSlotTwinPrefix);
    // "__ta" itself is one character shorter than the prefix, so the kind member does not count as
    // a twin and is compared with its name whole.
    if (twin) k.remove_prefix(kSlotTwinPrefix.size());
    if (k == "__ta") { if (!s.ta) s.ta = i; }
    else if (k == "buffer") { if (!s.buffer || twin) s.buffer = i; }
    else if (k == "byteOffset") { if (!s.offset || twin) s.offset = i; }
    else if (k == "length") { if (!s.length || twin) s.length = i; }
  }
  return s;
}

std::string slot_twin_key(std::string_view key) {
  std::string twin(kSlotTwinPrefix);
  twin += key;
  return twin;
}

// None comes back for a missing "__ta", one that is no string and one with an unknown name.
// typed_array_view_slow must treat the first case differently from the other two, so it looks at
// s.ta as well.
TypedArrayKind kind_of_slot(const PropList& p, const DescribingSlots& s) {
  if (!s.ta) return TypedArrayKind::None;
  const Value& name = p.entries[*s.ta].second;
  return name.is_str() ? typed_array_kind_from_name(name.str()) : TypedArrayKind::None;
}

// The view carries two counts: length is what the array claims, in_buffer how many whole elements
// the bytes really back. For a Uint16 view at offset 4 of a 10-byte buffer with length 8,
// in_buffer is (10 - 4) >> 1 = 3. Element access has to respect both. The kind must be a real one,
// as it indexes the shift table.
TypedArrayView view_over(ByteBuffer* buffer, uint64_t offset, uint64_t length, TypedArrayKind kind) {
  TypedArrayView view;
  view.kind = kind;
  view.length = length;
  if (!buffer) return view;  // data stays null: the id names no buffer
  if (buffer->detached()) view.length = 0;  // ECMA-262 §10.4.5.14: no elements
  view.data = buffer->data();
  // The comparison comes first because the unsigned subtraction below would wrap for an offset
  // past the end. In that case data stays at the start of the buffer and in_buffer keeps its
  // default.
  if (offset <= buffer->size()) {
    view.data += offset;
    view.in_buffer = (buffer->size() - offset) >> kTypedArrayShift[static_cast<uint8_t>(kind)];
  }
  return view;
}

// Holds the result for arrays whose "buffer" is not a plain ArrayBuffer. There is one per thread,
// so the next such lookup overwrites it, and a caller that needs the view for longer has to copy
// it.
thread_local TypedArrayView t_uncached_view;

// The realm's prototype of a kind as the first member of a new typed array
// (its "__proto_override__", which Reflect.construct and Object.setPrototypeOf
// replace in place): none when no script runs.
std::vector<std::pair<std::string, Value>> prototype_link_of(TypedArrayKind kind) {
  std::vector<std::pair<std::string, Value>> link;
  // The constructor is looked up among the globals at each creation. The link stays empty when
  // there is no current Vm, when the global is not an object, or when its own "prototype" is not
  // one.
  Value ctor = realm_typed_array_constructor(kind);
  if (!ctor.is_object()) return link;
  if (std::optional<Value> prototype = get_own(ctor, "prototype"); prototype && prototype->is_object())
    link.emplace_back("__proto_override__", std::move(*prototype));
  return link;
}

// Declared ahead because resizable_typed_array_object needs their addresses, while their bodies
// need typed_array_info, which comes later.
Completion resizable_view_length(const Value& self, const Value*, size_t);
Completion resizable_view_byte_length(const Value& self, const Value*, size_t);
Completion resizable_view_byte_offset(const Value& self, const Value*, size_t);

// The mark and the record go together: resizable_window_of takes the cell's b for a record pointer
// as soon as it sees the mark. The record is allocated here and stays reachable through the cell
// alone, and its destructor gives back the buffer link and the pins.
void mark_typed_array(const Value& array, const ResizableWindow& window) {
  HeapCell* cell = array.cell();
  cell->intrinsic = kTypedArrayMark;
  auto* record = new TypedArrayViewRecord();
  record->window = window;
  cell->b = reinterpret_cast<uint64_t>(record);
}

// A view over a resizable buffer: "length", "byteLength" and "byteOffset"
// are getters reading the window against the buffer's size now.
Value resizable_typed_array_object(TypedArrayKind kind, Value buffer_object, const ResizableWindow& window) {
  // The getter keys differ from the names describing_slots looks for, so such an array has no
  // stored offset or length. Readers first get 0 for both and then put in the values that
  // current_window works out.
  std::vector<std::pair<std::string, Value>> members = prototype_link_of(kind);
  members.insert(members.end(), {
      {"__ta", intern_str(typed_array_kind_name(kind))},
      {"buffer", std::move(buffer_object)},
      {"__get_byteOffset", shared_named_native(resizable_view_byte_offset, "get byteOffset", 0)},
      {"__get_byteLength", shared_named_native(resizable_view_byte_length, "get byteLength", 0)},
      {"__get_length", shared_named_native(resizable_view_length, "get length", 0)},
  });
  Value array = Value::object_from_pairs(std::move(members));
  mark_typed_array(array, window);
  return array;
}

Value typed_array_object(TypedArrayKind kind, Value buffer_object, uint64_t byte_offset, uint64_t length) {
  size_t size = typed_array_element_size(kind);
  // Multiplied as doubles, so a huge length cannot wrap around 64 bits. Three Float64 elements
  // give 3 * 8 = 24.
  double byte_length = static_cast<double>(length) * static_cast<double>(size);
  std::vector<std::pair<std::string, Value>> members = prototype_link_of(kind);
  members.insert(members.end(), {
      {"__ta", intern_str(typed_array_kind_name(kind))},
      {"buffer", std::move(buffer_object)},
      {"byteOffset", Value::number(static_cast<double>(byte_offset))},
      {"byteLength", Value::number(byte_length)},
      {"length", Value::number(static_cast<double>(length))},
  });
  Value array = Value::object_from_plain_pairs(std::move(members));
  // Its own view record, filled at the first indexed access.
  mark_typed_array(array, ResizableWindow{});
  // The buffer is given the link inside the array's record along with the array's property list.
  // The record is allocated separately and stays where it is, so the link's address holds until
  // the record's destructor unlinks it. External buffers are not told of their views.
  if (ByteBuffer* buffer = buffer_of(own_value(array, "buffer").value_or(Value())); buffer && !buffer->external())
    buffer->link_view(reinterpret_cast<TypedArrayViewRecord*>(array.cell()->b)->link, array.props());
  return array;
}

// The window rule of a marked typed array over a resizable buffer, or null.
const ResizableWindow* resizable_window_of(const Value& v) {
  // The mark must be tested before b is read, since only a marked cell is known to hold a record
  // pointer there. The result points into that record and lasts no longer than the array.
  if (!v.is_object() || !is_marked_typed_array(v.cell())) return nullptr;
  const ResizableWindow& w = reinterpret_cast<const TypedArrayViewRecord*>(v.cell()->b)->window;
  return w.active ? &w : nullptr;
}

// Where the window lies in the buffer now: out of bounds (no elements, offset
// 0) once the buffer shrank below it or was detached.
struct CurrentWindow {
  // The defaults are the out-of-bounds answer, so current_window can return its fresh value at any
  // failed test.
  bool out_of_bounds = true;
  uint64_t byte_offset = 0;
  uint64_t length = 0;
};
// Take an Int32 window at offset 4 over 16 bytes: room is 12 >> 2 = 3, so a tracking view has 3
// elements and one of fixed length 2 has 2. After a shrink to 8 bytes room is 1: the tracking view
// has 1 element and the fixed one is out of bounds. The window itself is not altered, so growing
// the buffer brings the fixed view back.
CurrentWindow current_window(const ResizableWindow& w, const ByteBuffer* buffer, TypedArrayKind kind) {
  CurrentWindow now;
  // An offset equal to the size passes: a tracking view there is in bounds with length 0, which is
  // different from being out of bounds.
  if (!buffer || buffer->detached() || w.byte_offset > buffer->size()) return now;
  uint8_t shift = kTypedArrayShift[static_cast<uint8_t>(kind)];
  uint64_t room = (buffer->size() - w.byte_offset) >> shift;
  if (!w.tracks_length && w.length > room) return now;
  now.out_of_bounds = false;
  now.byte_offset = w.byte_offset;
  now.length = w.tracks_length ? room : w.length;
  return now;
}

// The BigInt conversion: a BigInt's low 64 bits, else ToNumber truncated and
// saturated to 128 bits (NaN 0), low 64 bits.
uint64_t bigint_element_bits(const Value& v) {
  // Going through the unsigned type keeps the low 64 bits in two's complement, so -1n gives all
  // ones.
  if (v.is_heap_kind(HeapKind::BigInt)) return static_cast<uint64_t>(static_cast<unsigned __int128>(v.bigint()));
  double d = v.to_number();
  if (!(d == d)) return 0;
  // Both limits are tested before the cast, because converting a double outside the range of
  // __int128 is undefined in C++. They also catch the infinities.
  if (d >= 1.7014118346046923e38) return ~uint64_t{0};  // 2^127 saturates to 2^127 - 1
  if (d <= -1.7014118346046923e38) return 0;            // -2^127: low 64 bits are zero
  auto wide = static_cast<__int128>(d);
  return static_cast<uint64_t>(static_cast<unsigned __int128>(wide));
}

// The same bits read differently by kind: all ones is -1n for BigInt64, which widens with its
// sign, and 18446744073709551615n for the unsigned kind, which widens with zeros.
Value bigint_of_bits(TypedArrayKind kind, uint64_t bits) {
  if (kind == TypedArrayKind::BigInt64) return Value::new_bigint(static_cast<i128>(static_cast<int64_t>(bits)));
  return Value::new_bigint(static_cast<i128>(bits));
}

}  // namespace

TypedArrayKind typed_array_kind_from_name(std::string_view name) {
  for (size_t i = 0; i < kTypedArrayKindCount; ++i)
    if (kTypedArrayNames[i] == name) return static_cast<TypedArrayKind>(i);
  return TypedArrayKind::None;
}

// A kind outside the table gives an empty name, which realm_typed_array_constructor uses to
// recognize that there is no constructor to find.
std::string_view typed_array_kind_name(TypedArrayKind kind) {
  auto i = static_cast<size_t>(kind);
  return i < kTypedArrayKindCount ? kTypedArrayNames[i] : std::string_view();
}

TypedArrayViewRecord::~TypedArrayViewRecord() {
  // Unlinking comes first because it needs the buffer alive, and dropping the entry's pin may let
  // the buffer object go. Without it the buffer would keep a link into freed memory.
  if (link.buffer) link.buffer->unlink_view(link);
  forget_entry(entry);
}

void typed_array_cache_clear() {
  for (TypedArrayCacheEntry& e : t_typed_array_cache) {
    // The reset below simply overwrites the pointers, so the pins have to be given back before it.
    forget_entry(e);
    e = TypedArrayCacheEntry{};
  }
}

// Works out the view from the property list and refills the entry where the result can be kept. A
// null result means the target has no usable view. Otherwise the pointer leads into the entry or
// to t_uncached_view, both of which a later lookup may overwrite. The target must be an object,
// since its list is read unconditionally.
const TypedArrayView* typed_array_view_slow(const Value& target, TypedArrayCacheEntry& e) {
  const PropList& p = *target.props();
  DescribingSlots s = describing_slots(p);
  TypedArrayKind kind = kind_of_slot(p, s);
  if (kind == TypedArrayKind::None && s.ta) return nullptr;  // may become one when "buffer" changes: not kept
  // With the test above passed, None now means that there is no "__ta" member at all. A known kind
  // without a "buffer" gives null and is not kept.
  if (kind == TypedArrayKind::None || !s.buffer) {
    if (kind != TypedArrayKind::None) return nullptr;
    // Not a typed array, and only an added key can make it one.
    forget_entry(e);
    // The negative answer is kept too, with an empty view, so plain objects need not be searched
    // on each indexed access. The start and end of the list are recorded with it because an added
    // key changes the end.
    keep_array(e, target);
    e.entries = p.entries.data();
    e.entries_end = p.entries.data() + p.entries.size();
    e.epoch = ic_epoch();
    e.view = TypedArrayView{};
    return nullptr;
  }
  Value buffer_object = p.entries[*s.buffer].second;
  uint64_t offset = s.offset ? value_to_size(p.entries[*s.offset].second) : 0;
  uint64_t length = s.length ? value_to_size(p.entries[*s.length].second) : 0;
  // These values replace the zeros read for a resizable view, which has no offset or length
  // member.
  const ResizableWindow* window = resizable_window_of(target);
  if (window) {
    CurrentWindow now = current_window(*window, buffer_of(buffer_object), kind);
    offset = now.byte_offset;
    length = now.length;
  }
  // The common shape: "buffer" is an ArrayBuffer holding its handle. Views of
  // views are worked out afresh on every access.
  std::optional<Value> handle = own_value(buffer_object, "__bytes_id");
  // The buffer object has no handle of its own here. If it still leads to a buffer, the view is
  // computed into the uncached slot and the entry is left as it was; if not, the target has no
  // elements to offer.
  if (!handle || !is_bytes_handle(*handle)) {
    if (!array_buffer_id(buffer_object)) return nullptr;
    t_uncached_view = view_over(buffer_of(buffer_object), offset, length, kind);
    return &t_uncached_view;
  }
  // The entry may still hold pins for another array. They must be released before keep_array and
  // the lines below write over the pointers.
  forget_entry(e);
  keep_array(e, target);
  t_typed_array_cache_keeper.armed = true;
  // Pinned even when the entry is owned: the array's "buffer" member can be replaced, and the cell
  // that the entry names by pointer and by bits must not be freed meanwhile.
  pin_heap_cell(buffer_object.cell());
  e.buffer_object = buffer_object.cell();
  e.entries = p.entries.data();
  e.entries_end = p.entries.data() + p.entries.size();
  e.epoch = ic_epoch();
  // An absent "byteOffset" or "length" stays absent while the count holds:
  // its check repeats the buffer's.
  e.buffer_at = static_cast<uint32_t>(*s.buffer);
  // For example, with "buffer" at 2 and no "byteOffset", offset_at is 2 as well, and offset_bits
  // then repeats the bits of the buffer value.
  e.offset_at = static_cast<uint32_t>(s.offset.value_or(*s.buffer));
  e.length_at = static_cast<uint32_t>(s.length.value_or(*s.buffer));
  e.buffer_bits = buffer_object.bits();
  e.offset_bits = p.entries[e.offset_at].second.bits();
  e.length_bits = p.entries[e.length_at].second.bits();
  e.view = view_over(bytes_of_handle(*handle), offset, length, kind);
  return &e.view;
}

// Reduces a double modulo 2^64 into the signed 64-bit range; NaN and the infinities give 0. So
// 2^64 + 4096 gives 4096, 2^63 gives -2^63, and -2^63 - 2048 gives 2^63 - 2048. The magnitude must
// be at least 2^63, as adding 2^64 to a small negative number would round.
int64_t typed_array_wrap_large_integer(double d) {
  if (!std::isfinite(d)) return 0;
  constexpr double kTwo64 = 18446744073709551616.0;
  double m = std::fmod(d, kTwo64);  // exact, in (-2^64, 2^64)
  if (m < 0) m += kTwo64;           // exact: m is a multiple of 2^11 here
  // Values in the upper half move down by 2^64, since casting a double of 2^63 or more to int64_t
  // is undefined.
  if (m >= 9223372036854775808.0) m -= kTwo64;
  return static_cast<int64_t>(m);
}

// The view must be of a BigInt kind, as the width is taken to be 8 bytes. An index past the backed
// elements reads 0n, even when the claimed length covers it.
Value typed_array_load_bigint(const TypedArrayView& view, uint64_t index) {
  if (index >= view.in_buffer) return Value::new_bigint(0);
  return bigint_of_bits(view.kind, typed_array_load_raw<uint64_t>(view.data + index * 8));
}

void typed_array_store_bigint(const TypedArrayView& view, uint64_t index, const Value& v) {
  // The conversion comes before the bounds test, so it happens for an index that names no backed
  // element too.
  uint64_t bits = bigint_element_bits(v);
  if (index >= view.in_buffer) return;
  std::memcpy(view.data + index * 8, &bits, 8);
}

// Reads one element at a byte position, not at an element index, by laying a view of length 1 over
// it. The BigInt kinds give NaN, as their values are not numbers. The const_cast only serves the
// view's field type; nothing is written through it.
double typed_array_read_element(TypedArrayKind kind, const uint8_t* bytes, size_t size, uint64_t position) {
  if (kind >= TypedArrayKind::BigInt64) return std::nan("");
  size_t width = typed_array_element_size(kind);
  // Comparing the width with the remaining bytes avoids the sum position + width, which could
  // wrap. A Float32 at position 8 of 10 bytes needs 4 and finds 2, so it reads NaN.
  if (position > size || width > size - position) return std::nan("");
  TypedArrayView view{const_cast<uint8_t*>(bytes) + position, 1, 1, kind};
  return typed_array_load(view, 0).as_number();
}

// The bounds are those of typed_array_read_element, but here a position that does not fit, or a
// BigInt kind, leaves the bytes unchanged without a report.
void typed_array_write_element(TypedArrayKind kind, uint8_t* bytes, size_t size, uint64_t position, double v) {
  if (kind >= TypedArrayKind::BigInt64) return;
  size_t width = typed_array_element_size(kind);
  if (position > size || width > size - position) return;
  TypedArrayView view{bytes + position, 1, 1, kind};
  typed_array_store_number(view, 0, v);
}

// An empty result covers two cases that callers must tell apart: an ordinary property key such as
// "foo", and a numeric key such as "1.5" that names no element. They ask is_canonical_numeric_key
// for that.
std::optional<uint64_t> typed_array_key_to_index(const Value& key) {
  double d;
  if (key.is_number()) {
    d = key.as_number();
  } else if (key.is_str()) {
    // Only the text a number prints as is numeric (ECMA-262 §7.1.21): "01",
    // "+1" and "1.0" are ordinary keys, and "-0" names no element.
    std::string_view s = key.str();
    // Plain index texts are settled here without a round trip through a double.
    if (int64_t i = array_index_of_key(s); i >= 0) return static_cast<uint64_t>(i);
    if (s == "-0" || !is_canonical_numeric_key(key)) return std::nullopt;
    d = key.to_number();
  } else {
    return std::nullopt;
  }
  uint64_t index;
  if (!typed_array_number_index(d, index)) return std::nullopt;
  return index;
}

// Decides whether a key belongs to the elements, even if none exists there. "1.5", "NaN" and
// "Infinity" print back as themselves and count; "1e3" prints as "1000" and "Name" as "NaN", so
// they do not.
bool is_canonical_numeric_key(const Value& key) {
  if (key.is_number()) return true;
  if (!key.is_str()) return false;
  std::string_view s = key.str();
  if (s.empty()) return false;
  // What a number prints as starts with a digit, "-", "I" or "N".
  const char c = s[0];
  // A cheap filter: most property names fail on their first character and skip the parse and print
  // below.
  if (!((c >= '0' && c <= '9') || c == '-' || c == 'I' || c == 'N')) return false;
  // Needs its own test, because negative zero prints as "0" and would fail the comparison.
  if (s == "-0") return true;
  return number_to_string(key.to_number()) == s;
}

// An empty result tells the caller to go on with ordinary property lookup, while a contained
// undefined is the final answer and ends it.
std::optional<Value> typed_array_get_index(const Value& target, const Value& key) {
  if (!may_be_typed_array(target)) return std::nullopt;
  std::optional<uint64_t> index = typed_array_key_to_index(key);
  if (!index) {
    // Any other numeric key names no element and reads undefined, whatever
    // the chain holds (ECMA-262 §10.4.5.4).
    if (is_canonical_numeric_key(key) && typed_array_view(target)) return Value();
    return std::nullopt;
  }
  const TypedArrayView* view = typed_array_view(target);
  if (!view) return std::nullopt;
  // An index past the length must end as undefined and not fall through to the prototype chain.
  // The data test comes after it, so only an index within the length reaches ordinary lookup when
  // the id names no buffer.
  if (*index >= view->length) return Value();
  if (!view->data) return std::nullopt;
  return typed_array_load(*view, *index);
}

// An empty result hands the write over to the ordinary path. The key is tested before the view is
// looked up, so named properties such as "foo" do not cost a view.
std::optional<Completion> typed_array_write(const Value& target, const Value& key, const Value& v) {
  if (!may_be_typed_array(target)) return std::nullopt;
  if (!typed_array_key_to_index(key) && !is_canonical_numeric_key(key)) return std::nullopt;
  const TypedArrayView* view = typed_array_view(target);
  if (!view) return std::nullopt;
  // The kind is copied because the view may lie in a cache entry, which the conversion can cause
  // to be refilled. For the same reason typed_array_set_index looks the view up again, and so sees
  // a buffer detached or shrunk meanwhile.
  const TypedArrayKind kind = view->kind;
  // The value is converted first, whether or not the key names an element.
  Completion converted = typed_array_element_value(kind, v);
  if (converted.thrown) return converted;
  (void)typed_array_set_index(target, key, converted.value);
  // The result is the value as given, not as converted: storing 300 in a Uint8Array still yields
  // 300 as the value of the assignment.
  return Completion::normal(v);
}

// True means the key belonged to the elements and the write is settled, not that a byte changed:
// an index past the end gives true and stores nothing. False leaves the write to the caller.
bool typed_array_set_index(const Value& target, const Value& key, const Value& v) {
  if (!may_be_typed_array(target)) return false;
  std::optional<uint64_t> index = typed_array_key_to_index(key);
  // A write of any other numeric key changes nothing (ECMA-262 §10.4.5.5).
  if (!index) return is_canonical_numeric_key(key) && typed_array_view(target);
  const TypedArrayView* view = typed_array_view(target);
  if (!view) return false;
  if (*index >= view->length || !view->data) return true;
  TypedArrayView at = *view;  // the conversion below may reuse the cache entry
  typed_array_store(at, *index, v);
  return true;
}

// Reads the members without touching the cache. Kind None is the sign of failure, and the fields
// are filled only after the buffer id is known, so a failed call returns the defaults.
TypedArrayInfo typed_array_info(const Value& v) {
  TypedArrayInfo info;
  if (!v.is_object()) return info;
  const PropList& p = *v.props();
  DescribingSlots s = describing_slots(p);
  TypedArrayKind kind = kind_of_slot(p, s);
  if (kind == TypedArrayKind::None || !s.buffer) return info;
  Value buffer_object = p.entries[*s.buffer].second;
  std::optional<uint64_t> id = array_buffer_id(buffer_object);
  if (!id) return info;
  info.buffer_id = *id;
  info.kind = kind;
  info.byte_offset = s.offset ? value_to_size(p.entries[*s.offset].second) : 0;
  info.length = s.length ? value_to_size(p.entries[*s.length].second) : 0;
  const ByteBuffer* buffer = buffer_of(buffer_object);
  // A window already accounts for detachment and shrinking and reports offset 0 when out of
  // bounds. A view without one keeps its stored offset when the buffer is detached and loses just
  // its length.
  if (const ResizableWindow* window = resizable_window_of(v)) {
    CurrentWindow now = current_window(*window, buffer, kind);
    info.byte_offset = now.byte_offset;
    info.length = now.length;
  } else if (buffer && buffer->detached()) {
    info.length = 0;
  }
  return info;
}

std::optional<ViewWindow> resizable_view_window(const Value& v) {
  const ResizableWindow* window = resizable_window_of(v);
  // No window also covers typed arrays of the plain kind, so they take this path together with
  // DataViews and everything else.
  if (!window) return data_view_window(v);
  TypedArrayInfo info = typed_array_info(v);
  if (info.kind == TypedArrayKind::None) return ViewWindow{};
  return ViewWindow{info.byte_offset, info.length << kTypedArrayShift[static_cast<uint8_t>(info.kind)]};
}

// Each call wraps the bytes in a new ArrayBuffer object, so two arrays made over one buffer share
// their contents but not their "buffer" member.
Value make_typed_array_over(TypedArrayKind kind, Rc<ByteBuffer> buffer, uint64_t byte_offset, uint64_t length) {
  return typed_array_object(kind, make_array_buffer_over(std::move(buffer)), byte_offset, length);
}

Value make_typed_array(TypedArrayKind kind, uint64_t buffer_id, uint64_t byte_offset, uint64_t length) {
  Rc<ByteBuffer> buffer = bytes_table_get(buffer_id);
  // An unknown id gives a buffer object of size 0, while the offset and length are stored as
  // passed; neither is checked here.
  uint64_t size = buffer ? buffer->size() : 0;
  return typed_array_object(kind, make_array_buffer(buffer_id, size), byte_offset, length);
}

TypedArrayBuffer typed_array_view_buffer(const Value& v) {
  TypedArrayBuffer out;
  TypedArrayInfo info = typed_array_info(v);
  if (info.kind == TypedArrayKind::None) return out;
  std::optional<Value> buffer_object = own_value(v, "buffer");
  ByteBuffer* buffer = buffer_object ? buffer_of(*buffer_object) : nullptr;
  if (!buffer) return out;
  // The shared reference keeps the bytes alive after the array itself is gone. An empty buffer
  // field means there was no typed array or no buffer behind it.
  out.buffer = Rc<ByteBuffer>::share(buffer);
  out.byte_offset = info.byte_offset;
  out.kind = info.kind;
  out.length = info.length;
  return out;
}

// Returns a copy, so later writes to the array do not show in it. An empty vector stands for a
// window without bytes, nullopt for a value that has none to give.
std::optional<std::vector<uint8_t>> typed_array_bytes(const Value& v) {
  TypedArrayInfo info = typed_array_info(v);
  if (info.kind != TypedArrayKind::None) {
    TypedArrayBuffer b = typed_array_view_buffer(v);
    if (!b.buffer) return std::nullopt;
    uint64_t total = b.buffer->size();
    if (b.byte_offset >= total) return std::vector<uint8_t>();
    uint64_t shift = kTypedArrayShift[static_cast<uint8_t>(info.kind)];
    // A length whose byte count would not fit 64 bits is raised to the maximum instead of wrapping
    // to a small number; the next line then cuts it to the buffer. With 10 bytes, offset 4 and
    // want 8, end is 10.
    uint64_t want = info.length > (~uint64_t{0} >> shift) ? ~uint64_t{0} : info.length << shift;
    uint64_t end = want > total - b.byte_offset ? total : b.byte_offset + want;
    return std::vector<uint8_t>(b.buffer->data() + b.byte_offset, b.buffer->data() + end);
  }
  if (!array_buffer_id(v)) return std::nullopt;
  ByteBuffer* buffer = buffer_of(v);
  if (!buffer) return std::nullopt;
  return std::vector<uint8_t>(buffer->data(), buffer->data() + buffer->size());
}

Value new_float32_array(const std::vector<float>& values) {
  std::vector<uint8_t> bytes(values.size() * 4);
  // The test avoids a memcpy from the pointer of an empty vector, which may be null; that is
  // undefined even for zero bytes.
  if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  uint64_t id = bytes_table_insert(std::move(bytes));
  return make_typed_array_over(TypedArrayKind::Float32, bytes_table_get(id), 0, values.size());
}

namespace {

// The values an object other than a buffer or a typed array gives the
// constructor (ECMA-262 §23.2.5.1.1 steps 6.b-6.d): an iterable's values,
// else an array-like's "length" elements, at most as many as fit the
// bounds of one buffer; each converted for `kind` as it is taken.
Completion values_of_object_source(const Value& source, TypedArrayKind kind, std::vector<Value>& out) {
  uint8_t shift = kTypedArrayShift[static_cast<uint8_t>(kind)];
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value());
  // An Array without holes that iterates as built, holding values of the
  // kind's content type already: its iteration gives its items as they are.
  if (source.is_array() && !source.array_data()->holes && !replaced_array_iteration(*vm, source)) {
    const std::vector<Value>& items = source.array_data()->items;
    const bool bigint = kind >= TypedArrayKind::BigInt64;
    // The test is for the whole array: [1, 2, "3"] fails it for a Number kind and goes through the
    // iterator, where "3" is converted. An empty array passes and gives no items.
    if (std::all_of(items.begin(), items.end(),
                    [bigint](const Value& v) { return bigint ? v.is_heap_kind(HeapKind::BigInt) : v.is_number(); })) {
      out = items;
      return Completion::normal(Value());
    }
  }
  Completion method = read_member(*vm, source, "@@iterator");
  if (method.thrown) return method;
  if (!method.value.is_nullish()) {
    if (!is_callable(method.value)) return throw_error("TypeError: Symbol.iterator is not a function");
    CollectedValues got = collect_iterable(*vm, source);
    if (got.thrown) return Completion::thrown_value(got.error);
    // The iteration has finished before the first value is converted, so a conversion that runs
    // script cannot change which values were taken.
    out = std::move(got.values);
    for (Value& v : out) {
      Completion converted = typed_array_element_value(kind, v);
      if (converted.thrown) return converted;
      v = std::move(converted.value);
    }
    return Completion::normal(Value());
  }
  uint64_t len = 0;
  if (Completion c = length_of_any_array_like(*vm, source, len); c.thrown) return c;
  // Checked before the reserve, so an object that merely claims an enormous length ends in a
  // script error and not in an attempt to allocate for it.
  if (len > (kMaxBufferBytes >> shift)) return throw_error(kBufferAllocationFailed);
  out.reserve(static_cast<size_t>(len));
  for (uint64_t k = 0; k < len; ++k) {
    // Unlike the iterable path, reading and converting alternate here, so converting element 0 can
    // affect what element 1 reads.
    Completion got = read_index(*vm, source, Value::number(static_cast<double>(k)));
    if (got.thrown) return got;
    Completion converted = typed_array_element_value(kind, got.value);
    if (converted.thrown) return converted;
    out.push_back(std::move(converted.value));
  }
  return Completion::normal(Value());
}

}  // namespace

// Chooses by the first argument: a buffer or DataView gives a view sharing its bytes, another
// typed array gives a copy, any other object gives its values, and the rest counts as a length,
// with none or undefined meaning 0.
Completion typed_array_construct(TypedArrayKind kind, const Value* args, size_t argc) {
  uint8_t shift = kTypedArrayShift[static_cast<uint8_t>(kind)];
  const Value& source = arg_at(args, argc, 0);
  // A typed array also passes this test, since its buffer has an id; the typed_array_info test
  // inside separates it.
  if (argc >= 1 && source.is_object() && array_buffer_id(source)) {
    if (typed_array_info(source).kind == TypedArrayKind::None) {
      // A view sharing the bytes of an ArrayBuffer (or of a DataView's
      // buffer), its window checked against the buffer (ECMA-262
      // §23.2.5.1.3 InitializeTypedArrayFromArrayBuffer).
      const std::string name(typed_array_kind_name(kind));
      const uint64_t element_size = uint64_t{1} << shift;
      uint64_t offset = 0, new_length = 0;
      bool ok = true;
      if (argc >= 2)
        if (std::optional<Completion> thrown = to_index(args[1], offset, ok)) return *thrown;
      if (!ok) return throw_error("RangeError: Start offset " + args[1].to_string() + " is outside the bounds of the buffer");
      if (offset % element_size != 0)
        return throw_error("RangeError: start offset of " + name + " should be a multiple of " + std::to_string(element_size));
      bool tracks = argc < 3 || args[2].is_undefined();
      if (!tracks) {
        if (std::optional<Completion> thrown = to_index(args[2], new_length, ok)) return *thrown;
        if (!ok) return throw_error("RangeError: Invalid typed array length: " + args[2].to_string());
      }
      // The buffer is examined after both arguments are converted, because their conversion can
      // run script that detaches or resizes it.
      ByteBuffer* buffer = buffer_of(source);
      if (buffer && buffer->detached())
        return throw_error("TypeError: Cannot perform Construct on a detached ArrayBuffer");
      uint64_t len = buffer ? buffer->size() : 0;
      if (buffer && offset > len)
        return throw_error("RangeError: Start offset " + std::to_string(offset) + " is outside the bounds of the buffer");
      // Without a length, a plain buffer must hold whole elements: 10 bytes are refused for
      // Uint32. A resizable one is allowed them, and the view then covers 2 elements and ignores
      // the last 2 bytes.
      if (buffer && tracks && !buffer->resizable() && len % element_size != 0)
        return throw_error("RangeError: byte length of " + name + " should be a multiple of " + std::to_string(element_size));
      // ToIndex limits both numbers to 2^53 - 1, so the product with at most 8 and the sum stay
      // within 64 bits. Offset 8 with 3 Int32 elements needs 20 bytes and fails over a buffer of
      // 16.
      if (buffer && !tracks && offset + new_length * element_size > len)
        return throw_error("RangeError: Invalid typed array length: " + std::to_string(new_length));
      // With a buffer the checks above have already ensured this. Without one len is 0, so the
      // offset and the count both become 0.
      offset = std::min(offset, len);
      uint64_t count = (len - offset) >> shift;
      if (!tracks) count = std::min(count, new_length);
      if (buffer && buffer->resizable()) {
        // ECMA-262 §23.2.5.1.3: without a length the view follows the buffer.
        Value buffer_object = is_array_buffer(source) ? source : make_array_buffer_over(Rc<ByteBuffer>::share(buffer));
        return Completion::normal(
            resizable_typed_array_object(kind, std::move(buffer_object), ResizableWindow{true, tracks, offset, count}));
      }
      if (!buffer) return Completion::normal(make_typed_array(kind, *array_buffer_id(source), offset, count));
      // The view's "buffer" is the ArrayBuffer it was made over.
      if (is_array_buffer(source)) return Completion::normal(typed_array_object(kind, source, offset, count));
      return Completion::normal(make_typed_array_over(kind, Rc<ByteBuffer>::share(buffer), offset, count));
    }
    // Another typed array (ECMA-262 §23.2.5.1.2): of the same kind its
    // window's bytes are copied, else its values converted one by one; the
    // content types (BigInt or Number) must agree.
    const TypedArrayInfo from = typed_array_info(source);
    if (typed_array_out_of_bounds(source))
      return throw_error("TypeError: Cannot perform Construct on a detached or out-of-bounds ArrayBuffer");
    if ((from.kind >= TypedArrayKind::BigInt64) != (kind >= TypedArrayKind::BigInt64))
      return throw_error("TypeError: Content type mismatch: cannot mix BigInt and other types");
    if (from.kind == kind) {
      // The bytes are copied out before the new buffer is allocated, and the element count comes
      // from what was actually copied.
      std::vector<uint8_t> bytes = buffer_source_bytes(source).value_or(std::vector<uint8_t>());
      Rc<ByteBuffer> copy = allocate_byte_buffer(bytes.size());
      if (!copy) return throw_error(kBufferAllocationFailed);
      if (!bytes.empty()) std::memcpy(copy->data(), bytes.data(), bytes.size());
      return Completion::normal(make_typed_array_over(kind, std::move(copy), 0, bytes.size() >> shift));
    }
    // The limit is tested before the shift, so the byte count cannot wrap.
    if (from.length > (kMaxBufferBytes >> shift)) return throw_error(kBufferAllocationFailed);
    Rc<ByteBuffer> copy = allocate_byte_buffer(from.length << shift);
    if (!copy) return throw_error(kBufferAllocationFailed);
    TypedArrayView into = view_over(copy.get(), 0, from.length, kind);
    for (uint64_t i = 0; i < from.length; ++i)
      typed_array_store(into, i, typed_array_get_index(source, Value::number(static_cast<double>(i))).value_or(Value()));
    return Completion::normal(make_typed_array_over(kind, std::move(copy), 0, from.length));
  }
  uint64_t count = 0;
  std::vector<Value> items;
  if (argc >= 1 && source.is_object_type()) {
    // An Array goes through its iterator too, which a script may have
    // replaced (ECMA-262 §23.2.5.1 step 6.b).
    if (Completion listed = values_of_object_source(source, kind, items); listed.thrown) return listed;
    count = items.size();
  } else if (argc >= 1 && !source.is_undefined()) {
    // Any other first argument is a length through ToIndex.
    bool ok = true;
    if (std::optional<Completion> thrown = to_index(source, count, ok)) return *thrown;
    if (!ok) return throw_error("RangeError: Invalid typed array length: " + source.to_string());
  }
  // The one size check for both lengths and listed values, made before count is shifted into
  // bytes.
  if (count > (kMaxBufferBytes >> shift)) return throw_error(kBufferAllocationFailed);
  Rc<ByteBuffer> buffer = allocate_byte_buffer(count << shift);
  if (!buffer) return throw_error(kBufferAllocationFailed);
  TypedArrayView view = view_over(buffer.get(), 0, count, kind);
  for (size_t i = 0; i < items.size() && i < count; ++i) typed_array_store(view, i, items[i]);
  return Completion::normal(make_typed_array_over(kind, std::move(buffer), 0, count));
}

namespace {

// A native function receives no kind argument, so each kind gets its own instance and thereby its
// own address to put in the table.
template <TypedArrayKind K>
Completion construct_typed_array_of_kind(const Value&, const Value* args, size_t argc) {
  return typed_array_construct(K, args, argc);
}

// ECMA-262 §23.2.5.1 step 1: a typed-array constructor called without new.
template <TypedArrayKind K>
Completion call_typed_array_of_kind(const Value&, const Value*, size_t) {
  return throw_error("TypeError: Constructor " + std::string(typed_array_kind_name(K)) + " requires 'new'");
}

// This table and the next are indexed by kind in typed_array_constructor, so both must keep the
// order of the enum; a swapped pair would give one constructor the behaviour of the other.
constexpr NativeFn kTypedArrayCalls[kTypedArrayKindCount] = {
    call_typed_array_of_kind<TypedArrayKind::Uint8>,     call_typed_array_of_kind<TypedArrayKind::Int8>,
    call_typed_array_of_kind<TypedArrayKind::Uint8Clamped>, call_typed_array_of_kind<TypedArrayKind::Uint16>,
    call_typed_array_of_kind<TypedArrayKind::Int16>,     call_typed_array_of_kind<TypedArrayKind::Uint32>,
    call_typed_array_of_kind<TypedArrayKind::Int32>,     call_typed_array_of_kind<TypedArrayKind::Float32>,
    call_typed_array_of_kind<TypedArrayKind::Float64>,   call_typed_array_of_kind<TypedArrayKind::BigInt64>,
    call_typed_array_of_kind<TypedArrayKind::BigUint64>};

constexpr NativeFn kTypedArrayConstructors[kTypedArrayKindCount] = {
    construct_typed_array_of_kind<TypedArrayKind::Uint8>,     construct_typed_array_of_kind<TypedArrayKind::Int8>,
    construct_typed_array_of_kind<TypedArrayKind::Uint8Clamped>, construct_typed_array_of_kind<TypedArrayKind::Uint16>,
    construct_typed_array_of_kind<TypedArrayKind::Int16>,     construct_typed_array_of_kind<TypedArrayKind::Uint32>,
    construct_typed_array_of_kind<TypedArrayKind::Int32>,     construct_typed_array_of_kind<TypedArrayKind::Float32>,
    construct_typed_array_of_kind<TypedArrayKind::Float64>,   construct_typed_array_of_kind<TypedArrayKind::BigInt64>,
    construct_typed_array_of_kind<TypedArrayKind::BigUint64>};

// The view of `self` for the methods: none when it is not a typed array.
struct MethodTarget {
  TypedArrayInfo info;
  // Can be null for a genuine typed array whose buffer is gone, so it has to be tested apart from
  // the info.
  ByteBuffer* buffer = nullptr;
};
std::optional<MethodTarget> method_target(const Value& self) {
  MethodTarget t;
  t.info = typed_array_info(self);
  if (t.info.kind == TypedArrayKind::None) return std::nullopt;
  if (std::optional<Value> buffer_object = own_value(self, "buffer")) t.buffer = buffer_of(*buffer_object);
  return t;
}

}  // namespace

// %TypedArray%.prototype.set (ECMA-262 §23.2.3.26): the offset through
// ToIntegerOrInfinity, a RangeError when it is negative or the source does
// not fit; a typed-array source of the other content type (BigInt against
// Number) is a TypeError, and its values are all read before any is
// written (the two may share a buffer); any other source is an array-like
// whose elements are read and converted one by one.
Completion typed_array_set(const Value& self, const Value* args, size_t argc) {
  std::optional<MethodTarget> t = method_target(self);
  if (!t) return throw_error("TypeError: this is not a typed array.");
  double offset = 0;
  if (argc >= 2)
    if (std::optional<Completion> thrown = number_of_arg(args[1], offset)) return *thrown;
  // NaN becomes 0, and -0.5 truncates to negative zero, which passes the test below as offset 0.
  offset = offset != offset ? 0 : std::trunc(offset);
  if (offset < 0) return throw_error("RangeError: offset is out of bounds");
  const Value& source = arg_at(args, argc, 0);
  const bool bigint_target = t->info.kind >= TypedArrayKind::BigInt64;
  // Uses the target's length as it was at the start of the call. With 5 elements and offset 3, a
  // source of 2 fits and one of 3 does not.
  auto fits = [&](uint64_t source_length) {
    return offset != INFINITY && static_cast<double>(source_length) + offset <= static_cast<double>(t->info.length);
  };
  // Bounded before the cast, since converting infinity to an integer is undefined. The bounded
  // number is not used for an infinite offset, because fits refuses that first.
  const auto at = static_cast<uint64_t>(std::min(offset, 9007199254740991.0));
  if (std::optional<MethodTarget> s = method_target(source)) {
    if (!t->buffer || t->buffer->detached()) return throw_error("TypeError: Cannot perform set on a detached ArrayBuffer");
    if ((s->info.kind >= TypedArrayKind::BigInt64) != bigint_target)
      return throw_error("TypeError: Cannot mix BigInt and other types, use explicit conversions");
    if (!fits(s->info.length)) return throw_error("RangeError: offset is out of bounds");
    std::vector<Value> values;
    values.reserve(static_cast<size_t>(s->info.length));
    for (uint64_t i = 0; i < s->info.length; ++i)
      values.push_back(typed_array_get_index(source, Value::number(static_cast<double>(i))).value_or(Value()));
    for (uint64_t i = 0; i < values.size(); ++i)
      (void)typed_array_set_index(self, Value::number(static_cast<double>(at + i)), values[i]);
    return Completion::normal(Value());
  }
  if (source.is_nullish()) return throw_error("TypeError: Cannot convert undefined or null to object");
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value());
  uint64_t length = 0;
  if (Completion c = length_of_any_array_like(*vm, source, length); c.thrown) return c;
  if (!fits(length)) return throw_error("RangeError: offset is out of bounds");
  for (uint64_t k = 0; k < length; ++k) {
    // Values written before a throwing read or conversion stay in the target; nothing is rolled
    // back.
    Completion got = read_index(*vm, source, Value::number(static_cast<double>(k)));
    if (got.thrown) return got;
    Completion converted = typed_array_element_value(t->info.kind, got.value);
    if (converted.thrown) return converted;
    // A detached or shrunk target drops the write.
    (void)typed_array_set_index(self, Value::number(static_cast<double>(at + k)), converted.value);
  }
  return Completion::normal(Value());
}

namespace {

Completion resizable_view_length(const Value& self, const Value*, size_t) {
  return Completion::normal(Value::number(static_cast<double>(typed_array_info(self).length)));
}

Completion resizable_view_byte_length(const Value& self, const Value*, size_t) {
  TypedArrayInfo info = typed_array_info(self);
  // The early answer is needed because None must not be used to index the shift table.
  if (info.kind == TypedArrayKind::None) return Completion::normal(Value::number(0));
  return Completion::normal(
      Value::number(static_cast<double>(info.length << kTypedArrayShift[static_cast<uint8_t>(info.kind)])));
}

Completion resizable_view_byte_offset(const Value& self, const Value*, size_t) {
  return Completion::normal(Value::number(static_cast<double>(typed_array_info(self).byte_offset)));
}

}  // namespace

Completion array_buffer_is_view(const Value&, const Value* args, size_t argc) {
  const Value& v = arg_at(args, argc, 0);
  return Completion::normal(Value::boolean(typed_array_info(v).kind != TypedArrayKind::None || data_view_info(v)));
}


Value typed_array_constructor(std::string_view name) {
  if (name == "ArrayBuffer") return array_buffer_constructor();
  if (name == "DataView") return data_view_constructor();
  TypedArrayKind kind = typed_array_kind_from_name(name);
  // A name outside the eleven would otherwise index the two function tables with None.
  base::check(kind != TypedArrayKind::None, "typed_array_constructor: not a typed-array name");
  return Value::object_from_plain_pairs(
      {{"__construct__", Value::new_native(kTypedArrayConstructors[static_cast<uint8_t>(kind)])},
       {"__call__", Value::new_native(kTypedArrayCalls[static_cast<uint8_t>(kind)])},
       {"BYTES_PER_ELEMENT", Value::number(static_cast<double>(typed_array_element_size(kind)))},
       {"__brand__", Value::from_str(name)}});
}

void install_typed_arrays(GlobalBindings& globals) {
  globals["ArrayBuffer"] = typed_array_constructor("ArrayBuffer");
  // Collected so that link_typed_array_constructors receives them all at once, in the order of the
  // kinds, after each has been created.
  Value constructors[kTypedArrayKindCount];
  for (size_t i = 0; i < kTypedArrayKindCount; ++i) {
    constructors[i] = typed_array_constructor(kTypedArrayNames[i]);
    globals[std::string(kTypedArrayNames[i])] = constructors[i];
  }
  link_typed_array_constructors(constructors, kTypedArrayKindCount);
  globals["DataView"] = typed_array_constructor("DataView");
}

// Gives what the global of that name holds now, or undefined when there is no current Vm, the kind
// has no name, or the global is missing.
Value realm_typed_array_constructor(TypedArrayKind kind) {
  Vm* vm = current_vm();
  std::string_view name = typed_array_kind_name(kind);
  if (!vm || name.empty()) return Value();
  auto it = vm->globals.find(name);
  return it == vm->globals.end() ? Value() : it->second;
}

// A length of 0 cannot answer this, as an empty view may be in bounds. Anything but a typed array
// gives false, and an array without a window can be out of bounds only through a detached buffer.
bool typed_array_out_of_bounds(const Value& v) {
  TypedArrayInfo info = typed_array_info(v);
  if (info.kind == TypedArrayKind::None) return false;
  std::optional<Value> buffer_object = own_value(v, "buffer");
  const ByteBuffer* buffer = buffer_object ? buffer_of(*buffer_object) : nullptr;
  if (buffer && buffer->detached()) return true;
  const ResizableWindow* window = resizable_window_of(v);
  return window && current_window(*window, buffer, info.kind).out_of_bounds;
}

// Reports the offset the view was made with. For a resizable view it comes straight from the
// window, because typed_array_info would say 0 while the view is out of bounds.
TypedArraySlots typed_array_slots(const Value& v) {
  TypedArraySlots slots;
  if (const ResizableWindow* window = resizable_window_of(v)) {
    slots.byte_offset = window->byte_offset;
    slots.tracks_length = window->tracks_length;
  } else {
    slots.byte_offset = typed_array_info(v).byte_offset;
  }
  return slots;
}

// The length goes through typed_array_construct as a single Number argument. The limit is tested
// on the integer first, before it is turned into a double.
Completion new_typed_array_of_length(TypedArrayKind kind, uint64_t length) {
  if (length > (kMaxBufferBytes >> kTypedArrayShift[static_cast<uint8_t>(kind)]))
    return throw_error(kBufferAllocationFailed);
  Value count = Value::number(static_cast<double>(length));
  return typed_array_construct(kind, &count, 1);
}

// A typed array's own properties as an integer-indexed exotic object shows
// them (ECMA-262 §10.4.5): its elements, each written, enumerable and
// configurable, then what a script gave it; its buffer, offset and lengths,
// which its list keeps, belong to its prototype's accessors.
bool typed_array_slot_is_script_property(const Value& v, std::string_view key) {
  // The presence of the twin is the whole record of a script's own definition, so the twin must
  // exist before the script's property takes the name.
  return is_view_slot_name(key) && has_own(v, slot_twin_key(key));
}

void typed_array_keep_view_slot(const Value& v, std::string_view key) {
  if (!v.is_object() || !is_marked_typed_array(v.cell()) || !is_view_slot_name(key)) return;
  // Leaving early when a twin exists matters: a second call would copy the script's value over the
  // array's real one.
  if (typed_array_info(v).kind == TypedArrayKind::None || typed_array_slot_is_script_property(v, key)) return;
  // The twin holds what the slot holds; the resizable views' getters have
  // none to keep (their window answers).
  // The define that follows makes a fresh property: the slot's entry goes.
  if (std::optional<Value> slot = get_own(v, key)) {
    // The twin is written before the slot is deleted, so the list holds the array's real value at
    // each moment in between.
    set_property(v, slot_twin_key(key), std::move(*slot));
    delete_property(v, key);
  } else {
    set_property(v, slot_twin_key(key), Value());
  }
}

// An empty result lets the ordinary write go ahead, which includes a name the script has defined
// for itself. Otherwise the write has no effect: ignored in sloppy code, a TypeError in strict
// code.
std::optional<Completion> typed_array_slot_write(const Value& object, std::string_view name, bool strict) {
  if (!object.is_object() || !is_marked_typed_array(object.cell()) || !is_view_slot_name(name)) return std::nullopt;
  if (typed_array_info(object).kind == TypedArrayKind::None) return std::nullopt;
  if (typed_array_slot_is_script_property(object, name)) return std::nullopt;
  if (!strict) return Completion::normal(Value());
  return throw_error("TypeError: Cannot set property " + std::string(name) + " of [object " +
                     std::string(typed_array_kind_name(typed_array_info(object).kind)) + "] which has only a getter");
}

std::optional<std::vector<std::string>> typed_array_own_keys(const Value& v, const std::vector<std::string>& listed) {
  if (!may_be_typed_array(v)) return std::nullopt;
  const TypedArrayView* view = typed_array_view(v);
  if (!view) return std::nullopt;
  std::vector<std::string> keys;
  keys.reserve(static_cast<size_t>(view->length) + listed.size());
  // Element keys come first in ascending order, so a view of length 2 with a script property "foo"
  // lists "0", "1", "foo".
  for (uint64_t i = 0; i < view->length; ++i) keys.push_back(std::to_string(i));
  // Drops what the list holds for internal use: the view's slots unless a script defined them, the
  // twins, and numeric keys, which belong to the elements alone.
  for (const std::string& k : listed)
    if ((!is_view_slot_name(k) || typed_array_slot_is_script_property(v, k)) && !k.starts_with(kSlotTwinPrefix) &&
        !is_canonical_numeric_key(Value::from_str(k)))
      keys.push_back(k);
  return keys;
}

// The two layers answer different questions: an empty outer value leaves the key to ordinary
// lookup, while an empty inner one says that the array has no such own property. "length" without
// a script definition and index 5 of a 3-element array both give the latter.
std::optional<std::optional<OwnDescriptor>> typed_array_own_descriptor(const Value& v, std::string_view key) {
  if (!may_be_typed_array(v) || !typed_array_view(v)) return std::nullopt;
  if (is_view_slot_name(key)) {
    if (typed_array_slot_is_script_property(v, key)) return std::nullopt;
    return std::optional<OwnDescriptor>();
  }
  const Value k = Value::from_str(key);
  if (!is_canonical_numeric_key(k)) return std::nullopt;
  std::optional<uint64_t> index = typed_array_key_to_index(k);
  const TypedArrayView* view = typed_array_view(v);
  if (!index || !view || *index >= view->length || !view->data) return std::optional<OwnDescriptor>();
  OwnDescriptor d;
  d.value = typed_array_get_index(v, k).value_or(Value());
  d.writable = d.enumerable = d.configurable = true;
  return std::optional<OwnDescriptor>(std::move(d));
}

}  // namespace js
