#pragma once
// The boolean entropy decoder of RFC 6386 §7. Bits are loaded greedily into a
// 64-bit window whose top byte is the comparison window. After the data and
// one byte of zero grace, a read that needs more bits returns 0 and marks the
// decoder past its end; callers check that at fixed points.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace media::vp8 {

class BoolDecoder {
 public:
  // A decoder that was never set up reads as past its end.
  BoolDecoder() = default;

  void init(const std::uint8_t* data, std::size_t size) {
    data_ = data;
    end_ = data + size;
    value_ = 0;
    range_ = 255;
    count_ = -8;
    grace_used_ = false;
    past_end_ = false;
  }

  bool is_past_end() const { return past_end_; }

  [[gnu::always_inline]] int read_bool(int probability) {
    if (count_ < 0 && !fill()) return 0;
    // The split is below_split + 1; comparing the window (the top byte)
    // with below_split keeps the increment and the shift of the split off
    // the chain from one read's range to the next.
    const std::uint32_t below_split = ((range_ - 1) * static_cast<std::uint32_t>(probability)) >> 8;
    const std::uint32_t window = static_cast<std::uint32_t>(value_ >> 56);
    int bit;
    if (window > below_split) {
      range_ -= below_split + 1;
      value_ -= static_cast<std::uint64_t>(below_split + 1) << 56;
      bit = 1;
    } else {
      range_ = below_split + 1;
      bit = 0;
    }
    normalise();
    return bit;
  }

  int read_flag() { return read_bool(128); }

  // `v`, negated when a flag (probability 128) is set: the same bit as
  // read_flag, taken without a branch, since a coefficient's sign is close
  // to a coin toss that a branch would mispredict half the time.
  int read_signed(int v) {
    if (count_ < 0 && !fill()) return v;
    const std::uint32_t split = 1 + ((range_ - 1) >> 1);
    const std::uint64_t bigsplit = static_cast<std::uint64_t>(split) << 56;
    const std::uint64_t set = value_ >= bigsplit;
    const std::uint64_t mask = 0 - set;
    range_ = split + ((range_ - 2 * split) & static_cast<std::uint32_t>(mask));
    value_ -= bigsplit & mask;
    normalise();
    const int m = -static_cast<int>(set);
    return (v ^ m) - m;
  }

  // n bits, most significant first (RFC 6386 L(n)).
  int read_literal(int n) {
    int v = 0;
    while (n-- > 0) v = (v << 1) | read_flag();
    return v;
  }

  // A flag; when set, an n-bit magnitude and a sign flag (1 = negative).
  int read_optional_signed(int n) {
    if (!read_flag()) return 0;
    const int magnitude = read_literal(n);
    return read_flag() ? -magnitude : magnitude;
  }

  // Walks an RFC 6386 tree array (positive entries index further pairs, leaves
  // are stored negated) from index `start`; node i uses probs[i >> 1].
  int read_tree(const std::int8_t* tree, const std::uint8_t* probs, int start = 0) {
    int i = start;
    while ((i = tree[i + read_bool(probs[i >> 1])]) > 0) {
    }
    return -i;
  }

 private:
  // Shifts the range back to at least 128. It is never 0 here, and below
  // 256, so the shift is 7 minus the index of its highest set bit.
  [[gnu::always_inline]] void normalise() {
    const int shift = 7 ^ (31 - __builtin_clz(range_));
    range_ <<= shift;
    value_ <<= shift;
    count_ -= shift;
  }

  // The decoder after a refill near the end of the data.
  struct Tail {
    const std::uint8_t* data;
    std::uint64_t value;
    int count;
    bool grace_used, past_end;
  };

  // Loads whole bytes below the window; false once nothing is left to load.
  // Inlined into each read and touching no memory of the decoder on its
  // slow path, so that a decoder copied into a function's locals stays in
  // registers.
  [[gnu::always_inline]] bool fill() {
    if (end_ - data_ >= 8) [[likely]] {
      // As many whole bytes as fit below the bits held, from one big-endian load.
      const int held = count_ + 8;
      const int bytes = (64 - held) >> 3;
      std::uint64_t word;
      std::memcpy(&word, data_, 8);
      if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
      if (bytes < 8) word &= ~(~std::uint64_t{0} >> (8 * bytes));
      value_ |= word >> held;
      data_ += bytes;
      count_ += 8 * bytes;
      return true;
    }
    const Tail t = fill_tail(data_, end_, value_, count_, grace_used_);
    data_ = t.data;
    value_ = t.value;
    count_ = t.count;
    grace_used_ = t.grace_used;
    past_end_ = t.past_end;
    return !t.past_end;
  }

  [[gnu::noinline]] static Tail fill_tail(const std::uint8_t* data, const std::uint8_t* end, std::uint64_t value,
                                          int count, bool grace_used) {
    if (data == end) {
      if (grace_used) return {data, value, count, true, true};
      return {data, value, count + 8, true, false};
    }
    int shift = 48 - count;
    while (shift >= 0 && data != end) {
      value |= static_cast<std::uint64_t>(*data++) << shift;
      shift -= 8;
      count += 8;
    }
    return {data, value, count, grace_used, false};
  }

  const std::uint8_t* data_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  std::uint64_t value_ = 0;
  std::uint32_t range_ = 255;
  int count_ = -8;
  bool grace_used_ = true;
  bool past_end_ = true;
};

}  // namespace media::vp8
