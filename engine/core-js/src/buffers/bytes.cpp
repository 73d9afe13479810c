// The per-thread byte buffers, their handles and the ArrayBuffer object, with
// the size conversions and the BufferSource copies other web APIs use.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "buffers/buffer_steps.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/typed_array_access.h"

namespace js {

namespace {

// Buffers by id, not kept alive by the table once an object names them; the
// buffers engine users made and no object names yet, kept until one does.
struct ByteBufferTable {
  std::unordered_map<uint64_t, ByteBuffer*> live;
  std::vector<Rc<ByteBuffer>> unclaimed;
  uint64_t next_id = 0;
};

// Plain words, usable while the thread ends: a buffer released after the
// table went leaves the table alone.
thread_local ByteBufferTable* t_bytes_table = nullptr;
thread_local bool t_bytes_table_gone = false;
thread_local uint64_t t_bytes_generation = 0;
thread_local uint64_t t_live_bytes = 0;
thread_local size_t t_live_buffers = 0;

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
void note_live(ByteBuffer* buffer, bool counted = true) {
  if (counted) t_live_bytes += buffer->size();
  ++t_live_buffers;
  if (!t_bytes_table_gone) bytes_table().live[buffer->id()] = buffer;
}

Completion bytes_handle_call(const Value&, const Value*, size_t) { return Completion::normal(Value()); }

// Native "slice" values handed out once per thread.
Value slice_native() { return shared_native(array_buffer_slice); }

// Takes a buffer the table holds for engine users: an object names it now.
void claim(ByteBuffer* buffer) {
  if (!t_bytes_table) return;
  auto& unclaimed = t_bytes_table->unclaimed;
  for (size_t i = unclaimed.size(); i-- > 0;) {
    if (unclaimed[i].get() != buffer) continue;
    Rc<ByteBuffer> taken = std::move(unclaimed[i]);  // released after the list is whole
    unclaimed.erase(unclaimed.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

}  // namespace

ByteBuffer::ByteBuffer(uint64_t id, std::vector<uint8_t> bytes)
    : id_(id), generation_(t_bytes_generation), owned_(std::move(bytes)) {
  // Never null, so a view can tell an empty buffer from none.
  static uint8_t empty_store = 0;
  data_ = owned_.empty() ? &empty_store : owned_.data();
  size_ = owned_.size();
  note_live(this);
}

ByteBuffer::ByteBuffer(uint64_t id, uint8_t* zeroed, size_t size)
    : id_(id), generation_(t_bytes_generation), data_(zeroed), size_(size), calloced_(true) {
  note_live(this);
}

ByteBuffer::ByteBuffer(uint64_t id, uint8_t* external, size_t size, std::shared_ptr<const void> keeper)
    : id_(id), generation_(t_bytes_generation), keeper_(std::move(keeper)), data_(external), size_(size), external_(true) {
  static uint8_t empty_store = 0;
  if (!data_) data_ = &empty_store;
  note_live(this, false);
}

ByteBuffer::~ByteBuffer() {
  if (!external_) t_live_bytes -= size_;
  --t_live_buffers;
  if (calloced_) std::free(data_);
  if (t_bytes_table && generation_ == t_bytes_generation) {
    auto it = t_bytes_table->live.find(id_);
    if (it != t_bytes_table->live.end() && it->second == this) t_bytes_table->live.erase(it);
  }
}

uint64_t bytes_table_insert(std::vector<uint8_t> bytes) {
  ByteBufferTable& table = bytes_table();
  uint64_t id = table.next_id++;
  table.unclaimed.push_back(make_rc<ByteBuffer>(id, std::move(bytes)));
  return id;
}

Rc<ByteBuffer> bytes_table_get(uint64_t id) {
  if (!t_bytes_table) return {};
  auto it = t_bytes_table->live.find(id);
  return it == t_bytes_table->live.end() ? Rc<ByteBuffer>() : Rc<ByteBuffer>::share(it->second);
}

void bytes_table_reset() {
  typed_array_cache_clear();
  if (!t_bytes_table) return;
  ++t_bytes_generation;
  std::vector<Rc<ByteBuffer>> unclaimed = std::move(t_bytes_table->unclaimed);
  t_bytes_table->unclaimed.clear();
  t_bytes_table->live.clear();
  t_bytes_table->next_id = 0;
}

uint64_t live_buffer_bytes() { return t_live_bytes; }
size_t live_buffer_count() { return t_live_buffers; }

Rc<ByteBuffer> allocate_byte_buffer(uint64_t n) {
  if (n > kMaxBufferBytes || t_live_bytes > kMaxLiveBufferBytes || n > kMaxLiveBufferBytes - t_live_bytes) return {};
  // calloc: large stores come as fresh zero pages, touched only where written.
  auto* block = static_cast<uint8_t*>(std::calloc(n ? n : 1, 1));
  if (!block) return {};
  ByteBufferTable& table = bytes_table();
  return make_rc<ByteBuffer>(table.next_id++, block, static_cast<size_t>(n));
}

Rc<ByteBuffer> byte_buffer_over(uint8_t* external, size_t size, std::shared_ptr<const void> keeper) {
  ByteBufferTable& table = bytes_table();
  return make_rc<ByteBuffer>(table.next_id++, external, size, std::move(keeper));
}

Value make_bytes_handle(Rc<ByteBuffer> buffer, uint64_t id) {
  return Value::new_native_with_record(bytes_handle_call, buffer.leak(), id);
}

bool is_bytes_handle(const Value& v) {
  return v.is_heap_kind(HeapKind::Native) && v.native_fn() == bytes_handle_call;
}

ByteBuffer* bytes_of_handle(const Value& v) {
  return is_bytes_handle(v) ? static_cast<ByteBuffer*>(v.native_record()) : nullptr;
}

Value make_array_buffer_over(Rc<ByteBuffer> buffer) {
  claim(buffer.get());
  auto length = static_cast<double>(buffer->size());
  uint64_t id = buffer->id();
  return Value::object_from_plain_pairs({{"__bytes_id", make_bytes_handle(std::move(buffer), id)},
                                         {"byteLength", Value::number(length)},
                                         {"slice", slice_native()}});
}

Value make_array_buffer(uint64_t id, uint64_t byte_length) {
  Rc<ByteBuffer> buffer = bytes_table_get(id);
  if (buffer) claim(buffer.get());
  return Value::object_from_plain_pairs({{"__bytes_id", make_bytes_handle(std::move(buffer), id)},
                                         {"byteLength", Value::number(static_cast<double>(byte_length))},
                                         {"slice", slice_native()}});
}

Value array_buffer_from_bytes(std::vector<uint8_t> bytes) {
  uint64_t id = bytes_table_insert(std::move(bytes));
  return make_array_buffer_over(bytes_table_get(id));
}

uint64_t number_to_size(double d) {
  if (!(d > 0)) return 0;
  if (d >= 18446744073709551616.0) return ~uint64_t{0};
  return static_cast<uint64_t>(d);
}

uint64_t value_to_size(const Value& v) { return number_to_size(v.is_number() ? v.as_number() : v.to_number()); }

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

struct NamedBuffer {
  bool found = false;
  uint64_t id = 0;
  ByteBuffer* buffer = nullptr;
};

NamedBuffer named_buffer(const Value& v) {
  Value at = v;
  for (int depth = 0; depth < kMaxBufferChain && at.is_object(); ++depth) {
    if (std::optional<Value> id = get_own(at, "__bytes_id"); id && is_bytes_handle(*id))
      return {true, id->native_word(), bytes_of_handle(*id)};
    std::optional<Value> next = get_own(at, "buffer");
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

bool is_array_buffer(const Value& v) {
  std::optional<Value> id = own_value(v, "__bytes_id");
  return id && is_bytes_handle(*id);
}

namespace {

std::optional<std::vector<uint8_t>> buffer_source_bytes_at(const Value& v, int depth) {
  if (v.is_array()) {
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
  std::optional<Value> inner = get_own(v, "buffer");
  if (!inner) return std::nullopt;
  std::optional<std::vector<uint8_t>> whole = buffer_source_bytes_at(*inner, depth + 1);
  if (!whole) return std::nullopt;
  uint64_t total = whole->size();
  uint64_t offset = std::min(size_of_own(v, "byteOffset", 0), total);
  uint64_t length = size_of_own(v, "byteLength", total - offset);
  uint64_t end = length > total - offset ? total : offset + length;
  return std::vector<uint8_t>(whole->begin() + static_cast<std::ptrdiff_t>(offset),
                              whole->begin() + static_cast<std::ptrdiff_t>(end));
}

uint64_t write_into_at(const Value& destination, uint64_t offset, const uint8_t* bytes, uint64_t count, int depth) {
  if (!destination.is_object() || depth >= kMaxBufferChain) return 0;
  if (std::optional<Value> id = get_own(destination, "__bytes_id"); id && is_bytes_handle(*id)) {
    ByteBuffer* buffer = bytes_of_handle(*id);
    if (!buffer || offset > buffer->size() || count > buffer->size() - offset) return 0;
    if (count) std::memmove(buffer->data() + offset, bytes, count);
    return count;
  }
  uint64_t view_offset = size_of_own(destination, "byteOffset", 0);
  if (std::optional<Value> length = get_own(destination, "byteLength")) {
    uint64_t room = value_to_size(*length);
    room = room > offset ? room - offset : 0;
    count = std::min(count, room);
  }
  std::optional<Value> inner = get_own(destination, "buffer");
  if (!inner) return 0;
  return write_into_at(*inner, saturating_add(view_offset, offset), bytes, count, depth + 1);
}

std::optional<std::span<const uint8_t>> buffer_source_view_at(const Value& v, int depth) {
  if (!v.is_object() || depth >= kMaxBufferChain) return std::nullopt;
  if (std::optional<Value> id = get_own(v, "__bytes_id"); id && is_bytes_handle(*id)) {
    ByteBuffer* buffer = bytes_of_handle(*id);
    if (!buffer) return std::nullopt;
    return std::span<const uint8_t>(buffer->data(), buffer->size());
  }
  std::optional<Value> inner = get_own(v, "buffer");
  if (!inner) return std::nullopt;
  std::optional<std::span<const uint8_t>> whole = buffer_source_view_at(*inner, depth + 1);
  if (!whole) return std::nullopt;
  uint64_t total = whole->size();
  uint64_t offset = std::min(size_of_own(v, "byteOffset", 0), total);
  uint64_t length = size_of_own(v, "byteLength", total - offset);
  uint64_t end = length > total - offset ? total : offset + length;
  return whole->subspan(offset, end - offset);
}

}  // namespace

std::optional<std::vector<uint8_t>> buffer_source_bytes(const Value& v) { return buffer_source_bytes_at(v, 0); }

std::optional<std::span<const uint8_t>> buffer_source_view(const Value& v) { return buffer_source_view_at(v, 0); }

uint64_t write_into_buffer_source(const Value& destination, uint64_t offset, const std::vector<uint8_t>& bytes) {
  return write_into_at(destination, offset, bytes.data(), bytes.size(), 0);
}

Completion array_buffer_construct(const Value&, const Value* args, size_t argc) {
  uint64_t n = argc ? value_to_size(args[0]) : 0;
  Rc<ByteBuffer> buffer = allocate_byte_buffer(n);
  if (!buffer) return throw_error(kBufferAllocationFailed);
  return Completion::normal(make_array_buffer_over(std::move(buffer)));
}

Completion array_buffer_slice(const Value& self, const Value* args, size_t argc) {
  // Only the part asked for is copied: the whole source is never duplicated.
  ByteBuffer* source = nullptr;
  std::vector<uint8_t> fallback;
  const uint8_t* bytes = nullptr;
  uint64_t len = 0;
  if (std::optional<Value> id = own_value(self, "__bytes_id"); id && is_bytes_handle(*id)) {
    source = bytes_of_handle(*id);
    if (source) {
      bytes = source->data();
      len = source->size();
    }
  } else if (std::optional<std::vector<uint8_t>> copy = buffer_source_bytes(self)) {
    fallback = std::move(*copy);
    bytes = fallback.data();
    len = fallback.size();
  }
  uint64_t start = argc >= 1 ? relative_position(args[0], len) : 0;
  uint64_t end = argc >= 2 ? relative_position(args[1], len) : len;
  uint64_t begin = std::min(start, end);
  Rc<ByteBuffer> out = allocate_byte_buffer(end - begin);
  if (!out) return throw_error(kBufferAllocationFailed);
  if (end > begin) std::memcpy(out->data(), bytes + begin, end - begin);
  return Completion::normal(make_array_buffer_over(std::move(out)));
}

}  // namespace js
