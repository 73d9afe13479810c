#pragma once
// The inflater's output: a byte vector grown by doubling up to the caller's
// limit, with a few bytes of slack past the usable end so that back-reference
// copies may move eight bytes at a time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "inflate/bit_stream.h"

namespace media::inflate_detail {

class InflateOutput {
 public:
  static constexpr size_t kSlack = 8;

  // With `stop_at_limit` the output ends quietly once `limit` bytes exist;
  // otherwise going past the limit is an error.
  // `input_size` sets the first allocation. DEFLATE data commonly expands
  // about four-fold, so most streams need at most one or two growth steps. A
  // caller that stops at its limit knows the size it needs: that is allocated
  // at once, as far as the input could possibly expand to it (at most 1032
  // bytes per input byte: a 258-byte match coded in two bits).
  // `min_buffer`: the first allocation is at least this large, the bytes
  // past the limit left for the caller.
  InflateOutput(size_t limit, bool stop_at_limit, size_t input_size, size_t min_buffer = 0)
      : min_buffer_(min_buffer), limit_(limit), stop_at_limit_(stop_at_limit) {
    const size_t expansion = stop_at_limit ? 1032 : 4;
    const size_t guess = input_size > SIZE_MAX / expansion ? SIZE_MAX : input_size * expansion;
    first_size_ = std::min(limit_, std::max<size_t>(guess, 1 << 15));
  }

  // Makes room for n more bytes. False when they would pass the limit.
  bool reserve(size_t n) {
    if (n <= usable_ - pos) [[likely]]
      return true;
    if (n > limit_ - pos) return false;
    size_t want = std::max(pos + n, std::min(limit_, next_size()));
    if (want > bytes_.max_size() - kSlack) throw std::length_error("inflate output");
    bytes_.resize(std::max(want + kSlack, min_buffer_));
    usable_ = want;
    return true;
  }
  // Lets growth steps project the final size from the expansion so far.
  void track_input(const BitStream* in, size_t input_size) {
    input_ = in;
    input_size_ = input_size;
  }

  size_t room_to_limit() const { return limit_ - pos; }
  // Bytes that may be written past `pos` without growing (slack excluded).
  size_t room() const { return usable_ - pos; }
  size_t limit() const { return limit_; }
  bool stop_at_limit() const { return stop_at_limit_; }
  uint8_t* data() { return bytes_.data(); }

  std::vector<uint8_t> take() {
    bytes_.resize(pos);
    return std::move(bytes_);
  }

  size_t pos = 0;  // bytes produced

 private:
  // Doubling, or more when the input read so far says the output will be
  // larger: a highly compressed stream then grows once, not many times.
  size_t next_size() const {
    if (usable_ == 0) return first_size_;
    size_t size = usable_ * 2;
    const size_t consumed = input_ ? input_->consumed() : 0;
    if (consumed != 0) {
      const double projected = static_cast<double>(pos) / consumed * input_size_ * 1.125 + 65536;
      if (projected > static_cast<double>(size)) size = projected >= 0x1p62 ? size_t{1} << 62 : size_t(projected);
    }
    return size;
  }

  std::vector<uint8_t> bytes_;
  size_t min_buffer_;
  const BitStream* input_ = nullptr;
  size_t input_size_ = 0;
  size_t usable_ = 0;
  size_t first_size_;
  size_t limit_;
  bool stop_at_limit_;
};

}  // namespace media::inflate_detail
