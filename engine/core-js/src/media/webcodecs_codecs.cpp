// The WebCodecs codec objects: the slots and state machine the four codec
// interfaces share (flush, reset, close, sequence ids, delivery of outputs as
// queued jobs), the PCM and G.711 audio decoder, the PCM audio encoder, the
// VP8 video decoder over the engine's own decoder, the refusing video
// encoder, the per-thread VP8 decoder table and the nine globals.
#include <cmath>
#include <limits>
#include <unordered_map>

#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"
#include "js/webcodecs.h"
#include "media/webcodecs_values.h"

namespace js {

namespace {

// Counts from 1 so that an id above zero always means one that was handed out;
// webcodecs_release_codec_state relies on this. Audio encoders and video decoders on a thread draw
// from the same counter.
thread_local uint64_t t_next_codec_seq_id = 1;

// VP8_DECODER_STATES: one decoder per configuration, by sequence id.
struct Vp8DecoderTable {
  // Only VP8 decoders have entries. An audio encoder also holds an id but puts nothing in here, so
  // looking its id up finds nothing.
  std::unordered_map<uint64_t, media::Vp8Decoder> states;
  bool borrowed = false;
};
thread_local Vp8DecoderTable t_vp8_decoders;

// The single-owner borrow of the thread's table for one call.
class Vp8TableBorrow {
 public:
  Vp8TableBorrow() {
    // A second borrow while one is alive stops the process, since an insert or erase inside it
    // could invalidate the iterator or reference the outer call holds. Functions that borrow must
    // therefore not call each other until their own borrow has ended.
    if (t_vp8_decoders.borrowed) __builtin_trap();
    t_vp8_decoders.borrowed = true;
  }
  ~Vp8TableBorrow() { t_vp8_decoders.borrowed = false; }
  // A copy would clear the flag when destroyed, while the first borrow was still in use.
  Vp8TableBorrow(const Vp8TableBorrow&) = delete;
  Vp8TableBorrow& operator=(const Vp8TableBorrow&) = delete;
  std::unordered_map<uint64_t, media::Vp8Decoder>& operator*() { return t_vp8_decoders.states; }
  std::unordered_map<uint64_t, media::Vp8Decoder>* operator->() { return &t_vp8_decoders.states; }
};

std::string codec_state_text(const Value& self) { return wc_own(self, "state").to_string(); }

std::string codec_text_of(const Value& config) { return wc_own(config, "codec").to_string(); }

// Script functions and engine natives are separate kinds of value, so both have to be tested for.
bool wc_is_callback(const Value& v) { return v.is_function() || v.is_heap_kind(HeapKind::Native); }

// Queues the callback in `slot` (read now) with `value`; nothing when it is
// not callable.
void wc_deliver(const Value& codec, std::string_view slot, Value value) {
  // The call is queued and not made here, so the callback's script runs after the decode or encode
  // that produced the value. Without a current Vm the value is dropped.
  if (Vm* vm = current_vm()) enqueue_microtask_call(*vm, wc_own(codec, slot), std::move(value));
}

uint64_t codec_seq_id(const Value& codec) { return webcodecs_count(wc_own(codec, "__wc_seq_id").to_number()); }

// Releases the previous configuration's state and gives the codec a fresh id.
void take_sequence_id(const Value& codec) {
  // The release has to come before the new id is stored: it finds the old decoder through
  // `__wc_seq_id`, and once that is overwritten the entry could not be reached and would keep its
  // slot.
  webcodecs_release_codec_state(codec);
  // Each configuration gets a number not used before on this thread since the last
  // webcodecs_reset, so a reconfigured codec cannot pick up an earlier decoder's reference frames.
  const uint64_t id = t_next_codec_seq_id++;
  webcodecs_set_field(codec, "__wc_seq_id", Value::number(static_cast<double>(id)));
}

// What differs between the four codecs: the kind name, the name of the queue counter, and the
// configure and work functions. Everything else about the objects is built the same way, so flush,
// reset and close can be shared. The constructors fill the fields by position, so their order
// matters.
struct CodecShape {
  std::string_view kind, queue_member;
  NativeFn configure;
  std::string_view work_member;
  NativeFn work;
};

Completion wc_make_codec(const CodecShape& shape, const Value* args, size_t argc) {
  const Value& init = arg_at(args, argc, 0);
  Value output = wc_own(init, "output");
  Value error = wc_own(init, "error");
  // Both callbacks are needed up front because results and decode failures are reported only
  // through them. One missing or not callable means no codec object is made.
  if (!wc_is_callback(output) || !wc_is_callback(error))
    return wc_throw(webcodecs_type_error(std::string(shape.kind) + ": output and error callbacks are required"));
  // A new codec has no sequence id; the first successful configure of an audio encoder or video
  // decoder gives it one. Until then a release finds nothing to drop.
  return Completion::normal(Value::object_from_pairs({
      {"__wc_kind", Value::from_str(shape.kind)},
      {"state", Value::from_str("unconfigured")},
      {std::string(shape.queue_member), Value::number(0)},
      {"__wc_output", std::move(output)},
      {"__wc_error", std::move(error)},
      {"configure", Value::new_native(shape.configure)},
      {std::string(shape.work_member), Value::new_native(shape.work)},
      {"flush", Value::new_native(codec_flush)},
      {"reset", Value::new_native(codec_reset)},
      {"close", Value::new_native(codec_close)},
  }));
}

// Narrower than the decoder's list: "ulaw" and "alaw" can be decoded but not encoded, so
// audio_codec_sample_format cannot serve as the test here.
bool audio_encoder_accepts(std::string_view codec) {
  return codec == "pcm-u8" || codec == "pcm-s16" || codec == "pcm-s32" || codec == "pcm-f32";
}

}  // namespace

// ---- shared machinery ----

void webcodecs_set_field(const Value& target, std::string_view name, Value value) {
  // A target that is not an object is ignored, so natives called with an odd `this` pass through
  // here without an error.
  if (target.is_object()) set_property(target, name, std::move(value));
}

double webcodecs_number_field(const Value& dictionary, std::string_view name, double fallback) {
  Value v = wc_own(dictionary, name);
  // Only null and undefined give the fallback. Any other value is converted, so text that is not a
  // number arrives as NaN and the caller has to deal with it.
  return v.is_nullish() ? fallback : v.to_number();
}

// Builds the error value but does not throw it. Callers wrap it in wc_throw, hand it to a promise
// or return it in a variant.
Value webcodecs_type_error(std::string_view message) {
  Value m = Value::from_str(message);
  return new_error_object("TypeError", &m, 1);
}

Value webcodecs_invalid_state_error(std::string_view message) {
  Value m = Value::from_str(message);
  return new_error_object("InvalidStateError", &m, 1);
}

uint64_t webcodecs_count(double n) { return number_to_size(n); }

void webcodecs_release_codec_state(const Value& codec) {
  const double n = wc_own(codec, "__wc_seq_id").to_number();
  // The test also fails for NaN, which covers a codec that was never given an id. The decoder
  // taken from the table is discarded at once, which frees its slot.
  if (n > 0) (void)webcodecs_take_vp8_state(webcodecs_count(n));
}

// Shows the next id without using it up.
uint64_t webcodecs_next_seq_id() { return t_next_codec_seq_id; }

Completion codec_flush(const Value& self, const Value*, size_t) {
  // A closed codec hands its error over inside the returned promise, whereas configure and decode
  // throw theirs.
  if (codec_state_text(self) == "closed")
    return Completion::normal(new_promise(2, webcodecs_invalid_state_error("flush: codec is closed")));
  // There is nothing to wait for: decode and encode finish their work within the call and have
  // already queued their outputs.
  return Completion::normal(new_promise(1, Value()));
}

Completion codec_reset(const Value& self, const Value*, size_t) {
  // Closed is final: reset returns quietly and does not bring the codec back to "unconfigured".
  if (codec_state_text(self) == "closed") return Completion::normal(Value());
  webcodecs_set_field(self, "state", Value::from_str("unconfigured"));
  // Both counters are written because this function serves decoders and encoders alike and does
  // not ask which one it was given.
  webcodecs_set_field(self, "decodeQueueSize", Value::number(0));
  webcodecs_set_field(self, "encodeQueueSize", Value::number(0));
  // The old id stays on the object, but its table entry is gone. That does no harm, as decode
  // requires the configured state and the video decoder's configure takes a new id first.
  webcodecs_release_codec_state(self);
  return Completion::normal(Value());
}

Completion codec_close(const Value& self, const Value*, size_t) {
  // After this, configure throws and reset does nothing, so no call here leads out of the closed
  // state. Closing twice is harmless, because the second release finds no entry.
  webcodecs_set_field(self, "state", Value::from_str("closed"));
  webcodecs_release_codec_state(self);
  return Completion::normal(Value());
}

// ---- VP8 decoder states ----

std::variant<Vp8DecodedRgba, std::string> webcodecs_decode_vp8(uint64_t id, std::span<const uint8_t> chunk) {
  // The borrow lasts for the whole decode, since `it` points into the table until the frame has
  // been converted.
  Vp8TableBorrow table;
  auto it = table->find(id);
  if (it == table->end()) {
    // The limit applies only to ids without an entry, so a codec that already has a decoder goes
    // on working when the table is full. Normally configure has reserved the entry; creating it
    // here covers an id that has none.
    if (table->size() >= kMaxVp8Configurations) return std::string("too many VP8 decoders in use");
    it = table->emplace(id, media::Vp8Decoder()).first;
  }
  // The decoder stays in the table between calls because a VP8 delta frame is built from earlier
  // pictures. A failed frame returns the error text and leaves the entry in place.
  auto decoded = it->second.decode_frame(chunk);
  if (!decoded) return decoded.error().text();
  media::RgbaFrame rgba = media::vp8_frame_to_rgba(**decoded);
  return Vp8DecodedRgba{rgba.width, rgba.height, std::move(rgba.rgba)};
}

// True for an id that already holds a slot, even in a full table, because configure frees that
// slot before it takes another.
bool vp8_decoder_slot_free(uint64_t id) {
  Vp8TableBorrow table;
  return table->contains(id) || table->size() < kMaxVp8Configurations;
}

void vp8_decoder_reserve(uint64_t id) {
  Vp8TableBorrow table;
  // Makes the slot count from configure on, not from the first chunk. It does nothing when the id
  // is present or the table is full, so the caller should have asked vp8_decoder_slot_free first.
  if (!table->contains(id) && table->size() < kMaxVp8Configurations) table->emplace(id, media::Vp8Decoder());
}

std::optional<media::Vp8Decoder> webcodecs_take_vp8_state(uint64_t id) {
  Vp8TableBorrow table;
  auto it = table->find(id);
  if (it == table->end()) return std::nullopt;
  // The decoder is moved out before the erase, which would otherwise destroy it. The caller then
  // owns it, and the table has a free slot.
  std::optional<media::Vp8Decoder> taken(std::move(it->second));
  table->erase(it);
  return taken;
}

std::optional<media::Vp8Decoder> vp8_decoder_take(double id) { return webcodecs_take_vp8_state(webcodecs_count(id)); }

size_t vp8_decoder_count() {
  Vp8TableBorrow table;
  return table->size();
}

void webcodecs_reset() {
  {
    // The inner block ends the borrow as soon as the table is empty. Clearing before the counter
    // restarts means that id 1, when handed out again, does not meet a decoder left over from
    // before.
    Vp8TableBorrow table;
    table->clear();
  }
  t_next_codec_seq_id = 1;
}

// ---- audio codecs ----

Completion audio_decoder_ctor(const Value&, const Value* args, size_t argc) {
  return wc_make_codec({"AudioDecoder", "decodeQueueSize", audio_decoder_configure, "decode", audio_decoder_decode},
                    args, argc);
}

Completion audio_encoder_ctor(const Value&, const Value* args, size_t argc) {
  return wc_make_codec({"AudioEncoder", "encodeQueueSize", audio_encoder_configure, "encode", audio_encoder_encode},
                    args, argc);
}

Completion audio_decoder_configure(const Value& self, const Value* args, size_t argc) {
  if (codec_state_text(self) == "closed") return wc_throw(webcodecs_invalid_state_error("configure: decoder is closed"));
  const Value& config = arg_at(args, argc, 0);
  const std::string codec = codec_text_of(config);
  // Checked before any field is written, so a refused configuration leaves the previous one and
  // its state in force.
  if (!audio_config_supported(config)) return wc_throw_named("NotSupportedError", "configure: unsupported audio config " + codec);
  webcodecs_set_field(self, "__cfg_codec", Value::from_str(codec));
  // The settings are copied onto the codec, so later changes to the script's config object do not
  // affect decoding. No sequence id is taken, because each audio chunk is decoded without
  // reference to earlier ones.
  webcodecs_set_field(self, "__cfg_sr", Value::number(webcodecs_number_field(config, "sampleRate", 0)));
  webcodecs_set_field(self, "__cfg_ch", Value::number(webcodecs_number_field(config, "numberOfChannels", 0)));
  webcodecs_set_field(self, "state", Value::from_str("configured"));
  return Completion::normal(Value());
}

Completion audio_decoder_decode(const Value& self, const Value* args, size_t argc) {
  if (codec_state_text(self) != "configured")
    return wc_throw(webcodecs_invalid_state_error("decode: decoder is not configured"));
  const std::string codec = wc_own(self, "__cfg_codec").to_string();
  const double rate = wc_own(self, "__cfg_sr").to_number();
  uint64_t channels = webcodecs_count(wc_own(self, "__cfg_ch").to_number());
  // Keeps the frame size below from becoming zero and being used as a divisor. configure asks for
  // at least one channel, but the stored value is a member of the object and is read anew for each
  // chunk.
  if (channels == 0) channels = 1;
  const Value& chunk = arg_at(args, argc, 0);
  std::vector<uint8_t> bytes;
  // A chunk that is not an object keeps this NaN timestamp and has no bytes. It still produces an
  // output, with zero frames.
  double timestamp = std::numeric_limits<double>::quiet_NaN();
  if (chunk.is_object()) {
    bytes = buffer_source_bytes(wc_own(chunk, "__wc_data")).value_or(std::vector<uint8_t>{});
    timestamp = wc_own(chunk, "timestamp").to_number();
  }
  std::string_view format = "s16";
  const bool companded = codec == "ulaw" || codec == "alaw";
  // Each companded byte expands to a two-byte sample, so the limit is tested against the doubled
  // size before that buffer is allocated.
  if (companded && bytes.size() * 2 > kMaxWebCodecsBytes)
    return throw_error("RangeError: decode: the samples pass 2^28 bytes");
  if (companded) {
    int16_t (*expand)(uint8_t) = codec == "ulaw" ? mulaw_expand : alaw_expand;
    std::vector<uint8_t> pcm(bytes.size() * 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
      // The sample is turned unsigned first so that the shift works on plain bits. It is stored
      // low byte first: -2 becomes 0xFFFE and is written as FE, FF.
      const auto s = static_cast<uint16_t>(expand(bytes[i]));
      pcm[2 * i] = static_cast<uint8_t>(s);
      pcm[2 * i + 1] = static_cast<uint8_t>(s >> 8);
    }
    bytes.swap(pcm);
  } else if (auto mapped = audio_codec_sample_format(codec)) {
    // PCM needs no conversion: the bytes go through untouched and only the format label is chosen.
    // The expanded G.711 data keeps the "s16" set above.
    format = *mapped;
  }
  // The unchecked dereference holds because `format` is either "s16" or a name from
  // audio_codec_sample_format, and the parser knows all of those.
  const uint64_t bps = sample_kind_bytes(parse_audio_sample_format(format)->kind);
  const std::optional<uint64_t> frame_size = wc_checked_product(bps, channels);
  // Only whole frames are counted. Seven bytes of stereo s16 have a frame size of 4, which gives
  // one frame; the other three bytes stay in the buffer uncounted. A frame size that overflows
  // gives zero frames.
  const uint64_t frames = frame_size ? bytes.size() / *frame_size : 0;
  wc_deliver(self, "__wc_output", make_audio_data(format, rate, frames, channels, timestamp, std::move(bytes)));
  return Completion::normal(Value());
}

Completion audio_decoder_is_config_supported(const Value&, const Value* args, size_t argc) {
  const Value& config = arg_at(args, argc, 0);
  // An unsupported configuration is an ordinary answer with `supported` false, not an error.
  return Completion::normal(new_promise(1, audio_config_support_result(config, audio_config_supported(config))));
}

Completion audio_encoder_configure(const Value& self, const Value* args, size_t argc) {
  if (codec_state_text(self) == "closed") return wc_throw(webcodecs_invalid_state_error("configure: encoder is closed"));
  const std::string codec = codec_text_of(arg_at(args, argc, 0));
  // Only the codec name decides. Rate and channel count are not looked at, since encode takes the
  // channel count from each AudioData it is given.
  if (!audio_encoder_accepts(codec)) return wc_throw_named("NotSupportedError", "configure: unsupported audio encode " + codec);
  webcodecs_set_field(self, "__cfg_codec", Value::from_str(codec));
  webcodecs_set_field(self, "state", Value::from_str("configured"));
  // The encoder keeps nothing in the VP8 table; it only gets a new number, and the release inside
  // finds no entry to drop.
  take_sequence_id(self);
  return Completion::normal(Value());
}

Completion audio_encoder_encode(const Value& self, const Value* args, size_t argc) {
  if (codec_state_text(self) != "configured")
    return wc_throw(webcodecs_invalid_state_error("encode: encoder is not configured"));
  const std::string codec = wc_own(self, "__cfg_codec").to_string();
  // The fallback to "s16" keeps the dereference valid even if the stored codec name is no longer
  // one the table knows.
  const SampleKind target = parse_audio_sample_format(audio_codec_sample_format(codec).value_or("s16"))->kind;
  const Value& data = arg_at(args, argc, 0);
  std::optional<AudioDataState> source = audio_data_state(data);
  // A closed AudioData ends here as well, because its format no longer parses, and gets the same
  // TypeError as an unrelated object.
  if (!source) return wc_throw(webcodecs_type_error("encode: argument is not an AudioData"));
  const uint64_t source_bps = sample_kind_bytes(source->format.kind);
  // A script may rewrite the counts; the samples they describe must lie in the data.
  const std::optional<uint64_t> samples = wc_checked_product(source->frames, source->channels);
  const std::optional<uint64_t> source_len = samples ? wc_checked_product(*samples, source_bps) : std::nullopt;
  if (!source_len || *source_len > source->bytes.size())
    return wc_throw(webcodecs_type_error("encode: AudioData layout exceeds its data"));
  // The output needs its own check because it can be larger than the source: u8 samples encoded as
  // f32 take four times the bytes. `samples` has a value here, since `source_len` could not have
  // been computed without it.
  const std::optional<uint64_t> out_len = wc_checked_product(*samples, sample_kind_bytes(target));
  if (!out_len || *out_len > kMaxWebCodecsBytes) return throw_error("RangeError: encode: the samples pass 2^28 bytes");
  std::vector<uint8_t> out(*out_len);
  uint8_t* at = out.data();
  const uint64_t frames = source->frames, channels = source->channels, target_bps = sample_kind_bytes(target);
  for (uint64_t f = 0; f < frames; ++f)
    for (uint64_t c = 0; c < channels; ++c, at += target_bps) {
      // The output is interleaved whatever the source layout. For three planar stereo frames the
      // samples are read in the order 0, 3, 1, 4, 2, 5, while an interleaved source is read
      // straight through.
      const uint64_t index = source->format.planar ? f + c * frames : f * channels + c;
      write_audio_sample(target, read_audio_sample(source->format.kind, source->bytes, index * source_bps), at);
    }
  Value timestamp = Value::number(wc_own(data, "timestamp").to_number());
  // Each chunk is marked "key" because PCM samples can be decoded without any earlier chunk. The
  // duration is passed on from the AudioData as it stands.
  wc_deliver(self, "__wc_output", make_chunk_object(true, "key", std::move(timestamp), wc_own(data, "duration"),
                                                 std::move(out)));
  return Completion::normal(Value());
}

Completion audio_encoder_is_config_supported(const Value&, const Value* args, size_t argc) {
  const Value& config = arg_at(args, argc, 0);
  return Completion::normal(
      new_promise(1, audio_config_support_result(config, audio_encoder_accepts(codec_text_of(config)))));
}

// ---- video codecs ----

Completion video_decoder_ctor(const Value&, const Value* args, size_t argc) {
  return wc_make_codec({"VideoDecoder", "decodeQueueSize", video_decoder_configure, "decode", video_decoder_decode},
                    args, argc);
}

Completion video_encoder_ctor(const Value&, const Value* args, size_t argc) {
  return wc_make_codec({"VideoEncoder", "encodeQueueSize", video_encoder_configure, "encode", video_encoder_encode},
                    args, argc);
}

Completion video_decoder_configure(const Value& self, const Value* args, size_t argc) {
  if (codec_state_text(self) == "closed") return wc_throw(webcodecs_invalid_state_error("configure: decoder is closed"));
  const std::string codec = codec_text_of(arg_at(args, argc, 0));
  // A thread keeps at most kMaxVp8Configurations decoders; this codec's own
  // configuration, released below, does not count against it.
  if (codec != "vp8" || !vp8_decoder_slot_free(codec_seq_id(self)))
    return wc_throw_named("NotSupportedError", "configure: no video decoder for " + codec);
  // Reached only with a supported codec and a slot available, so a refused configure has changed
  // nothing and the earlier decoder still works.
  webcodecs_set_field(self, "__cfg_codec", Value::from_str(codec));
  webcodecs_set_field(self, "state", Value::from_str("configured"));
  // The order matters. This call frees the old slot and stores the new id; the reservation below
  // then reads that id. Reserving first would use the old id, and the release would then throw
  // that decoder away.
  take_sequence_id(self);
  vp8_decoder_reserve(codec_seq_id(self));
  return Completion::normal(Value());
}

Completion video_decoder_decode(const Value& self, const Value* args, size_t argc) {
  if (codec_state_text(self) != "configured")
    return wc_throw(webcodecs_invalid_state_error("decode: decoder is not configured"));
  const Value& chunk = arg_at(args, argc, 0);
  // The type is used only in the error message. What kind of frame it is, the decoder learns from
  // the bytes themselves.
  const std::string type = wc_own(chunk, "type").to_string();
  const double timestamp = wc_own(chunk, "timestamp").to_number();
  Value duration = wc_duration_of(chunk);
  std::vector<uint8_t> bytes;
  // A chunk without readable bytes is passed on as empty, and the decoder's verdict on it is
  // reported like that on any other chunk.
  if (chunk.is_object()) bytes = buffer_source_bytes(wc_own(chunk, "__wc_data")).value_or(std::vector<uint8_t>{});
  auto result = webcodecs_decode_vp8(codec_seq_id(self), bytes);
  if (auto* picture = std::get_if<Vp8DecodedRgba>(&result)) {
    const double w = picture->width, h = picture->height;
    wc_deliver(self, "__wc_output",
            make_video_frame("RGBA", picture->width, picture->height, timestamp, std::move(duration), w, h,
                             std::move(picture->rgba)));
  } else {
    // A chunk that fails to decode does not make this call throw. The error goes to the codec's
    // error callback as a queued job, with the decoder's own text in the message.
    Value m = Value::from_string("VideoDecoder: VP8 " + type + " chunk decode failed: " + std::get<std::string>(result));
    wc_deliver(self, "__wc_error", new_error_object("EncodingError", &m, 1));
  }
  return Completion::normal(Value());
}

Completion video_decoder_is_config_supported(const Value&, const Value* args, size_t argc) {
  const Value& config = arg_at(args, argc, 0);
  // The echo carries the picture size in place of the audio members, so the audio helper is not
  // used. Only the codec name decides the answer; the number of decoders in use plays no part, so
  // configure can still refuse later.
  Value echoed = Value::object_from_pairs({
      {"codec", wc_own(config, "codec")},
      {"codedWidth", wc_own(config, "codedWidth")},
      {"codedHeight", wc_own(config, "codedHeight")},
  });
  return Completion::normal(new_promise(
      1, Value::object_from_pairs({{"supported", Value::boolean(codec_text_of(config) == "vp8")},
                                   {"config", std::move(echoed)}})));
}

Completion video_encoder_configure(const Value&, const Value* args, size_t argc) {
  // Refuses every codec, so a video encoder can be constructed but never becomes configured. That
  // is why encode below needs no state test and throws the error for an unconfigured encoder each
  // time.
  return wc_throw_named("NotSupportedError", "configure: no video encoder for " + codec_text_of(arg_at(args, argc, 0)));
}

Completion video_encoder_encode(const Value&, const Value*, size_t) {
  return wc_throw(webcodecs_invalid_state_error("encode: encoder is not configured"));
}

Completion video_encoder_is_config_supported(const Value&, const Value* args, size_t argc) {
  return Completion::normal(new_promise(1, audio_config_support_result(arg_at(args, argc, 0), false)));
}

// ---- globals ----

Value make_webcodecs_interface(Value constructor, std::vector<std::pair<std::string, Value>> members) {
  std::vector<std::pair<std::string, Value>> pairs;
  pairs.reserve(members.size() + 1);
  // The native constructor is stored under this key beside the static members, so a global is an
  // ordinary object that carries its own constructor.
  pairs.emplace_back("__construct__", std::move(constructor));
  for (auto& m : members) pairs.push_back(std::move(m));
  return Value::object_from_pairs(std::move(pairs));
}

void install_webcodecs(GlobalBindings& globals) {
  // One global per row. `static_name` and `static_fn` must be both set or both null, because only
  // the function is tested before the name is used.
  struct Row {
    const char* name;
    NativeFn construct;
    const char* static_name;
    NativeFn static_fn;
  };
  static constexpr Row kRows[] = {
      {"EncodedAudioChunk", encoded_audio_chunk_ctor, nullptr, nullptr},
      {"EncodedVideoChunk", encoded_video_chunk_ctor, nullptr, nullptr},
      {"AudioData", audio_data_ctor, nullptr, nullptr},
      {"VideoFrame", video_frame_ctor, nullptr, nullptr},
      {"AudioDecoder", audio_decoder_ctor, "isConfigSupported", audio_decoder_is_config_supported},
      {"AudioEncoder", audio_encoder_ctor, "isConfigSupported", audio_encoder_is_config_supported},
      {"VideoDecoder", video_decoder_ctor, "isConfigSupported", video_decoder_is_config_supported},
      {"VideoEncoder", video_encoder_ctor, "isConfigSupported", video_encoder_is_config_supported},
      {"ImageDecoder", image_decoder_construct, "isTypeSupported", image_decoder_is_type_supported},
  };
  for (const Row& row : kRows) {
    std::vector<std::pair<std::string, Value>> members;
    if (row.static_fn) members.emplace_back(row.static_name, Value::new_native(row.static_fn));
    globals[row.name] = make_webcodecs_interface(Value::new_native(row.construct), std::move(members));
  }
}

}  // namespace js
