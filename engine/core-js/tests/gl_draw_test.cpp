// The draw pipeline through the GL core: shader and program objects, the
// draw modes and their errors, index lists, attribute reads, depth and
// blending, gl_FragCoord, texture sampling, framebuffer targets, near-plane
// clipping, and hostile counts, strides and indices.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/thread.h"
#include "gl/gl_pipeline.h"
#include "js/gl.h"
#include "js/webgl_constants.h"

namespace gl_draw_test {

constexpr const char* kPassThrough =
    "attribute vec4 a_pos; void main() { gl_Position = a_pos; }";
constexpr const char* kRed = "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }";

// A thread of its own for each test: the context table is per thread.
void on_thread(const std::function<void()>& body) { base::run_with_stack(4 << 20, body); }

uint32_t new_context(uint64_t w, uint64_t h) {
  js::gl_reset_contexts();
  return js::gl_context_for_canvas(w, h, 0, 1);
}

uint32_t shader(uint32_t id, uint32_t type, const std::string& source) {
  const uint32_t s = *js::gl_create_shader(id, type);
  js::gl_shader_source(id, s, source);
  js::gl_compile_shader(id, s);
  EXPECT_TRUE(js::gl_shader_compiled(id, s)) << js::gl_shader_info_log(id, s);
  return s;
}

uint32_t program(uint32_t id, const std::string& vs, const std::string& fs) {
  const uint32_t p = *js::gl_create_program(id);
  js::gl_attach_shader(id, p, shader(id, js::kGlVertexShader, vs));
  js::gl_attach_shader(id, p, shader(id, js::kGlFragmentShader, fs));
  js::gl_link_program(id, p);
  EXPECT_TRUE(js::gl_program_linked(id, p)) << js::gl_program_info_log(id, p);
  js::gl_use_program(id, p);
  return p;
}

std::vector<uint8_t> float_bytes(const std::vector<float>& f) {
  std::vector<uint8_t> b(f.size() * 4);
  std::memcpy(b.data(), f.data(), b.size());
  return b;
}

// Binds a float buffer of `size`-component vertices to attribute 0.
void positions(uint32_t id, const std::vector<float>& f, int32_t size = 2) {
  const uint32_t b = *js::gl_create_buffer(id);
  js::gl_bind_buffer(id, 0x8892, b);
  js::gl_buffer_data(id, 0x8892, float_bytes(f));
  js::gl_vertex_attrib_pointer(id, 0, size, js::kGlFloat, false, 0, 0);
  js::gl_enable_vertex_attrib(id, 0);
}

std::string draw_text(uint32_t id, uint32_t mode, int32_t first, int32_t count) {
  std::string out = "ok";
  js::gl_with_context(id, [&](js::GlContext& ctx) {
    auto r = js::draw_arrays(ctx, mode, first, count);
    if (!r) out = r.error();
  });
  return out;
}

// The RGBA bytes of window pixel (x, y) of the bound target.
std::vector<uint8_t> pixel(uint32_t id, int32_t x, int32_t y) { return *js::gl_read_pixels(id, x, y, 1, 1); }

// How many pixels of the bound target have a non-zero red byte.
int red_count(uint32_t id, int32_t w, int32_t h) {
  auto px = *js::gl_read_pixels(id, 0, 0, w, h);
  int n = 0;
  for (size_t i = 0; i < px.size(); i += 4) n += px[i] != 0;
  return n;
}

const std::vector<uint8_t> kRedPixel = {255, 0, 0, 255}, kClear = {0, 0, 0, 0};

TEST(GlPrograms, CompileLinkAndLocations) {
  on_thread([] {
    const uint32_t id = new_context(4, 4);
    const uint32_t bad = *js::gl_create_shader(id, js::kGlVertexShader);
    EXPECT_EQ(bad, 1u);
    js::gl_shader_source(id, bad, "void main() { gl_Position = ; }");
    js::gl_compile_shader(id, bad);
    EXPECT_FALSE(js::gl_shader_compiled(id, bad));
    EXPECT_NE(js::gl_shader_info_log(id, bad), "");
    js::gl_shader_source(id, bad, "attribute vec2 a_pos; attribute vec2 a_uv; void main() { gl_Position = vec4(a_pos, 0.0, 1.0); }");
    js::gl_compile_shader(id, bad);
    EXPECT_TRUE(js::gl_shader_compiled(id, bad));
    EXPECT_EQ(js::gl_shader_info_log(id, bad), "");

    const uint32_t p = *js::gl_create_program(id);
    EXPECT_EQ(js::gl_attrib_location(id, p, "a_pos"), -1);  // before any link
    js::gl_attach_shader(id, p, bad);
    js::gl_link_program(id, p);
    EXPECT_FALSE(js::gl_program_linked(id, p));
    EXPECT_EQ(js::gl_program_info_log(id, p), "link failed: both a compiled vertex and fragment shader are required");
    js::gl_attach_shader(id, p, shader(id, js::kGlFragmentShader, "varying vec2 v_unused; " + std::string(kRed).substr(0)));
    js::gl_link_program(id, p);
    EXPECT_TRUE(js::gl_program_linked(id, p));
    EXPECT_EQ(js::gl_program_info_log(id, p), "");
    EXPECT_EQ(js::gl_attrib_location(id, p, "a_pos"), 0);
    EXPECT_EQ(js::gl_attrib_location(id, p, "a_uv"), 1);
    EXPECT_EQ(js::gl_attrib_location(id, p, "a_col"), -1);
    // Recompiling with the attributes swapped changes nothing until the next link.
    js::gl_shader_source(id, bad, "attribute vec2 a_uv; attribute vec2 a_pos; void main() { gl_Position = vec4(a_pos, 0.0, 1.0); }");
    js::gl_compile_shader(id, bad);
    EXPECT_EQ(js::gl_attrib_location(id, p, "a_pos"), 0);
    js::gl_link_program(id, p);
    EXPECT_EQ(js::gl_attrib_location(id, p, "a_pos"), 1);
  });
}

TEST(GlPrograms, UniformsBelongToTheirProgram) {
  on_thread([] {
    const uint32_t id = new_context(2, 1);
    const char* fs = "uniform vec4 u_color; void main() { gl_FragColor = u_color; }";
    const uint32_t a = program(id, kPassThrough, fs);
    js::gl_set_uniform(id, "u_color", {1, 0, 0, 1});
    const uint32_t b = program(id, kPassThrough, fs);
    js::gl_set_uniform(id, "u_color", {0, 0, 1, 1});
    // The value kinds by list length.
    js::gl_set_uniform(id, "m", std::vector<float>(16, 1.0f));
    js::gl_set_uniform(id, "f15", std::vector<float>(15, 2.0f));
    js::gl_set_uniform(id, "v", {1, 2, 3});
    js::gl_set_uniform(id, "v", {5});
    EXPECT_EQ(js::gl_uniform_value(id, b, "m")->kind, js::GlslKind::Mat);
    EXPECT_EQ(js::gl_uniform_value(id, b, "m")->count, 4);
    EXPECT_EQ(js::gl_uniform_value(id, b, "f15")->kind, js::GlslKind::Float);
    EXPECT_EQ(js::gl_uniform_value(id, b, "v")->kind, js::GlslKind::Float);
    EXPECT_FALSE(js::gl_uniform_value(id, a, "m"));
    // A quad over the left pixel with program a, the right with program b.
    positions(id, {-1, -1, 0, -1, 0, 1, -1, -1, 0, 1, -1, 1, 0, -1, 1, -1, 1, 1, 0, -1, 1, 1, 0, 1});
    js::gl_use_program(id, a);
    EXPECT_EQ(draw_text(id, js::kGlTriangles, 0, 6), "ok");
    js::gl_use_program(id, b);
    EXPECT_EQ(draw_text(id, js::kGlTriangles, 6, 6), "ok");
    EXPECT_EQ(pixel(id, 0, 0), kRedPixel);
    EXPECT_EQ(pixel(id, 1, 0), (std::vector<uint8_t>{0, 0, 255, 255}));
  });
}

TEST(GlDraw, ModesAndTheirErrors) {
  on_thread([] {
    const uint32_t id = new_context(8, 8);
    EXPECT_EQ(draw_text(id, js::kGlTriangles, 0, 3), "no program in use");
    const uint32_t p = *js::gl_create_program(id);
    js::gl_use_program(id, p);
    EXPECT_EQ(draw_text(id, js::kGlTriangles, 0, 3), "program not linked");
    program(id, kPassThrough, kRed);
    // The vertices run first: a disabled array fails them before the mode is looked at.
    EXPECT_EQ(draw_text(id, 0, 0, 3), "undefined variable 'a_pos'");
    positions(id, {-1, -1, 1, -1, 1, 1});
    EXPECT_EQ(draw_text(id, 0, 0, 3), "unsupported draw mode 0");
    EXPECT_EQ(draw_text(id, 1, 0, 0), "unsupported draw mode 1");
    // A full-screen quad as two triangles (one vertex left over), a strip and a fan.
    positions(id, {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1, 0, 0});
    EXPECT_EQ(draw_text(id, js::kGlTriangles, 0, 7), "ok");
    EXPECT_EQ(red_count(id, 8, 8), 64);  // the diagonal drawn once, no pixel missing
    js::gl_clear(id, js::kGlColorBufferBit);
    positions(id, {-1, -1, 1, -1, -1, 1, 1, 1});
    EXPECT_EQ(draw_text(id, js::kGlTriangleStrip, 0, 4), "ok");
    EXPECT_EQ(red_count(id, 8, 8), 64);
    js::gl_clear(id, js::kGlColorBufferBit);
    positions(id, {0, 0, -1, -1, 1, -1, 1, 1, -1, 1, -1, -1});
    EXPECT_EQ(draw_text(id, js::kGlTriangleFan, 0, 6), "ok");
    EXPECT_EQ(red_count(id, 8, 8), 64);
    // Through the id entry a failure records INVALID_OPERATION once.
    js::gl_draw_arrays(id, 2, 0, 3);
    EXPECT_EQ(js::gl_get_error(id), js::kGlInvalidOperation);
    EXPECT_EQ(js::gl_get_error(id), 0u);
    // A fragment shader that writes nothing fails the draw.
    program(id, kPassThrough, "void main() { }");
    EXPECT_EQ(draw_text(id, js::kGlTriangles, 0, 3), "fragment shader did not write gl_FragColor");
    program(id, "attribute vec4 a_pos; void main() { }", kRed);
    EXPECT_EQ(draw_text(id, js::kGlTriangles, 0, 3), "vertex shader did not write gl_Position");
  });
}

TEST(GlDraw, IndexTypesAndIndicesPastTheVertices) {
  on_thread([] {
    const uint32_t id = new_context(4, 4);
    program(id, kPassThrough, kRed);
    // Vertices 1 to 4 are the corners of the left half; 0 is (-1, -1) too.
    positions(id, {-1, -1, -1, -1, -1, 1, 0, 1, 0, -1});
    struct Case {
      uint32_t type;
      std::vector<uint8_t> bytes;
      int32_t offset;
      int reds;
    };
    const Case cases[] = {
        {js::kGlUnsignedByte, {1, 2, 3, 1, 3, 4}, 0, 8},
        {js::kGlUnsignedShort, {9, 9, 1, 0, 3, 0, 4, 0}, 2, 4},
        {js::kGlUnsignedInt, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, 0, 4},
        // Indices past the vertex buffer read (0, 0): the triangle is degenerate.
        {js::kGlUnsignedInt, {0xff, 0xff, 0xff, 0xff, 0xfe, 0xff, 0xff, 0xff, 9, 0, 0, 0}, 0, 0},
        // Elements past the index bytes read index 0.
        {js::kGlUnsignedShort, {1, 0}, 1, 0},
    };
    const uint32_t eb = *js::gl_create_buffer(id);
    js::gl_bind_buffer(id, js::kGlElementArrayBuffer, eb);
    for (const Case& c : cases) {
      js::gl_clear(id, js::kGlColorBufferBit);
      js::gl_buffer_data(id, js::kGlElementArrayBuffer, c.bytes);
      std::string text = "ok";
      js::gl_with_context(id, [&](js::GlContext& ctx) {
        auto r = js::draw_elements(ctx, js::kGlTriangles, c.type == js::kGlUnsignedByte ? 6 : 3, c.type, c.offset);
        if (!r) text = r.error();
      });
      EXPECT_EQ(text, "ok");
      EXPECT_EQ(red_count(id, 4, 4), c.reds) << c.type;
    }
  });
}

TEST(GlDraw, AttributeStridesOffsetsAndNormalisation) {
  on_thread([] {
    const uint32_t id = new_context(1, 1);
    js::gl_with_context(id, [](js::GlContext& ctx) {
      ctx.buffers[1] = {};
      for (float f : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f}) {
        uint8_t b[4];
        std::memcpy(b, &f, 4);
        ctx.buffers[1].insert(ctx.buffers[1].end(), b, b + 4);
      }
      ctx.buffers[2] = {255, 0, 128, 7, 0x00, 0x80, 0xff, 0x7f};
      struct Case {
        js::GlVertexAttrib a;
        uint64_t vertex;
        std::array<float, 4> want;
        uint8_t count;
      };
      auto attrib = [](uint32_t buffer, int32_t size, uint32_t type, bool norm, int32_t stride, int32_t offset) {
        js::GlVertexAttrib a;
        a.buffer = buffer, a.size = size, a.type = type, a.normalized = norm, a.stride = stride, a.offset = offset;
        return a;
      };
      const Case cases[] = {
          {attrib(1, 2, js::kGlFloat, false, 0, 4), 1, {4, 5, 0, 0}, 2},       // packed: 8 bytes a vertex
          {attrib(1, 3, js::kGlFloat, false, 8, 0), 2, {5, 6, 7, 0}, 3},       // stride 8
          {attrib(1, 2, js::kGlFloat, false, 0, 28), 0, {8, 0, 0, 0}, 2},      // y past the end reads 0
          {attrib(1, 4, js::kGlFloat, false, -8, 12), 1, {2, 3, 4, 5}, 4},     // a negative stride
          {attrib(2, 4, js::kGlUnsignedByte, true, 0, 0), 0, {1, 0, 128 / 255.0f, 7 / 255.0f}, 4},
          {attrib(2, 2, js::kGlUnsignedByte, false, 0, 2), 0, {128, 7, 0, 0}, 2},
          {attrib(2, 2, js::kGlUnsignedShort, true, 0, 4), 0, {32768 / 65535.0f, 32767 / 65535.0f, 0, 0}, 2},
          {attrib(2, 2, js::kGlShort, false, 0, 4), 0, {-32768, 32767, 0, 0}, 2},
          {attrib(9, 3, js::kGlFloat, false, 0, 0), 0, {0, 0, 0, 0}, 3},       // no such buffer
          // Positions that overflow 64 bits count as outside.
          {attrib(1, 2, js::kGlFloat, false, 2147483647, 2147483647), 0xffffffffffull, {0, 0, 0, 0}, 2},
      };
      for (const Case& c : cases) {
        const js::GlslValue v = js::fetch_attribute(ctx, c.a, c.vertex);
        EXPECT_EQ(js::glsl_value_to_vec4(v), c.want) << c.a.type << " " << c.a.offset;
        EXPECT_EQ(js::glsl_component_count(v), c.count);
      }
    });
  });
}

TEST(GlDraw, DepthLessAgainstLequal) {
  on_thread([] {
    const uint32_t id = new_context(4, 4);
    program(id, kPassThrough, "uniform vec4 u_c; void main() { gl_FragColor = u_c; }");
    positions(id, {-1, -1, 0.5, 1, 1, -1, 0.5, 1, -1, 1, 0.5, 1}, 4);
    js::gl_enable(id, js::kGlDepthTest);
    for (uint32_t func : {js::kGlLess, js::kGlLequal, 0x208u}) {
      js::gl_clear(id, js::kGlColorBufferBit | js::kGlDepthBufferBit);
      js::gl_depth_func(id, func);
      js::gl_set_uniform(id, "u_c", {1, 0, 0, 1});
      draw_text(id, js::kGlTriangles, 0, 3);
      js::gl_set_uniform(id, "u_c", {0, 1, 0, 1});
      draw_text(id, js::kGlTriangles, 0, 3);
      const std::vector<uint8_t> want = func == js::kGlLequal ? std::vector<uint8_t>{0, 255, 0, 255} : kRedPixel;
      EXPECT_EQ(pixel(id, 0, 0), want) << func;
    }
    // Depth 0.75 was stored; with the test off nothing is written.
    js::gl_with_context(id, [](js::GlContext& ctx) { EXPECT_FLOAT_EQ(ctx.depth[12], 0.75f); });
    js::gl_disable(id, js::kGlDepthTest);
    js::gl_clear(id, js::kGlDepthBufferBit);
    draw_text(id, js::kGlTriangles, 0, 3);
    js::gl_with_context(id, [](js::GlContext& ctx) { EXPECT_EQ(ctx.depth[12], 1.0f); });
  });
}

TEST(GlDraw, BlendAndColourBytes) {
  on_thread([] {
    const uint32_t id = new_context(2, 2);
    program(id, kPassThrough, "uniform vec4 u_c; void main() { gl_FragColor = u_c; }");
    positions(id, {-1, -1, 3, -1, -1, 3});
    struct Case {
      std::vector<float> color;
      bool blend;
      std::vector<uint8_t> want;
    };
    const Case cases[] = {
        {{0.5f, 0, 1.5f, -1}, false, {128, 0, 255, 0}},
        {{1, 0, 0, 128 / 255.0f}, true, {128, 0, 127, 255}},
        {{1, 1, 1, 0}, true, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
      js::gl_disable(id, js::kGlBlend);
      js::gl_clear_color(id, 0, 0, 1, 1);
      js::gl_clear(id, js::kGlColorBufferBit);
      if (c.blend) js::gl_enable(id, js::kGlBlend);
      js::gl_set_uniform(id, "u_c", c.color);
      EXPECT_EQ(draw_text(id, js::kGlTriangles, 0, 3), "ok");
      EXPECT_EQ(pixel(id, 1, 1), c.want);
    }
    // A blended quad of two triangles: its diagonal is blended once.
    js::gl_disable(id, js::kGlBlend);
    js::gl_clear(id, js::kGlColorBufferBit);
    js::gl_enable(id, js::kGlBlend);
    positions(id, {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1});
    js::gl_set_uniform(id, "u_c", {1, 0, 0, 128 / 255.0f});
    draw_text(id, js::kGlTriangles, 0, 6);
    auto px = *js::gl_read_pixels(id, 0, 0, 2, 2);
    for (size_t i = 0; i < px.size(); i += 4)
      EXPECT_EQ(std::vector<uint8_t>(px.begin() + i, px.begin() + i + 4), (std::vector<uint8_t>{128, 0, 127, 255}));
  });
}

TEST(GlDraw, FragCoordOfTheTopLeftPixelAndDiscard) {
  on_thread([] {
    const uint32_t id = new_context(100, 100);
    program(id, kPassThrough,
            "void main() { if (gl_FragCoord.x < 1.0) { if (gl_FragCoord.y > 99.0) {"
            " gl_FragColor = vec4(gl_FragCoord.x, gl_FragCoord.y - 99.0, 0.0, 1.0); return; } }"
            " discard; }");
    positions(id, {-1, -1, 3, -1, -1, 3});
    js::gl_enable(id, js::kGlDepthTest);
    EXPECT_EQ(draw_text(id, js::kGlTriangles, 0, 3), "ok");
    // Only the top-left pixel is written, as (0.5, 99.5); discarded
    // fragments write no colour and no depth.
    EXPECT_EQ(pixel(id, 0, 99), (std::vector<uint8_t>{128, 128, 0, 255}));
    EXPECT_EQ(red_count(id, 100, 100), 1);
    js::gl_with_context(id, [](js::GlContext& ctx) {
      EXPECT_EQ(ctx.depth[0], 0.5f);
      EXPECT_EQ(ctx.depth[1], 1.0f);
    });
  });
}

TEST(GlDraw, VaryingsArePerspectiveCorrect) {
  on_thread([] {
    const uint32_t id = new_context(4, 1);
    program(id, "attribute vec4 a_pos; attribute float a_v; varying float v; void main() { gl_Position = a_pos; v = a_v; }",
            "varying float v; void main() { gl_FragColor = vec4(v, 0.0, 0.0, 1.0); }");
    // The right edge is twice as far (w = 2): a linear ramp in screen space
    // is not what the pixels get.
    positions(id, {-1, -1, 0, 1, 2, -2, 0, 2, -1, 3, 0, 1}, 4);
    const uint32_t b = *js::gl_create_buffer(id);
    js::gl_bind_buffer(id, 0x8892, b);
    js::gl_buffer_data(id, 0x8892, float_bytes({0, 1, 0}));
    js::gl_vertex_attrib_pointer(id, 1, 1, js::kGlFloat, false, 0, 0);
    js::gl_enable_vertex_attrib(id, 1);
    EXPECT_EQ(draw_text(id, js::kGlTriangles, 0, 3), "ok");
    // Pixel centre x = 2.5 of 4 lies at screen weight 0.625 toward the far
    // vertex; with w = 2 there the varying is 0.625/2 / (0.375 + 0.625/2).
    const float want = (0.625f / 2) / (0.375f + 0.625f / 2);
    EXPECT_EQ(pixel(id, 2, 0)[0], static_cast<uint8_t>(want * 255 + 0.5f));
  });
}

TEST(GlSampling, WrapModesAndFilters) {
  js::GlTexture t;
  t.width = 2, t.height = 2;
  // Texels: (0,0) red 0, (1,0) red 100, (0,1) red 200, (1,1) red 240.
  t.pixels = {0, 0, 0, 255, 100, 0, 0, 255, 200, 0, 0, 255, 240, 0, 0, 255};
  struct Case {
    uint32_t filter, wrap;
    float s, t;
    float red;
  };
  const Case cases[] = {
      {js::kGlNearest, js::kGlClampToEdge, 0.25f, 0.25f, 0},
      {js::kGlNearest, js::kGlClampToEdge, 0.75f, 0.25f, 100},
      {js::kGlNearest, js::kGlClampToEdge, 0.5f, 0.25f, 100},  // x = 0.5 rounds up
      {js::kGlNearest, js::kGlClampToEdge, 7.0f, 0.75f, 240},
      {js::kGlNearest, js::kGlRepeat, 1.25f, 0.25f, 0},
      {js::kGlNearest, js::kGlRepeat, -0.25f, 0.25f, 100},
      {js::kGlNearest, js::kGlMirroredRepeat, 1.25f, 0.25f, 100},
      {js::kGlNearest, js::kGlMirroredRepeat, 2.25f, 0.25f, 0},
      {js::kGlLinear, js::kGlClampToEdge, 0.5f, 0.5f, 135},  // the average of the four
      {js::kGlLinear, js::kGlClampToEdge, 0.0f, 0.0f, 0},    // the edge texel repeats
      {js::kGlLinear, js::kGlRepeat, 0.5f, 0.25f, 50},
      // Past an edge the filter reads across it for REPEAT (texel 1 beside
      // texel 0) and the mirror texel for MIRRORED_REPEAT.
      {js::kGlLinear, js::kGlRepeat, 0.0f, 0.25f, 50},
      {js::kGlLinear, js::kGlMirroredRepeat, 0.0f, 0.25f, 0},
      {js::kGlLinear, js::kGlClampToEdge, 1.0f, 0.25f, 100},
  };
  for (const Case& c : cases) {
    t.mag_filter = c.filter, t.wrap_s = t.wrap_t = c.wrap;
    EXPECT_NEAR(js::sample_texture_image(t, c.s, c.t)[0] * 255, c.red, 1e-3) << c.filter << " " << c.wrap << " " << c.s;
  }
  on_thread([] {
    const uint32_t id = new_context(1, 1);
    js::gl_with_context(id, [](js::GlContext& ctx) {
      js::TextureSampler none(ctx, 0, nullptr);
      EXPECT_EQ(none.sample_texture(0, 0.5f, 0.5f), (std::array<float, 4>{1, 1, 1, 1}));
      ctx.textures[1] = js::GlTexture{};  // never given an image
      ctx.texture_units[0] = 1;
      js::TextureSampler empty(ctx, 0, nullptr);
      EXPECT_EQ(empty.sample_texture(0, 0.5f, 0.5f), (std::array<float, 4>{1, 1, 1, 1}));
    });
  });
}

TEST(GlDraw, RenderToTextureThenSampleIt) {
  on_thread([] {
    const uint32_t id = new_context(4, 4);
    const uint32_t tex = *js::gl_create_texture(id);
    js::gl_bind_texture(id, js::kGlTexture2d, tex);
    js::gl_tex_parameter(id, js::kGlTextureMagFilter, js::kGlNearest);
    js::gl_tex_image_2d(id, std::vector<uint8_t>(20, 9), 2, 2);
    const uint32_t fb = *js::gl_create_framebuffer(id);
    js::gl_bind_framebuffer(id, fb);
    js::gl_framebuffer_texture_2d(id, tex);
    // Red over the lower half of the texture (GL row 0).
    js::gl_viewport(id, 0, 0, 2, 2);
    program(id, kPassThrough, kRed);
    positions(id, {-1, -1, 1, -1, 1, 0, -1, -1, 1, 0, -1, 0});
    EXPECT_EQ(draw_text(id, js::kGlTriangles, 0, 6), "ok");
    js::gl_with_context(id, [&](js::GlContext& ctx) {
      ASSERT_EQ(ctx.textures[tex].pixels.size(), 16u);
      // Rows as GL numbers them: row 0 (the bottom) first, not flipped.
      EXPECT_EQ(ctx.textures[tex].pixels[0], 255);
      EXPECT_EQ(ctx.textures[tex].pixels[8], 9);
      EXPECT_EQ(ctx.framebuffers[fb].depth.size(), 4u);
    });
    EXPECT_EQ(pixel(id, 0, 0), kRedPixel);
    EXPECT_EQ(pixel(id, 0, 1), (std::vector<uint8_t>{9, 9, 9, 9}));
    // Sampled into the drawing buffer: t near 0 reads the red bottom row,
    // and the picture shows it at the bottom.
    js::gl_bind_framebuffer(id, 0);
    js::gl_viewport(id, 0, 0, 4, 4);
    program(id, "attribute vec4 a_pos; varying vec2 uv; void main() { gl_Position = a_pos; uv = a_pos.xy * 0.5 + 0.5; }",
            "uniform sampler2D s; varying vec2 uv; void main() { gl_FragColor = texture2D(s, uv); }");
    positions(id, {-1, -1, 3, -1, -1, 3});
    EXPECT_EQ(draw_text(id, js::kGlTriangles, 0, 3), "ok");
    EXPECT_EQ(pixel(id, 0, 0), kRedPixel);
    EXPECT_EQ(pixel(id, 0, 3), (std::vector<uint8_t>{9, 9, 9, 9}));
    // Drawing into the texture that the draw samples reads the old contents.
    js::gl_bind_framebuffer(id, fb);
    js::gl_viewport(id, 0, 0, 2, 2);
    program(id, kPassThrough, "uniform sampler2D s; void main() { gl_FragColor = texture2D(s, vec2(0.25, 0.75)) + vec4(0.0, 0.5, 0.0, 0.0); }");
    EXPECT_EQ(draw_text(id, js::kGlTriangles, 0, 3), "ok");
    EXPECT_EQ(pixel(id, 0, 0), (std::vector<uint8_t>{9, 137, 9, 9}));
  });
}

TEST(GlDraw, NearPlaneClipping) {
  on_thread([] {
    const uint32_t id = new_context(10, 10);
    program(id, kPassThrough, kRed);
    // One vertex behind the eye (w < 0): the part in front is drawn, above
    // the base edge and widening toward the top, not the inverted triangle
    // below it that dividing by a negative w gives.
    positions(id, {-0.5f, -0.5f, 0, 1, 0.5f, -0.5f, 0, 1, 0, 2, 0, -1}, 4);
    EXPECT_EQ(draw_text(id, js::kGlTriangles, 0, 3), "ok");
    EXPECT_EQ(pixel(id, 5, 1), kClear);  // below the base edge
    EXPECT_EQ(pixel(id, 5, 0), kClear);
    EXPECT_EQ(pixel(id, 5, 4), kRedPixel);
    EXPECT_EQ(pixel(id, 0, 9), kRedPixel);
    // All three behind: nothing.
    js::gl_clear(id, js::kGlColorBufferBit);
    positions(id, {-1, -1, 0, -1, 1, -1, 0, -1, 0, 1, 0, -1}, 4);
    EXPECT_EQ(draw_text(id, js::kGlTriangles, 0, 3), "ok");
    EXPECT_EQ(red_count(id, 10, 10), 0);
  });
}

TEST(GlDraw, HostileCountsAndStrides) {
  on_thread([] {
    const uint32_t id = new_context(4, 4);
    program(id, kPassThrough, kRed);
    positions(id, {-1, -1, 1, -1, -1, 1});
    EXPECT_EQ(draw_text(id, js::kGlTriangles, 0, 2147483647), "draw too large");
    EXPECT_EQ(draw_text(id, js::kGlTriangles, 2147483647, 3), "ok");  // vertices past the buffer read 0
    js::gl_vertex_attrib_pointer(id, 0, 2, js::kGlFloat, false, 2147483647, -2147483647 - 1);
    EXPECT_EQ(draw_text(id, js::kGlTriangles, 0, 3), "ok");
    js::gl_with_context(id, [](js::GlContext& ctx) {
      EXPECT_EQ(js::draw_elements(ctx, js::kGlTriangles, 2147483647, js::kGlUnsignedInt, 2147483647).error(),
                "draw too large");
    });
  });
}

// The statement budget spans the whole draw: every run still has its own
// bound, and the runs of one draw together stop at the context's figure.
TEST(GlDraw, StepBudgetSpansTheDraw) {
  on_thread([] {
    constexpr const char* kLoopingFragment =
        "void main() { float s = 0.0; for (int i = 0; i < 50; i++) { s += 0.01; } "
        "gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }";
    constexpr const char* kLoopingVertex =
        "attribute vec4 a_pos; void main() { float s = 0.0; for (int i = 0; i < 50; i++) { s += 0.01; } "
        "gl_Position = a_pos; }";
    constexpr const char* kRunaway = "shader step budget exceeded (runaway loop?)";
    struct Case {
      const char* vertex;
      const char* fragment;
      uint64_t budget;
      const char* result;
      bool all_red;  // every pixel drawn, else some but not all (fragments) or none (vertices)
    };
    // 256 fragments of about 100 statements each; 6 vertices likewise.
    const Case cases[] = {
        {kPassThrough, kLoopingFragment, js::kGlDrawStepBudget, "ok", true},
        {kPassThrough, kLoopingFragment, 30'000, "ok", true},
        {kPassThrough, kLoopingFragment, 10'000, kRunaway, false},
        {kLoopingVertex, kRed, 300, kRunaway, false},
        {kLoopingVertex, kRed, 2'000, "ok", true},
    };
    for (const Case& c : cases) {
      const uint32_t id = new_context(16, 16);
      js::gl_viewport(id, 0, 0, 16, 16);
      program(id, c.vertex, c.fragment);
      positions(id, {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1});
      js::gl_with_context(id, [&](js::GlContext& ctx) { ctx.draw_step_budget = c.budget; });
      EXPECT_EQ(draw_text(id, js::kGlTriangles, 0, 6), c.result) << c.budget;
      const int red = red_count(id, 16, 16);
      if (c.all_red) EXPECT_EQ(red, 256) << c.budget;
      else if (c.vertex == kLoopingVertex) EXPECT_EQ(red, 0) << c.budget;
      else EXPECT_TRUE(red > 0 && red < 256) << c.budget << " " << red;
    }
  });
}

}  // namespace gl_draw_test
