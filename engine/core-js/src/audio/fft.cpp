// The radix-2 transform shared by the analyser's spectrum and the
// convolver: bit-reversal permutation, then butterflies whose twiddle
// factors come from a table of exp(-2πik/n) computed directly for each k
// (a rotation recurrence drifts by about n ulps over a stage, which shows
// in the deep side lobes of a 32768-point spectrum). Tables are kept per
// thread, one per power of two in use.
#include <array>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

#include "audio/dsp_kernels.h"

namespace js::audio {

namespace {

struct TwiddleTable {
  std::vector<double> cos, sin;  // k = 0 ... n/2 - 1
};

const TwiddleTable& twiddles_for(size_t n) {
  thread_local std::array<TwiddleTable, 64> tables;
  TwiddleTable& t = tables[static_cast<size_t>(std::countr_zero(n))];
  if (t.cos.size() != n / 2) {
    constexpr double kFullTurn = 6.283185307179586;
    t.cos.resize(n / 2);
    t.sin.resize(n / 2);
    for (size_t k = 0; k < n / 2; ++k) {
      double a = kFullTurn * static_cast<double>(k) / static_cast<double>(n);
      t.cos[k] = std::cos(a);
      t.sin[k] = -std::sin(a);
    }
  }
  return t;
}

}  // namespace

void fft_in_place(double* re, double* im, size_t n, bool inverse) {
  if (n < 2) return;
  size_t h = 0;
  for (size_t j = 1; j < n; ++j) {
    size_t l = n >> 1;
    while (h & l) {
      h &= ~l;
      l >>= 1;
    }
    h |= l;
    if (j < h) {
      std::swap(re[j], re[h]);
      std::swap(im[j], im[h]);
    }
  }
  const TwiddleTable& t = twiddles_for(n);
  const double sign = inverse ? -1 : 1;
  for (size_t l = 2; l <= n; l <<= 1) {
    size_t half = l / 2, stride = n / l;
    for (size_t b = 0; b < n; b += l) {
      for (size_t k = 0; k < half; ++k) {
        double ur = t.cos[k * stride], ui = sign * t.sin[k * stride];
        size_t a = b + k, c = a + half;
        double tr = ur * re[c] - ui * im[c];
        double ti = re[c] * ui + im[c] * ur;
        re[c] = re[a] - tr;
        im[c] = im[a] - ti;
        re[a] = tr + re[a];
        im[a] = ti + im[a];
      }
    }
  }
}

}  // namespace js::audio
