// The draw entries and the vertex stage: program checks, index lists, the
// attribute reads and one vertex-shader run per vertex, in draw order. The
// vertex record is made once per draw and reused for every vertex.
#include <algorithm>
#include <cstring>
#include <limits>

#include "gl/gl_pipeline.h"
#include "js/webgl_constants.h"

namespace js {

namespace {

// What a draw takes from its program: the linked stages (shared, so later
// links do not change a draw in progress), attribute names and uniforms.
struct DrawProgram {
  const GlProgram* program = nullptr;
  GlLinkedStage vertex;
  GlLinkedStage fragment;
};

base::Result<DrawProgram> draw_program(const GlContext& ctx) {
  auto it = ctx.current_program == 0 ? ctx.programs.end() : ctx.programs.find(ctx.current_program);
  if (it == ctx.programs.end()) return base::fail("no program in use");
  const GlProgram& p = it->second;
  if (!p.linked) return base::fail("program not linked");
  if (!p.fragment) return base::fail("no fragment shader");
  if (!p.vertex) return base::fail("no vertex shader");
  return DrawProgram{&p, *p.vertex, *p.fragment};
}

uint32_t component_bytes(uint32_t type) {
  switch (type) {
    case kGlByte:
    case kGlUnsignedByte: return 1;
    case kGlShort:
    case kGlUnsignedShort: return 2;
    default: return 4;
  }
}

// One component of `type` at `p`, converted as GL ES 2.0 §2.8 (table 2.4)
// converts fixed-point attributes: normalised to [0, 1] or [-1, 1], or
// taken as the integer's value.
float read_component(const uint8_t* p, uint32_t type, bool normalized) {
  switch (type) {
    case kGlByte: {
      const int8_t c = static_cast<int8_t>(p[0]);
      return normalized ? (2.0f * c + 1.0f) / 255.0f : c;
    }
    case kGlUnsignedByte: return normalized ? p[0] / 255.0f : p[0];
    case kGlShort: {
      int16_t c;
      std::memcpy(&c, p, 2);
      return normalized ? (2.0f * c + 1.0f) / 65535.0f : c;
    }
    case kGlUnsignedShort: {
      uint16_t c;
      std::memcpy(&c, p, 2);
      return normalized ? c / 65535.0f : c;
    }
    default: {
      float f;
      std::memcpy(&f, p, 4);
      return f;
    }
  }
}

// The vertex record of a draw with its attribute slots resolved once.
struct VertexStage {
  GlslInvocation inv;
  const GlslLinked* linked;
  struct Input {
    int32_t slot;
    const GlVertexAttrib* entry;  // null when the array is disabled
    uint8_t declared;             // components of the declared type
  };
  std::vector<Input> attributes;
};

}  // namespace

// Reads one attribute of one vertex; bytes outside the buffer read as 0,
// and positions that overflow count as outside. With the declared size of
// the shader's attribute, components the array lacks are (0, 0, 0, 1) as
// GL ES 2.0 §2.7 fills them, so a vec2 array feeds a vec4 with w = 1.
GlslValue fetch_attribute(const GlContext& ctx, const GlVertexAttrib& a, uint64_t vertex, uint8_t declared) {
  const int32_t size = std::clamp(a.size, 1, 4);
  auto widen = [&](std::array<float, 4> lanes, int32_t have) {
    if (declared == 0 || declared <= have) {
      if (have == 1 && declared != 0) return GlslValue::of_float(lanes[0]);
      return GlslValue::vec(lanes, static_cast<uint8_t>(have));
    }
    for (int32_t k = have; k < 4; ++k) lanes[k] = k == 3 ? 1.0f : 0.0f;
    return GlslValue::vec(lanes, declared);
  };
  auto b = ctx.buffers.find(a.buffer);
  if (b == ctx.buffers.end()) return widen({0, 0, 0, 0}, size);
  const std::vector<uint8_t>& bytes = b->second;
  const uint32_t cb = component_bytes(a.type);
  const int64_t stride = a.stride != 0 ? a.stride : int64_t{std::max(a.size, 1)} * cb;
  std::array<float, 4> lanes{};
  int64_t at = 0;
  const bool overflow = __builtin_mul_overflow(static_cast<int64_t>(std::min<uint64_t>(vertex, INT64_MAX)), stride,
                                               &at) ||
                        __builtin_add_overflow(at, int64_t{a.offset}, &at);
  for (int32_t k = 0; k < size && !overflow; ++k) {
    const int64_t p = at + int64_t{k} * cb;
    if (p < 0 || static_cast<uint64_t>(p) + cb > bytes.size()) continue;
    lanes[k] = read_component(bytes.data() + p, a.type, a.normalized);
  }
  if (size == 1 && declared <= 1) return GlslValue::of_float(lanes[0]);
  return widen(lanes, size);
}

namespace {

VertexStage make_vertex_stage(const GlContext& ctx, const DrawProgram& dp) {
  VertexStage st{GlslInvocation(*dp.vertex.linked), dp.vertex.linked.get(), {}};
  st.inv.bind_uniforms(dp.program->uniform_values);
  const auto& names = dp.program->attribute_names;
  for (size_t i = 0; i < names.size(); ++i) {
    auto e = ctx.vertex_attribs.find(static_cast<uint32_t>(i));
    const GlVertexAttrib* entry = e != ctx.vertex_attribs.end() && e->second.enabled ? &e->second : nullptr;
    const auto& decl = dp.vertex.program->attributes;
    const uint8_t declared = i < decl.size() ? glsl_type_components(decl[i].type) : 0;
    st.attributes.push_back({st.inv.input_slot(names[i]), entry, declared});
  }
  return st;
}

// Runs the vertex shader for one vertex and appends its outputs.
base::Result<void> run_vertex_stage(const GlContext& ctx, VertexStage& st, uint64_t vertex, VertexList& out,
                                    uint64_t& steps_left) {
  for (const VertexStage::Input& in : st.attributes) {
    if (in.entry) st.inv.set_input(in.slot, fetch_attribute(ctx, *in.entry, vertex, in.declared));
    else st.inv.clear_input(in.slot);
  }
  auto r = run_within_draw(*st.linked, st.inv, steps_left);
  if (!r) return base::fail(r.error());
  if (!st.inv.position) return base::fail("vertex shader did not write gl_Position");
  const std::array<float, 4> pos = glsl_value_to_vec4(*st.inv.position);
  out.data.insert(out.data.end(), pos.begin(), pos.end());
  for (size_t k = 0; k < out.varyings; ++k) {
    const bool written = st.inv.varying_written[k];
    const GlslValue& v = st.inv.varyings_out[k];
    const std::array<float, 4> lanes = written ? glsl_value_to_vec4(v) : std::array<float, 4>{};
    out.data.insert(out.data.end(), lanes.begin(), lanes.end());
    out.written.push_back(written);
    out.counts.push_back(!written ? 4
                         : v.kind == GlslKind::Vec || v.kind == GlslKind::Mat ? std::min<uint8_t>(v.count, 4)
                                                                              : 1);
  }
  return {};
}

// Runs every vertex of a draw (indices from `index_of`) and draws the list.
template <class IndexOf>
base::Result<void> draw_vertices(GlContext& ctx, uint32_t mode, uint64_t n, IndexOf&& index_of) {
  auto dp = draw_program(ctx);
  if (!dp) return base::fail(dp.error());
  VertexStage st = make_vertex_stage(ctx, *dp);
  VertexList list;
  list.varyings = st.inv.varyings_out.size();
  // Every vertex is kept until the draw ends; a list past the allocation
  // bound is refused before anything runs.
  const uint64_t per_vertex = list.varyings_stride() * sizeof(float) + 2 * list.varyings;
  if (n > kGlMaxAllocationBytes / per_vertex) return base::fail("draw too large");
  list.data.reserve(n * list.varyings_stride());
  list.written.reserve(n * list.varyings);
  list.counts.reserve(n * list.varyings);
  uint64_t steps_left = ctx.draw_step_budget;
  for (uint64_t j = 0; j < n; ++j) {
    auto r = run_vertex_stage(ctx, st, index_of(j), list, steps_left);
    if (!r) return r;
  }
  return draw_to_target(ctx, mode, dp->fragment, list, st.inv, steps_left);
}

}  // namespace

base::Result<GlslRunEnd> run_within_draw(const GlslLinked& linked, GlslInvocation& inv, uint64_t& draw_steps_left) {
  inv.step_budget = std::min(kGlslStepBudget, draw_steps_left);
  auto r = glsl_run_main(linked, inv);
  draw_steps_left -= std::min(draw_steps_left, inv.step_budget - inv.steps_left);
  return r;
}

base::Result<void> draw_arrays(GlContext& ctx, uint32_t mode, int32_t first, int32_t count) {
  const uint64_t base = static_cast<uint64_t>(std::max(first, 0));
  return draw_vertices(ctx, mode, static_cast<uint64_t>(std::max(count, 0)), [&](uint64_t j) { return base + j; });
}

base::Result<void> draw_elements(GlContext& ctx, uint32_t mode, int32_t count, uint32_t type, int32_t offset) {
  // The index bytes are copied: the vertex runs never change buffers, but
  // the copy keeps the draw independent of the table.
  std::vector<uint8_t> bytes;
  if (ctx.element_array_buffer != 0) {
    auto b = ctx.buffers.find(ctx.element_array_buffer);
    if (b != ctx.buffers.end()) bytes = b->second;
  }
  const uint64_t off = static_cast<uint64_t>(std::max(offset, 0));
  const uint64_t width = type == kGlUnsignedByte ? 1 : type == kGlUnsignedInt ? 4 : 2;
  auto index_of = [&](uint64_t i) -> uint64_t {
    const uint64_t at = off + width * i;
    if (at + width > bytes.size()) return 0;
    if (width == 1) return bytes[at];
    if (width == 2) return uint64_t{bytes[at]} | uint64_t{bytes[at + 1]} << 8;
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  return draw_vertices(ctx, mode, static_cast<uint64_t>(std::max(count, 0)), index_of);
}

void gl_draw_arrays(uint32_t id, uint32_t mode, int32_t first, int32_t count) {
  gl_with_context(id, [&](GlContext& ctx) {
    if (!draw_arrays(ctx, mode, first, count)) gl_note_error(ctx, kGlInvalidOperation);
  });
}

void gl_draw_elements(uint32_t id, uint32_t mode, int32_t count, uint32_t type, int32_t offset) {
  gl_with_context(id, [&](GlContext& ctx) {
    if (!draw_elements(ctx, mode, count, type, offset)) gl_note_error(ctx, kGlInvalidOperation);
  });
}

}  // namespace js
