#pragma once
// A byte slice read front to back, for the streams of a transformed WOFF 2.0
// glyf table. Every read fails with "stream exhausted" when too few bytes remain.
#include <cstdint>
#include <span>

#include "base/result.h"
#include "woff/big_endian.h"

namespace media {

class ByteStream {
 public:
  ByteStream() = default;
  explicit ByteStream(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t remaining() const { return bytes_.size() - pos_; }

  base::Result<uint8_t> read_u8() {
    if (remaining() < 1) return base::fail("stream exhausted");
    return bytes_[pos_++];
  }
  base::Result<uint16_t> read_u16() {
    if (remaining() < 2) return base::fail("stream exhausted");
    uint16_t v = load_u16be(bytes_.data() + pos_);
    pos_ += 2;
    return v;
  }
  base::Result<std::span<const uint8_t>> take(size_t n) {
    if (remaining() < n) return base::fail("stream exhausted");
    auto run = bytes_.subspan(pos_, n);
    pos_ += n;
    return run;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

// The 255UInt16 of WOFF 2.0 section 4.1.
base::Result<uint16_t> read_255_uint16(ByteStream& s);

}  // namespace media
