// The glyph, clip, transform, filter and homography passes and the text,
// layer, blur and drop-shadow routes of the driver against the CPU
// rasteriser, under the validation layer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas_compare.h"
#include "compositor/compositor_state.h"
#include "gpu/display_list_raster.h"
#include "gpu_test_device.h"
#include "paint/rasterize.h"
#include "raster/raster_passes.h"

namespace gpu {
namespace {

using paint::Color;
using paint::DisplayItem;
using paint::DisplayList;
using paint::FilterKind;
using paint::FilterOp;
using paint::Point;
using paint::Radii;

// Gives each corner the same radius on both axes. ClipsMatchTheCpu later changes one corner of
// such a result to leave the Clip route.
Radii round_corners(float r) {
  Radii radii;
  for (Point& p : radii.c) p = {r, r};
  return radii;
}

// Views a record as plain floats, padding included, so a test can compare its whole layout in one
// go. memcpy avoids reading the struct through a float pointer. `bytes` must be a multiple of 4:
// the vector holds bytes / 4 floats, while the copy takes all of `bytes`.
std::vector<float> record_floats(const void* p, size_t bytes) {
  std::vector<float> out(bytes / 4);
  std::memcpy(out.data(), p, bytes);
  return out;
}

// ---- instance records ----------------------------------------------------

TEST(TextureInstances, RecordsLayOutTheirFields) {
  paint::GlyphPlacement glyph;
  glyph.x = -3, glyph.y = 7, glyph.width = 5, glyph.height = 2;
  // Red sits in the low byte and alpha in the high one. The record holds each as a fraction of
  // 255: 255 gives 1, 51 gives 0.2, 0 stays 0 and 102 gives 0.4.
  glyph.color = 255u | 51u << 8 | 0u << 16 | 102u << 24;
  const std::optional<GlyphInstance> g = glyph_instance(glyph, 300, 16);
  ASSERT_TRUE(g);
  EXPECT_EQ(record_floats(&*g, sizeof *g), (std::vector<float>{-3, 7, 5, 2, 1, 0.2f, 0, 0.4f, 300, 16, 0, 0}));
  // A glyph without width has nothing to draw, so it yields no instance at all rather than an
  // empty one.
  glyph.width = 0;
  EXPECT_FALSE(glyph_instance(glyph));

  Radii radii;
  // The x radii differ from corner to corner and the y radii are all 9, which shows that the
  // record takes the x radius alone: 1, 2, 3, 4 and no 9.
  radii.c = {Point{1, 9}, Point{2, 9}, Point{3, 9}, Point{4, 9}};
  const ClipInstance c = clip_instance({5, 6, 7, 8}, radii, 640, 480);
  EXPECT_EQ(record_floats(&c, sizeof c), (std::vector<float>{5, 6, 7, 8, 1, 2, 3, 4, 640, 480, 0, 0}));

  // The two values come first, then two floats of padding, so that the last four values start at
  // float 4, a 16-byte boundary.
  const FilterInstance f = filter_instance(6, 90, -3, 5, 32, 16);
  EXPECT_EQ(record_floats(&f, sizeof f), (std::vector<float>{6, 90, 0, 0, -3, 5, 32, 16}));

  std::array<float, 9> h{}, inv{};
  // Positive values mark h and negative ones inv, so a swapped matrix or a shifted row shows at
  // once. The record carries the whole inverse, each row padded to four floats, but of h just the
  // last row: 7, 8, 9.
  for (int i = 0; i < 9; ++i) h[i] = float(i + 1), inv[i] = float(-i - 1);
  const X3dInstance x = x3d_instance(h, inv, 10, 20, 1.5f, -2);
  EXPECT_EQ(record_floats(&x, sizeof x),
            (std::vector<float>{-1, -2, -3, 0, -4, -5, -6, 0, -7, -8, -9, 0, 7, 8, 9, 0, 10, 20, 1.5f, -2}));
}

TEST(TextureInstances, TransformRecordsInvertAndBoundTheLayer) {
  // x' = 2x + 10, y' = 4y − 2 over a 100 × 50 layer.
  const std::optional<XformInstance> r = xform_instance({2, 0, 0, 4, 10, -2}, 100, 50);
  ASSERT_TRUE(r);
  // In order: the inverse of the 2 × 2 part (1/2 and 1/4), the translation as given, the layer
  // size, the bounding box, then the layer's origin and padding. The box runs from (10, -2) to (2
  // · 100 + 10, 4 · 50 - 2) = (210, 198).
  EXPECT_EQ(record_floats(&*r, sizeof *r),
            (std::vector<float>{0.5f, 0, 0, 0.25f, 10, -2, 100, 50, 10, -2, 210, 198, 0, 0, 0, 0}));
  // A layer placed at (3, 1): its corners are mapped from there.
  const std::optional<XformInstance> placed = xform_instance({2, 0, 0, 4, 10, -2}, 100, 50, 3, 1);
  ASSERT_TRUE(placed);
  // The 32 bytes start at bbox and run on into the fields after it, the origin and the padding.
  // Corner (3, 1) maps to (16, 2), and the opposite one, (103, 51), to (216, 202).
  EXPECT_EQ(record_floats(&placed->bbox, 32), (std::vector<float>{16, 2, 216, 202, 3, 1, 0, 0}));
  // NaN corners leave the running bounds as they were.
  const std::optional<XformInstance> n = xform_instance({1, 0, 0, 1, NAN, 0}, 8, 8);
  ASSERT_TRUE(n);
  // The bounds start inverted, the minimum at the largest float and the maximum at its negative.
  // Comparisons with NaN are false, so x keeps those start values, while y still comes out as 0 to
  // 8.
  EXPECT_EQ(record_floats(&n->bbox, 16), (std::vector<float>{3.4028235e38f, 0, -3.4028235e38f, 8}));
  // Near-singular and NaN determinants are refused.
  EXPECT_FALSE(xform_instance({0, 0, 0, 0, 5, 5}, 8, 8));
  // The determinant here is 1e-4 · 1e-3 = 1e-7: not zero, yet too small to invert, so the check is
  // a threshold and not a test for exact zero.
  EXPECT_FALSE(xform_instance({1e-4f, 0, 0, 1e-3f, 0, 0}, 8, 8));
  EXPECT_FALSE(xform_instance({NAN, 0, 0, 1, 0, 0}, 8, 8));
}

// ---- against the CPU ---------------------------------------------------------

std::vector<paint::FontFace> dejavu_faces() {
  // A font that cannot be loaded is left out, so the result may be shorter than the list of names.
  // The glyph test skips itself when nothing was loaded.
  std::vector<paint::FontFace> faces;
  for (const char* file : {"DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf"}) {
    const std::string path = std::string("/usr/share/fonts/truetype/dejavu/") + file;
    if (auto face = paint::FontFace::from_file(path)) faces.push_back(std::move(*face));
  }
  return faces;
}

// Offers two ways to test. expect_matches_cpu sends a whole display list through the driver and
// compares it with the CPU's frame. The other helpers serve a single pass: layer_view uploads its
// input, transparent_target makes its output, set picks the pipelines for the draw call and read
// fetches the result.
class TexturePassTest : public GpuTest {
 protected:
  // The GPU frame of the list against the CPU's, every item on its expected route.
  void expect_matches_cpu(const DisplayList& list, uint32_t w, uint32_t h, RasterRoute route, const std::string& name,
                          std::span<const paint::FontFace> faces = {}, int tolerance = 2) {
    // The statistics matter as much as the pixels: an item that fell back to the CPU would match
    // the CPU's frame without testing the GPU. The count for the expected route must therefore
    // equal the number of top-level items.
    RasterStats stats;
    const std::optional<paint::Canvas> gpu = rasterize_display_list(compositor(), list, faces, w, h, &stats);
    ASSERT_TRUE(gpu) << name;
    EXPECT_EQ(stats.items[static_cast<size_t>(route)], list.size()) << name;
    const Difference d = compare(*gpu, paint::rasterize(list, w, h, faces));
    // A tolerance of 0, as the cases that draw nothing use, demands an exact match.
    EXPECT_LE(d.max, tolerance) << name << " at " << d.where;
  }

  const RasterPipelineSet& set(RasterKind kind) { return raster_set(compositor_state(compositor()), kind); }

  // A new width × height rgba8unorm target, cleared to transparent.
  RasterTarget transparent_target(uint32_t w, uint32_t h) {
    Device& d = device();
    // CopySrc lets read() fetch the pixels. TextureBinding is left out, and
    // TheTransformPassDoublesTheLayer relies on that: it passes this view as a layer and expects a
    // refusal.
    const std::shared_ptr<Texture> texture =
        d.create_texture("test-target", w, h, TextureFormat::Rgba8Unorm,
                         texture_usage::RenderAttachment | texture_usage::CopySrc);
    std::shared_ptr<TextureView> view = d.create_view(texture);
    std::optional<Encoder> encoder = d.create_encoder("test-clear");
    // A new texture's contents are undefined, so an otherwise empty render pass clears it before a
    // test draws on it.
    const float clear[4] = {0, 0, 0, 0};
    EXPECT_TRUE(encoder && encoder->begin_render_pass("test-clear-pass", view, LoadOp::Clear, clear) &&
                encoder->end_render_pass() && d.submit(std::move(*encoder)));
    // The target carries a plain pointer to the device, so it must not outlive the fixture's
    // device.
    return {&d, view, TextureFormat::Rgba8Unorm, w, h};
  }
  // A layer target holding the canvas, whose pixels are opaque or
  // transparent (premultiplied, they keep their bytes).
  std::shared_ptr<TextureView> layer_view(const paint::Canvas& c) {
    Device& d = *compositor_state(compositor()).device;
    // CopyDst is needed for the upload below and TextureBinding for the passes that read the
    // layer.
    const std::shared_ptr<Texture> texture =
        d.create_texture("test-layer", c.width, c.height, TextureFormat::Rgba8Unorm,
                         texture_usage::RenderAttachment | texture_usage::CopyDst | texture_usage::TextureBinding);
    // Buffer rows are rounded up to a multiple of 256 bytes. A 16-pixel row has 64 bytes: (64 +
    // 255) & ~255 = 256.
    const uint32_t row = (c.width * 4 + 255) & ~255u;
    std::vector<uint8_t> rows(size_t{row} * c.height, 0);
    for (uint32_t y = 0; y < c.height; ++y)
      for (uint32_t x = 0; x < c.width; ++x) {
        const uint8_t* p = c.pixels.data() + c.byte_offset(x, y);
        EXPECT_TRUE(p[3] == 0 || p[3] == 255);
        // Transparent pixels stay all zero in the staging rows, whatever colour bytes the canvas
        // holds there, because a premultiplied colour with alpha 0 is zero.
        if (p[3] == 255) std::memcpy(rows.data() + size_t{y} * row + x * 4, p, 4);
      }
    const std::shared_ptr<Buffer> staging = d.create_buffer_init("test-layer-rows", rows, buffer_usage::CopySrc);
    std::optional<Encoder> encoder = d.create_encoder("test-layer-upload");
    EXPECT_TRUE(texture && staging && encoder &&
                encoder->copy_buffer_to_texture(staging, row, texture, c.width, c.height) &&
                d.submit(std::move(*encoder)));
    return d.create_view(texture);
  }
  paint::Canvas read(const RasterTarget& t) {
    std::optional<paint::Canvas> c = read_back_texture(device(), t.view->texture(), t.width, t.height);
    // ASSERT_TRUE needs a function returning void, so a failed read is recorded with EXPECT_TRUE
    // and an empty canvas is returned.
    EXPECT_TRUE(c);
    return c ? std::move(*c) : paint::Canvas{};
  }
};

TEST_F(TexturePassTest, GlyphRunsMatchTheCpu) {
  const std::vector<paint::FontFace> faces = dejavu_faces();
  if (faces.empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  struct Case {
    const char* name;
    const char* text;
    float x, y, size;
    Color color;
    float spacing;
  };
  const Case cases[] = {
      {"small", "Hello, world", 4, 6, 12, {0, 0, 0, 255}, 0},
      {"large translucent", "Ombrix Ag", 3.5f, 20.25f, 36, {200, 30, 90, 140}, 0},
      {"spaced", "spaced out", 6, 60, 16, {0, 90, 200, 255}, 2.5f},
      {"above and left of the page", "Wq", -7, -12, 30, {10, 10, 10, 255}, 0},
  };
  for (const Case& c : cases) {
    paint::Text text;
    text.rect = {c.x, c.y, 200, c.size * 1.2f};
    text.text = c.text;
    text.size = c.size;
    text.color = c.color;
    text.letter_spacing = c.spacing;
    expect_matches_cpu({text}, 220, 90, RasterRoute::Text, c.name, faces);
  }
  // Bold, italic and decorated runs are the CPU's.
  paint::Text bold;
  // These checks ask for the route and draw nothing. One run is reused: it returns to the Text
  // route once bold is off, so the underline alone causes the last fallback.
  bold.rect = {4, 6, 100, 14};
  bold.text = "bold";
  bold.size = 12;
  bold.bold = true;
  EXPECT_EQ(raster_route(bold), RasterRoute::Fallback);
  bold.bold = false;
  EXPECT_EQ(raster_route(bold), RasterRoute::Text);
  bold.underline = true;
  EXPECT_EQ(raster_route(bold), RasterRoute::Fallback);
}

TEST_F(TexturePassTest, GlyphRowsWiderThanTheCopyPitchArriveWhole) {
  // 300 coverage bytes a row are staged 512 bytes apart: a wrong pitch would shear the rows.
  paint::GlyphPlacement glyph;
  glyph.x = 2, glyph.y = 1, glyph.width = 300, glyph.height = 3;
  glyph.color = 0xFF0000FFu;  // opaque red
  glyph.coverage.resize(900, 0);
  // Lights one texel in each row, at columns 7, 107 and 207. The 100-column steps make a row read
  // from the wrong offset land visibly elsewhere.
  for (uint32_t y = 0; y < 3; ++y) glyph.coverage[y * 300 + 100 * y + 7] = 255;
  // Wider and taller than the glyph, which covers columns 2 to 301 and rows 1 to 3, so that stray
  // pixels around it are caught too.
  const RasterTarget t = transparent_target(310, 5);
  EXPECT_TRUE(draw_glyphs(set(RasterKind::Glyph), t, {&glyph, 1}, false));
  const paint::Canvas c = read(t);
  for (uint32_t y = 0; y < 5; ++y)
    for (uint32_t x = 0; x < 310; ++x) {
      // The glyph's origin (2, 1) is added to the texel's place: the lit pixels are (9, 1), (109,
      // 2) and (209, 3), and all others must stay transparent.
      const bool lit = y >= 1 && y <= 3 && x == 2 + 100 * (y - 1) + 7;
      EXPECT_EQ(pixel(c, x, y)[3], lit ? 255 : 0) << x << ", " << y;
    }
}

// Children for the layer routes: opaque, translucent and antialiased edges.
DisplayList layer_children(float dx = 0, float dy = 0) {
  // Unshifted, the group spans x 10 to 66 and y 8 to 48. The translucent shape overlaps the first
  // rectangle, so blending inside the layer is covered; a fractional dx or dy puts the straight
  // edges between pixels.
  return {paint::SolidRect{{10 + dx, 8 + dy, 40, 30}, {220, 40, 20, 255}},
          paint::RoundRect{{30 + dx, 20 + dy, 36, 28}, {20, 90, 230, 160}, round_corners(9)},
          paint::SolidRect{{16 + dx, 30 + dy, 10, 10}, {0, 160, 0, 255}}};
}

TEST_F(TexturePassTest, ClipsMatchTheCpu) {
  struct Case {
    const char* name;
    paint::Rect rect;
    float radius;
  };
  // The last clip ends at x = -20 + 70 = 50 and y = -20 + 60 = 40, so it starts off the target and
  // still cuts the children at its right and bottom edges.
  const Case cases[] = {
      {"square", {14, 12, 40, 30}, 0},
      {"fractional square", {14.3f, 12.6f, 40.5f, 30.2f}, 0},
      {"rounded", {12, 10, 50, 34}, 10},
      {"rounded fractional", {12.5f, 10.25f, 47.5f, 33}, 7.5f},
      {"half-pixel radius", {12, 10, 50, 34}, 0.5f},
      {"beyond the target", {-20, -20, 70, 60}, 16},
  };
  for (const Case& c : cases)
    expect_matches_cpu({paint::Clipped{layer_children(), c.rect, round_corners(c.radius), std::nullopt}}, 96, 72,
                       RasterRoute::Clip, c.name);
  // Under a pixel on a side nothing is drawn.
  expect_matches_cpu({paint::Clipped{layer_children(), {10, 10, 0.5f, 30}, {}, std::nullopt}}, 96, 72,
                     RasterRoute::Clip, "thin", {}, 0);
  // Three corners keep radius 4 and one gets 9. The Clip route takes equal corners, so this clip
  // goes to the fallback although the instance record has a slot for each corner.
  Radii mixed = round_corners(4);
  mixed.c[2] = {9, 9};
  EXPECT_EQ(raster_route(paint::Clipped{layer_children(), {0, 0, 9, 9}, mixed, std::nullopt}),
            RasterRoute::Fallback);
  // A clip that carries a list of points, here a triangle, falls back even with square corners.
  EXPECT_EQ(
      raster_route(paint::Clipped{layer_children(), {0, 0, 9, 9}, {}, std::vector<Point>{{0, 0}, {9, 0}, {0, 9}}}),
      RasterRoute::Fallback);
}

TEST_F(TexturePassTest, TransformsMatchTheCpu) {
  // 0.5235988 is π/6, 30 degrees in radians.
  const float c30 = std::cos(0.5235988f), s30 = std::sin(0.5235988f);
  struct Case {
    const char* name;
    std::array<float, 6> m;
    float dx;
  };
  // A matrix {a, b, c, d, e, f} maps x to a·x + c·y + e and y to b·x + d·y + f. The mirror gives
  // x' = 120 - x, which turns the group's span of 10 to 66 into 54 to 110, still on the page.
  const Case cases[] = {
      {"translate", {1, 0, 0, 1, 12, 7}, 0},
      {"scale by 2", {2, 0, 0, 2, 0, 0}, 0},
      {"rotate 30 degrees", {c30, s30, -s30, c30, 40, 0}, 0},
      {"skew", {1, 0.21f, 0.43f, 1, 0.3f, 0.2f}, 0},
      {"mirror", {-1, 0, 0, 1, 120, 0}, 0},
      {"fractional content", {1.5f, 0, 0, 1.5f, 3, 2}, 0.375f},
  };
  for (const Case& c : cases)
    expect_matches_cpu({paint::Transformed{layer_children(c.dx, c.dx), c.m}}, 128, 100, RasterRoute::Transform,
                       c.name);
  // A singular matrix draws nothing, and content beyond the target is the CPU's.
  expect_matches_cpu({paint::Transformed{layer_children(), {0, 0, 0, 0, 5, 5}}}, 128, 100, RasterRoute::Transform,
                     "singular", {}, 0);
  // Content off the page is drawn where the transform brings it.
  expect_matches_cpu({paint::Transformed{layer_children(200, -40), {1, 0, 0, 1, -200, 50}}}, 128, 100,
                     RasterRoute::Transform, "brought onto the page");
  // Shifted by -30 the group spans x -20 to 36, partly left of the page; the matrix adds 40 and
  // divides by 0.001·y + 1. Cutting the layer to the page before the transform would lose its left
  // part.
  expect_matches_cpu({paint::Transformed3D{layer_children(-30, 0), {1, 0, 40, 0, 1, 0, 0, 0.001f, 1}}}, 128, 100,
                     RasterRoute::Transform3D, "brought onto the page in 3D");
  // A layer beyond the device is the CPU's, which cuts it to the page.
  const DisplayList tall = {
      paint::Transformed{{paint::SolidRect{{0, 0, 40, 5000}, {0, 0, 0, 255}}}, {1, 0, 0, 1, 10, -2000}}};
  // expect_matches_cpu cannot serve here, as the single item is meant to be counted as the CPU's.
  // The page shows rows 2000 to 2099 of the 5000-pixel layer, at columns 10 to 49.
  RasterStats stats;
  const std::optional<paint::Canvas> gpu = rasterize_display_list(compositor(), tall, {}, 128, 100, &stats);
  ASSERT_TRUE(gpu);
  EXPECT_EQ(stats.cpu_items(), 1u);
  EXPECT_LE(compare(*gpu, paint::rasterize(tall, 128, 100, {})).max, 2);
}

TEST_F(TexturePassTest, TheTransformPassDoublesTheLayer) {
  paint::Canvas layer = paint::Canvas::new_transparent(16, 16);
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x) {
      uint8_t* p = layer.pixels.data() + layer.byte_offset(x, y);
      // Red and green encode the column and row times 10, so a result pixel tells which texel it
      // came from.
      p[0] = static_cast<uint8_t>(x * 10), p[1] = static_cast<uint8_t>(y * 10), p[2] = 0, p[3] = 255;
    }
  const RasterTarget t = transparent_target(16, 16);
  const std::shared_ptr<TextureView> view = layer_view(layer);
  EXPECT_TRUE(draw_xform_layer(set(RasterKind::Xform), t, view, 0, 0, {2, 0, 0, 2, 0, 0}));
  // The centre of target pixel 5 is 5.5, which maps back to 2.75 and so to texel 2, giving 20.
  // Interpolation between texels 2 and 3 would give about 22, so the pass must take the nearest
  // texel.
  EXPECT_EQ(pixel(read(t), 5, 5), (std::vector<uint8_t>{20, 20, 0, 255}));
  // Taken after the draw and the read-back, so the equality at the end covers just the refused
  // calls: each must return false without submitting work.
  const uint64_t before = device().submissions();
  EXPECT_FALSE(draw_xform_layer(set(RasterKind::Xform), t, view, 0, 0, {0, 0, 0, 0, 5, 5}));
  // The same view, but described with a format the passes do not draw to.
  const RasterTarget wrong{t.device, t.view, TextureFormat::R8Uint, 16, 16};
  EXPECT_FALSE(draw_filter_layer(set(RasterKind::Filter), wrong, view, 0, 0, 0, 1));
  EXPECT_FALSE(draw_clip_layer(set(RasterKind::Clip), wrong, view, {0, 0, 4, 4}, {}));
  EXPECT_FALSE(draw_x3d_layer(set(RasterKind::X3d), wrong, view, 0, 0, {}, {}));
  // A layer the passes cannot read (no texture binding) is refused too.
  EXPECT_FALSE(draw_filter_layer(set(RasterKind::Filter), t, t.view, 0, 0, 0, 1));
  EXPECT_FALSE(draw_glyphs(set(RasterKind::Glyph), wrong, {}, true));
  EXPECT_EQ(device().submissions(), before);
}

TEST_F(TexturePassTest, EachColourFilterMatchesTheCpu) {
  // Cases that name no tolerance get the default of 2.
  struct Case {
    FilterKind kind;
    float value;
    int tolerance = 2;
  };
  // The layer's translucent colours are blended with the GPU's rounding, one
  // step from the CPU's truncation; a filter with a gain above 1 scales that
  // step (saturate 2.5: up to 3).
  const Case cases[] = {{FilterKind::Grayscale, 1},     {FilterKind::Grayscale, 0.4f}, {FilterKind::Brightness, 1.6f},
                        {FilterKind::Contrast, 0.3f},   {FilterKind::Invert, 1},       {FilterKind::Invert, 0.25f},
                        {FilterKind::Saturate, 0.5f},   {FilterKind::Saturate, 2.5f, 3}, {FilterKind::Sepia, 0.8f},
                        {FilterKind::HueRotate, 90},    {FilterKind::HueRotate, -200}, {FilterKind::Opacity, 0.5f},
                        {FilterKind::Opacity, 0}};
  // The shift by (0.5, 0.25) gives the rectangles antialiased edges, so the filters also meet
  // partly covered pixels.
  for (const Case& c : cases)
    expect_matches_cpu({paint::Filtered{layer_children(0.5f, 0.25f), {FilterOp::make(c.kind, c.value)}}}, 96, 72,
                       RasterRoute::Filter,
                       "filter " + std::to_string(static_cast<int>(c.kind)) + " at " + std::to_string(c.value), {},
                       c.tolerance);
}

TEST_F(TexturePassTest, ContrastZeroTurnsTheLayerMidGrey) {
  paint::Canvas layer = paint::Canvas::new_transparent(8, 4);
  // Fills row 1 alone; the other rows stay transparent for the check on row 2.
  for (uint32_t x = 0; x < 8; ++x) {
    uint8_t* p = layer.pixels.data() + layer.byte_offset(x, 1);
    p[0] = static_cast<uint8_t>(x * 30), p[1] = 200, p[2] = 5, p[3] = 255;
  }
  const RasterTarget t = transparent_target(8, 4);
  // The 2 selects the filter and the 0 is its amount. Contrast at 0 reduces each channel to 0.5,
  // and 0.5 · 255 = 127.5 is stored as 128, whatever the input was.
  EXPECT_TRUE(draw_filter_layer(set(RasterKind::Filter), t, layer_view(layer), 0, 0, 2, 0));
  const paint::Canvas c = read(t);
  for (uint32_t x = 0; x < 8; ++x) {
    EXPECT_EQ(pixel(c, x, 1), (std::vector<uint8_t>{128, 128, 128, 255}));
    // The grey must not fill transparent pixels: alpha passes through the filter unchanged.
    EXPECT_EQ(pixel(c, x, 2)[3], 0);
  }
}

TEST_F(TexturePassTest, HomographiesMatchTheCpu) {
  struct Case {
    const char* name;
    std::array<float, 9> h;
  };
  // The matrices are stored by rows, and the last row gives the divisor w. For "tilted away" w = 1
  // - 0.003·x, about 0.8 at the group's right edge, so it stays positive and enlarges that side.
  const Case cases[] = {
      {"translate", {1, 0, 6, 0, 1, 4, 0, 0, 1}},
      {"perspective", {1, 0.1f, 0, 0, 1, 0, 0.002f, 0.001f, 1}},
      {"scale down", {0.5f, 0, 10, 0, 0.5f, 10, 0, 0, 1}},
      {"tilted away", {0.9f, 0, 4, 0.05f, 1, 0, -0.003f, 0, 1}},
  };
  for (const Case& c : cases)
    expect_matches_cpu({paint::Transformed3D{layer_children(0.25f, 0), c.h}}, 110, 90, RasterRoute::Transform3D,
                       c.name);
  // An all-zero matrix has no inverse to sample the layer through.
  expect_matches_cpu({paint::Transformed3D{layer_children(), {}}}, 110, 90, RasterRoute::Transform3D, "zeros", {}, 0);
  // Every sample behind the viewer: nothing is drawn.
  expect_matches_cpu({paint::Transformed3D{layer_children(), {1, 0, 0, 0, 1, 0, 0, 0, -1}}}, 110, 90,
                     RasterRoute::Transform3D, "behind", {}, 0);
  std::array<float, 9> zero{};
  expect_matches_cpu({paint::Transformed3D{layer_children(), zero}}, 110, 90, RasterRoute::Transform3D, "all zero",
                     {}, 0);
}

TEST_F(TexturePassTest, HalfCoveredSamplesAverageWithIntegerDivision) {
  // h halves the layer: each target pixel's four samples fall on two
  // columns, one opaque and one transparent.
  paint::Canvas layer = paint::Canvas::new_transparent(16, 16);
  // Only even columns are filled, so opaque and transparent columns alternate.
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; x += 2) {
      uint8_t* p = layer.pixels.data() + layer.byte_offset(x, y);
      p[0] = 200, p[1] = 100, p[2] = 50, p[3] = 255;
    }
  const RasterTarget t = transparent_target(16, 16);
  // The pass takes the matrix and its inverse separately, so the two must agree. Target pixel 3
  // covers layer columns 6 and 7, one opaque and one transparent, with two of its four samples on
  // each.
  EXPECT_TRUE(draw_x3d_layer(set(RasterKind::X3d), t, layer_view(layer), 0, 0, {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 1},
                             {2, 0, 0, 0, 2, 0, 0, 0, 1}));
  // (255 + 255) / 4 = 127; the target holds the colour premultiplied.
  const std::vector<uint8_t> got = pixel(read(t), 3, 3);
  EXPECT_EQ(got[3], 127);
  // 200 · 127 / 255 is 99 and, below, 100 · 127 / 255 is 49 in integers; the margin of 1 allows
  // for the GPU's rounding.
  EXPECT_NEAR(got[0], 200 * 127 / 255, 1);
  EXPECT_NEAR(got[1], 100 * 127 / 255, 1);
}

TEST_F(TexturePassTest, BlursAndDropShadowsMatchTheCpu) {
  struct Case {
    const char* name;
    FilterOp op;
    RasterRoute route;
  };
  // A shadow without blur still takes the DropShadow route, whereas a plain blur of 0 falls back,
  // as checked further down.
  const Case cases[] = {
      {"blur 3", FilterOp::make(FilterKind::Blur, 3), RasterRoute::Blur},
      {"blur 0.6", FilterOp::make(FilterKind::Blur, 0.6f), RasterRoute::Blur},
      {"hard shadow", FilterOp::drop_shadow(3, 4, 0, {0, 0, 0, 255}), RasterRoute::DropShadow},
      {"soft shadow", FilterOp::drop_shadow(-2.5f, 2.5f, 6, {40, 0, 120, 180}), RasterRoute::DropShadow},
  };
  // The groups start right of and below the page's corner: the CPU places a
  // group canvas by truncating toward zero, which folds a column left of
  // the page onto column 0.
  for (const Case& c : cases)
    expect_matches_cpu({paint::Filtered{layer_children(12.5f, 12), {c.op}}}, 100, 80, c.route, c.name);
  // An empty group draws nothing.
  expect_matches_cpu({paint::Filtered{{}, {FilterOp::make(FilterKind::Blur, 4)}}}, 100, 80, RasterRoute::Blur,
                     "empty", {}, 0);
  EXPECT_EQ(raster_route(paint::Filtered{layer_children(), {FilterOp::make(FilterKind::Blur, 0)}}),
            RasterRoute::Fallback);
  // Each of these filters alone takes the Filter route; the chain of two is what sends the item to
  // the fallback.
  EXPECT_EQ(raster_route(paint::Filtered{
                layer_children(), {FilterOp::make(FilterKind::Invert, 1), FilterOp::make(FilterKind::Sepia, 1)}}),
            RasterRoute::Fallback);
  // A blur canvas beyond the device is drawn by the CPU, which cuts it to
  // what reaches the page (30000 px wide too), and counted so.
  for (const float side : {3000.0f, 30000.0f}) {
    // The page shows just the first 100 columns of the rectangle, but the layer to be blurred is
    // as wide as the whole rectangle.
    const DisplayList wide = {paint::Filtered{{paint::SolidRect{{0, 10, side, 10}, {0, 0, 0, 255}}},
                                              {FilterOp::make(FilterKind::Blur, 2)}}};
    RasterStats stats;
    const std::optional<paint::Canvas> gpu = rasterize_display_list(compositor(), wide, {}, 100, 40, &stats);
    ASSERT_TRUE(gpu);
    EXPECT_EQ(stats.cpu_items(), 1u);
    EXPECT_LE(compare(*gpu, paint::rasterize(wide, 100, 40, {})).max, 2) << side;
  }
}

TEST_F(TexturePassTest, NestedLayersMatchTheCpu) {
  // The two groups overlap on the page: the first clip lands on x 22.4 to 75.2 and y 18 to 54, the
  // second starts at (50, 40). Drawing them in the wrong order would therefore change the result.
  const DisplayList list = {
      paint::SolidRect{{0, 0, 120, 90}, {250, 240, 200, 255}},
      paint::Transformed{{paint::Clipped{layer_children(), {12, 10, 44, 30}, round_corners(6), std::nullopt}},
                         {1.2f, 0, 0, 1.2f, 8, 6}},
      paint::Filtered{{paint::Clipped{layer_children(40, 30), {50, 40, 60, 40}, round_corners(8), std::nullopt}},
                      {FilterOp::make(FilterKind::Grayscale, 1)}},
  };
  RasterStats stats;
  const std::optional<paint::Canvas> gpu = rasterize_display_list(compositor(), list, {}, 120, 90, &stats);
  ASSERT_TRUE(gpu);
  // The items take different routes, so no single route count can be checked. Zero CPU items shows
  // that all of them, nested layers included, stayed on the GPU.
  EXPECT_EQ(stats.cpu_items(), 0u);
  const Difference d = compare(*gpu, paint::rasterize(list, 120, 90, {}));
  EXPECT_LE(d.max, 2) << d.where;
}

}  // namespace
}  // namespace gpu
