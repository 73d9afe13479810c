// The canvas store over runs of pixels of one colour: the same bytes as the
// per-pixel store, computed in bulk. Opaque colours are copies; over opaque
// pixels x / 255 is a 16-bit multiply (floor(x / 255) == (x · 0x8081) >> 23
// for every x < 2^16), four pixels at a time with SSE2; other pixels read
// per-destination-alpha tables of the colour's results.
#include <cstring>

#include "raster/pixel_store.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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

thread_local ColorTables color_tables;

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
    if (!tables) {
      tables = &color_tables;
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
