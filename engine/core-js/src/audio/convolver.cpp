// Partitioned convolution without latency: the head of the impulse by the
// direct sum, its tail by uniformly partitioned overlap-save (each input
// block's spectrum kept in a frequency-domain delay line, multiplied by
// each tail partition's spectrum and summed, one inverse transform per
// block).
#include <algorithm>

#include "audio/dsp_kernels.h"

namespace js::audio {

namespace {
constexpr size_t kConvBlock = PartitionedConvolver::kPartition;
constexpr size_t kConvBins = kConvBlock + 1;
}  // namespace

PartitionedConvolver::PartitionedConvolver(const std::vector<double>& impulse)
    : taps_(impulse.size()), block_prev_(kConvBlock, 0.0), block_cur_(kConvBlock, 0.0), tail_out_(kConvBlock, 0.0), re_(2 * kConvBlock), im_(2 * kConvBlock) {
  head_.assign(impulse.begin(), impulse.begin() + static_cast<std::ptrdiff_t>(std::min(kConvBlock, taps_)));
  if (taps_ <= kConvBlock) return;
  partitions_ = (taps_ - kConvBlock + kConvBlock - 1) / kConvBlock;
  tail_spectra_.assign(partitions_ * kConvBins * 2, 0.0);
  input_spectra_.assign(partitions_ * kConvBins * 2, 0.0);
  acc_.assign(kConvBins * 2, 0.0);
  for (size_t j = 0; j < partitions_; ++j) {
    std::fill(re_.begin(), re_.end(), 0.0);
    std::fill(im_.begin(), im_.end(), 0.0);
    size_t from = (j + 1) * kConvBlock;
    size_t count = std::min(kConvBlock, taps_ - from);
    std::copy_n(impulse.begin() + static_cast<std::ptrdiff_t>(from), count, re_.begin());
    fft_in_place(re_.data(), im_.data(), 2 * kConvBlock, false);
    double* out = &tail_spectra_[j * kConvBins * 2];
    for (size_t k = 0; k < kConvBins; ++k) {
      out[2 * k] = re_[k];
      out[2 * k + 1] = im_[k];
    }
  }
}

double PartitionedConvolver::step(double x) {
  block_cur_[at_] = x;
  double y = 0;
  const size_t n = head_.size();
  // x[t - k]: the current block for k <= at_, the previous one before it.
  size_t near = std::min(n, at_ + 1);
  for (size_t k = 0; k < near; ++k) y += head_[k] * block_cur_[at_ - k];
  for (size_t k = near; k < n; ++k) y += head_[k] * block_prev_[kConvBlock + at_ - k];
  y += tail_out_[at_];
  if (++at_ == kConvBlock) {
    finish_block();
    at_ = 0;
  }
  return y;
}

void PartitionedConvolver::finish_block() {
  if (partitions_ == 0) {
    block_prev_.swap(block_cur_);
    return;
  }
  std::copy(block_prev_.begin(), block_prev_.end(), re_.begin());
  std::copy(block_cur_.begin(), block_cur_.end(), re_.begin() + kConvBlock);
  std::fill(im_.begin(), im_.end(), 0.0);
  fft_in_place(re_.data(), im_.data(), 2 * kConvBlock, false);
  newest_ = newest_ == 0 ? partitions_ - 1 : newest_ - 1;
  double* x = &input_spectra_[newest_ * kConvBins * 2];
  for (size_t k = 0; k < kConvBins; ++k) {
    x[2 * k] = re_[k];
    x[2 * k + 1] = im_[k];
  }
  // Output block c + 1 = sum over tail partitions j >= 1 of H_j X_{c+1-j}:
  // partition j - 1 of the table against the spectrum j - 1 blocks old.
  std::fill(acc_.begin(), acc_.end(), 0.0);
  double* acc = acc_.data();
  for (size_t j = 0; j < partitions_; ++j) {
    const double* h = &tail_spectra_[j * kConvBins * 2];
    const double* s = &input_spectra_[((newest_ + j) % partitions_) * kConvBins * 2];
    for (size_t k = 0; k < kConvBins; ++k) {
      double hr = h[2 * k], hi = h[2 * k + 1], sr = s[2 * k], si = s[2 * k + 1];
      acc[2 * k] += hr * sr - hi * si;
      acc[2 * k + 1] += hr * si + hi * sr;
    }
  }
  for (size_t k = 0; k < kConvBins; ++k) {
    re_[k] = acc[2 * k];
    im_[k] = acc[2 * k + 1];
  }
  for (size_t k = 1; k < kConvBlock; ++k) {
    re_[2 * kConvBlock - k] = acc[2 * k];
    im_[2 * kConvBlock - k] = -acc[2 * k + 1];
  }
  fft_in_place(re_.data(), im_.data(), 2 * kConvBlock, true);
  const double scale = 1.0 / static_cast<double>(2 * kConvBlock);
  for (size_t i = 0; i < kConvBlock; ++i) tail_out_[i] = re_[kConvBlock + i] * scale;
  block_prev_.swap(block_cur_);
}

}  // namespace js::audio
