#pragma once
// RFC 7932 section 2 bit order: bit i of the stream is bit (i mod 8), from the
// least significant end, of byte i / 8. The reader keeps up to 64 bits in a
// buffer; past the end of the input it feeds zero bits and counts them, so a
// caller learns with `overrun()` whether a read went beyond the last byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace media {

class BrotliBitReader {
 public:
  explicit BrotliBitReader(std::span<const uint8_t> input) : data_(input.data()), size_(input.size()) {}

  // Ensures at least 56 bits are buffered (zero bits past the end of the input).
  void refill() {
    if (count_ > 56) return;
    if (size_ - pos_ >= 8) [[likely]] {
      uint64_t word;
      std::memcpy(&word, data_ + pos_, 8);  // little-endian host
      buf_ |= word << count_;
      pos_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    while (count_ <= 56) {
      uint64_t byte = 0;
      if (pos_ < size_)
        byte = data_[pos_++];
      else
        pad_bits_ += 8;
      buf_ |= byte << count_;
      count_ += 8;
    }
  }

  // Ensures at least n <= 56 buffered bits, refilling only when fewer remain.
  void ensure(unsigned n) {
    if (count_ < n) refill();
  }

  // The next n bits (n <= 24 after one refill) without consuming them.
  uint32_t peek(unsigned n) const { return static_cast<uint32_t>(buf_ & ((uint64_t{1} << n) - 1)); }
  void drop(unsigned n) {
    buf_ >>= n;
    count_ -= n;
  }
  // n buffered bits, least significant first: the caller has refilled and
  // consumed no more than 56 - n bits since.
  uint32_t take(unsigned n) {
    uint32_t v = peek(n);
    drop(n);
    return v;
  }
  // take() for n <= 56 bits.
  uint64_t take_wide(unsigned n) {
    uint64_t v = buf_ & ((uint64_t{1} << n) - 1);
    drop(n);
    return v;
  }
  // n bits, least significant first; n <= 24.
  uint32_t read(unsigned n) {
    refill();
    uint32_t v = peek(n);
    drop(n);
    return v;
  }

  // True once a read has consumed a bit beyond the last input byte.
  bool overrun() const { return pad_bits_ > count_; }

  // Bits consumed so far (meaningful while not overrun).
  uint64_t bits_consumed() const { return uint64_t{pos_} * 8 + pad_bits_ - count_; }
  // Bytes that hold a consumed bit (a partly used byte counts as used).
  size_t bytes_used() const { return static_cast<size_t>((bits_consumed() + 7) / 8); }

  // Skips to the next byte boundary; returns the byte offset reached.
  size_t align_to_byte() {
    size_t at = bytes_used();
    seek_byte(at);
    return at;
  }
  // Restarts reading at byte `at` (at <= size).
  void seek_byte(size_t at) {
    pos_ = at;
    buf_ = 0;
    count_ = 0;
    pad_bits_ = 0;
  }
  size_t size() const { return size_; }
  const uint8_t* data() const { return data_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;       // next byte to load into the buffer
  uint64_t buf_ = 0;
  unsigned count_ = 0;   // bits in buf_
  uint64_t pad_bits_ = 0;  // zero bits fed past the end of the input
};

}  // namespace media
