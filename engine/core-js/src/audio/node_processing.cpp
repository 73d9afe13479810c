// Per-kind set-up and processing of the render graph's nodes. Set-up turns a
// node object into plain numbers, vectors and parameter tracks once; the
// frame step then reads only those. Kinds without processing of their own
// yet pass their mixed input through.
#include <algorithm>
#include <cmath>
#include <memory>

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

// sin(2π × frac) for frac in [0, 1): the quarter-wave reduction to
// θ in [−π/2, π/2] and the Taylor polynomial through θ^15, within 1e-11 of
// the library sine (far below a 32-bit float's step) at a fraction of its
// cost, which dominated the render of an oscillator.
double sine_of_cycle(double frac) {
  constexpr double kPi = 3.141592653589793;
  double theta;
  if (frac < 0.25) theta = frac * kTwoPi;
  else if (frac < 0.75) theta = kPi - frac * kTwoPi;
  else theta = frac * kTwoPi - kTwoPi;
  double x2 = theta * theta;
  double p = -1.0 / 1307674368000.0;
  p = p * x2 + 1.0 / 6227020800.0;
  p = p * x2 - 1.0 / 39916800.0;
  p = p * x2 + 1.0 / 362880.0;
  p = p * x2 - 1.0 / 5040.0;
  p = p * x2 + 1.0 / 120.0;
  p = p * x2 - 1.0 / 6.0;
  p = p * x2 + 1.0;
  return theta * p;
}

double oscillator_sample(Waveform w, double phase) {
  double frac = phase - std::floor(phase);
  switch (w) {
    case Waveform::Square: return frac < 0.5 ? 1.0 : -1.0;
    case Waveform::Sawtooth: return 2 * frac - 1;
    case Waveform::Triangle: return frac < 0.5 ? 4 * frac - 1 : 3 - 4 * frac;
    case Waveform::Sine: break;
  }
  return sine_of_cycle(frac);
}

// The sample at playhead p of one channel, linearly interpolated with the
// next frame: the first again when looping; past the last frame of a buffer
// that does not loop, the line through its last two frames carried on until
// the playhead leaves the buffer (as node-web-audio-api, our outside
// reference, renders it; a one-frame buffer holds its frame).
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
  double b = j < c.size() ? c[j] : loop ? c[0] : i > 0 ? 2 * a - c[i - 1] : a;
  return a + (b - a) * frac;
}

}  // namespace

// Channel k of a buffer as samples, converted once per rendering for each
// channel Array however many sources play it.
std::shared_ptr<const std::vector<float>> shared_channel(const Value& buffer, uint64_t k, RenderGraph& graph) {
  static const auto kEmpty = std::make_shared<const std::vector<float>>();
  Value pcm = get_own_property_value(buffer, "__pcm");
  if (!pcm.is_array() || k >= pcm.array_data()->items.size()) return kEmpty;
  const Value& channel = pcm.array_data()->items[k];
  if (!channel.is_array()) return kEmpty;
  auto id = reinterpret_cast<uintptr_t>(channel.cell());
  auto found = graph.samples_of.find(id);
  if (found != graph.samples_of.end()) return found->second;
  auto samples = std::make_shared<const std::vector<float>>(audio_buffer_channel_samples(buffer, k));
  graph.samples_of.emplace(id, samples);
  return samples;
}

void set_up_render_node(RenderNode& node, const Value& object, double sample_rate, RenderGraph& graph) {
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
      node.left = shared_channel(buffer, 0, graph);
      node.right = audio_count_of(get_number_property(buffer, "numberOfChannels", 1)) >= 2
                       ? shared_channel(buffer, 1, graph)
                       : shared_channel(Value(), 0, graph);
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

namespace {

void write_silence(const BlockOutput& out, size_t k) {
  out.left[k] = 0;
  out.right[k] = 0;
  out.mono[k] = 1;
}

bool playing(const RenderNode& node, double t) { return node.start <= t && t < node.stop; }

}  // namespace

void process_render_block(RenderNode& node, const BlockInput& in, uint64_t first_frame, size_t n,
                          double inverse_rate, double& phase, const BlockOutput& out) {
  double values[kRenderBlock];
  switch (node.kind) {
    case RenderKind::Oscillator: {
      double detune[kRenderBlock];
      audio_param_values(node.frequency, first_frame, n, inverse_rate, values);
      audio_param_values(node.detune, first_frame, n, inverse_rate, detune);
      for (size_t k = 0; k < n; ++k) {
        if (!playing(node, static_cast<double>(first_frame + k) * inverse_rate)) {
          write_silence(out, k);
          continue;
        }
        double ratio = detune[k] == 0 ? 1.0 : std::exp2(detune[k] / 1200);
        double v = oscillator_sample(node.waveform, phase);
        out.left[k] = v;
        out.right[k] = v;
        out.mono[k] = 1;
        phase += values[k] * ratio * inverse_rate;
      }
      return;
    }
    case RenderKind::Gain:
      audio_param_values(node.gain, first_frame, n, inverse_rate, values);
      for (size_t k = 0; k < n; ++k) {
        out.left[k] = in.left[k] * values[k];
        out.right[k] = in.right[k] * values[k];
        out.mono[k] = !in.stereo[k];
      }
      return;
    case RenderKind::ConstantSource:
      audio_param_values(node.gain, first_frame, n, inverse_rate, values);
      for (size_t k = 0; k < n; ++k) {
        bool on = playing(node, static_cast<double>(first_frame + k) * inverse_rate);
        out.left[k] = on ? values[k] : 0;
        out.right[k] = out.left[k];
        out.mono[k] = 1;
      }
      return;
    case RenderKind::BufferSource:
    {
      const std::vector<float>& c0 = *node.left;
      const std::vector<float>& c1 = *node.right;
      for (size_t k = 0; k < n; ++k) {
        if (!playing(node, static_cast<double>(first_frame + k) * inverse_rate) || c0.empty()) {
          write_silence(out, k);
          continue;
        }
        double left = buffer_sample(c0, phase, node.loop);
        double right = c1.empty() ? left : buffer_sample(c1, phase, node.loop);
        phase += node.step;
        out.left[k] = left;
        out.right[k] = right;
        out.mono[k] = c1.empty();
      }
      return;
    }
    default:
      // Pass-through, the destination, analysers and the kinds not processed
      // yet: the mixed input unchanged.
      for (size_t k = 0; k < n; ++k) {
        out.left[k] = in.left[k];
        out.right[k] = in.right[k];
        out.mono[k] = !in.stereo[k];
      }
      return;
  }
}

}  // namespace js::audio
