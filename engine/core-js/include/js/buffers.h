#pragma once
// Binary data for scripts: the per-thread byte buffers behind ArrayBuffer,
// the eleven typed arrays and DataView, with the BufferSource helpers other
// web APIs use; the weak collections (WeakMap, WeakSet, WeakRef,
// FinalizationRegistry) with their key identity and entry removal; and
// registered symbols (Symbol.for, Symbol.keyFor).
//
// Every script object here is a plain Object whose hidden properties describe
// it, read afresh by every operation. An ArrayBuffer's "__bytes_id" holds a
// counted handle to its `ByteBuffer`; typed arrays reach their bytes through
// the ArrayBuffer object in their "buffer", DataViews through the one in a
// hidden slot (their "buffer" is DataView.prototype's getter). A buffer is freed
// when the last object or engine user holding it lets go. Element access on
// the hot path goes through js/typed_array_access.h.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "js/value.h"

namespace js {

class GlobalBindings;

struct Vm;

// ---- byte buffers ----

// No buffer is larger than this, and a thread's live buffers together stay
// within kMaxLiveBufferBytes; beyond either, making one throws RangeError
// "Array buffer allocation failed".
inline constexpr uint64_t kMaxBufferBytes = uint64_t{1} << 31;
inline constexpr uint64_t kMaxLiveBufferBytes = uint64_t{4} << 30;
inline constexpr std::string_view kBufferAllocationFailed = "RangeError: Array buffer allocation failed";

struct ByteBuffer;

// A fixed-length typed array's link to the store it was made over, kept in
// its view record: the store knows its views' property lists, so that
// detaching it can set their "length", "byteLength" and "byteOffset" to 0
// (ECMA-262 §10.4.5.14 TypedArrayLength of a detached buffer). Whichever of
// the two goes first unlinks the pair.
struct ViewLink {
  ByteBuffer* buffer = nullptr;
  PropList* props = nullptr;
  size_t at = 0;  // its place in the store's list
};

// One byte store. Its id names it in the thread's table (ids count from 0 and
// start again at each page); the table does not keep it alive once an object
// holds it. A resizable store (ECMA-262 §25.1.3.1 with a maxByteLength)
// reserves its whole maximum up front, so its bytes never move while it
// grows and shrinks; the bytes past its size are always zero. A detached
// store has no bytes and size 0.
struct ByteBuffer final : Record {
  ByteBuffer(uint64_t id, std::vector<uint8_t> bytes);
  // Takes a calloc'd block of `reserved` bytes (at least `size`); more than
  // `size` makes the store resizable up to `reserved`.
  ByteBuffer(uint64_t id, uint8_t* zeroed, size_t size, size_t reserved, bool resizable);
  // Views bytes another store owns (a WebAssembly memory); `keeper` keeps
  // that store alive for as long as this buffer lives.
  ByteBuffer(uint64_t id, uint8_t* external, size_t size, std::shared_ptr<const void> keeper);
  ~ByteBuffer() override;
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  uint64_t id() const { return id_; }
  bool resizable() const { return resizable_; }
  bool detached() const { return detached_; }
  // The most it may grow to: its size unless it is resizable.
  size_t max_size() const { return resizable_ ? reserved_ : size_; }
  // Bytes another store owns (a WebAssembly memory) can be neither resized
  // nor detached by a script.
  bool external() const { return external_; }
  // A new size within max_size() (the caller checked): bytes let go of are
  // zeroed, so growing again shows zeros (ECMA-262 §25.1.3.7 step 6).
  void resize(size_t n);
  // Lets go of the bytes (ECMA-262 §25.1.3.5 DetachArrayBuffer). Not for
  // external stores.
  void detach();
  // The same for bytes another store owns: a WebAssembly memory's buffer
  // once the memory has grown.
  void detach_external();
  void link_view(ViewLink& link, PropList* props);
  void unlink_view(ViewLink& link);

 private:
  void drop_bytes();
  uint64_t id_;
  uint64_t generation_;
  std::vector<uint8_t> owned_;
  std::shared_ptr<const void> keeper_;
  std::vector<ViewLink*> views_;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t reserved_ = 0;
  uint64_t counted_ = 0;  // what this store adds to the thread's live bytes
  bool calloced_ = false;
  bool external_ = false;
  bool resizable_ = false;
  bool detached_ = false;
};

// Appends a buffer holding `bytes`; its id. The table holds it until an
// object names it (`make_array_buffer`, `make_typed_array`, `make_data_view`)
// or the next page starts.
uint64_t bytes_table_insert(std::vector<uint8_t> bytes);
inline uint64_t new_array_buffer(std::vector<uint8_t> bytes) { return bytes_table_insert(std::move(bytes)); }
// The live buffer of an id, or none.
Rc<ByteBuffer> bytes_table_get(uint64_t id);
// A buffer over `size` bytes at `external`, which `keeper` owns; its id
// comes from the table like any other.
Rc<ByteBuffer> byte_buffer_over(uint8_t* external, size_t size, std::shared_ptr<const void> keeper);
// Forgets every id and the buffers no object holds; the next id is 0.
void bytes_table_reset();
// Bytes of all live buffers of this thread, and how many there are.
uint64_t live_buffer_bytes();
size_t live_buffer_count();
// A new zero-filled buffer of `n` bytes, or none when `n` is over the bounds
// above or the memory is not there.
Rc<ByteBuffer> allocate_byte_buffer(uint64_t n);
// A resizable one of `n` bytes that may grow to `max` (n <= max, checked by
// the caller); the whole reservation counts toward the bounds.
Rc<ByteBuffer> allocate_resizable_byte_buffer(uint64_t n, uint64_t max);

// The unforgeable value kept in "__bytes_id": a counted handle to a buffer,
// or to nothing (an id that named no buffer).
Value make_bytes_handle(Rc<ByteBuffer> buffer, uint64_t id);
// The buffer a handle holds (null for anything else, or a handle to nothing).
ByteBuffer* bytes_of_handle(const Value& v);
bool is_bytes_handle(const Value& v);

// ArrayBuffer objects: "__bytes_id", "byteLength", "slice".
Value make_array_buffer(uint64_t id, uint64_t byte_length);
Value make_array_buffer_over(Rc<ByteBuffer> buffer);
Value array_buffer_from_bytes(std::vector<uint8_t> bytes);
// An object holding a buffer handle in its own "__bytes_id".
bool is_array_buffer(const Value& v);
// The id of an ArrayBuffer, or of the buffer of a view ("buffer", followed a
// bounded number of levels); none for other values.
std::optional<uint64_t> array_buffer_id(const Value& v);
// The buffer an ArrayBuffer or view names, through the same steps.
ByteBuffer* buffer_of(const Value& v);
// A copy of a BufferSource's bytes (Arrays give one byte per element); none
// for values that are not one.
std::optional<std::vector<uint8_t>> buffer_source_bytes(const Value& v);
// The same bytes in place (ArrayBuffers, typed arrays and DataViews only),
// valid while the buffer lives and nothing runs script.
std::optional<std::span<const uint8_t>> buffer_source_view(const Value& v);
// Copies `bytes` into an ArrayBuffer or view at `offset` (all or nothing for
// an ArrayBuffer, clipped to a view's window); the count written.
uint64_t write_into_buffer_source(const Value& destination, uint64_t offset, const std::vector<uint8_t>& bytes);

// ToNumber, then NaN and negatives 0, 2^64 or more 2^64 - 1, else truncated.
uint64_t value_to_size(const Value& v);
uint64_t number_to_size(double d);
// A relative position against `len` (negative counts from the end, NaN and
// undefined give len).
uint64_t relative_position(const Value& v, uint64_t len);

Completion array_buffer_construct(const Value& self, const Value* args, size_t argc);
Completion array_buffer_slice(const Value& self, const Value* args, size_t argc);
// ArrayBuffer.prototype of the realm (one per thread outside a realm):
// byteLength, maxByteLength, resizable and detached as getters, with
// resize, slice, transfer and transferToFixedLength (ECMA-262 §25.1.6).
Value array_buffer_prototype();
Value make_array_buffer_prototype();
// The ArrayBuffer constructor object with its prototype.
Value array_buffer_constructor();
// ECMA-262 §25.1.3.5 DetachArrayBuffer of an ArrayBuffer object (a host's
// $262.detachArrayBuffer, structured transfers): TypeError for anything
// else and for a WebAssembly memory's buffer.
Completion detach_array_buffer(const Value& v);
// Detaches an ArrayBuffer over a WebAssembly memory (the memory grew, so
// the JavaScript Interface hands out a new one): it and its views read as
// empty from now on. Nothing for any other value.
void detach_memory_array_buffer(const Value& v);

// ---- array-likes written back by the Array built-ins ----

// Sets properties "0".."n-1" of `target` from `items`, drops the other index
// properties and sets "length" to n.
void array_like_write_back(const Value& items, const Value* target);
// Removes every property whose name reads as an unsigned decimal integer
// (optional "+", digits, no overflow) of at least n; the others keep order.
void drop_index_properties_from(PropList& props, uint64_t n);
// Whether a name reads as such an index, and its value.
bool index_property_name(std::string_view name, uint64_t& value);

// ---- typed arrays ----

enum class TypedArrayKind : uint8_t {
  Uint8 = 0, Int8, Uint8Clamped, Uint16, Int16, Uint32, Int32, Float32, Float64, BigInt64, BigUint64,
  None = 255
};
inline constexpr size_t kTypedArrayKindCount = 11;
TypedArrayKind typed_array_kind_from_name(std::string_view name);
std::string_view typed_array_kind_name(TypedArrayKind kind);
inline constexpr uint8_t kTypedArrayShift[kTypedArrayKindCount] = {0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 3};
inline size_t typed_array_element_size(TypedArrayKind kind) {
  return size_t{1} << kTypedArrayShift[static_cast<uint8_t>(kind)];
}

struct TypedArrayInfo {
  uint64_t buffer_id = 0;
  uint64_t byte_offset = 0;
  TypedArrayKind kind = TypedArrayKind::None;
  uint64_t length = 0;
};
TypedArrayInfo typed_array_info(const Value& v);

// The constructor object of "ArrayBuffer", "DataView" or a typed-array name.
Value typed_array_constructor(std::string_view name);
// Binds ArrayBuffer, the eleven typed arrays and DataView in the realm.
void install_typed_arrays(GlobalBindings& globals);
Value make_typed_array(TypedArrayKind kind, uint64_t buffer_id, uint64_t byte_offset, uint64_t length);
Value make_typed_array_over(TypedArrayKind kind, Rc<ByteBuffer> buffer, uint64_t byte_offset, uint64_t length);
// The buffer a typed array views with its window; kind None (no buffer) for
// other values.
struct TypedArrayBuffer {
  Rc<ByteBuffer> buffer;
  uint64_t byte_offset = 0;
  TypedArrayKind kind = TypedArrayKind::None;
  uint64_t length = 0;
};
TypedArrayBuffer typed_array_view_buffer(const Value& v);
// The bytes a typed array covers, or all of an ArrayBuffer's or DataView's
// buffer; none for other values.
std::optional<std::vector<uint8_t>> typed_array_bytes(const Value& v);
Value new_float32_array(const std::vector<float>& values);
// Element conversions over a byte slice (little-endian; out of the slice: NaN
// read, nothing written). Kinds 9 and 10 read NaN and write nothing here.
double typed_array_read_element(TypedArrayKind kind, const uint8_t* bytes, size_t size, uint64_t position);
void typed_array_write_element(TypedArrayKind kind, uint8_t* bytes, size_t size, uint64_t position, double v);
// The index a key names (a number, or a decimal number text, that is +0, -0
// or a positive whole number), or none.
std::optional<uint64_t> typed_array_key_to_index(const Value& key);
// Whether a key is numeric in a typed array's eyes (ECMA-262 §7.1.21
// CanonicalNumericIndexString): a number, "-0", or a text that is what its
// number prints as ("1.5", "-1", "Infinity", "NaN"; not "01" or "+1").
bool is_canonical_numeric_key(const Value& key);
// Indexed reads and writes: none/false when the interpreter goes on with an
// ordinary property access.
std::optional<Value> typed_array_get_index(const Value& target, const Value& key);
bool typed_array_set_index(const Value& target, const Value& key, const Value& v);
// [[Set]] of a numeric key on a typed array (ECMA-262 §10.4.5.5,
// TypedArraySetElement): the value converted by ToNumber or ToBigInt,
// which may run script and throw, then stored when the key names an
// element; the write's completion. None for other keys and other values.
std::optional<Completion> typed_array_write(const Value& target, const Value& key, const Value& v);
// `new` of a typed-array constructor; throws only the allocation RangeError.
Completion typed_array_construct(TypedArrayKind kind, const Value* args, size_t argc);
// %TypedArray%.prototype.set, and ArrayBuffer.isView.
Completion typed_array_set(const Value& self, const Value* args, size_t argc);
Completion array_buffer_is_view(const Value& self, const Value* args, size_t argc);

// ---- DataView ----

struct DataViewInfo {
  uint64_t buffer_id = 0;
  uint64_t byte_offset = 0;
  uint64_t byte_length = 0;
};
std::optional<DataViewInfo> data_view_info(const Value& v);
// A view over the whole window given; accesses stay inside the buffer
// whatever the window says.
Value make_data_view(uint64_t buffer_id, uint64_t byte_offset, uint64_t byte_length);
Completion data_view_construct(const Value& self, const Value* args, size_t argc);
// The DataView constructor object with its prototype (ECMA-262 §25.3.3).
Value data_view_constructor();
enum class DataViewType : uint8_t { Integer, Float, BigInt };
struct DataViewFormat {
  uint8_t width;
  bool is_signed;
  DataViewType type;
};
// A get or set method's steps for one element format; `method` names it in
// errors. Positions outside the view read NaN or write nothing.
Completion data_view_get(const Value& self, const Value* args, size_t argc, DataViewFormat format,
                         std::string_view method);
Completion data_view_set(const Value& self, const Value* args, size_t argc, DataViewFormat format,
                         std::string_view method);

// ---- weak collections ----

// Binds WeakMap, WeakSet, WeakRef and FinalizationRegistry in the realm.
void install_weak_collections(GlobalBindings& globals);
// The WeakMap constructor object for "WeakMap", else the WeakSet one.
Value weak_collection_constructor(std::string_view name);
// Whether a value may be a weak key (ECMA-262 §9.13 CanBeHeldWeakly): an
// object of any kind, or a symbol outside the registry.
bool is_weak_key(const Value& v);
// TypeError "Invalid value used as " + what + " key".
Value weak_key_error(std::string_view what);

// ---- registered symbols ----

Completion symbol_for(const Value& self, const Value* args, size_t argc);
Completion symbol_key_for(const Value& self, const Value* args, size_t argc);
// Whether `v` is a symbol of the registry (made by Symbol.for).
bool is_registered_symbol(const Value& v);

// ---- listener records ----

// Removes the records of one node and event type; with a listener, only
// those whose listener is strictly equal and whose capture flag matches. The
// others keep their order; how many went. `Record` has `node`, `type`,
// `listener` and `capture`.
struct ListenerFilter {
  uint64_t node = 0;
  std::string_view type;
  const Value* listener = nullptr;
  bool capture = false;
};
template <class ListenerRecord>
size_t remove_listener_records(std::vector<ListenerRecord>& records, const ListenerFilter& filter) {
  std::vector<ListenerRecord> removed;  // released after the list is whole again
  size_t kept = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    ListenerRecord& r = records[i];
    bool match = static_cast<uint64_t>(r.node) == filter.node && std::string_view(r.type) == filter.type &&
                 (!filter.listener || (strict_equals(r.listener, *filter.listener) && r.capture == filter.capture));
    if (match) removed.push_back(std::move(r));
    else if (kept++ != i) records[kept - 1] = std::move(r);
  }
  records.erase(records.begin() + static_cast<std::ptrdiff_t>(kept), records.end());
  return removed.size();
}

}  // namespace js
