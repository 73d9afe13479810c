#pragma once
// Readable streams (WHATWG Streams §4): the default controller and reader
// as plain script objects whose state lives in hidden "__rs_" properties,
// with reads that wait for the next enqueue, close or error. The script
// prelude adds WritableStream, TransformStream and the text codec streams
// on top of the native ReadableStream.
#include <optional>

#include "js/value.h"

namespace js {

struct Vm;

// A new readable stream over `source` (undefined for none); "start" is
// not called here (the ReadableStream constructor calls it).
Value make_readable_stream(const Value& source);
// The global ReadableStream: the stream of its first argument, with the
// source's start run at once (Streams §4.2.4); a throw in start is thrown.
Completion readable_stream_construct(const Value& self, const Value* args, size_t argc);
// A reader's read(): a promise of {value, done}, settled at once when a chunk
// is queued or the stream ended, else when the next enqueue, close or
// error comes.
Completion readable_stream_call(Vm& vm, const Value& reader);
// The oldest queued chunk of `stream`, taken off its queue.
std::optional<Value> readable_stream_dequeue(const Value& stream);
// A stream that hands out `chunk` and then ends.
Value readable_stream_from_chunk(const Value& chunk);
// A stream whose source is `source` with `pull` as its pull native.
Value readable_stream_with_pull(const Value& source, NativeFn pull);
// A controller's enqueue(chunk) and close(), for natives that feed a stream.
Completion readable_controller_enqueue(const Value& controller, const Value& chunk);
Completion readable_controller_close(const Value& controller);
Completion readable_controller_error(const Value& controller, const Value& reason);
// Whether `v` is a ReadableStream (it has a controller).
bool is_readable_stream(const Value& v);
// Streams §4.2 IsReadableStreamLocked, and whether a read or a cancel has
// reached the stream ([[disturbed]]).
bool readable_stream_locked(const Value& stream);
bool readable_stream_disturbed(const Value& stream);
// The stream's default controller.
Value readable_stream_controller(const Value& stream);
// getReader() with no options: the TypeError when the stream is locked.
Completion readable_stream_get_reader(const Value& stream);
// Streams §4.5.4 ReadableStreamCancel, whoever holds the lock: a promise
// that follows the source's cancel.
Completion readable_stream_cancel(const Value& stream, const Value& reason);
// Streams §4.9.1 ReadableStreamDefaultTee with cloneForBranch2: the stream
// locked to a reader whose chunks go to both branches, each chunk as it is
// to the first and its structured clone to the second. Gives the first
// branch and puts the second in `second`; once both branches are cancelled
// the stream is, with the two reasons in an Array.
Completion readable_stream_tee(const Value& stream, Value& second);
// Fetch §2.2 "fully read" a body stream: every chunk through a reader of
// its own, a promise fulfilled with an ArrayBuffer of their bytes once the
// stream closes; rejected with the stream's error, or a TypeError for a
// chunk that is not a Uint8Array or bytes past kMaxStreamReadBytes.
Value read_all_stream_bytes(const Value& stream);
inline constexpr size_t kMaxStreamReadBytes = size_t(256) << 20;
// A reader's releaseLock(): unlocks the stream and rejects the reads that
// wait (Streams §4.3.6 ReadableStreamDefaultReaderRelease); never throws.
Completion stream_reader_release_lock(const Value& self, const Value* args, size_t argc);
// The script prelude: WritableStream, TransformStream, TextEncoderStream and
// TextDecoderStream, each defined only when the global is not a function.
std::string_view streams_prelude_text();
Completion run_streams_prelude(Vm& vm);
// The globals the prelude makes, space separated, in the order it makes them.
inline constexpr std::string_view kStreamsPreludeGlobals =
    "ByteLengthQueuingStrategy CountQueuingStrategy WritableStream TransformStream TextEncoderStream TextDecoderStream";

}  // namespace js
