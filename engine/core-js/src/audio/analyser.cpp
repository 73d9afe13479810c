// The analyser's readers: the samples the last rendering left on the node
// ("__timedomain") as floats or bytes, and their spectrum in decibels. The
// spectrum follows the Web Audio API's analyser (§1.8.6 "FFT windowing and
// smoothing over time"): Blackman window, transform, magnitudes over the
// size, and the recursive average with the node's previous smoothed
// magnitudes, kept on the node as "__smoothed".
#include <algorithm>
#include <cmath>

#include "audio/dsp_kernels.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"

namespace js {

namespace {

constexpr uint64_t kMinFftSize = 32;
constexpr uint64_t kMaxFftSize = 32768;

// Halves away from zero, then limited to 0 ... 255.
double byte_of(double v) {
  double r = std::round(v);
  return r < 0 ? 0 : r > 255 ? 255 : r;
}

// Writes values from index 0 up, stopping at the first write a typed array
// does not take (past its end, or not a typed array at all).
template <typename ValueAt>
void write_reader_values(const Value& destination, uint64_t n, ValueAt value_at) {
  for (uint64_t i = 0; i < n; ++i)
    if (!typed_array_set_index(destination, Value::number(static_cast<double>(i)), Value::number(value_at(i))))
      return;
}

std::vector<double> smoothed_of(const Value& analyser) {
  std::vector<double> out;
  Value kept = get_own_property_value(analyser, "__smoothed");
  if (!kept.is_array()) return out;
  for (const Value& v : kept.array_data()->items) out.push_back(v.is_number() ? v.as_number() : 0);
  return out;
}

std::vector<double> reader_spectrum(const Value& analyser) {
  std::vector<float> samples = analyser_time_domain_samples(analyser);
  uint64_t size = analyser_fft_size(get_number_property(analyser, "fftSize", 2048));
  double smoothing = get_number_property(analyser, "smoothingTimeConstant", 0.8);
  std::vector<double> previous = smoothed_of(analyser);
  std::vector<double> db = analyser_spectrum(samples, size, smoothing, previous);
  if (analyser.is_object()) {
    std::vector<Value> items;
    items.reserve(previous.size());
    for (double m : previous) items.push_back(Value::number(m));
    set_property_str(analyser, "__smoothed", Value::new_array(std::move(items)));
  }
  return db;
}

}  // namespace

uint64_t analyser_fft_size(double fft_size) {
  uint64_t size = std::clamp(audio_count_of(fft_size), kMinFftSize, kMaxFftSize);
  uint64_t pow2 = kMinFftSize;
  while (pow2 < size) pow2 <<= 1;
  return pow2;
}

std::vector<float> analyser_time_domain_samples(const Value& analyser) {
  Value kept = get_own_property_value(analyser, "__timedomain");
  return kept.is_array() ? audio_curve_samples(kept) : std::vector<float>();
}

std::vector<double> analyser_spectrum(const std::vector<float>& samples, uint64_t size, double smoothing,
                                      std::vector<double>& previous) {
  constexpr double kWindowTurn = 6.283185307179586;
  const size_t n = size >= 3 ? static_cast<size_t>(size) : 2;
  std::vector<double> re(n, 0.0), im(n, 0.0);
  for (size_t i = 0; i < n && i < samples.size(); ++i) {
    double a = static_cast<double>(i) * kWindowTurn / static_cast<double>(n - 1);
    re[i] = samples[i] * ((std::cos(a) * -0.5 + 0.42) + std::cos(a * 2) * 0.08);
  }
  audio::fft_in_place(re.data(), im.data(), n, false);
  double tau = smoothing < 0 ? 0 : smoothing > 1 ? 1 : smoothing;
  const size_t bins = n / 2;
  // A size change starts the average afresh.
  if (previous.size() != bins) previous.assign(bins, 0.0);
  std::vector<double> db(bins);
  for (size_t k = 0; k < bins; ++k) {
    double magnitude = std::sqrt(re[k] * re[k] + im[k] * im[k]) / static_cast<double>(n);
    double v = tau * previous[k] + (1 - tau) * magnitude;
    // A NaN or infinite value would stay in the average for good.
    previous[k] = std::isfinite(v) ? v : 0;
    db[k] = v > 0 ? 20 * std::log10(v) : -INFINITY;
  }
  return db;
}

// Web Audio API §1.8.4: half the FFT size, following "fftSize" (the size
// rendering and the frequency readers use).
Completion analyser_frequency_bin_count(const Value& self, const Value*, size_t) {
  uint64_t size = analyser_fft_size(get_number_property(self, "fftSize", 2048));
  return Completion::normal(Value::number(static_cast<double>(size / 2)));
}

Completion analyser_get_float_time_domain_data(const Value& self, const Value* args, size_t argc) {
  std::vector<float> s = analyser_time_domain_samples(self);
  uint64_t n = audio_count_of(get_number_property(self, "fftSize", 2048));
  write_reader_values(arg_at(args, argc, 0), n, [&s](uint64_t i) { return i < s.size() ? double{s[i]} : 0.0; });
  return Completion::normal(Value());
}

Completion analyser_get_byte_time_domain_data(const Value& self, const Value* args, size_t argc) {
  std::vector<float> s = analyser_time_domain_samples(self);
  uint64_t n = audio_count_of(get_number_property(self, "fftSize", 2048));
  write_reader_values(arg_at(args, argc, 0), n, [&s](uint64_t i) {
    double v = i < s.size() ? double{s[i]} : 0.0;
    return byte_of((v + 1) * 128);
  });
  return Completion::normal(Value());
}

Completion analyser_get_float_frequency_data(const Value& self, const Value* args, size_t argc) {
  std::vector<double> db = reader_spectrum(self);
  write_reader_values(arg_at(args, argc, 0), db.size(), [&db](uint64_t i) { return db[i]; });
  return Completion::normal(Value());
}

Completion analyser_get_byte_frequency_data(const Value& self, const Value* args, size_t argc) {
  std::vector<double> db = reader_spectrum(self);
  double lo = get_number_property(self, "minDecibels", -100);
  double hi = get_number_property(self, "maxDecibels", -30);
  double span = std::max(hi - lo, 1e-9);
  write_reader_values(arg_at(args, argc, 0), db.size(), [&](uint64_t i) {
    return db[i] == -INFINITY ? 0.0 : byte_of((db[i] - lo) * 255 / span);
  });
  return Completion::normal(Value());
}

}  // namespace js
