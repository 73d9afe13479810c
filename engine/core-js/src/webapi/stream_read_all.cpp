// Reading a whole body stream (Fetch §2.2 "fully read", over Streams §4.9
// "read all bytes"): a reader of its own takes one chunk per promise job,
// each a Uint8Array whose bytes are copied as it arrives, until the stream
// closes or errors. The bytes gather in a record behind a native handle on
// the read's job object, so the job holds everything a step needs.
#include <vector>

#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/streams.h"
#include "js/vm.h"

namespace js {

namespace {

struct GatheredBytes final : Record {
  std::vector<uint8_t> bytes;
};

Completion gathered_marker(const Value&, const Value*, size_t) { return Completion::normal(Value()); }

constexpr std::string_view kReadAllReader = "__reader";
constexpr std::string_view kReadAllResult = "__result";
constexpr std::string_view kReadAllGathered = "__gathered";

GatheredBytes* read_all_gathered(const Value& job) {
  std::optional<Value> handle = get_own(job, kReadAllGathered);
  if (!handle || !handle->is_heap_kind(HeapKind::Native) || handle->native_fn() != gathered_marker) return nullptr;
  return static_cast<GatheredBytes*>(handle->native_record());
}

void fail_read_all(const Value& job, const Value& reason) {
  settle_promise(get_own(job, kReadAllResult).value_or(Value()), false, reason);
}

Completion read_all_failed(const Value& job, const Value* args, size_t argc) {
  fail_read_all(job, arg_at(args, argc, 0));
  return Completion::normal(Value());
}

// The chunk's bytes appended; false when it is no Uint8Array or the total
// would pass the bound.
bool read_all_gather(GatheredBytes& gathered, const Value& chunk) {
  if (typed_array_info(chunk).kind != TypedArrayKind::Uint8) return false;
  std::optional<std::span<const uint8_t>> view = buffer_source_view(chunk);
  if (!view || view->size() > kMaxStreamReadBytes - gathered.bytes.size()) return false;
  gathered.bytes.insert(gathered.bytes.end(), view->begin(), view->end());
  return true;
}

Completion read_all_chunk(const Value& job, const Value* args, size_t argc);

void read_all_next(const Value& job) {
  Vm* vm = current_vm();
  if (!vm) return fail_read_all(job, error_from_message("TypeError: read: no script is running"));
  Completion read = readable_stream_call(*vm, get_own(job, kReadAllReader).value_or(Value()));
  if (read.thrown) return fail_read_all(job, read.value);
  (void)promise_then(read.value, bind_promise_native(read_all_chunk, job), bind_promise_native(read_all_failed, job));
}

// One read's {value, done}: the bytes kept and the next read made, or at
// the end the ArrayBuffer of them all.
Completion read_all_chunk(const Value& job, const Value* args, size_t argc) {
  const Value& step = arg_at(args, argc, 0);
  GatheredBytes* gathered = read_all_gathered(job);
  if (!gathered) return Completion::normal(Value());
  if (get_member(step, "done").to_boolean()) {
    settle_promise(get_own(job, kReadAllResult).value_or(Value()), true,
                   array_buffer_from_bytes(std::move(gathered->bytes)));
    return Completion::normal(Value());
  }
  if (!read_all_gather(*gathered, get_member(step, "value"))) {
    fail_read_all(job, error_from_message("TypeError: a body stream chunk is not a Uint8Array, or too many bytes"));
    return Completion::normal(Value());
  }
  read_all_next(job);
  return Completion::normal(Value());
}

}  // namespace

Value read_all_stream_bytes(const Value& stream) {
  Value result = new_promise(0, Value());
  Completion reader = readable_stream_get_reader(stream);
  if (reader.thrown) {
    settle_promise(result, false, reader.value);
    return result;
  }
  Value job = Value::object_from_pairs({{std::string(kReadAllReader), std::move(reader.value)},
                                        {std::string(kReadAllResult), result},
                                        {std::string(kReadAllGathered),
                                         Value::new_native_with_record(gathered_marker, new GatheredBytes, 0)}});
  read_all_next(job);
  return result;
}

}  // namespace js
