#pragma once
// Bit input for the inflater: a 64-bit buffer refilled eight bytes at a time,
// bits least significant first (RFC 1951 §3.1.1). Past the end of the input the
// buffer is padded with zero bytes, and the padding is counted so that a read
// that reached into it is reported as the end of the stream before its value
// is acted upon.
#include <cstdint>
#include <cstring>
#include <span>

namespace media::inflate_detail {

class BitStream {
 public:
  explicit BitStream(std::span<const uint8_t> data)
      : begin_(data.data()), p_(data.data()), end_(data.data() + data.size()) {}

  // Afterwards at least 56 bits are buffered.
  void refill() {
    if (end_ - p_ >= 8) [[likely]] {
      refill_unchecked();
    } else {
      refill_near_end();
    }
  }

  // refill() for a caller that has checked bytes_ahead() >= 8.
  void refill_unchecked() {
    uint64_t word;
    std::memcpy(&word, p_, 8);
    buffer_ |= word << count_;
    p_ += (63 - count_) >> 3;
    count_ |= 56;
  }

  uint64_t peek() const { return buffer_; }
  // Whole input bytes not yet taken into the buffer.
  size_t bytes_ahead() const { return static_cast<size_t>(end_ - p_); }
  void consume(unsigned n) {
    buffer_ >>= n;
    count_ -= n;
  }
  // Reads n bits (n <= 32) that must already be buffered.
  uint32_t take(unsigned n) {
    uint32_t value = static_cast<uint32_t>(buffer_ & ((uint64_t{1} << n) - 1));
    consume(n);
    return value;
  }
  // True once a read consumed padding, that is, bits beyond the input.
  bool overran() const { return count_ < padding_; }
  // Input bits still buffered or unread.
  uint64_t bits_left() const { return static_cast<uint64_t>(end_ - p_) * 8 + (count_ - padding_); }

  // Drops the bits left in the current byte and hands back the position of the
  // next whole byte; the buffer is emptied. For stored blocks (RFC 1951 §3.2.4).
  const uint8_t* align_to_byte() {
    unsigned real = count_ - padding_;
    p_ -= (real - real % 8) / 8;
    buffer_ = 0;
    count_ = 0;
    padding_ = 0;
    return p_;
  }
  // Continues reading at `p` (after a stored block's bytes were used).
  void resume_at(const uint8_t* p) { p_ = p; }
  const uint8_t* end() const { return end_; }
  // Input bytes taken into the buffer so far.
  size_t consumed() const { return static_cast<size_t>(p_ - begin_); }

 private:
  void refill_near_end() {
    while (count_ <= 56) {
      uint64_t byte = 0;
      if (p_ < end_)
        byte = *p_++;
      else
        padding_ += 8;
      buffer_ |= byte << count_;
      count_ += 8;
    }
  }

  const uint8_t* begin_;
  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t buffer_ = 0;
  unsigned count_ = 0;    // buffered bits, padding included
  unsigned padding_ = 0;  // zero bits buffered beyond the input
};

}  // namespace media::inflate_detail
