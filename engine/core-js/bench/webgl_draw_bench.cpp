// The draw pipeline on the two benchmark scenes of webgl_scenes.h, each a
// whole draw call from the first vertex to the last fragment: a procedural
// fragment shader over 512 x 512 pixels and a bilinear textured quad over
// 1024 x 768. The softpipe reference (webgl_softpipe/) runs the same scenes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "js/gl.h"
#include "js/webgl_constants.h"
#include "webgl_scenes.h"

namespace {

// Leaves one fresh canvas context ready to draw: shaders compiled and attached before the link,
// the program in use, and the full-screen triangles bound. Callers set uniforms afterwards, as
// those go to the program in use.
uint32_t scene_context(int width, int height, const char* fragment) {
  js::gl_reset_contexts();
  const uint32_t id = js::gl_context_for_canvas(width, height, 0, 1);
  const uint32_t p = *js::gl_create_program(id);
  for (auto [type, source] : {std::pair{js::kGlVertexShader, webgl_scenes::kVertexShader},
                              std::pair{js::kGlFragmentShader, fragment}}) {
    const uint32_t s = *js::gl_create_shader(id, type);
    js::gl_shader_source(id, s, source);
    js::gl_compile_shader(id, s);
    js::gl_attach_shader(id, p, s);
  }
  js::gl_link_program(id, p);
  js::gl_use_program(id, p);
  const uint32_t b = *js::gl_create_buffer(id);
  js::gl_bind_buffer(id, 0x8892, b);
  // The buffer call takes raw bytes, so the 12 floats are copied into a 48-byte vector that can be
  // moved in.
  std::vector<uint8_t> bytes(sizeof webgl_scenes::kFullScreen);
  std::memcpy(bytes.data(), webgl_scenes::kFullScreen, bytes.size());
  js::gl_buffer_data(id, 0x8892, std::move(bytes));
  // Two tightly packed floats a vertex, which makes six vertices of 8 bytes. Index 0 is taken to
  // be `a_pos`, the vertex shader's only attribute.
  js::gl_vertex_attrib_pointer(id, 0, 2, js::kGlFloat, false, 0, 0);
  js::gl_enable_vertex_attrib(id, 0);
  return id;
}

// Times the draws alone, so uniforms and textures must be set before the call. The error flag is
// read once after the loop, because GL keeps an error until it is asked for.
void run_draws(benchmark::State& state, uint32_t id, int width, int height) {
  for (auto _ : state) js::gl_draw_arrays(id, js::kGlTriangles, 0, 6);
  if (js::gl_get_error(id) != 0) state.SkipWithError("the draw failed");
  // The total of pixels covered, in millions, which `kIsRate` divides by the elapsed time. One 512
  // x 512 draw adds about 0.262.
  state.counters["Mpixel/s"] =
      benchmark::Counter(static_cast<double>(width) * height * static_cast<double>(state.iterations()) / 1e6,
                         benchmark::Counter::kIsRate);
}

void BM_DrawProceduralFragment512(benchmark::State& state) {
  const int side = webgl_scenes::kProceduralSide;
  const uint32_t id = scene_context(side, side, webgl_scenes::kProceduralFragment);
  // A fixed time makes each draw shade the same picture, with the same value the softpipe run
  // uses.
  js::gl_set_uniform(id, "u_time", {0.5f});
  run_draws(state, id, side, side);
}
BENCHMARK(BM_DrawProceduralFragment512)->Unit(benchmark::kMillisecond);

void BM_DrawTexturedQuad1024x768(benchmark::State& state) {
  const int w = webgl_scenes::kQuadWidth, h = webgl_scenes::kQuadHeight;
  const uint32_t id = scene_context(w, h, webgl_scenes::kTexturedFragment);
  const uint32_t t = *js::gl_create_texture(id);
  js::gl_bind_texture(id, js::kGlTexture2d, t);
  js::gl_tex_image_2d(id, webgl_scenes::texture_pixels(), webgl_scenes::kTextureSide, webgl_scenes::kTextureSide);
  // The sampler reads texture unit 0, the default active unit, where the texture was bound above.
  js::gl_set_uniform_int(id, "u_tex", 0);
  run_draws(state, id, w, h);
}
BENCHMARK(BM_DrawTexturedQuad1024x768)->Unit(benchmark::kMillisecond);

}  // namespace
