/*
 * Builds VP8 test partitions bit by bit, and turns IVF files into one MD5 per shown frame.
 * Decoding runs from file bytes through the IVF parser and a single decoder that sees the frames
 * in file order, so hidden frames still update its state. The encoder's bytes are complete only
 * after its final flush.
 */
#pragma once
// Helpers shared by the VP8 tests.
#include <cstdint>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/md5.h"
#include "base/result.h"
#include "media/vp8.h"
#include "media/vp8_ivf.h"

namespace vp8_test {

// The boolean encoder of RFC 6386 §7.3, to make test partitions.
class BoolEncoder {
 public:
  void put_literal(int value, int bits) {
    while (bits-- > 0) put((value >> bits) & 1, 128);
  }

  void put(int bit, int prob) {
    // With range 255 and prob 128, split is 1 + (254 * 128 >> 8) = 128: a 0 keeps range 128, a 1
    // leaves 127 and forces a shift.
    const std::uint32_t split = 1 + (((range_ - 1) * static_cast<std::uint32_t>(prob)) >> 8);
    if (bit) {
      bottom_ += split;
      range_ -= split;
    } else {
      range_ = split;
    }
    while (range_ < 128) {
      range_ <<= 1;
      // The top bit is about to be shifted out, so it must first be added to the bytes already
      // emitted.
      if (bottom_ & (1u << 31)) carry();
      bottom_ <<= 1;
      if (!--bit_count_) {
        out_.push_back(static_cast<std::uint8_t>(bottom_ >> 24));
        bottom_ &= (1 << 24) - 1;
        bit_count_ = 8;
      }
    }
  }
  std::vector<std::uint8_t> finish() {
    // 32 padding zeros push the bits still held in bottom_ into out_.
    for (int i = 0; i < 32; ++i) put(0, 128);
    return out_;
  }

 private:
  void carry() {
    for (auto it = out_.rbegin(); it != out_.rend(); ++it) {
      if (*it != 255) {
        ++*it;
        return;
      }
      *it = 0;
    }
  }
  std::uint32_t range_ = 255, bottom_ = 0;
  int bit_count_ = 24;
  std::vector<std::uint8_t> out_;
};


inline std::string i420(const media::Vp8Frame& f) {
  std::string out;
  // Odd sizes round chroma up; rows are copied without stride padding, so only picture samples are
  // hashed.
  const int cw = (f.width + 1) / 2, ch = (f.height + 1) / 2;
  for (int r = 0; r < f.height; ++r) out.append(reinterpret_cast<const char*>(f.y.data()) + r * f.y_stride(), f.width);
  for (const auto* plane : {&f.u, &f.v})
    for (int r = 0; r < ch; ++r) out.append(reinterpret_cast<const char*>(plane->data()) + r * f.uv_stride(), cw);
  return out;
}

inline std::span<const std::uint8_t> as_bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The MD5 of every shown frame of an IVF file.
inline base::Result<std::vector<std::string>> decode_md5s(const std::string& path) {
  auto file = base::read_file(path);
  if (!file) return base::fail(file.error());
  // The parser gets a view into *file, which stays alive until the function returns.
  auto stream = media::parse_ivf(as_bytes(*file));
  if (!stream) return base::fail(stream.error());
  media::Vp8Decoder decoder;
  std::vector<std::string> out;
  for (const auto& data : stream->frames) {
    auto frame = decoder.decode_frame(data);
    if (!frame) return base::fail(frame.error().text());
    if ((*frame)->show_frame) out.push_back(base::md5_hex(i420(**frame)));
  }
  return out;
}

}  // namespace vp8_test
