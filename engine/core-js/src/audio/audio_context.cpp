// Audio contexts and the Web Audio globals. AudioContext and
// OfflineAudioContext build the same object; they differ only in how the
// constructor fills its channel count, length and sample rate. The sizes a
// page chooses are bounded: at most 32 channels and 2^27 samples in all,
// refused as the Web Audio API refuses unsupported sizes (NotSupportedError
// from the constructor, RangeError from createBuffer).
#include "js/builtins.h"
#include "js/env.h"
#include "js/object.h"
#include "js/web_audio.h"

namespace js {

namespace {

// Divides instead of multiplying, since channels * length could wrap around in 64 bits and pass.
// The first test keeps the divisor from being 0. With 2 channels each may hold 2^26 samples, with
// 32 channels 2^22.
bool audio_within_sample_bound(uint64_t channels, uint64_t length) {
  return channels >= 1 && channels <= kMaxAudioChannels && length <= kMaxAudioSamples / channels;
}

// Throws an error object of the given class, with the message as its only constructor argument.
Completion audio_thrown_named(std::string_view class_name, std::string_view message) {
  Value m = Value::from_str(message);
  return Completion::thrown_value(new_error_object(class_name, &m, 1));
}

double context_number_or(const Value& v, double fallback) { return v.is_number() ? v.as_number() : fallback; }

}  // namespace

// Sizes are taken as given, so the offline constructor checks its bound before calling. Everything
// a script sees is an own member of the returned object, and the factories find what they need,
// such as "sampleRate", "listener" and "__analysers", by name on their `this`. A factory called on
// another object therefore falls back to its defaults.
Value make_audio_context(uint64_t channels, uint64_t length, double sample_rate) {
  Value destination = make_audio_node("destination", {{"maxChannelCount", Value::number(2)}});
  Value listener = make_audio_listener();
  auto factory = [](NativeFn fn) { return Value::new_native(fn); };
  return Value::object_from_pairs({
      {"__oac", Value::boolean(true)},
      {"sampleRate", Value::number(sample_rate)},
      {"length", Value::number(static_cast<double>(length))},
      {"numberOfChannels", Value::number(static_cast<double>(channels))},
      {"currentTime", Value::number(0)},
      {"state", Value::from_str("suspended")},
      {"destination", std::move(destination)},
      {"listener", std::move(listener)},
      {"__analysers", Value::new_array({})},
      {"createOscillator", factory(audio_create_oscillator)},
      {"createGain", factory(audio_create_gain)},
      {"createConstantSource", factory(audio_create_constant_source)},
      {"createBufferSource", factory(audio_create_buffer_source)},
      {"createAnalyser", factory(audio_create_analyser)},
      {"createBiquadFilter", factory(audio_create_biquad_filter)},
      {"createDelay", factory(audio_create_delay)},
      {"createWaveShaper", factory(audio_create_wave_shaper)},
      {"createStereoPanner", factory(audio_create_stereo_panner)},
      {"createChannelSplitter", factory(audio_create_channel_splitter)},
      {"createChannelMerger", factory(audio_create_channel_merger)},
      {"createConvolver", factory(audio_create_convolver)},
      {"createDynamicsCompressor", factory(audio_create_dynamics_compressor)},
      {"createPanner", factory(audio_create_panner)},
      {"createBuffer", factory(audio_create_buffer)},
      {"startRendering", factory(audio_start_rendering)},
      {"decodeAudioData", factory(audio_decode_audio_data)},
  });
}

// Arguments are ignored: an online context has 2 channels, length 0 and a rate of 44100.
Completion audio_context_construct(const Value&, const Value*, size_t) {
  return Completion::normal(make_audio_context(2, 0, 44100));
}

// new OfflineAudioContext(options) or (channels, length, sampleRate).
Completion offline_audio_context_construct(const Value&, const Value* args, size_t argc) {
  const Value& first = arg_at(args, argc, 0);
  double channels, length, rate;
  // An object as first argument selects the options form, and the remaining arguments are then not
  // looked at.
  if (first.is_object()) {
    channels = get_number_property(first, "numberOfChannels", 1);
    length = get_number_property(first, "length", 0);
    rate = get_number_property(first, "sampleRate", 44100);
  } else {
    channels = context_number_or(first, 1);
    length = context_number_or(arg_at(args, argc, 1), 0);
    rate = context_number_or(arg_at(args, argc, 2), 44100);
  }
  // NaN needs its own test: std::max(NaN, 1.0) returns NaN, which audio_count_of turns into 0, and
  // 0 channels would be refused. As written, NaN, -4 and 0.5 all give 1 channel, and 2.9 gives 2.
  uint64_t c = channels != channels ? 1 : audio_count_of(std::max(channels, 1.0));
  uint64_t n = audio_count_of(length);
  // c is at least 1 here, so a refusal can only mean too many channels or too many samples, and
  // the message is picked by testing the first.
  if (!audio_within_sample_bound(c, n))
    return audio_thrown_named("NotSupportedError", c > kMaxAudioChannels
                                                 ? "OfflineAudioContext: more than 32 channels"
                                                 : "OfflineAudioContext: more than 2^27 samples in all");
  return Completion::normal(make_audio_context(c, n, rate));
}

Completion audio_create_buffer(const Value&, const Value* args, size_t argc) {
  const Value& a0 = arg_at(args, argc, 0);
  const Value& a1 = arg_at(args, argc, 1);
  // An argument that is not a Number counts as missing, so the string "2" gives 1 channel.
  uint64_t channels = a0.is_number() ? audio_count_of(a0.as_number()) : 1;
  uint64_t length = a1.is_number() ? audio_count_of(a1.as_number()) : 0;
  double rate = context_number_or(arg_at(args, argc, 2), 44100);
  // Reached by Numbers that count as 0, such as 0, -1, 0.7 or NaN. It has to come before the bound
  // test, which refuses 0 channels.
  if (channels == 0) channels = 1;
  // Must stay ahead of make_audio_buffer, which allocates every sample of every channel right
  // away.
  if (!audio_within_sample_bound(channels, length))
    return throw_error(channels > kMaxAudioChannels ? "RangeError: createBuffer: more than 32 channels"
                                                    : "RangeError: createBuffer: more than 2^27 samples in all");
  return Completion::normal(make_audio_buffer(channels, length, rate));
}

// The prefixed and plain names share one constructor native but get separate holder objects, so a
// member a script adds to one name does not appear on the other.
void install_web_audio(GlobalBindings& globals) {
  Value offline = Value::new_native(offline_audio_context_construct);
  Value online = Value::new_native(audio_context_construct);
  globals["OfflineAudioContext"] = Value::object_from_pairs({{"__construct__", offline}});
  globals["webkitOfflineAudioContext"] = Value::object_from_pairs({{"__construct__", offline}});
  globals["AudioContext"] = Value::object_from_pairs({{"__construct__", online}});
  globals["webkitAudioContext"] = Value::object_from_pairs({{"__construct__", online}});
}

}  // namespace js
