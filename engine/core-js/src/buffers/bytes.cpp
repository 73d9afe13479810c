// The per-thread byte buffers, their handles and the ArrayBuffer object, with
// the size conversions and the BufferSource copies other web APIs use.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <unordered_map>

#include "buffers/buffer_steps.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "builtins/argument_conversions.h"
#include "builtins/native_names.h"
#include "interp/member_access.h"
#include "js/cycles.h"
#include "js/typed_array_access.h"
#include "js/vm.h"

namespace js {

namespace {

// Buffers by id, not kept alive by the table once an object names them; the
// buffers engine users made and no object names yet, kept until one does.
struct ByteBufferTable {
  // Raw pointers, not owners: note_live adds an entry when a buffer is constructed and the
  // buffer's destructor takes it out again, so a pointer found here belongs to a buffer that still
  // exists.
  std::unordered_map<uint64_t, ByteBuffer*> live;
  // Each entry is the table's own reference from bytes_table_insert; claim drops it once an object
  // holds the buffer, and bytes_table_reset drops whatever is left.
  std::vector<Rc<ByteBuffer>> unclaimed;
  // Starts again at 0 after bytes_table_reset, so an id is unique only within one generation.
  uint64_t next_id = 0;
};

// Plain words, usable while the thread ends: a buffer released after the
// table went leaves the table alone.
thread_local ByteBufferTable* t_bytes_table = nullptr;
// Set once the keeper has run; note_live then still counts a new buffer but no longer registers
// it.
thread_local bool t_bytes_table_gone = false;
// Raised by bytes_table_reset. Each buffer remembers the value it was made under, so one that
// outlives a reset leaves the table alone when it dies, as its id may have been given out again.
thread_local uint64_t t_bytes_generation = 0;
// The sum of every buffer's counted_ amount, which allocate_reserved holds against
// kMaxLiveBufferBytes. Whatever note_live adds must be subtracted exactly once, by drop_bytes or
// by the destructor.
thread_local uint64_t t_live_bytes = 0;
thread_local size_t t_live_buffers = 0;

// Tears the table down at thread end. The pointer is cleared before the delete because deleting
// the table releases its unclaimed buffers, and their destructors would otherwise erase from a map
// that is itself being destroyed.
struct ByteBufferTableKeeper {
  bool armed = false;
  ~ByteBufferTableKeeper() {
    typed_array_cache_clear();
    ByteBufferTable* table = t_bytes_table;
    t_bytes_table = nullptr;
    t_bytes_table_gone = true;
    delete table;
  }
};
thread_local ByteBufferTableKeeper t_bytes_table_keeper;

ByteBufferTable& bytes_table() {
  if (!t_bytes_table) {
    t_bytes_table_keeper.armed = true;  // constructed now, so it runs at thread end
    t_bytes_table = new ByteBufferTable();
  }
  return *t_bytes_table;
}

// Bytes another store owns are that store's to bound, so they do not count.
uint64_t note_live(ByteBuffer* buffer, bool counted = true) {
  // Constructors call this last, since max_size() and id() must already be set. The amount is
  // returned so that the buffer can later give back precisely what was added, even if its size has
  // changed meanwhile.
  uint64_t bytes = counted ? buffer->max_size() : 0;
  t_live_bytes += bytes;
  ++t_live_buffers;
  if (!t_bytes_table_gone) bytes_table().live[buffer->id()] = buffer;
  return bytes;
}

// Calling a handle does nothing. The function matters for its address, by which is_bytes_handle
// recognises a handle.
Completion bytes_handle_call(const Value&, const Value*, size_t) { return Completion::normal(Value()); }

// Native "slice" values handed out once per thread.
Value slice_native() { return shared_native(array_buffer_slice); }

// Takes a buffer the table holds for engine users: an object names it now.
void claim(ByteBuffer* buffer) {
  // The caller must hold its own reference to the buffer, because the one released here may
  // otherwise be the last.
  if (!t_bytes_table) return;
  auto& unclaimed = t_bytes_table->unclaimed;
  // Searches from the back, where a buffer just inserted by bytes_table_insert sits. The decrement
  // inside the condition lets the unsigned index end at 0 without wrapping.
  for (size_t i = unclaimed.size(); i-- > 0;) {
    if (unclaimed[i].get() != buffer) continue;
    Rc<ByteBuffer> taken = std::move(unclaimed[i]);  // released after the list is whole
    unclaimed.erase(unclaimed.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

}  // namespace

// Takes over the vector's storage. data_ points into owned_, so owned_ must not be changed in size
// while the buffer is in use.
ByteBuffer::ByteBuffer(uint64_t id, std::vector<uint8_t> bytes)
    : id_(id), generation_(t_bytes_generation), owned_(std::move(bytes)) {
  // Never null, so a view can tell an empty buffer from none.
  static uint8_t empty_store = 0;
  data_ = owned_.empty() ? &empty_store : owned_.data();
  size_ = owned_.size();
  counted_ = note_live(this);
}

// Takes ownership of `zeroed`, which must come from calloc because it is released with std::free.
// It must span the whole reservation and be zero throughout, since resize exposes the bytes past
// `size` without clearing them.
ByteBuffer::ByteBuffer(uint64_t id, uint8_t* zeroed, size_t size, size_t reserved, bool resizable)
    : id_(id), generation_(t_bytes_generation), data_(zeroed), size_(size), reserved_(std::max(reserved, size)),
      calloced_(true), resizable_(resizable) {
  counted_ = note_live(this);
}

// A buffer over memory it does not own: nothing here frees `external`, and `keeper` holds its
// owner alive for as long as the buffer points into it. It is registered and counted as a buffer,
// but adds nothing to t_live_bytes.
ByteBuffer::ByteBuffer(uint64_t id, uint8_t* external, size_t size, std::shared_ptr<const void> keeper)
    : id_(id), generation_(t_bytes_generation), keeper_(std::move(keeper)), data_(external), size_(size), external_(true) {
  static uint8_t empty_store = 0;
  if (!data_) data_ = &empty_store;
  note_live(this, false);
}

ByteBuffer::~ByteBuffer() {
  // Views can outlive the buffer, so their links are cleared here; a later link_view on such a
  // link would otherwise call into a destroyed object.
  for (ViewLink* link : views_) link->buffer = nullptr;
  t_live_bytes -= counted_;
  --t_live_buffers;
  if (calloced_) std::free(data_);
  if (t_bytes_table && generation_ == t_bytes_generation) {
    // The entry is erased only if it still points to this buffer, so another buffer registered
    // under the same id keeps its entry.
    auto it = t_bytes_table->live.find(id_);
    if (it != t_bytes_table->live.end() && it->second == this) t_bytes_table->live.erase(it);
  }
}

// Changes the size within the reserved block, so data_ never moves. A fixed-length or detached
// buffer, or a size past the reservation, is silently ignored; callers that owe the script an
// error must check first.
void ByteBuffer::resize(size_t n) {
  if (!resizable_ || detached_ || n > reserved_) return;
  // Keeps every byte between size_ and reserved_ zero, which is why growing needs no clearing.
  // Shrinking from 16 to 4 wipes bytes 4 to 15, and growing back to 16 then reads zeros there
  // instead of old data.
  if (n < size_) std::memset(data_ + n, 0, size_ - n);
  size_ = n;
  // Every cached view worked out its window against the old size.
  bump_ic_epoch();
}

// Registers a view so that detaching can reach its properties. A link belongs to one buffer at a
// time, so it leaves its former one first. The buffer stores the link's address and `props`, so
// both must stay in place while linked.
void ByteBuffer::link_view(ViewLink& link, PropList* props) {
  if (link.buffer) link.buffer->unlink_view(link);
  link.buffer = this;
  link.props = props;
  // The link's own position in views_, kept up to date so that unlink_view needs no search.
  link.at = views_.size();
  views_.push_back(&link);
}

void ByteBuffer::unlink_view(ViewLink& link) {
  // A link that this buffer does not hold at its recorded position is left alone, so unlinking
  // twice does nothing.
  if (link.buffer != this || link.at >= views_.size() || views_[link.at] != &link) return;
  // The last link fills the gap and learns its new position: with views A, B, C, unlinking A
  // leaves C, B and sets C's position to 0. If the link is itself the last, it is written over
  // itself and then popped.
  views_[link.at] = views_.back();
  views_[link.at]->at = link.at;
  views_.pop_back();
  link.buffer = nullptr;
}

namespace {

// A view's window keys read 0 once its buffer is detached; a key the script
// deleted or made an accessor stays as it is.
void zero_window_properties(PropList& p) {
  // A slot a script property shadows lives in its twin ("__ta_length" ...).
  for (std::string_view key : {"length", "byteLength", "byteOffset"}) {
    // The twin is looked up first, because when it exists the plain key belongs to the script and
    // must not be overwritten.
    std::optional<size_t> at = find_own_property(p, "__ta_" + std::string(key));
    if (!at) at = find_own_property(p, key);
    // A key that is absent is skipped, so detaching never adds a property to the view.
    if (!at) continue;
    WriteBorrow writing(p.borrow);
    p.entries[*at].second = Value::number(0);
  }
}

}  // namespace

// For buffers that own their store. One over external memory ignores this call and is let go
// through detach_external instead; both calls do nothing the second time.
void ByteBuffer::detach() {
  if (external_ || detached_) return;
  drop_bytes();
}

void ByteBuffer::detach_external() {
  if (!external_ || detached_) return;
  drop_bytes();
  // The keeper is released only after drop_bytes has pointed data_ elsewhere, so data_ never
  // refers to memory whose owner may be gone.
  keeper_.reset();
}

// Shared end of both detach paths: cuts the views loose, frees an owned store and leaves a valid,
// empty, fixed-length buffer. The object itself lives on and stays in the live count until its
// last reference goes.
void ByteBuffer::drop_bytes() {
  // The list is moved out first, so the buffer already has no views while their links and
  // properties are being changed.
  std::vector<ViewLink*> views = std::move(views_);
  views_.clear();
  for (ViewLink* link : views) {
    link->buffer = nullptr;
    zero_window_properties(*link->props);
  }
  static uint8_t empty_store = 0;
  if (calloced_) std::free(data_);
  // data_ is about to point to a static byte, which the destructor must not pass to std::free.
  calloced_ = false;
  // Swapping with an empty vector gives the memory back at once; clear() would keep the capacity
  // allocated.
  std::vector<uint8_t>().swap(owned_);
  data_ = &empty_store;
  size_ = 0;
  reserved_ = 0;
  resizable_ = false;
  detached_ = true;
  // The bytes leave the thread's total now, not when the object dies, so a script can allocate
  // again straight after a detach. Zeroing counted_ keeps the destructor from subtracting them a
  // second time.
  t_live_bytes -= counted_;
  counted_ = 0;
  // Cached views may still hold the old address and window, so they have to be worked out afresh.
  bump_ic_epoch();
}

// The table's reference keeps the buffer alive until make_array_buffer or make_array_buffer_over
// claims it. Neither the size limit nor the live-bytes limit is checked on this path.
uint64_t bytes_table_insert(std::vector<uint8_t> bytes) {
  ByteBufferTable& table = bytes_table();
  uint64_t id = table.next_id++;
  table.unclaimed.push_back(make_rc<ByteBuffer>(id, std::move(bytes)));
  return id;
}

// Gives a new reference to the buffer with this id, or an empty one when the id is unknown, its
// buffer has died, or the table was reset since.
Rc<ByteBuffer> bytes_table_get(uint64_t id) {
  if (!t_bytes_table) return {};
  auto it = t_bytes_table->live.find(id);
  return it == t_bytes_table->live.end() ? Rc<ByteBuffer>() : Rc<ByteBuffer>::share(it->second);
}

// Forgets all ids of the thread. Buffers that objects still hold live on and stay in the totals,
// but can no longer be found by id.
void bytes_table_reset() {
  typed_array_cache_clear();
  if (!t_bytes_table) return;
  // Must come before the unclaimed buffers are released: their destructors then see a generation
  // that is not theirs and leave the table alone.
  ++t_bytes_generation;
  // Moved to a local, so these buffers die at the end of the function, after the table has been
  // put in order.
  std::vector<Rc<ByteBuffer>> unclaimed = std::move(t_bytes_table->unclaimed);
  t_bytes_table->unclaimed.clear();
  t_bytes_table->live.clear();
  t_bytes_table->next_id = 0;
}

uint64_t live_buffer_bytes() { return t_live_bytes; }
size_t live_buffer_count() { return t_live_buffers; }

namespace {

Rc<ByteBuffer> allocate_reserved(uint64_t n, uint64_t reserved, bool resizable) {
  // The limits apply to the full reservation, not to `n`. The total is compared with its limit
  // before the subtraction, because bytes_table_insert can push it past the limit and the unsigned
  // difference would then wrap to a huge allowance.
  if (reserved > kMaxBufferBytes || t_live_bytes > kMaxLiveBufferBytes || reserved > kMaxLiveBufferBytes - t_live_bytes)
    return {};
  // calloc: large stores come as fresh zero pages, touched only where written,
  // so a resizable store's reservation costs no memory until it grows.
  auto* block = static_cast<uint8_t*>(std::calloc(reserved ? reserved : 1, 1));
  if (!block) return {};
  ByteBufferTable& table = bytes_table();
  return make_rc<ByteBuffer>(table.next_id++, block, static_cast<size_t>(n), static_cast<size_t>(reserved), resizable);
}

}  // namespace

Rc<ByteBuffer> allocate_byte_buffer(uint64_t n) { return allocate_reserved(n, n, false); }

Rc<ByteBuffer> allocate_resizable_byte_buffer(uint64_t n, uint64_t max) {
  // An empty result stands for a failed allocation too, so a caller that wants a RangeError for
  // this case compares the sizes itself, as array_buffer_construct does.
  if (n > max) return {};
  return allocate_reserved(n, max, true);
}

// Wraps memory that belongs to someone else, so the allocation limits do not apply. `keeper` must
// keep `external` valid for as long as it is held.
Rc<ByteBuffer> byte_buffer_over(uint8_t* external, size_t size, std::shared_ptr<const void> keeper) {
  ByteBufferTable& table = bytes_table();
  return make_rc<ByteBuffer>(table.next_id++, external, size, std::move(keeper));
}

// The caller's reference moves into the handle's record, so the buffer lives as long as the
// handle. `id` is stored beside it and can be read even when the record is null.
Value make_bytes_handle(Rc<ByteBuffer> buffer, uint64_t id) {
  return Value::new_native_with_record(bytes_handle_call, buffer.leak(), id);
}

// Compares the native function, not the property name, so a number or another function that a
// script stores under "__bytes_id" is not taken for a buffer.
bool is_bytes_handle(const Value& v) {
  return v.is_heap_kind(HeapKind::Native) && v.native_fn() == bytes_handle_call;
}

// Null has two meanings: `v` is no handle, or it is a handle made for an id that had no live
// buffer. Callers that need to tell them apart ask is_bytes_handle first.
ByteBuffer* bytes_of_handle(const Value& v) {
  return is_bytes_handle(v) ? static_cast<ByteBuffer*>(v.native_record()) : nullptr;
}

namespace {

// A resizable buffer's object has no own "byteLength": the prototype's
// getter reads the buffer's size at each call, so every object and view
// over it agrees after a resize.
Value array_buffer_object(Rc<ByteBuffer> buffer, uint64_t id, uint64_t byte_length) {
  // Read before the reference is moved into the handle, after which `buffer` is empty.
  bool resizable = buffer && buffer->resizable();
  std::vector<std::pair<std::string, Value>> pairs;
  pairs.reserve(4);
  pairs.emplace_back("__bytes_id", make_bytes_handle(std::move(buffer), id));
  if (!resizable) pairs.emplace_back("byteLength", Value::number(static_cast<double>(byte_length)));
  pairs.emplace_back("slice", slice_native());
  pairs.emplace_back("__proto_override__", array_buffer_prototype());
  return Value::object_from_plain_pairs(std::move(pairs));
}

}  // namespace

Value make_array_buffer_over(Rc<ByteBuffer> buffer) {
  // `buffer` is still held here, so dropping the table's reference cannot destroy it. Size and id
  // are likewise read before the move.
  claim(buffer.get());
  uint64_t length = buffer->size();
  uint64_t id = buffer->id();
  return array_buffer_object(std::move(buffer), id, length);
}

// For an id with no live buffer the object is still made, with the given length and a handle whose
// record is null.
Value make_array_buffer(uint64_t id, uint64_t byte_length) {
  Rc<ByteBuffer> buffer = bytes_table_get(id);
  if (buffer) claim(buffer.get());
  return array_buffer_object(std::move(buffer), id, byte_length);
}

// The new buffer is briefly held twice, by the table and by the reference fetched here;
// make_array_buffer_over then claims it, which leaves the object as its only owner.
Value array_buffer_from_bytes(std::vector<uint8_t> bytes) {
  uint64_t id = bytes_table_insert(std::move(bytes));
  return make_array_buffer_over(bytes_table_get(id));
}

uint64_t number_to_size(double d) {
  // Written as a negated comparison so that NaN gives 0 as well, along with zero and negative
  // numbers.
  if (!(d > 0)) return 0;
  // The constant is 2^64. Converting a double that large to uint64_t is undefined in C++, so it
  // and infinity become the largest value; smaller numbers are truncated, 3.9 to 3.
  if (d >= 18446744073709551616.0) return ~uint64_t{0};
  return static_cast<uint64_t>(d);
}

uint64_t value_to_size(const Value& v) { return number_to_size(v.is_number() ? v.as_number() : v.to_number()); }

// With a length of 10, -3 gives 7, -20 gives 0 and 25 gives 10. NaN, which undefined converts to,
// gives the length itself, whereas relative_index below turns it into 0.
uint64_t relative_position(const Value& v, uint64_t len) {
  double x = v.to_number();
  if (x < 0) {
    double from_end = static_cast<double>(len) + x;
    return from_end > 0 ? number_to_size(from_end) : 0;
  }
  if (!(x == x)) return len;
  uint64_t at = number_to_size(x);
  return at < len ? at : len;
}

namespace {

// `found` without a buffer means that a handle was reached but its id had no live buffer;
// array_buffer_id still reports that id.
struct NamedBuffer {
  bool found = false;
  uint64_t id = 0;
  ByteBuffer* buffer = nullptr;
};

NamedBuffer named_buffer(const Value& v) {
  Value at = v;
  // Goes from a view to the object it is made over until one carries a handle. Scripts can write a
  // "buffer" property that leads back to the same object, so the depth limit is what ends the
  // walk.
  for (int depth = 0; depth < kMaxBufferChain && at.is_object(); ++depth) {
    if (std::optional<Value> id = get_own(at, "__bytes_id"); id && is_bytes_handle(*id))
      return {true, id->native_word(), bytes_of_handle(*id)};
    std::optional<Value> next = view_buffer_object(at);
    if (!next) return {};
    at = std::move(*next);
  }
  return {};
}

}  // namespace

std::optional<uint64_t> array_buffer_id(const Value& v) {
  NamedBuffer named = named_buffer(v);
  if (!named.found) return std::nullopt;
  return named.id;
}

ByteBuffer* buffer_of(const Value& v) { return named_buffer(v).buffer; }

// Looks at the object's own handle only, so a view gives false here although buffer_of would find
// its buffer.
bool is_array_buffer(const Value& v) {
  std::optional<Value> id = own_value(v, "__bytes_id");
  return id && is_bytes_handle(*id);
}

namespace {

// A view's window within `total` bytes: its "byteOffset" and "byteLength",
// or the window a view over a resizable buffer covers now.
std::pair<uint64_t, uint64_t> view_bytes_of(const Value& v, uint64_t total) {
  if (std::optional<ViewWindow> window = resizable_view_window(v))
    return {std::min(window->byte_offset, total), window->byte_length};
  // The offset is cut to `total`, so callers can compute total - offset without wrapping. The
  // length is returned as found and may reach past the end; the callers cut that.
  uint64_t offset = std::min(size_of_own(v, "byteOffset", 0), total);
  return {offset, size_of_own(v, "byteLength", total - offset)};
}

std::optional<std::vector<uint8_t>> buffer_source_bytes_at(const Value& v, int depth) {
  if (v.is_array()) {
    // Works on a copy of the elements, so the loop does not walk the array's own storage while
    // values are converted. The cast keeps the low eight bits of each result.
    std::vector<Value> items = v.array_data()->items;
    std::vector<uint8_t> out;
    out.reserve(items.size());
    for (const Value& item : items) out.push_back(static_cast<uint8_t>(typed_array_wrap_integer(item.to_number())));
    return out;
  }
  if (!v.is_object() || depth >= kMaxBufferChain) return std::nullopt;
  if (std::optional<Value> id = get_own(v, "__bytes_id"); id && is_bytes_handle(*id)) {
    ByteBuffer* buffer = bytes_of_handle(*id);
    if (!buffer) return std::nullopt;
    return std::vector<uint8_t>(buffer->data(), buffer->data() + buffer->size());
  }
  std::optional<Value> inner = view_buffer_object(v);
  if (!inner) return std::nullopt;
  // Each level copies all the bytes of the level below before cutting its window out;
  // buffer_source_view_at follows the same path without copying.
  std::optional<std::vector<uint8_t>> whole = buffer_source_bytes_at(*inner, depth + 1);
  if (!whole) return std::nullopt;
  uint64_t total = whole->size();
  auto [offset, length] = view_bytes_of(v, total);
  // Compares before adding, so a huge length cannot overflow the sum. With 16 bytes, offset 12 and
  // length 8, 8 exceeds the 4 that remain, so the end is 16 and four bytes are given.
  uint64_t end = length > total - offset ? total : offset + length;
  return std::vector<uint8_t>(whole->begin() + static_cast<std::ptrdiff_t>(offset),
                              whole->begin() + static_cast<std::ptrdiff_t>(end));
}

// Walks down to the buffer, turning `offset` at each view into one within the object below. A view
// with byteOffset 8 and byteLength 4, written at 2 with 10 bytes, has room for 2, so 2 bytes go to
// offset 10. The result is the number of bytes written.
uint64_t write_into_at(const Value& destination, uint64_t offset, const uint8_t* bytes, uint64_t count, int depth) {
  if (!destination.is_object() || depth >= kMaxBufferChain) return 0;
  if (std::optional<Value> id = get_own(destination, "__bytes_id"); id && is_bytes_handle(*id)) {
    ByteBuffer* buffer = bytes_of_handle(*id);
    // A view shortens a write that is too long, but at the buffer itself it is all or nothing. The
    // offset is tested first so that the subtraction cannot wrap.
    if (!buffer || offset > buffer->size() || count > buffer->size() - offset) return 0;
    // An empty write is skipped because `bytes` may then be null, and memmove allows the source to
    // lie in the same store.
    if (count) std::memmove(buffer->data() + offset, bytes, count);
    return count;
  }
  uint64_t view_offset = size_of_own(destination, "byteOffset", 0);
  if (std::optional<ViewWindow> window = resizable_view_window(destination)) {
    view_offset = window->byte_offset;
    // An offset at or past the end of the window leaves a count of 0 instead of a wrapped
    // difference.
    count = std::min(count, window->byte_length > offset ? window->byte_length - offset : 0);
  } else if (std::optional<Value> length = get_own(destination, "byteLength")) {
    uint64_t room = value_to_size(*length);
    room = room > offset ? room - offset : 0;
    count = std::min(count, room);
  }
  std::optional<Value> inner = view_buffer_object(destination);
  if (!inner) return 0;
  // If the sum overflows it stays at the largest value, which the size test at the buffer rejects;
  // a wrapped sum could land on a small offset that looks valid.
  return write_into_at(*inner, saturating_add(view_offset, offset), bytes, count, depth + 1);
}

// Gives a span into the buffer's own store, without a copy and without a reference. It must not be
// used after the buffer is detached, released or resized, so no script should run while it is
// held.
std::optional<std::span<const uint8_t>> buffer_source_view_at(const Value& v, int depth) {
  if (!v.is_object() || depth >= kMaxBufferChain) return std::nullopt;
  if (std::optional<Value> id = get_own(v, "__bytes_id"); id && is_bytes_handle(*id)) {
    ByteBuffer* buffer = bytes_of_handle(*id);
    if (!buffer) return std::nullopt;
    return std::span<const uint8_t>(buffer->data(), buffer->size());
  }
  std::optional<Value> inner = view_buffer_object(v);
  if (!inner) return std::nullopt;
  std::optional<std::span<const uint8_t>> whole = buffer_source_view_at(*inner, depth + 1);
  if (!whole) return std::nullopt;
  uint64_t total = whole->size();
  auto [offset, length] = view_bytes_of(v, total);
  uint64_t end = length > total - offset ? total : offset + length;
  return whole->subspan(offset, end - offset);
}

}  // namespace

std::optional<std::vector<uint8_t>> buffer_source_bytes(const Value& v) { return buffer_source_bytes_at(v, 0); }

std::optional<std::span<const uint8_t>> buffer_source_view(const Value& v) { return buffer_source_view_at(v, 0); }

uint64_t write_into_buffer_source(const Value& destination, uint64_t offset, const std::vector<uint8_t>& bytes) {
  return write_into_at(destination, offset, bytes.data(), bytes.size(), 0);
}

namespace {

// ECMA-262 §25.1.5.3 get ArrayBuffer[@@species]: its this value.
Completion array_buffer_species(const Value& self, const Value*, size_t) { return Completion::normal(self); }

}  // namespace

// ECMA-262 §7.1.22 ToIndex of a number: false for a value below 0 or above
// 2^53 - 1 once truncated, the caller's RangeError.
bool index_of_number(double d, uint64_t& out) {
  if (!(d == d)) d = 0;
  // Truncating before the range test is what lets -0.5 through: it becomes -0, which is not below
  // 0, and gives index 0, while -1 is refused.
  d = std::trunc(d);
  if (d < 0 || d > 9007199254740991.0) return false;
  out = static_cast<uint64_t>(d);
  return true;
}

// ToIndex with its number conversion, which may run script and throw; `ok`
// false for the RangeError.
std::optional<Completion> to_index(const Value& v, uint64_t& out, bool& ok) {
  // Undefined skips the conversion and counts as 0. When a completion is returned, `ok` and `out`
  // have not been set and must not be read.
  double d = 0;
  if (!v.is_undefined())
    if (std::optional<Completion> thrown = number_of_arg(v, d)) return thrown;
  ok = index_of_number(d, out);
  return std::nullopt;
}

namespace {

// ECMA-262 §7.1.5 ToIntegerOrInfinity of an argument, then a relative
// position against `len` (negative counts from the end), as slice takes
// its start and end.
std::optional<Completion> relative_index(const Value& v, uint64_t len, uint64_t& out) {
  double d = 0;
  if (std::optional<Completion> thrown = number_of_arg(v, d)) return thrown;
  if (!(d == d)) d = 0;
  d = std::trunc(d);
  auto whole = static_cast<double>(len);
  // With a length of 10, -3 gives 7, -20 and -Infinity give 0, and 12 or Infinity gives 10. The
  // casts run only on values already known to lie within the length, so they are well defined.
  if (d < 0) out = d + whole > 0 ? static_cast<uint64_t>(d + whole) : 0;
  else out = d < whole ? static_cast<uint64_t>(d) : len;
  return std::nullopt;
}

// The buffer of an ArrayBuffer object (own handle), or null for anything else.
ByteBuffer* own_buffer(const Value& self) {
  std::optional<Value> id = own_value(self, "__bytes_id");
  return id ? bytes_of_handle(*id) : nullptr;
}

Completion incompatible_receiver(std::string_view method, const Value& self) {
  return throw_error("TypeError: Method ArrayBuffer.prototype." + std::string(method) +
                     " called on incompatible receiver " + self.to_string());
}

Completion detached_error(std::string_view method) {
  return throw_error("TypeError: Cannot perform ArrayBuffer.prototype." + std::string(method) +
                     " on a detached ArrayBuffer");
}

// The "maxByteLength" of the options object, read as a member (a getter or
// proxy runs), for ECMA-262 §25.1.3.7 GetArrayBufferMaxByteLengthOption.
Completion max_byte_length_option(const Value& options) {
  // Anything but an object counts as no option at all; the undefined given back makes the caller
  // create a fixed-length buffer.
  if (!options.is_object_type()) return Completion::normal(Value());
  if (Vm* vm = current_vm()) return read_member(*vm, options, "maxByteLength");
  return Completion::normal(get_own(options, "maxByteLength").value_or(Value()));
}

// Lets go of an ArrayBuffer's bytes: its own "byteLength" (a fixed-length
// buffer's) reads 0 from now on.
void detach_own_buffer(const Value& self, ByteBuffer& buffer) {
  buffer.detach();
  // Only an existing property is set, so a resizable buffer, whose length comes from the
  // prototype's getter, does not gain one of its own.
  if (has_own(self, "byteLength")) set_property(self, "byteLength", Value::number(0));
}

// ECMA-262 §7.3.22 SpeciesConstructor(buffer, %ArrayBuffer%): none for the
// realm's own ArrayBuffer, so the caller allocates directly.
Completion array_buffer_species_constructor(Vm& vm, const Value& self) {
  Completion c = read_member(vm, self, "constructor");
  // An undefined value means "use the default" to the caller, which is also how a missing
  // constructor is reported.
  if (c.thrown || c.value.is_undefined()) return c;
  if (!c.value.is_object_type()) return throw_error("TypeError: The .constructor property is not an object");
  // Shortcut for the ordinary case: the constructor is the global ArrayBuffer and its species
  // getter is still the built-in one, which would only return that constructor. If a script
  // replaced either, the full lookup below runs.
  if (auto it = vm.globals.find("ArrayBuffer"); it != vm.globals.end() && strict_equals(c.value, it->second))
    if (std::optional<Value> getter = get_own(c.value, "__get_@@species");
        getter && getter->is_heap_kind(HeapKind::Native) && getter->native_fn() == array_buffer_species)
      return Completion::normal(Value());
  Completion species = read_member(vm, c.value, "@@species");
  if (species.thrown) return species;
  if (species.value.is_nullish()) return Completion::normal(Value());
  if (!is_constructor(species.value))
    return throw_error("TypeError: object.constructor[Symbol.species] is not a constructor");
  return species;
}

// ECMA-262 §25.1.6.7 steps 13-18: the species constructor's result must be
// another ArrayBuffer, not detached, with room for the copy.
Completion species_array_buffer(Vm& vm, const Value& ctor, const Value& self, uint64_t length) {
  Value n = Value::number(static_cast<double>(length));
  Completion made = construct_with_new_target(vm, ctor, &n, 1, ctor, "ArrayBuffer species");
  // Runs script, which may detach or resize any buffer, the source included. The checks below
  // therefore look at the result only, and array_buffer_slice examines the source again
  // afterwards.
  if (made.thrown) return made;
  ByteBuffer* out = own_buffer(made.value);
  if (!out) return throw_error("TypeError: ArrayBuffer subclass returned this from species constructor");
  if (out->detached()) return detached_error("slice");
  if (strict_equals(made.value, self))
    return throw_error("TypeError: ArrayBuffer subclass returned this from species constructor");
  // A larger buffer is accepted; its bytes past `length` are left as the constructor made them.
  if (out->size() < length) return throw_error("TypeError: Species constructor returned a too-small ArrayBuffer");
  return made;
}

}  // namespace

Completion array_buffer_construct(const Value&, const Value* args, size_t argc) {
  double asked = 0;
  if (argc && !args[0].is_undefined())
    if (std::optional<Completion> thrown = number_of_arg(args[0], asked)) return *thrown;
  uint64_t n = number_to_size(asked);
  // Read after the length has been converted, an order that a script can observe through valueOf
  // and a getter.
  Completion max_option = max_byte_length_option(arg_at(args, argc, 1));
  if (max_option.thrown) return max_option;
  Rc<ByteBuffer> buffer;
  if (max_option.value.is_undefined()) {
    buffer = allocate_byte_buffer(n);
  } else {
    uint64_t max = 0;
    bool ok = false;
    if (std::optional<Completion> thrown = to_index(max_option.value, max, ok)) return *thrown;
    // Testing n against the maximum here means that an empty buffer below can only stand for a
    // failed allocation.
    if (!ok || n > max) return throw_error("RangeError: Invalid array buffer max length");
    buffer = allocate_resizable_byte_buffer(n, max);
  }
  if (!buffer) return throw_error(kBufferAllocationFailed);
  return Completion::normal(make_array_buffer_over(std::move(buffer)));
}

Completion array_buffer_slice(const Value& self, const Value* args, size_t argc) {
  // Only the part asked for is copied: the whole source is never duplicated.
  ByteBuffer* source = own_buffer(self);
  // Filled only when the receiver has no buffer of its own. If it holds no bytes at all, the
  // length stays 0 and the result is an empty ArrayBuffer.
  std::vector<uint8_t> fallback;
  uint64_t len = 0;
  if (source) {
    if (source->detached()) return detached_error("slice");
    len = source->size();
  } else if (std::optional<std::vector<uint8_t>> copy = buffer_source_bytes(self)) {
    // The slice every ArrayBuffer carries also copies a view's bytes.
    fallback = std::move(*copy);
    len = fallback.size();
  }
  uint64_t begin = 0, end = len;
  if (std::optional<Completion> thrown = relative_index(arg_at(args, argc, 0), len, begin)) return *thrown;
  if (!arg_at(args, argc, 1).is_undefined())
    if (std::optional<Completion> thrown = relative_index(args[1], len, end)) return *thrown;
  // A start past the end, as in slice(6, 2), gives an empty result. Both positions were already
  // limited to the length read above.
  uint64_t count = end > begin ? end - begin : 0;
  Vm* vm = current_vm();
  Value made;
  // The species lookup applies to real ArrayBuffers within a realm; for a view's copied bytes, or
  // with no Vm, `made` stays undefined and a plain buffer is allocated.
  if (source && vm) {
    Completion ctor = array_buffer_species_constructor(*vm, self);
    if (ctor.thrown) return ctor;
    if (!ctor.value.is_undefined()) {
      Completion c = species_array_buffer(*vm, ctor.value, self, count);
      if (c.thrown) return c;
      made = std::move(c.value);
    }
  }
  if (made.is_undefined()) {
    if (count > kMaxBufferBytes) return throw_error(kBufferAllocationFailed);
    Rc<ByteBuffer> fresh = allocate_byte_buffer(count);
    if (!fresh) return throw_error(kBufferAllocationFailed);
    made = make_array_buffer_over(std::move(fresh));
  }
  // Script ran above (conversions, the species constructor): the source is
  // looked at again, and only what it still holds is copied (step 21).
  const uint8_t* bytes = fallback.data();
  if (source) {
    if (source->detached()) return detached_error("slice");
    len = source->size();
    bytes = source->data();
  }
  ByteBuffer* out = own_buffer(made);
  // If a 16-byte source shrinks to 6 while slice(4, 12) runs its conversions, count is 8 but only
  // 2 bytes are copied; in a freshly allocated result the rest stay zero. No script runs after the
  // room in `out` was established, so it still holds `count` bytes.
  if (out && begin < len && count) std::memcpy(out->data(), bytes + begin, std::min(count, len - begin));
  return Completion::normal(std::move(made));
}

// ECMA-262 §25.1.3.5 DetachArrayBuffer, as a host asks for it.
Completion detach_array_buffer(const Value& v) {
  ByteBuffer* buffer = own_buffer(v);
  if (!buffer) return throw_error("TypeError: detachArrayBuffer: the argument is not an ArrayBuffer");
  // Checked here because ByteBuffer::detach silently ignores external memory, and the caller would
  // then see "byteLength" 0 on a buffer that still has its bytes.
  if (buffer->external()) return throw_error("TypeError: Cannot detach an ArrayBuffer that belongs to a WebAssembly.Memory");
  detach_own_buffer(v, *buffer);
  return Completion::normal(Value());
}

// Counterpart for buffers over external memory: anything else is ignored without an error.
// Afterwards the object reads as empty and the buffer no longer holds its keeper.
void detach_memory_array_buffer(const Value& v) {
  ByteBuffer* buffer = own_buffer(v);
  if (!buffer || !buffer->external()) return;
  buffer->detach_external();
  if (has_own(v, "byteLength")) set_property(v, "byteLength", Value::number(0));
}

// ---- ArrayBuffer.prototype (ECMA-262 §25.1.6) ----

namespace {

Completion array_buffer_byte_length(const Value& self, const Value*, size_t) {
  ByteBuffer* buffer = own_buffer(self);
  if (!buffer) return incompatible_receiver("byteLength", self);
  // A detached buffer reads 0 here without a special case, since drop_bytes sets the size to 0.
  return Completion::normal(Value::number(static_cast<double>(buffer->size())));
}

Completion array_buffer_max_byte_length(const Value& self, const Value*, size_t) {
  ByteBuffer* buffer = own_buffer(self);
  if (!buffer) return incompatible_receiver("maxByteLength", self);
  return Completion::normal(Value::number(static_cast<double>(buffer->max_size())));
}

Completion array_buffer_resizable(const Value& self, const Value*, size_t) {
  ByteBuffer* buffer = own_buffer(self);
  if (!buffer) return incompatible_receiver("resizable", self);
  return Completion::normal(Value::boolean(buffer->resizable()));
}

Completion array_buffer_detached(const Value& self, const Value*, size_t) {
  ByteBuffer* buffer = own_buffer(self);
  if (!buffer) return incompatible_receiver("detached", self);
  return Completion::normal(Value::boolean(buffer->detached()));
}

// ECMA-262 §25.1.6.6: the length is checked before the detached state.
Completion array_buffer_resize(const Value& self, const Value* args, size_t argc) {
  ByteBuffer* buffer = own_buffer(self);
  if (!buffer || !buffer->resizable()) {
    if (buffer && buffer->detached()) return detached_error("resize");
    return incompatible_receiver("resize", self);
  }
  uint64_t n = 0;
  bool ok = false;
  if (std::optional<Completion> thrown = to_index(arg_at(args, argc, 0), n, ok)) return *thrown;
  constexpr std::string_view kInvalid = "RangeError: ArrayBuffer.prototype.resize: Invalid length parameter";
  if (!ok) return throw_error(kInvalid);
  if (buffer->detached()) return detached_error("resize");  // the conversion ran script
  // ByteBuffer::resize would ignore a length past the maximum, so the error has to be raised
  // before the call.
  if (n > buffer->max_size()) return throw_error(kInvalid);
  buffer->resize(static_cast<size_t>(n));
  return Completion::normal(Value());
}

// ECMA-262 §25.1.3.3 ArrayBufferCopyAndDetach: a new buffer with the bytes
// that fit, resizable to the same maximum when `preserve` asks and the
// source is; the source is detached.
Completion copy_and_detach(const Value& self, const Value* args, size_t argc, bool preserve, std::string_view method) {
  ByteBuffer* buffer = own_buffer(self);
  if (!buffer) return incompatible_receiver(method, self);
  uint64_t n = buffer->size();
  const Value& asked = arg_at(args, argc, 0);
  bool ok = true;
  if (!asked.is_undefined())
    if (std::optional<Completion> thrown = to_index(asked, n, ok)) return *thrown;
  if (!ok)
    return throw_error("RangeError: ArrayBuffer.prototype." + std::string(method) + ": Invalid length parameter");
  // Tested after the length conversion, which can run script that detaches this very buffer.
  if (buffer->detached()) return detached_error(method);
  if (buffer->external()) return throw_error("TypeError: Cannot transfer an ArrayBuffer that belongs to a WebAssembly.Memory");
  bool resizable = preserve && buffer->resizable();
  if (resizable && n > buffer->max_size())
    return throw_error("RangeError: ArrayBuffer.prototype." + std::string(method) + ": Invalid length parameter");
  // Allocated while the source is still intact, so a failure leaves it usable. Both stores count
  // towards the live-bytes limit until the source is detached.
  Rc<ByteBuffer> out = resizable ? allocate_resizable_byte_buffer(n, buffer->max_size()) : allocate_byte_buffer(n);
  if (!out) return throw_error(kBufferAllocationFailed);
  // Going from 8 bytes to 16 copies 8 and leaves the rest zero from the allocation; going from 8
  // to 4 copies the first 4.
  size_t kept = std::min<size_t>(buffer->size(), static_cast<size_t>(n));
  if (kept) std::memcpy(out->data(), buffer->data(), kept);
  // Must follow the copy, because detaching frees the source's store.
  detach_own_buffer(self, *buffer);
  return Completion::normal(make_array_buffer_over(std::move(out)));
}

// The prototype's slice takes ArrayBuffers only (ECMA-262 §25.1.6.7 step 2);
// the "slice" each ArrayBuffer carries also copies a view's bytes.
Completion array_buffer_prototype_slice(const Value& self, const Value* args, size_t argc) {
  if (!own_buffer(self)) return incompatible_receiver("slice", self);
  return array_buffer_slice(self, args, argc);
}

Completion array_buffer_transfer(const Value& self, const Value* args, size_t argc) {
  return copy_and_detach(self, args, argc, true, "transfer");
}

Completion array_buffer_transfer_to_fixed_length(const Value& self, const Value* args, size_t argc) {
  return copy_and_detach(self, args, argc, false, "transferToFixedLength");
}

}  // namespace

Value builtin_prototype_object(std::vector<std::pair<std::string, Value>> members, std::string_view tag) {
  // The count is taken before the loop, which appends to the same vector; otherwise the added
  // marker entries would be given markers too.
  const size_t n = members.size();
  for (size_t i = 0; i < n; ++i) {
    std::string_view key = members[i].first;
    // The accessor prefix is six characters long, so "__get_resizable" yields the marker
    // "__nonenum_resizable", named after the property that scripts see.
    if (key.starts_with("__get_")) key.remove_prefix(6);
    // `key` points into the vector's own strings, which growing may move. The new name is built as
    // a separate string before the entry is added, and `key` is not used after that.
    members.emplace_back("__nonenum_" + std::string(key), Value::boolean(true));
  }
  members.emplace_back("@@toStringTag", Value::from_str(tag));
  members.emplace_back("__nonenum_@@toStringTag", Value::boolean(true));
  members.emplace_back("__nonwritable_@@toStringTag", Value::boolean(true));
  return Value::object_from_pairs(std::move(members));
}

std::optional<Value> realm_constructor_prototype(std::string_view name) {
  Vm* vm = current_vm();
  if (!vm) return std::nullopt;
  auto it = vm->globals.find(std::string(name));
  if (it == vm->globals.end() || !it->second.is_object()) return std::nullopt;
  std::optional<Value> proto = get_own(it->second, "prototype");
  if (!proto || !proto->is_object()) return std::nullopt;
  return proto;
}

Value make_array_buffer_prototype() {
  return builtin_prototype_object(
      {
          {"__get_byteLength", named_native(array_buffer_byte_length, "get byteLength", 0)},
          {"__get_maxByteLength", named_native(array_buffer_max_byte_length, "get maxByteLength", 0)},
          {"__get_resizable", named_native(array_buffer_resizable, "get resizable", 0)},
          {"__get_detached", named_native(array_buffer_detached, "get detached", 0)},
          {"resize", named_native(array_buffer_resize, "resize", 1)},
          {"slice", named_native(array_buffer_prototype_slice, "slice", 2)},
          {"transfer", named_native(array_buffer_transfer, "transfer", 0)},
          {"transferToFixedLength", named_native(array_buffer_transfer_to_fixed_length, "transferToFixedLength", 0)},
      },
      "ArrayBuffer");
}

Value array_buffer_prototype() {
  // Inside a realm the constructor's current prototype is used, so new buffers see the methods a
  // script has added to it. The thread's own prototype below serves only when there is none.
  if (std::optional<Value> proto = realm_constructor_prototype("ArrayBuffer")) return *proto;
  // The collector's thread tables are touched first, so that they outlive
  // this value when the thread ends.
  (void)possible_root_count();
  thread_local Value proto = make_array_buffer_prototype();
  return proto;
}

namespace {

// ECMA-262 §25.1.4.1 step 1: a call without `new` is refused.
Completion array_buffer_call(const Value&, const Value*, size_t) {
  return throw_error("TypeError: Constructor ArrayBuffer requires 'new'");
}

}  // namespace

Value array_buffer_constructor() {
  // Each call makes a new prototype, so constructors made by separate calls do not share changes
  // to it.
  Value prototype = make_array_buffer_prototype();
  // "__brand__" is what instanceof reads.
  Value constructor = Value::object_from_pairs({{"__construct__", Value::new_native(array_buffer_construct)},
                                                {"__call__", Value::new_native(array_buffer_call)},
                                                {"isView", named_native(array_buffer_is_view, "isView", 1)},
                                                {"__nonenum_isView", Value::boolean(true)},
                                                {"__get_@@species", named_native(array_buffer_species, "get [Symbol.species]", 0)},
                                                {"__nonenum_@@species", Value::boolean(true)},
                                                {"__brand__", Value::from_str("ArrayBuffer")},
                                                {"prototype", prototype}});
  // Constructor and prototype refer to each other, so this half of the link can be set only once
  // both exist. The marker after it keeps "constructor" out of enumeration.
  set_property(prototype, "constructor", constructor);
  set_property(prototype, "__nonenum_constructor", Value::boolean(true));
  return constructor;
}

}  // namespace js
