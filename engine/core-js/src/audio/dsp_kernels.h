#pragma once
// The signal kernels behind the processing nodes: the radix-2 transform,
// the partitioned convolver and the per-node state of the DSP kinds.
// Internal to the Web Audio module.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "js/web_audio.h"

namespace js::audio {

// In-place radix-2 decimation-in-time transform of n (a power of two)
// points; `inverse` conjugates the twiddles (no 1/n scaling).
void fft_in_place(double* re, double* im, size_t n, bool inverse);

// One stage of a partitioned convolver: taps [offset, offset + length) of
// an impulse as uniformly partitioned overlap-save with blocks of P frames
// (transforms of 2P points), offset a multiple of P and at least P, so the
// contribution to each block depends only on input blocks already complete.
class ConvolverStage {
 public:
  ConvolverStage(const std::vector<double>& impulse, size_t offset, size_t length, size_t block);
  // The contribution to the current frame, given its input.
  double step(double x);

 private:
  void finish_block();
  size_t block_;
  size_t delay_blocks_;  // offset / block
  size_t partitions_;
  size_t ring_;          // input spectra kept: delay_blocks_ + partitions_ - 1
  size_t newest_ = 0;
  size_t at_ = 0;
  std::vector<double> prev_, cur_, out_, re_, im_;
  // Bins 0 ... block - 1 as separate real and imaginary rows (fixed-length
  // loops the compiler vectorizes), and the real bin `block` apart.
  std::vector<double> tail_re_, tail_im_, tail_top_;
  std::vector<double> input_re_, input_im_, input_top_;
  std::vector<double> acc_re_, acc_im_;
};

// Convolution with a fixed impulse, frame by frame, equal to the direct sum
// y[t] = sum_k h[k] x[t - k] within float rounding and without latency: the
// first kHead taps directly, then stages of growing blocks (128, 1024,
// 8192 frames), each starting where its block is no longer than its offset.
class PartitionedConvolver {
 public:
  static constexpr size_t kHead = 128;
  explicit PartitionedConvolver(const std::vector<double>& impulse);
  double step(double x);

 private:
  std::vector<double> head_;
  std::vector<double> prev_, cur_;  // the last two blocks of kHead inputs
  size_t at_ = 0;
  std::vector<ConvolverStage> stages_;
};

struct BiquadCoefficients {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;  // divided by a0
};
enum class BiquadType : uint8_t { Lowpass, Highpass, Bandpass, Notch, Peaking, Lowshelf, Highshelf, Allpass };

// The coefficients for one frame: frequency (Hz, detune applied), Q, gain
// (dB) at sample rate `rate`.
BiquadCoefficients biquad_coefficients(BiquadType type, double frequency, double q, double gain_db, double rate);

struct NodeDsp {
  // Biquad.
  BiquadType filter = BiquadType::Lowpass;
  ParamTrack q, gain_db, detune;
  double state[2][4] = {};  // per channel x1, x2, y1, y2
  // Delay rings.
  std::vector<double> ring_l, ring_r;
  std::vector<uint8_t> ring_stereo;
  size_t ring_at = 0;
  // Wave shaper curve.
  std::vector<float> curve;
  // Stereo panner / panner.
  double pan = 0, distance_gain = 1;
  // Merger inputs.
  uint64_t inputs = 6;
  // Compressor (its look-ahead in the delay rings): the curve's threshold,
  // knee, ratio and make-up gain in dB, the detector's attenuation in dB.
  double threshold = -24, knee = 30, ratio = 12, makeup_db = 0, envelope = 0;
  double attack_coef = 1, release_coef = 1;  // per-frame smoothing factors
  ParamTrack compressor_params[5];  // threshold, knee, ratio, attack, release
  bool compressor_automated = false;
  // The biquad's last parameters and their coefficients: recomputed only
  // when a parameter moves.
  double last_params[4] = {NAN, NAN, NAN, NAN};
  BiquadCoefficients coef;
  // Convolver: the left impulse, the right one (a copy for a mono impulse)
  // and whether the impulse is stereo; the right runs only once a frame
  // differs from the left.
  std::vector<PartitionedConvolver> convolvers;
  std::vector<double> impulse_right;
  bool impulse_stereo = false;
  bool right_split = false;
};

}  // namespace js::audio
