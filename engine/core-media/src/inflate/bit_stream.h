#pragma once
// Bit input for the inflater: a 64-bit buffer refilled eight bytes at a time,
// bits least significant first (RFC 1951 §3.1.1). The input may come in
// pieces (a PNG's IDAT chunks) read in turn as one stream, so that they need
// not be joined in memory. Past the end of the input the buffer is padded
// with zero bytes, and the padding is counted so that a read that reached
// into it is reported as the end of the stream before its value is acted upon.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

namespace media::inflate_detail {

using InputPiece = std::span<const uint8_t>;

class BitStream {
 public:
  explicit BitStream(std::span<const uint8_t> data)
      : p_(data.data()), end_(data.data() + data.size()), piece_begin_(data.data()) {}
  // Reads `pieces` (which must outlive the stream) one after another.
  explicit BitStream(std::span<const InputPiece> pieces) : pieces_(pieces) {
    for (const InputPiece& piece : pieces) later_bytes_ += piece.size();
    next_piece_ = 0;
    p_ = end_ = piece_begin_ = nullptr;
    enter_next_piece();
  }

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
  // Whole input bytes of the current piece not yet taken into the buffer.
  size_t bytes_ahead() const { return static_cast<size_t>(end_ - p_); }
  void consume(unsigned n) {
    buffer_ >>= n;
    count_ -= n;
  }
  // For the fast loop, which keeps the margins that make these safe: a
  // refill without the end check, and consuming an entry's code and extra
  // bits (see huffman_table.h) by subtracting the whole entry, which leaves
  // the count right in its low byte only. leave_fast() tidies it up.
  void refill_fast() {
    uint64_t word;
    std::memcpy(&word, p_, 8);
    buffer_ |= word << (count_ & 63);
    p_ += ((63 - count_) & 63) >> 3;
    count_ |= 56;
  }
  void consume_entry(uint32_t entry) {
    buffer_ >>= entry & 63;
    count_ -= entry;
  }
  void leave_fast() { count_ &= 0xFF; }
  // The next input byte not yet taken into the buffer.
  const uint8_t* position() const { return p_; }
  // Reads n bits (n <= 32) that must already be buffered.
  uint32_t take(unsigned n) {
    uint32_t value = static_cast<uint32_t>(buffer_ & ((uint64_t{1} << n) - 1));
    consume(n);
    return value;
  }
  // True once a read consumed padding, that is, bits beyond the input.
  bool overran() const { return count_ < padding_; }
  // Input bits still buffered or unread.
  uint64_t bits_left() const { return unread_bytes() * 8 + (count_ - padding_); }

  // Drops the bits left in the current byte and returns the buffered whole
  // bytes to the input, which then continues at a byte boundary. For stored
  // blocks (RFC 1951 §3.2.4) and what follows a stream.
  void align_to_byte() {
    unsigned back = (count_ - padding_) / 8;
    buffer_ = 0;
    count_ = 0;
    padding_ = 0;
    while (back > static_cast<size_t>(p_ - piece_begin_)) {  // the bytes came from earlier pieces
      back -= static_cast<unsigned>(p_ - piece_begin_);
      enter_previous_piece();
    }
    p_ -= back;
  }
  // Whole bytes left after an align_to_byte().
  uint64_t unread_bytes() const { return static_cast<uint64_t>(end_ - p_) + later_bytes_; }
  // Copies the next n input bytes (n <= unread_bytes()) after an align_to_byte().
  void read_bytes(uint8_t* dst, size_t n) {
    for (;;) {
      const size_t here = std::min(n, bytes_ahead());
      if (here != 0) std::memcpy(dst, p_, here);
      p_ += here, dst += here, n -= here;
      if (n == 0 || !enter_next_piece()) return;
    }
  }
  // Input bytes taken into the buffer so far.
  size_t consumed() const { return earlier_bytes_ + static_cast<size_t>(p_ - piece_begin_); }

 private:
  void refill_near_end() {
    while (count_ <= 56) {
      uint64_t byte = 0;
      if (p_ < end_) {
        byte = *p_++;
      } else if (enter_next_piece()) {
        continue;
      } else {
        padding_ += 8;
      }
      buffer_ |= byte << count_;
      count_ += 8;
    }
  }
  // False when there is no further piece; the position then stays at the end.
  bool enter_next_piece() {
    if (next_piece_ >= pieces_.size()) return false;
    earlier_bytes_ += static_cast<size_t>(end_ - piece_begin_);
    const InputPiece piece = pieces_[next_piece_++];
    later_bytes_ -= piece.size();
    piece_begin_ = p_ = piece.data();
    end_ = piece.data() + piece.size();
    return true;
  }
  void enter_previous_piece() {
    later_bytes_ += static_cast<size_t>(end_ - piece_begin_);
    const InputPiece piece = pieces_[--next_piece_ - 1];
    earlier_bytes_ -= piece.size();
    piece_begin_ = piece.data();
    p_ = end_ = piece.data() + piece.size();
  }

  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t buffer_ = 0;
  unsigned count_ = 0;    // buffered bits, padding included
  unsigned padding_ = 0;  // zero bits buffered beyond the input
  const uint8_t* piece_begin_;
  std::span<const InputPiece> pieces_;
  size_t next_piece_ = 0;     // index of the piece after the current one
  size_t earlier_bytes_ = 0;  // bytes in the pieces before the current one
  size_t later_bytes_ = 0;    // bytes in the pieces after the current one
};

}  // namespace media::inflate_detail
