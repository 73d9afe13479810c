// Per-kind set-up and processing of the render graph's nodes. Set-up turns a
// node object into plain numbers, vectors and parameter tracks once; the
// frame step then reads only those. The filters follow the Web Audio API's
// processing models (§1.13 BiquadFilterNode with the Audio EQ Cookbook
// coefficients, §1.26 StereoPannerNode, §1.24 equal-power PannerNode).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "audio/dsp_kernels.h"
#include "audio/render_steps.h"
#include "js/buffers.h"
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

namespace {

BiquadType biquad_type_of(const Value& type) {
  static constexpr std::pair<std::string_view, BiquadType> kTypes[] = {
      {"highpass", BiquadType::Highpass},   {"bandpass", BiquadType::Bandpass}, {"notch", BiquadType::Notch},
      {"peaking", BiquadType::Peaking},     {"lowshelf", BiquadType::Lowshelf}, {"highshelf", BiquadType::Highshelf},
      {"allpass", BiquadType::Allpass},
  };
  if (type.is_str())
    for (const auto& [name, t] : kTypes)
      if (name == type.str()) return t;
  return BiquadType::Lowpass;
}

// A static parameter: the "value" of the node's AudioParam member.
double static_param(const Value& object, std::string_view name, double fallback) {
  return get_number_property(get_own_property_value(object, name), "value", fallback);
}

// max(v, lo) with NaN giving lo.
double at_least(double v, double lo) { return v >= lo ? v : lo; }

// Delay lines are bounded by the node's maxDelayTime and, whatever the
// context's rate, by this many frames.
constexpr uint64_t kMaxDelayFrames = uint64_t{1} << 24;

// One frame's share of the way to a target with time constant tau seconds.
double smoothing_coefficient(double tau, double rate) { return tau <= 0 ? 1 : 1 - std::exp(-1 / (tau * rate)); }

// Web Audio API §1.20 (DynamicsCompressorNode): the parameters are k-rate,
// read at the start of each render quantum and limited to their nominal
// ranges (threshold -100 ... 0 dB, knee 0 ... 40 dB, ratio 1 ... 20, attack
// and release 0 ... 1 s; NaN takes the lower end).
void set_compressor_curve(NodeDsp& d, const double (&raw)[5], double sample_rate) {
  auto nominal = [](double v, double lo, double hi) { return std::min(at_least(v, lo), hi); };
  double threshold = nominal(raw[0], -100, 0);
  d.knee = nominal(raw[1], 0, 40);
  d.ratio = nominal(raw[2], 1, 20);
  d.attack_coef = smoothing_coefficient(nominal(raw[3], 0, 1), sample_rate);
  d.release_coef = smoothing_coefficient(nominal(raw[4], 0, 1), sample_rate);
  // The knee is centred on the curve's threshold, which a soft knee puts
  // half a knee above the node's "threshold" (Giannoulis, Massberg and
  // Reiss, "Digital Dynamic Range Compressor Design", JAES 2012, eq. 4).
  d.threshold = d.knee > 0 ? threshold + d.knee * 0.5 : threshold;
  // Make-up gain: the 0.6 power of the inverse of the curve's gain at 0 dB.
  d.makeup_db = -0.6 * (d.threshold - d.threshold / d.ratio);
}

constexpr std::string_view kCompressorParams[5] = {"threshold", "knee", "ratio", "attack", "release"};

// The parameters' tracks, and the look-ahead: the gain found from each
// frame's input applies to the input of 6 ms earlier, rounded up to whole
// render quanta.
void set_up_compressor(NodeDsp& dsp, const Value& object, double sample_rate) {
  double raw[5];
  dsp.compressor_automated = false;
  for (size_t i = 0; i < 5; ++i) {
    dsp.compressor_params[i] = audio_param_track(get_own_property_value(object, kCompressorParams[i]));
    raw[i] = dsp.compressor_params[i].base;
    dsp.compressor_automated |= !dsp.compressor_params[i].events.empty();
  }
  set_compressor_curve(dsp, raw, sample_rate);
  double blocks = sample_rate > 0 && std::isfinite(sample_rate) ? std::ceil(sample_rate * 0.006 / kRenderBlock) : 1;
  auto frames = static_cast<size_t>(std::clamp(blocks, 1.0, 64.0)) * kRenderBlock;
  dsp.ring_l.assign(frames, 0.0);
  dsp.ring_r.assign(frames, 0.0);
  dsp.ring_stereo.assign(frames, 0);
}

// A Float32Array's elements as they stand; empty for any other value.
std::vector<float> float32_array_samples(const Value& v) {
  TypedArrayBuffer view = typed_array_view_buffer(v);
  if (!view.buffer || view.kind != TypedArrayKind::Float32) return {};
  uint64_t size = view.buffer->size();
  if (view.byte_offset > size || view.length > (size - view.byte_offset) / 4) return {};
  std::vector<float> out(view.length);
  if (view.length) std::memcpy(out.data(), view.buffer->data() + view.byte_offset, view.length * 4);
  return out;
}

std::vector<double> widened(const std::vector<float>& s) { return {s.begin(), s.end()}; }

void set_up_convolver(NodeDsp& dsp, const Value& object) {
  Value buffer = get_own_property_value(object, "buffer");
  std::vector<double> left = widened(audio_buffer_channel_samples(buffer, 0));
  uint64_t channels = audio_count_of(get_number_property(buffer, "numberOfChannels", 1));
  dsp.impulse_stereo = channels >= 2;
  std::vector<double> right = dsp.impulse_stereo ? widened(audio_buffer_channel_samples(buffer, 1)) : left;
  if (left.size() > kMaxImpulseFrames) return;  // passes its input through
  right.resize(std::min(right.size(), left.size()));
  if (get_own_property_value(object, "normalize").to_boolean()) {
    double sum = 0;
    for (double v : left) sum += v * v;
    if (dsp.impulse_stereo)
      for (double v : right) sum += v * v;
    if (sum > 0) {
      double scale = 1 / std::sqrt(sum);
      for (double& v : left) v *= scale;
      for (double& v : right) v *= scale;
    }
  }
  if (left.empty()) return;
  dsp.convolvers.emplace_back(left);
  dsp.convolvers.emplace_back(right);
}

void set_up_dsp_node(RenderNode& node, NodeDsp& dsp, const Value& object, double sample_rate, RenderGraph&) {
  switch (node.kind) {
    case RenderKind::Biquad:
      dsp.filter = biquad_type_of(get_own_property_value(object, "type"));
      node.frequency = audio_param_track(get_own_property_value(object, "frequency"));
      dsp.q = audio_param_track(get_own_property_value(object, "Q"));
      dsp.gain_db = audio_param_track(get_own_property_value(object, "gain"));
      dsp.detune = audio_param_track(get_own_property_value(object, "detune"));
      break;
    case RenderKind::Delay: {
      double rate = get_number_property(object, "__sr", 44100);
      double max_delay = std::min(get_number_property(object, "__maxdelay", 1), kMaxDelaySeconds);
      double seconds = std::min(at_least(static_param(object, "delayTime", 0), 0), max_delay);
      uint64_t frames = audio_count_of(std::round(seconds * rate));
      frames = std::clamp<uint64_t>(frames, 1, kMaxDelayFrames);
      dsp.ring_l.assign(frames, 0.0);
      dsp.ring_r.assign(frames, 0.0);
      dsp.ring_stereo.assign(frames, 0);
      break;
    }
    case RenderKind::WaveShaper: {
      // The standard's curve is a Float32Array; a plain Array of Numbers is
      // taken too.
      Value curve = get_own_property_value(object, "curve");
      if (curve.is_array()) dsp.curve = audio_curve_samples(curve);
      else dsp.curve = float32_array_samples(curve);
      break;
    }
    case RenderKind::StereoPanner:
      node.gain = audio_param_track(get_own_property_value(object, "pan"));
      break;
    case RenderKind::Merger: {
      uint64_t n = audio_count_of(get_number_property(object, "numberOfInputs", 6));
      dsp.inputs = std::clamp<uint64_t>(n, 1, kMaxAudioChannels);
      break;
    }
    case RenderKind::Compressor:
      set_up_compressor(dsp, object, sample_rate);
      break;
    case RenderKind::Panner: {
      PannerPosition at = panner_spatialize(object);
      dsp.pan = at.pan;
      dsp.distance_gain = at.gain;
      break;
    }
    case RenderKind::Convolver:
      set_up_convolver(dsp, object);
      break;
    default:
      break;
  }
}

}  // namespace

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
    case RenderKind::Biquad:
    case RenderKind::Delay:
    case RenderKind::WaveShaper:
    case RenderKind::StereoPanner:
    case RenderKind::Merger:
    case RenderKind::Compressor:
    case RenderKind::Panner:
    case RenderKind::Convolver:
      node.dsp = std::make_shared<NodeDsp>();
      set_up_dsp_node(node, *node.dsp, object, sample_rate, graph);
      break;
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

BiquadCoefficients biquad_coefficients(BiquadType type, double frequency, double q, double gain_db, double rate) {
  const double fmax = 0.5 * rate - 1;
  // Frequencies limited to 1e-6 ... fmax (NaN stays NaN); a rate too low to
  // have that range passes the signal through.
  if (!(fmax >= 1e-6)) return {};
  double f = frequency < 1e-6 ? 1e-6 : frequency > fmax ? fmax : frequency;
  double w0 = f * kTwoPi / rate;
  double sn = std::sin(w0), cs = std::cos(w0);
  double a = std::pow(10.0, gain_db / 40);
  double sa = std::sqrt(a);
  double alpha;
  switch (type) {
    case BiquadType::Lowpass:
    case BiquadType::Highpass:
      // Q in decibels for the resonant filters.
      alpha = sn / (2 * std::pow(10.0, q / 20));
      break;
    case BiquadType::Lowshelf:
    case BiquadType::Highshelf:
      // Shelf slope S = 1: alpha = sin(w0) / 2 * sqrt(2).
      alpha = sn / 2 * 1.4142135623730951;
      break;
    default:
      alpha = sn / (2 * at_least(q, 1e-4));
      break;
  }
  double b0, b1, b2, a0, a1, a2;
  switch (type) {
    case BiquadType::Lowpass:
      b0 = (1 - cs) * 0.5, b1 = 1 - cs, b2 = (1 - cs) * 0.5, a0 = 1 + alpha, a1 = cs * -2, a2 = 1 - alpha;
      break;
    case BiquadType::Highpass:
      b0 = (1 + cs) * 0.5, b1 = -(1 + cs), b2 = (1 + cs) * 0.5, a0 = 1 + alpha, a1 = cs * -2, a2 = 1 - alpha;
      break;
    case BiquadType::Bandpass:
      b0 = alpha, b1 = 0, b2 = -alpha, a0 = 1 + alpha, a1 = cs * -2, a2 = 1 - alpha;
      break;
    case BiquadType::Notch:
      b0 = 1, b1 = cs * -2, b2 = 1, a0 = 1 + alpha, a1 = cs * -2, a2 = 1 - alpha;
      break;
    case BiquadType::Peaking:
      b0 = 1 + a * alpha, b1 = cs * -2, b2 = 1 - a * alpha, a0 = 1 + alpha / a, a1 = cs * -2, a2 = 1 - alpha / a;
      break;
    case BiquadType::Lowshelf:
      b0 = a * ((a + 1) - (a - 1) * cs + 2 * sa * alpha);
      b1 = 2 * a * ((a - 1) - (a + 1) * cs);
      b2 = a * ((a + 1) - (a - 1) * cs - 2 * sa * alpha);
      a0 = (a + 1) + (a - 1) * cs + 2 * sa * alpha;
      a1 = -2 * ((a - 1) + (a + 1) * cs);
      a2 = (a + 1) + (a - 1) * cs - 2 * sa * alpha;
      break;
    case BiquadType::Highshelf:
      b0 = a * ((a + 1) + (a - 1) * cs + 2 * sa * alpha);
      b1 = -2 * a * ((a - 1) + (a + 1) * cs);
      b2 = a * ((a + 1) + (a - 1) * cs - 2 * sa * alpha);
      a0 = (a + 1) - (a - 1) * cs + 2 * sa * alpha;
      a1 = 2 * ((a - 1) - (a + 1) * cs);
      a2 = (a + 1) - (a - 1) * cs - 2 * sa * alpha;
      break;
    case BiquadType::Allpass:
    default:
      b0 = 1 - alpha, b1 = cs * -2, b2 = 1 + alpha, a0 = 1 + alpha, a1 = cs * -2, a2 = 1 - alpha;
      break;
  }
  return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

namespace {

inline double biquad_step(const BiquadCoefficients& c, double* st, double x) {
  double y = ((c.b0 * x + c.b1 * st[0]) + c.b2 * st[1]) - c.a1 * st[2] - c.a2 * st[3];
  st[1] = st[0];
  st[0] = x;
  st[3] = st[2];
  st[2] = y;
  return y;
}

double shape(const std::vector<float>& curve, double v) {
  size_t n = curve.size();
  if (n == 1) return curve[0];
  double x = std::min(std::max((v + 1) * 0.5, 0.0), 1.0) * static_cast<double>(n - 1);
  if (std::isnan(x)) x = 0;
  auto i = static_cast<size_t>(std::floor(x));
  double lo = curve[i];
  return lo + (curve[std::min(i + 1, n - 1)] - lo) * (x - static_cast<double>(i));
}

// Equal-power panning by p in -1 ... 1, each channel then times `gain`.
inline void pan_frame(double p, double gain, double l, double r, bool stereo, double& out_l, double& out_r) {
  constexpr double kQuarterTurn = 1.5707963267948966;
  if (!stereo) {
    double x = (p + 1) * 0.5 * kQuarterTurn;
    out_l = std::cos(x) * l * gain;
    out_r = std::sin(x) * l * gain;
  } else if (p <= 0) {
    double x = (p + 1) * kQuarterTurn;
    out_l = (l + std::cos(x) * r) * gain;
    out_r = std::sin(x) * r * gain;
  } else {
    double x = p * kQuarterTurn;
    out_l = std::cos(x) * l * gain;
    out_r = (r + std::sin(x) * l) * gain;
  }
}

inline void write_frame(const BlockOutput& out, size_t k, double l, double r, bool stereo) {
  out.left[k] = l;
  out.right[k] = stereo ? r : l;
  out.mono[k] = !stereo;
}

void pass_through(const BlockInput& in, size_t n, const BlockOutput& out) {
  for (size_t k = 0; k < n; ++k) write_frame(out, k, in.left[k], in.right[k], in.stereo[k]);
}

void process_dsp_block(RenderNode& node, NodeDsp& d, const BlockInput& in, const BlockInput& in1,
                       uint64_t first_frame, size_t n, double inverse_rate, const BlockOutput& out) {
  double values[kRenderBlock];
  switch (node.kind) {
    case RenderKind::Biquad: {
      double q[kRenderBlock], g[kRenderBlock], dt[kRenderBlock];
      audio_param_values(node.frequency, first_frame, n, inverse_rate, values);
      audio_param_values(d.q, first_frame, n, inverse_rate, q);
      audio_param_values(d.gain_db, first_frame, n, inverse_rate, g);
      audio_param_values(d.detune, first_frame, n, inverse_rate, dt);
      for (size_t k = 0; k < n; ++k) {
        double* last = d.last_params;
        if (!(values[k] == last[0] && q[k] == last[1] && g[k] == last[2] && dt[k] == last[3])) {
          double f = dt[k] == 0 ? values[k] : values[k] * std::exp2(dt[k] / 1200);
          d.coef = biquad_coefficients(d.filter, f, q[k], g[k], 1 / inverse_rate);
          last[0] = values[k], last[1] = q[k], last[2] = g[k], last[3] = dt[k];
        }
        double l = biquad_step(d.coef, d.state[0], in.left[k]);
        double r = in.stereo[k] ? biquad_step(d.coef, d.state[1], in.right[k]) : l;
        write_frame(out, k, l, r, in.stereo[k]);
      }
      return;
    }
    case RenderKind::Delay: {
      const size_t len = d.ring_l.size();
      for (size_t k = 0; k < n; ++k) {
        double l = d.ring_l[d.ring_at], r = d.ring_r[d.ring_at];
        d.ring_l[d.ring_at] = in.left[k];
        d.ring_r[d.ring_at] = in.right[k];
        if (++d.ring_at == len) d.ring_at = 0;
        write_frame(out, k, l, r, in.stereo[k]);
      }
      return;
    }
    case RenderKind::WaveShaper:
      if (d.curve.empty()) return pass_through(in, n, out);
      for (size_t k = 0; k < n; ++k) {
        double l = shape(d.curve, in.left[k]);
        write_frame(out, k, l, in.stereo[k] ? shape(d.curve, in.right[k]) : l, in.stereo[k]);
      }
      return;
    case RenderKind::StereoPanner:
      audio_param_values(node.gain, first_frame, n, inverse_rate, values);
      for (size_t k = 0; k < n; ++k) {
        double p = values[k] < -1 ? -1 : values[k] > 1 ? 1 : values[k];
        double l, r;
        pan_frame(p, 1, in.left[k], in.right[k], in.stereo[k], l, r);
        write_frame(out, k, l, r, true);
      }
      return;
    case RenderKind::Panner:
      for (size_t k = 0; k < n; ++k) {
        double l, r;
        pan_frame(d.pan, d.distance_gain, in.left[k], in.right[k], in.stereo[k], l, r);
        write_frame(out, k, l, r, true);
      }
      return;
    case RenderKind::Merger:
      for (size_t k = 0; k < n; ++k) {
        double v0 = in.stereo[k] ? (in.left[k] + in.right[k]) * 0.5 : in.left[k];
        double v1 = in1.stereo[k] ? (in1.left[k] + in1.right[k]) * 0.5 : in1.left[k];
        write_frame(out, k, v0, v1, d.inputs >= 2);
      }
      return;
    case RenderKind::Compressor:
      for (size_t k = 0; k < n; ++k) {
        const uint64_t frame = first_frame + k;
        if (d.compressor_automated && (k == 0 || frame % kRenderBlock == 0)) {
          double raw[5];
          for (size_t i = 0; i < 5; ++i)
            audio_param_values(d.compressor_params[i], frame - frame % kRenderBlock, 1, inverse_rate, &raw[i]);
          set_compressor_curve(d, raw, 1 / inverse_rate);
        }
        double l = in.left[k], r = in.right[k];
        double level = std::isnan(l) ? std::fabs(r) : std::isnan(r) ? std::fabs(l) : std::max(std::fabs(l), std::fabs(r));
        double level_db = level > 0 ? 20 * std::log10(level) : -1000;
        // The gain computer's attenuation in dB (hard knee when knee is 0).
        double half = d.knee * 0.5, curve;
        if (level_db <= d.threshold - half) curve = level_db;
        else if (level_db <= d.threshold + half)
          curve = level_db + (level_db - d.threshold + half) * (level_db - d.threshold + half) *
                                 ((1 / d.ratio - 1) / (2 * d.knee));
        else curve = d.threshold + (level_db - d.threshold) / d.ratio;
        double target = level_db - curve;
        // The branching peak detector of the attenuation.
        double c = target > d.envelope ? d.attack_coef : d.release_coef;
        d.envelope = (target - d.envelope) * c + d.envelope;
        double gain = std::pow(10.0, (d.makeup_db - d.envelope) / 20);
        double dl = d.ring_l[d.ring_at], dr = d.ring_r[d.ring_at];
        bool stereo = d.ring_stereo[d.ring_at] != 0;
        d.ring_l[d.ring_at] = l;
        d.ring_r[d.ring_at] = r;
        d.ring_stereo[d.ring_at] = in.stereo[k] ? 1 : 0;
        if (++d.ring_at == d.ring_l.size()) d.ring_at = 0;
        write_frame(out, k, dl * gain, dr * gain, stereo);
      }
      return;
    case RenderKind::Convolver: {
      if (d.convolvers.empty()) return pass_through(in, n, out);
      PartitionedConvolver& left = d.convolvers[0];
      PartitionedConvolver& right = d.convolvers[1];
      for (size_t k = 0; k < n; ++k) {
        // With a mono impulse the right side equals the left until a frame
        // brings a right input of its own: it runs from a copy of the left
        // state from then on.
        if (!d.right_split && in.stereo[k] && in.right[k] != in.left[k]) {
          if (!d.impulse_stereo) right = left;
          d.right_split = true;
        }
        double l = left.step(in.left[k]);
        double r = d.right_split || d.impulse_stereo ? right.step(in.right[k]) : l;
        bool stereo = in.stereo[k] || d.impulse_stereo;
        write_frame(out, k, l, r, stereo);
      }
      return;
    }
    default:
      return pass_through(in, n, out);
  }
}

}  // namespace

void delay_read_frame(RenderNode& node, const BlockOutput& out) {
  NodeDsp& d = *node.dsp;
  write_frame(out, 0, d.ring_l[d.ring_at], d.ring_r[d.ring_at], d.ring_stereo[d.ring_at]);
}

void delay_write_frame(RenderNode& node, const BlockInput& in) {
  NodeDsp& d = *node.dsp;
  d.ring_l[d.ring_at] = in.left[0];
  d.ring_r[d.ring_at] = in.right[0];
  d.ring_stereo[d.ring_at] = in.stereo[0];
  if (++d.ring_at == d.ring_l.size()) d.ring_at = 0;
}

void process_render_block(RenderNode& node, const BlockInput& in, const BlockInput& in1, uint64_t first_frame,
                          size_t n, double inverse_rate, double& phase, const BlockOutput& out) {
  double values[kRenderBlock];
  if (node.dsp) return process_dsp_block(node, *node.dsp, in, in1, first_frame, n, inverse_rate, out);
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
    case RenderKind::Splitter:
      // Output j carries channel j of the input: left, right when the input
      // is stereo, silence otherwise.
      for (uint64_t j = 0; j < node.outputs; ++j) {
        BlockOutput slot{out.left + j * out.stride, out.right + j * out.stride, out.mono + j * out.stride, 0};
        for (size_t k = 0; k < n; ++k) {
          double v = j == 0 ? in.left[k] : j == 1 && in.stereo[k] ? in.right[k] : 0;
          write_frame(slot, k, v, v, false);
        }
      }
      return;
    default:
      // Pass-through, the destination and analysers: the mixed input.
      return pass_through(in, n, out);
  }
}

}  // namespace js::audio
