// The FLAC decoder (RFC 9639): a complete native stream in memory to planar
// float channels. One synchronous pass; any damage fails the whole decode
// (no resynchronisation, no partial result). Checksums (frame header CRC-8,
// frame CRC-16, the STREAMINFO MD5) are read past and never verified.
//
// Every frame must carry the STREAMINFO channel count and sample size (the
// header codes that defer to STREAMINFO count as equal): a stream whose
// frames disagree with it has no single layout to hand back, and fails.
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "js/web_audio.h"

namespace js {

namespace {

// RFC 9639 §9.2.5: a Rice run of this many zero bits cannot be a residual
// of any 32-bit stream; the decoder gives up there.
constexpr uint64_t kMaxUnaryZeros = 16777217;

inline uint64_t load_be64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

// The next 64 bits from the reader's position, most significant first;
// bits past the end read as zeros (callers check the count left first).
inline uint64_t peek_window(const FlacBitReader& r) {
  uint64_t byte = r.bit >> 3;
  uint64_t w;
  if (byte + 8 <= r.size) {
    w = load_be64(r.data + byte);
  } else {
    w = 0;
    for (uint64_t i = 0; i < 8; ++i) w = (w << 8) | (byte + i < r.size ? r.data[byte + i] : 0);
  }
  return w << (r.bit & 7);
}

inline uint64_t bits_left(const FlacBitReader& r) { return r.size * 8 - r.bit; }

// Zero bits up to and including the next one bit; their count in `zeros`.
bool read_unary(FlacBitReader& r, uint64_t& zeros) {
  zeros = 0;
  for (;;) {
    uint64_t left = bits_left(r);
    if (left == 0) return false;
    uint64_t w = peek_window(r);
    uint64_t valid = std::min<uint64_t>(64 - (r.bit & 7), left);
    if (w != 0) {
      auto z = static_cast<uint64_t>(__builtin_clzll(w));
      if (z < valid) {
        zeros += z;
        r.bit += z + 1;
        return zeros < kMaxUnaryZeros;
      }
    }
    zeros += valid;
    r.bit += valid;
    if (zeros >= kMaxUnaryZeros) return false;
  }
}

bool read_u(FlacBitReader& r, unsigned n, uint64_t& v) { return flac_read_bits(r, n, v); }

// Appends the low 32 bits: all sample arithmetic wraps at 32 bits.
inline int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

bool read_warm_up(FlacBitReader& r, unsigned width, unsigned order, std::vector<int32_t>& s) {
  for (unsigned i = 0; i < order; ++i) {
    int64_t v;
    if (!flac_read_signed(r, width, v)) return false;
    s[i] = wrap32(v);
  }
  return true;
}

}  // namespace

bool flac_read_bits(FlacBitReader& r, unsigned n, uint64_t& value) {
  if (n == 0 || n > 64 || bits_left(r) < n) return false;
  if (n > 56) {
    uint64_t hi, lo;
    if (!flac_read_bits(r, n - 32, hi) || !flac_read_bits(r, 32, lo)) return false;
    value = (hi << 32) | lo;
    return true;
  }
  value = peek_window(r) >> (64 - n);
  r.bit += n;
  return true;
}

bool flac_read_signed(FlacBitReader& r, unsigned n, int64_t& value) {
  if (n == 0) {
    value = 0;
    return true;
  }
  uint64_t u;
  if (!flac_read_bits(r, n, u)) return false;
  if (n < 64 && (u >> (n - 1)) & 1) u |= ~uint64_t{0} << n;
  value = static_cast<int64_t>(u);
  return true;
}

bool flac_skip_coded_number(FlacBitReader& r) {
  uint64_t first;
  if (!read_u(r, 8, first)) return false;
  if ((first & 0xC0) != 0xC0) return true;
  unsigned ones = 0;
  while (ones < 8 && (first & (0x80u >> ones))) ++ones;
  for (unsigned i = 1; i < ones; ++i) {
    uint64_t skipped;
    if (!read_u(r, 8, skipped)) return false;
  }
  return true;
}

bool flac_read_residual(FlacBitReader& r, uint32_t block_size, unsigned order, int32_t* residual) {
  uint64_t method, partition_order;
  if (!read_u(r, 2, method) || method > 1) return false;
  if (!read_u(r, 4, partition_order)) return false;
  uint32_t partitions = 1u << partition_order;
  if (block_size % partitions != 0 || order > block_size) return false;
  uint32_t per = block_size / partitions;
  if (per < order) return false;
  const unsigned param_bits = method == 0 ? 4 : 5;
  const uint64_t escape = method == 0 ? 15 : 31;
  uint32_t out = 0;
  for (uint32_t p = 0; p < partitions; ++p) {
    uint32_t count = p == 0 ? per - order : per;
    uint64_t param;
    if (!read_u(r, param_bits, param)) return false;
    if (param == escape) {
      uint64_t width;
      if (!read_u(r, 5, width)) return false;
      if (width * count > bits_left(r)) return false;
      for (uint32_t i = 0; i < count; ++i) {
        int64_t v;
        if (!flac_read_signed(r, static_cast<unsigned>(width), v)) return false;
        residual[out++] = wrap32(v);
      }
      continue;
    }
    // Every Rice code takes at least param + 1 bits: a partition claiming
    // more than the bytes left fails before any of it is read.
    if ((param + 1) * count > bits_left(r)) return false;
    const auto k = static_cast<unsigned>(param);
    for (uint32_t i = 0; i < count; ++i) {
      uint64_t q, low = 0;
      // The common case: the unary run and the low bits inside one window.
      uint64_t w = peek_window(r);
      uint64_t valid = std::min<uint64_t>(64 - (r.bit & 7), bits_left(r));
      if (w != 0 && static_cast<uint64_t>(__builtin_clzll(w)) + 1 + k <= valid && k < 32) {
        auto z = static_cast<unsigned>(__builtin_clzll(w));
        q = z;
        low = k ? (w << (z + 1)) >> (64 - k) : 0;
        r.bit += z + 1 + k;
      } else {
        if (!read_unary(r, q)) return false;
        if (k && !flac_read_bits(r, k, low)) return false;
      }
      uint64_t u = (q << k) | low;
      residual[out++] = static_cast<int32_t>(static_cast<uint32_t>((u >> 1) ^ (~(u & 1) + 1)));
    }
  }
  return true;
}

bool flac_decode_fixed_subframe(FlacBitReader& r, uint32_t block_size, unsigned width, unsigned order,
                                std::vector<int32_t>& s) {
  if (order > 4 || order > block_size) return false;
  s.resize(block_size);
  if (!read_warm_up(r, width, order, s)) return false;
  int32_t* res = s.data() + order;
  if (!flac_read_residual(r, block_size, order, res)) return false;
  int32_t* x = s.data();
  // The residual was read into place; each sample adds its prediction.
  switch (order) {
    case 0: break;
    case 1:
      for (uint32_t n = 1; n < block_size; ++n) x[n] = wrap32(int64_t{x[n]} + x[n - 1]);
      break;
    case 2:
      for (uint32_t n = 2; n < block_size; ++n) x[n] = wrap32(int64_t{x[n]} + 2 * int64_t{x[n - 1]} - x[n - 2]);
      break;
    case 3:
      for (uint32_t n = 3; n < block_size; ++n)
        x[n] = wrap32(int64_t{x[n]} + 3 * (int64_t{x[n - 1]} - x[n - 2]) + x[n - 3]);
      break;
    case 4:
      for (uint32_t n = 4; n < block_size; ++n)
        x[n] = wrap32(int64_t{x[n]} + 4 * (int64_t{x[n - 1]} + x[n - 3]) - 6 * int64_t{x[n - 2]} - x[n - 4]);
      break;
  }
  return true;
}

namespace {

// The prediction added to the residual read into place, for an order fixed
// at compile time so the inner sum unrolls: the sum in 64 bits, shifted,
// its low 32 bits added with wrapping.
template <unsigned Order>
void lpc_restore(int32_t* x, uint32_t block_size, const int64_t* coef, unsigned shift) {
  for (uint32_t n = Order; n < block_size; ++n) {
    int64_t sum = 0;
    for (unsigned j = 0; j < Order; ++j) sum += coef[j] * int64_t{x[n - 1 - j]};
    x[n] = static_cast<int32_t>(static_cast<uint32_t>(sum >> shift) + static_cast<uint32_t>(x[n]));
  }
}

using LpcRestore = void (*)(int32_t*, uint32_t, const int64_t*, unsigned);

template <size_t... I>
constexpr std::array<LpcRestore, sizeof...(I)> lpc_restore_table(std::index_sequence<I...>) {
  return {&lpc_restore<I + 1>...};
}

constexpr std::array<LpcRestore, 32> kLpcRestore = lpc_restore_table(std::make_index_sequence<32>());

}  // namespace

bool flac_decode_lpc_subframe(FlacBitReader& r, uint32_t block_size, unsigned width, unsigned order,
                              std::vector<int32_t>& s) {
  if (order < 1 || order > 32 || order > block_size) return false;
  s.resize(block_size);
  if (!read_warm_up(r, width, order, s)) return false;
  uint64_t precision_code;
  int64_t shift;
  if (!read_u(r, 4, precision_code) || precision_code == 15) return false;
  if (!flac_read_signed(r, 5, shift) || shift < 0) return false;
  int64_t coef[32];
  for (unsigned j = 0; j < order; ++j)
    if (!flac_read_signed(r, static_cast<unsigned>(precision_code + 1), coef[j])) return false;
  if (!flac_read_residual(r, block_size, order, s.data() + order)) return false;
  kLpcRestore[order - 1](s.data(), block_size, coef, static_cast<unsigned>(shift));
  return true;
}

namespace {

bool decode_subframe(FlacBitReader& r, uint32_t block_size, unsigned width, std::vector<int32_t>& s) {
  uint64_t pad, type, wasted_flag;
  if (!read_u(r, 1, pad) || !read_u(r, 6, type) || !read_u(r, 1, wasted_flag)) return false;
  unsigned wasted = 0;
  if (wasted_flag) {
    uint64_t zeros;
    if (!read_unary(r, zeros) || zeros >= width) return false;
    wasted = static_cast<unsigned>(zeros + 1);
  }
  unsigned w = width - wasted;
  if (type == 0 || type == 1) {
    s.resize(block_size);
    if (type == 1 && uint64_t{w} * block_size > bits_left(r)) return false;
    for (uint32_t i = 0; i < block_size; ++i) {
      int64_t v;
      if (!flac_read_signed(r, w, v)) return false;
      s[i] = wrap32(v);
      if (type == 0) {
        std::fill(s.begin() + 1, s.end(), s[0]);
        break;
      }
    }
  } else if (type >= 8 && type <= 12) {
    if (!flac_decode_fixed_subframe(r, block_size, w, static_cast<unsigned>(type - 8), s)) return false;
  } else if (type >= 32) {
    if (!flac_decode_lpc_subframe(r, block_size, w, static_cast<unsigned>((type & 31) + 1), s)) return false;
  } else {
    return false;
  }
  if (wasted)
    for (int32_t& v : s) v = static_cast<int32_t>(static_cast<uint32_t>(v) << (wasted % 32));
  return true;
}

uint32_t block_size_of(FlacBitReader& r, uint64_t code, bool& ok) {
  uint64_t v = 0;
  ok = true;
  if (code == 0) ok = false;
  else if (code == 1) return 192;
  else if (code <= 5) return 576u << (code - 2);
  else if (code == 6) ok = read_u(r, 8, v);
  else if (code == 7) ok = read_u(r, 16, v);
  else return 256u << (code - 8);
  return static_cast<uint32_t>(v + 1);
}

struct FlacFrameBuffers {
  std::vector<int32_t> channel[8];
};

// One frame appended to `out`: false when it is malformed, disagrees with
// STREAMINFO, or would take the stream past the sample bound.
bool decode_frame(FlacBitReader& r, const FlacStreamInfo& info, FlacFrameBuffers& buf, std::vector<int32_t>& out,
                  uint64_t& decoded) {
  uint64_t sync, skip, bs_code, rate_code, assignment, size_code;
  if (!read_u(r, 14, sync) || sync != 0x3FFE) return false;
  if (!read_u(r, 2, skip) || !read_u(r, 4, bs_code) || !read_u(r, 4, rate_code) || !read_u(r, 4, assignment) ||
      !read_u(r, 3, size_code) || !read_u(r, 1, skip))
    return false;
  if (!flac_skip_coded_number(r)) return false;
  bool ok;
  uint32_t block_size = block_size_of(r, bs_code, ok);
  if (!ok) return false;
  if (rate_code == 12 && !read_u(r, 8, skip)) return false;
  if ((rate_code == 13 || rate_code == 14) && !read_u(r, 16, skip)) return false;
  static constexpr unsigned kSizes[8] = {0, 8, 12, 0, 16, 20, 24, 0};
  unsigned bps = kSizes[size_code] ? kSizes[size_code] : info.bits_per_sample;
  if (!read_u(r, 8, skip)) return false;  // CRC-8
  if (assignment > 10) return false;
  unsigned channels = assignment < 8 ? static_cast<unsigned>(assignment + 1) : 2;
  if (channels != info.channels || bps != info.bits_per_sample) return false;
  if (out.size() + uint64_t{block_size} * channels > kMaxAudioSamples) return false;
  for (unsigned c = 0; c < channels; ++c) {
    bool side = (assignment == 8 && c == 1) || (assignment == 9 && c == 0) || (assignment == 10 && c == 1);
    if (!decode_subframe(r, block_size, bps + (side ? 1 : 0), buf.channel[c])) return false;
  }
  int32_t* a = buf.channel[0].data();
  int32_t* b = channels > 1 ? buf.channel[1].data() : nullptr;
  for (uint32_t i = 0; assignment >= 8 && i < block_size; ++i) {
    auto ua = static_cast<uint32_t>(a[i]), ub = static_cast<uint32_t>(b[i]);
    if (assignment == 8) {
      b[i] = static_cast<int32_t>(ua - ub);
    } else if (assignment == 9) {
      a[i] = static_cast<int32_t>(ua + ub);
    } else {
      auto t = static_cast<int32_t>((ua << 1) | (ub & 1));
      int64_t side = b[i];
      a[i] = static_cast<int32_t>((int64_t{t} + side) >> 1);
      b[i] = static_cast<int32_t>((int64_t{t} - side) >> 1);
    }
  }
  if (r.bit & 7) r.bit += 8 - (r.bit & 7);
  if (!read_u(r, 16, skip)) return false;  // CRC-16
  size_t at = out.size();
  out.resize(at + uint64_t{block_size} * channels);
  int32_t* o = out.data() + at;
  for (unsigned c = 0; c < channels; ++c) {
    const int32_t* s = buf.channel[c].data();
    for (uint32_t i = 0; i < block_size; ++i) o[uint64_t{i} * channels + c] = s[i];
  }
  decoded += block_size;
  return true;
}

// The metadata walk: STREAMINFO read, `frames_at` the first frame byte.
bool read_metadata(const uint8_t* data, size_t size, FlacStreamInfo& info, uint64_t& frames_at) {
  uint64_t p = 4;
  bool have_info = false;
  for (;;) {
    if (p + 3 >= size) return false;
    bool last = data[p] & 0x80;
    unsigned type = data[p] & 0x7F;
    uint64_t len = (uint64_t{data[p + 1]} << 16) | (uint64_t{data[p + 2]} << 8) | data[p + 3];
    uint64_t next = p + 4 + len;
    if (type == 0) {
      if (next > size || len < 18) return false;
      const uint8_t* b = data + p + 4;
      info.sample_rate = (uint32_t{b[10]} << 12) | (uint32_t{b[11]} << 4) | (b[12] >> 4);
      info.channels = ((b[12] >> 1) & 7) + 1;
      info.bits_per_sample = (b[12] & 1) * 16 + (b[13] >> 4) + 1;
      info.total_samples = (uint64_t{b[13] & 15u} << 32) | (uint64_t{b[14]} << 24) | (uint64_t{b[15]} << 16) |
                           (uint64_t{b[16]} << 8) | b[17];
      have_info = true;
    }
    if (last) {
      frames_at = next;
      return have_info;
    }
    if (next >= size) return false;
    p = next;
  }
}

}  // namespace

std::vector<std::vector<float>> flac_to_float_channels(const std::vector<int32_t>& interleaved, unsigned channels,
                                                       unsigned bits_per_sample) {
  std::vector<std::vector<float>> out(channels);
  if (channels == 0) return out;
  size_t frames = interleaved.size() / channels;
  // sample / 2^(B-1): the reciprocal of a power of two is exact, so the
  // product equals the quotient.
  const float scale = 1.0f / static_cast<float>(uint64_t{1} << (bits_per_sample - 1));
  for (unsigned c = 0; c < channels; ++c) {
    out[c].resize(frames);
    float* d = out[c].data();
    const int32_t* s = interleaved.data() + c;
    for (size_t i = 0; i < frames; ++i) d[i] = static_cast<float>(s[i * channels]) * scale;
  }
  return out;
}

std::optional<DecodedPcm> flac_decode(const uint8_t* data, size_t size) {
  if (size < 4 || std::memcmp(data, "fLaC", 4) != 0) return std::nullopt;
  FlacStreamInfo info;
  uint64_t frames_at = 0;
  if (!read_metadata(data, size, info, frames_at)) return std::nullopt;
  std::vector<int32_t> interleaved;
  uint64_t decoded = 0;
  if (frames_at < size) {
    FlacBitReader r{data, size, frames_at * 8};
    FlacFrameBuffers buf;
    if (info.total_samples) interleaved.reserve(std::min(info.total_samples * info.channels, kMaxAudioSamples));
    while (!(info.total_samples && decoded >= info.total_samples) && (r.bit >> 3) < size)
      if (!decode_frame(r, info, buf, interleaved, decoded)) return std::nullopt;
  }
  DecodedPcm pcm;
  pcm.sample_rate = info.sample_rate;
  pcm.channels = flac_to_float_channels(interleaved, info.channels, info.bits_per_sample);
  return pcm;
}

}  // namespace js
