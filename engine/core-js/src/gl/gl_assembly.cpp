// Primitive assembly and the render target: the draw state taken once, the
// target chosen (the drawing buffer, or a framebuffer's colour texture with
// its own depth), and the vertex list grouped into triangles by the mode.
#include <string>
#include <utility>

#include "gl/gl_pipeline.h"
#include "gl/glsl_span.h"
#include "js/webgl_constants.h"

namespace js {

namespace {

ClipVertex clip_vertex(const VertexList& list, size_t i) {
  const float* at = list.data.data() + i * list.varyings_stride();
  return {{at[0], at[1], at[2], at[3]}, at + 4};
}

// Pairs each fragment input with the vertex varying of its name; inputs no
// vertex varying feeds stay unset (reading one is an undefined variable).
std::vector<FragmentInput> fragment_inputs(const GlslInvocation& vertex_names, const GlslInvocation& fragment,
                                           const VertexList& list) {
  std::vector<FragmentInput> out;
  const size_t n = list.size();
  for (size_t k = 0; k < fragment.inputs.size(); ++k) {
    // The fragment program's inputs are its varyings, by declaration order.
    const int32_t vs = vertex_names.varying_slot(fragment.varying_name(k));
    if (vs < 0) continue;
    for (size_t i = 0; i < n; ++i) {
      const size_t at = i * list.varyings + static_cast<size_t>(vs);
      if (!list.written[at]) continue;
      out.push_back({static_cast<int32_t>(k), vs, list.counts[at]});
      break;
    }
  }
  return out;
}

}  // namespace

base::Result<void> assemble_primitives(DrawContext& dc, RenderTarget& target, const VertexList& vertices,
                                       uint32_t mode) {
  if (mode < kGlTriangles || mode > kGlTriangleFan) return base::fail("unsupported draw mode " + std::to_string(mode));
  const size_t n = vertices.size();
  if (n < 3) return {};
  auto tri = [&](size_t a, size_t b, size_t c) {
    return rasterize_triangles(target, dc, clip_vertex(vertices, a), clip_vertex(vertices, b),
                               clip_vertex(vertices, c));
  };
  if (mode == kGlTriangles) {
    for (size_t k = 0; 3 * k + 2 < n; ++k)
      if (auto r = tri(3 * k, 3 * k + 1, 3 * k + 2); !r) return r;
  } else if (mode == kGlTriangleStrip) {
    for (size_t k = 0; k + 2 < n; ++k)
      if (auto r = k % 2 == 0 ? tri(k, k + 1, k + 2) : tri(k + 1, k, k + 2); !r) return r;
  } else {
    for (size_t k = 2; k < n; ++k)
      if (auto r = tri(0, k - 1, k); !r) return r;
  }
  return {};
}

base::Result<void> draw_to_target(GlContext& ctx, uint32_t mode, const GlLinkedStage& fragment,
                                  const VertexList& vertices, const GlslInvocation& vertex_record,
                                  uint64_t steps_left) {
  GlslInvocation inv(*fragment.linked);
  auto program = ctx.programs.find(ctx.current_program);
  if (program != ctx.programs.end()) inv.bind_uniforms(program->second.uniform_values);
  DrawContext dc;
  for (int k = 0; k < 4; ++k) dc.viewport[k] = ctx.viewport[k];
  dc.blend = ctx.blend;
  dc.depth_test = ctx.depth_test;
  dc.depth_mask = ctx.depth_mask;
  dc.depth_func = ctx.depth_func;
  dc.fragment = fragment.linked.get();
  dc.invocation = &inv;
  dc.varyings = vertices.varyings;
  dc.inputs = fragment_inputs(vertex_record, inv, vertices);
  dc.steps_left = steps_left;
  std::unique_ptr<GlslSpan> span = GlslSpan::for_program(*fragment.linked, inv);
  if (span) {
    for (const FragmentInput& in : dc.inputs) span->feed_input(in.fragment_slot);
    dc.span = span.get();
  }

  if (ctx.framebuffer == 0) {
    TextureSampler sampler(ctx, 0, nullptr);
    inv.sampler = &sampler;
    RenderTarget target{ctx.color.data(), ctx.depth.data(), ctx.width, ctx.height, true};
    ++ctx.color_version;
    return assemble_primitives(dc, target, vertices, mode);
  }
  auto fb = ctx.framebuffers.find(ctx.framebuffer);
  const uint32_t texture_id = fb == ctx.framebuffers.end() ? 0 : fb->second.color_texture;
  auto texture = ctx.textures.find(texture_id);
  if (texture == ctx.textures.end() || texture->second.width == 0 || texture->second.height == 0) return {};
  GlTexture& t = texture->second;
  const uint64_t n = t.width * t.height;  // sides are at most kGlMaxTextureSide
  // A texture drawn into and sampled by the same draw reads its contents
  // from before the draw: the pixels are copied only when some unit binds it.
  GlTexture before;
  bool sampled = false;
  for (const auto& [unit, bound] : ctx.texture_units) sampled = sampled || bound == texture_id;
  if (sampled) before = t;
  std::vector<uint8_t> pixels = std::move(t.pixels);
  t.pixels.clear();
  pixels.resize(n * 4, 0);
  std::vector<float> depth = std::move(fb->second.depth);
  fb->second.depth.clear();
  depth.resize(n, 1.0f);
  TextureSampler sampler(ctx, texture_id, sampled ? &before : nullptr);
  inv.sampler = &sampler;
  RenderTarget target{pixels.data(), depth.data(), t.width, t.height, false};
  auto r = assemble_primitives(dc, target, vertices, mode);
  t.pixels = std::move(pixels);
  fb->second.depth = std::move(depth);
  return r;
}

}  // namespace js
