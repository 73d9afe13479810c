// Per-kind set-up and processing of the render graph's nodes. Set-up turns a
// node object into plain numbers, vectors and parameter tracks once; the
// frame step then reads only those. Kinds without processing of their own
// yet pass their mixed input through.
#include <algorithm>
#include <cmath>

#include "audio/render_steps.h"
#include "js/object.h"

namespace js::audio {

namespace {

constexpr double kTwoPi = 6.283185307179586;

Waveform waveform_of(const Value& type) {
  if (!type.is_str()) return Waveform::Sine;
  std::string_view t = type.str();
  if (t == "square") return Waveform::Square;
  if (t == "sawtooth") return Waveform::Sawtooth;
  if (t == "triangle") return Waveform::Triangle;
  return Waveform::Sine;
}

void read_play_window(RenderNode& node, const Value& object) {
  node.start = get_number_property(object, "__start", 0);
  node.stop = get_number_property(object, "__stop", INFINITY);
}

// Buffer frames per output frame: playbackRate (read once, at least 0) times
// the buffer's rate over the context's, so a buffer plays at its own rate.
double buffer_step(const Value& object, const Value& buffer, double context_rate) {
  double rate = get_number_property(get_own_property_value(object, "playbackRate"), "value", 1);
  rate = rate > 0 ? rate : 0;  // NaN gives 0
  double buffer_rate = get_number_property(buffer, "sampleRate", context_rate);
  bool rates_known = buffer_rate > 0 && std::isfinite(buffer_rate) && context_rate > 0 && std::isfinite(context_rate);
  return rates_known ? rate * (buffer_rate / context_rate) : rate;
}

double oscillator_sample(Waveform w, double phase) {
  double frac = phase - std::floor(phase);
  switch (w) {
    case Waveform::Square: return frac < 0.5 ? 1.0 : -1.0;
    case Waveform::Sawtooth: return 2 * frac - 1;
    case Waveform::Triangle: return frac < 0.5 ? 4 * frac - 1 : 3 - 4 * frac;
    case Waveform::Sine: break;
  }
  return std::sin(frac * kTwoPi);
}

// The sample at playhead p of one channel, linearly interpolated with the
// next frame (the first again when looping; silence after the end).
double buffer_sample(const std::vector<float>& c, double p, bool loop) {
  double len = static_cast<double>(c.size());
  if (loop) {
    p = std::fmod(p, len);
  } else if (!(p < len)) {
    return 0;
  }
  auto i = static_cast<size_t>(p);
  if (i >= c.size()) i = c.size() - 1;
  double frac = p - static_cast<double>(i);
  double a = c[i];
  if (frac == 0) return a;
  size_t j = i + 1;
  double b = j < c.size() ? c[j] : (loop ? c[0] : 0.0);
  return a + (b - a) * frac;
}

void write_mono(OutputSlot* out, double v) { *out = {v, v, true}; }

}  // namespace

void set_up_render_node(RenderNode& node, const Value& object, double sample_rate) {
  switch (node.kind) {
    case RenderKind::Oscillator:
      node.waveform = waveform_of(get_own_property_value(object, "type"));
      node.frequency = audio_param_track(get_own_property_value(object, "frequency"));
      node.detune = audio_param_track(get_own_property_value(object, "detune"));
      read_play_window(node, object);
      break;
    case RenderKind::Gain:
      node.gain = audio_param_track(get_own_property_value(object, "gain"));
      break;
    case RenderKind::ConstantSource:
      node.gain = audio_param_track(get_own_property_value(object, "offset"));
      read_play_window(node, object);
      break;
    case RenderKind::BufferSource: {
      Value buffer = get_own_property_value(object, "buffer");
      node.left = audio_buffer_channel_samples(buffer, 0);
      if (audio_count_of(get_number_property(buffer, "numberOfChannels", 1)) >= 2)
        node.right = audio_buffer_channel_samples(buffer, 1);
      node.step = buffer_step(object, buffer, sample_rate);
      Value loop = get_own_property_value(object, "loop");
      node.loop = loop.to_boolean();
      read_play_window(node, object);
      break;
    }
    case RenderKind::Analyser: {
      uint64_t size = audio_count_of(get_number_property(object, "fftSize", 2048));
      size = std::clamp<uint64_t>(size, 32, 32768);
      uint64_t pow2 = 32;
      while (pow2 < size) pow2 <<= 1;
      node.fft_size = pow2;
      break;
    }
    case RenderKind::Splitter: {
      uint64_t n = audio_count_of(get_number_property(object, "numberOfOutputs", 6));
      node.outputs = std::clamp<uint64_t>(n, 1, kMaxAudioChannels);
      break;
    }
    default:
      break;
  }
}

void process_render_node(RenderNode& node, const MixedInput& in, double t, double inverse_rate, double& phase,
                         OutputSlot* out) {
  switch (node.kind) {
    case RenderKind::Oscillator: {
      if (!(node.start <= t && t < node.stop)) return write_mono(out, 0);
      double f = audio_param_value_at(node.frequency, t);
      double detune = audio_param_value_at(node.detune, t);
      double k = detune == 0 ? 1.0 : std::exp2(detune / 1200);
      write_mono(out, oscillator_sample(node.waveform, phase));
      phase += f * k * inverse_rate;
      return;
    }
    case RenderKind::Gain: {
      double g = audio_param_value_at(node.gain, t);
      *out = {in.left * g, in.right * g, !in.stereo};
      return;
    }
    case RenderKind::ConstantSource:
      if (!(node.start <= t && t < node.stop)) return write_mono(out, 0);
      return write_mono(out, audio_param_value_at(node.gain, t));
    case RenderKind::BufferSource: {
      if (!(node.start <= t && t < node.stop) || node.left.empty()) return write_mono(out, 0);
      double left = buffer_sample(node.left, phase, node.loop);
      double right = node.right.empty() ? left : buffer_sample(node.right, phase, node.loop);
      phase += node.step;
      *out = {left, right, node.right.empty()};
      return;
    }
    default:
      // Pass-through, the destination, analysers and the kinds not processed
      // yet: the mixed input unchanged.
      *out = {in.left, in.right, !in.stereo};
      return;
  }
}

}  // namespace js::audio
