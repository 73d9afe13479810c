// The radix-2 transform shared by the analyser's spectrum and the
// convolver: bit-reversal permutation, then butterflies whose twiddle
// factors are advanced by the rotation recurrence of each stage.
#include <cmath>
#include <utility>

#include "audio/dsp_kernels.h"

namespace js::audio {

void fft_in_place(double* re, double* im, size_t n, bool inverse) {
  constexpr double kFullTurn = 6.283185307179586;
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
  for (size_t l = 2; l <= n; l <<= 1) {
    double theta = (inverse ? kFullTurn : -kFullTurn) / static_cast<double>(l);
    double wr = std::cos(theta), wi = std::sin(theta);
    size_t half = l / 2;
    for (size_t b = 0; b < n; b += l) {
      double ur = 1, ui = 0;
      for (size_t k = 0; k < half; ++k) {
        size_t a = b + k, c = a + half;
        double tr = ur * re[c] - ui * im[c];
        double ti = re[c] * ui + im[c] * ur;
        re[c] = re[a] - tr;
        im[c] = im[a] - ti;
        re[a] = tr + re[a];
        im[a] = ti + im[a];
        double nr = wr * ur - wi * ui;
        ui = ui * wr + ur * wi;
        ur = nr;
      }
    }
  }
}

}  // namespace js::audio
