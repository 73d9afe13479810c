// Partitioned convolution without latency: the head of the impulse by the
// direct sum, the rest by uniformly partitioned overlap-save stages whose
// blocks grow with their distance into the impulse (each input block's
// spectrum kept in a frequency-domain delay line, multiplied by each
// partition's spectrum and summed, one inverse transform per block), so a
// long impulse costs a few multiplications per tap and block rather than
// one per tap and frame.
#include <algorithm>

#include "audio/dsp_kernels.h"

namespace js::audio {

namespace {

// Where each stage starts and its block: [128, 2048) in blocks of 128,
// [2048, 16384) in blocks of 1024, the rest in blocks of 8192.
struct StagePlan {
  size_t from, block;
};
constexpr StagePlan kStages[] = {{128, 128}, {2048, 1024}, {16384, 8192}};

}  // namespace

ConvolverStage::ConvolverStage(const std::vector<double>& impulse, size_t offset, size_t length, size_t block)
    : block_(block),
      delay_blocks_(offset / block),
      partitions_((length + block - 1) / block),
      ring_(delay_blocks_ + partitions_ - 1),
      prev_(block, 0.0),
      cur_(block, 0.0),
      out_(block, 0.0),
      re_(2 * block),
      im_(2 * block),
      tail_re_(partitions_ * block),
      tail_im_(partitions_ * block),
      tail_top_(partitions_),
      input_re_(ring_ * block, 0.0),
      input_im_(ring_ * block, 0.0),
      input_top_(ring_, 0.0),
      acc_re_(block),
      acc_im_(block) {
  for (size_t j = 0; j < partitions_; ++j) {
    std::fill(re_.begin(), re_.end(), 0.0);
    std::fill(im_.begin(), im_.end(), 0.0);
    size_t from = offset + j * block;
    size_t count = std::min(block, offset + length - from);
    std::copy_n(impulse.begin() + static_cast<std::ptrdiff_t>(from), count, re_.begin());
    fft_in_place(re_.data(), im_.data(), 2 * block, false);
    std::copy_n(re_.begin(), block, tail_re_.begin() + static_cast<std::ptrdiff_t>(j * block));
    std::copy_n(im_.begin(), block, tail_im_.begin() + static_cast<std::ptrdiff_t>(j * block));
    tail_top_[j] = re_[block];
  }
}

double ConvolverStage::step(double x) {
  cur_[at_] = x;
  double y = out_[at_];
  if (++at_ == block_) {
    finish_block();
    at_ = 0;
  }
  return y;
}

void ConvolverStage::finish_block() {
  const size_t b = block_;
  std::copy(prev_.begin(), prev_.end(), re_.begin());
  std::copy(cur_.begin(), cur_.end(), re_.begin() + static_cast<std::ptrdiff_t>(b));
  std::fill(im_.begin(), im_.end(), 0.0);
  fft_in_place(re_.data(), im_.data(), 2 * b, false);
  newest_ = newest_ == 0 ? ring_ - 1 : newest_ - 1;
  std::copy_n(re_.begin(), b, input_re_.begin() + static_cast<std::ptrdiff_t>(newest_ * b));
  std::copy_n(im_.begin(), b, input_im_.begin() + static_cast<std::ptrdiff_t>(newest_ * b));
  input_top_[newest_] = re_[b];
  // The block after the one just completed (index c + 1) receives, from
  // partition j, the spectrum of input block c + 1 - delay - j: that is
  // delay - 1 + j blocks older than the newest.
  double* __restrict acc_re = acc_re_.data();
  double* __restrict acc_im = acc_im_.data();
  std::fill(acc_re_.begin(), acc_re_.end(), 0.0);
  std::fill(acc_im_.begin(), acc_im_.end(), 0.0);
  double top = 0;
  for (size_t j = 0; j < partitions_; ++j) {
    size_t age = (newest_ + delay_blocks_ - 1 + j) % ring_;
    const double* __restrict hr = &tail_re_[j * b];
    const double* __restrict hi = &tail_im_[j * b];
    const double* __restrict xr = &input_re_[age * b];
    const double* __restrict xi = &input_im_[age * b];
    for (size_t k = 0; k < b; ++k) {
      acc_re[k] += hr[k] * xr[k] - hi[k] * xi[k];
      acc_im[k] += hr[k] * xi[k] + hi[k] * xr[k];
    }
    top += tail_top_[j] * input_top_[age];
  }
  std::copy_n(acc_re, b, re_.begin());
  std::copy_n(acc_im, b, im_.begin());
  re_[b] = top;
  im_[b] = 0;
  for (size_t k = 1; k < b; ++k) {
    re_[2 * b - k] = acc_re[k];
    im_[2 * b - k] = -acc_im[k];
  }
  fft_in_place(re_.data(), im_.data(), 2 * b, true);
  const double scale = 1.0 / static_cast<double>(2 * b);
  for (size_t i = 0; i < b; ++i) out_[i] = re_[b + i] * scale;
  prev_.swap(cur_);
}

PartitionedConvolver::PartitionedConvolver(const std::vector<double>& impulse)
    : prev_(kHead, 0.0), cur_(kHead, 0.0) {
  head_.assign(impulse.begin(), impulse.begin() + static_cast<std::ptrdiff_t>(std::min(kHead, impulse.size())));
  for (size_t s = 0; s < std::size(kStages); ++s) {
    size_t from = kStages[s].from;
    if (impulse.size() <= from) break;
    size_t to = s + 1 < std::size(kStages) ? std::min(impulse.size(), kStages[s + 1].from) : impulse.size();
    stages_.emplace_back(impulse, from, to - from, kStages[s].block);
  }
}

double PartitionedConvolver::step(double x) {
  cur_[at_] = x;
  double y = 0;
  const size_t n = head_.size();
  // x[t - k]: the current block for k <= at_, the previous one before it.
  size_t near = std::min(n, at_ + 1);
  for (size_t k = 0; k < near; ++k) y += head_[k] * cur_[at_ - k];
  for (size_t k = near; k < n; ++k) y += head_[k] * prev_[kHead + at_ - k];
  for (ConvolverStage& stage : stages_) y += stage.step(x);
  if (++at_ == kHead) {
    prev_.swap(cur_);
    at_ = 0;
  }
  return y;
}

}  // namespace js::audio
