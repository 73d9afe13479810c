// Compiles, links and runs arbitrary shader text: the first byte picks the
// stage, the rest is the source. Parsing, linking and running (with a
// reduced step budget) must never crash, leak or recurse without a bound,
// whatever the bytes. With bit 1 of the first byte set, the rest is a
// vertex and a fragment shader split at the first NUL byte, linked into a
// program that draws one triangle on a small canvas.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "js/gl.h"
#include "js/glsl.h"
#include "js/webgl_constants.h"

namespace {

struct FixedTexels : js::GlslTextureSource {
  std::array<float, 4> sample_texture(int32_t unit, float s, float t) const override {
    return {static_cast<float>(unit & 1), s, t, 1.0f};
  }
};

// The shader pair through the GL entries: one triangle drawn over an 8 x 8
// canvas with a draw budget small enough to keep each input quick.
void draw_pair(std::string_view vertex, std::string_view fragment) {
  js::gl_reset_contexts();
  const uint32_t id = js::gl_context_for_canvas(8, 8, 0, 1);
  const uint32_t p = *js::gl_create_program(id);
  for (auto [type, source] : {std::pair{js::kGlVertexShader, vertex}, std::pair{js::kGlFragmentShader, fragment}}) {
    const uint32_t s = *js::gl_create_shader(id, type);
    js::gl_shader_source(id, s, std::string(source));
    js::gl_compile_shader(id, s);
    js::gl_attach_shader(id, p, s);
  }
  js::gl_link_program(id, p);
  if (!js::gl_program_linked(id, p)) return;
  js::gl_use_program(id, p);
  static constexpr float kTriangle[9] = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
  std::vector<uint8_t> bytes(sizeof kTriangle);
  std::memcpy(bytes.data(), kTriangle, bytes.size());
  const uint32_t b = *js::gl_create_buffer(id);
  js::gl_bind_buffer(id, 0x8892, b);
  js::gl_buffer_data(id, 0x8892, std::move(bytes));
  js::gl_vertex_attrib_pointer(id, 0, 3, js::kGlFloat, false, 0, 0);
  js::gl_enable_vertex_attrib(id, 0);
  js::gl_viewport(id, 0, 0, 8, 8);
  js::gl_with_context(id, [](js::GlContext& ctx) { ctx.draw_step_budget = 200'000; });
  js::gl_draw_arrays(id, js::kGlTriangles, 0, 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 2) {
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = rest.find('\0');
    if (split != std::string_view::npos) draw_pair(rest.substr(0, split), rest.substr(split + 1));
    return 0;
  }
  js::GlslStage stage = (data[0] & 1) ? js::GlslStage::Fragment : js::GlslStage::Vertex;
  std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);
  auto program = js::glsl_parse(source);
  if (!program) return 0;
  (void)js::glsl_dump(*program);
  auto linked = js::glsl_link(*program, stage);
  if (!linked) return 0;
  FixedTexels texels;
  js::GlslInvocation inv(**linked);
  // A runaway loop meets a smaller bound here, so each input stays quick.
  inv.step_budget = 100'000;
  if (stage == js::GlslStage::Fragment) {
    inv.sampler = &texels;
    inv.frag_coord = js::GlslValue::vec({0.5f, 0.5f, 0.5f, 1.0f}, 4);
  }
  for (size_t i = 0; i < inv.inputs.size(); ++i)
    inv.set_input(static_cast<int32_t>(i), js::GlslValue::vec({0.25f, 0.5f, 0.75f, 1.0f}, 4));
  // Twice through one record, as a draw reuses it.
  for (int round = 0; round < 2; ++round) {
    auto r = js::glsl_run_main(**linked, inv);
    // Matrices are only ever 2 x 2 to 4 x 4 here (no uniforms are set).
    if (r && inv.frag_color && inv.frag_color->kind == js::GlslKind::Mat &&
        (inv.frag_color->count < 2 || inv.frag_color->count > 4))
      __builtin_trap();
  }
  return 0;
}
