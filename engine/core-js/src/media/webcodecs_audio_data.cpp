// AudioData and the encoded chunks: the four sample kinds with their planar
// forms and the conversions between them, the G.711 expansions the audio
// decoder uses, and the configuration tests of the audio codecs. Every copy
// checks the destination's room before it writes a byte, and every layout
// size is computed without wrap-around.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "js/buffers.h"
#include "js/builtins.h"
#include "js/g711_tables.h"
#include "js/object.h"
#include "js/webcodecs.h"
#include "media/webcodecs_values.h"

namespace js {

namespace {

// All of `bytes` into the destination, or the TypeError with nothing written.
Completion copy_into_destination(const Value& destination, const std::vector<uint8_t>& bytes) {
  // An empty source succeeds without looking at the destination at all, so a zero-frame copy
  // passes even when the argument is not a buffer.
  if (bytes.empty()) return Completion::normal(Value());
  // The room is tested first because the write starts only once the whole of `bytes` is known to
  // fit. The count it returns is then compared as well, so a write that falls short is reported
  // and not taken for success.
  if (wc_destination_room(destination) < bytes.size() ||
      write_into_buffer_source(destination, 0, bytes) != bytes.size())
    return wc_throw(webcodecs_type_error("copyTo: destination is too small"));
  return Completion::normal(Value());
}

// One validated request. `offset` and `count` are in frames, not bytes. `plane` selects a channel
// when the target is planar and can only be 0 when it is interleaved.
struct CopyRequest {
  SampleFormat target;
  uint64_t plane = 0, offset = 0, count = 0;
};

// copyTo's and allocationSize's reading of the options (steps 2 to 4);
// `clamp_count` limits frameCount to the frames after frameOffset.
std::variant<CopyRequest, Value> read_copy_request(const AudioDataState& state, const Value& options,
                                                   std::string_view method, bool clamp_count) {
  CopyRequest r;
  // A format that is absent or not recognised is no error here: the copy falls back to the format
  // the data already has.
  r.target = parse_audio_sample_format(wc_own(options, "format").to_string()).value_or(state.format);
  // An interleaved target has one plane, so planeIndex 1 is refused for it even with stereo data.
  // A planar target has one plane per channel.
  const uint64_t planes = r.target.planar ? state.channels : 1;
  r.plane = webcodecs_count(webcodecs_number_field(options, "planeIndex", 0));
  if (r.plane >= planes) return webcodecs_type_error(std::string(method) + ": planeIndex out of range");
  r.offset = webcodecs_count(webcodecs_number_field(options, "frameOffset", 0));
  // An offset equal to the frame count is allowed and leaves zero frames to copy. Rejecting
  // anything larger also keeps the subtraction on the next line from wrapping.
  if (r.offset > state.frames) return webcodecs_type_error(std::string(method) + ": frameOffset out of range");
  r.count = state.frames - r.offset;
  Value frame_count = wc_own(options, "frameCount");
  if (!frame_count.is_nullish()) {
    // With 480 frames, frameOffset 100 and frameCount 1000, a clamped request yields 380 frames
    // and an unclamped one keeps 1000. copyTo clamps because it indexes the samples by this count,
    // while allocationSize only multiplies it.
    const uint64_t asked = webcodecs_count(frame_count.to_number());
    r.count = clamp_count ? std::min(r.count, asked) : asked;
  }
  return r;
}

// The bytes the counts describe, when they lie inside the data.
bool layout_within_data(const AudioDataState& state) {
  // The counts come from members of the script object and may no longer match the bytes. A product
  // that overflows gives an empty optional and so counts as not fitting. Data longer than the
  // layout is accepted.
  std::optional<uint64_t> n = wc_checked_product(state.frames, state.channels);
  if (n) n = wc_checked_product(*n, sample_kind_bytes(state.format.kind));
  return n && *n <= state.bytes.size();
}

}  // namespace

// ---- samples ----

std::optional<SampleFormat> parse_audio_sample_format(std::string_view text) {
  // The planar suffix is cut off first, so one list of kind names serves both forms: "s16-planar"
  // becomes planar plus "s16". What remains must match exactly, so case or extra characters make
  // the text unrecognised.
  SampleFormat f;
  constexpr std::string_view kPlanar = "-planar";
  if (text.size() >= kPlanar.size() && text.ends_with(kPlanar)) {
    f.planar = true;
    text.remove_suffix(kPlanar.size());
  }
  if (text == "u8") f.kind = SampleKind::U8;
  else if (text == "s16") f.kind = SampleKind::S16;
  else if (text == "s32") f.kind = SampleKind::S32;
  else if (text == "f32") f.kind = SampleKind::F32;
  else return std::nullopt;
  return f;
}

// The default branch covers S32 and F32, which both take four bytes. These sizes must agree with
// the byte counts that read_audio_sample and write_audio_sample copy.
uint64_t sample_kind_bytes(SampleKind kind) {
  switch (kind) {
    case SampleKind::U8: return 1;
    case SampleKind::S16: return 2;
    default: return 4;
  }
}

// Maps a stored sample to a double, with the integer kinds scaled to the range from -1 up to just
// under 1. `offset` is in bytes and is not checked here, so the caller must have shown that the
// whole sample lies inside `bytes`.
double read_audio_sample(SampleKind kind, std::span<const uint8_t> bytes, uint64_t offset) {
  const uint8_t* p = bytes.data() + offset;
  switch (kind) {
    // Unsigned samples are centred on 128: byte 0 reads as -1.0, 128 as 0.0 and 255 as 0.9921875.
    case SampleKind::U8: return (double(p[0]) - 128.0) * 0.0078125;
    case SampleKind::S16: {
      // The bytes are copied into a local because `p` need not be aligned for the wider type. The
      // value is taken in the machine's own byte order, as write_audio_sample stores it.
      int16_t v;
      std::memcpy(&v, p, 2);
      return double(v) / 32768.0;
    }
    case SampleKind::S32: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return double(v) / 2147483648.0;
    }
    case SampleKind::F32: {
      float v;
      std::memcpy(&v, p, 4);
      // Floats are passed on as stored, so values beyond 1.0 and NaN reach the writer unchanged.
      return double(v);
    }
  }
  return 0;
}

// The counterpart of read_audio_sample. `at` must have room for sample_kind_bytes(kind) bytes, and
// the caller moves the pointer on afterwards.
void write_audio_sample(SampleKind kind, double x, uint8_t* at) {
  // round() goes half away from zero; NaN becomes 0 in the integer kinds.
  auto scaled = [x](double scale, double lo, double hi) {
    // std::clamp does not remove a NaN, and converting one to an integer type is undefined, so it
    // has to be caught before the cast.
    if (x != x) return 0.0;
    return std::clamp(std::round(x * scale), lo, hi);
  };
  switch (kind) {
    case SampleKind::U8:
      *at = static_cast<uint8_t>(x != x ? 0.0 : std::clamp(std::round(x * 128.0) + 128.0, 0.0, 255.0));
      return;
    case SampleKind::S16: {
      // The positive side has one step fewer than the negative: 1.0 scales to 32768 and is clamped
      // to 32767, while -1.0 gives exactly -32768. A value of 0.5 becomes 16384.
      const auto v = static_cast<int16_t>(scaled(32768.0, -32768.0, 32767.0));
      std::memcpy(at, &v, 2);
      return;
    }
    case SampleKind::S32: {
      // The limits are doubles because a double holds 2147483647 exactly. In float it would round
      // up to 2147483648, and the cast of a full-scale sample would overflow.
      const auto v = static_cast<int32_t>(scaled(2147483648.0, -2147483648.0, 2147483647.0));
      std::memcpy(at, &v, 4);
      return;
    }
    case SampleKind::F32: {
      // No clamping here: a float target keeps samples louder than full scale, and NaN stays NaN.
      const auto v = static_cast<float>(x);
      std::memcpy(at, &v, 4);
      return;
    }
  }
}

// The audio decoder picks between this and alaw_expand through one function pointer, so both must
// keep the same signature.
int16_t mulaw_expand(uint8_t byte) { return kMulawToLinear16[byte]; }
int16_t alaw_to_linear16(uint8_t byte) { return kAlawToLinear16[byte]; }
int16_t alaw_expand(uint8_t byte) { return alaw_to_linear16(byte); }

// Gives the sample format that a codec's decoded output has. The G.711 codecs map to "s16" because
// the decoder expands them before it labels the data. It also serves as the list of codecs
// audio_config_supported accepts, so a name added here must be handled in audio_decoder_decode
// too.
std::optional<std::string_view> audio_codec_sample_format(std::string_view codec) {
  if (codec == "pcm-u8") return "u8";
  if (codec == "pcm-s16" || codec == "ulaw" || codec == "alaw") return "s16";
  if (codec == "pcm-s32") return "s32";
  if (codec == "pcm-f32") return "f32";
  return std::nullopt;
}

// Missing numbers count as 0 and therefore fail. NaN fails as well, since each comparison with it
// is false.
bool audio_config_supported(const Value& config) {
  return audio_codec_sample_format(wc_own(config, "codec").to_string()).has_value() &&
         webcodecs_number_field(config, "sampleRate", 0) > 0 &&
         webcodecs_number_field(config, "numberOfChannels", 0) >= 1;
}

// The echoed configuration is built anew from three members, so whatever else the script put into
// its object is left out of the answer.
Value audio_config_support_result(const Value& config, bool supported) {
  Value echoed = Value::object_from_pairs({
      {"codec", wc_own(config, "codec")},
      {"sampleRate", wc_own(config, "sampleRate")},
      {"numberOfChannels", wc_own(config, "numberOfChannels")},
  });
  return Value::object_from_pairs({{"supported", Value::boolean(supported)}, {"config", std::move(echoed)}});
}

// ---- AudioData ----

Value make_audio_data(std::string_view format, double sample_rate, uint64_t frames, uint64_t channels,
                      double timestamp, std::vector<uint8_t> data) {
  // The duration is in microseconds: 480 frames at 48000 Hz give 10000. A rate that is not above
  // zero yields 0 and avoids the division.
  const double duration = sample_rate > 0 ? double(frames) / sample_rate * 1'000'000.0 : 0.0;
  // The state lives in plain members of the object, which audio_data_state reads back by the same
  // names. Renaming one here means changing that function and webcodecs_close as well.
  return Value::object_from_pairs({
      {"__wc_kind", Value::from_str("AudioData")},
      {"format", Value::from_str(format)},
      {"sampleRate", Value::number(sample_rate)},
      {"numberOfFrames", Value::number(double(frames))},
      {"numberOfChannels", Value::number(double(channels))},
      {"timestamp", Value::number(timestamp)},
      {"duration", Value::number(duration)},
      {"__wc_data", wc_array_buffer(std::move(data))},
      {"allocationSize", Value::new_native(audio_data_allocation_size)},
      {"copyTo", Value::new_native(audio_data_copy_to)},
      {"clone", Value::new_native(audio_data_clone)},
      {"close", Value::new_native(webcodecs_close)},
  });
}

std::optional<AudioDataState> audio_data_state(const Value& v) {
  if (!v.is_object()) return std::nullopt;
  // This is how a closed object is noticed: webcodecs_close sets `format` to null, which parses as
  // no format, and the callers then report the object as closed.
  std::optional<SampleFormat> format = parse_audio_sample_format(wc_own(v, "format").to_string());
  if (!format) return std::nullopt;
  AudioDataState s;
  s.format = *format;
  // Both counts are taken as found and are not compared with the bytes here. A caller that indexes
  // samples must do that first, as copyTo and the audio encoder do.
  s.frames = webcodecs_count(wc_own(v, "numberOfFrames").to_number());
  s.channels = webcodecs_count(wc_own(v, "numberOfChannels").to_number());
  std::optional<std::vector<uint8_t>> bytes = buffer_source_bytes(wc_own(v, "__wc_data"));
  if (!bytes) return std::nullopt;
  s.bytes = std::move(*bytes);
  return s;
}

Completion audio_data_ctor(const Value&, const Value* args, size_t argc) {
  const Value& init = arg_at(args, argc, 0);
  const std::string format = wc_own(init, "format").to_string();
  std::optional<SampleFormat> parsed = parse_audio_sample_format(format);
  if (!parsed) return wc_throw(webcodecs_type_error("AudioData: unrecognised format"));
  const double rate = webcodecs_number_field(init, "sampleRate", 0);
  const uint64_t frames = webcodecs_count(webcodecs_number_field(init, "numberOfFrames", 0));
  const uint64_t channels = webcodecs_count(webcodecs_number_field(init, "numberOfChannels", 0));
  // Written as a negated comparison so that a NaN rate is refused along with zero and negative
  // ones. Zero frames are allowed.
  if (!(rate > 0) || channels == 0)
    return wc_throw(webcodecs_type_error("AudioData: sampleRate and numberOfChannels must be positive"));
  std::optional<std::vector<uint8_t>> data = buffer_source_bytes(wc_own(init, "data"));
  if (!data) return wc_throw(webcodecs_type_error("AudioData: data is not a BufferSource"));
  // Two channels of 480 s16 frames need 480 * 2 * 2 = 1920 bytes. An overflow at either step
  // leaves `needed` empty, which the test below treats like data that is too short.
  std::optional<uint64_t> needed = wc_checked_product(frames, channels);
  if (needed) needed = wc_checked_product(*needed, sample_kind_bytes(parsed->kind));
  if (!needed || *needed > data->size())
    return wc_throw(webcodecs_type_error("AudioData: data is smaller than the described layout"));
  if (*needed > kMaxWebCodecsBytes) return throw_error("RangeError: AudioData: the samples pass 2^28 bytes");
  const double timestamp = webcodecs_number_field(init, "timestamp", 0);
  return Completion::normal(make_audio_data(format, rate, frames, channels, timestamp, std::move(*data)));
}

Completion audio_data_copy_to(const Value& self, const Value* args, size_t argc) {
  std::optional<AudioDataState> state = audio_data_state(self);
  if (!state) return wc_throw(webcodecs_invalid_state_error("copyTo: AudioData is closed"));
  auto request = read_copy_request(*state, arg_at(args, argc, 1), "copyTo", true);
  if (Value* error = std::get_if<Value>(&request)) return wc_throw(std::move(*error));
  const CopyRequest& r = std::get<CopyRequest>(request);
  // This must come before any size or index is worked out. Together with the clamped count and the
  // checked plane, it ensures that each sample read below lies inside the stored bytes.
  if (!layout_within_data(*state)) return wc_throw(webcodecs_type_error("copyTo: AudioData layout exceeds its data"));
  const uint64_t channels = state->channels, frames = state->frames;
  const uint64_t source_bps = sample_kind_bytes(state->format.kind);
  const uint64_t target_bps = sample_kind_bytes(r.target.kind);
  const uint64_t per_frame = r.target.planar ? 1 : channels;
  // Inside the data's layout, so none of these products wraps.
  const uint64_t length = r.count * per_frame * target_bps;
  const Value& destination = arg_at(args, argc, 0);
  // Tested before the conversion so that a copy which cannot succeed builds no output. A length of
  // zero skips the test, in line with copy_into_destination.
  if (length > 0 && wc_destination_room(destination) < length)
    return wc_throw(webcodecs_type_error("copyTo: destination is too small"));
  std::vector<uint8_t> out;
  if (r.target == state->format) {
    // With equal formats the wanted samples form one contiguous run. For s16 data of 480 frames,
    // plane 1 at offset 10 starts at (480 + 10) * 2 = byte 980, while interleaved stereo at offset
    // 10 starts at 10 * 2 * 2 = byte 40.
    const uint64_t start = r.target.planar ? (r.plane * frames + r.offset) * source_bps : r.offset * channels * source_bps;
    out.assign(state->bytes.begin() + static_cast<ptrdiff_t>(start),
               state->bytes.begin() + static_cast<ptrdiff_t>(start + length));
  } else {
    out.resize(length);
    uint8_t* at = out.data();
    auto index_of = [&](uint64_t f, uint64_t c) {
      // Gives a sample index, not a byte offset. Frame 3 of channel 1 in 100 stereo frames is
      // sample 103 when planar and sample 7 when interleaved.
      return state->format.planar ? c * frames + f : f * channels + c;
    };
    // A planar target takes a single channel, so the inner loop runs once per frame. An
    // interleaved target walks all the channels of a frame before moving to the next.
    const uint64_t first_channel = r.target.planar ? r.plane : 0;
    const uint64_t end_channel = r.target.planar ? r.plane + 1 : channels;
    for (uint64_t f = r.offset; f < r.offset + r.count; ++f)
      for (uint64_t c = first_channel; c < end_channel; ++c, at += target_bps)
        write_audio_sample(r.target.kind, read_audio_sample(state->format.kind, state->bytes, index_of(f, c) * source_bps),
                           at);
  }
  return copy_into_destination(destination, out);
}

Completion audio_data_allocation_size(const Value& self, const Value* args, size_t argc) {
  std::optional<AudioDataState> state = audio_data_state(self);
  if (!state) return wc_throw(webcodecs_invalid_state_error("allocationSize: AudioData is closed"));
  auto request = read_copy_request(*state, arg_at(args, argc, 0), "allocationSize", false);
  if (Value* error = std::get_if<Value>(&request)) return wc_throw(std::move(*error));
  const CopyRequest& r = std::get<CopyRequest>(request);
  const double per_frame = r.target.planar ? 1.0 : double(state->channels);
  // The product is formed in doubles because the frame count was not clamped and could wrap an
  // integer. Asking for 1000 frames of interleaved stereo f32 gives 8000, even if the data holds
  // fewer.
  return Completion::normal(Value::number(double(r.count) * per_frame * double(sample_kind_bytes(r.target.kind))));
}

Completion audio_data_clone(const Value& self, const Value*, size_t) {
  std::optional<AudioDataState> state = audio_data_state(self);
  if (!state) return wc_throw(webcodecs_invalid_state_error("clone: AudioData is closed"));
  // The clone gets a buffer built from its own vector of bytes, so closing the original leaves the
  // clone usable. Its duration is worked out again from the rate and the frame count.
  return Completion::normal(make_audio_data(wc_own(self, "format").to_string(),
                                            wc_own(self, "sampleRate").to_number(), state->frames, state->channels,
                                            wc_own(self, "timestamp").to_number(), std::move(state->bytes)));
}

// Dropping the bytes and the format is what makes later calls see a closed object. The rate,
// timestamp and duration stay readable. Calling it again repeats the same writes and does no harm.
Completion webcodecs_close(const Value& self, const Value*, size_t) {
  webcodecs_set_field(self, "__wc_data", Value());
  webcodecs_set_field(self, "format", Value::null());
  webcodecs_set_field(self, "codedWidth", Value::number(0));
  webcodecs_set_field(self, "codedHeight", Value::number(0));
  webcodecs_set_field(self, "numberOfFrames", Value::number(0));
  webcodecs_set_field(self, "numberOfChannels", Value::number(0));
  return Completion::normal(Value());
}

// ---- encoded chunks ----

Value make_chunk_object(bool audio, std::string_view type, Value timestamp, Value duration,
                        std::vector<uint8_t> data) {
  // Read before the vector is moved into the buffer below, after which its size could no longer be
  // relied on.
  const double length = double(data.size());
  return Value::object_from_pairs({
      {"__wc_kind", Value::from_str(audio ? "EncodedAudioChunk" : "EncodedVideoChunk")},
      {"type", Value::from_str(type)},
      {"timestamp", std::move(timestamp)},
      {"duration", std::move(duration)},
      {"byteLength", Value::number(length)},
      {"__wc_data", wc_array_buffer(std::move(data))},
      {"copyTo", Value::new_native(encoded_chunk_copy_to)},
  });
}

Completion make_encoded_chunk(const Value* args, size_t argc, bool audio) {
  const Value& init = arg_at(args, argc, 0);
  const std::string type = wc_own(init, "type").to_string();
  // The type is checked before the data, so an init object with both wrong reports the type. The
  // comparison is exact.
  if (type != "key" && type != "delta") return wc_throw(webcodecs_type_error("EncodedChunk: type must be 'key' or 'delta'"));
  std::optional<std::vector<uint8_t>> data = buffer_source_bytes(wc_own(init, "data"));
  if (!data) return wc_throw(webcodecs_type_error("EncodedChunk: data is not a BufferSource"));
  Value duration = wc_duration_of(init);
  Value timestamp = Value::number(webcodecs_number_field(init, "timestamp", 0));
  return Completion::normal(make_chunk_object(audio, type, std::move(timestamp), std::move(duration), std::move(*data)));
}

Completion encoded_audio_chunk_ctor(const Value&, const Value* args, size_t argc) {
  return make_encoded_chunk(args, argc, true);
}

Completion encoded_video_chunk_ctor(const Value&, const Value* args, size_t argc) {
  return make_encoded_chunk(args, argc, false);
}

Completion encoded_chunk_copy_to(const Value& self, const Value* args, size_t argc) {
  // A chunk whose bytes cannot be read counts as empty, and the copy then succeeds without
  // writing.
  std::vector<uint8_t> bytes = buffer_source_bytes(wc_own(self, "__wc_data")).value_or(std::vector<uint8_t>{});
  return copy_into_destination(arg_at(args, argc, 0), bytes);
}

}  // namespace js
