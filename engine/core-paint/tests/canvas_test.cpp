/*
 * Pins the canvas down to exact bytes: allocation limits, storing one pixel or a run, rectangle
 * fills and gradient lookup, plus the bounds of an empty list and the blur hook's slot. Tables
 * give literal results for single calls, while the bulk run store is compared byte for byte with a
 * loop over the per-pixel store. Tests that watch ids allocate that buffer themselves, one entry a
 * pixel, and set current_id before drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "paint/canvas.h"
#include "paint/item_bounds.h"
#include "raster/pixel_store.h"

namespace paint {
namespace {

// Returns red, green, blue, alpha. Nothing is range-checked, so x and y must lie inside a canvas
// that is not empty.
std::array<uint8_t, 4> pixel(const Canvas& c, uint32_t x, uint32_t y) {
  const uint8_t* p = c.pixels.data() + c.byte_offset(x, y);
  return {p[0], p[1], p[2], p[3]};
}

TEST(Canvas, Constructors) {
  EXPECT_TRUE(Canvas::new_white(0, 5).pixels.empty());
  EXPECT_TRUE(Canvas::new_transparent(5, 0).pixels.empty());
  Canvas white = Canvas::new_white(3, 2);
  EXPECT_EQ(white.pixels, std::vector<uint8_t>(24, 0xFF));
  EXPECT_FALSE(white.ids);
  EXPECT_EQ(white.current_id, 0u);
  // 2^30 pixels or more are not allocated: the canvas comes back empty.
  for (auto [w, h] : {std::pair{1u << 15, 1u << 15}, {1u << 30, 1u}, {0xFFFFFFFFu, 0xFFFFFFFFu}}) {
    // 2^15 * 2^15 is exactly the limit. 0xFFFFFFFF squared wraps to 1 in 32 bits, so the size
    // check has to multiply in a wider type. The zero width and height are what later drawing
    // calls clip against.
    Canvas big = Canvas::new_transparent(w, h);
    EXPECT_TRUE(big.pixels.empty());
    EXPECT_EQ(big.width, 0u);
    EXPECT_EQ(big.height, 0u);
    big.fill_rect(0, 0, 10, 10, 0xFF0000FF);  // nothing to draw into
    big.blend_pixel(0, 0, 0xFF0000FF, 255);
  }
}

TEST(Canvas, StoreCases) {
  struct Case {
    const char* name;
    std::array<uint8_t, 4> dst;
    uint32_t color;
    uint8_t coverage;
    std::array<uint8_t, 4> want;
    bool tagged;
  };
  // With p = colour alpha * coverage, sa is p / 255 truncated, and p below 255 stores nothing.
  // Colours are packed with alpha in the top byte and red in the lowest. Half black over white has
  // sa = 128 and leaves 127 of the 255. For the tag, 13 * 254 = 3302 stores alpha 12 but no id,
  // while 13 * 255 = 3315 stores 13 and the id.
  const Case cases[] = {
      {"p = 254 leaves the pixel", {10, 20, 30, 40}, 0xFE0000FFu, 1, {10, 20, 30, 40}, false},
      {"p = 255 stores with sa = 1", {0, 0, 0, 0}, 0xFF0000FFu, 1, {255, 0, 0, 1}, false},
      {"white under half black", {255, 255, 255, 255}, 0x80000000u, 255, {127, 127, 127, 255}, true},
      {"transparent takes the source colour", {0, 0, 0, 0}, 0x64332211u, 255, {0x11, 0x22, 0x33, 0x64}, true},
      {"half over half", {200, 100, 0, 128}, 0x800000FFu, 255, {237, 33, 0, 191}, true},
      {"tag only above 3314", {0, 0, 0, 0}, 0x0D0000FFu, 254, {255, 0, 0, 12}, false},
      {"tag at 3315", {0, 0, 0, 0}, 0x0D0000FFu, 255, {255, 0, 0, 13}, true},
  };
  for (const Case& c : cases) {
    Canvas canvas = Canvas::new_transparent(2, 1);
    canvas.ids = std::vector<uint32_t>(2, 0);
    canvas.current_id = 7;
    // Fills the second pixel, at byte 4. The first one stays zero and shows any write that misses
    // its target.
    std::copy(c.dst.begin(), c.dst.end(), canvas.pixels.begin() + 4);
    canvas.blend_pixel(1, 0, c.color, c.coverage);
    EXPECT_EQ(pixel(canvas, 1, 0), c.want) << c.name;
    EXPECT_EQ((*canvas.ids)[1], c.tagged ? 7u : 0u) << c.name;
    EXPECT_EQ(pixel(canvas, 0, 0), (std::array<uint8_t, 4>{0, 0, 0, 0})) << c.name;
  }
  Canvas canvas = Canvas::new_transparent(1, 1);
  // One step outside each of the four edges, negative coordinates included, has to be ignored.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {1, 0}, {0, 1}}) canvas.blend_pixel(x, y, 0xFFFFFFFF, 255);
  EXPECT_EQ(pixel(canvas, 0, 0), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

// The store divides by the output alpha through reciprocals: exact for every numerator it can meet.
TEST(Canvas, ReciprocalDivisionIsExact) {
  for (uint32_t d = 1; d < 256; ++d)
    for (uint32_t x = 0; x < (1u << 17); ++x) ASSERT_EQ(raster::divide_by_alpha(x, d), x / d) << x << "/" << d;
}

// Runs of one colour take bulk paths (copies, four opaque pixels at a time,
// per-alpha tables); each pixel must get exactly what the per-pixel store gives.
TEST(Canvas, RunStoreMatchesThePixelStore) {
  std::vector<uint8_t> start;
  for (uint32_t i = 0; i < 1024; ++i) {
    // Destination alphas by stretch: 256 opaque pixels, then 256 where each seventh is 200, which
    // breaks up the opaque groups of four, then 512 where i * 37 passes through all 256 alphas
    // twice, 0 included.
    const uint32_t da = (i / 256) == 0 ? 255 : (i / 256) == 1 ? (i % 7 == 0 ? 200 : 255) : (i * 37) % 256;
    for (int c = 0; c < 3; ++c) start.push_back(static_cast<uint8_t>(i + c * 85));
    start.push_back(static_cast<uint8_t>(da));
  }
  for (uint32_t sa = 1; sa < 256; ++sa) {
    // Only the low 24 bits are set, since alpha travels separately as sa. That is why color >> 16
    // below needs no mask to be blue.
    const uint32_t color = (sa * 11 % 256) | (sa * 29 % 256) << 8 | (255 - sa) << 16;
    for (size_t count : {size_t{1}, size_t{5}, size_t{63}, size_t{64}, size_t{1023}}) {
      std::vector<uint8_t> bulk(start.begin(), start.end()), single = bulk;
      // The run starts at pixel 1 and the longest one, 1023, ends at the last pixel. Whole buffers
      // are compared, so a write before or after the run also fails.
      raster::store_run(bulk.data() + 4, count, color, sa);
      for (size_t i = 1; i <= count; ++i)
        raster::store_over(single.data() + i * 4, color & 0xFF, (color >> 8) & 0xFF, color >> 16, sa);
      ASSERT_EQ(bulk, single) << "sa " << sa << " count " << count;
    }
  }
}

// Every source alpha over every translucent destination alpha and channel
// value, in a run of 255: eight- and four-pixel steps, then single pixels.
TEST(Canvas, RunStoreOverUniformTranslucentPixelsMatchesThePixelStore) {
  for (uint32_t da = 0; da < 255; ++da) {
    std::vector<uint8_t> start;
    for (uint32_t dc = 0; dc < 256; ++dc)
      start.insert(start.end(), {static_cast<uint8_t>(dc), static_cast<uint8_t>(255 - dc),
                                 static_cast<uint8_t>(dc * 7), static_cast<uint8_t>(da)});
    for (uint32_t sa = 1; sa < 255; ++sa) {
      const uint32_t color = (sa * 13 % 256) | (255 - sa) << 8 | (sa * 101 % 256) << 16;
      std::vector<uint8_t> bulk = start, single = start;
      // 255 pixels are 31 steps of eight, one of four and three singles. Pixel 255 lies past the
      // run and must stay as it was.
      raster::store_run(bulk.data(), 255, color, sa);
      for (size_t i = 0; i < 255; ++i)
        raster::store_over(single.data() + i * 4, color & 0xFF, (color >> 8) & 0xFF, color >> 16, sa);
      ASSERT_EQ(bulk, single) << "sa " << sa << " da " << da;
    }
  }
}

TEST(Canvas, FillRectTruncatesItsEdges) {
  struct Case {
    const char* name;
    float x, y, w, h;
    uint32_t color;
    int col0, col1, row0, row1;  // the filled columns and rows, exclusive ends
  };
  // Left and right edges are each truncated after adding: -3.7 + 10 = 6.3 fills columns 0 to 5,
  // and 1.9 + 2.2 = 4.1 fills 1 to 3. NaN fills nothing, and huge values clip to the canvas.
  const Case cases[] = {
      {"x -3.7 width 10", -3.7f, 0, 10, 2, 0xFF0000FFu, 0, 6, 0, 2},
      {"right of the canvas", 9, 0, 5, 2, 0xFF0000FFu, 0, 0, 0, 0},
      {"fractional rows", 1.9f, 0.5f, 2.2f, 1.6f, 0xFF0000FFu, 1, 4, 0, 2},
      {"transparent colour", 0, 0, 8, 8, 0x000000FFu, 0, 0, 0, 0},
      {"NaN", NAN, 0, 5, 5, 0xFF0000FFu, 0, 0, 0, 0},
      {"huge", -1e30f, -1e30f, 2e30f, 2e30f, 0xFF0000FFu, 0, 8, 0, 4},
  };
  for (const Case& c : cases) {
    Canvas canvas = Canvas::new_transparent(8, 4);
    canvas.ids = std::vector<uint32_t>(32, 0);
    canvas.current_id = 3;
    canvas.fill_rect(c.x, c.y, c.w, c.h, c.color);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 8; ++x) {
        // Pixels outside the range are checked too, and the id has to change exactly where the
        // colour does.
        const bool in = x >= c.col0 && x < c.col1 && y >= c.row0 && y < c.row1;
        EXPECT_EQ(pixel(canvas, x, y)[3], in ? 255 : 0) << c.name << " at " << x << "," << y;
        EXPECT_EQ((*canvas.ids)[x + y * 8], in ? 3u : 0u) << c.name;
      }
    }
  }
  // A translucent fill is the store with sa = a.
  Canvas white = Canvas::new_white(2, 2);
  white.fill_rect(0, 0, 2, 2, 0x80000000u);
  EXPECT_EQ(pixel(white, 1, 1), (std::array<uint8_t, 4>{127, 127, 127, 255}));
}

TEST(GradientColorAt, Lookup) {
  struct Case {
    const char* name;
    std::vector<GradientStop> stops;
    float t;
    uint32_t want;
  };
  const Color red{255, 0, 0, 255}, clear_blue{0, 0, 255, 0}, blue{0, 0, 255, 255};
  // Colours mix premultiplied: halfway to a clear blue, blue weighs nothing, so red stays 255 and
  // alpha is 127. The first pair that holds t wins, so coincident stops at 0.5 give the earlier
  // red. With stops out of order, t up to the first stop's 0.8 gives its colour and 0.81 falls
  // through to the last, as does NaN. An alpha of 0.4 truncates to 0 and the whole result is 0.
  const Case cases[] = {
      {"premultiplied midpoint keeps red", {{0, red}, {1, clear_blue}}, 0.5f, pack_color({255, 0, 0, 127})},
      {"opaque midpoint", {{0, red}, {1, blue}}, 0.5f, pack_color({127, 0, 127, 255})},
      {"single stop", {{0.3f, blue}}, 0.9f, pack_color(blue)},
      {"single stop before", {{0.3f, blue}}, -5, pack_color(blue)},
      {"out of order below", {{0.8f, red}, {0.2f, blue}}, 0.5f, pack_color(red)},
      {"out of order above", {{0.8f, red}, {0.2f, blue}}, 0.81f, pack_color(blue)},
      {"NaN matches no pair", {{0, red}, {1, blue}}, NAN, pack_color(blue)},
      {"nearly transparent", {{0, {9, 9, 9, 0}}, {1, {9, 9, 9, 1}}}, 0.4f, 0},
      {"coincident stops", {{0, red}, {0.5f, red}, {0.5f, blue}, {1, blue}}, 0.5f, pack_color(red)},
  };
  for (const Case& c : cases) EXPECT_EQ(gradient_color_at(c.stops, c.t), c.want) << c.name;
}

// Minimum at the largest float and maximum at the lowest let the first rectangle merged in replace
// both. Callers have to read min above max as empty.
TEST(ItemsBounds, EmptyListIsInverted) {
  RectBounds b = items_bounds({});
  EXPECT_EQ(b.min_x, 3.4028235e38f);
  EXPECT_EQ(b.max_y, -3.4028235e38f);
}

// Only its address matters here; the test never calls it.
bool test_hook(Canvas& c, float radius) { return radius > 1; }

TEST(GpuBlurHook, SlotIsPerThread) {
  EXPECT_EQ(gpu_blur_hook(), nullptr);
  set_gpu_blur_hook(test_hook);
  EXPECT_EQ(gpu_blur_hook(), &test_hook);
  // Starts non-null, so the null expected later must have come from the other thread's slot. The
  // join makes reading it afterwards free of a race.
  GpuBlurHook seen = &test_hook;
  std::thread([&] { seen = gpu_blur_hook(); }).join();
  EXPECT_EQ(seen, nullptr);
  // Empties this thread's slot again, as the first check above relies on finding it empty.
  set_gpu_blur_hook(nullptr);
}

}  // namespace
}  // namespace paint
