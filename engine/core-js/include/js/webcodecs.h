#pragma once
// WebCodecs for page scripts: the codec objects (AudioDecoder, AudioEncoder,
// VideoDecoder, VideoEncoder) with their shared state machine, AudioData,
// EncodedAudioChunk and EncodedVideoChunk, VideoFrame, ImageDecoder and the
// globals that bind them. Every object is an ordinary script object whose
// state lives in its own properties; every native reads them afresh. Work
// runs inside the native call; only an output's delivery to its callback
// waits, as one queued job.
//
// Sizes a page chooses are bounded: AudioData samples and VideoFrame planes
// at most 2^28 bytes (checked arithmetic, RangeError beyond), ImageDecoder
// input at most 64 MiB, at most 16 live VP8 decoder configurations a thread.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "js/buffers.h"
#include "js/realm.h"
#include "js/value.h"
#include "media/vp8.h"

namespace js {

// ---- shared machinery ----

inline constexpr uint64_t kMaxWebCodecsBytes = uint64_t{1} << 28;
inline constexpr size_t kMaxVp8Configurations = 16;
inline constexpr uint64_t kMaxImageDecoderBytes = uint64_t{64} << 20;

// Sets an own property of an Object (replaced in place, else appended);
// other targets are left alone.
void webcodecs_set_field(const Value& target, std::string_view name, Value value);
// ToNumber of a dictionary's own member, or `fallback` when the member is
// absent, undefined or null (or the dictionary is no Object).
double webcodecs_number_field(const Value& dictionary, std::string_view name, double fallback);
Value webcodecs_type_error(std::string_view message);
Value webcodecs_invalid_state_error(std::string_view message);
// Drops the VP8 decoder kept under the codec's "__wc_seq_id".
void webcodecs_release_codec_state(const Value& codec);
// Truncating, saturating count of a number (NaN and negatives give 0).
uint64_t webcodecs_count(double n);

Completion codec_flush(const Value& self, const Value* args, size_t argc);
Completion codec_reset(const Value& self, const Value* args, size_t argc);
Completion codec_close(const Value& self, const Value* args, size_t argc);

// The thread's next codec sequence id (starts at 1).
uint64_t webcodecs_next_seq_id();

// ---- VP8 decoder states (one table a thread, emptied at page start) ----

struct Vp8DecodedRgba {
  uint16_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};
// Decodes `chunk` with the state kept under `id` (made on first use while
// fewer than kMaxVp8Configurations exist); the decoder's error text on failure.
std::variant<Vp8DecodedRgba, std::string> webcodecs_decode_vp8(uint64_t id, std::span<const uint8_t> chunk);
// Whether `id` may hold a state: it holds one already, or the table has room.
bool vp8_decoder_slot_free(uint64_t id);
// A fresh state (no reference frames) under `id`, made when a configuration
// is accepted so that configurations, decoded or not, count against the bound.
void vp8_decoder_reserve(uint64_t id);
// Removes the state of an id (a number: truncated, saturated) or gives none.
std::optional<media::Vp8Decoder> vp8_decoder_take(double id);
std::optional<media::Vp8Decoder> webcodecs_take_vp8_state(uint64_t id);
size_t vp8_decoder_count();
// Forgets every state and the sequence counter (a new page starts).
void webcodecs_reset();

// ---- samples ----

enum class SampleKind : uint8_t { U8 = 0, S16 = 1, S32 = 2, F32 = 3 };
struct SampleFormat {
  SampleKind kind = SampleKind::S16;
  bool planar = false;
  bool operator==(const SampleFormat&) const = default;
};
std::optional<SampleFormat> parse_audio_sample_format(std::string_view text);
uint64_t sample_kind_bytes(SampleKind kind);
// One little-endian sample at `offset` (which lies inside `bytes`) as a double.
double read_audio_sample(SampleKind kind, std::span<const uint8_t> bytes, uint64_t offset);
// Writes x in `kind` at `at`, little-endian: rounded half away from zero and
// clamped for the integer kinds (NaN gives 0), narrowed for f32.
void write_audio_sample(SampleKind kind, double x, uint8_t* at);

// ITU-T G.711 expansion of one byte (tables generated at build time).
int16_t mulaw_expand(uint8_t byte);
int16_t alaw_expand(uint8_t byte);
int16_t alaw_to_linear16(uint8_t byte);

struct AudioDataState {
  uint64_t frames = 0, channels = 0;
  SampleFormat format;
  std::vector<uint8_t> bytes;
};
std::optional<AudioDataState> audio_data_state(const Value& v);
Value make_audio_data(std::string_view format, double sample_rate, uint64_t frames, uint64_t channels,
                      double timestamp, std::vector<uint8_t> data);
std::optional<std::string_view> audio_codec_sample_format(std::string_view codec);
bool audio_config_supported(const Value& config);
Value audio_config_support_result(const Value& config, bool supported);

Completion audio_data_ctor(const Value& self, const Value* args, size_t argc);
Completion audio_data_copy_to(const Value& self, const Value* args, size_t argc);
Completion audio_data_allocation_size(const Value& self, const Value* args, size_t argc);
Completion audio_data_clone(const Value& self, const Value* args, size_t argc);
// close of AudioData and VideoFrame.
Completion webcodecs_close(const Value& self, const Value* args, size_t argc);

// ---- encoded chunks ----

Completion make_encoded_chunk(const Value* args, size_t argc, bool audio);
Completion encoded_audio_chunk_ctor(const Value& self, const Value* args, size_t argc);
Completion encoded_video_chunk_ctor(const Value& self, const Value* args, size_t argc);
Completion encoded_chunk_copy_to(const Value& self, const Value* args, size_t argc);
// A chunk object of the given kind over `data` (moved into a new ArrayBuffer).
Value make_chunk_object(bool audio, std::string_view type, Value timestamp, Value duration,
                        std::vector<uint8_t> data);

// ---- audio codecs ----

Completion audio_decoder_ctor(const Value& self, const Value* args, size_t argc);
Completion audio_decoder_configure(const Value& self, const Value* args, size_t argc);
Completion audio_decoder_decode(const Value& self, const Value* args, size_t argc);
Completion audio_decoder_is_config_supported(const Value& self, const Value* args, size_t argc);
Completion audio_encoder_ctor(const Value& self, const Value* args, size_t argc);
Completion audio_encoder_configure(const Value& self, const Value* args, size_t argc);
Completion audio_encoder_encode(const Value& self, const Value* args, size_t argc);
Completion audio_encoder_is_config_supported(const Value& self, const Value* args, size_t argc);

// ---- VideoFrame ----

struct PlaneExtent {
  uint64_t row_bytes = 0, rows = 0;
  bool operator==(const PlaneExtent&) const = default;
};
struct PlaneLayout {
  std::vector<PlaneExtent> planes;
  uint64_t total = 0;
  // The total overflowed 64 bits or passed kMaxWebCodecsBytes.
  bool too_large = false;
};
std::optional<PlaneLayout> video_plane_layout(std::string_view format, uint64_t width, uint64_t height);
struct VideoFrameState {
  std::string format;
  uint64_t width = 0, height = 0;
  std::vector<uint8_t> bytes;
};
std::optional<VideoFrameState> video_frame_state(const Value& v);
Value make_rect_object(double width, double height);
Value make_video_frame(std::string_view format, uint64_t width, uint64_t height, double timestamp, Value duration,
                       double display_width, double display_height, std::vector<uint8_t> data);
// `rgba` views the frame's own buffer for "RGBA" (kept alive by `shared`,
// nothing copied) or the converted pixels in `converted`; move-only, so the
// view never outlives what it points into.
struct VideoFrameRgba {
  uint64_t width = 0, height = 0;
  std::span<const uint8_t> rgba;
  std::vector<uint8_t> converted;
  Rc<ByteBuffer> shared;
  VideoFrameRgba() = default;
  VideoFrameRgba(VideoFrameRgba&&) noexcept = default;
  VideoFrameRgba& operator=(VideoFrameRgba&&) noexcept = default;
  VideoFrameRgba(const VideoFrameRgba&) = delete;
  VideoFrameRgba& operator=(const VideoFrameRgba&) = delete;
};
std::optional<VideoFrameRgba> video_frame_to_rgba(const Value& v);

Completion video_frame_ctor(const Value& self, const Value* args, size_t argc);
Completion video_frame_copy_to(const Value& self, const Value* args, size_t argc);
Completion video_frame_allocation_size(const Value& self, const Value* args, size_t argc);
Completion video_frame_clone(const Value& self, const Value* args, size_t argc);

// ---- video codecs ----

Completion video_decoder_ctor(const Value& self, const Value* args, size_t argc);
Completion video_decoder_configure(const Value& self, const Value* args, size_t argc);
Completion video_decoder_decode(const Value& self, const Value* args, size_t argc);
Completion video_decoder_is_config_supported(const Value& self, const Value* args, size_t argc);
Completion video_encoder_ctor(const Value& self, const Value* args, size_t argc);
Completion video_encoder_configure(const Value& self, const Value* args, size_t argc);
Completion video_encoder_encode(const Value& self, const Value* args, size_t argc);
Completion video_encoder_is_config_supported(const Value& self, const Value* args, size_t argc);

// ---- ImageDecoder ----

bool image_type_supported(std::string_view type);
Completion image_decoder_construct(const Value& self, const Value* args, size_t argc);
Completion image_decoder_decode(const Value& self, const Value* args, size_t argc);
Completion image_decoder_close(const Value& self, const Value* args, size_t argc);
Completion image_decoder_is_type_supported(const Value& self, const Value* args, size_t argc);

// ---- globals ----

Value make_webcodecs_interface(Value constructor, std::vector<std::pair<std::string, Value>> members);
void install_webcodecs(GlobalBindings& globals);

}  // namespace js
