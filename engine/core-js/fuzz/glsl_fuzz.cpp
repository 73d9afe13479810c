// Compiles, links and runs arbitrary shader text: the first byte picks the
// stage, the rest is the source. Parsing, linking and running (with a
// reduced step budget) must never crash, leak or recurse without a bound,
// whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "js/glsl.h"

namespace {

struct FixedTexels : js::GlslTextureSource {
  std::array<float, 4> sample_texture(int32_t unit, float s, float t) const override {
    return {static_cast<float>(unit & 1), s, t, 1.0f};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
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
