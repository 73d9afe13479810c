// The GL core without a realm: context ids per thread and per canvas of a
// document, the table emptied by a new page, per-kind object ids, clears,
// readback rows from the bottom, the one error slot, framebuffers as render
// targets, and the size bounds that refuse work without allocating.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/thread.h"
#include "js/gl.h"
#include "js/webgl_constants.h"

namespace gl_core_test {

// Each test body runs on a thread of its own, so its table and id counter
// start afresh.
void on_fresh_thread(const std::function<void()>& body) { base::run_with_stack(1 << 20, body); }

std::vector<uint8_t> pixel_at(uint32_t id, int32_t x, int32_t y) {
  return js::gl_read_pixels(id, x, y, 1, 1).value_or(std::vector<uint8_t>{});
}

TEST(GlContexts, IdsCountPerThreadAndCanvasesOfOneDocumentShareOne) {
  on_fresh_thread([] {
    const uint32_t a = js::gl_context_for_canvas(300, 150, 7, 1);
    const uint32_t b = js::gl_context_for_canvas(300, 150, 7, 2);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    // The same canvas again keeps its context, size and state, even when
    // its attributes now ask for another size.
    js::gl_clear_color(a, 1, 0, 0, 1);
    js::gl_clear(a, js::kGlColorBufferBit);
    EXPECT_EQ(js::gl_context_for_canvas(100, 10, 7, 1), a);
    std::vector<js::GlCanvasImage> list = js::webgl_canvas_list(7);
    ASSERT_EQ(list.size(), 2u);
    for (const js::GlCanvasImage& image : list) {
      EXPECT_EQ(image.width, 300u);
      EXPECT_EQ(image.pixels.size(), 300u * 150 * 4);
      EXPECT_EQ(image.pixels[0], image.canvas == 1 ? 255 : 0);
    }
    // The same node id in another document is another canvas.
    EXPECT_EQ(js::gl_context_for_canvas(300, 150, 8, 1), 3u);
    EXPECT_EQ(js::webgl_canvas_list(8).size(), 1u);
    EXPECT_EQ(js::webgl_canvas_list().size(), 3u);
  });
  on_fresh_thread([] { EXPECT_EQ(js::gl_context_for_canvas(1, 1, 7, 1), 1u); });
}

TEST(GlContexts, ResetEmptiesTheTableAndIdsKeepCounting) {
  on_fresh_thread([] {
    const uint32_t old = js::gl_context_for_canvas(2, 2, 1, 5);
    js::gl_clear_color(old, 1, 1, 1, 1);
    js::gl_clear(old, js::kGlColorBufferBit);
    // The painter's kept list is refilled with copies, and emptied with the table.
    std::vector<js::GlCanvasImage> kept(3);
    js::webgl_canvas_list_into(kept);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].pixels, std::vector<uint8_t>(16, 255));
    js::gl_reset_contexts();
    EXPECT_TRUE(js::webgl_canvas_list().empty());
    js::webgl_canvas_list_into(kept);
    EXPECT_TRUE(kept.empty());
    // Operations on the old id do nothing and give their "none" results.
    EXPECT_FALSE(js::gl_create_buffer(old));
    EXPECT_FALSE(js::gl_read_pixels(old, 0, 0, 1, 1));
    EXPECT_FALSE(js::gl_record_error(old));
    EXPECT_EQ(js::gl_get_error(old), 0u);
    // A new page's canvas with the same node gets a new id and a clear picture.
    const uint32_t fresh = js::gl_context_for_canvas(2, 2, 1, 5);
    EXPECT_EQ(fresh, old + 1);
    EXPECT_EQ(pixel_at(fresh, 0, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
  });
}

// A paint's picture of a canvas is never written again while someone holds
// it: an unchanged canvas hands the same picture over, a redrawn one is
// copied into the older picture once nobody holds that.
TEST(GlContexts, PaintPicturesAreSharedUntilRedrawnAndRecycledWhenLetGo) {
  on_fresh_thread([] {
    const uint32_t id = js::gl_context_for_canvas(2, 1, 4, 9);
    const auto set_colour = [&](float red) {
      js::gl_clear_color(id, red, 0, 0, 1);
      js::gl_clear(id, js::kGlColorBufferBit);
    };
    const auto picture = [] {
      std::vector<js::GlCanvasPicture> list = js::webgl_canvas_pictures(4);
      EXPECT_EQ(list.size(), 1u);
      EXPECT_TRUE(js::webgl_canvas_pictures(5).empty());
      return list.empty() ? std::shared_ptr<const std::vector<uint8_t>>{} : list[0].pixels;
    };
    set_colour(1);
    auto first = picture();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255}));
    EXPECT_EQ(picture(), first);  // nothing drawn: the same picture
    set_colour(0);
    auto second = picture();
    EXPECT_NE(second, first);
    EXPECT_EQ((*first)[0], 255);  // held by its painter: untouched
    EXPECT_EQ((*second)[0], 0);
    const std::vector<uint8_t>* first_bytes = first.get();
    first.reset();  // its painter lets go
    set_colour(1);
    auto third = picture();
    EXPECT_EQ(third.get(), first_bytes);  // the let-go picture's memory again
    EXPECT_EQ((*third)[0], 255);
    EXPECT_EQ((*second)[0], 0);
    // A depth-only clear leaves the colours, and the picture, as they were.
    js::gl_clear(id, js::kGlDepthBufferBit);
    EXPECT_EQ(picture(), third);
    js::gl_reset_contexts();
    EXPECT_TRUE(js::webgl_canvas_pictures(4).empty());
    EXPECT_EQ((*third)[0], 255);  // a held picture outlives its context
  });
}

TEST(GlContexts, DrawingBufferSidesAreKeptWithinBounds) {
  struct SizeCase {
    uint64_t width, height, want_width, want_height;
  };
  const SizeCase cases[] = {
      {0, 0, 1, 1},
      {300, 150, 300, 150},
      {4096, 1, 4096, 1},
      {4097, 5, 4096, 5},
      {~uint64_t{0}, ~uint64_t{0}, 4096, 4096},
  };
  on_fresh_thread([&] {
    uint64_t canvas = 0;
    for (const SizeCase& c : cases) {
      js::gl_reset_contexts();
      const uint32_t id = js::gl_context_for_canvas(c.width, c.height, 0, ++canvas);
      std::vector<js::GlCanvasImage> list = js::webgl_canvas_list();
      ASSERT_EQ(list.size(), 1u);
      EXPECT_EQ(list[0].width, c.want_width) << c.width;
      EXPECT_EQ(list[0].height, c.want_height) << c.height;
      EXPECT_EQ(list[0].pixels.size(), c.want_width * c.want_height * 4);
      js::gl_with_context(id, [&](js::GlContext& ctx) {
        EXPECT_EQ(ctx.depth.size(), c.want_width * c.want_height);
        EXPECT_EQ(ctx.viewport[2], static_cast<int32_t>(c.want_width));
        EXPECT_EQ(ctx.depth[0], 1.0f);
      });
    }
  });
}

TEST(GlObjects, EachKindCountsItsOwnIds) {
  on_fresh_thread([] {
    const uint32_t id = js::gl_context_for_canvas(1, 1, 0, 0);
    EXPECT_EQ(js::gl_create_buffer(id), 1u);
    EXPECT_EQ(js::gl_create_texture(id), 1u);
    EXPECT_EQ(js::gl_create_framebuffer(id), 1u);
    EXPECT_EQ(js::gl_create_buffer(id), 2u);
    EXPECT_EQ(js::gl_create_texture(id), 2u);
    // A deleted framebuffer's id is not given again.
    js::gl_delete_framebuffer(id, 1);
    EXPECT_EQ(js::gl_create_framebuffer(id), 2u);
    // A spent counter gives no more ids rather than wrapping to reuse one.
    js::gl_with_context(id, [](js::GlContext& ctx) { ctx.next_buffer_id = 0xFFFFFFFFu; });
    EXPECT_EQ(js::gl_create_buffer(id), 0xFFFFFFFFu);
    EXPECT_FALSE(js::gl_create_buffer(id));
    // A missing context gives no id.
    EXPECT_FALSE(js::gl_create_texture(id + 1));
  });
}

TEST(GlObjects, BuffersTakeDataThroughTheirBinding) {
  on_fresh_thread([] {
    const uint32_t id = js::gl_context_for_canvas(1, 1, 0, 0);
    const uint32_t vertices = *js::gl_create_buffer(id), indices = *js::gl_create_buffer(id);
    js::gl_bind_buffer(id, js::kGlArrayBuffer, vertices);
    js::gl_bind_buffer(id, js::kGlElementArrayBuffer, indices);
    js::gl_buffer_data(id, js::kGlArrayBuffer, {1, 2, 3});
    js::gl_buffer_data_zeroed(id, js::kGlElementArrayBuffer, 5);
    // Any target but ELEMENT_ARRAY_BUFFER, even a bad one, is the array binding.
    js::gl_bind_buffer(id, 0x1234, 7);
    js::gl_buffer_data(id, js::kGlArrayBuffer, {9});  // no buffer 7: dropped
    js::gl_with_context(id, [&](js::GlContext& ctx) {
      EXPECT_EQ(ctx.array_buffer, 7u);
      EXPECT_EQ(ctx.buffers[vertices], (std::vector<uint8_t>{1, 2, 3}));
      EXPECT_EQ(ctx.buffers[indices], (std::vector<uint8_t>(5, 0)));
      EXPECT_EQ(ctx.buffers.size(), 2u);
      EXPECT_EQ(ctx.error, 0u);
    });
  });
}

TEST(GlObjects, TexturesBindPerUnitAndTakeImages) {
  on_fresh_thread([] {
    const uint32_t id = js::gl_context_for_canvas(1, 1, 0, 0);
    const uint32_t t = *js::gl_create_texture(id);
    // No texture on the active unit: parameters and images go nowhere, no error.
    js::gl_tex_parameter(id, js::kGlTextureMinFilter, js::kGlNearest);
    js::gl_tex_image_2d(id, {1, 2, 3, 4}, 1, 1);
    js::gl_active_texture(id, js::kGlTexture0 + 3);
    js::gl_bind_texture(id, js::kGlTexture2d, t);
    js::gl_bind_texture(id, js::kGlArrayBuffer, 99);  // not TEXTURE_2D: nothing
    js::gl_tex_parameter(id, js::kGlTextureMinFilter, js::kGlNearest);
    js::gl_tex_parameter(id, js::kGlTextureWrapS, js::kGlClampToEdge);
    js::gl_tex_parameter(id, 0xBEEF, 1);
    js::gl_tex_image_2d(id, {1, 2, 3, 4}, 2, 2);
    js::gl_active_texture(id, 5);  // below TEXTURE0: unit 0
    js::gl_with_context(id, [&](js::GlContext& ctx) {
      EXPECT_EQ(ctx.active_texture, 0u);
      EXPECT_EQ(ctx.texture_units.size(), 1u);
      EXPECT_EQ(ctx.texture_units[3], t);
      const js::GlTexture& tex = ctx.textures[t];
      EXPECT_EQ(tex.min_filter, js::kGlNearest);
      EXPECT_EQ(tex.mag_filter, js::kGlLinear);
      EXPECT_EQ(tex.wrap_s, js::kGlClampToEdge);
      EXPECT_EQ(tex.wrap_t, js::kGlRepeat);
      // Short images are filled with zeros to width x height x 4.
      std::vector<uint8_t> want(16, 0);
      want[0] = 1, want[1] = 2, want[2] = 3, want[3] = 4;
      EXPECT_EQ(tex.pixels, want);
      EXPECT_EQ(ctx.error, 0u);
    });
    // Longer images keep every byte.
    js::gl_active_texture(id, js::kGlTexture0 + 3);
    js::gl_tex_image_2d(id, std::vector<uint8_t>(20, 7), 2, 2);
    js::gl_with_context(id, [&](js::GlContext& ctx) { EXPECT_EQ(ctx.textures[t].pixels.size(), 20u); });
  });
}

TEST(GlPixels, ClearChannelBytes) {
  struct ChannelCase {
    float in;
    uint8_t want;
  };
  const ChannelCase cases[] = {{0.0f, 0},        {0.5f, 128}, {1.0f, 255},     {2.0f, 255},       {-1.0f, 0},
                               {0.25f, 64},      {NAN, 0},    {INFINITY, 255}, {-INFINITY, 0},    {1.0f / 255, 1},
                               {0.498f / 255, 0}};
  for (const ChannelCase& c : cases) EXPECT_EQ(js::gl_clear_channel_byte(c.in), c.want) << c.in;
}

TEST(GlPixels, ClearFillsTheWholeTargetAndReadbackRunsBottomUp) {
  on_fresh_thread([] {
    const uint32_t id = js::gl_context_for_canvas(3, 2, 0, 0);
    js::gl_clear_color(id, 1, 0.5f, 0, 2);
    js::gl_viewport(id, 1, 1, 1, 1);  // a clear ignores the viewport
    js::gl_clear(id, js::kGlColorBufferBit | js::kGlStencilBufferBit);
    std::vector<uint8_t> row;
    for (int i = 0; i < 3; ++i) row.insert(row.end(), {255, 128, 0, 255});
    EXPECT_EQ(js::gl_read_pixels(id, 0, 0, 3, 1), row);
    // Mark the top-left pixel: GL row 1 is the first row of the colour bytes.
    js::gl_with_context(id, [](js::GlContext& ctx) { std::memcpy(ctx.color.data(), "\x01\x02\x03\x04", 4); });
    struct ReadCase {
      int32_t x, y, w, h;
      std::vector<uint8_t> want;
    };
    const ReadCase cases[] = {
        {0, 1, 1, 1, {1, 2, 3, 4}},
        {0, 0, 1, 2, {255, 128, 0, 255, 1, 2, 3, 4}},  // rows go upwards
        {-1, 1, 2, 1, {0, 0, 0, 0, 1, 2, 3, 4}},        // outside the buffer reads 0
        {2, 1, 2, 1, {255, 128, 0, 255, 0, 0, 0, 0}},
        {0, 2, 1, 1, {0, 0, 0, 0}},
        {0, -1, 1, 1, {0, 0, 0, 0}},
        {0, 0, 0, 5, {}},
        {0, 0, -2, 5, {}},
    };
    for (const ReadCase& c : cases)
      EXPECT_EQ(js::gl_read_pixels(id, c.x, c.y, c.w, c.h), c.want) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    // Into a smaller destination: only what fits, the rest untouched.
    uint8_t out[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(js::gl_read_pixels_into(id, -1, 1, 2, 1, out, 5), 5u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{0, 0, 0, 0, 1, 9}));
  });
}

TEST(GlPixels, DepthClearsIgnoreTheMaskAndClampTheValue) {
  on_fresh_thread([] {
    const uint32_t id = js::gl_context_for_canvas(2, 1, 0, 0);
    js::gl_depth_mask(id, false);
    js::gl_clear_depth(id, 2.0f);
    js::gl_with_context(id, [](js::GlContext& ctx) { ctx.depth.assign(2, 0.25f); });
    js::gl_clear(id, js::kGlDepthBufferBit);
    js::gl_with_context(id, [](js::GlContext& ctx) {
      EXPECT_EQ(ctx.depth, (std::vector<float>{1.0f, 1.0f}));
      EXPECT_FALSE(ctx.depth_mask);
    });
    js::gl_clear_depth(id, -1.0f);
    js::gl_with_context(id, [](js::GlContext& ctx) { EXPECT_EQ(ctx.clear_depth, 0.0f); });
    // A colour clear leaves depth alone.
    js::gl_clear(id, js::kGlColorBufferBit);
    js::gl_with_context(id, [](js::GlContext& ctx) { EXPECT_EQ(ctx.depth[0], 1.0f); });
  });
}

TEST(GlFramebuffers, BoundFramebufferIsTheTargetOfClearsAndReads) {
  on_fresh_thread([] {
    const uint32_t id = js::gl_context_for_canvas(2, 2, 0, 0);
    const uint32_t t = *js::gl_create_texture(id), fb = *js::gl_create_framebuffer(id);
    js::gl_bind_texture(id, js::kGlTexture2d, t);
    js::gl_framebuffer_texture_2d(id, t);  // no framebuffer bound: nothing
    js::gl_bind_framebuffer(id, fb);
    js::gl_framebuffer_texture_2d(id, t);
    js::gl_with_context(id, [&](js::GlContext& ctx) {
      EXPECT_EQ(ctx.framebuffers[fb].color_texture, t);
      EXPECT_EQ(ctx.framebuffers[fb].depth.size(), 1u);  // an image-less texture counts as 1 x 1
    });
    // With no image yet, readback falls back to the drawing buffer.
    js::gl_clear_color(id, 0, 0, 1, 1);
    js::gl_with_context(id, [](js::GlContext& ctx) { ctx.color.assign(16, 0); ctx.color[8] = 77; });
    EXPECT_EQ(pixel_at(id, 0, 0), (std::vector<uint8_t>{77, 0, 0, 0}));
    js::gl_tex_image_2d(id, {}, 4, 2);
    js::gl_clear(id, js::kGlColorBufferBit | js::kGlDepthBufferBit);
    js::gl_with_context(id, [&](js::GlContext& ctx) {
      EXPECT_EQ(ctx.textures[t].pixels.size(), 32u);
      EXPECT_EQ(ctx.framebuffers[fb].depth.size(), 8u);
      EXPECT_EQ(ctx.color[8], 77);  // the drawing buffer is not the target
    });
    EXPECT_EQ(pixel_at(id, 3, 1), (std::vector<uint8_t>{0, 0, 255, 255}));
    // Deleting the bound framebuffer makes the drawing buffer the target again.
    js::gl_delete_framebuffer(id, fb);
    js::gl_clear(id, js::kGlColorBufferBit);
    EXPECT_EQ(pixel_at(id, 0, 0), (std::vector<uint8_t>{0, 0, 255, 255}));
    // A bound id naming no framebuffer clears nothing and reads the drawing buffer.
    js::gl_bind_framebuffer(id, 42);
    js::gl_clear_color(id, 1, 1, 1, 1);
    js::gl_clear(id, js::kGlColorBufferBit | js::kGlDepthBufferBit);
    EXPECT_EQ(pixel_at(id, 0, 0), (std::vector<uint8_t>{0, 0, 255, 255}));
  });
}

TEST(GlErrors, TheFirstErrorWaitsForGetError) {
  on_fresh_thread([] {
    const uint32_t id = js::gl_context_for_canvas(1, 1, 0, 0);
    EXPECT_EQ(js::gl_get_error(id), 0u);
    js::gl_draw_arrays(id, js::kGlTriangles, 0, 3);
    js::gl_buffer_data_zeroed(id, js::kGlArrayBuffer, js::kGlMaxAllocationBytes + 1);
    js::gl_draw_elements(id, js::kGlTriangles, 3, js::kGlUnsignedShort, 0);
    EXPECT_EQ(js::gl_get_error(id), js::kGlInvalidOperation);
    EXPECT_EQ(js::gl_get_error(id), 0u);
    js::gl_record_error_code(id, js::kGlInvalidValue);
    js::gl_record_error_code(id, js::kGlOutOfMemory);
    EXPECT_EQ(js::gl_get_error(id), js::kGlInvalidValue);
  });
}

TEST(GlBounds, OversizedRequestsRecordAnErrorAndChangeNothing) {
  on_fresh_thread([] {
    const uint32_t id = js::gl_context_for_canvas(1, 1, 0, 0);
    const uint32_t b = *js::gl_create_buffer(id), t = *js::gl_create_texture(id);
    js::gl_bind_buffer(id, js::kGlArrayBuffer, b);
    js::gl_buffer_data(id, js::kGlArrayBuffer, {5});
    js::gl_bind_texture(id, js::kGlTexture2d, t);
    js::gl_tex_image_2d(id, {1, 2, 3, 4}, 1, 1);
    struct BoundCase {
      const char* what;
      std::function<void()> request;
      uint32_t want;
    };
    const BoundCase cases[] = {
        {"buffer past 256 MiB", [&] { js::gl_buffer_data_zeroed(id, js::kGlArrayBuffer, js::kGlMaxAllocationBytes + 1); },
         js::kGlOutOfMemory},
        {"buffer of 2^64 - 1", [&] { js::gl_buffer_data_zeroed(id, js::kGlArrayBuffer, ~uint64_t{0}); },
         js::kGlOutOfMemory},
        {"texture 4097 wide", [&] { js::gl_tex_image_2d(id, {}, 4097, 1); }, js::kGlInvalidValue},
        {"texture of 2^64 - 1 sides", [&] { js::gl_tex_image_2d(id, {}, ~uint64_t{0}, ~uint64_t{0}); },
         js::kGlInvalidValue},
        {"readback past 256 MiB", [&] { EXPECT_FALSE(js::gl_read_pixels(id, 0, 0, 1 << 14, 1 << 13)); },
         js::kGlOutOfMemory},
        {"readback of the largest rectangle",
         [&] {
           uint8_t out[4] = {9, 9, 9, 9};
           EXPECT_EQ(js::gl_read_pixels_into(id, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF, out, 4), 0u);
           EXPECT_EQ(out[0], 9);
         },
         js::kGlOutOfMemory},
    };
    for (const BoundCase& c : cases) {
      c.request();
      EXPECT_EQ(js::gl_get_error(id), c.want) << c.what;
    }
    js::gl_with_context(id, [&](js::GlContext& ctx) {
      EXPECT_EQ(ctx.buffers[b], (std::vector<uint8_t>{5}));
      EXPECT_EQ(ctx.textures[t].width, 1u);
      EXPECT_EQ(ctx.textures[t].pixels, (std::vector<uint8_t>{1, 2, 3, 4}));
    });
    // At the bounds themselves the work is done.
    js::gl_tex_image_2d(id, {}, 4096, 1);
    EXPECT_EQ(js::gl_get_error(id), 0u);
  });
}

}  // namespace gl_core_test
