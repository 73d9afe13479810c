#pragma once
// Web Audio for scripts: audio contexts, nodes, AudioParams and AudioBuffers
// as ordinary script objects with hidden members, and the offline renderer
// that compiles such a graph into a flat node list and computes it one frame
// at a time. Nothing is ever played on a device: a context renders on demand,
// through "startRendering", into a buffer the page reads back.
//
// The graph lives on the receiving side: each node's "__inputs" Array holds
// its connection records ("__srcnode", "__srcout", "__dstin"); the source
// also lists the nodes it feeds in "__outputs", so "disconnect" reaches its
// edges from either end. Every member is found by name, own members only, at
// the moment it is read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "js/value.h"

namespace js {

class GlobalBindings;
namespace audio {
struct NodeDsp;
}

// ---- sizes page script may choose ----

// Channel counts of contexts and buffers lie in 1 ... kMaxAudioChannels, and
// a context's or buffer's channels x length stays within kMaxAudioSamples.
inline constexpr uint64_t kMaxAudioChannels = 32;
inline constexpr uint64_t kMaxAudioSamples = uint64_t{1} << 27;
// A delay node's maxDelayTime lies below this many seconds; a convolver's
// impulse holds at most kMaxImpulseFrames frames (beyond: the convolver
// passes its input through).
inline constexpr double kMaxDelaySeconds = 180;
inline constexpr uint64_t kMaxImpulseFrames = uint64_t{1} << 22;

// ---- member access (own members only) ----

// An own member holding a Number (NaN included), else `fallback`.
double get_number_property(const Value& object, std::string_view name, double fallback);
// A new reference to an own member's value, or undefined.
Value get_own_property_value(const Value& object, std::string_view name);
// Sets the "value" of the AudioParam held in the node's own member `name`;
// nothing when that member does not hold an object.
void set_audio_param_value(const Value& node, std::string_view name, double value);
// A Number truncated towards zero to an unsigned 64-bit count: NaN and
// negatives 0, beyond the range the largest value.
uint64_t audio_count_of(double d);

// ---- AudioParam ----

enum class ParamEventKind : uint8_t { SetValue = 0, LinearRamp = 1, ExponentialRamp = 2, SetTarget = 3, ValueCurve = 4 };

Value make_audio_param(double default_value);
// Appends one event record to the param's "__events" (when that is an Array)
// and sets its "value" (when the param is an object).
void audio_param_schedule(const Value& param, double kind, double value, double time, double time_constant);
Completion audio_param_set_value_at_time(const Value& self, const Value* args, size_t argc);
Completion audio_param_linear_ramp(const Value& self, const Value* args, size_t argc);
Completion audio_param_exponential_ramp(const Value& self, const Value* args, size_t argc);
Completion audio_param_set_target_at_time(const Value& self, const Value* args, size_t argc);
Completion audio_param_set_value_curve_at_time(const Value& self, const Value* args, size_t argc);
Completion audio_param_cancel_scheduled_values(const Value& self, const Value* args, size_t argc);

struct ParamEvent {
  double time = 0;
  double value = 0;
  double time_constant = 0;  // a value curve's duration
  uint8_t kind = 0;  // ParamEventKind; any other number sets a value
  uint32_t curve = 0;  // a value curve's index in ParamTrack::curves
};

// A parameter as rendering evaluates it. `cursor` is the first recorded event
// whose time lies after the last time asked for; times asked in increasing
// order move it forward only, so a frame costs O(1) amortised.
struct ParamTrack {
  double base = 0;
  std::vector<ParamEvent> events;
  std::vector<std::vector<double>> curves;
  size_t cursor = 0;
  double cursor_time = -1.0 / 0.0;
};

ParamTrack audio_param_track(const Value& param);
// The value at time t (seconds): the first recorded event after t and the
// record before it decide it (the base value stands before the first).
double audio_param_value_at(ParamTrack& track, double t);
// The values at frames first_frame ... first_frame + n - 1 of a rendering
// (frame m at time m x inverse_rate) into out[0 ... n - 1].
void audio_param_values(ParamTrack& track, uint64_t first_frame, size_t n, double inverse_rate, double* out);

// ---- nodes ----

Value make_audio_node(std::string_view kind_tag, std::vector<std::pair<std::string, Value>> type_members);
std::vector<std::pair<std::string, Value>> scheduled_source_members();
Completion audio_node_connect(const Value& self, const Value* args, size_t argc);
Completion audio_node_disconnect(const Value& self, const Value* args, size_t argc);
Completion audio_source_start(const Value& self, const Value* args, size_t argc);
Completion audio_source_stop(const Value& self, const Value* args, size_t argc);
Completion audio_set_position(const Value& self, const Value* args, size_t argc);
Completion panner_set_orientation(const Value& self, const Value* args, size_t argc);
Completion listener_set_orientation(const Value& self, const Value* args, size_t argc);
Value make_audio_listener();

// The fourteen factories: `self` is the context.
Completion audio_create_oscillator(const Value& self, const Value* args, size_t argc);
Completion audio_create_gain(const Value& self, const Value* args, size_t argc);
Completion audio_create_constant_source(const Value& self, const Value* args, size_t argc);
Completion audio_create_buffer_source(const Value& self, const Value* args, size_t argc);
Completion audio_create_analyser(const Value& self, const Value* args, size_t argc);
Completion audio_create_biquad_filter(const Value& self, const Value* args, size_t argc);
Completion audio_create_delay(const Value& self, const Value* args, size_t argc);
Completion audio_create_wave_shaper(const Value& self, const Value* args, size_t argc);
Completion audio_create_stereo_panner(const Value& self, const Value* args, size_t argc);
Completion audio_create_channel_splitter(const Value& self, const Value* args, size_t argc);
Completion audio_create_channel_merger(const Value& self, const Value* args, size_t argc);
Completion audio_create_convolver(const Value& self, const Value* args, size_t argc);
Completion audio_create_dynamics_compressor(const Value& self, const Value* args, size_t argc);
Completion audio_create_panner(const Value& self, const Value* args, size_t argc);

// ---- AudioBuffer ----

struct DecodedPcm {
  std::vector<std::vector<float>> channels;
  double sample_rate = 44100;
};

// A silent buffer (channels raised to at least 1). Callers keep channels x
// length within the bounds above.
Value make_audio_buffer(uint64_t channels, uint64_t length, double sample_rate);
Value audio_buffer_from_pcm(DecodedPcm pcm);
Completion audio_buffer_get_channel_data(const Value& self, const Value* args, size_t argc);
Completion audio_buffer_copy_to_channel(const Value& self, const Value* args, size_t argc);
// A buffer's channel k as 32-bit floats (Numbers narrowed, others 0); empty
// when the buffer has no such channel Array.
std::vector<float> audio_buffer_channel_samples(const Value& buffer, uint64_t channel);
std::vector<float> audio_curve_samples(const Value& array);

// ---- decoding (FLAC, WAV) ----

// A bit reader over a borrowed byte slice, most significant bit first.
struct FlacBitReader {
  const uint8_t* data = nullptr;
  uint64_t size = 0;  // bytes
  uint64_t bit = 0;   // position in bits from data[0]
};
struct FlacStreamInfo {
  uint32_t sample_rate = 0;
  unsigned channels = 1;         // 1 ... 8
  unsigned bits_per_sample = 16;  // 1 ... 32
  uint64_t total_samples = 0;    // per channel; 0 when not stated
};
// n (1 ... 64) bits unsigned; false when the bytes run out.
bool flac_read_bits(FlacBitReader& r, unsigned n, uint64_t& value);
// n bits sign-extended from bit n - 1; n = 0 reads nothing and gives 0.
bool flac_read_signed(FlacBitReader& r, unsigned n, int64_t& value);
bool flac_skip_coded_number(FlacBitReader& r);
// block_size - order residuals into residual[0 ...].
bool flac_read_residual(FlacBitReader& r, uint32_t block_size, unsigned order, int32_t* residual);
bool flac_decode_fixed_subframe(FlacBitReader& r, uint32_t block_size, unsigned width, unsigned order,
                                std::vector<int32_t>& samples);
bool flac_decode_lpc_subframe(FlacBitReader& r, uint32_t block_size, unsigned width, unsigned order,
                              std::vector<int32_t>& samples);
// Interleaved integers to planar floats, sample / 2^(bits - 1).
std::vector<std::vector<float>> flac_to_float_channels(const std::vector<int32_t>& interleaved, unsigned channels,
                                                       unsigned bits_per_sample);
// A native FLAC stream ("fLaC" ...) in memory; nothing on any damage.
std::optional<DecodedPcm> flac_decode(const uint8_t* data, size_t size);
// A RIFF/WAVE file: integer PCM 8/16/24/32, IEEE float 32, extensible.
std::optional<DecodedPcm> decode_wav(const uint8_t* data, size_t size);
// The native FLAC stream inside an Ogg FLAC file: the first logical
// stream's page payloads joined, from its "fLaC" on; nothing when a page is
// cut or misplaced or the stream is not the FLAC mapping.
std::optional<std::vector<uint8_t>> ogg_read_packets(const uint8_t* data, size_t size);
// Sniffs the container (RIFF, fLaC, OggS holding FLAC) and decodes; at most
// kMaxAudioSamples in all.
std::optional<DecodedPcm> decode_audio_bytes(const uint8_t* data, size_t size);
// Linear interpolation to `rate`, the length scaled by the rate ratio
// (rounded); the same PCM when the rates are equal or either is unusable.
DecodedPcm resample_pcm(DecodedPcm pcm, double rate);

// ---- the render graph ----

enum class RenderKind : uint8_t {
  PassThrough, Oscillator, Gain, ConstantSource, BufferSource, Analyser, Biquad, Delay, WaveShaper,
  StereoPanner, Splitter, Merger, Compressor, Panner, Convolver
};
RenderKind render_kind_of_tag(std::string_view tag);

enum class Waveform : uint8_t { Sine, Square, Sawtooth, Triangle };

struct RenderInput {
  uint64_t source = 0;
  uint64_t output = 0;
  uint64_t input = 0;
};

struct RenderNode {
  std::vector<RenderInput> inputs;
  RenderKind kind = RenderKind::PassThrough;
  uint64_t outputs = 1;  // output slots (a splitter's count, else 1)
  // Sources.
  double start = 0;
  double stop = 1.0 / 0.0;
  Waveform waveform = Waveform::Sine;
  ParamTrack frequency;    // oscillator
  ParamTrack detune;       // oscillator
  ParamTrack gain;         // gain; the constant source's offset
  // Buffer source channels 0 and 1, shared by every node of the rendering
  // that plays the same channel Array.
  std::shared_ptr<const std::vector<float>> left, right;
  double step = 1;         // buffer source: frames of the buffer per output frame
  bool loop = false;
  uint64_t fft_size = 32;  // analyser ring size
  // The state of the filtering kinds (biquad, delay, shaper, panners,
  // merger, compressor, convolver); empty for the others.
  std::shared_ptr<audio::NodeDsp> dsp;
};

struct RenderGraph {
  std::vector<RenderNode> nodes;
  std::vector<Value> objects;      // node i was compiled from objects[i]
  std::vector<uintptr_t> identities;
  std::unordered_map<uintptr_t, uint64_t> index_of;  // identity -> node index
  // Channel Arrays converted to samples, by the Array's cell: a buffer that
  // many sources play is converted once.
  std::unordered_map<uintptr_t, std::shared_ptr<const std::vector<float>>> samples_of;
};

// Compiles a node and everything upstream of it, depth first, with an
// explicit stack (a chain of any length compiles); the node's index.
uint64_t audio_compile_node(const Value& node, RenderGraph& graph, double sample_rate);
// Appends to `order` the unvisited nodes upstream of `index` and then the
// node itself: sources before their consumers, a cycle closed one frame late.
void audio_order_nodes(uint64_t index, const RenderGraph& graph, std::vector<uint8_t>& visited,
                       std::vector<uint64_t>& order);
inline std::vector<uint64_t> order_nodes(const RenderGraph& graph, uint64_t from) {
  std::vector<uint8_t> visited(graph.nodes.size(), 0);
  std::vector<uint64_t> order;
  audio_order_nodes(from, graph, visited, order);
  return order;
}

// The samples of one rendering: `channels` vectors of `frames` floats.
struct RenderedAudio {
  std::vector<std::vector<float>> channels;
  uint64_t frames = 0;
  double sample_rate = 44100;
};
// Renders a context's graph (its "numberOfChannels", "length", "sampleRate",
// "destination" and "__analysers"); writes each analyser's "__timedomain".
RenderedAudio audio_render_context(const Value& context);
// "startRendering": a fulfilled promise of the rendered buffer.
Completion audio_start_rendering(const Value& self, const Value* args, size_t argc);
Completion rendered_buffer_get_channel_data(const Value& self, const Value* args, size_t argc);
// Tools that write renderings out (ombrix-cli audio-render) ask the thread
// to keep its last completed "startRendering"; pages never do, so no page's
// samples outlive its objects. Off by default.
void keep_last_audio_rendering(bool keep);
// That rendering's buffer (its Float32Array views as they stand now), taken
// out; empty when none.
struct LastRendering {
  bool present = false;
  uint64_t channels = 0;
  uint64_t frames = 0;
  double sample_rate = 0;
  std::vector<float> interleaved;
};
LastRendering take_last_audio_rendering();
void forget_last_audio_rendering();

// ---- panner and analyser ----

struct Vec3 {
  double x = 0, y = 0, z = 0;
};
// The "value" of each named AudioParam member, else its default.
Vec3 read_param_vec3(const Value& object, std::string_view x, std::string_view y, std::string_view z, Vec3 fallback);
struct PannerPosition {
  double pan = 0;   // -1 (left) ... 1 (right)
  double gain = 1;  // the distance model's attenuation
};
// The equal-power position and distance gain of a panner relative to its
// listener, from the parameters' current values.
PannerPosition panner_spatialize(const Value& panner);

// The analyser's captured samples ("__timedomain"), oldest first.
std::vector<float> analyser_time_domain_samples(const Value& analyser);
// Decibels of size / 2 bins: Blackman window, radix-2 transform, |X| / size,
// then the recursive average over `previous` (the analyser's last smoothed
// magnitudes, updated in place; resized to the bin count):
// m = tau * previous + (1 - tau) * |X| / size.
std::vector<double> analyser_spectrum(const std::vector<float>& samples, uint64_t size, double smoothing,
                                      std::vector<double>& previous);
Completion analyser_frequency_bin_count(const Value& self, const Value* args, size_t argc);
Completion analyser_get_float_time_domain_data(const Value& self, const Value* args, size_t argc);
Completion analyser_get_byte_time_domain_data(const Value& self, const Value* args, size_t argc);
Completion analyser_get_float_frequency_data(const Value& self, const Value* args, size_t argc);
Completion analyser_get_byte_frequency_data(const Value& self, const Value* args, size_t argc);
// An analyser's transform size: at least 32, at most 32768, a power of two.
uint64_t analyser_fft_size(double fft_size);

// ---- contexts ----

Value make_audio_context(uint64_t channels, uint64_t length, double sample_rate);
Completion audio_context_construct(const Value& self, const Value* args, size_t argc);
Completion offline_audio_context_construct(const Value& self, const Value* args, size_t argc);
Completion audio_create_buffer(const Value& self, const Value* args, size_t argc);
Completion audio_decode_audio_data(const Value& self, const Value* args, size_t argc);
// Binds OfflineAudioContext, webkitOfflineAudioContext, AudioContext and
// webkitAudioContext.
void install_web_audio(GlobalBindings& globals);

}  // namespace js
