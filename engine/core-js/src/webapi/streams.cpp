// Readable streams (WHATWG Streams §4.2-4.3, the default controller and
// reader). A stream is a plain object whose state lives in hidden "__rs_"
// properties: the queue "__rs_chunks" (oldest first), the reads waiting for
// a chunk "__rs_reads" (one pending promise each, settled in order by the
// next enqueue, close or error), the closed and errored flags and the
// reason. A read calls the source's pull when the queue is empty; a read
// that still finds nothing waits rather than ending the stream, so chunks
// enqueued later (from a promise job, a timer, a transform) reach it.
#include "js/streams.h"

#include <cmath>

#include "js/builtins.h"
#include "js/object.h"
#include "js/parser.h"
#include "interp/member_access.h"
#include "js/vm.h"

namespace js {

namespace {

constexpr std::string_view kChunks = "__rs_chunks";
constexpr std::string_view kReads = "__rs_reads";
constexpr std::string_view kClosed = "__rs_closed";
constexpr std::string_view kErrored = "__rs_errored";
constexpr std::string_view kError = "__rs_error";
constexpr std::string_view kSource = "__rs_source";
constexpr std::string_view kPull = "__rs_pull";
constexpr std::string_view kController = "__rs_controller";
constexpr std::string_view kStream = "__rs_stream";
constexpr std::string_view kReader = "__rs_reader";
constexpr std::string_view kReleased = "__rs_released";
constexpr std::string_view kStarted = "__rs_started";
constexpr std::string_view kPulling = "__rs_pulling";
constexpr std::string_view kPullAgain = "__rs_pull_again";
constexpr std::string_view kHighWaterMark = "__rs_hwm";
constexpr std::string_view kPullOnRead = "__rs_pull_on_read";
constexpr std::string_view kCancel = "__rs_cancel";
// Streams §4.2 [[disturbed]]: set by the first read or cancel.
constexpr std::string_view kDisturbed = "__rs_disturbed";
// A strategy's size function (Streams §7.1), and with it the size of each
// queued chunk (a list parallel to the queue) and the running total.
constexpr std::string_view kSize = "__rs_size";
constexpr std::string_view kSizes = "__rs_sizes";
constexpr std::string_view kQueueTotal = "__rs_total";

Value rs_own(const Value& object, std::string_view key) {
  if (!object.is_object()) return Value();
  return get_own(object, key).value_or(Value());
}

bool rs_flag(const Value& object, std::string_view key) { return rs_own(object, key).to_boolean(); }

void rs_put(const Value& object, std::string_view key, Value v) {
  if (object.is_object()) set_property(object, key, std::move(v));
}

Value rs_iter_result(Value value, bool done) {
  return Value::object_from_pairs({{"value", std::move(value)}, {"done", Value::boolean(done)}});
}

Completion rs_fulfilled(Value v) { return Completion::normal(new_promise(1, std::move(v))); }
Completion rs_rejected(Value reason) { return Completion::normal(new_promise(2, std::move(reason))); }


// The queue and the waiting reads are Arrays read from a head position
// ("__rs_chunks_head", "__rs_reads_head"), so taking the first element is
// constant time; the taken prefix is dropped once it is half the list.
std::string rs_head_key(std::string_view key) { return std::string(key) + "_head"; }

size_t rs_head(const Value& stream, std::string_view key) {
  Value head = rs_own(stream, rs_head_key(key));
  return head.is_number() ? static_cast<size_t>(head.to_number()) : 0;
}

size_t rs_list_size(const Value& stream, std::string_view key) {
  Value list = rs_own(stream, key);
  if (!list.is_array()) return 0;
  const size_t size = list.array_data()->items.size();
  const size_t head = rs_head(stream, key);
  return head < size ? size - head : 0;
}

size_t rs_queue_size(const Value& stream) { return rs_list_size(stream, kChunks); }

// Takes the first element off the stream's own Array `key`; none when it is
// empty or not an Array.
std::optional<Value> rs_shift(const Value& stream, std::string_view key) {
  Value list = rs_own(stream, key);
  if (!list.is_array()) return std::nullopt;
  size_t head = rs_head(stream, key);
  Value first;
  bool taken = false;
  {
    WriteBorrow write(list.array_data()->borrow);
    std::vector<Value>& items = list.array_data()->items;
    if (head >= items.size()) {
      if (head) items.clear();
      head = 0;
    } else {
      taken = true;
      first = std::move(items[head]);
      items[head] = Value();
      ++head;
      if (head == items.size()) {
        items.clear();
        head = 0;
      } else if (head >= 32 && head * 2 >= items.size()) {
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
      }
    }
  }
  set_property(stream, rs_head_key(key), Value::number(static_cast<double>(head)));
  if (!taken) return std::nullopt;
  return first;
}

// Every element from the head on, the list emptied.
std::vector<Value> rs_take_all(const Value& stream, std::string_view key) {
  std::vector<Value> out;
  Value list = rs_own(stream, key);
  if (!list.is_array()) return out;
  const size_t head = rs_head(stream, key);
  {
    WriteBorrow write(list.array_data()->borrow);
    std::vector<Value>& items = list.array_data()->items;
    for (size_t i = head; i < items.size(); ++i) out.push_back(std::move(items[i]));
    items.clear();
  }
  set_property(stream, rs_head_key(key), Value::number(0));
  return out;
}

std::optional<Value> rs_take_pending_read(const Value& stream) {
  if (rs_list_size(stream, kReads) == 0) return std::nullopt;
  return rs_shift(stream, kReads);
}

std::vector<Value> rs_take_pending_reads(const Value& stream) { return rs_take_all(stream, kReads); }

void rs_clear_queue(const Value& stream) {
  (void)rs_take_all(stream, kChunks);
  (void)rs_take_all(stream, kSizes);
  rs_put(stream, kQueueTotal, Value::number(0));
}

// The queue's total size (Streams §8.1 "queue total size"): the chunk count
// when the strategy gave no size function, else the sum of the sizes.
double rs_queue_total(const Value& stream) {
  if (!is_callable(rs_own(stream, kSize))) return static_cast<double>(rs_queue_size(stream));
  const Value total = rs_own(stream, kQueueTotal);
  return total.is_number() ? total.to_number() : 0;
}

// Streams §8.1 DequeueValue: the size leaves the total with its chunk; a
// total that rounding takes below zero is zero.
std::optional<Value> rs_dequeue_chunk(const Value& stream) {
  std::optional<Value> chunk = rs_shift(stream, kChunks);
  if (chunk && is_callable(rs_own(stream, kSize))) {
    const std::optional<Value> size = rs_shift(stream, kSizes);
    const double total = rs_queue_total(stream) - (size ? size->to_number() : 0);
    rs_put(stream, kQueueTotal, Value::number(total < 0 ? 0 : total));
  }
  return chunk;
}

// The current reader's "closed" promise, settled when the stream ends.
void rs_settle_reader_closed(const Value& stream, bool fulfilled_with_undefined, const Value& reason) {
  Value reader = rs_own(stream, kReader);
  Value closed = rs_own(reader, "closed");
  if (!is_promise(closed) || promise_state(closed) != 0) return;
  settle_promise(closed, fulfilled_with_undefined, fulfilled_with_undefined ? Value() : reason);
}

// Closed with nothing left to hand out: every waiting read gets done.
void rs_finish_if_drained(const Value& stream) {
  if (!rs_flag(stream, kClosed) || rs_flag(stream, kErrored) || rs_queue_size(stream) != 0) return;
  for (const Value& read : rs_take_pending_reads(stream)) resolve_promise(read, rs_iter_result(Value(), true));
  rs_settle_reader_closed(stream, true, Value());
}

// Streams §4.5.7 ReadableStreamError: the queue is dropped and every
// waiting read rejects with the reason.
void rs_error_stream(const Value& stream, const Value& e) {
  if (!stream.is_object() || rs_flag(stream, kErrored)) return;
  rs_put(stream, kErrored, Value::boolean(true));
  rs_put(stream, kError, e);
  rs_put(stream, kClosed, Value::boolean(true));
  rs_clear_queue(stream);
  for (const Value& read : rs_take_pending_reads(stream)) settle_promise(read, false, e);
  rs_settle_reader_closed(stream, false, e);
}

Value rs_stream_of_controller(const Value& self) { return rs_own(self, kStream); }

double rs_desired_size(const Value& stream) {
  Value hwm = rs_own(stream, kHighWaterMark);
  return (hwm.is_number() ? hwm.to_number() : 1.0) - rs_queue_total(stream);
}

size_t rs_pending_reads(const Value& stream) { return rs_list_size(stream, kReads); }

// Streams §4.6.6 ReadableStreamDefaultControllerShouldCallPull: once start
// has finished, while the stream is open and either a read waits or the
// queue is below the high-water mark (a body stream pulls only for a read).
bool rs_should_pull(const Value& stream) {
  if (!rs_flag(stream, kStarted) || rs_flag(stream, kClosed) || rs_flag(stream, kErrored)) return false;
  if (rs_pending_reads(stream) > 0) return true;
  if (rs_flag(stream, kPullOnRead)) return false;
  return rs_desired_size(stream) > 0;
}

void rs_pull_if_needed(const Value& stream);

Completion rs_pull_fulfilled(const Value& stream, const Value*, size_t) {
  rs_put(stream, kPulling, Value::boolean(false));
  if (rs_flag(stream, kPullAgain)) {
    rs_put(stream, kPullAgain, Value::boolean(false));
    rs_pull_if_needed(stream);
  }
  return Completion::normal(Value());
}

Completion rs_start_fulfilled(const Value& stream, const Value*, size_t) {
  rs_put(stream, kStarted, Value::boolean(true));
  rs_pull_if_needed(stream);
  return Completion::normal(Value());
}

Completion rs_callback_rejected(const Value& stream, const Value* args, size_t argc) {
  rs_error_stream(stream, arg_at(args, argc, 0));
  return Completion::normal(Value());
}

// Settles `on_done` for the stream once `result` (a callback's return
// value, a promise or not) settles; a rejection errors the stream.
void rs_when_settled(const Value& stream, const Value& result, NativeFn on_done) {
  Value promise = new_promise(0, Value());
  resolve_promise(promise, result);
  (void)promise_then(promise, bind_promise_native(on_done, stream), bind_promise_native(rs_callback_rejected, stream));
}

// Streams §4.6.6 ReadableStreamDefaultControllerCallPullIfNeeded: one pull
// at a time; a call while one runs asks for one more after it.
void rs_pull_if_needed(const Value& stream) {
  if (!rs_should_pull(stream)) return;
  if (rs_flag(stream, kPulling)) {
    rs_put(stream, kPullAgain, Value::boolean(true));
    return;
  }
  Value pull = rs_own(stream, kPull);
  Vm* vm = current_vm();
  if (!vm || !is_callable(pull)) return;
  rs_put(stream, kPulling, Value::boolean(true));
  Value controller = rs_own(stream, kController);
  Completion c = call_function(*vm, pull, rs_own(stream, kSource), &controller, 1);
  if (c.thrown) {
    rs_error_stream(stream, c.value);
    return;
  }
  rs_when_settled(stream, c.value, rs_pull_fulfilled);
}

Completion controller_enqueue(const Value& self, const Value* args, size_t argc) {
  Value stream = rs_stream_of_controller(self);
  if (rs_flag(stream, kClosed)) return throw_error("TypeError: Cannot enqueue a chunk into a closed stream");
  const Value& chunk = arg_at(args, argc, 0);
  if (std::optional<Value> read = rs_take_pending_read(stream)) {
    resolve_promise(*read, rs_iter_result(chunk, false));
  } else {
    Value chunks = rs_own(stream, kChunks);
    if (!chunks.is_array()) return Completion::normal(Value());
    std::optional<double> size;
    if (Value size_fn = rs_own(stream, kSize); is_callable(size_fn)) {
      // Streams §4.6.4 step 4: a size that throws or is no finite
      // non-negative number errors the stream and is thrown to the caller.
      Vm* vm = current_vm();
      if (!vm) return throw_error("TypeError: ReadableStream: no script is running");
      Completion c = call_function(*vm, size_fn, Value(), &chunk, 1);
      if (!c.thrown) {
        const double n = c.value.to_number();
        if (std::isfinite(n) && n >= 0) size = n;
        else c = Completion::thrown_value(error_from_message("RangeError: the chunk size is not a finite non-negative number"));
      }
      if (c.thrown) {
        rs_error_stream(stream, c.value);
        return c;
      }
    }
    {
      WriteBorrow write(chunks.array_data()->borrow);
      std::vector<Value>& items = chunks.array_data()->items;
      if (items.size() >= kMaxArrayLength) return throw_error("RangeError: Invalid array length");
      items.push_back(chunk);
    }
    if (size) {
      Value sizes = rs_own(stream, kSizes);
      if (sizes.is_array()) {
        WriteBorrow write(sizes.array_data()->borrow);
        sizes.array_data()->items.push_back(Value::number(*size));
      }
      rs_put(stream, kQueueTotal, Value::number(rs_queue_total(stream) + *size));
    }
  }
  rs_pull_if_needed(stream);
  return Completion::normal(Value());
}

Completion controller_close(const Value& self, const Value*, size_t) {
  Value stream = rs_stream_of_controller(self);
  if (rs_flag(stream, kClosed)) return throw_error("TypeError: Cannot close a readable stream that is already closing");
  rs_put(stream, kClosed, Value::boolean(true));
  rs_finish_if_drained(stream);
  return Completion::normal(Value());
}

Completion controller_error(const Value& self, const Value* args, size_t argc) {
  Value stream = rs_stream_of_controller(self);
  // Streams §4.6.4: erroring a stream that has already ended does nothing
  // (one whose close waits for its queue to drain can still error).
  if (rs_flag(stream, kClosed) && rs_queue_size(stream) == 0) return Completion::normal(Value());
  rs_error_stream(stream, arg_at(args, argc, 0));
  return Completion::normal(Value());
}

// Streams §4.6.3: the high-water mark (1) less the queue; 0 once closed,
// null once errored.
Completion controller_desired_size(const Value& self, const Value*, size_t) {
  Value stream = rs_stream_of_controller(self);
  if (rs_flag(stream, kErrored)) return Completion::normal(Value::null());
  if (rs_flag(stream, kClosed) && rs_queue_size(stream) == 0) return Completion::normal(Value::number(0));
  return Completion::normal(Value::number(rs_desired_size(stream)));
}

// The source's cancel (Streams §4.6.2 [[CancelSteps]]), its result ignored.
Completion rs_answer_undefined(const Value&, const Value*, size_t) { return Completion::normal(Value()); }

// Streams §4.5.4 ReadableStreamCancel: the queue is dropped, waiting reads
// get done, and the promise follows the source's cancel (fulfilled with
// undefined once its result fulfills; rejected when it throws or rejects).
Completion rs_cancel_stream(const Value& stream, const Value& reason) {
  if (!stream.is_object()) return rs_fulfilled(Value());
  rs_put(stream, kDisturbed, Value::boolean(true));
  if (rs_flag(stream, kErrored)) return rs_rejected(rs_own(stream, kError));
  const bool ended = rs_flag(stream, kClosed) && rs_queue_size(stream) == 0;
  rs_put(stream, kClosed, Value::boolean(true));
  rs_clear_queue(stream);
  rs_finish_if_drained(stream);
  Value cancel = rs_own(stream, kCancel);
  Vm* vm = current_vm();
  if (ended || !vm || !is_callable(cancel)) return rs_fulfilled(Value());
  Completion c = call_function(*vm, cancel, rs_own(stream, kSource), &reason, 1);
  if (c.thrown) return rs_rejected(c.value);
  Value promise = new_promise(0, Value());
  resolve_promise(promise, c.value);
  return Completion::normal(
      promise_then(promise, bind_promise_native(rs_answer_undefined, Value()), Value::new_native(default_reject_handler)));
}

Completion stream_cancel(const Value& self, const Value* args, size_t argc) {
  if (get_member(self, "locked").to_boolean())
    return rs_rejected(error_from_message("TypeError: Cannot cancel a stream that is locked to a reader"));
  return rs_cancel_stream(self, arg_at(args, argc, 0));
}

Completion reader_cancel(const Value& self, const Value* args, size_t argc) {
  if (rs_flag(self, kReleased))
    return rs_rejected(error_from_message("TypeError: This readable stream reader has been released"));
  return rs_cancel_stream(rs_own(self, kStream), arg_at(args, argc, 0));
}

Completion reader_read(const Value& self, const Value*, size_t) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("TypeError: read: no script is running");
  return readable_stream_call(*vm, self);
}

Completion stream_get_reader(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object()) return throw_error("TypeError: getReader: not a stream");
  // Streams §4.2.4: only the default reader ("byob" needs a byte stream).
  if (const Value& options = arg_at(args, argc, 0); options.is_object()) {
    Value mode = get_member(options, "mode");
    if (!mode.is_undefined())
      return throw_error("TypeError: getReader: the reader mode " + mode.to_string() + " is not supported");
  }
  if (get_member(self, "locked").to_boolean()) return throw_error("TypeError: ReadableStream is locked to a reader");
  set_property(self, "locked", Value::boolean(true));
  Value closed;
  if (rs_flag(self, kErrored)) closed = new_promise(2, rs_own(self, kError));
  else if (rs_flag(self, kClosed) && rs_queue_size(self) == 0) closed = new_promise(1, Value());
  else closed = new_promise(0, Value());
  Value reader = Value::object_from_pairs({{std::string(kStream), self},
                                           {std::string(kReleased), Value::boolean(false)},
                                           {"closed", std::move(closed)},
                                           {"read", shared_native(reader_read)},
                                           {"cancel", shared_native(reader_cancel)},
                                           {"releaseLock", shared_native(stream_reader_release_lock)}});
  set_property(self, kReader, reader);
  return Completion::normal(std::move(reader));
}

// The pull of a stream that hands out one chunk: its source's "__chunk".
Completion rs_single_chunk_pull(const Value& source, const Value* args, size_t argc) {
  const Value& controller = arg_at(args, argc, 0);
  Value chunk = rs_own(source, "__chunk");
  rs_put(source, "__chunk", Value());
  if (!chunk.is_undefined()) {
    if (Completion c = controller_enqueue(controller, &chunk, 1); c.thrown) return c;
  }
  return controller_close(controller, nullptr, 0);
}

}  // namespace

Value make_readable_stream(const Value& source) {
  Value pull, cancel;
  if (source.is_object()) {
    pull = get_member(source, "pull");
    cancel = get_member(source, "cancel");
  }
  Value stream = Value::object_from_pairs({{std::string(kChunks), Value::new_array({})},
                                           {std::string(kReads), Value::new_array({})},
                                           {std::string(kClosed), Value::boolean(false)},
                                           {std::string(kErrored), Value::boolean(false)},
                                           {std::string(kError), Value()},
                                           {std::string(kSource), source},
                                           {std::string(kPull), std::move(pull)},
                                           {std::string(kCancel), std::move(cancel)},
                                           {"locked", Value::boolean(false)},
                                           {"getReader", shared_native(stream_get_reader)},
                                           {"cancel", shared_native(stream_cancel)}});
  // The controller names its stream; the cycle is the collector's to break.
  Value controller = Value::object_from_pairs({{std::string(kStream), stream},
                                               {"__get_desiredSize", shared_native(controller_desired_size)},
                                               {"enqueue", shared_native(controller_enqueue)},
                                               {"close", shared_native(controller_close)},
                                               {"error", shared_native(controller_error)}});
  set_property(stream, kController, std::move(controller));
  return stream;
}

Value readable_stream_with_pull(const Value& source, NativeFn pull) {
  Value stream = make_readable_stream(source);
  set_property(stream, kPull, Value::new_native(pull));
  set_property(stream, kStarted, Value::boolean(true));
  set_property(stream, kPullOnRead, Value::boolean(true));
  return stream;
}

Value readable_stream_from_chunk(const Value& chunk) {
  return readable_stream_with_pull(Value::object_from_pairs({{"__chunk", chunk}}), rs_single_chunk_pull);
}

Completion readable_stream_construct(const Value&, const Value* args, size_t argc) {
  const Value& source = arg_at(args, argc, 0);
  // WebIDL "optional object": null is no object either.
  if (!source.is_undefined() && !source.is_object())
    return throw_error("TypeError: ReadableStream: the source is not an object");
  Vm* vm = current_vm();
  if (!vm) return throw_error("TypeError: ReadableStream: no script is running");
  Value start, pull, cancel;
  if (source.is_object()) {
    // WebIDL dictionary conversion (members read through the prototype
    // chain and getters): each member present must be callable.
    for (std::string_view member : {"cancel", "pull", "start", "type"}) {
      Completion c = read_index(*vm, source, Value::from_str(member));
      if (c.thrown) return c;
      if (member == "type") {
        if (!c.value.is_undefined())
          return throw_error("TypeError: ReadableStream: the source type " + c.value.to_string() + " is not supported");
        continue;
      }
      if (!c.value.is_undefined() && !is_callable(c.value))
        return throw_error("TypeError: ReadableStream: the source's " + std::string(member) + " is not a function");
      if (member == "start") start = std::move(c.value);
      if (member == "pull") pull = std::move(c.value);
      if (member == "cancel") cancel = std::move(c.value);
    }
  }
  double high_water_mark = 1;
  Value size;
  const Value& strategy = arg_at(args, argc, 1);
  if (strategy.is_object()) {
    // The QueuingStrategy dictionary: its members in name order, converted
    // as read; the mark's range is checked once the whole is read.
    Completion read = read_index(*vm, strategy, Value::from_str("highWaterMark"));
    if (read.thrown) return read;
    Value hwm = std::move(read.value);
    if (!hwm.is_undefined()) high_water_mark = hwm.to_number();
    Completion read_size = read_index(*vm, strategy, Value::from_str("size"));
    if (read_size.thrown) return read_size;
    if (!read_size.value.is_undefined() && !is_callable(read_size.value))
      return throw_error("TypeError: ReadableStream: the strategy's size is not a function");
    size = std::move(read_size.value);
    if (std::isnan(high_water_mark) || high_water_mark < 0)
      return throw_error("RangeError: ReadableStream: the high-water mark is not a non-negative number");
  }
  Value stream = make_readable_stream(source);
  set_property(stream, kHighWaterMark, Value::number(high_water_mark));
  if (is_callable(size)) {
    set_property(stream, kSize, std::move(size));
    set_property(stream, kSizes, Value::new_array({}));
    set_property(stream, kQueueTotal, Value::number(0));
  }
  set_property(stream, kPull, std::move(pull));
  set_property(stream, kCancel, std::move(cancel));
  Value result;
  if (is_callable(start)) {
    Value controller = rs_own(stream, kController);
    Completion c = call_function(*vm, start, source, &controller, 1);
    if (c.thrown) return c;
    result = std::move(c.value);
  }
  // Streams §4.9.3 step 11: pulling begins once start's result settles.
  rs_when_settled(stream, result, rs_start_fulfilled);
  return Completion::normal(std::move(stream));
}

std::optional<Value> readable_stream_dequeue(const Value& stream) {
  if (rs_queue_size(stream) == 0) return std::nullopt;
  return rs_dequeue_chunk(stream);
}

Completion readable_stream_call(Vm&, const Value& reader) {
  if (rs_flag(reader, kReleased))
    return rs_rejected(error_from_message("TypeError: This readable stream reader has been released"));
  Value stream = rs_own(reader, kStream);
  if (!stream.is_object()) return rs_fulfilled(rs_iter_result(Value(), true));
  rs_put(stream, kDisturbed, Value::boolean(true));
  if (rs_flag(stream, kErrored)) return rs_rejected(rs_own(stream, kError));
  // Streams §4.6.5 [[PullSteps]].
  if (std::optional<Value> chunk = readable_stream_dequeue(stream)) {
    Completion out = rs_fulfilled(rs_iter_result(std::move(*chunk), false));
    if (rs_flag(stream, kClosed)) rs_finish_if_drained(stream);
    else rs_pull_if_needed(stream);
    return out;
  }
  if (rs_flag(stream, kClosed)) return rs_fulfilled(rs_iter_result(Value(), true));
  // Nothing yet: the read waits. Each waiting read is one promise the script
  // holds; the list grows only by the reads the script makes.
  Value reads = rs_own(stream, kReads);
  if (!reads.is_array()) return rs_fulfilled(rs_iter_result(Value(), true));
  Value promise = new_promise(0, Value());
  {
    WriteBorrow write(reads.array_data()->borrow);
    std::vector<Value>& items = reads.array_data()->items;
    if (items.size() >= kMaxArrayLength) return throw_error("RangeError: too many reads waiting on the stream");
    items.push_back(promise);
  }
  rs_pull_if_needed(stream);
  return Completion::normal(std::move(promise));
}

Completion stream_reader_release_lock(const Value& self, const Value*, size_t) {
  if (!self.is_object() || rs_flag(self, kReleased)) return Completion::normal(Value());
  Value stream = rs_own(self, kStream);
  set_property(self, kReleased, Value::boolean(true));
  if (!stream.is_object()) return Completion::normal(Value());
  Value released = error_from_message("TypeError: This readable stream reader has been released");
  // Streams §4.3.6: the reads still waiting reject, and so does "closed".
  if (rs_own(stream, kReader).is_object() && rs_own(rs_own(stream, kReader), kReleased).to_boolean()) {
    for (const Value& read : rs_take_pending_reads(stream)) settle_promise(read, false, released);
  }
  Value closed = rs_own(self, "closed");
  if (is_promise(closed) && promise_state(closed) == 0) settle_promise(closed, false, released);
  else set_property(self, "closed", new_promise(2, released));
  set_property(stream, "locked", Value::boolean(false));
  set_property(stream, kReader, Value());
  return Completion::normal(Value());
}

Completion readable_controller_enqueue(const Value& controller, const Value& chunk) {
  return controller_enqueue(controller, &chunk, 1);
}

Completion readable_controller_close(const Value& controller) { return controller_close(controller, nullptr, 0); }

Completion readable_controller_error(const Value& controller, const Value& reason) {
  return controller_error(controller, &reason, 1);
}

bool is_readable_stream(const Value& v) { return v.is_object() && rs_own(v, kController).is_object(); }

bool readable_stream_locked(const Value& stream) { return get_member(stream, "locked").to_boolean(); }

bool readable_stream_disturbed(const Value& stream) { return rs_flag(stream, kDisturbed); }

Value readable_stream_controller(const Value& stream) { return rs_own(stream, kController); }

Completion readable_stream_get_reader(const Value& stream) { return stream_get_reader(stream, nullptr, 0); }

Completion readable_stream_cancel(const Value& stream, const Value& reason) { return rs_cancel_stream(stream, reason); }

// The prelude is appended to the realm's own code vector and run from
// there, as the page entry runs its prelude: functions it makes are later
// called from promise jobs, which run on that vector.
Completion run_streams_prelude(Vm& vm) {
  auto program = parse_program(streams_prelude_text());
  if (!program) return Completion::thrown_value(error_from_message("SyntaxError: " + program.error()));
  const uint64_t start = vm.compiler.size();
  (void)vm.compiler.compile_program(*program, true, true);
  return enter_interpreter(vm, vm.compiler.code, start, {}, Env::new_root());
}

}  // namespace js
