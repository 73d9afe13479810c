// Blob, File and FileReader (W3C File API). A Blob is a plain object whose
// hidden "__blob__" is a Uint8Array over its bytes: slices and clones view
// the same counted byte buffer, so no byte is copied until script asks for
// them (text(), arrayBuffer(), bytes(), a FileReader read).
//
// A read runs as two tasks of the event loop (File API §6.4 "read
// operation"): the first fires "loadstart", the second works out the
// result and fires "progress", then "load" (or "error") and "loadend".
// abort() in between cancels the second and fires "abort" and "loadend"
// at once. readyState is 1 (LOADING) from the read call until the result
// is in.
#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "base/utf8.h"
#include "js/buffers.h"
#include "js/conversions.h"
#include "js/builtins.h"
#include "js/event_loop.h"
#include "js/event_objects.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/realm.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"
#include "js/web_data.h"

namespace js {

namespace {

// The readyState values. Script sees the same numbers as EMPTY, LOADING and DONE on the
// constructor and on each reader.
constexpr double kEmpty = 0, kLoading = 1, kDone = 2;

// The mode travels from the read call to the second task as a number in the read's record and is
// cast back there, so the values here must match on both sides.
enum class ReadMode : uint8_t { Text = 0, DataUrl = 1, ArrayBuffer = 2, BinaryString = 3 };

std::string utf8_decoded(std::span<const uint8_t> bytes) {
  return base::utf8_decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A type as File API §3.1 keeps it: lower-cased, or empty when it holds a
// character outside U+0020..U+007E.
std::string blob_type_text(const Value& v) {
  // The test runs over the bytes of the text, so a character outside ASCII, whose UTF-8 bytes are
  // all 0x80 or more, empties the whole type instead of being dropped alone. "Text/Plain" becomes
  // "text/plain".
  std::string text = v.to_string();
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return {};
  return base::to_ascii_lower(text);
}

// Merges "not a Blob" and "an empty Blob" into an empty span, for callers that need no error. The
// span borrows the blob's buffer, so the blob must outlive it.
std::span<const uint8_t> view_or_empty(const Value& v) {
  std::optional<std::span<const uint8_t>> view = blob_view(v);
  return view ? *view : std::span<const uint8_t>();
}

// The bytes are copied because script can write to the returned array, while the blob's buffer may
// be shared with slices and clones.
Value uint8_array_copy(std::span<const uint8_t> bytes) {
  return make_typed_array(TypedArrayKind::Uint8, new_array_buffer(std::vector<uint8_t>(bytes.begin(), bytes.end())),
                          0, bytes.size());
}

Completion blob_text(const Value& self, const Value*, size_t) {
  return Completion::normal(new_promise(1, Value::from_string(utf8_decoded(view_or_empty(self)))));
}

Completion blob_array_buffer(const Value& self, const Value*, size_t) {
  // A receiver that is not a Blob is read as zero bytes here, as in text() and bytes(). The copy
  // keeps script's writes to the ArrayBuffer away from the shared blob bytes.
  std::span<const uint8_t> bytes = view_or_empty(self);
  return Completion::normal(new_promise(1, array_buffer_from_bytes(std::vector<uint8_t>(bytes.begin(), bytes.end()))));
}

Completion blob_uint8_bytes(const Value& self, const Value*, size_t) {
  return Completion::normal(new_promise(1, uint8_array_copy(view_or_empty(self))));
}

// A slice bound (File API §3.3.1): negative counts from the end, both ends
// clamped to the size; NaN counts as 0.
uint64_t slice_bound(const Value& v, uint64_t size, uint64_t absent) {
  // `absent` is the default of the bound asked for: 0 for the start, the size for the end.
  if (v.is_undefined()) return absent;
  double x = std::trunc(v.to_number());
  // NaN has to go before the casts below, since converting it to an integer is undefined
  // behaviour. Infinities need no case of their own because max and min clamp them first.
  if (std::isnan(x)) return 0;
  const double n = static_cast<double>(size);
  // With size 10, -3 gives 7 and -20 gives 0; on the line below, 25 gives 10.
  if (x < 0) return static_cast<uint64_t>(std::max(n + x, 0.0));
  return static_cast<uint64_t>(std::min(x, n));
}

Completion blob_slice(const Value& self, const Value* args, size_t argc) {
  TypedArrayBuffer view = is_blob(self) ? typed_array_view_buffer(get_member(self, "__blob__")) : TypedArrayBuffer{};
  std::span<const uint8_t> bytes = view_or_empty(self);
  const uint64_t size = bytes.size();
  const uint64_t start = slice_bound(arg_at(args, argc, 0), size, 0);
  uint64_t end = slice_bound(arg_at(args, argc, 1), size, size);
  // Crossed bounds make an empty slice: slice(6, 2) becomes start 6 and end 6. Without this the
  // unsigned `end - start` would wrap to a huge length.
  if (end < start) end = start;
  const Value& type_arg = arg_at(args, argc, 2);
  // The slice does not take over the source's type; with no third argument its type is empty.
  std::string type = type_arg.is_undefined() ? std::string() : blob_type_text(type_arg);
  if (!view.buffer) return Completion::normal(make_blob_object(std::vector<uint8_t>{}, std::move(type)));
  // Offsets are relative to the shared buffer, not to this blob, so the view's own offset is
  // added. For a blob that begins at byte 100, slice(10, 30) views 20 bytes from byte 110, and
  // slices of slices stay one level deep.
  return Completion::normal(make_blob_object(view.buffer, view.byte_offset + start, end - start, std::move(type)));
}

// Only the exact text "native" turns conversion on; a missing option or another value leaves line
// endings alone.
bool native_endings(const Value& options) {
  return options.is_object() && get_member(options, "endings").to_string() == "native";
}

// Line endings as this platform writes them (File API §3.1.2 "convert
// line endings to native"): CR LF and lone CR become LF.
std::string native_line_endings(std::string_view text) {
  std::string out;
  // The output is never longer than the input, since each step writes one character for one or two
  // read.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      // Skips the LF of a CR LF pair so that it yields one LF: "a\r\nb\rc" becomes "a\nb\nc".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Appends the bytes of one part; a string conversion that throws is returned.
std::optional<Completion> append_part_bytes(const Value& part, bool native, std::vector<uint8_t>& out) {
  // Blobs are tried first, then buffer sources, and what is left is converted to text. Both byte
  // kinds are appended as they are and return before the line-ending step, so "native" changes
  // text parts only.
  std::optional<std::span<const uint8_t>> view = blob_view(part);
  if (!view) view = buffer_source_view(part);
  if (view) {
    out.insert(out.end(), view->begin(), view->end());
    return std::nullopt;
  }
  std::string text;
  // Converting a script value can run script and throw. `out` then still holds the parts before
  // this one: the constructors drop them, while blob_part_bytes and concat_blob_parts return them.
  if (std::optional<Completion> thrown = script_text(part, text)) return thrown;
  text = usv_text(std::move(text));
  if (native) text = native_line_endings(text);
  out.insert(out.end(), text.begin(), text.end());
  return std::nullopt;
}

// The parts: an Array's elements, an iterable object's values (WebIDL
// sequence<BlobPart>), else the one value as a single part.
std::optional<Completion> concat_parts(const Value& parts, bool native, std::vector<uint8_t>& out) {
  // No parts argument makes an empty Blob, not one that holds the text "undefined".
  if (parts.is_undefined()) return std::nullopt;
  std::vector<Value> items;
  if (parts.is_array()) {
    // The elements are copied because converting one of them can run script that changes the array
    // during the walk below.
    items = parts.array_data()->items;
  } else if (Vm* vm = current_vm(); vm && parts.is_object() && !is_blob(parts) && !buffer_source_view(parts) &&
                                    is_callable(get_member(parts, "@@iterator"))) {
    CollectedValues collected = collect_iterable(*vm, parts);
    if (collected.thrown) return Completion::thrown_value(std::move(collected.error));
    items = std::move(collected.values);
  } else {
    return append_part_bytes(parts, native, out);
  }
  for (const Value& item : items)
    if (std::optional<Completion> thrown = append_part_bytes(item, native, out)) return thrown;
  return std::nullopt;
}

// ---- FileReader ----

Value progress_event(const Value& reader, std::string_view type, uint64_t loaded, uint64_t total) {
  // One event object is built per dispatch and handed to the handler and every listener, so a
  // change that one of them makes to it is seen by the next.
  return Value::object_from_pairs({{"type", Value::from_str(type)},
                                   {"target", reader},
                                   {"currentTarget", reader},
                                   {"lengthComputable", Value::boolean(true)},
                                   {"loaded", Value::number(static_cast<double>(loaded))},
                                   {"total", Value::number(static_cast<double>(total))},
                                   {"bubbles", Value::boolean(false)},
                                   {"cancelable", Value::boolean(false)},
                                   event_interface_field(EventInterface::ProgressEvent)});
}

// Fires one event at a reader: its "on" + type handler, then the listeners
// registered for the type, as they are now. A handler's exception is
// dropped; the next handler still runs.
void dispatch_reader_event(const Value& reader, std::string_view type, uint64_t loaded, uint64_t total) {
  Vm* vm = current_vm();
  if (!vm || !reader.is_object()) return;
  Value event = progress_event(reader, type, loaded, total);
  Value handler = get_member(reader, "on" + std::string(type));
  if (is_callable(handler)) (void)call_function(*vm, handler, reader, &event, 1);
  // Read after the handler has run, so a listener that the handler adds for this type is still
  // called for this event.
  Value listeners = get_member(reader, "__listeners__");
  if (!listeners.is_array()) return;
  // A copy, since listeners may add or remove others while it is walked. One removed by an earlier
  // listener is still called this time, and one added by a listener waits for the next event.
  const std::vector<Value> records = listeners.array_data()->items;
  for (const Value& record : records) {
    if (!record.is_array()) continue;
    const std::vector<Value>& pair = record.array_data()->items;
    if (pair.size() < 2 || pair[0].to_string() != type) continue;
    (void)call_event_listener(*vm, pair[1], reader, event);
  }
}

// The number of the reader's current read. Each read and each effective abort raises it, so a
// queued task whose record holds another number knows that its read is over.
double read_id(const Value& reader) { return get_member(reader, "__read_id__").to_number(); }

// Queues `step` as a task with the read's record (the loop's timer queue at
// no delay, so it runs after the current script and its jobs).
void queue_read_task(NativeFn step, Value record) {
  Vm* vm = current_vm();
  if (!vm) return;
  // The arguments as a timer call takes them: the function, the delay, then a value passed on to
  // the function, which is how the step finds the record as its first argument.
  Value args[] = {shared_native(step), Value::number(0), std::move(record)};
  (void)schedule_timer(*vm, args, 3, false);
}

// The result of a read, or none when it is over the string bound.
std::optional<Value> read_result(std::span<const uint8_t> bytes, ReadMode mode, const Value& blob) {
  // Modes that build a string check its size before building it, so an oversized blob is refused
  // without the memory being spent. ArrayBuffer has no bound here.
  switch (mode) {
    case ReadMode::Text: {
      if (bytes.size() > kMaxReadResultBytes) return std::nullopt;
      std::string text = utf8_decoded(bytes);
      // Checked again because decoding can lengthen the text: an invalid byte replaced by U+FFFD
      // takes three bytes in UTF-8.
      if (text.size() > kMaxReadResultBytes) return std::nullopt;
      return Value::from_string(std::move(text));
    }
    case ReadMode::DataUrl: {
      std::string type = get_member(blob, "type").to_string();
      // A missing type property converts to the text "undefined", so that is treated like an empty
      // type and gets the generic one.
      if (type.empty() || type == "undefined") type = "application/octet-stream";
      // An estimate made before encoding: base64 writes 4 characters for 3 bytes, so 3000 bytes
      // count as 4000, plus the type and a fixed allowance for the text around it.
      if (bytes.size() / 3 * 4 + type.size() + 16 > kMaxReadResultBytes) return std::nullopt;
      return Value::from_string("data:" + type + ";base64," + base64_encode(bytes));
    }
    // Copied so that script can write to the result without changing the blob's shared bytes.
    case ReadMode::ArrayBuffer: return array_buffer_from_bytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    case ReadMode::BinaryString: {
      // Half the bound, because a byte of 0x80 or more takes two bytes in the result.
      if (bytes.size() > kMaxReadResultBytes / 2) return std::nullopt;
      std::string out;
      out.reserve(bytes.size() * 2);
      for (uint8_t b : bytes) {
        if (b < 0x80) {
          out.push_back(static_cast<char>(b));
        } else {
          // Each byte becomes the character of the same number, written in UTF-8. Byte 0xE9 gives
          // 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9, which script reads as one character, U+00E9.
          out.push_back(static_cast<char>(0xC0 | (b >> 6)));
          out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
      }
      return Value::from_string(std::move(out));
    }
  }
  return std::nullopt;
}

// State and error are stored before the events, so a handler sees the finished reader. `result` is
// still null from the start of the read.
void fail_read(const Value& reader, Value error) {
  set_property(reader, "readyState", Value::number(kDone));
  set_property(reader, "error", std::move(error));
  dispatch_reader_event(reader, "error", 0, 0);
  // The error handler may have started another read on this reader. The state is then LOADING
  // again, and "loadend" is left out because the new read will fire its own.
  if (get_member(reader, "readyState").to_number() != kLoading) dispatch_reader_event(reader, "loadend", 0, 0);
}

// The second task: the result and its events.
Completion file_reader_finish(const Value&, const Value* args, size_t argc) {
  const Value& record = arg_at(args, argc, 0);
  Value reader = get_member(record, "reader");
  // The reader has moved on since this task was queued. Read 1 aborted makes the id 2, and a new
  // read makes it 3; the task that still carries 1 must not touch the reader.
  if (read_id(reader) != get_member(record, "id").to_number()) return Completion::normal(Value());  // aborted
  Value blob = get_member(record, "blob");
  // Only here does an argument that is not a Blob show: it passes the read call and the first task
  // and ends as an error event. An empty Blob gives an empty span and succeeds.
  std::optional<std::span<const uint8_t>> bytes = blob_view(blob);
  if (!bytes) {
    fail_read(reader, new_dom_exception("NotFoundError", "FileReader: argument is not a Blob"));
    return Completion::normal(Value());
  }
  const uint64_t total = bytes->size();
  dispatch_reader_event(reader, "progress", total, total);
  // The "progress" handlers ran script that may have aborted the read, so the id is compared again
  // before the result is worked out and stored.
  if (read_id(reader) != get_member(record, "id").to_number()) return Completion::normal(Value());
  std::optional<Value> result = read_result(*bytes, static_cast<ReadMode>(get_member(record, "mode").to_number()), blob);
  if (!result) {
    fail_read(reader, new_dom_exception("NotReadableError", "FileReader: result too large"));
    return Completion::normal(Value());
  }
  // State and result are in place before "load" fires, because handlers read `result` from the
  // reader.
  set_property(reader, "readyState", Value::number(kDone));
  set_property(reader, "result", std::move(*result));
  dispatch_reader_event(reader, "load", total, total);
  // A "load" handler that starts the next read leaves the reader LOADING, and the "loadend" of
  // this read is skipped.
  if (get_member(reader, "readyState").to_number() != kLoading) dispatch_reader_event(reader, "loadend", total, total);
  return Completion::normal(Value());
}

// The first task: "loadstart", then the second task is queued.
Completion file_reader_start(const Value&, const Value* args, size_t argc) {
  const Value& record = arg_at(args, argc, 0);
  Value reader = get_member(record, "reader");
  // abort() may have come between the read call and this task; then not even "loadstart" is fired.
  if (read_id(reader) != get_member(record, "id").to_number()) return Completion::normal(Value());
  const uint64_t total = view_or_empty(get_member(record, "blob")).size();
  dispatch_reader_event(reader, "loadstart", 0, total);
  // A "loadstart" handler may abort, and without this check the second task would be queued for a
  // read that has already ended.
  if (read_id(reader) != get_member(record, "id").to_number()) return Completion::normal(Value());
  // The same record goes on to the second task, so both compare against the id given by the read
  // call.
  queue_read_task(file_reader_finish, record);
  return Completion::normal(Value());
}

Completion file_reader_read(const Value& self, const Value* args, size_t argc, ReadMode mode) {
  if (!self.is_object()) return Completion::normal(Value());
  // One read at a time: the check comes before any change, so the running read is undisturbed by
  // the throw.
  if (get_member(self, "readyState").to_number() == kLoading)
    return Completion::thrown_value(new_dom_exception("InvalidStateError", "FileReader: a read is in progress"));
  // The new id and the LOADING state are set at once, while the events come later from tasks, so
  // script can attach its handlers after the read call and miss nothing.
  const double id = read_id(self) + 1;
  set_property(self, "__read_id__", Value::number(id));
  set_property(self, "readyState", Value::number(kLoading));
  set_property(self, "result", Value::null());
  set_property(self, "error", Value::null());
  // The record holds everything the two tasks need, including the reader itself.
  queue_read_task(file_reader_start, Value::object_from_pairs({{"reader", self},
                                                               {"id", Value::number(id)},
                                                               {"blob", arg_at(args, argc, 0)},
                                                               {"mode", Value::number(static_cast<double>(mode))}}));
  return Completion::normal(Value());
}

// This and the three natives below differ only in the mode; a native receives nothing but receiver
// and arguments, so each mode has its own function.
Completion file_reader_read_as_text(const Value& self, const Value* args, size_t argc) {
  return file_reader_read(self, args, argc, ReadMode::Text);
}
Completion file_reader_read_as_data_url(const Value& self, const Value* args, size_t argc) {
  return file_reader_read(self, args, argc, ReadMode::DataUrl);
}
Completion file_reader_read_as_array_buffer(const Value& self, const Value* args, size_t argc) {
  return file_reader_read(self, args, argc, ReadMode::ArrayBuffer);
}
Completion file_reader_read_as_binary_string(const Value& self, const Value* args, size_t argc) {
  return file_reader_read(self, args, argc, ReadMode::BinaryString);
}

// File API §6.2.1 abort(): a read in progress ends at once with "abort" and
// "loadend"; without one only the result is cleared.
Completion file_reader_abort(const Value& self, const Value*, size_t) {
  if (!self.is_object()) return Completion::normal(Value());
  // With no read running there is no task to cancel: the id stays, no event fires, and readyState
  // keeps its value.
  if (get_member(self, "readyState").to_number() != kLoading) {
    set_property(self, "result", Value::null());
    return Completion::normal(Value());
  }
  // Raising the id is what cancels the read: the queued task cannot be taken back, but it finds
  // another id and returns. This must come before the events, whose handlers may start a new read
  // with the next id.
  set_property(self, "__read_id__", Value::number(read_id(self) + 1));
  set_property(self, "readyState", Value::number(kDone));
  set_property(self, "result", Value::null());
  dispatch_reader_event(self, "abort", 0, 0);
  // If an "abort" handler has begun a new read, "loadend" is not fired, as it would seem to belong
  // to that read.
  if (get_member(self, "readyState").to_number() != kLoading) dispatch_reader_event(self, "loadend", 0, 0);
  return Completion::normal(Value());
}

Completion file_reader_add_event_listener(const Value& self, const Value* args, size_t argc) {
  Value listeners = get_member(self, "__listeners__");
  const Value& listener = arg_at(args, argc, 1);
  // A null or undefined listener is ignored, not an error.
  if (!listeners.is_array() || listener.is_nullish()) return Completion::normal(Value());
  // The type is stored as text, so a type given as the number 5 matches one given as "5". A record
  // is the pair [type, listener], the shape that dispatch_reader_event expects.
  Value type = Value::from_string(arg_at(args, argc, 0).to_string());
  for (const Value& record : listeners.array_data()->items)  // DOM §2.7: a listener is added once per type
    if (record.is_array() && record.array_data()->items.size() >= 2 &&
        strict_equals(record.array_data()->items[0], type) && strict_equals(record.array_data()->items[1], listener))
      return Completion::normal(Value());
  listeners.array_data()->items.push_back(Value::new_array({std::move(type), listener}));
  return Completion::normal(Value());
}

Completion file_reader_remove_event_listener(const Value& self, const Value* args, size_t argc) {
  Value listeners = get_member(self, "__listeners__");
  if (!listeners.is_array()) return Completion::normal(Value());
  Value type = Value::from_string(arg_at(args, argc, 0).to_string());
  const Value& listener = arg_at(args, argc, 1);
  std::vector<Value>& items = listeners.array_data()->items;
  // Matching records are moved aside instead of being destroyed in the loop, so they are released
  // only on return, after the list is whole again. The remaining listeners keep their order, which
  // is the order they are called in.
  std::vector<Value> kept, removed;
  for (Value& record : items) {
    bool match = record.is_array() && record.array_data()->items.size() >= 2 &&
                 strict_equals(record.array_data()->items[0], type) &&
                 strict_equals(record.array_data()->items[1], listener);
    (match ? removed : kept).push_back(std::move(record));
  }
  items = std::move(kept);
  return Completion::normal(Value());
}

// Calling a constructor without `new` is a TypeError (WebIDL §3.7.1).
Completion construct_only(const Value&, const Value*, size_t) {
  return throw_error("TypeError: Illegal constructor: use the 'new' operator");
}

// `new` runs "__construct__", and a call without it runs construct_only, which throws. `states`
// adds the readyState constants, which only FileReader has.
Value constructor_object(NativeFn construct, std::string_view brand, bool states) {
  std::vector<std::pair<std::string, Value>> pairs{{"__construct__", Value::new_native(construct)},
                                                   {"__call__", Value::new_native(construct_only)},
                                                   {"__brand__", Value::from_str(brand)}};
  if (states) {
    pairs.emplace_back("EMPTY", Value::number(kEmpty));
    pairs.emplace_back("LOADING", Value::number(kLoading));
    pairs.emplace_back("DONE", Value::number(kDone));
  }
  return Value::object_from_plain_pairs(std::move(pairs));
}

}  // namespace

// Makes a view over a buffer that others may share, without copying. `offset` and `length` count
// bytes of that buffer, and `size` is a plain property fixed here.
Value make_blob_object(Rc<ByteBuffer> buffer, uint64_t offset, uint64_t length, std::string type) {
  Value view = make_typed_array_over(TypedArrayKind::Uint8, std::move(buffer), offset, length);
  return Value::object_from_plain_pairs({{"__blob__", std::move(view)},
                                         {"__class__", Value::from_str("Blob")},
                                         {"size", Value::number(static_cast<double>(length))},
                                         {"type", Value::from_string(std::move(type))},
                                         {"text", shared_native(blob_text)},
                                         {"arrayBuffer", shared_native(blob_array_buffer)},
                                         {"bytes", shared_native(blob_uint8_bytes)},
                                         {"slice", shared_native(blob_slice)}});
}

Value make_blob_object(std::vector<uint8_t> bytes, std::string type) {
  // Taken before the bytes are moved away, after which the vector's size can no longer be relied
  // on.
  const uint64_t length = bytes.size();
  Rc<ByteBuffer> buffer = bytes_table_get(new_array_buffer(std::move(bytes)));
  if (!buffer) buffer = allocate_byte_buffer(0);
  const uint64_t covered = buffer ? length : 0;
  return make_blob_object(std::move(buffer), 0, covered, std::move(type));
}

// None means "not a Blob", while a Blob without a buffer gives an empty span; file_reader_finish
// relies on the difference. The span points into the counted buffer and is good only while
// something, normally the blob, holds that buffer.
std::optional<std::span<const uint8_t>> blob_view(const Value& v) {
  if (!is_blob(v)) return std::nullopt;
  TypedArrayBuffer view = typed_array_view_buffer(get_member(v, "__blob__"));
  if (!view.buffer) return std::span<const uint8_t>();
  const uint64_t size = view.buffer->size();
  // Offset and length are cut to what the buffer has, so the span cannot run past its end: offset
  // 8 and length 5 over 10 bytes give 2 bytes.
  const uint64_t offset = std::min<uint64_t>(view.byte_offset, size);
  const uint64_t length = std::min<uint64_t>(view.length, size - offset);
  return std::span<const uint8_t>(view.buffer->data() + offset, length);
}

// Copies the bytes out, for callers that need them longer than the blob lives.
std::optional<std::vector<uint8_t>> blob_bytes(const Value& v) {
  std::optional<std::span<const uint8_t>> view = blob_view(v);
  if (!view) return std::nullopt;
  return std::vector<uint8_t>(view->begin(), view->end());
}

// Expects a Blob. The clone is a separate object over the same buffer, with the length as clamped
// by blob_view; properties that script added to the original are not carried over.
Value clone_blob(const Value& blob) {
  TypedArrayBuffer view = typed_array_view_buffer(get_member(blob, "__blob__"));
  std::span<const uint8_t> bytes = view_or_empty(blob);
  Value copy = view.buffer ? make_blob_object(view.buffer, view.byte_offset, bytes.size(),
                                              get_member(blob, "type").to_string())
                           : make_blob_object(std::vector<uint8_t>{}, get_member(blob, "type").to_string());
  // make_blob_object tags its result as "Blob", so for a File the three extra fields and the tag
  // are put back.
  if (get_member(blob, "__class__").to_string() == "File") {
    set_property(copy, "name", get_member(blob, "name"));
    set_property(copy, "webkitRelativePath", get_member(blob, "webkitRelativePath"));
    set_property(copy, "lastModified", get_member(blob, "lastModified"));
    set_property(copy, "__class__", Value::from_str("File"));
  }
  return copy;
}

// For native callers with no way to pass on a script exception: a part whose conversion throws
// adds nothing. Line endings are left as they are.
std::vector<uint8_t> blob_part_bytes(const Value& part) {
  std::vector<uint8_t> out;
  (void)append_part_bytes(part, false, out);
  return out;
}

// Like blob_part_bytes, but over a whole parts value; a throw ends the walk and the bytes gathered
// before it are returned.
std::vector<uint8_t> concat_blob_parts(const Value& parts) {
  std::vector<uint8_t> out;
  (void)concat_parts(parts, false, out);
  return out;
}

std::string blob_options_type(const Value& options) {
  if (!options.is_object()) return {};
  Value type = get_member(options, "type");
  // A null type is treated as absent instead of becoming the text "null".
  if (type.is_nullish()) return {};
  return blob_type_text(type);
}

Completion blob_construct(const Value&, const Value* args, size_t argc) {
  const Value& options = arg_at(args, argc, 1);
  std::vector<uint8_t> bytes;
  // Parts whose conversion throws make the constructor throw the same value, and no Blob is made.
  if (std::optional<Completion> thrown = concat_parts(arg_at(args, argc, 0), native_endings(options), bytes))
    return *thrown;
  return Completion::normal(make_blob_object(std::move(bytes), blob_options_type(options)));
}

double file_time_now() { return page_date_now_ms(); }

Completion file_construct(const Value&, const Value* args, size_t argc) {
  const Value& options = arg_at(args, argc, 2);
  std::vector<uint8_t> bytes;
  if (std::optional<Completion> thrown = concat_parts(arg_at(args, argc, 0), native_endings(options), bytes))
    return *thrown;
  // Undefined, whether from missing options or a missing field, means the current time. A given
  // number loses its fraction, so 12.9 becomes 12.
  Value modified = options.is_object() ? get_member(options, "lastModified") : Value();
  return Completion::normal(make_file_object(std::move(bytes), blob_options_type(options),
                                             arg_at(args, argc, 1).to_string(),
                                             modified.is_undefined() ? file_time_now() : std::trunc(modified.to_number())));
}

Value make_file_object(std::vector<uint8_t> bytes, std::string type, std::string name, double last_modified) {
  // A File is a Blob object with three more fields and its class tag overwritten, so it keeps the
  // hidden byte view and Blob's methods.
  Value file = make_blob_object(std::move(bytes), std::move(type));
  set_property(file, "name", Value::from_string(std::move(name)));
  set_property(file, "webkitRelativePath", Value::from_str(""));
  set_property(file, "lastModified", Value::number(last_modified));
  set_property(file, "__class__", Value::from_str("File"));
  return file;
}

bool is_file_object(const Value& v) { return v.is_object() && class_tag_is(v.props(), "File"); }

Completion file_reader_construct(const Value&, const Value*, size_t) {
  // Each reader gets its own listener array and an id of 0, so its first read has id 1. The
  // handler slots start as null, which dispatch passes over until script sets a function.
  return Completion::normal(Value::object_from_plain_pairs(
      {{"__class__", Value::from_str("FileReader")},
       {"readyState", Value::number(kEmpty)},
       {"result", Value::null()},
       {"error", Value::null()},
       {"onload", Value::null()},
       {"onloadend", Value::null()},
       {"onerror", Value::null()},
       {"onprogress", Value::null()},
       {"onabort", Value::null()},
       {"onloadstart", Value::null()},
       {"__listeners__", Value::new_array({})},
       {"readAsText", shared_native(file_reader_read_as_text)},
       {"readAsDataURL", shared_native(file_reader_read_as_data_url)},
       {"readAsArrayBuffer", shared_native(file_reader_read_as_array_buffer)},
       {"readAsBinaryString", shared_native(file_reader_read_as_binary_string)},
       {"abort", shared_native(file_reader_abort)},
       {"addEventListener", shared_native(file_reader_add_event_listener)},
       {"removeEventListener", shared_native(file_reader_remove_event_listener)},
       {"EMPTY", Value::number(kEmpty)},
       {"LOADING", Value::number(kLoading)},
       {"DONE", Value::number(kDone)},
       {"__read_id__", Value::number(0)}}));
}

// An unknown name gives undefined. Every call builds a new constructor object, so two calls for
// one name do not return the same object.
Value file_api_constructor(std::string_view name) {
  if (name == "Blob") return constructor_object(blob_construct, "Blob", false);
  if (name == "File") return constructor_object(file_construct, "File", false);
  if (name == "FileReader") return constructor_object(file_reader_construct, "FileReader", true);
  return Value();
}

void install_file_api(GlobalBindings& globals) {
  for (std::string_view name : {"Blob", "File", "FileReader"}) globals[std::string(name)] = file_api_constructor(name);
}

}  // namespace js
