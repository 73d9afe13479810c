// The raster family's builders: one table row per kind, one making routine.
#include "raster/raster_pipelines.h"

namespace gpu {

namespace {

// Binding 0 is the target-size uniform, which the fragment stages read too
// (to keep the CPU kernels' walk inside the target); binding 1 the kind's
// storage buffer or texture, when it has one.
constexpr BindingSlot kUniformOnly[] = {{0, BindingKind::Uniform, shader_stage::Vertex | shader_stage::Fragment}};
// For kinds whose records point into a list of varying length: gradient stops and polygon points.
constexpr BindingSlot kWithStorage[] = {{0, BindingKind::Uniform, shader_stage::Vertex | shader_stage::Fragment},
                                        {1, BindingKind::ReadOnlyStorage, shader_stage::Vertex | shader_stage::Fragment}};
// Texels arrive as unsigned integers, unfiltered and not scaled to 0 to 1, and only the fragment
// stage reads them.
constexpr BindingSlot kWithTexture[] = {{0, BindingKind::Uniform, shader_stage::Vertex | shader_stage::Fragment},
                                        {1, BindingKind::UintTexture, shader_stage::Fragment}};
// The layer kinds read a layer target as it was drawn: premultiplied rgba8unorm.
constexpr BindingSlot kWithLayer[] = {{0, BindingKind::Uniform, shader_stage::Vertex | shader_stage::Fragment},
                                      {1, BindingKind::UnormTexture, shader_stage::Fragment}};

// One kind's row. The slots are a view of the constant arrays above, which outlive every row, and
// the shaders are functions called once per pipeline made.
struct KindTable {
  const char* layout_label;
  std::span<const BindingSlot> slots;
  const char* pipeline_label;
  ShaderCode (*vertex)();
  ShaderCode (*fragment)();
  uint32_t attributes;  // float32x4 instance attributes
};

// All or nothing: if the layout or either pipeline cannot be made, the partly filled set is
// dropped and the caller gets nullopt.
std::optional<RasterPipelineSet> make_set(Device& device, const KindTable& kind) {
  RasterPipelineSet set;
  set.bind_layout = device.create_bind_group_layout(kind.layout_label, kind.slots);
  if (!set.bind_layout) return std::nullopt;
  // A pipeline is tied to its target's format, so each kind gets one for either channel order;
  // both share the bind layout, and so the same bindings.
  for (TextureFormat format : {TextureFormat::Rgba8Unorm, TextureFormat::Bgra8Unorm}) {
    RenderPipelineDesc desc{kind.pipeline_label, set.bind_layout, kind.vertex(), kind.fragment(), format};
    // Blending is on for every kind, since the passes draw over what the target already holds.
    desc.alpha_blend = true;
    // Must equal the size of the kind's instance record divided by 16, or the shader would read
    // its fields from the wrong offsets.
    desc.instance_attributes = kind.attributes;
    std::shared_ptr<RenderPipeline> made = device.create_render_pipeline(desc);
    if (!made) return std::nullopt;
    (format == TextureFormat::Rgba8Unorm ? set.rgba_pipeline : set.bgra_pipeline) = std::move(made);
  }
  return set;
}

}  // namespace

// Hands out the address of a member, so the result is valid only while this set stays alive and in
// place. Formats other than the two built give null.
const std::shared_ptr<RenderPipeline>* RasterPipelineSet::pipeline_for(TextureFormat format) const {
  if (format == TextureFormat::Rgba8Unorm) return &rgba_pipeline;
  if (format == TextureFormat::Bgra8Unorm) return &bgra_pipeline;
  return nullptr;
}

// Four attributes for the 64-byte BoxInstance; fills, rings and borders share this one pipeline.
std::optional<RasterPipelineSet> create_box_pipelines(Device& device) {
  return make_set(device,
                  {"box-raster-vp", kUniformOnly, "box-raster-pipeline", box_vertex_shader, box_fragment_shader, 4});
}

// The four attributes cover GradientInstance; the stops are not among them and come through the
// storage binding.
std::optional<RasterPipelineSet> create_grad_pipelines(Device& device) {
  return make_set(device, {"grad-binds", kWithStorage, "grad-pipeline", grad_vertex_shader, grad_fragment_shader, 4});
}

std::optional<RasterPipelineSet> create_img_pipelines(Device& device) {
  return make_set(device, {"img-binds", kWithTexture, "img-pipeline", img_vertex_shader, img_fragment_shader, 4});
}

// Same bindings as images, but GlyphInstance is 48 bytes, hence three attributes.
std::optional<RasterPipelineSet> create_text_pipelines(Device& device) {
  return make_set(device, {"text-binds", kWithTexture, "text-pipeline", text_vertex_shader, text_fragment_shader, 3});
}

std::optional<RasterPipelineSet> create_clip_pipelines(Device& device) {
  return make_set(device, {"clip-binds", kWithLayer, "clip-pipeline", clip_vertex_shader, clip_fragment_shader, 3});
}

std::optional<RasterPipelineSet> create_xform_pipelines(Device& device) {
  return make_set(device,
                  {"xform-binds", kWithLayer, "xform-pipeline", xform_vertex_shader, xform_fragment_shader, 4});
}

// FilterInstance is 32 bytes, so two attributes; the op code travels in the record, which lets one
// pipeline serve every filter.
std::optional<RasterPipelineSet> create_filter_pipelines(Device& device) {
  return make_set(device,
                  {"filter-binds", kWithLayer, "filter-pipeline", filter_vertex_shader, filter_fragment_shader, 2});
}

// Five attributes: three inverse rows, one forward row and the layer's place, 80 bytes in all.
std::optional<RasterPipelineSet> create_x3d_pipelines(Device& device) {
  return make_set(device, {"x3d-binds", kWithLayer, "x3d-pipeline", x3d_vertex_shader, x3d_fragment_shader, 5});
}

// Six attributes for the 96-byte ShadowInstance, the knockout rect and radii included, so no
// second binding is needed.
std::optional<RasterPipelineSet> create_shadow_pipelines(Device& device) {
  return make_set(device,
                  {"shadow-vp", kUniformOnly, "shadow-pipeline", shadow_vertex_shader, shadow_fragment_shader, 6});
}

// Three attributes for PolygonInstance, with the points read from storage.
std::optional<RasterPipelineSet> create_poly_pipelines(Device& device) {
  return make_set(device, {"poly-binds", kWithStorage, "poly-pipeline", poly_vertex_shader, poly_fragment_shader, 3});
}

}  // namespace gpu
