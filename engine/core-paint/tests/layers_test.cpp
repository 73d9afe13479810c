/*
 * Checks the tile cache that composes page bands, the fingerprint it compares to notice a changed
 * display list, and the layer and canvas operations used to put results together. A fake
 * rasteriser takes the place of real drawing and logs each call, so tests can count how many tiles
 * were drawn and compare a composed band with direct output. A caller computes the fingerprint
 * once and passes it with the list to compose_band, which draws the tiles it lacks or holds under
 * another fingerprint, then copies the rows. The blit tests use hand-computed pixels.
 */
#include <gtest/gtest.h>

#include <random>

#include "paint/display_list_text.h"
#include "paint/layers.h"

namespace paint {
namespace {

// A stand-in for the rasteriser's band entry: records each band it is asked
// for and draws bytes derived from the list and the page row, so a composed
// band can be compared with the rows the fake draws for the same range.
struct FakeRasterizer {
  std::vector<std::pair<float, uint32_t>> calls;

  // The value depends on the row within the page and not within the tile, so two bands that cover
  // the same page row agree on its bytes. The sum wraps to 8 bits.
  static uint8_t byte_at(uint64_t seed, uint32_t row, uint32_t x, int c) {
    return static_cast<uint8_t>(seed * 31 + row * 7 + x * 3 + c);
  }
  // Static and without logging, so a test can compute the expected rows without adding to calls.
  static Canvas draw(std::span<const DisplayItem> items, uint32_t width, uint32_t top, uint32_t height) {
    Canvas c = Canvas::new_white(width, height);
    const uint64_t seed = display_list_fingerprint(items);
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x)
        for (int ch = 0; ch < 4; ++ch) c.pixels[c.byte_offset(x, y) + ch] = byte_at(seed, top + y, x, ch);
    return c;
  }
  // The returned function points back to this object, which therefore has to outlive it.
  BandRasterizer fn() {
    return [this](std::span<const DisplayItem> items, uint32_t width, float top, uint32_t height) {
      calls.emplace_back(top, height);
      return draw(items, width, static_cast<uint32_t>(top), height);
    };
  }
};

DisplayList page_list(uint8_t red) { return {SolidRect{Rect{0, 0, 100, 5000}, Color{red, 0, 0, 255}}}; }

TEST(Fingerprint, FollowsEveryField) {
  auto image_list = [](uint8_t byte) {
    return DisplayList{Image{Rect{0, 0, 2, 1}, 2, 1, PixelBuffer({1, 2, 3, 4, 5, 6, 7, byte}), {}}};
  };
  EXPECT_EQ(display_list_fingerprint(page_list(1)), display_list_fingerprint(page_list(1)));
  EXPECT_NE(display_list_fingerprint(page_list(1)), display_list_fingerprint(page_list(2)));
  EXPECT_EQ(display_list_fingerprint(image_list(8)), display_list_fingerprint(image_list(8)));
  EXPECT_NE(display_list_fingerprint(image_list(8)), display_list_fingerprint(image_list(9)));
  EXPECT_NE(display_list_fingerprint({}), display_list_fingerprint(page_list(0)));
  // The item count goes in first: two items are not one item with the same text.
  DisplayList two = {page_list(1)[0], page_list(1)[0]};
  EXPECT_NE(display_list_fingerprint(two), display_list_fingerprint(page_list(1)));
}

TEST(LayerCache, SameBandTwiceRasterisesNothingTheSecondTime) {
  FakeRasterizer fake;
  LayerCache cache(8, 5000, 512);
  auto list = page_list(1);
  const uint64_t fp = display_list_fingerprint(list);
  // The band covers rows 700 to 1299. 700 / 512 = 1 and 1299 / 512 = 2, so two whole tiles are
  // drawn even though the band uses part of each.
  Canvas first = cache.compose_band(list, fp, 700, 600, fake.fn());
  ASSERT_EQ(fake.calls.size(), 2u);  // tiles 1 and 2
  EXPECT_EQ(fake.calls[0], std::make_pair(512.0f, 512u));
  EXPECT_EQ(fake.calls[1], std::make_pair(1024.0f, 512u));
  Canvas second = cache.compose_band(list, fp, 700, 600, fake.fn());
  EXPECT_EQ(fake.calls.size(), 2u);
  EXPECT_EQ(first.pixels, second.pixels);
  // One changed colour changes the fingerprint and re-rasterises the band's tiles.
  auto changed = page_list(2);
  cache.compose_band(changed, display_list_fingerprint(changed), 700, 600, fake.fn());
  EXPECT_EQ(fake.calls.size(), 4u);
}

TEST(LayerCache, ShortPageHasOneShortTile) {
  FakeRasterizer fake;
  LayerCache cache(4, 100, 512);
  // The page ends before the first tile does, so the tile is cut to 100 rows. The 9 is an
  // arbitrary fingerprint: the cache compares the number it is given.
  Canvas band = cache.compose_band(page_list(1), 9, 0, 100, fake.fn());
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0], std::make_pair(0.0f, 100u));
  EXPECT_EQ(band.height, 100u);
  // A band of height 0 still gives one row.
  EXPECT_EQ(cache.compose_band(page_list(1), 9, 0, 0, fake.fn()).height, 1u);
}

TEST(LayerCache, EvictionKeepsTwoTilesEitherSide) {
  FakeRasterizer fake;
  LayerCache cache(2, 20 * 512, 512);
  auto list = page_list(1);
  // One band per tile fills the cache completely, so the checks below show just what eviction
  // removed.
  for (uint32_t k = 0; k < 20; ++k) cache.compose_band(list, 5, float(k * 512), 512, fake.fn());
  ASSERT_EQ(cache.tile_count(), 20u);
  // The range is rows 5120 to 6143, and the last row falls in tile 11. With two spare tiles on
  // each side, 8 to 13 remain.
  cache.evict_outside(10 * 512, 1024, 2);  // tiles [10, 11]
  for (uint32_t k = 0; k < 20; ++k) EXPECT_EQ(cache.has_tile(k), k >= 8 && k <= 13) << k;
  // Near the top the lower limit has to stop at 0: tile 0 or 1 minus 2 would wrap in unsigned
  // arithmetic. The cache is refilled first because the previous eviction emptied most of it.
  for (float top : {0.0f, 512.0f}) {
    for (uint32_t k = 0; k < 20; ++k) cache.compose_band(list, 5, float(k * 512), 512, fake.fn());
    cache.evict_outside(top, 512, 2);
    const uint32_t first = static_cast<uint32_t>(top) / 512;
    for (uint32_t k = 0; k < 20; ++k) EXPECT_EQ(cache.has_tile(k), k <= first + 2) << top << " " << k;
  }
}

TEST(LayerCache, ComposedBandEqualsTheRowsDrawnDirectly) {
  // A fixed seed gives the same 200 layouts on each run, so a failure can be repeated.
  std::mt19937 rng(11);
  auto list = page_list(3);
  const uint64_t fp = display_list_fingerprint(list);
  for (int i = 0; i < 200; ++i) {
    const uint32_t page = 1 + rng() % 3000, tile = 1 + rng() % 700, width = 1 + rng() % 5;
    const uint32_t band = 1 + rng() % page;
    // Keeps top + band within the page, so each compared row exists.
    const uint32_t top = rng() % (page - band + 1);
    FakeRasterizer fake;
    LayerCache cache(width, page, tile);
    // Warm the cache with another band first, so composed bands mix old and new tiles.
    cache.compose_band(list, fp, float(rng() % page), band, fake.fn());
    Canvas got = cache.compose_band(list, fp, float(top), band, fake.fn());
    Canvas want = FakeRasterizer::draw(list, width, top, band);
    ASSERT_EQ(got.pixels, want.pixels) << "page " << page << " tile " << tile << " top " << top << " band " << band;
  }
}

TEST(Layer, FromCanvasTellsOpaque) {
  Canvas white = Canvas::new_white(3, 2);
  Layer opaque = Layer::from_canvas(white, 4, -5);
  EXPECT_TRUE(opaque.opaque);
  EXPECT_EQ(opaque.width, 3u);
  EXPECT_EQ(opaque.offset_x, 4);
  EXPECT_EQ(opaque.offset_y, -5);
  EXPECT_EQ(opaque.opacity, 1.0f);
  ASSERT_TRUE(opaque.canvas);
  // Pixel 5 is the last of the 3 by 2 canvas and byte 3 is its alpha, so the scan has to reach the
  // end to see that a single 254 breaks opacity.
  white.pixels[4 * 5 + 3] = 0xFE;
  EXPECT_FALSE(Layer::from_canvas(white, 0, 0).opaque);
  // A canvas with no pixels does not count as opaque, although no pixel speaks against it.
  EXPECT_FALSE(Layer::from_canvas(Canvas::new_white(0, 3), 0, 0).opaque);
}

TEST(CanvasBlit, BlendsWithFixedPointOpacity) {
  struct Case {
    float opacity;
    uint8_t src[4], dst[4], want[4];
  };
  // The weight w is the opacity times the source alpha, and each channel becomes the rounded mix
  // of source and destination. At 0.5, 0 over 255 gives 127.5, stored as 128. Source alpha 128
  // weighs about a half, so 10 over 250 gives 130. At 0.25, white over zeros gives 63.75, stored
  // as 64 in the alpha as well.
  const Case cases[] = {
      {0.5f, {200, 100, 0, 255}, {0, 0, 255, 255}, {100, 50, 128, 255}},  // rounded mean
      {1.0f, {10, 20, 30, 128}, {250, 250, 250, 255}, {130, 135, 140, 255}},
      {1.0f, {10, 20, 30, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},  // w = 0: skipped
      {0.0f, {10, 20, 30, 255}, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {2.0f, {10, 20, 30, 255}, {1, 2, 3, 0}, {10, 20, 30, 255}},  // clamped to 1
      {0.25f, {255, 255, 255, 255}, {0, 0, 0, 0}, {64, 64, 64, 64}},
  };
  for (const Case& c : cases) {
    Canvas src = Canvas::new_transparent(1, 1), dst = Canvas::new_transparent(1, 1);
    std::copy(c.src, c.src + 4, src.pixels.begin());
    std::copy(c.dst, c.dst + 4, dst.pixels.begin());
    dst.blit(src, 0, 0, c.opacity, false);
    EXPECT_EQ(dst.pixels, std::vector<uint8_t>(c.want, c.want + 4)) << c.opacity;
  }
}

TEST(CanvasBlit, CopiesOnlyTheOverlapOnEverySide) {
  Canvas src = Canvas::new_transparent(3, 3);
  // The bytes run from 1 to 36, so a copied byte cannot be mistaken for the 255 of the white
  // destination.
  for (size_t i = 0; i < src.pixels.size(); ++i) src.pixels[i] = static_cast<uint8_t>(i + 1);
  // The offsets cut the source at each edge and at two corners, place it fully inside at (1, 1),
  // and miss the 4 by 4 canvas entirely at (-3, 0) and (5, 5).
  for (auto [x, y] : {std::pair{-2, 0}, {0, -2}, {3, 0}, {0, 3}, {-2, -2}, {3, 3}, {-3, 0}, {5, 5}, {1, 1}}) {
    for (bool copy : {true, false}) {
      Canvas dst = Canvas::new_white(4, 4);
      dst.blit(src, x, y, 1.0f, copy);
      for (int dy = 0; dy < 4; ++dy) {
        for (int dx = 0; dx < 4; ++dx) {
          // Maps a destination pixel back to its source pixel; outside 0 to 2 on either axis the
          // source does not cover it.
          const int sx = dx - x, sy = dy - y;
          const bool inside = sx >= 0 && sx < 3 && sy >= 0 && sy < 3;
          const uint8_t* got = &dst.pixels[dst.byte_offset(dx, dy)];
          if (!inside) {
            EXPECT_EQ(got[0], 255) << x << "," << y << " at " << dx << "," << dy;
          } else if (copy) {
            // Exact bytes are expected in copy mode alone, since blending would mix the source
            // with white according to its alpha. Pixels outside the overlap must stay white in
            // both modes.
            EXPECT_EQ(got[0], src.pixels[src.byte_offset(sx, sy)]) << x << "," << y << " at " << dx << "," << dy;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace paint
