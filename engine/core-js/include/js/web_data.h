#pragma once
// Data that scripts hand around: the structured clone (`structuredClone`,
// MessageChannel ports on one thread), Blob, File and FileReader, and the
// text codecs (base64 with atob and btoa, TextEncoder, TextDecoder, the
// strict data: URL decoder).
//
// The clone walks with its own work list, so the depth of the input never
// decides native stack use; a `CloneMemo` keeps cycles and shared parts
// shared. A Blob's bytes live in one counted byte buffer that slices and
// clones share. FileReader results are worked out when the read starts and
// handed over, with their events, by one queued job.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "js/buffers.h"
#include "js/value.h"

namespace js {

class GlobalBindings;
struct ByteBuffer;

// ---- structured clone ----

// The clones made so far in one clone operation, by source cell.
struct CloneMemo {
  std::unordered_map<const HeapCell*, Value> clones;
  // The stores of the buffers being transferred, each with the store its
  // clone holds (the views over them clone over the same).
  std::unordered_map<const ByteBuffer*, Rc<ByteBuffer>> transferred;
};
// The clone of `value`, or a thrown DataCloneError.
Completion structured_clone(const Value& value, CloneMemo& memo);
// An error named "DataCloneError" whose message is `what` + " could not be cloned".
Value data_clone_error(std::string_view what);
Completion structured_clone_global(const Value& self, const Value* args, size_t argc);
Value structured_clone_function();
void install_structured_clone(GlobalBindings& globals);

// ---- message channels ----

Value message_channel_constructor();
void install_message_channel(GlobalBindings& globals);
Completion message_channel_construct(const Value& self, const Value* args, size_t argc);
Value make_message_port(uint32_t id, uint32_t partner);
Completion message_port_post(const Value& self, const Value* args, size_t argc);
Completion message_port_close(const Value& self, const Value* args, size_t argc);
Completion message_port_add_listener(const Value& self, const Value* args, size_t argc);
Completion message_port_remove_listener(const Value& self, const Value* args, size_t argc);
void port_registry_add(uint32_t id, Value port);
// A page start: every port and every BroadcastChannel is forgotten.
void port_registry_clear();

// ---- broadcast channels ----

Completion broadcast_channel_construct(const Value& self, const Value* args, size_t argc);
void broadcast_channels_clear();
// `target` is a port, or a node wrapper for a window's postMessage (its
// messages carry the sender's origin and the window as their source).
void port_queue_push(Value target, Value message, Value source = Value::null(), std::string origin = {});
void port_queue_clear();
// The oldest queued (port, message), taken off the queue; none when empty.
struct QueuedPortMessage {
  Value port;
  Value data;
  Value source;
  std::string origin;
};
std::optional<QueuedPortMessage> message_port_deliver();

// ---- Blob, File, FileReader ----

// A Blob over `length` bytes of `buffer` from `offset` (shared, not copied).
Value make_blob_object(Rc<ByteBuffer> buffer, uint64_t offset, uint64_t length, std::string type);
Value make_blob_object(std::vector<uint8_t> bytes, std::string type);
// A File (File API §4): a Blob with its name and modification time.
Value make_file_object(std::vector<uint8_t> bytes, std::string type, std::string name, double last_modified);
// The current time in milliseconds since 1970 (what Date.now() reads): a
// File's lastModified when nobody gives one (File API §4.1).
double file_time_now();
bool is_file_object(const Value& v);
// The bytes a Blob covers (a view into its buffer, valid while the Blob
// lives), or none for anything else.
std::optional<std::span<const uint8_t>> blob_view(const Value& v);
std::optional<std::vector<uint8_t>> blob_bytes(const Value& v);
// A Blob (or File, with its name and dates) over the same bytes.
Value clone_blob(const Value& blob);
std::vector<uint8_t> blob_part_bytes(const Value& part);
std::vector<uint8_t> concat_blob_parts(const Value& parts);
std::string blob_options_type(const Value& options);
Value file_api_constructor(std::string_view name);
void install_file_api(GlobalBindings& globals);
Completion blob_construct(const Value& self, const Value* args, size_t argc);
Completion file_construct(const Value& self, const Value* args, size_t argc);
Completion file_reader_construct(const Value& self, const Value* args, size_t argc);
// A read result (text, data URL, binary string) longer than this many bytes
// ends the read with an "error" event (NotReadableError).
inline constexpr size_t kMaxReadResultBytes = size_t{1} << 30;

// ---- codecs ----

// ToString of a script value into `out`, running the object's conversion
// methods when a script is running; the thrown value when one throws.
std::optional<Completion> script_text(const Value& v, std::string& out);
// A script string as a USVString (WebIDL §3.2.10): lone surrogates, kept
// as their three-byte forms, become U+FFFD.
std::string usv_text(std::string text);
std::string base64_encode(std::span<const uint8_t> bytes);
// Unicode white space is dropped and every trailing "=" stripped; none when
// another character outside the alphabet (an inner "=" too) remains.
std::optional<std::vector<uint8_t>> base64_decode(std::string_view text);

struct DataUrl {
  std::string media_type;
  std::vector<uint8_t> body;
};
// None unless the text is "data:" (lower case), a header, "," and a body
// that decodes (";base64" at the header's end: base64, else percent escapes).
std::optional<DataUrl> decode_data_url(std::string_view text);

enum class TextCodec : uint8_t { Utf8, Utf16Le, Utf16Be };
// The codec and canonical name a TextDecoder label names (ASCII white space
// around it ignored, case ignored); a label it does not know decodes as
// UTF-8 and keeps its lower-cased text as the name.
struct DecoderLabel {
  TextCodec codec;
  std::string name;
};
DecoderLabel decoder_label(std::string_view label);
// A decoder's carried state between streamed calls: bytes of an unfinished
// sequence and whether the stream's start (its byte-order mark) is behind.
struct DecodeState {
  uint8_t pending[4] = {};
  uint8_t pending_count = 0;
  bool started = false;
};
// Appends the decoded text (UTF-8) of `bytes` to `out`; malformed input
// becomes U+FFFD (one per maximal subpart). With `stream` an unfinished
// sequence at the end is kept in `state` for the next call.
void text_decode(TextCodec codec, std::span<const uint8_t> bytes, bool stream, bool ignore_bom, DecodeState& state,
                 std::string& out);
void install_text_codecs(GlobalBindings& globals);
Value text_codec_constructor(std::string_view name);
Completion atob(const Value& self, const Value* args, size_t argc);
Completion btoa(const Value& self, const Value* args, size_t argc);

}  // namespace js
