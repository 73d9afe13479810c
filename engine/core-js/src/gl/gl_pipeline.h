#pragma once
// The CPU draw pipeline's own records: vertex outputs of one draw, the
// render target, the per-draw state, and the texture sampler the fragment
// runs look textures up through.
#include <array>
#include <cstdint>
#include <vector>

#include "js/gl.h"

namespace js {

// The sampler of one draw. It reads the context's textures in place; the
// texture being rendered to (moved out of its entry for the draw) is read
// from the copy taken when the draw started.
class TextureSampler final : public GlslTextureSource {
 public:
  TextureSampler(const GlContext& ctx, uint32_t target_texture, const GlTexture* target_before)
      : ctx_(ctx), target_texture_(target_texture), target_before_(target_before) {}
  std::array<float, 4> sample_texture(int32_t unit, float s, float t) const override;

 private:
  const GlTexture* texture_of_unit(int32_t unit) const;

  const GlContext& ctx_;
  uint32_t target_texture_;
  const GlTexture* target_before_;
  mutable int32_t cached_unit_ = -1;
  mutable const GlTexture* cached_texture_ = nullptr;
};

// The texel at (x, y) clamped to the image, each channel over 255.
std::array<float, 4> fetch_texel(const GlTexture& texture, int64_t x, int64_t y);
// A lookup on one texture by its wrap modes and magnification filter.
std::array<float, 4> sample_texture_image(const GlTexture& texture, float s, float t);

// Every vertex of a draw: the clip position, then the written varyings by
// the vertex program's varying slot (4 lanes each), in one flat list.
struct VertexList {
  size_t varyings = 0;            // varying slots per vertex
  std::vector<float> data;        // per vertex: 4 + 4 x varyings floats
  std::vector<uint8_t> written;   // per vertex and slot: whether the run wrote it
  std::vector<uint8_t> counts;    // per vertex and slot: the component count
  size_t size() const { return varyings_stride() == 0 ? 0 : data.size() / varyings_stride(); }
  size_t varyings_stride() const { return 4 + 4 * varyings; }
};

// A vertex as the rasteriser takes it: clip position and varying lanes.
struct ClipVertex {
  std::array<float, 4> position;
  const float* lanes;  // 4 x varyings floats
};

struct RenderTarget {
  uint8_t* color = nullptr;  // RGBA8, width x height
  float* depth = nullptr;
  uint64_t width = 0;
  uint64_t height = 0;
  bool top_row_first = true;  // the drawing buffer; texture targets keep GL row order
};

// A fragment input of the fragment program, fed by a vertex varying slot.
struct FragmentInput {
  int32_t fragment_slot = 0;
  int32_t vertex_slot = 0;
  uint8_t count = 4;  // components, from the first vertex that wrote it
};

class GlslSpan;

struct DrawContext {
  int32_t viewport[4] = {0, 0, 0, 0};
  bool blend = false;
  bool depth_test = false;
  bool depth_mask = true;
  uint32_t depth_func = 0x0201;
  const GlslLinked* fragment = nullptr;
  GlslInvocation* invocation = nullptr;  // reused for every fragment of the draw
  std::vector<FragmentInput> inputs;
  size_t varyings = 0;  // vertex varying slots
  std::vector<float> clip_scratch;  // the vertices near-plane clipping makes
  uint64_t steps_left = 0;          // of the draw's statement budget
  GlslSpan* span = nullptr;         // the fragment program's span runner, when it has one
};

// One shader run within a draw's budget: the run's own bound, or what is
// left of the draw's when that is less; the statements it ran are taken off.
base::Result<GlslRunEnd> run_within_draw(const GlslLinked& linked, GlslInvocation& inv, uint64_t& draw_steps_left);

// Groups the vertices by the draw mode and rasterises each triangle.
base::Result<void> assemble_primitives(DrawContext& dc, RenderTarget& target, const VertexList& vertices,
                                       uint32_t mode);
// Draws the vertex list into the bound target; the vertex record names
// the varying slots of the list.
base::Result<void> draw_to_target(GlContext& ctx, uint32_t mode, const GlLinkedStage& fragment,
                                  const VertexList& vertices, const GlslInvocation& vertex_record,
                                  uint64_t steps_left);
// One attribute of one vertex from its buffer (0 where the bytes are not
// there), widened to `declared` components when given (not 0).
GlslValue fetch_attribute(const GlContext& ctx, const GlVertexAttrib& attrib, uint64_t vertex, uint8_t declared = 0);
// One triangle, clipped at the near plane (w > 1e-5) first.
base::Result<void> rasterize_triangles(RenderTarget& target, DrawContext& dc, const ClipVertex& v0,
                                       const ClipVertex& v1, const ClipVertex& v2);

}  // namespace js
