// The canvas store over runs of pixels of one colour: the same bytes as the
// per-pixel store, computed in bulk. Opaque colours are copies; over opaque
// pixels x / 255 is a 16-bit multiply (floor(x / 255) == (x · 0x8081) >> 23
// for every x < 2^16), four pixels at a time with SSE2; so are quads of one
// translucent destination alpha, with the division by the output alpha a
// multiply-high; other pixels read per-destination-alpha tables of the colour's results.
#include <cstring>
#include <memory>
#include <optional>

#include "raster/pixel_store.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace paint::raster {

namespace {

// out[da][channel][dc] for one colour and source alpha, rows built when a
// destination alpha first occurs.
struct ColorTables {
  uint32_t key = 0xFFFFFFFFu;  // color | sa << 24; no colour has sa 255 here
  uint64_t built[4] = {0, 0, 0, 0};
  uint8_t out[256][3][256];
  uint8_t alpha[256];
};

// Made on a thread's first translucent run: as a thread_local object its
// 197 KB would be zeroed at the start of every thread of the process,
// painting or not.
ColorTables& thread_color_tables() {
  thread_local std::unique_ptr<ColorTables> tables;
  if (!tables) tables = std::make_unique<ColorTables>();
  return *tables;
}

const uint8_t* table_row(ColorTables& t, uint32_t r, uint32_t g, uint32_t b, uint32_t sa, uint32_t da) {
  if (!(t.built[da >> 6] >> (da & 63) & 1)) {
    for (uint32_t dc = 0; dc < 256; ++dc) {
      uint8_t px[4] = {static_cast<uint8_t>(dc), static_cast<uint8_t>(dc), static_cast<uint8_t>(dc),
                       static_cast<uint8_t>(da)};
      store_over(px, r, g, b, sa);
      t.out[da][0][dc] = px[0];
      uint8_t qx[4] = {0, static_cast<uint8_t>(dc), 0, static_cast<uint8_t>(da)};
      store_over(qx, r, g, b, sa);
      t.out[da][1][dc] = qx[1];
      uint8_t bx[4] = {0, 0, static_cast<uint8_t>(dc), static_cast<uint8_t>(da)};
      store_over(bx, r, g, b, sa);
      t.out[da][2][dc] = bx[2];
      t.alpha[da] = px[3];
    }
    t.built[da >> 6] |= uint64_t{1} << (da & 63);
  }
  return &t.out[da][0][0];
}

// Blends runs of four opaque pixels from index i on; returns where it stopped
// (at the first quad holding a pixel that is not opaque).
class OpaqueQuads {
 public:
  OpaqueQuads(uint32_t r, uint32_t g, uint32_t b, uint32_t sa)
#if defined(__SSE2__)
      : keep_(_mm_set1_epi16(static_cast<short>(255 - sa))),
        source_(_mm_setr_epi16(short(r * sa), short(g * sa), short(b * sa), 0, short(r * sa), short(g * sa),
                               short(b * sa), 0))
#endif
  {
  }

  size_t blend(uint8_t* px, size_t i, size_t count) const {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i magic = _mm_set1_epi16(static_cast<short>(0x8081));
    const __m128i alpha_mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= count; i += 4) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i * 4));
      if ((_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(-1))) & 0x8888) != 0x8888) break;
      __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), keep_), source_);
      __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), keep_), source_);
      lo = _mm_srli_epi16(_mm_mulhi_epu16(lo, magic), 7);
      hi = _mm_srli_epi16(_mm_mulhi_epu16(hi, magic), 7);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(px + i * 4), _mm_or_si128(_mm_packus_epi16(lo, hi), alpha_mask));
    }
#endif
    return i;
  }

 private:
#if defined(__SSE2__)
  __m128i keep_, source_;
#endif
};

// Blends runs of four pixels that all have destination alpha `da` (0..254)
// from index i on; returns where it stopped. With D = (255 − sa) · da and
// oa = sa + D / 255 fixed, each channel is floor((c · sa + floor(D · dc / 255)) / oa).
// Writing D = 255 · Dq + Dr and c · sa = oa · Aq + Ar keeps every step in
// 16 bits: floor(D · dc / 255) = Dq · dc + floor(Dr · dc / 255), and the
// result is Aq + floor((Ar + that) / oa). The division by oa is the
// multiply-high of Granlund and Montgomery ("Division by invariant integers
// using multiplication", 1994, figure 4.1), exact for every 16-bit dividend.
class TranslucentQuads {
 public:
  TranslucentQuads(uint32_t r, uint32_t g, uint32_t b, uint32_t sa, uint32_t da) : da_(da) {
    const uint32_t d = (255 - sa) * da, oa = sa + d / 255;
    const uint32_t cs[3] = {r * sa, g * sa, b * sa};
    for (int k = 0; k < 16; ++k) {
      const uint32_t c = (k & 3) == 3 ? 0 : cs[k & 3];
      k_.aq[k] = static_cast<uint16_t>(c / oa), k_.ar[k] = static_cast<uint16_t>(c % oa);
    }
    k_.dq = static_cast<uint16_t>(d / 255), k_.dr = static_cast<uint16_t>(d % 255);
    uint32_t l = 0;
    while ((1u << l) < oa) ++l;
    k_.magic = static_cast<uint16_t>((65536u * ((1u << l) - oa)) / oa + 1);
    k_.shift1 = l < 1 ? static_cast<int>(l) : 1;
    k_.shift2 = l > 1 ? static_cast<int>(l - 1) : 0;
    k_.alpha = oa << 24, k_.want = da << 24;
  }

  uint32_t da() const { return da_; }

  size_t blend(uint8_t* px, size_t i, size_t count) const {
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) i = blend_octets_avx2(k_, px, i, count);
#endif
#if defined(__SSE2__)
    i = blend_quads_sse2(k_, px, i, count);
#endif
    return i;
  }

 private:
  // The constants in 16-bit lanes of two pixels' channels, twice (for 256-bit
  // registers); the alpha lanes hold zeros.
  struct Constants {
    alignas(32) uint16_t aq[16], ar[16];
    uint16_t dq, dr, magic;
    int shift1, shift2;
    uint32_t alpha, want;
  };

#if defined(__SSE2__)
  static __m128i channels_sse2(const Constants& k, __m128i dc) {
    const __m128i aq = _mm_load_si128(reinterpret_cast<const __m128i*>(k.aq));
    const __m128i ar = _mm_load_si128(reinterpret_cast<const __m128i*>(k.ar));
    const __m128i part = _mm_srli_epi16(
        _mm_mulhi_epu16(_mm_mullo_epi16(dc, _mm_set1_epi16(short(k.dr))), _mm_set1_epi16(short(0x8081))), 7);
    const __m128i z = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(dc, _mm_set1_epi16(short(k.dq))), part), ar);
    const __m128i t = _mm_mulhi_epu16(z, _mm_set1_epi16(short(k.magic)));
    const __m128i q = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(_mm_sub_epi16(z, t), k.shift1)), k.shift2);
    const __m128i sum = _mm_adds_epu16(q, aq);
    return _mm_sub_epi16(sum, _mm_subs_epu16(sum, _mm_set1_epi16(255)));
  }

  static size_t blend_quads_sse2(const Constants& k, uint8_t* px, size_t i, size_t count) {
    const __m128i alpha_lanes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i want = _mm_set1_epi32(static_cast<int>(k.want)), alpha = _mm_set1_epi32(static_cast<int>(k.alpha));
    for (; i + 4 <= count; i += 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i * 4));
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, alpha_lanes), want)) != 0xFFFF) break;
      const __m128i lo = channels_sse2(k, _mm_unpacklo_epi8(v, _mm_setzero_si128()));
      const __m128i hi = channels_sse2(k, _mm_unpackhi_epi8(v, _mm_setzero_si128()));
      const __m128i out = _mm_or_si128(_mm_andnot_si128(alpha_lanes, _mm_packus_epi16(lo, hi)), alpha);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(px + i * 4), out);
    }
    return i;
  }
#endif

#if defined(__x86_64__)
  // The same steps eight pixels at a time.
  [[gnu::target("avx2")]] static __m256i channels_avx2(const Constants& k, __m256i dc) {
    const __m256i aq = _mm256_load_si256(reinterpret_cast<const __m256i*>(k.aq));
    const __m256i ar = _mm256_load_si256(reinterpret_cast<const __m256i*>(k.ar));
    const __m256i part = _mm256_srli_epi16(
        _mm256_mulhi_epu16(_mm256_mullo_epi16(dc, _mm256_set1_epi16(short(k.dr))), _mm256_set1_epi16(short(0x8081))), 7);
    const __m256i z =
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(dc, _mm256_set1_epi16(short(k.dq))), part), ar);
    const __m256i t = _mm256_mulhi_epu16(z, _mm256_set1_epi16(short(k.magic)));
    const __m256i q = _mm256_srli_epi16(
        _mm256_add_epi16(t, _mm256_srli_epi16(_mm256_sub_epi16(z, t), k.shift1)), k.shift2);
    const __m256i sum = _mm256_adds_epu16(q, aq);
    return _mm256_sub_epi16(sum, _mm256_subs_epu16(sum, _mm256_set1_epi16(255)));
  }

  [[gnu::target("avx2")]] static size_t blend_octets_avx2(const Constants& k, uint8_t* px, size_t i, size_t count) {
    const __m256i alpha_lanes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i want = _mm256_set1_epi32(static_cast<int>(k.want));
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(k.alpha));
    for (; i + 8 <= count; i += 8) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + i * 4));
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(v, alpha_lanes), want)) != -1) break;
      // unpack and pack both work within 128-bit halves, so the pixel order is kept.
      const __m256i lo = channels_avx2(k, _mm256_unpacklo_epi8(v, _mm256_setzero_si256()));
      const __m256i hi = channels_avx2(k, _mm256_unpackhi_epi8(v, _mm256_setzero_si256()));
      const __m256i out = _mm256_or_si256(_mm256_andnot_si256(alpha_lanes, _mm256_packus_epi16(lo, hi)), alpha);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(px + i * 4), out);
    }
    return i;
  }
#endif

  Constants k_;
  uint32_t da_;
};

}  // namespace

void store_run(uint8_t* px, size_t count, uint32_t color, uint32_t sa) {
  const uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  if (sa == 255) {
    const uint32_t word = r | g << 8 | b << 16 | 0xFF000000u;
    size_t done = count < 16 ? count : 16;
    for (size_t i = 0; i < done; ++i) std::memcpy(px + i * 4, &word, 4);
    // Double the filled prefix until the run is full.
    while (done < count) {
      const size_t n = done < count - done ? done : count - done;
      std::memcpy(px + done * 4, px, n * 4);
      done += n;
    }
    return;
  }
  const OpaqueQuads quads(r, g, b, sa);
  ColorTables* tables = nullptr;
  std::optional<TranslucentQuads> translucent;
  const uint32_t key = (color & 0xFFFFFF) | sa << 24;
  size_t i = 0;
  bool try_quads = true;  // again after each opaque pixel
  while (i < count) {
    if (try_quads) {
      i = quads.blend(px, i, count);
      if (i == count) break;
    }
    uint8_t* p = px + i * 4;
    const uint32_t da = p[3];
    ++i;
    try_quads = da == 255;
    if (da == 255 || count < 64) {
      store_over(p, r, g, b, sa);
      continue;
    }
    if (!translucent || translucent->da() != da) translucent.emplace(r, g, b, sa, da);
    if (const size_t j = translucent->blend(px, i - 1, count); j > i - 1) {
      i = j;
      continue;
    }
    if (!tables) {
      tables = &thread_color_tables();
      if (tables->key != key) {
        tables->key = key;
        std::memset(tables->built, 0, sizeof tables->built);
      }
    }
    // This pixel and the ones after it with the same alpha read one table row.
    const uint8_t* row = table_row(*tables, r, g, b, sa, da);
    const uint32_t out_alpha = uint32_t{tables->alpha[da]} << 24;
    for (--i; i < count; ++i) {
      uint32_t v;
      std::memcpy(&v, px + i * 4, 4);
      if (v >> 24 != da) break;
      const uint32_t out = uint32_t{row[v & 0xFF]} | uint32_t{row[256 + ((v >> 8) & 0xFF)]} << 8 |
                           uint32_t{row[512 + ((v >> 16) & 0xFF)]} << 16 | out_alpha;
      std::memcpy(px + i * 4, &out, 4);
    }
  }
}

}  // namespace paint::raster
